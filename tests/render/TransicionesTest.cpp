// Camera transitions, fades and turn views: the timing curves and the camera interpolation by
// table, every hand-over that lets the match go on after a shot (each wakes it exactly once),
// the fades of the first shot and of a match start, the transition kept during a local shot, a
// replaced transition, the view cut, the panoramic and focus views and the intro cameras. All of
// it runs without GL.
#include "app/StateMachineState.h"
#include "app/Vista.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "players/Jugador.h"
#include "players/ResultadoPartido.h"
#include "render/RendererTurnos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace cuevora::test;

namespace {

/// The first whole millisecond at which `hecho` answers true for τ in seconds.
float primerTiempo(const std::function<bool(float)>& hecho) {
    for (int ms = 0; ms < 10000; ++ms)
        if (hecho(static_cast<float>(ms) * 0.001f)) return static_cast<float>(ms) * 0.001f;
    return -1.0f;
}

Camara orbitaEn(const Vec3f& ojo, const Vec3f& objetivo) {
    CameraHandlingParamsCircular p(0.0f, 0.0f, 1.0f, 0.0f, objetivo, {0.0f, 0.0f, 1.0f});
    p.setLookAt(ojo, objetivo, {0.0f, 0.0f, 1.0f});
    return Camara(p, {}, false);
}

}  // namespace

// ---- curves and interpolation -----------------------------------------------------------------

TEST(CurvasTransicion, TurnAndViewCurvesEndAtTheirThresholds) {
    struct Caso {
        const char* nombre;
        std::function<bool(float)> hecho;
        float segundos;
    };
    const Caso casos[] = {
        {"turn 0.55", [](float t) { return OGL::progresoTurno(0.55f, t) >= 0.9995f; }, 1.14f},
        {"turn 0.99 (follow)", [](float t) { return OGL::progresoTurno(0.99f, t) >= 0.9995f; }, 0.80f},
        {"turn 0", [](float t) { return OGL::progresoTurno(0.0f, t) >= 0.9995f; }, 2.39f},
        {"panoramic in 0.5", [](float t) { return OGL::progresoVista(0.5f, t) >= 0.995f; }, 1.09f},
        {"panoramic out 0.8", [](float t) { return OGL::progresoVista(0.8f, t) >= 0.995f; }, 0.68f},
    };
    for (const Caso& c : casos) EXPECT_NEAR(primerTiempo(c.hecho), c.segundos, 0.011f) << c.nombre;
    // The logistic is held within [0, 1] and starts near 0.
    EXPECT_EQ(OGL::logistica(-1000.0f), 1.0f);
    EXPECT_EQ(OGL::logistica(1000.0f), 0.0f);
    EXPECT_LT(OGL::progresoTurno(0.55f, 0.0f), 1e-4f);
}

