/*
 * Drives the camera and the replay position for the two controllers used while watching, replay
 * and spectator. Mouse motion is gathered on the input thread without the filter, and actualizar
 * turns it into one camera move per frame, chosen by modoCamara and the mouse buttons. Key presses
 * go first to the web screen toggle, then to the controller's own keys, and the rest to the shared
 * ControladorCamaras functions, which work on the caller's modoCamara byte. In replay, a visible
 * replay menu takes keys and characters before the cursor or camera does.
 */
#include "app/ControladorCamaras.h"

#include <algorithm>
#include <cmath>

#include "app/ControladorGUI.h"
#include "app/EntradaGUI.h"
#include "app/InyectorGUI.h"
#include "app/Renderer.h"
#include "match/GameStateReader.h"
#include "match/ReplayCursor.h"
#include "match/ReplayModeController.h"
#include "platform/Clock.h"
#include "players/ControlsProfile.h"
#include "players/Jugador.h"

namespace {

constexpr std::int32_t F11 = 122;
constexpr double S = 0.0065;

using CP = ControlsProfile;

void mostrarPausa(Renderer& r) {
    r.showPauseScreen();
    r.refreshHudTimers();
    r.refreshHudPlayers();
}

// 'l' or 'L': the next camera view.
void caracterCamara(Controlador& c, std::int32_t codigo) {
    if (codigo == 'l' || codigo == 'L')
        if (Renderer* r = c.renderer()) r->selectCameraView();
}

// Once the window has lost the focus the key-up may never arrive, so both keys are released here;
// otherwise modoCamara could stay 1 and the help window open. A key that is not held is left alone
// by soltarTecla.
void soltarCamaraYAyuda(Controlador& c) {
    c.soltarTecla(c.teclaDe(CP::CT_MOVE_CAMERA), 0);
    c.soltarTecla(c.teclaDe(CP::CT_HELP), 0);
}

}  // namespace

namespace ControladorCamaras {

void teclaPulsada(Controlador& c, ReplayModeController* replay, std::uint8_t& modoCamara, std::int32_t tecla) {
    Renderer* r = c.renderer();
    if (!r) return;
    // The first match wins, so the fixed keys come before a binding set to the same code, and the
    // empty F11 branch keeps that key from the bindings below. ControladorReplay handles Escape
    // and the replay key itself, so those branches do not run for it.
    if (tecla == teclas::ESCAPE) {
        mostrarPausa(*r);
    } else if (tecla == F11) {
    } else if (tecla == teclas::F12) {
        r->onF12Key();
    } else if (tecla == c.teclaDe(CP::CT_REPLAY_MODE)) {
        if (replay) replay->irATiro(-1);
    } else if (tecla == c.teclaDe(CP::CT_VIEW_HUD)) {
        if (c.lector && c.lector->getModoSimulador() == 0) r->refreshHudPlayers();
        r->refreshHudTimers();
    } else if (tecla == c.teclaDe(CP::CT_CHAT)) {
        r->openChatInput();
    } else if (tecla == c.teclaDe(CP::CT_HELP)) {
        // Help opens only in turn phase 5, while its release hides the window in any phase.
        if (c.lector && c.lector->getFaseTurno() == 5) r->showInGameWindow(true, 1);
    } else if (tecla == c.teclaDe(CP::CT_MOVE_CAMERA)) {
        modoCamara = 1;
        r->setCameraControl(true, false);
    }
}

void teclaSoltada(Controlador& c, std::uint8_t& modoCamara, std::int32_t tecla) {
    if (tecla == c.teclaDe(CP::CT_MOVE_CAMERA)) {
        modoCamara = 0;
    } else if (tecla == c.teclaDe(CP::CT_HELP)) {
        if (Renderer* r = c.renderer()) r->showInGameWindow(false, 1);
    }
}

void moverCamara(Controlador& c, bool modoCamara) {
    double dx = 0, dy = 0, dz = 0;
    // The movement is taken before the player and renderer checks, so motion made while either is
    // absent is dropped instead of building up into a jump.
    if (!c.tomarMovimiento(dx, dy, dz)) return;
    const Jugador* jugador = c.jugadorActual();
    Renderer* r = c.renderer();
    if (!jugador || !r) return;
    const auto& p = jugador->preferencias();
    const double k = p.Xsens;
    // The inversion settings act only on the last branch, the free camera; pan, orbit and zoom
    // ignore them.
    const double sx = p.invert_x ? -1.0 : 1.0, sy = p.invert_y ? -1.0 : 1.0;
    const auto& botones = estadoEntrada().botones;
    if (modoCamara) {
        r->panCamera(static_cast<float>(-dx * k * S), static_cast<float>(-dy * k * S), botones[1] != 0);
    } else if (botones[0]) {
        r->orbitCamera(static_cast<float>(-dy * 3 * k * S));
    } else if (botones[1]) {
        r->zoomCamera(static_cast<float>(-dy * k * 0.2));
    } else {
        // Sideways motion feeds tiltCamera and vertical motion rotateCamera, ten times as
        // strongly: with k = 1 and no inversion, a movement of 10 on each axis gives -0.13 and
        // -1.3.
        r->tiltCamera(static_cast<float>(-2 * dx * sx * k * S));
        r->rotateCamera(static_cast<float>(-dy * 20 * sy * k * S));
    }
}

}  // namespace ControladorCamaras

