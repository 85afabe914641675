// The root of the input controllers. The parent filters the main window's messages on the
// Graphics thread and hands every event to one of its nine children, chosen anew for each event
// from the match state and the screens (menus and screens, aiming, ball in hand, replay, naming
// a ball or pocket, watching, pre-match, panoramic view, web menu). It holds the pointer: the
// system cursor is hidden over the game (the GUI draws its own), the window captures the mouse
// while the pointer is inside, and while the chosen child wants relative motion the pointer is
// confined and relative mode is on.
//
// Raw motion reaches the chosen child on the parent's input thread, which blocks on the relative
// motion queue and hands every report to the child's accumulation (under its movement mutex),
// so aiming keeps up while the Graphics thread draws. The Graphics thread takes the accumulated
// motion once per frame through the chosen child's per-frame update.
//
// Threads: created on the Model thread; filtrarMensaje, the key, button, wheel, character and
// position operations and the per-frame update run on the Graphics thread; movimientoRaton on
// the input thread (it goes to the child chosen last).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/Controlador.h"
#include "platform/RawMouse.h"
#include "platform/WindowMessages.h"

class JuegoBillar;
class ReplayModeController;
class ShotController;

/// What the children of the parent are made with.
struct PiezasEntrada {
    Vista* vista = nullptr;
    GameStateReader* lector = nullptr;
    ShotController* tiro = nullptr;
    ReplayModeController* replay = nullptr;
    SDL_Window* ventana = nullptr;
};

/// Makes the child with key `clave` (0..8, see ControladorPadre); null leaves the default one.
using FabricaHijoControlador = std::function<std::unique_ptr<Controlador>(int clave, const PiezasEntrada& piezas)>;

/// The default child with key `clave`.
std::unique_ptr<Controlador> crearHijoControlador(int clave, const PiezasEntrada& piezas);

class ControladorPadre : public Controlador {
public:
    /// Keys of the children.
    enum Hijo : int {
        GUI = 0,
        TACO = 1,
        BOLA_EN_MANO = 2,
        REPLAY = 3,
        SELECT_BOLA_TRONERA = 4,
        ESPECTADOR = 5,
        PREVIO_PARTIDO = 6,
        PANORAMICA = 7,
        WEB_BROWSER = 8,
        NUM_HIJOS = 9
    };

    /// The order in which the children are created.
    static constexpr std::array<int, NUM_HIJOS> ORDEN_CREACION = {GUI,        TACO,           BOLA_EN_MANO,
                                                                  REPLAY,     ESPECTADOR,     PREVIO_PARTIDO,
                                                                  SELECT_BOLA_TRONERA, PANORAMICA, WEB_BROWSER};

    /// The parent of the view and the match manager's interfaces: waits for the view's first
    /// screen, starts the input thread, makes the nine children in creation order (each through
    /// `fabrica` first, else the default), waits for the view again and adds its per-frame
    /// update to the view's (through the manager's task list when there is a manager).
    /// `puntero` is the pointer it holds (SDL's when null; kept alive by the caller).
    ControladorPadre(Vista* vista, const PiezasEntrada& piezas, JuegoBillar* juego = nullptr,
                     FabricaHijoControlador fabrica = {}, platform::PointerControl* puntero = nullptr);
    /// The parent of the process: the match manager's reader, shot and replay controllers.
    ControladorPadre(Vista* vista, JuegoBillar* juego, SDL_Window* ventana, FabricaHijoControlador fabrica = {});
    /// Stops the input thread; the view's per-frame update does nothing from then on.
    ~ControladorPadre() override;

    /// The child for the current event (activating it when the choice changed).
    Controlador* elegirControlador();
    /// The main window's input filter (Graphics thread): true when the message counts as
    /// handled (the main window object then does not see it).
    bool filtrarMensaje(const platform::WindowMessage& mensaje);

    void perderFoco() override;
    void ruedaRaton(std::int32_t delta) override;
    void movimientoRaton(std::int32_t dx, std::int32_t dy) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t codigo) override;
    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void posicionRaton(std::int32_t x, std::int32_t y) override;

    /// The child with key `clave`, or null.
    Controlador* hijo(int clave) const;
    /// The child chosen last (null before the first choice).
    Controlador* hijoActual() const { return hijoActual_.load(); }
    /// Whether the game holds the mouse (the system cursor is hidden).
    bool capturado() const { return capturado_ != 0; }
    /// Whether the pointer is confined to the window.
    bool confinado() const { return confinado_; }
    /// The relative motion source of the input thread.
    platform::RawMouseInput& ratonRelativo() { return raton_; }
    /// The input thread's error text; empty while none ended it.
    std::string errorEntrada() const;

    /// The lParam bits of a key message: the scan code (16..23), the extended-key bit (24) and
    /// the Alt bit (29).
    static std::intptr_t lParamDe(const platform::WindowMessage& mensaje);

private:
    void crearHijos(const PiezasEntrada& piezas, const FabricaHijoControlador& fabrica);
    void arrancarHiloEntrada();
    void inputThreadMain();
    void mostrarCursor();
    void ocultarCursor();
    void capturarRaton(bool capturar);
    bool teclaGlobal(std::int32_t tecla) const;
    void filtrarMovimiento(const platform::WindowMessage& mensaje, bool relativo);
    bool filtrarTeclaSistema(const platform::WindowMessage& mensaje);

    JuegoBillar* juego_ = nullptr;
    std::map<int, std::unique_ptr<Controlador>> hijos_;
    std::atomic<Controlador*> hijoActual_{nullptr};
    std::int32_t ultimoValorPartida_ = -1;
    std::uint8_t menuSistema_ = 0;
    std::uint8_t capturado_ = 0;
    bool confinado_ = false;
    bool ratonCapturado_ = false;

    platform::PointerControl punteroSdl_;
    platform::PointerControl* puntero_ = nullptr;
    platform::RawMouseInput raton_;
    std::thread hiloEntrada_;
    mutable std::mutex errorMutex_;
    std::string errorEntrada_;
    /// The parent while it lives; the view's per-frame update reads it.
    std::shared_ptr<std::atomic<ControladorPadre*>> vivo_;
};