TEST(CurvasTransicion, InterpolationBlendsOrbitCamerasAndCopiesAcrossKinds) {
    Camara desde = orbitaEn({0, -2, 1}, {0, 0, 0});
    Camara hasta = orbitaEn({2, 0, 3}, {1, 1, 0});
    desde.setFieldOfView(20.0f);
    hasta.setFieldOfView(60.0f);
    desde.nearPlane = 0.1f;
    hasta.nearPlane = 0.3f;
    desde.circular()->setRoll(350.0f);
    hasta.circular()->setRoll(370.0f);  // stored as given
    Camara destino = orbitaEn({5, 5, 5}, {0, 0, 0});
    OGL::interpolateCamera(destino, desde, hasta, 0.5f, true);
    const CameraHandlingParamsCircular& p = *destino.circular();
    EXPECT_NEAR(p.getEye()[0], 1.0f, 1e-5);
    EXPECT_NEAR(p.getEye()[1], -1.0f, 1e-5);
    EXPECT_NEAR(p.getEye()[2], 2.0f, 1e-5);
    EXPECT_NEAR(p.getTarget()[0], 0.5f, 1e-5);
    EXPECT_NEAR(p.getTarget()[1], 0.5f, 1e-5);
    EXPECT_NEAR(p.getRoll(), 0.0f, 1e-3);  // 360 wrapped
    EXPECT_FLOAT_EQ(destino.getFieldOfView(), 40.0f);
    EXPECT_FLOAT_EQ(destino.nearPlane, 0.2f);

    // From a yaw-pitch-roll camera an orbit camera takes the destination pose at once.
    Camara ypr(CameraHandlingParamsYPR({0, 0, 0}, 0, 0, 0), {}, false);
    Camara otra = orbitaEn({5, 5, 5}, {0, 0, 0});
    OGL::interpolateCamera(otra, ypr, hasta, 0.1f, true);
    EXPECT_NEAR(otra.circular()->getEye()[0], 2.0f, 1e-5);
    EXPECT_NEAR(otra.circular()->getTarget()[1], 1.0f, 1e-5);

    // Yaw-pitch-roll cameras: the angles blend without wrapping, only when asked.
    Camara a(CameraHandlingParamsYPR({0, 0, 0}, 350, 10, 0), {}, false);
    Camara b(CameraHandlingParamsYPR({2, 4, 6}, 370, 30, 20), {}, false);
    Camara c(CameraHandlingParamsYPR({9, 9, 9}, 0, 0, 0), {}, false);
    OGL::interpolateCamera(c, a, b, 0.5f, false);
    EXPECT_FLOAT_EQ(c.ypr()->getYaw(), 0.0f);
    EXPECT_FLOAT_EQ(c.ypr()->position[1], 2.0f);
    OGL::interpolateCamera(c, a, b, 0.5f, true);
    EXPECT_FLOAT_EQ(c.ypr()->getYaw(), 360.0f);
    EXPECT_FLOAT_EQ(c.ypr()->getPitch(), 20.0f);
}

TEST_F(TurnosLogica, TheCutThroughBlackFadesOutSwitchesAtHalfAndFadesIn) {
    r->indiceCamara_ = 0;
    juego.turnoLocal = false;
    r->selectCameraView();
    ASSERT_NE(r->transicion_, nullptr);
    EXPECT_EQ(r->ultimaVista(), 3);
    struct Paso {
        std::uint32_t ms;
        float nivel;
        std::int32_t activa;
        bool hecho;
    };
    const Paso pasos[] = {{0, 0.0001f, 0, false}, {100, 0.5f, 0, false},  {200, 1.0f, 0, false},
                          {300, 0.5f, 3, false},  {380, 0.1f, 3, false}, {400, 0.0f, 3, true}};
    const std::uint32_t inicio = r->transicion_->inicio;
    for (const Paso& p : pasos) {
        CameraTransition& t = *r->transicion_;
        const bool hecho = t.funcionTiempo(*t.desde, *t.hasta, *t.animada, inicio, inicio + p.ms);
        EXPECT_NEAR(r->nivelFundidoConstante(), p.nivel, 1e-5) << p.ms;
        EXPECT_EQ(r->indiceCamara_, p.activa) << p.ms;
        EXPECT_EQ(hecho, p.hecho) << p.ms;
    }
    // A cut while one runs does nothing; from view 6 the cut goes back to view 3.
    r->selectCameraView();
    EXPECT_EQ(r->ultimaVista(), 3);
    r->transicion_.reset();
    r->indiceCamara_ = 6;
    r->selectCameraView();
    EXPECT_EQ(r->ultimaVista(), 3);
    // Nothing while the local player is the one in turn.
    r->transicion_.reset();
    juego.turnoLocal = true;
    r->indiceCamara_ = 3;
    r->selectCameraView();
    EXPECT_EQ(r->transicion_, nullptr);
}

// ---- the hand-over after a shot ------------------------------------------------------------------

