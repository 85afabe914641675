/*
 * Handles the mouse and keys on the plan view while a ball is placed by hand or a ball or pocket
 * is named. For placing, a left press stores the picked ball in elegida, new pointer positions are
 * converted to table coordinates and sent to the shot controller, and the release lets the ball go
 * through soltarBola. Naming passes left clicks to the renderer. Where the renderer or shot
 * controller is null, the calls on it are skipped.
 */
#include "app/ControladorBolaEnMano.h"

#include <cmath>

#include "app/ControladorGUI.h"
#include "match/GameStateReader.h"
#include "match/ShotController.h"
#include "players/ControlsProfile.h"

namespace {

// The nearest multiple of `paso` (halves away from zero).
double aRejilla(double valor, double paso) { return paso > 0.0 ? std::round(valor / paso) * paso : valor; }

}  // namespace

// Both coordinates must match for a report to be rejected, so motion straight along one axis from
// the centre still counts as new.
bool posicionNueva(std::int32_t x, std::int32_t y) {
    const EstadoEntrada& e = estadoEntrada();
    return !(x == e.centroX && y == e.centroY) && !(x == e.ultimoX && y == e.ultimoY);
}

ControladorBolaEnMano::ControladorBolaEnMano(Vista* vista_, GameStateReader* lector_, ShotController* tiro_,
                                             SDL_Window* ventana)
    : Controlador(vista_, lector_, ventana), tiro(tiro_) {}

// Also runs when no ball is held, as on deactivation; the pick is then cleared and the position
// sent again all the same.
void ControladorBolaEnMano::soltarBola() {
    elegida = BolaElegida{};
    if (Renderer* r = renderer()) r->clearPickedBall();
    if (tiro) tiro->reenviarPosicionBola();
}

void ControladorBolaEnMano::botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) {
    if (boton != 0) return;
    Renderer* r = renderer();
    if (!arriba && elegida.bola < 0 && r)
        elegida = r->pickBall(x, y);
    else if (arriba && elegida.bola >= 0)
        soltarBola();
}

std::pair<double, double> ControladorBolaEnMano::posicionMesa(std::int32_t x, std::int32_t y, bool rejilla) const {
    Renderer* r = renderer();
    if (!r) return {0.0, 0.0};
    GraphicsConfig config;
    r->getGraphicsConfig(config);
    const double ancho = config.current.width, alto = config.current.height;
    const std::array<float, 6> caja = r->getProjectionParams();
    const double pw = caja[3], ph = caja[4];
    // Window pixels become table units about the centre, with the sign turned: in a window 1000
    // wide with pw = 4, x = 750 gives -1, from which du is then taken.
    double posX = -elegida.du - (x - ancho / 2.0) * (pw * 0.5) / (ancho / 2.0);
    double posY = -elegida.dv - (y - alto / 2.0) * (ph * 0.5) / (alto / 2.0);
    if (rejilla && lector) {
        std::array<Vector3d, 3> vectores;
        lector->getVectoresReglas(vectores);
        // The steps come to 0.0125 of the vector's x and 0.00625 of its y. With x = 2 the step is
        // 0.025, and a posY of 0.06 rounds to two steps, 0.05. A step of zero leaves the value
        // unchanged.
        posY = aRejilla(posY, vectores[0].x * 0.25 * 0.5 * 0.1);
        posX = aRejilla(posX, vectores[0].y * 0.125 * 0.5 * 0.1);
    }
    return {posX, posY};
}

void ControladorBolaEnMano::posicionRaton(std::int32_t x, std::int32_t y) {
    if (posicionNueva(x, y)) {
        registrarCursor(x, y);
        if (elegida.bola >= 0 && tiro) {
            const auto [posX, posY] = posicionMesa(x, y, estadoEntrada().botones[1] != 0);
            // The plan view turns the table: screen y runs along the table's x.
            tiro->moverBola(elegida.bola, posY, posX);
        }
    }
    // The renderer gets the position even when the report was not new.
    if (Renderer* r = renderer()) r->injectMousePosition(static_cast<float>(x), static_cast<float>(y));
}

void ControladorBolaEnMano::teclaPulsada(std::int32_t tecla, std::intptr_t) {
    Renderer* r = renderer();
    if (tecla == teclaDe(ControlsProfile::CT_BALL_HAND_MODE)) {
        soltarBola();
        if (tiro) tiro->setModoColocacion(false);
    } else if (!r) {
        return;
    } else if (tecla == teclaDe(ControlsProfile::CT_HELP)) {
        r->showInGameWindow(true, 1);
    } else if (tecla == teclas::ESCAPE) {
        r->showPauseScreen();
        r->refreshHudTimers();
        r->refreshHudPlayers();
    } else if (tecla == teclaDe(ControlsProfile::CT_CHAT)) {
        r->openChatInput();
    }
}

void ControladorBolaEnMano::desactivar() { soltarBola(); }

ControladorSelectBolaTronera::ControladorSelectBolaTronera(Vista* vista_, GameStateReader* lector_,
                                                           ShotController* tiro_, SDL_Window* ventana)
    : Controlador(vista_, lector_, ventana), tiro(tiro_) {}

void ControladorSelectBolaTronera::botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) {
    if (boton == 0 && !arriba)
        if (Renderer* r = renderer()) r->findBallAt(x, y);
}

void ControladorSelectBolaTronera::posicionRaton(std::int32_t x, std::int32_t y) {
    if (posicionNueva(x, y)) registrarCursor(x, y);
    if (Renderer* r = renderer()) r->injectMousePosition(static_cast<float>(x), static_cast<float>(y));
}

void ControladorSelectBolaTronera::teclaSoltada(std::int32_t tecla, std::intptr_t) {
    // The mode ends when the key is let go; presses do nothing in this controller.
    if (tecla == teclaDe(ControlsProfile::CT_SELECT_BALL_POCKET) && tiro) tiro->setModoVistaLibre(false);
}
