// The renderer's cameras: the camera set and its update functions, direct and smooth steering,
// panning with the ball snap, the ball follow, the choice of the drawn camera, the head camera
// posed from the cue, the plan view's box, the LOD factor and the target marker. The steering
// and posing logic runs without GL; the set's start-up, the projections and the marker under
// llvmpipe.
#include "app/StateMachineState.h"
#include "app/Vista.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "players/Jugador.h"
#include "render/CapturaFeedback.h"
#include "render/DoblesRenderer.h"
#include "render/PruebaRenderer.h"
#include "rules/ReglasEstadoData.h"
#include "scene/PublishedCamera.h"
#include "scenegfx/Escena.h"
#include "support/ContenidoMesa.h"
#include "support/PartidaPrueba.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace cuevora::test;

namespace {

constexpr double kGrado = std::numbers::pi / 180.0;

/// The match manager with the start-of-match answer settable.
class JuegoCamaras : public JuegoPrueba {
public:
    bool inicio = false;
    std::function<bool(std::int32_t, double, double)> moverBolaPrueba;
    bool esInicioDePartida() const override { return inicio; }
    bool moverBola(std::int32_t indice, double x, double y) override {
        return moverBolaPrueba ? moverBolaPrueba(indice, x, y) : false;
    }
};

/// The renderer with its camera state reachable and the next frames recorded.
class OGLCamaras : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::accionTrasGolpe_;
    using OGL::cajaPlanta_;
    using OGL::camaraActual_;
    using OGL::camaraMenu_;
    using OGL::camarasIntro_;
    using OGL::construirCamaras;
    using OGL::deltaFrame_;
    using OGL::elevacionCabeza_;
    using OGL::indiceCamara_;
    using OGL::indiceIntro_;
    using OGL::instantanea_;
    using OGL::panoramica_;
    using OGL::parFrame_;
    using OGL::parFrameAnterior_;
    using OGL::seguimientoIniciado_;
    using OGL::seguirBola;
    using OGL::sinSuavizadoSeguimiento_;
    using OGL::suavizadoCamara_;
    using OGL::transicion_;
    using OGL::vistaFoco_;
    void usarVista(Vista* v) { vista_ = v; }

    CameraHandlingParamsCircular& orbita(std::size_t n) { return *camaras_.at(n)->circular(); }
    Camara& camara(std::size_t n) { return *camaras_.at(n); }
};

/// Rules whose ball calls and target-marker flag the test sets.
class ReglasAjustables : public Reglas8BallPrueba {
public:
    bool nominacion = false;
    bool flagA = true;
    bool usaNominacionBola() override { return nominacion; }
    bool flagReglasA() override { return flagA; }
};

/// Publishes a camera that looks along `direccion` (the scene pass's camera-to-world matrix).
void publicarDireccion(double x, double y, double z) {
    PublishedCamera& p = publishedCamera();
    p = PublishedCamera{};
    p.cameraToWorld[8] = static_cast<float>(-x);
    p.cameraToWorld[9] = static_cast<float>(-y);
    p.cameraToWorld[10] = static_cast<float>(-z);
}

/// The camera logic without GL: a renderer over a test match, the current (and local) player
/// in turn, the shipped pool table, ball set and cue in the snapshot, camera 3 active.
class CamarasLogica : public ::testing::Test {
protected:
    void SetUp() override {
        ContenidoMesa& c = contenidoPool();
        bolas = todasEnMesa(c.bolas);
        taco = tacoDe(c);
        config.current.width = 1600;
        config.current.height = 900;
        r = std::make_unique<OGLCamaras>(&juego, config, &control, diario);
        r->construirCamaras();
        juego.actual = &jugador;
        juego.referencia = &jugador;
        juego.turnoLocal = true;
        r->instantanea_.bolas = &bolas;
        r->instantanea_.taco = taco;
        r->instantanea_.faseTurno = 5;
        r->deltaFrame_ = 20;
        publicarDireccion(0.0, 1.0, 0.0);
    }
    void TearDown() override {
        r.reset();
        publishedCamera() = PublishedCamera{};
        factorDistanciaLod() = 1.0f;
    }
    PreferenciasJugador& pref() { return jugador.preferencias(); }

    WorkFolderScope trabajo_{contentDir() / "bin"};
    Diario diario;
    GraphicsConfig config;
    ControlSonidoGrabador control;
    JuegoCamaras juego;
    Jugador jugador{"Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false};
    RackBolas bolas;
    std::shared_ptr<Taco> taco;
    std::unique_ptr<OGLCamaras> r;
};

}  // namespace

// ---- camera objects -----------------------------------------------------------------------------

