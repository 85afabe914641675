// The input controllers' common interface. The parent controller hands every input event to
// one child controller, chosen per event from the match state; each child keeps its own key
// state (1 while a key is held for it) beside the process-wide one, and accumulates relative
// mouse motion on the input thread for the Graphics thread to take once per frame.
//
// Relative motion goes through a filter shared by every controller: after a pause of more than
// 150 ms, slow small motions are cubed (fine aiming); a quick motion ends that, and the response
// returns to linear over the next 100 reports without ever exceeding the linear one.
//
// Threads: movimientoRaton and acumularMovimiento run on the input thread, actualizar on the
// Graphics thread; the accumulated movement is the only state shared between them, under the
// movement mutex. Key, button, wheel and character operations run on the Graphics thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/WindowMessages.h"

class ControlsProfile;
class GameStateReader;
class Jugador;
class Renderer;
class Vista;
struct SDL_Window;

/// Key codes of the system keys the controllers test directly (Windows virtual-key codes; 1, 2
/// and 4 are the left, right and middle mouse buttons).
namespace teclas {
constexpr std::int32_t TAB = 9, SHIFT = 16, CONTROL = 17, ALT = 18, ESCAPE = 27, PAGE_UP = 33, PAGE_DOWN = 34;
constexpr std::int32_t F1 = 112, F10 = 121, F12 = 123, Z = 90;
}  // namespace teclas

/// Number of key codes; codes below 0 count as 0, above 511 as 511.
constexpr std::size_t NUM_TECLAS = 512;

/// The input values every controller shares.
struct EstadoEntrada {
    /// The main window (the pointer is put back in its middle).
    SDL_Window* ventanaPrincipal = nullptr;
    /// 1 while a key is held for any controller.
    std::array<std::uint8_t, NUM_TECLAS> teclas{};
    /// 1 while the left, right or middle button is down.
    std::array<std::uint8_t, 3> botones{};
    /// The last absolute pointer position, window pixels.
    std::int32_t ultimoX = 0, ultimoY = 0;
    /// The window centre the pointer goes back to, window pixels.
    std::int32_t centroX = 0, centroY = 0;
    /// The controllers' time base: the program clock when the process started, ms.
    std::int32_t baseTiempo = 0;
};

/// The process-wide input values.
EstadoEntrada& estadoEntrada();
/// The key bindings used while no player applies (the built-in profile).
const ControlsProfile& perfilControlesPorDefecto();
/// Resets the input values at process start: no key or button held, the time base taken now.
void inicializarEntrada();

class Controlador {
public:
    /// Stores the view, the match-state reader and the main window (also process-wide), and
    /// blocks until the view's first screen is up.
    Controlador(Vista* vista, GameStateReader* lector, SDL_Window* ventana);
    virtual ~Controlador();
    Controlador(const Controlador&) = delete;
    Controlador& operator=(const Controlador&) = delete;

    /// A main-window message, after the parent's filter (nothing in the base).
    virtual void procesarMensaje(const platform::WindowMessage& mensaje) {}
    /// The window lost the focus.
    virtual void perderFoco() {}
    /// This controller stops being the chosen one.
    virtual void desactivar() {}
    /// This controller becomes the chosen one: its key state is cleared.
    virtual void activar();
    /// Leaves every aiming mode.
    virtual void reiniciarModos() {}
    /// Once per drawn frame (Graphics thread).
    virtual void actualizar() {}
    /// Whether the controller wants captured relative mouse motion.
    virtual bool usaRatonRelativo() const { return false; }
    /// Whether the GUI has the input.
    virtual bool guiTieneFoco() const { return false; }
    /// A wheel change.
    virtual void ruedaRaton(std::int32_t delta) = 0;
    /// Relative mouse motion (input thread).
    virtual void movimientoRaton(std::int32_t dx, std::int32_t dy) {}
    /// A key went down (its state byte is already set).
    virtual void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) = 0;
    /// A key went up.
    virtual void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) = 0;
    /// A typed character.
    virtual void caracter(std::int32_t codigo) = 0;
    /// A button (0 left, 1 right, 2 middle) went down, or up when `arriba`, at (x, y).
    virtual void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) {}
    /// The absolute pointer position, window pixels.
    virtual void posicionRaton(std::int32_t x, std::int32_t y) {}

    /// Adds relative motion to the accumulated movement, through the shared filter when
    /// `filtrado`.
    void acumularMovimiento(std::int32_t dx, std::int32_t dy, bool filtrado);
    /// Hands the accumulated movement over once: true (and the movement) when some was pending.
    bool tomarMovimiento(double& x, double& y, double& z);
    /// Releases `tecla` when it is held here or process-wide: Alt releases Ctrl first; then
    /// teclaSoltada, and both state bytes are cleared.
    void soltarTecla(std::int32_t tecla, std::intptr_t lParam);
    /// Sets the process-wide held flag of `boton`, then botonRaton.
    void registrarBoton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y);

    /// Whether `tecla` is held for this controller.
    bool pulsada(std::int32_t tecla) const;
    /// The key state byte of `tecla` (clamped into 0..511).
    std::uint8_t& estadoTecla(std::int32_t tecla);
    /// The player whose key bindings and settings apply; null when none.
    Jugador* jugadorActual() const;
    /// That player's key bindings, or the built-in ones.
    const ControlsProfile& controles() const;
    /// The key code bound to `accion` (ControlsProfile::Accion).
    std::int32_t teclaDe(int accion) const;
    /// Whether the key bound to `accion` is held.
    bool accionPulsada(int accion) const;
    /// The renderer of the view, or null.
    Renderer* renderer() const;

    /// Key code clamped into 0..511.
    static std::size_t indiceTecla(std::int32_t tecla);

    std::array<std::uint8_t, NUM_TECLAS> estadoTeclas{};  ///< 1 while the key is held here
    float sensibilidad = 0.0065f;                         ///< movement sensitivity
    double movimiento[3] = {0.0, 0.0, 0.0};               ///< accumulated movement (z stays 0)
    std::uint8_t pendiente = 0;                           ///< movement not yet taken
    std::mutex cerrojoMovimiento;                         ///< guards movimiento and pendiente
    GameStateReader* lector = nullptr;
    Vista* vista = nullptr;
};