// ---- replay ------------------------------------------------------------------------------------

ControladorReplay::ControladorReplay(Vista* vista_, GameStateReader* lector_, ReplayModeController* replay_,
                                     SDL_Window* ventana)
    : Controlador(vista_, lector_, ventana), replay(replay_) {}

void ControladorReplay::actualizar() { ControladorCamaras::moverCamara(*this, modoCamara != 0); }

void ControladorReplay::movimientoRaton(std::int32_t dx, std::int32_t dy) { acumularMovimiento(dx, dy, false); }

bool ControladorReplay::guiTieneFoco() const {
    Renderer* r = renderer();
    return guiTieneEntrada() && r && r->isReplayScreenEnabled() && !pulsada(teclas::CONTROL);
}

// Left and Right: 1 ms a report for the first second held, then 249 ms more every 6 s, at most
// 500 ms a report; never past the shot's ends.
void ControladorReplay::buscar(std::int32_t tecla) {
    ReplayCursor& cursor = replay->getCursorReplay();
    const std::int32_t ahora = platform::programClockMs();
    // Zero means that no arrow is being held; repeated key-downs keep the first time, so the hold
    // keeps growing until it is set back to zero.
    if (inicioFlecha == 0) inicioFlecha = ahora;
    cursor.setModo(ReplayCursor::PAUSADO);
    // After 7000 ms held, 6000 count, and the step is 249 + 1 = 250 ms. The 64-bit difference
    // cannot overflow, and the floor of 0 keeps the step at 1 ms during the first second.
    const std::int64_t sostenido = std::max<std::int64_t>(0, std::int64_t{ahora} - inicioFlecha - 1000);
    const double paso = std::min(500.0, static_cast<double>(sostenido) * 249.0 / 6000.0 + 1.0);
    const double posicion = static_cast<double>(cursor.getPosicion()) + (tecla == IZQUIERDA ? -paso : paso);
    const double limite = cursor.duracionTiro();
    // The clamp comes before the unsigned conversion, since a step back from position 0 gives -1.
    cursor.setPosicion(static_cast<std::uint32_t>(std::clamp(std::trunc(posicion), 0.0, limite)));
}

void ControladorReplay::teclaPulsada(std::int32_t tecla, std::intptr_t lParam) {
    if (alternarPantallaWeb(*this, tecla)) return;
    Renderer* r = renderer();
    if (r && r->isReplayMenuVisible()) {
        inyectarTeclaGUI(vista, tecla, lParam, true, pulsada(teclas::CONTROL));
        return;
    }
    if (!replay) return;
    ReplayCursor& cursor = replay->getCursorReplay();
    if (tecla == teclas::ESCAPE || tecla == teclaDe(ControlsProfile::CT_REPLAY_MODE)) {
        // The arrow's release may go to another controller once this mode is left, so the hold is
        // ended here.
        inicioFlecha = 0;
        replay->irATiro(-1);
    } else if (tecla == ENTER) {
        if (r) r->toggleReplayScreenEnabled();
    } else if (tecla == ESPACIO) {
        if (cursor.getModo() == ReplayCursor::PAUSADO)
            cursor.iniciarTiro(0);
        else
            cursor.setModo(ReplayCursor::PAUSADO);
    } else if (tecla == IZQUIERDA || tecla == DERECHA) {
        buscar(tecla);
    } else if (tecla == ARRIBA) {
        // Up passes the index plus 2 and Down the index alone: at index 3 they ask for 5 and 3. At
        // index 0 Down makes the same call as Space does from pause.
        cursor.iniciarTiro(cursor.getIndiceTiro() + 2);
    } else if (tecla == ABAJO) {
        cursor.iniciarTiro(cursor.getIndiceTiro());
    } else if (tecla == MAS_TECLADO || tecla == MENOS_TECLADO) {
        cursor.cambiarVelocidad(cursor.getVelocidad() + (tecla == MAS_TECLADO ? 0.01f : -0.01f));
    } else {
        ControladorCamaras::teclaPulsada(*this, replay, modoCamara, tecla);
    }
}