TEST_F(TurnosLogica, EveryHandOverWakesTheMatchExactlyOnce) {
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        const char* transicion;  ///< the transition made (empty: none)
    };
    const Caso casos[] = {
        {"turn passes to the remote player",
         [&] {
             juego.turnoLocal = false;
             r->parFrame_ = {1, 0};
         },
         "transTurno"},
        {"turn comes back to the local player",
         [&] {
             r->parApunte_ = {1, 0};
             r->localHumano = [](std::int32_t lado, std::int32_t) { return lado == 0; };
         },
         "transTurno"},
        {"local player shoots again", [] {}, "transTurno"},
        {"local player shoots again, turn speed 1", [&] { ana.preferencias().camTurnMotionSpeed = 1.0f; }, ""},
        {"actionAfterStroke 1", [&] { ana.preferencias().actionAfterStroke = 1; }, ""},
        {"remote player again",
         [&] {
             juego.turnoLocal = false;
             r->localHumano = [](std::int32_t, std::int32_t) { return false; };
         },
         ""},
        {"replay view, phase 8",
         [&] {
             juego.viendoReplay = 1;
             r->instantanea_.faseTurno = 5;  // the replay's frame
         },
         ""},
        {"replay view, phase 4",
         [&] {
             juego.viendoReplay = 1;
             r->faseAnterior_ = 4;
             r->instantanea_.faseTurno = 7;
         },
         ""},
    };
    for (const Caso& c : casos) {
        SetUp();
        c.preparar();
        r->faseTrasDespertar = 0;  // the phase stays: a second wake-up would show
        r->pasoCamara();
        const std::string hecha = r->transicion_ ? r->transicion_->nombre : "";
        EXPECT_EQ(hecha, c.transicion) << c.nombre;
        frames(3000);
        EXPECT_EQ(r->despertares, 1) << c.nombre;
        EXPECT_EQ(r->fundido_, nullptr) << c.nombre;
        juego.viendoReplay = 0;
        ana.preferencias() = PreferenciasJugador{};
    }
}

TEST_F(TurnosLogica, TurnTransitionsCarryTheRightCameras) {
    // Local to remote: the last chosen view starts at the head camera and moves to its own pose.
    juego.turnoLocal = false;
    r->parFrame_ = {1, 0};
    r->orbita(0).setLookAt({0.5f, -1.5f, 0.4f}, {0.2f, -0.5f, 0.05f}, {0, 0, 1});
    const Vec3f ojoVista = r->orbita(3).getEye();
    r->pasoCamara();
    EXPECT_EQ(r->indiceCamara_, 3);
    EXPECT_NEAR(r->orbita(3).getEye()[0], 0.5f, 1e-4);  // the invisible cut
    frames(3000);
    EXPECT_NEAR(r->orbita(3).getEye()[0], ojoVista[0], 2e-3);
    EXPECT_NEAR(r->orbita(3).getEye()[1], ojoVista[1], 2e-3);

    // Remote to local: the head distance back to its initial value, camera 0 posed at the cue,
    // control taken back at the end.
    SetUp();
    r->parApunte_ = {1, 0};
    r->localHumano = [](std::int32_t lado, std::int32_t) { return lado == 0; };
    ana.preferencias().distanciaCabezaActual = 2.0;
    r->camara(0).unrestricted = true;
    r->indiceCamara_ = 4;
    r->pasoCamara();
    EXPECT_EQ(r->indiceCamara_, 0);
    EXPECT_DOUBLE_EQ(ana.preferencias().distanciaCabezaActual, ana.preferencias().initialHeadToBallDistance);
    Camara esperada(r->camara(0));
    r->aimHeadCamera(esperada);
    frames(3000);
    EXPECT_NEAR(r->orbita(0).getTarget()[0], esperada.circular()->getTarget()[0], 1e-3);
    EXPECT_FALSE(r->camara(0).unrestricted);
}