TEST(Camara, OrbitSettersWrapAndKeepTheEyeOnTheOrbit) {
    CameraHandlingParamsCircular p(0.0f, 0.0f, 2.0f, 0.0f, {0.5f, -1.0f, 0.2f}, {0.0f, 0.0f, 1.0f});
    const auto enOrbita = [&p] {
        const double az = p.getAzimuth() * kGrado, el = p.getElevation() * kGrado;
        const Vec3f& t = p.getTarget();
        EXPECT_NEAR(p.getEye()[0], t[0] + p.getDistance() * std::cos(az) * std::cos(el), 1e-5);
        EXPECT_NEAR(p.getEye()[1], t[1] + p.getDistance() * std::sin(az) * std::cos(el), 1e-5);
        EXPECT_NEAR(p.getEye()[2], t[2] + p.getDistance() * std::sin(el), 1e-5);
    };
    p.setAzimuth(-30.0f);
    EXPECT_FLOAT_EQ(p.getAzimuth(), 330.0f);
    enOrbita();
    p.setElevation(365.0f);
    EXPECT_NEAR(p.getElevation(), 5.0f, 1e-4);
    enOrbita();
    p.setAzimuth(720.0f);
    EXPECT_FLOAT_EQ(p.getAzimuth(), 0.0f);
    p.setDistance(3.5f);
    enOrbita();
    // Non-finite input leaves the stored values.
    p.setAzimuth(std::nanf(""));
    p.setDistance(INFINITY);
    EXPECT_FLOAT_EQ(p.getAzimuth(), 0.0f);
    EXPECT_FLOAT_EQ(p.getDistance(), 3.5f);

    // An eye below the target gives the elevation of its mirror above; straight above keeps the
    // azimuth with elevation 90; no matrix has a NaN.
    CameraHandlingParamsCircular q(45.0f, 30.0f, 1.0f, 0.0f, {0, 0, 0}, {0, 0, 1});
    q.setLookAt({1.0f, 1.0f, -1.0f}, {0, 0, 0}, {0, 0, 1});
    const float abajo = q.getElevation();
    q.setLookAt({1.0f, 1.0f, 1.0f}, {0, 0, 0}, {0, 0, 1});
    EXPECT_FLOAT_EQ(abajo, q.getElevation());
    EXPECT_NEAR(q.getAzimuth(), 45.0f, 1e-4);
    q.setLookAt({0.0f, 0.0f, 5.0f}, {0, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(q.getAzimuth(), 45.0f, 1e-4);
    EXPECT_FLOAT_EQ(q.getElevation(), 90.0f);
    q.updateViewMatrix();
    for (float v : q.viewMatrix.m) EXPECT_TRUE(std::isfinite(v));

    // setLookAt with the stored values keeps a valid matrix valid; one changed float does not.
    Camara c(q, {}, false);
    c.matrizVista();
    c.circular()->setLookAt({0.0f, 0.0f, 5.0f}, {0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(c.params().viewMatrixValid);
    c.circular()->setLookAt({0.0f, 0.0f, 5.0f}, {0, 0, 0}, {0, 0.001f, 1});
    EXPECT_FALSE(c.params().viewMatrixValid);
}

TEST(Camara, FieldOfViewIsClampedAndAssignmentCopiesTheKindButNotTheName) {
    Camara orbita(CameraHandlingParamsCircular(0, 0, 1, 0, {0, 0, 0}, {0, 0, 1}), {}, false);
    orbita.setFieldOfView(1.0f);
    EXPECT_FLOAT_EQ(orbita.getFieldOfView(), 2.0f);
    orbita.setFieldOfView(200.0f);
    EXPECT_FLOAT_EQ(orbita.getFieldOfView(), 120.0f);
    orbita.name = "destino";
    Camara ypr(CameraHandlingParamsYPR({1, 2, 3}, 10, -20, 0), {}, true);
    ypr.name = "origen";
    orbita = ypr;
    EXPECT_EQ(orbita.handlingKind, 0);
    ASSERT_NE(orbita.ypr(), nullptr);
    EXPECT_EQ(orbita.circular(), nullptr);
    EXPECT_FLOAT_EQ(orbita.ypr()->getPitch(), -20.0f);
    EXPECT_TRUE(orbita.orbitLocked);
    EXPECT_EQ(orbita.name, "destino");
    // A deep copy: changing the source leaves the copy.
    ypr.ypr()->setPitch(5.0f);
    EXPECT_FLOAT_EQ(orbita.ypr()->getPitch(), -20.0f);
}

// ---- the camera set -----------------------------------------------------------------------------

namespace {
class CamarasGL : public PruebaRenderer<OGLCamaras> {
protected:
    void SetUp() override {
        PruebaRenderer::SetUp();
        config.current.width = 800;
        config.current.height = 600;
        crearRenderer();
    }
    void TearDown() override {
        publishedCamera() = PublishedCamera{};
        factorDistanciaLod() = 1.0f;
        PruebaRenderer::TearDown();
    }
};

std::array<float, 16> matrizGL(GLenum cual) {
    std::array<float, 16> m{};
    glGetFloatv(cual, m.data());
    return m;
}
}  // namespace

TEST_F(CamarasGL, InitCamerasBuildsTheSetMakesCameraZeroCurrentAndAttachedThenStartsGl) {
    glClearColor(0, 0, 0, 0);
    renderer->initCameras();
    const auto& cs = renderer->camaras();
    ASSERT_EQ(cs.size(), 7u);
    struct Fila {
        int tipo;
        float fov, cerca;
        bool bloqueada, suave, suelta, planta;
        Vec3f ojo;
    };
    const Fila tabla[7] = {
        {1, 25, 0.01f, false, false, false, false,
         {0.0f, static_cast<float>(-std::cos(15 * kGrado)), static_cast<float>(std::sin(15 * kGrado))}},
        {1, 25, 0.01f, true, true, true, true, {0, 0, 8}},
        {0, 25, 0.01f, true, false, true, false, {0, 0, 0}},
        {1, 25, 0.01f, false, true, true, false, {-2, -4, 1.5f}},
        {1, 16, 4.0f, true, true, true, false, {0, 0, 0}},
        {1, 16, 4.0f, true, true, true, false, {0, 0, 0}},
        {1, 25, 0.01f, true, true, true, true, {0, 0, 8}},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        const Camara& c = *cs[i];
        const Fila& f = tabla[i];
        EXPECT_EQ(c.handlingKind, f.tipo) << i;
        EXPECT_FLOAT_EQ(c.getFieldOfView(), f.fov) << i;
        EXPECT_FLOAT_EQ(c.nearPlane, f.cerca) << i;
        EXPECT_EQ(c.orbitLocked, f.bloqueada) << i;
        EXPECT_EQ(c.userControlled, f.suave) << i;
        EXPECT_EQ(c.unrestricted, f.suelta) << i;
        EXPECT_EQ(c.overheadView, f.planta) << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.params().position[k], f.ojo[k], 1e-5) << i << "," << k;
        EXPECT_TRUE(static_cast<bool>(c.updater)) << i;
    }
    EXPECT_FLOAT_EQ(cs[0]->circular()->getAzimuth(), 270.0f);
    EXPECT_FLOAT_EQ(cs[0]->circular()->getElevation(), 15.0f);
    EXPECT_EQ(renderer->camaraActual(), cs[0]);
    // initGraphics ran after the set: its default state is in place.
    std::array<float, 4> fondo{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, fondo.data());
    EXPECT_FLOAT_EQ(fondo[0], 0.9f);

    // The update functions: perspective of the camera's own field of view and near plane; the
    // end cameras posed beyond each end; the plan view orthographic over its box.
    renderer->camara(0).updater(renderer->camara(0));
    EXPECT_NEAR(matrizGL(GL_PROJECTION_MATRIX)[5], 1.0 / std::tan(12.5 * kGrado), 1e-4);
    for (const auto& [n, signo] : {std::pair{4, 1.0f}, std::pair{5, -1.0f}}) {
        Camara& c = renderer->camara(n);
        c.updater(c);
        EXPECT_NEAR(c.params().position[1], signo * 5.0f, 1e-5);  // no table: length 0
        EXPECT_NEAR(c.params().position[2], 2.5f, 1e-5);
        const auto p = matrizGL(GL_PROJECTION_MATRIX);
        EXPECT_NEAR(p[5], 1.0 / std::tan(8 * kGrado), 1e-4);
        EXPECT_NEAR(p[14] / (p[10] - 1.0f), 4.0f, 1e-3);  // near plane from the depth terms
    }
    renderer->usarMesa(&contenidoPool().mesa);
    renderer->camara(1).updater(renderer->camara(1));
    const auto caja = renderer->getProjectionParams();
    const auto p = matrizGL(GL_PROJECTION_MATRIX);
    EXPECT_FLOAT_EQ(p[0], 2.0f / caja[3]);
    EXPECT_FLOAT_EQ(p[5], 2.0f / caja[4]);
    EXPECT_FLOAT_EQ(p[15], 1.0f);
    EXPECT_FLOAT_EQ(caja[5], 5.0f);
    renderer->usarMesa(nullptr);

    EXPECT_THROW(
        {
            try {
                renderer->crearCamara(7);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Camera not initialized");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(renderer->crearCamara(-1), std::runtime_error);
}

TEST(CamarasCaja, ThePlanViewBoxFollowsTheWindowsAspect) {
    const double largo = 2.54, ancho = 1.27;
    // A window taller than the table's proportions spans the length plus 0.5 across.
    auto caja = OGL::cajaVistaPlanta(800, 1000, largo, ancho, 1.25);
    EXPECT_FLOAT_EQ(caja[3], static_cast<float>(largo + 0.5));
    EXPECT_FLOAT_EQ(caja[4], static_cast<float>((largo + 0.5) * 1000.0 / 800.0));
    EXPECT_FLOAT_EQ(caja[0], -caja[3] / 2.0f);
    EXPECT_FLOAT_EQ(caja[1], -caja[4] / 2.0f);
    EXPECT_FLOAT_EQ(caja[2], 0.0f);
    EXPECT_FLOAT_EQ(caja[5], 5.0f);
    // A wide one spans the width times the margin plus 0.5 from bottom to top.
    for (double margen : {1.25, 1.55}) {
        caja = OGL::cajaVistaPlanta(1600, 900, largo, ancho, margen);
        EXPECT_FLOAT_EQ(caja[4], static_cast<float>(margen * ancho + 0.5)) << margen;
        EXPECT_FLOAT_EQ(caja[3], static_cast<float>((margen * ancho + 0.5) * 1600.0 / 900.0)) << margen;
    }
    // A degenerate window or table gives finite numbers.
    caja = OGL::cajaVistaPlanta(0, 0, 0.0, 0.0, 1.25);
    for (float v : caja) EXPECT_TRUE(std::isfinite(v));
}

TEST(CamarasLod, TheFactorFollowsTheFieldOfViewWithItsFloor) {
    EXPECT_NEAR(OGL::lodDistanceFactor(25.0f), 1.6786f, 1e-3);
    EXPECT_NEAR(OGL::lodDistanceFactor(120.0f), 14.571f, 1e-3);
    EXPECT_FLOAT_EQ(OGL::lodDistanceFactor(20.0f), 1.0f);
    const float umbral = 20.0f - 7.0f / 0.95f;  // about 12.63
    EXPECT_FLOAT_EQ(OGL::lodDistanceFactor(umbral - 0.01f), 0.00001f);
    EXPECT_FLOAT_EQ(OGL::lodDistanceFactor(2.0f), 0.00001f);
    EXPECT_GT(OGL::lodDistanceFactor(umbral + 0.01f), 0.00001f);
}

// ---- steering -----------------------------------------------------------------------------------

TEST_F(CamarasLogica, DirectSteeringKeepsItsConstantsAndLimits) {
    r->indiceCamara_ = 3;
    CameraHandlingParamsCircular& libre = r->orbita(3);
    const float e0 = libre.getElevation();
    r->rotateCamera(30.0f);  // acts as 10
    EXPECT_NEAR(libre.getElevation(), e0 + 10.0f, 1e-4);
    r->rotateCamera(-90.0f);  // acts as -10, and never below 1e-6
    r->rotateCamera(-10.0f);
    r->rotateCamera(-10.0f);
    EXPECT_GT(libre.getElevation(), 0.0f);
    EXPECT_LT(libre.getElevation(), 1e-3f);

    const float a0 = libre.getAzimuth();
    r->tiltCamera(10.0f);  // 200 degrees, wrapped
    EXPECT_NEAR(libre.getAzimuth(), std::fmod(a0 + 200.0f, 360.0f), 1e-3);

    // The head camera while aiming: between the cue-dependent minimum and 88.
    r->indiceCamara_ = 0;
    CameraHandlingParamsCircular& cabeza = r->orbita(0);
    taco->userElevation = 12.0;
    const float minima = r->aimElevationFromCamera(&jugador, r->parFrame_[0], 12.0f, 0.0f, cabeza.getDistance());
    EXPECT_GT(minima, 12.0f);
    r->elevacionCabeza_ = 40.0f;
    for (int i = 0; i < 10; ++i) r->rotateCamera(-10.0f);
    EXPECT_NEAR(cabeza.getElevation(), minima, 1e-4);
    for (int i = 0; i < 10; ++i) r->rotateCamera(10.0f);
    EXPECT_FLOAT_EQ(cabeza.getElevation(), 88.0f);
    // Detached, or in the shot phase: the limit is 1.8; in other phases nothing moves.
    r->camara(0).unrestricted = true;
    for (int i = 0; i < 10; ++i) r->rotateCamera(-10.0f);
    EXPECT_FLOAT_EQ(cabeza.getElevation(), 1.8f);
    r->instantanea_.faseTurno = 8;
    r->rotateCamera(10.0f);
    EXPECT_FLOAT_EQ(cabeza.getElevation(), 1.8f);
    r->camara(0).unrestricted = false;
    r->instantanea_.faseTurno = 5;

    // Orbiting the attached head camera: the distance moves by twice the step inside the band.
    cabeza.setDistance(2.45f);
    r->orbitCamera(0.1f);
    EXPECT_FLOAT_EQ(cabeza.getDistance(), 2.45f);
    cabeza.setDistance(2.3f);
    r->orbitCamera(0.5f);  // acts as 0.1
    EXPECT_NEAR(cabeza.getDistance(), 2.5f, 1e-5);
    EXPECT_NEAR(pref().distanciaCabezaActual, 2.4, 1e-5);

    // Zoom on the head camera outside the panoramic view changes the player's "fov" only.
    pref().fov = 30.0f;
    r->zoomCamera(1000.0f);  // + 0.3
    EXPECT_NEAR(pref().fov, 30.3f, 1e-4);
    EXPECT_FLOAT_EQ(r->camara(0).getFieldOfView(), 25.0f);
    pref().fov = 119.9f;
    r->zoomCamera(1000.0f);  // would leave [20, 120]: ignored
    EXPECT_FLOAT_EQ(pref().fov, 119.9f);
    pref().fov = 20.1f;
    r->zoomCamera(-1000.0f);
    EXPECT_FLOAT_EQ(pref().fov, 20.1f);
    juego.turnoLocal = false;
    pref().fov = 30.0f;
    r->zoomCamera(1000.0f);
    EXPECT_FLOAT_EQ(pref().fov, 30.0f);
    juego.turnoLocal = true;
    // Another camera: its own field of view, clamped.
    r->indiceCamara_ = 3;
    r->zoomCamera(10.0f);
    EXPECT_NEAR(r->camara(3).getFieldOfView(), 25.0f + 10.0f * 0.0003f * 2000.0f, 1e-4);
    r->zoomCamera(1000.0f);
    EXPECT_FLOAT_EQ(r->camara(3).getFieldOfView(), 120.0f);
}

TEST_F(CamarasLogica, LockedCamerasAndUnfinishedTransitionsIgnoreSteering) {
    r->indiceCamara_ = 1;  // the plan view is locked
    const Vec3f ojo = r->camara(1).params().position;
    r->rotateCamera(5.0f);
    r->tiltCamera(5.0f);
    r->orbitCamera(0.05f);
    EXPECT_EQ(r->camara(1).params().position, ojo);

    r->indiceCamara_ = 3;
    CameraHandlingParamsCircular& libre = r->orbita(3);
    const float e = libre.getElevation(), a = libre.getAzimuth(), d = libre.getDistance();
    r->transicion_ = std::make_unique<CameraTransition>();
    r->rotateCamera(5.0f);
    r->tiltCamera(5.0f);
    r->orbitCamera(0.05f);
    EXPECT_FLOAT_EQ(libre.getElevation(), e);
    EXPECT_FLOAT_EQ(libre.getAzimuth(), a);
    EXPECT_FLOAT_EQ(libre.getDistance(), d);
    EXPECT_TRUE(r->isCameraAnimating());
    // A finished transition no longer blocks turning, but any transition blocks orbiting.
    r->transicion_->terminada = true;
    r->rotateCamera(5.0f);
    r->orbitCamera(0.05f);
    EXPECT_FLOAT_EQ(libre.getElevation(), e + 5.0f);
    EXPECT_FLOAT_EQ(libre.getDistance(), d);
    r->transicion_.reset();
    // Orbit-only steering does nothing on the yaw-pitch-roll capture camera (unlocked here).
    r->indiceCamara_ = 2;
    r->camara(2).orbitLocked = false;
    const Vec3f pos = r->camara(2).params().position;
    r->tiltCamera(5.0f);
    r->orbitCamera(0.05f);
    r->panCamera(0.1f, 0.1f, false);
    EXPECT_EQ(r->camara(2).params().position, pos);
    r->rotateCamera(5.0f);  // the pitch does turn
    EXPECT_FLOAT_EQ(r->camara(2).ypr()->getPitch(), 5.0f);
}

TEST_F(CamarasLogica, SmoothSteeringAcceleratesIntegratesAndStops) {
    pref().camUseSmooth = true;
    r->indiceCamara_ = 3;
    auto& s = r->suavizadoCamara_;
    r->deltaFrame_ = 20;
    r->tiltCamera(1.0f);  // 100 / 0.02 = 5000, stored as 3000
    EXPECT_FLOAT_EQ(s.azimut.aceleracion, 3000.0f);
    r->deltaFrame_ = 0;  // counts as 1 ms
    r->rotateCamera(0.001f);
    EXPECT_NEAR(s.elevacion.aceleracion, 0.001f * 5.0f / 0.001f, 1e-3);
    r->orbitCamera(-0.0001f);
    EXPECT_NEAR(s.distancia.aceleracion, -0.0001f * 5.0f / 0.001f, 1e-4);
    r->zoomCamera(-0.1f);
    EXPECT_NEAR(s.campo.aceleracion, -300.0f, 1e-2);
    const Vec3f ojo = r->camara(3).params().position;
    EXPECT_EQ(r->camara(3).params().position, ojo);  // nothing moves until the frame step

    // Integration: a velocity of 1 with no push stops within a frame of 100 ms or more.
    for (const auto& [ms, esperado] : {std::pair{50u, 0.5f}, std::pair{100u, 0.0f}, std::pair{250u, 0.0f}}) {
        float a = 0.0f, v = 1.0f;
        const float cambio = OGL::integrateCameraValue(a, v, ms * 0.001f);
        EXPECT_NEAR(v, esperado, 1e-6) << ms;
        EXPECT_NEAR(cambio, ms * 0.001f - 5.0f * (ms * 0.001f) * (ms * 0.001f), 1e-6) << ms;
    }
    float a = 0.0f, v = 0.0f;
    EXPECT_EQ(OGL::integrateCameraValue(a, v, 0.1f), 0.0f);
    a = 100.0f;
    OGL::integrateCameraValue(a, v, 0.1f);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_FLOAT_EQ(a, 0.0f);  // an acceleration lasts one frame

    // The frame step on the drawn camera: the field of view moves, the elevation is held in
    // [1, 89] (a step below the horizon does not wrap to the top), its velocity stopped.
    r->camaraActual_ = r->camaras()[3];
    CameraHandlingParamsCircular& libre = r->orbita(3);
    s = {};
    r->deltaFrame_ = 100;
    libre.setElevation(88.0f);
    s.elevacion.velocidad = 100.0f;
    s.campo.velocidad = 10.0f;
    r->smoothCameraStep();
    EXPECT_FLOAT_EQ(libre.getElevation(), 89.0f);
    EXPECT_FLOAT_EQ(s.elevacion.velocidad, 0.0f);
    EXPECT_NEAR(r->camara(3).getFieldOfView(), 25.5f, 1e-4);
    libre.setElevation(2.0f);
    s.elevacion.velocidad = -100.0f;
    r->smoothCameraStep();
    EXPECT_FLOAT_EQ(libre.getElevation(), 1.0f);
    EXPECT_FLOAT_EQ(s.elevacion.velocidad, 0.0f);
    // The pitch of a yaw-pitch-roll camera likewise.
    r->camaraActual_ = r->camaras()[2];
    r->camara(2).userControlled = true;
    r->camara(2).orbitLocked = false;
    s.elevacion.velocidad = 100.0f;
    r->camara(2).ypr()->setPitch(88.5f);
    r->smoothCameraStep();
    EXPECT_FLOAT_EQ(r->camara(2).ypr()->getPitch(), 89.0f);

    // The state is zeroed when the drawn camera does not allow it.
    s.azimut.velocidad = 3.0f;
    s.campo.aceleracion = 7.0f;
    r->camaraActual_ = r->camaras()[0];
    r->smoothCameraStep();
    EXPECT_EQ(s.azimut.velocidad, 0.0f);
    EXPECT_EQ(s.campo.aceleracion, 0.0f);
    s.azimut.velocidad = 3.0f;
    r->camaraActual_ = r->camaras()[3];
    pref().camUseSmooth = false;
    r->smoothCameraStep();
    EXPECT_EQ(s.azimut.velocidad, 0.0f);
}

TEST_F(CamarasLogica, PanningMovesTargetAndEyeSnapsToCloseBallsAndStopsAtTheEdges) {
    r->indiceCamara_ = 3;
    CameraHandlingParamsCircular& libre = r->orbita(3);
    Bola& bola = bolas.balls[1];
    const float zc = static_cast<float>(bola.position.z + bola.radius);
    const auto apuntar = [&](float x, float y) {
        libre.setLookAt({x - 1.0f, y - 2.0f, 1.0f}, {x, y, zc}, {0, 0, 1});
    };
    for (Bola& b : bolas.balls) b.position = {0.5, -0.9, 0.0};  // out of the way
    // Looking along +y, b moves the target forward (+y) and a sideways (-x).
    apuntar(0.0f, 0.0f);
    bola.position = {0.0, 0.06, 0.0};  // 6 cm from the old target, 4 cm from the new one
    r->panCamera(0.0f, 0.1f, true);
    EXPECT_NEAR(libre.getTarget()[1], 0.06f, 1e-6);
    EXPECT_NEAR(libre.getEye()[1], -2.0f + 0.06f, 1e-5);  // the eye moved by the same change
    apuntar(0.0f, 0.0f);
    bola.position = {0.0, 0.16, 0.0};  // 6 cm from the new target: no snap
    r->panCamera(0.0f, 0.1f, true);
    EXPECT_NEAR(libre.getTarget()[1], 0.1f, 1e-6);
    apuntar(0.0f, 0.0f);
    bola.position = {0.0, 0.06, 0.0};
    bola.pocketed = true;  // balls out of play do not catch it
    r->panCamera(0.0f, 0.1f, true);
    EXPECT_NEAR(libre.getTarget()[1], 0.1f, 1e-6);
    bola.pocketed = false;
    apuntar(0.0f, 0.0f);
    r->panCamera(0.02f, 0.0f, false);
    EXPECT_NEAR(libre.getTarget()[0], -0.02f, 1e-6);
    EXPECT_NEAR(libre.getEye()[0], -1.02f, 1e-5);

    // Beyond the table edge in x the target keeps x while y still moves.
    const Mesa& mesa = contenidoPool().mesa;
    r->usarMesa(const_cast<Mesa*>(&mesa));
    const float borde = static_cast<float>(mesa.ancho() / 2.0);
    apuntar(borde - 0.01f, 0.0f);
    r->panCamera(-0.05f, 0.1f, false);
    EXPECT_FLOAT_EQ(libre.getTarget()[0], borde - 0.01f);
    EXPECT_NEAR(libre.getTarget()[1], 0.1f, 1e-6);
    const float fondo = static_cast<float>(mesa.largo() / 2.0);
    apuntar(0.0f, fondo - 0.01f);
    r->panCamera(0.05f, 0.1f, false);
    EXPECT_FLOAT_EQ(libre.getTarget()[1], fondo - 0.01f);
    EXPECT_NEAR(libre.getTarget()[0], -0.05f, 1e-6);
    r->usarMesa(nullptr);

    // A view straight down has no horizontal direction: nothing moves, nothing is NaN.
    publicarDireccion(0.0, 0.0, -1.0);
    apuntar(0.0f, 0.0f);
    r->panCamera(0.1f, 0.1f, true);
    EXPECT_EQ(libre.getTarget(), (Vec3f{0.0f, 0.0f, zc}));
    const Vector3d paso = r->getViewDirection(1.0f, 1.0f);
    EXPECT_EQ(paso.x, 0.0);
    EXPECT_EQ(paso.z, 0.0);
    publicarDireccion(0.0, 0.0, 0.0);
    const Vector3d cero = r->getCameraDirection(2.0f);
    EXPECT_EQ(cero.x, 0.0);
    EXPECT_EQ(cero.y, 0.0);
    EXPECT_EQ(cero.z, 0.0);
    publicarDireccion(0.0, 3.0, 0.0);
    const Vector3d adelante = r->getCameraDirection(2.0f);
    EXPECT_DOUBLE_EQ(adelante.y, 2.0);
}

TEST_F(CamarasLogica, CameraControlDetachesTheHeadCameraAndResetCameraDistanceTakesTheFov) {
    r->indiceCamara_ = 0;
    r->setCameraControl(true, false);
    EXPECT_TRUE(r->getCameraControl());
    EXPECT_FALSE(r->camara(0).userControlled);
    r->setCameraControl(false, true);
    EXPECT_FALSE(r->getCameraControl());
    // Control given back while aiming brings the head camera back through a turn transition.
    ASSERT_NE(r->transicion_, nullptr);
    EXPECT_EQ(r->transicion_->nombre, "transTurno");
    r->transicion_.reset();
    // With the player's smooth camera: smooth and detached, the smoothing state zeroed.
    pref().camUseSmooth = true;
    r->suavizadoCamara_.azimut.velocidad = 4.0f;
    r->setCameraControl(true, false);
    EXPECT_TRUE(r->camara(0).userControlled);
    EXPECT_TRUE(r->getCameraControl());
    EXPECT_EQ(r->suavizadoCamara_.azimut.velocidad, 0.0f);
    // Nothing while a transition exists.
    r->setCameraControl(false, true);
    r->transicion_ = std::make_unique<CameraTransition>();
    r->setCameraControl(true, false);
    EXPECT_FALSE(r->getCameraControl());
    r->transicion_.reset();

    pref().fov = 150.0f;
    for (const auto& [estado, esperado] : {std::pair{5, 120.0f}, std::pair{7, 120.0f}, std::pair{10, 40.0f}}) {
        r->camara(0).setFieldOfView(50.0f);
        if (estado == 10) pref().fov = 40.0f;
        juego.estado = estado;
        r->resetCameraDistance();
        EXPECT_FLOAT_EQ(r->camara(0).getFieldOfView(), estado == 7 ? 50.0f : esperado) << estado;
    }
}

// ---- the head camera, the follow and the choice of the drawn camera ------------------------------

TEST_F(CamarasLogica, TheHeadCameraIsPosedFromTheCue) {
    taco->direction = 30.0;
    taco->tipOffsetX = 0.01;
    taco->userElevation = 5.0;
    taco->aimPoint = {0.2, 0.3, 0.028};
    pref().headTilt = 0.25f;
    pref().distanciaCabezaActual = 10.0;  // held at 6
    const double radio = bolas.balls[bolas.cueBallIndex].radius;
    const double largoFlecha = taco->getFlecha()->getLongitud();
    for (int modo : {0, 1, 2}) {
        pref().englishAimingMode = modo;
        pref().distanciaCorreccionEfecto = 0.3;
        r->elevacionCabeza_ = 40.0f;
        Camara copia = r->camara(0);
        r->aimHeadCamera(copia);
        const CameraHandlingParamsCircular& p = *copia.circular();
        const double pivote = modo == 2 ? 0.3 : 100.0;
        const double azimut = 30.0 + 180.0 - std::atan(0.01 / (pivote + largoFlecha)) / kGrado;
        EXPECT_NEAR(p.getAzimuth(), azimut, 1e-4) << modo;
        EXPECT_FLOAT_EQ(p.getDistance(), 6.0f) << modo;
        EXPECT_FLOAT_EQ(p.getElevation(), 40.0f) << modo;
        EXPECT_NEAR(p.getTarget()[0], 0.2f, 1e-7);
        EXPECT_NEAR(p.getTarget()[1], 0.3f, 1e-7);
        EXPECT_NEAR(p.getTarget()[2], 1.85 * radio, 1e-7);
        EXPECT_EQ(p.getUp(), (Vec3f{0, 0, 1}));
        EXPECT_FLOAT_EQ(p.getRoll(), 2.0f);
        EXPECT_EQ(p.getOffset(), (modo == 1 ? Vec3f{0.01f, 0, 0} : Vec3f{0, 0, 0})) << modo;
    }
    // The stored head elevation is raised to the cue's minimum, then kept.
    pref().distanciaCabezaActual = 1.0;
    r->elevacionCabeza_ = 2.0f;
    const float minima = r->aimElevationFromCamera(&jugador, r->parFrame_[0], 5.0f, 0.0f, 1.0f);
    r->aimHeadCamera(r->camara(0));
    EXPECT_NEAR(r->orbita(0).getElevation(), minima, 1e-4);
    EXPECT_NEAR(r->elevacionCabeza_, minima, 1e-4);
    // A yaw-pitch-roll camera, or no cue: nothing.
    const Vec3f pos = r->camara(2).params().position;
    r->aimHeadCamera(r->camara(2));
    EXPECT_EQ(r->camara(2).params().position, pos);
}

TEST_F(CamarasLogica, TheBallFollowRunsOnlyWhenAllItsConditionsHold) {
    CameraHandlingParamsCircular& p = r->orbita(0);
    Camara& cabeza = r->camara(0);
    for (Bola& b : bolas.balls) b.position = {0.3, 0.3, 0.0};
    bolas.balls[0].position = {0.0, 1.0, 0.0};  // the cue ball
    bolas.balls[5].position = {0.0, -1.0, 0.0};  // the called ball
    ReglasAjustables reglas;
    const auto preparar = [&] {
        p.setLookAt({0.0f, -0.5f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0, 0, 1});
        r->parFrame_ = r->parFrameAnterior_ = {0, 0};
        r->instantanea_.faseTurno = 7;
        r->instantanea_.reglas = &reglas;
        r->instantanea_.bolaNominada = 5;
        r->seguimientoIniciado_ = 1;
        r->sinSuavizadoSeguimiento_ = 1;  // 2 m/s
        r->accionTrasGolpe_ = 3;
        juego.turnoLocal = true;
        juego.viendoReplay = 0;
        pref().actionAfterStroke = 2;
        r->deltaFrame_ = 100;
    };
    // All conditions hold: the target moves 0.2 m toward the cue ball (calls not used).
    reglas.nominacion = false;
    preparar();
    r->seguirBola(cabeza);
    EXPECT_NEAR(p.getTarget()[1], 0.2f, 1e-5);
    EXPECT_EQ(p.getEye(), (Vec3f{0.0f, -0.5f, 1.0f}));  // the eye stays
    EXPECT_NEAR(r->elevacionCabeza_, p.getElevation(), 1e-6);
    // With calls: the called ball.
    reglas.nominacion = true;
    preparar();
    r->seguirBola(cabeza);
    EXPECT_NEAR(p.getTarget()[1], -0.2f, 1e-5);
    // The called ball out of play, or "actionAfterStroke" 2 at the start of aiming: the cue ball.
    preparar();
    bolas.balls[5].pocketed = true;
    r->seguirBola(cabeza);
    EXPECT_NEAR(p.getTarget()[1], 0.2f, 1e-5);
    bolas.balls[5].pocketed = false;
    preparar();
    r->accionTrasGolpe_ = 2;
    r->seguirBola(cabeza);
    EXPECT_NEAR(p.getTarget()[1], 0.2f, 1e-5);
    // A step beyond the ball lands on it (z 0).
    preparar();
    reglas.nominacion = false;
    r->deltaFrame_ = 1000;
    r->seguirBola(cabeza);
    EXPECT_EQ(p.getTarget(), (Vec3f{0.0f, 1.0f, 0.0f}));

    // Any one condition missing: nothing moves.
    const std::vector<std::function<void()>> faltas = {
        [&] { r->parFrameAnterior_ = {1, 0}; },       [&] { r->instantanea_.faseTurno = 5; },
        [&] { r->seguimientoIniciado_ = 0; },         [&] { juego.viendoReplay = 1; },
        [&] { juego.turnoLocal = false; },            [&] { pref().actionAfterStroke = 1; },
        [&] { pref().actionAfterStroke = 4; },
    };
    for (std::size_t i = 0; i < faltas.size(); ++i) {
        preparar();
        faltas[i]();
        r->seguirBola(cabeza);
        EXPECT_EQ(p.getTarget(), (Vec3f{0.0f, 0.0f, 0.0f})) << i;
    }
    // The easing speed: a ball near the view's centre moves slowly, one at its edge fast.
    preparar();
    r->sinSuavizadoSeguimiento_ = 0;
    r->deltaFrame_ = 10;
    bolas.balls[0].position = {0.0, 0.05, 0.0};
    r->seguirBola(cabeza);
    const float lento = p.getTarget()[1];
    preparar();
    r->sinSuavizadoSeguimiento_ = 0;
    r->deltaFrame_ = 10;
    bolas.balls[0].position = {0.0, 2.0, 0.0};
    r->seguirBola(cabeza);
    EXPECT_LT(lento, 0.001f);
    EXPECT_NEAR(p.getTarget()[1], 2.5f * 0.01f, 1e-5);  // held at 2.5 m/s
}

TEST_F(CamarasLogica, TheDrawnCameraFollowsStateScreenAndTurnPhase) {
    Vista vista;
    r->usarVista(&vista);
    juego.estado = 5;
    const auto elegir = [&](std::int32_t fase, std::int32_t activa) {
        r->instantanea_.faseTurno = fase;
        r->indiceCamara_ = activa;
        r->chooseCamera();
        return r->indiceCamara_;
    };
    EXPECT_EQ(elegir(9, 3), 1);
    EXPECT_EQ(elegir(10, 0), 1);
    // The local player aims: the head camera, re-posed every frame at the cue.
    taco->aimPoint = {0.25, -0.4, 0.028};
    EXPECT_EQ(elegir(5, 3), 0);
    EXPECT_EQ(r->camaraActual(), r->camaras()[0]);
    EXPECT_NEAR(r->orbita(0).getTarget()[0], 0.25f, 1e-7);
    taco->aimPoint = {-0.1, 0.1, 0.028};
    EXPECT_EQ(elegir(6, 0), 0);
    EXPECT_NEAR(r->orbita(0).getTarget()[0], -0.1f, 1e-7);
    // Detached (direct control), in a transition or the panoramic view: not re-posed.
    r->camara(0).unrestricted = true;
    taco->aimPoint = {0.3, 0.1, 0.028};
    elegir(5, 0);
    EXPECT_NEAR(r->orbita(0).getTarget()[0], -0.1f, 1e-7);
    r->camara(0).unrestricted = false;
    // Shot running after the stroke with "actionAfterStroke" 1: the plan view.
    pref().actionAfterStroke = 1;
    r->seguimientoIniciado_ = 1;
    EXPECT_EQ(elegir(7, 0), 1);
    r->seguimientoIniciado_ = 0;
    EXPECT_EQ(elegir(7, 0), 0);
    // A remote turn keeps the plan view; in replay mode camera 3 stands for the head camera.
    juego.turnoLocal = false;
    EXPECT_EQ(elegir(5, 1), 1);
    juego.turnoLocal = true;
    juego.modoSimulador = 1;
    EXPECT_EQ(elegir(5, 3), 3);
    EXPECT_EQ(elegir(6, 0), 3);
    juego.modoSimulador = 0;
    // The capture camera stays.
    EXPECT_EQ(elegir(9, 2), 2);

    // The intro screens: the menu camera without intro cameras, else the intro camera at the
    // clamped index; the active index is not touched.
    for (int pantalla : {4, 5, 7}) {
        vista.estadoActual = std::make_shared<StateMachineState>(pantalla, std::map<int, StateMachineState::Destino>{},
                                                                 nullptr, nullptr, nullptr, false);
        EXPECT_EQ(elegir(5, 3), 3) << pantalla;
        EXPECT_EQ(r->camaraActual(), r->camaraMenu_) << pantalla;
    }
    r->camarasIntro_ = {Camara::clone(r->camara(3)), Camara::clone(r->camara(4))};
    r->indiceIntro_ = 9;
    elegir(5, 3);
    EXPECT_EQ(r->camaraActual(), r->camarasIntro_[1]);
    juego.viendoReplay = 1;  // not while a replay is viewed (nor is the head camera chosen)
    EXPECT_EQ(elegir(5, 3), 3);
    EXPECT_EQ(r->camaraActual(), r->camaras()[3]);
    juego.viendoReplay = 0;
    vista.estadoActual = std::make_shared<StateMachineState>(6, std::map<int, StateMachineState::Destino>{}, nullptr,
                                                             nullptr, nullptr, false);
    EXPECT_EQ(elegir(5, 3), 0);
    juego.estado = 10;
    juego.inicio = true;
    elegir(5, 3);
    EXPECT_EQ(r->camaraActual(), r->camarasIntro_[1]);
    r->usarVista(nullptr);
}

TEST_F(CamarasLogica, TheTopViewInUseFollowsTheActiveCameraOrTheTransitionsStart) {
    r->indiceCamara_ = 3;
    EXPECT_FALSE(r->isTopViewInUse());
    r->indiceCamara_ = 1;
    EXPECT_TRUE(r->isTopViewInUse());
    r->indiceCamara_ = 6;
    EXPECT_TRUE(r->isTopViewInUse());
    r->transicion_ = std::make_unique<CameraTransition>();
    r->transicion_->desde = Camara::clone(r->camara(0));
    EXPECT_FALSE(r->isTopViewInUse());
    r->indiceCamara_ = 0;
    r->transicion_->desde = Camara::clone(r->camara(1));
    EXPECT_TRUE(r->isTopViewInUse());
    r->transicion_.reset();
    EXPECT_FALSE(r->isTopViewInUse());
}

TEST_F(CamarasLogica, TheFrameStepSetsTheLodFactorAndTheViewMatrix) {
    r->indiceCamara_ = 2;  // the capture camera: its update function sets a perspective only
    r->camara(2).updater = [](Camara&) {};
    r->camara(2).setFieldOfView(120.0f);
    r->updateCamera();
    EXPECT_NEAR(factorDistanciaLod(), 14.571f, 1e-3);
    EXPECT_TRUE(r->camara(2).params().viewMatrixValid);
    EXPECT_EQ(r->matrizVista(), r->camara(2).params().viewMatrix.m);
}

// ---- the target marker ----------------------------------------------------------------------------

TEST_F(CamarasGL, TheTargetMarkerIsDrawnOnlyForADetachedCameraWhileAiming) {
    renderer->initCameras();
    ReglasAjustables reglas;
    renderer->instantanea_.reglas = &reglas;
    const auto triangulos = [&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return capturarPoligonos([&] { renderer->drawCameraTargetMarker(); }).size();
    };
    renderer->instantanea_.faseTurno = 5;
    renderer->indiceCamara_ = 0;
    EXPECT_EQ(triangulos(), 0u);  // attached
    renderer->camara(0).unrestricted = true;
    EXPECT_EQ(triangulos(), 8u);
    // Red: the outer ring at alpha 0.3, the inner one at 0.5.
    const auto poligonos = capturarPoligonos([&] { renderer->drawCameraTargetMarker(); });
    for (std::size_t i = 0; i < poligonos.size(); ++i)
        for (const VerticeCapturado& v : poligonos[i]) {
            EXPECT_FLOAT_EQ(v.colour[0], 1.0f);
            EXPECT_FLOAT_EQ(v.colour[1], 0.0f);
            EXPECT_NEAR(v.colour[3], i < 4 ? 0.3f : 0.5f, 1e-6) << i;
        }
    renderer->instantanea_.faseTurno = 7;
    EXPECT_EQ(triangulos(), 0u);
    renderer->instantanea_.faseTurno = 5;
    renderer->transicion_ = std::make_unique<CameraTransition>();
    EXPECT_EQ(triangulos(), 0u);
    renderer->transicion_.reset();
    // Another camera also needs the rules' flag and to be unlocked.
    renderer->indiceCamara_ = 3;
    reglas.flagA = false;
    EXPECT_EQ(triangulos(), 0u);
    reglas.flagA = true;
    EXPECT_EQ(triangulos(), 8u);
    renderer->camara(3).orbitLocked = true;
    EXPECT_EQ(triangulos(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- the tiled capture ------------------------------------------------------------------------------

TEST_F(CamarasLogica, TheTiledCaptureDrawsSixteenTilesRowByRowAndPutsTheSourceBack) {
    r->indiceCamara_ = 3;
    CameraHandlingParamsCircular& fuente = r->orbita(3);
    fuente.setLookAt({0.0f, -2.0f, 0.5f}, {0.0f, 0.0f, 0.5f}, {0, 0, 1});  // level, along +y
    r->camara(3).setFieldOfView(40.0f);
    struct Tesela {
        std::int32_t activa;
        float campo;
        Vec3f direccion;
        Vec3f ojo;
    };
    std::vector<Tesela> teselas;
    r->renderTiledCapture([&] {
        Camara& c = r->camara(2);
        const Matrix4f& m = c.params().viewMatrix;
        EXPECT_TRUE(c.params().viewMatrixValid);
        teselas.push_back({r->indiceCamara_, c.getFieldOfView(), {-m[2], -m[6], -m[10]}, c.params().position});
    });
    ASSERT_EQ(teselas.size(), 16u);
    const double campoH = 40.0 * 1600.0 / 900.0;
    for (int fila = 0; fila < 4; ++fila)
        for (int columna = 0; columna < 4; ++columna) {
            const Tesela& t = teselas[static_cast<std::size_t>(fila * 4 + columna)];
            const double a = (15.0 - fila * 10.0) * kGrado;                     // 3F/8 - row F/4
            const double b = (3.0 * campoH / 8.0 - columna * campoH / 4.0) * kGrado;
            EXPECT_EQ(t.activa, 2);
            EXPECT_FLOAT_EQ(t.campo, 10.0f);
            EXPECT_NEAR(t.direccion[0], -std::sin(b) * std::cos(a), 1e-5) << fila << "," << columna;
            EXPECT_NEAR(t.direccion[1], std::cos(b) * std::cos(a), 1e-5) << fila << "," << columna;
            EXPECT_NEAR(t.direccion[2], std::sin(a), 1e-5) << fila << "," << columna;
            EXPECT_EQ(t.ojo, (Vec3f{0.0f, -2.0f, 0.5f}));
        }
    EXPECT_EQ(r->indiceCamara_, 3);
    EXPECT_FLOAT_EQ(r->camara(3).getFieldOfView(), 40.0f);
    // A yaw-pitch-roll source takes no capture.
    teselas.clear();
    r->indiceCamara_ = 2;
    r->renderTiledCapture([&] { teselas.push_back({}); });
    EXPECT_TRUE(teselas.empty());
}

TEST_F(CamarasLogica, TheBallInHandMovesThroughTheShotControllerByIndexAndTurns) {
    struct Llamada {
        std::int32_t indice;
        double x, y;
    };
    std::vector<Llamada> llamadas;
    bool acepta = true;
    juego.moverBolaPrueba = [&](std::int32_t i, double x, double y) {
        llamadas.push_back({i, x, y});
        if (acepta) bolas.balls[static_cast<std::size_t>(i)].position = {x, y, 0.0};
        return acepta;
    };
    bolas.cueBallIndex = 2;
    bolas.balls[2].position = {0.1, 0.2, 0.0};
    taco->aimPoint = {9.0, 9.0, 9.0};
    r->moveBallInHand(0.05f, 0.1f, true);  // looking along +y: across is -x, forward +y
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].indice, 2);
    EXPECT_NEAR(llamadas[0].x, 0.05, 1e-7);
    EXPECT_NEAR(llamadas[0].y, 0.3, 1e-7);
    EXPECT_NEAR(taco->aimPoint.x, 0.05, 1e-7);
    EXPECT_NEAR(taco->aimPoint.z, bolas.balls[2].radius, 1e-12);
    acepta = false;
    taco->aimPoint = {9.0, 9.0, 9.0};
    r->moveBallInHand(0.05f, 0.1f, true);
    EXPECT_EQ(taco->aimPoint.x, 9.0);

    const double mitad = std::sin(std::numbers::pi / 4.0);
    bolas.balls[2].orientation = Quaternion{};
    r->placeBallInHand(static_cast<float>(std::numbers::pi / 2.0), {0.0, 0.0, 2.0});
    const Quaternion& q = bolas.balls[2].orientation;
    EXPECT_NEAR(q.w, mitad, 1e-6);
    EXPECT_NEAR(q.z, mitad, 1e-6);
    r->placeBallInHand(1.0f, {0.0, 0.0, 0.0});  // a zero axis turns nothing
    EXPECT_NEAR(q.w, mitad, 1e-6);
}
