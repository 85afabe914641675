// The renderer as the turn-view and game-logic tests drive it without GL: its camera, fade and
// event state reachable, and the match engine's answers it asks for (rules state, local humans,
// online play, balls moving) set by the test; every wake-up of the match is counted and, like the
// match would, moves the snapshot's turn phase on at the next frame.
#pragma once

#include "app/SonidoGrabado.h"
#include "physics/Taco.h"
#include "players/Jugador.h"
#include "render/DoblesRenderer.h"
#include "support/ContenidoMesa.h"
#include "support/PartidaPrueba.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace cuevora::test {

/// The match manager with the start of the match settable.
class JuegoTurnos : public JuegoPrueba {
public:
    bool inicio = false;
    bool esInicioDePartida() const override { return inicio; }
};

class OGLTurnos : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::accionTrasGolpe_;
    using OGL::aimHeadCamera;
    using OGL::camaraGuardada_;
    using OGL::camarasIntro_;
    using OGL::cerrojoLlamadas_;
    using OGL::construirCamaras;
    using OGL::deltaFrame_;
    using OGL::entradasIntro_;
    using OGL::escenario_;
    using OGL::faseAnterior_;
    using OGL::focoAplicado_;
    using OGL::fundido_;
    using OGL::indiceCamara_;
    using OGL::indiceIntro_;
    using OGL::indiceIntroAnterior_;
    using OGL::instantanea_;
    using OGL::instantaneaJuego_;
    using OGL::locuciones_;
    using OGL::panoramica_;
    using OGL::parApunte_;
    using OGL::parFrame_;
    using OGL::pasoCamara;
    using OGL::pasoEntregaTurno;
    using OGL::pasoTransicion;
    using OGL::refreshHud;
    using OGL::relojFrame_;
    using OGL::seguimientoIniciado_;
    using OGL::startTurnView;
    using OGL::suavizarApunteRemoto;
    using OGL::tareasFrame_;
    using OGL::transicion_;
    using OGL::updateCrowdAmbience;
    using OGL::updateGameFrame;
    using OGL::vistaFoco_;
    using OGL::vistaTurnoPendiente_;
    void usarVista(Vista* v) { vista_ = v; }
    void usarVentanas(std::unique_ptr<SistemaVentanas_interface> v) { ventanas_ = std::move(v); }
    void construirIntro() { OGL::buildIntroCameras(); }
    void pasoIntro() { OGL::stepIntroCameras(); }
    Camara& camara(std::size_t n) { return *camaras_.at(n); }
    CameraHandlingParamsCircular& orbita(std::size_t n) { return *camaras_.at(n)->circular(); }

    /// The engine's answers.
    bool reglasTerminadas = false;
    bool enLinea = false;
    std::function<bool(std::int32_t, std::int32_t)> localHumano = [](std::int32_t, std::int32_t) { return true; };
    std::function<std::int32_t()> moviendo = [] { return 0; };
    /// Wake-ups of the match, and the phase the match enters after one (0: none).
    int despertares = 0;
    std::int32_t faseTrasDespertar = 4;

    void flashWindow() override { d.push_back("flashWindow"); }

protected:
    void despertarJuego() override { ++despertares; }
    bool estadoReglas() const override { return reglasTerminadas; }
    bool competidorLocalHumano(std::int32_t lado, std::int32_t jugador) const override {
        return localHumano(lado, jugador);
    }
    bool partidaEnLinea() const override { return enLinea; }
    std::int32_t bolasEnMovimiento() const override { return moviendo(); }
    void repaintScoreboardTexture() override { d.push_back("repaintScoreboardTexture"); }
};

/// A renderer over a test match without GL: the local player Ana in turn, the shipped pool table,
/// ball set and cue in the snapshot, the seven cameras built, turn phase 8 after Ana's shot.
class TurnosLogica : public ::testing::Test {
protected:
    void SetUp() override {
        ContenidoMesa& c = contenidoPool();
        bolas = todasEnMesa(c.bolas);
        taco = tacoDe(c);
        taco->aimPoint = {0.2, -0.5, 0.028575};
        config.current.width = 1600;
        config.current.height = 900;
        r = std::make_unique<OGLTurnos>(&juego, config, &control, diario);
        r->usarHud(std::make_unique<HudGrabador>(diario));
        r->construirCamaras();
        r->usarMesa(&c.mesa);
        juego.actual = &ana;
        juego.referencia = &ana;
        juego.turnoLocal = true;
        juego.estado = 5;
        r->instantanea_.bolas = &bolas;
        r->instantanea_.taco = taco;
        r->instantanea_.faseTurno = 8;
        r->faseAnterior_ = 8;
        r->parFrame_ = {0, 0};
        r->parApunte_ = {0, 0};
        r->deltaFrame_ = 20;
        r->relojFrame_ = 1000;
    }
    void TearDown() override { r.reset(); }

    /// Frames every 20 ms for `ms`: the fade's level (its callable at full black), then the camera
    /// step; a wake-up moves the phase on as the match would.
    void frames(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += 20) {
            r->relojFrame_ += 20;
            if (r->despertares > 0 && r->faseTrasDespertar != 0 && r->instantanea_.faseTurno == 8) {
                r->instantanea_.faseTurno = r->faseTrasDespertar;
                r->faseAnterior_ = r->faseTrasDespertar;
            }
            if (r->fundido_) OGL::nivelFundido(*r->fundido_, r->relojFrame_);
            r->pasoCamara();
        }
    }

    WorkFolderScope trabajo_{contentDir() / "bin"};
    Diario diario;
    GraphicsConfig config;
    ControlSonidoGrabador control;
    JuegoTurnos juego;
    Jugador ana{"Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false};
    Jugador luis{"Luis", "Mora", "Lumo", 0, "es", "", false, 0, 0, true};
    RackBolas bolas;
    std::shared_ptr<Taco> taco;
    std::unique_ptr<OGLTurnos> r;
};

}  // namespace cuevora::test
