#include "offline/ControladorEspectadorOffline.h"

#include "app/Renderer.h"
#include "match/GameStateReader.h"
#include "match/PartidaBillar.h"
#include "match/ShotController.h"
#include "players/ControlsProfile.h"

ControladorEspectadorOffline::ControladorEspectadorOffline(Vista* vista, GameStateReader* lector, ShotController* tiro,
                                                           SDL_Window* ventana, ReplayModeController* replay)
    : ControladorEspectador(vista, lector, replay, ventana), tiro_(tiro) {}

void ControladorEspectadorOffline::actualizar() {
    if (!modoMoverBlanca_) {
        if (actualizarEspectador)
            actualizarEspectador();
        else
            ControladorEspectador::actualizar();
        return;
    }
    double dx = 0.0, dy = 0.0, dz = 0.0;
    if (!tomarMovimiento(dx, dy, dz)) return;
    if (Renderer* r = renderer())
        r->moveBallInHand(static_cast<float>(-dx * ESCALA_MOVIMIENTO), static_cast<float>(-dy * ESCALA_MOVIMIENTO), true);
}

void ControladorEspectadorOffline::teclaPulsada(std::int32_t tecla, std::intptr_t lParam) {
    if (tecla != teclaDe(ControlsProfile::CT_MOVE_CUEBALL)) {
        ControladorEspectador::teclaPulsada(tecla, lParam);
        return;
    }
    if (!lector || lector->getFaseTurno() != faseTurno::APUNTANDO) return;
    if (tiro_ && tiro_->reiniciarApunte(true)) modoMoverBlanca_ = true;
}

void ControladorEspectadorOffline::teclaSoltada(std::int32_t tecla, std::intptr_t lParam) {
    if (modoMoverBlanca_ && tecla == teclaDe(ControlsProfile::CT_MOVE_CUEBALL) && tiro_ && tiro_->reiniciarApunte(false))
        modoMoverBlanca_ = false;
    if (teclaCamara)
        teclaCamara(tecla);
    else
        ControladorEspectador::teclaSoltada(tecla, lParam);
}
