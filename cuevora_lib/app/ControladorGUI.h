// The children of the parent controller that serve the GUI: the menus, screens and forms
// (ControladorGUI, the default child) and the web menu (ControladorWebBrowser). Keys go to the
// GUI with their scan codes after the few system keys the screens need (Esc for the pause screen
// and the chat, F12, the chat key, chat scrolling, Ctrl+Tab for the web screen); characters,
// buttons, the wheel and the pointer go to the GUI through the renderer.
#pragma once

#include "app/Controlador.h"

class ControladorGUI : public Controlador {
public:
    ControladorGUI(Vista* vista, GameStateReader* lector, SDL_Window* ventana);

    /// Hands the message to the window system, then applies a changed browser zoom.
    void procesarMensaje(const platform::WindowMessage& mensaje) override;
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
    void teclaSoltada(std::int32_t tecla, std::intptr_t lParam) override;
    void caracter(std::int32_t codigo) override;
    void ruedaRaton(std::int32_t delta) override;
    void botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) override;
    void posicionRaton(std::int32_t x, std::int32_t y) override;
    bool guiTieneFoco() const override { return true; }

protected:
    /// Ctrl+Tab: shows the web screen when it is not visible, else hides it. True when handled.
    bool alternarPantallaWeb(std::int32_t tecla);
    /// The number of the view's current screen state (-1 without a view).
    int numeroPantalla() const;

private:
    float escalaAplicada_ = -1.0f;
};

class ControladorWebBrowser : public ControladorGUI {
public:
    using ControladorGUI::ControladorGUI;
    /// Only Ctrl+Tab and the injection into the GUI.
    void teclaPulsada(std::int32_t tecla, std::intptr_t lParam) override;
};

/// Records the pointer position as the process-wide last one.
void registrarCursor(std::int32_t x, std::int32_t y);

/// Ctrl+Tab of any controller: the web screen shows when it is not visible, else hides. True
/// when `tecla` is Tab with Ctrl held in `c`.
bool alternarPantallaWeb(Controlador& c, std::int32_t tecla);