TEST_F(TurnosLogica, TheFirstShotAndTwoLocalPlayersGoThroughBlack) {
    const auto comprobarFundido = [&](const char* caso) {
        r->pasoCamara();
        ASSERT_NE(r->fundido_, nullptr) << caso;
        EXPECT_EQ(r->transicion_, nullptr) << caso;
        EXPECT_EQ(r->fundido_->inicio, r->relojFrame_) << caso;
        EXPECT_EQ(r->fundido_->fadeIn, 800.0f) << caso;
        EXPECT_EQ(r->fundido_->fadeOut, 800.0f) << caso;
        // At full black the match goes on, the head distance and camera control are reset, once.
        r->camara(0).unrestricted = true;
        ana.preferencias().fov = 33.0f;
        r->faseTrasDespertar = 0;
        frames(2000);
        EXPECT_EQ(r->despertares, 1) << caso;
        EXPECT_FALSE(r->camara(0).unrestricted) << caso;
        EXPECT_FLOAT_EQ(r->camara(0).getFieldOfView(), 33.0f) << caso;
    };
    // The first shot of the match: no game recorded, shot count 0.
    juego.resultado = std::make_shared<ResultadoPartido>(DatosPartido{}, 2);
    comprobarFundido("first shot");
    // Two players at this computer taking turns.
    SetUp();
    r->parFrame_ = {1, 0};
    comprobarFundido("hot seat");
    // The rules hold the match over (offline).
    SetUp();
    r->reglasTerminadas = true;
    comprobarFundido("match over");
    // Not in the replay start state, and not outside phase 8.
    SetUp();
    r->reglasTerminadas = true;
    juego.estado = 14;
    r->pasoCamara();
    EXPECT_EQ(r->fundido_, nullptr);
    juego.estado = 5;
    r->instantanea_.faseTurno = 5;
    r->pasoCamara();
    EXPECT_EQ(r->fundido_, nullptr);
}

TEST_F(TurnosLogica, AMatchStartFadesIntoTheTurnView) {
    r->loadMiscTexts();
    int actualizadas = 0;
    for (const std::shared_ptr<Camara>& c : r->camaras()) c->updater = [&](Camara&) { ++actualizadas; };
    juego.estado = 10;
    juego.inicio = true;
    r->updateCameraMode();
    ASSERT_NE(r->fundido_, nullptr);
    EXPECT_EQ(r->fundido_->fadeIn, 400.0f);
    EXPECT_EQ(r->fundido_->fadeOut, 1500.0f);
    diario.clear();
    OGL::nivelFundido(*r->fundido_, r->relojFrame_ + 400);
    OGL::nivelFundido(*r->fundido_, r->relojFrame_ + 500);
    // beginTurnView ran once: every camera updated, the view pending, the state acknowledged
    // (10 -> 5).
    EXPECT_EQ(r->vistaTurnoPendiente_, 1);
    EXPECT_EQ(actualizadas, OGL::kNumCamaras);
    EXPECT_EQ(juego.getEstado(), 5);
    const std::vector<std::string> sonido = control.llamadas();
    EXPECT_EQ(std::count(sonido.begin(), sonido.end(), "stopCurrentSpeech"), 1) << "the speech ends with the turn";
    // While a fade exists a new turn goes to the intro frame instead.
    diario.clear();
    r->updateCameraMode();
    EXPECT_NE(std::find(diario.begin(), diario.end(), "stepIntroCameras"), diario.end());
    // Otherwise the turn view at once.
    r->fundido_.reset();
    juego.estado = 5;
    r->vistaTurnoPendiente_ = 0;
    r->panoramica_ = 1;
    r->updateCameraMode();
    EXPECT_EQ(r->fundido_, nullptr);
    EXPECT_EQ(r->vistaTurnoPendiente_, 1);
    EXPECT_EQ(r->panoramica_, 0);
}

TEST_F(TurnosLogica, AFinishedTurnTransitionStaysDuringTheLocalShot) {
    r->instantanea_.faseTurno = 7;
    int terminadas = 0;
    auto t = std::make_unique<CameraTransition>();
    t->desde = std::make_shared<Camara>(r->camara(0));
    t->hasta = std::make_shared<Camara>(r->camara(0));
    t->animada = r->camaras()[0];
    t->nombre = "transTurno";
    t->funcionTiempo = [](const Camara&, const Camara&, Camara&, std::uint32_t, std::uint32_t) { return true; };
    t->alTerminar = [&] { ++terminadas; };
    r->transicion_ = std::move(t);
    for (int i = 0; i < 5; ++i) r->pasoTransicion();
    ASSERT_NE(r->transicion_, nullptr);
    EXPECT_TRUE(r->transicion_->terminada);
    EXPECT_EQ(terminadas, 1);
    EXPECT_TRUE(r->isCameraAnimating());
    // The head camera is not re-aimed while it stays; the shot's end removes it.
    r->instantanea_.faseTurno = 8;
    r->pasoTransicion();
    EXPECT_EQ(r->transicion_, nullptr);
}

