// The children of the parent controller that watch the table with the free camera: replay
// playback (ControladorReplay: the replay keys move through the shots, seek, pause and change the
// speed; while the replay menu is up keys go to the GUI) and the opponent's turn
// (ControladorEspectador). Both move the camera with unfiltered mouse motion and share the
// camera keys (ControladorCamaras): the pause screen, the HUD, the chat, help and the
// camera-move mode.
#pragma once

#include "app/Controlador.h"

class ReplayModeController;

/// The camera keys shared by the replay and spectator controllers.
namespace ControladorCamaras {
/// A key went down: Esc, F11, F12, the replay, HUD, chat and help keys, the camera-move key.
void teclaPulsada(Controlador& c, ReplayModeController* replay, std::uint8_t& modoCamara, std::int32_t tecla);
/// A key went up: the camera-move key ends the mode, the help key hides help.
void teclaSoltada(Controlador& c, std::uint8_t& modoCamara, std::int32_t tecla);
/// The per-frame camera motion: pan in camera-move mode, else orbit (left button), zoom (right
/// button) or turn the camera, scaled by the current player's sensitivity.
void moverCamara(Controlador& c, bool modoCamara);
}  // namespace ControladorCamaras

class ControladorReplay : public Controlador {
public:
    /// Keys of the replay, by virtual-key code.
    static constexpr std::int32_t ENTER = 13, ESPACIO = 32, IZQUIERDA = 37, ARRIBA = 38, DERECHA = 39, ABAJO = 40,
                                  MAS_TECLADO = 107, MENOS_TECLADO = 109;

    ControladorReplay(Vista* vista, GameStateReader* lector, ReplayModeController* replay, SDL_Window* ventana);

    void actualizar() override;
    void movimientoRaton(std::int32_t dx, std::int32_t dy) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t codigo) override;
    void ruedaRaton(std::int32_t) override {}
    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void posicionRaton(std::int32_t x, std::int32_t y) override;
    void perderFoco() override;
    void desactivar() override { modoCamara = 0; }
    void reiniciarModos() override { modoCamara = 0; }
    bool usaRatonRelativo() const override { return !guiTieneFoco(); }
    /// The GUI has the input, the replay screen is enabled and Ctrl is not held.
    bool guiTieneFoco() const override;

    ReplayModeController* replay = nullptr;
    std::uint8_t modoCamara = 0;
    /// Program clock when the arrow key began to be held, ms; 0 when none is held.
    std::int32_t inicioFlecha = 0;

private:
    void buscar(std::int32_t tecla);
};

class ControladorEspectador : public Controlador {
public:
    ControladorEspectador(Vista* vista, GameStateReader* lector, ReplayModeController* replay, SDL_Window* ventana);

    void actualizar() override;
    void movimientoRaton(std::int32_t dx, std::int32_t dy) override;
    /// With Ctrl held: the GUI's wheel and the HUD's scale.
    void ruedaRaton(std::int32_t delta) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t codigo) override;
    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void perderFoco() override;
    void desactivar() override { modoCamara = 0; }
    void reiniciarModos() override { modoCamara = 0; }
    bool usaRatonRelativo() const override { return true; }

    ReplayModeController* replay = nullptr;
    std::uint8_t modoCamara = 0;
};