void ControladorReplay::teclaSoltada(std::int32_t tecla, std::intptr_t lParam) {
    Renderer* r = renderer();
    if (r && r->isReplayMenuVisible())
        inyectarTeclaGUI(vista, tecla, lParam, false, false);
    else if (tecla == IZQUIERDA || tecla == DERECHA)
        inicioFlecha = 0;
    else
        ControladorCamaras::teclaSoltada(*this, modoCamara, tecla);
}

void ControladorReplay::caracter(std::int32_t codigo) {
    Renderer* r = renderer();
    if (r && r->isReplayMenuVisible()) {
        if (InyectorGUI* gui = inyectorGUI()) gui->caracter(static_cast<std::uint32_t>(codigo));
    } else {
        caracterCamara(*this, codigo);
    }
}

void ControladorReplay::botonRaton(std::int32_t boton, bool arriba, std::int32_t, std::int32_t) {
    if (Renderer* r = renderer()) r->injectMouseButton(boton, arriba ? 1 : 0);
}

void ControladorReplay::posicionRaton(std::int32_t x, std::int32_t y) {
    registrarCursor(x, y);
    if (Renderer* r = renderer()) r->injectMousePosition(static_cast<float>(x), static_cast<float>(y));
}

void ControladorReplay::perderFoco() { soltarCamaraYAyuda(*this); }

// ---- spectator ---------------------------------------------------------------------------------

ControladorEspectador::ControladorEspectador(Vista* vista_, GameStateReader* lector_, ReplayModeController* replay_,
                                             SDL_Window* ventana)
    : Controlador(vista_, lector_, ventana), replay(replay_) {}

void ControladorEspectador::actualizar() { ControladorCamaras::moverCamara(*this, modoCamara != 0); }

void ControladorEspectador::movimientoRaton(std::int32_t dx, std::int32_t dy) { acumularMovimiento(dx, dy, false); }

void ControladorEspectador::ruedaRaton(std::int32_t delta) {
    if (!pulsada(teclas::CONTROL)) return;
    Renderer* r = renderer();
    if (!r) return;
    // Only the direction counts, so a large delta moves no further than a small one; the HUD scale
    // takes the opposite sign.
    const float d = delta < 0 ? -1.0f : 1.0f;
    r->injectMouseWheel(d * 0.01f);
    r->changeHudScale(d * -0.00025f);
}

void ControladorEspectador::teclaPulsada(std::int32_t tecla, std::intptr_t) {
    if (alternarPantallaWeb(*this, tecla)) return;
    Renderer* r = renderer();
    // Taken before the shared handler, which would refresh the players only when getModoSimulador
    // is 0.
    if (r && tecla == teclaDe(ControlsProfile::CT_VIEW_HUD)) {
        r->refreshHudTimers();
        r->refreshHudPlayers();
        return;
    }
    ControladorCamaras::teclaPulsada(*this, replay, modoCamara, tecla);
}

void ControladorEspectador::teclaSoltada(std::int32_t tecla, std::intptr_t) {
    ControladorCamaras::teclaSoltada(*this, modoCamara, tecla);
}

void ControladorEspectador::caracter(std::int32_t codigo) { caracterCamara(*this, codigo); }

void ControladorEspectador::botonRaton(std::int32_t boton, bool arriba, std::int32_t, std::int32_t) {
    if (guiTieneEntrada())
        if (Renderer* r = renderer()) r->injectMouseButton(boton, arriba ? 1 : 0);
}

void ControladorEspectador::perderFoco() { soltarCamaraYAyuda(*this); }