TEST_F(TurnosLogica, AReplacedTransitionRunsNoCallback) {
    int primera = 0, segunda = 0;
    r->instantanea_.faseTurno = 5;
    r->setPanoramicView(true, false);  // saves camera 0
    r->setPanoramicView(false, false);
    ASSERT_NE(r->transicion_, nullptr);
    r->transicion_->alTerminar = [&] { ++primera; };
    frames(100);
    r->setPanoramicView(false, false);  // leaving again restarts the leave
    EXPECT_EQ(r->transicion_->nombre, "panoramicDel");
    EXPECT_EQ(r->transicion_->inicio, r->relojFrame_);
    r->transicion_->alTerminar = [&] {
        ++segunda;
        r->panoramica_ = 0;
    };
    frames(2000);
    EXPECT_EQ(primera, 0);
    EXPECT_EQ(segunda, 1);
    EXPECT_EQ(r->transicion_, nullptr);
}

// ---- panoramic and focus views ----------------------------------------------------------------------

TEST_F(TurnosLogica, ThePanoramicViewEntersAroundTheEyeAndAnimatesBack) {
    r->instantanea_.faseTurno = 5;
    r->orbita(0).setLookAt({0.0f, -2.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0, 0, 1});
    r->setPanoramicView(true, false);
    EXPECT_TRUE(r->isPanoramicView());
    ASSERT_NE(r->camaraGuardada_, nullptr);
    const Vec3f ojo = r->orbita(0).getEye();
    EXPECT_NEAR(ojo[1], -2.0f, 1e-5);
    EXPECT_NEAR(r->orbita(0).getDistance(), 0.02f, 1e-4);
    // Turn the view away, then enter again: it animates back to the saved eye-centred pose.
    r->orbita(0).setLookAt({0.0f, -2.0f, 1.0f}, {1.0f, -2.0f, 1.0f}, {0, 0, 1});
    r->setPanoramicView(true, false);
    ASSERT_NE(r->transicion_, nullptr);
    frames(1500);
    // Done, and kept while the panoramic view is on.
    ASSERT_NE(r->transicion_, nullptr);
    EXPECT_TRUE(r->transicion_->terminada);
    EXPECT_NEAR(r->orbita(0).getTarget()[1], -2.0f + 0.02f * 2.0f / std::sqrt(5.0f), 1e-3);
    EXPECT_NEAR(r->orbita(0).getTarget()[0], 0.0f, 6e-3);  // 99.5 % of the way

    // The aimed panoramic view from behind the table edge; a zero direction still sets a pose.
    r->usarMesa(nullptr);
    taco->direction = 90.0;
    r->setPanoramicView(true, true);
    ASSERT_NE(r->transicion_, nullptr);
    const CameraHandlingParamsCircular& p = *r->transicion_->hasta->circular();
    EXPECT_NEAR(p.getEye()[0], 0.2f, 1e-4);
    EXPECT_NEAR(p.getEye()[2], 1.1f, 1e-4);
    EXPECT_NEAR(p.getTarget()[2], 1.0f, 1e-4);
    for (float v : p.getEye()) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(TurnosLogica, TheFocusViewMovesTheEyeBeyondTheEdgeOnlyWhileAiming) {
    r->instantanea_.faseTurno = 8;
    const Vec3f antes = r->orbita(0).getEye();
    r->setFocusView(true);
    EXPECT_EQ(r->vistaFoco_, 0);
    EXPECT_EQ(r->focoAplicado_, 1);
    EXPECT_EQ(r->orbita(0).getEye(), antes);

    r->focoAplicado_ = 0;
    r->instantanea_.faseTurno = 5;
    r->orbita(0).setOrbit(90.0f, 20.0f, 1.0f, {0.0f, 0.5f, 0.05f}, {0, 0, 1});
    const Vec3f ojoAntes = r->orbita(0).getEye();
    r->setFocusView(true);
    EXPECT_EQ(r->vistaFoco_, 1);
    // On the line through the target at bearing azimuth + 180, beyond the table's end, at 1.2 m.
    const Vec3f ojo = r->orbita(0).getEye();
    EXPECT_NEAR(ojo[0], 0.0f, 1e-4);
    EXPECT_GT(std::fabs(ojo[1]), contenidoPool().mesa.largo() / 2.0 + 1.0);
    EXPECT_NEAR(ojo[2], 1.2f, 1e-5);
    EXPECT_NEAR(r->orbita(0).getTarget()[1], 0.5f, 1e-5);
    r->setFocusView(false);
    EXPECT_EQ(r->vistaFoco_, 0);
    EXPECT_EQ(r->orbita(0).getEye(), ojoAntes);  // aiming: the saved camera back

    // A target at the eye height's reference without a table: zero direction, pose still set.
    r->usarMesa(nullptr);
    const Vec3f cero = r->focusEyePoint({0.3f, 0.4f, 0.7f}, 10.0f);
    EXPECT_EQ(cero, (Vec3f{0.3f, 0.4f, 1.2f}));
}

// ---- intro cameras -----------------------------------------------------------------------------------

TEST_F(TurnosLogica, IntroCamerasDriftAndNeverRepeatTheCurrentOrPrevious) {
    const float w = static_cast<float>(contenidoPool().mesa.ancho());
    const float l = static_cast<float>(contenidoPool().mesa.largo());
    platform::setFakeProgramClock(100000);
    r->construirIntro();
    ASSERT_EQ(r->entradasIntro_.size(), 3u);
    struct Esperada {
        Vec3f posicion;
        float yaw, cerca, segundos;
        Vec3f deriva;
    };
    const Esperada esperadas[3] = {{{-w / 2 - 0.5f, 0, 0.2f}, 90, 0.3f, 6, {0, 0, -0.03f}},
                                   {{0, l / 2 + 0.35f, 0.05f}, 180, 0.02f, 5, {0, 0, 0.025f}},
                                   {{-w / 2 - 0.2f, -l / 2 - 0.5f, 0.65f}, 30, 0.3f, 5, {0, 0.1f, 0}}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& e = r->entradasIntro_[i];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(e.camera->ypr()->position[k], esperadas[i].posicion[k], 1e-5) << i;
        EXPECT_FLOAT_EQ(e.camera->ypr()->getYaw(), esperadas[i].yaw);
        EXPECT_FLOAT_EQ(e.camera->nearPlane, esperadas[i].cerca);
        EXPECT_FLOAT_EQ(e.duration, esperadas[i].segundos);
        EXPECT_EQ(e.velocity, esperadas[i].deriva);
        EXPECT_FALSE(e.camera->orbitLocked);
    }
    EXPECT_EQ(r->entradasIntro_[0].startTime, 100000u);
    platform::setFakeProgramClock(103000);
    r->pasoIntro();
    EXPECT_NEAR(r->entradasIntro_[0].camera->ypr()->position[2], 0.2f - 0.09f, 1e-5);

    std::int32_t actual = 0, anterior = 0;
    std::uint32_t ahora = 103000;
    for (int cambio = 0; cambio < 20; ++cambio) {
        ahora += 6000;
        platform::setFakeProgramClock(static_cast<std::int32_t>(ahora));
        r->pasoIntro();
        const std::int32_t nuevo = r->indiceIntro_;
        EXPECT_NE(nuevo, actual) << cambio;
        if (cambio > 0) EXPECT_NE(nuevo, anterior) << cambio;
        EXPECT_EQ(r->indiceIntroAnterior_, actual);
        EXPECT_EQ(r->entradasIntro_[static_cast<std::size_t>(nuevo)].startTime, ahora);
        anterior = actual;
        actual = nuevo;
    }
    platform::setFakeProgramClock(std::nullopt);
}
