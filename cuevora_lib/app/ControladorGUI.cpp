/*
 * Turns input events into GUI calls: wheel, button and pointer events go to the renderer,
 * characters to the injector. A key press first runs through the screen shortcuts, which depend on
 * the current screen number and the match state, and is then injected as well; the web screen
 * toggle is the exception and uses the key up. Whole window messages go to the injector, and a
 * browser zoom that results is copied into the graphics configuration. Renderer and injector are
 * fetched on each call and tested for null.
 */
#include "app/ControladorGUI.h"

#include "app/InyectorGUI.h"
#include "app/Renderer.h"
#include "app/Vista.h"
#include "match/GameStateReader.h"
#include "players/ControlsProfile.h"

namespace {
constexpr std::int32_t TECLA_ARRIBA = 38, TECLA_ABAJO = 40, TECLA_H = 72;
}  // namespace

void registrarCursor(std::int32_t x, std::int32_t y) {
    estadoEntrada().ultimoX = x;
    estadoEntrada().ultimoY = y;
}

bool alternarPantallaWeb(Controlador& c, std::int32_t tecla) {
    // The result says whether the key is used up, so Ctrl+Tab returns true even when there is no
    // view to toggle.
    if (tecla != teclas::TAB || !c.pulsada(teclas::CONTROL)) return false;
    if (c.vista) c.vista->mostrarPantallaWeb(!c.vista->pantallaWebVisible());
    return true;
}

ControladorGUI::ControladorGUI(Vista* vista_, GameStateReader* lector_, SDL_Window* ventana)
    : Controlador(vista_, lector_, ventana) {}

bool ControladorGUI::alternarPantallaWeb(std::int32_t tecla) { return ::alternarPantallaWeb(*this, tecla); }

int ControladorGUI::numeroPantalla() const { return vista ? vista->numeroPantalla() : -1; }

void ControladorGUI::procesarMensaje(const platform::WindowMessage& mensaje) {
    InyectorGUI* gui = inyectorGUI();
    if (!gui) return;
    gui->procesarMensaje(mensaje);
    const float escala = gui->escalaNavegador();
    Renderer* r = renderer();
    // A negative scale, the scale applied last or a missing renderer leaves the configuration
    // alone. escalaAplicada_ starts at -1, so a first scale of 1.0 is applied once and later
    // messages that still report 1.0 stop here.
    if (escala < 0.0f || escala == escalaAplicada_ || !r) return;
    // Starts from the current configuration so that applying it changes the browser scale and
    // keeps the other settings.
    GraphicsConfig config;
    r->getGraphicsConfig(config);
    config.browserScale = escala;
    r->applyGraphicsConfig(config);
    escalaAplicada_ = escala;
}

void ControladorGUI::teclaPulsada(std::int32_t tecla, std::intptr_t lParam) {
    if (alternarPantallaWeb(tecla)) return;
    Renderer* r = renderer();
    const bool control = pulsada(teclas::CONTROL);
    const int pantalla = numeroPantalla();
    if (r) {
        if (control) {
            if (tecla == TECLA_ARRIBA) r->scrollChatUp();
            if (tecla == TECLA_ABAJO) r->scrollChatDown();
        } else if (tecla == teclas::ESCAPE) {
            // Below screen 4, which includes the -1 of a missing view, Esc can just close the
            // pause screen, and that while playing. From 4 up, an open chat input takes Esc first,
            // and a visible message box blocks the pause toggle.
            if (pantalla < 4) {
                if (lector && lector->getEstado() == estadoJuego::JUGANDO) r->hidePauseScreen();
            } else if (r->isChatInputActive()) {
                r->closeChatInput();
            } else if (!r->isMessageBoxVisible()) {
                r->togglePauseScreen();
            }
        } else if (tecla == teclas::F12) {
            r->onF12Key();
        } else if (tecla == teclaDe(ControlsProfile::CT_CHAT) && pantalla >= 4) {
            r->openChatInput();
        }
    }
    // Reached after a shortcut has run too, so Esc or F12 also arrives in the GUI.
    inyectarTeclaGUI(vista, tecla, lParam, true, control);
}

void ControladorGUI::teclaSoltada(std::int32_t tecla, std::intptr_t lParam) {
    Renderer* r = renderer();
    // H hides the window in any match state, the configured help key just while playing.
    if (r && ((tecla == teclaDe(ControlsProfile::CT_HELP) && lector && lector->getEstado() == estadoJuego::JUGANDO) ||
              tecla == TECLA_H))
        r->showInGameWindow(false, 1);
    inyectarTeclaGUI(vista, tecla, lParam, false, false);
}

void ControladorGUI::caracter(std::int32_t codigo) {
    if (InyectorGUI* gui = inyectorGUI()) gui->caracter(static_cast<std::uint32_t>(codigo));
}

void ControladorGUI::ruedaRaton(std::int32_t delta) {
    // A wheel notch of 120 units becomes 2.4 here, and one the other way -2.4.
    if (Renderer* r = renderer()) r->injectMouseWheel(static_cast<float>(delta) * 0.02f);
}

void ControladorGUI::botonRaton(std::int32_t boton, bool arriba, std::int32_t, std::int32_t) {
    if (Renderer* r = renderer()) r->injectMouseButton(boton, arriba ? 1 : 0);
}

void ControladorGUI::posicionRaton(std::int32_t x, std::int32_t y) {
    registrarCursor(x, y);
    if (Renderer* r = renderer()) r->injectMousePosition(static_cast<float>(x), static_cast<float>(y));
}

void ControladorWebBrowser::teclaPulsada(std::int32_t tecla, std::intptr_t lParam) {
    if (alternarPantallaWeb(tecla)) return;
    inyectarTeclaGUI(vista, tecla, lParam, true, pulsada(teclas::CONTROL));
}
