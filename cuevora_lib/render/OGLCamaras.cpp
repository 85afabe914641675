// The renderer's camera set and what moves it: the seven cameras and their update functions
// (projection and per-view posing), the player's direct and smooth steering, the choice of the
// drawn camera by game state and turn phase, the head camera posed from the cue, the ball follow
// during a shot, the LOD distance factor and the camera target marker. Animated transitions,
// fades and the turn views build on this (they own `transicion_`).
#include "render/OGL.h"

#include "app/StateMachineState.h"
#include "app/Vista.h"
#include "match/GameStateReader.h"
#include "match/JuegoBillar.h"
#include "match/ShotController.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "scene/PublishedCamera.h"
#include "scenegfx/Escena.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Degrees per radian. seguirBola divides by it to go the other way.
constexpr double kRadAGrad = 180.0 / std::numbers::pi;
// Cap on the push given to a smoothed axis. The steering divides by the frame time, so a very
// short frame would otherwise produce a huge one: a delta of 0.1 in tiltCamera over 1 ms asks for
// 10000 and gets 3000.
constexpr float kLimiteAceleracion = 3000.0f;

float limitarAceleracion(float valor) { return std::clamp(valor, -kLimiteAceleracion, kLimiteAceleracion); }

const Vec3f kArriba{0.0f, 0.0f, 1.0f};
// Up vector for the cameras that look straight down. World z would be parallel to their view
// direction and define no up, so x serves instead, which lays the table's long y axis across the
// screen.
const Vec3f kArribaPlanta{1.0f, 0.0f, 0.0f};
const Vec3f kOrigen{0.0f, 0.0f, 0.0f};

/// The ball that the set designates as the cue ball, or null.
const Bola* bolaBlanca(const RackBolas* bolas) {
    // The index is tested against the set's size before use, so callers must be ready for null
    // even when a set is present.
    if (!bolas || bolas->cueBallIndex >= bolas->balls.size()) return nullptr;
    return &bolas->balls[bolas->cueBallIndex];
}

}  // namespace

// ---- the camera set ---------------------------------------------------------------------------

std::shared_ptr<Camara> OGL::crearCamara(std::int32_t numero) {
    // These callbacks hold the renderer by raw pointer, so a camera's updater must not run once
    // the renderer is gone.
    const auto seguir = [this](Camara& c) { followCameraUpdate(c); };
    // Builds orbit parameters from an eye position looking at the origin; the numbers passed to
    // the constructor are placeholders that setLookAt replaces.
    const auto orbitaMirando = [](const Vec3f& ojo, const Vec3f& arriba) {
        CameraHandlingParamsCircular p(0.0f, 0.0f, 1.0f, 0.0f, kOrigen, arriba);
        p.setLookAt(ojo, kOrigen, arriba);
        return p;
    };
    std::shared_ptr<Camara> c;
    switch (numero) {
    case kCamaraCabeza:
        c = std::make_shared<Camara>(CameraHandlingParamsCircular(270.0f, 15.0f, 1.0f, 0.0f, kOrigen, kArriba), seguir,
                                     false);
        break;
    case kCamaraPlanta:
        c = std::make_shared<Camara>(orbitaMirando({0.0f, 0.0f, 8.0f}, kArribaPlanta),
                                     [this](Camara& cam) { topCameraUpdate(cam); }, true);
        c->userControlled = true;
        c->overheadView = true;
        break;
    case kCamaraCaptura:
        // This camera must keep yaw/pitch/roll parameters: renderTiledCapture dereferences ypr()
        // without a test. seguirBola leaves it alone, since it works on circular parameters.
        c = std::make_shared<Camara>(CameraHandlingParamsYPR(kOrigen, 0.0f, 0.0f, 0.0f), seguir, true);
        break;
    case kCamaraLibre:
        c = std::make_shared<Camara>(orbitaMirando({-2.0f, -4.0f, 1.5f}, kArriba), seguir, false);
        c->userControlled = true;
        break;
    case kCamaraFondoMas:
    case kCamaraFondoMenos: {
        const float signo = numero == kCamaraFondoMas ? 1.0f : -1.0f;
        // Eye and target both start at the origin here. The real position depends on the table's
        // length, so sideCameraUpdate sets it on the first update outside a transition.
        c = std::make_shared<Camara>(orbitaMirando(kOrigen, kArriba),
                                     [this, signo](Camara& cam) { sideCameraUpdate(cam, signo); }, true);
        c->userControlled = true;
        c->setFieldOfView(16.0f);
        // The eye stands 5 units beyond the table's end, so a near plane at 4 still clears the
        // table, and pushing it out this far leaves much finer depth resolution than a value close
        // to zero would.
        c->nearPlane = 4.0f;
        break;
    }
    case kCamaraCenital:
        c = std::make_shared<Camara>(orbitaMirando({0.0f, 0.0f, 8.0f}, kArribaPlanta),
                                     [this](Camara& cam) { overheadCameraUpdate(cam); }, true);
        c->userControlled = true;
        c->overheadView = true;
        break;
    default:
        // construirCamaras asks for each number from 0 to kNumCamaras - 1, so raising that
        // constant without adding a case here makes start-up throw.
        throw std::runtime_error("Camera not initialized");
    }
    return c;
}

// The cameras must exist before initGraphics, which builds its first projection from the current
// camera's field of view and would otherwise get the 45 degree fallback.
void OGL::initCameras() {
    loadMiscTexts();
    construirCamaras();
    initGraphics();
}

// Rebuilds the set from scratch. Cameras are appended in number order, so the kCamara constants
// double as indices into camaras_. Smoothing motion is dropped with the old cameras, while the
// menu camera is created once and survives later rebuilds.
void OGL::construirCamaras() {
    parFrame_ = {-1, -1};
    parFrameAnterior_ = {-1, -1};
    suavizadoCamara_ = {};
    camaras_.clear();
    for (std::int32_t n = 0; n < kNumCamaras; ++n) camaras_.push_back(crearCamara(n));
    camaraActual_ = camaras_[kCamaraCabeza];
    camaraActual_->unrestricted = false;
    if (!camaraMenu_)
        camaraMenu_ = std::make_shared<Camara>(CameraHandlingParamsYPR(kOrigen, 0.0f, 0.0f, 0.0f),
                                               [this](Camara& cam) { plainCameraUpdate(cam); }, false);
    // The snapshot's table, ball set, rules and cue are forgotten until the next one arrives.
    instantanea_ = {};
}

// Copies what the camera code needs from the simulation data. The ball set and the rules are kept
// as plain pointers, so they must outlive the snapshot; the methods here test them for null
// because construirCamaras clears them.
void OGL::tomarInstantaneaCamaras(const SimData& datos) {
    instantanea_.faseTurno = datos.faseTurno;
    instantanea_.bolas = datos.bolas;
    instantanea_.taco = datos.tacoActual;
    instantanea_.reglas = datos.reglas;
    instantanea_.bolaNominada = datos.bolaNominada;
}

const GameStateReader* OGL::lector() const { return juego_; }

// Looks the camera up by index, which is what steering acts on. It can differ from camaraActual_,
// the camera drawn: during intro screens chooseCamera changes the latter and leaves the index
// alone. Null means the index is out of range or the set is empty.
Camara* OGL::camaraActiva() const {
    if (indiceCamara_ < 0 || static_cast<std::size_t>(indiceCamara_) >= camaras_.size()) return nullptr;
    return camaras_[static_cast<std::size_t>(indiceCamara_)].get();
}

float OGL::campoVisionCamaraActiva() const { return camaraActual_ ? camaraActual_->getFieldOfView() : 45.0f; }

bool OGL::isTopViewInUse() const {
    // During a transition the camera being left decides the answer, whatever the index already
    // says.
    if (transicion_ && transicion_->desde) return transicion_->desde->overheadView;
    const Camara* activa = camaraActiva();
    return activa && activa->overheadView;
}

// Smooth steering needs a camera marked as user controlled and the preference of the reference
// player, not of whoever is at the table. A null camera gives false, which the callers rely on.
bool OGL::suavizadoAplica(const Camara* camara) const {
    const Jugador* local = lector() ? lector()->getJugadorReferencia() : nullptr;
    return camara && camara->userControlled && local && local->preferencias().camUseSmooth;
}

// Held to at least 1 ms because the steering methods divide by it.
float OGL::segundosFrame() const { return static_cast<float>(std::max<std::uint32_t>(deltaFrame_, 1)) * 0.001f; }

// ---- pure camera maths ------------------------------------------------------------------------

float OGL::lodDistanceFactor(float fov) { return std::clamp(1.0f + (fov - 20.0f) * 0.95f / 7.0f, 0.00001f, 10000.0f); }

std::array<float, 6> OGL::cajaVistaPlanta(std::int32_t w, std::int32_t h, double largo, double ancho, double margen) {
    const double r = static_cast<double>(std::max(h, 1)) / std::max(w, 1);
    const double p = largo + 0.5;
    const double q = margen * ancho + 0.5;
    double izquierda, derecha, abajo, arriba;
    // Testing the length first avoids dividing by zero when there is no table; the other branch
    // then still yields a box 0.5 high, never an empty one.
    if (largo > 0.0 && r > margen * ancho / largo) {
        izquierda = -p / 2.0;
        derecha = p / 2.0;
        abajo = -p * r / 2.0;
        arriba = p * r / 2.0;
    } else {
        abajo = -q / 2.0;
        arriba = q / 2.0;
        izquierda = -q / (2.0 * r);
        derecha = q / (2.0 * r);
    }
    return {static_cast<float>(izquierda), static_cast<float>(abajo), 0.0f, static_cast<float>(derecha - izquierda),
            static_cast<float>(arriba - abajo), 5.0f};
}

// Advances one smoothed axis by t seconds and returns how far the value moved; the caller adds it.
// With no push, velocity 10 and t 0.05, the braking is -100, the move is 0.5 - 0.125 = 0.375 and
// velocity 5 remains.
float OGL::integrateCameraValue(float& aceleracion, float& velocidad, float t) {
    if (aceleracion == 0.0f && velocidad == 0.0f) return 0.0f;
    // Without a push the motion dies out within 0.1 s.
    const float a = aceleracion != 0.0f ? aceleracion : -10.0f * velocidad;
    // Uses the velocity from before this step, so it must be computed before the velocity is
    // replaced.
    const float cambio = velocidad * t + 0.5f * a * t * t;
    const float nueva = velocidad + a * t;
    // A velocity that would change sign stops at zero, so braking cannot turn into motion the
    // other way. A push against the motion also passes through a stop before it reverses.
    velocidad = (velocidad > 0.0f && nueva < 0.0f) || (velocidad < 0.0f && nueva > 0.0f) ? 0.0f : nueva;
    // A push counts for one step; a held control has to supply it again each frame.
    aceleracion = 0.0f;
    return cambio;
}

// ---- update functions -------------------------------------------------------------------------

void OGL::setPerspective(Camara& camara) {
    setViewportPerspective(config_.current.width, config_.current.height, camara.getFieldOfView(), camara.nearPlane);
}

void OGL::plainCameraUpdate(Camara& camara) { setPerspective(camara); }

// The projection is set on each update, while the pose changes only if seguirBola finds its
// conditions met.
void OGL::followCameraUpdate(Camara& camara) {
    setPerspective(camara);
    seguirBola(camara);
}

// Puts the eye beyond one end of the table, chosen by the sign: for a length of 2.54 it stands at
// y = 6.27 or -6.27, 2.5 high. During a transition the pose is left alone so that the animation is
// not overwritten.
void OGL::sideCameraUpdate(Camara& camara, float signo) {
    setPerspective(camara);
    if (transicion_) return;
    CameraHandlingParamsCircular* p = camara.circular();
    if (!p) return;
    const float largo = mesa_ ? static_cast<float>(mesa_->largo()) : 0.0f;
    p->setLookAt({0.0f, signo * (largo * 0.5f + 5.0f), 2.5f}, kOrigen, kArriba);
}

// The perspective counterpart of topCameraUpdate: same pose straight above the origin, but with
// the camera's own field of view.
void OGL::overheadCameraUpdate(Camara& camara) {
    setPerspective(camara);
    if (transicion_) return;
    if (CameraHandlingParamsCircular* p = camara.circular()) p->setLookAt({0.0f, 0.0f, 8.0f}, kOrigen, kArribaPlanta);
}

// Draws the plan view with a parallel projection, so the camera's field of view plays no part. The
// margin across the table is wider when the rules count points. The box is kept in cajaPlanta_ for
// getProjectionParams.
void OGL::topCameraUpdate(Camara& camara) {
    const ReglasBillar* reglas = instantanea_.reglas;
    const double margen = reglas && reglas->estado && reglas->estado->resultado.porPuntos ? 1.55 : 1.25;
    const std::int32_t w = config_.current.width, h = config_.current.height;
    cajaPlanta_ = cajaVistaPlanta(w, h, mesa_ ? mesa_->largo() : 0.0, mesa_ ? mesa_->ancho() : 0.0, margen);
    glViewport(0, 0, w, h);
    // setViewportPerspective records the view size itself; this path bypasses it and must do so by
    // hand, or tamanoVistaActual would report the previous size.
    fijarTamanoVista(w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With the eye at height 8, a depth range of -10 to 10 covers world heights from -2 to 18.
    glOrtho(cajaPlanta_[0], cajaPlanta_[0] + cajaPlanta_[3], cajaPlanta_[1], cajaPlanta_[1] + cajaPlanta_[4], -10.0,
            10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (CameraHandlingParamsCircular* p = camara.circular()) p->setLookAt({0.0f, 0.0f, 8.0f}, kOrigen, kArribaPlanta);
}

// Holds the box of the last topCameraUpdate; drawing through another camera does not refresh it.
std::array<float, 6> OGL::getProjectionParams() { return cajaPlanta_; }

// ---- the frame's camera work ------------------------------------------------------------------

void OGL::chooseCamera() {
    const GameStateReader* l = lector();
    // Without cameras or a game to read, the previous choice stands.
    if (camaras_.empty() || !l) return;
    const bool vistaReplay = l->esVistaReplay();
    const std::int32_t pantalla = vista_ && vista_->estadoActual ? vista_->estadoActual->numero() : -1;
    const EstadoJuego estado = l->getEstado();
    const bool pantallaIntro = pantalla == 4 || pantalla == 5 || pantalla == 7;
    const bool inicio = (estado == 10 || estado == 11) && l->esInicioDePartida();
    // Intro screens and the start of a match replace just the drawn camera. indiceCamara_ is kept,
    // so the view in play comes back once they end.
    if ((pantallaIntro || inicio) && !vistaReplay) {
        if (camarasIntro_.empty()) {
            camaraActual_ = camaraMenu_;
        } else {
            // The stored index may be stale if the list has shrunk, so it is brought into range
            // before use.
            indiceIntro_ = std::clamp<std::int32_t>(indiceIntro_, 0, static_cast<std::int32_t>(camarasIntro_.size()) - 1);
            camaraActual_ = camarasIntro_[static_cast<std::size_t>(indiceIntro_)];
        }
        return;
    }
    std::int32_t activa = std::clamp<std::int32_t>(indiceCamara_, 0, kNumCamaras - 1);
    // The capture camera is exempt from the rules below: renderTiledCapture selects it by index
    // for each tile, and a rule that swapped it would spoil the picture.
    if (activa != kCamaraCaptura) {
        const std::int32_t fase = instantanea_.faseTurno;
        const bool local = l->esTurnoLocal();
        const Jugador* jugador = l->getJugadorActual();
        const std::int32_t accion = jugador ? jugador->preferencias().actionAfterStroke : 0;
        if (fase == 9 || fase == 10) {
            activa = kCamaraPlanta;
        } else if (local || activa != kCamaraPlanta) {
            // On an opponent's turn a plan view already chosen is kept. On the local player's
            // turn, phase 7 moves to the plan view if the player's preference is 1 and the follow
            // has started, and phases 5 and 6 return to the head camera.
            if (local && fase == 7 && seguimientoIniciado_ && accion == 1 && !vistaReplay) {
                activa = kCamaraPlanta;
            } else if ((fase == 5 || fase == 6) && local && !vistaReplay) {
                activa = kCamaraCabeza;
                Camara& cabeza = *camaras_[kCamaraCabeza];
                // The head camera is posed from the cue on each such frame unless the player moves
                // it freely or a transition or the panoramic view is in charge of it.
                if (!cabeza.unrestricted && !transicion_ && !panoramica_) aimHeadCamera(cabeza);
            }
        }
        // Comes after the phase rules so that it also catches a head camera they have just
        // selected.
        if (l->getModoSimulador() == 1 && activa == kCamaraCabeza) activa = kCamaraLibre;
    }
    // The result is written back, so a forced view persists into the following frames until
    // another rule or a caller changes it.
    indiceCamara_ = activa;
    camaraActual_ = camaras_[static_cast<std::size_t>(activa)];
}

// Order matters: the updater sets the projection and may move the camera, so the view matrix is
// read after it. Reading it earlier would draw this frame with the previous pose.
void OGL::prepararCamaraDibujada() {
    if (!camaraActual_) return;
    if (camaraActual_->updater) camaraActual_->updater(*camaraActual_);
    factorDistanciaLod() = lodDistanceFactor(camaraActual_->getFieldOfView());
    matrizVista_ = camaraActual_->matrizVista();
}

// Applies one frame of the pushes stored by the steering methods to the given camera, or to the
// drawn one when null. Turning, elevation, distance and field of view each carry their own
// velocity, so motion runs on after the control is released.
void OGL::smoothCameraStep(Camara* camara) {
    Camara* c = camara ? camara : camaraActual_.get();
    SuavizadoCamara& s = suavizadoCamara_;
    // Motion left over from a smoothed camera is discarded, so that it does not resume when
    // smoothing applies again.
    if (!suavizadoAplica(c)) {
        s = {};
        return;
    }
    const float t = static_cast<float>(deltaFrame_) * 0.001f;
    c->setFieldOfView(c->getFieldOfView() + integrateCameraValue(s.campo.aceleracion, s.campo.velocidad, t));
    // Placed after the field of view on purpose: a camera with a locked orbit can still zoom.
    if (c->orbitLocked) return;
    // Pitch and elevation are held within [1, 89] before they are stored, so that a step below
    // the horizon is not wrapped round to the top of the circle.
    const auto limitarInclinacion = [&s](float valor) {
        // Reaching a limit also clears the velocity; otherwise it would keep pressing against the
        // limit and delay a move back.
        if (valor > 89.0f || valor <= 1.0f) {
            s.elevacion.velocidad = 0.0f;
            return valor > 89.0f ? 89.0f : 1.0f;
        }
        return valor;
    };
    if (CameraHandlingParamsYPR* y = c->ypr()) {
        y->setYaw(y->getYaw() + integrateCameraValue(s.azimut.aceleracion, s.azimut.velocidad, t));
        y->setPitch(limitarInclinacion(y->getPitch() +
                                       integrateCameraValue(s.elevacion.aceleracion, s.elevacion.velocidad, t)));
        return;
    }
    CameraHandlingParamsCircular* p = c->circular();
    EjeSuave& d = s.distancia;
    const float distancia = p->getDistance();
    // Speed that leads further out of range is cancelled first, which lets the tests below accept
    // a push back. At distance 6.2 with velocity 0.5 and push -20, the velocity becomes 0,
    // puedeCrecer holds through its second condition, and the camera moves inwards.
    if ((distancia > 6.0f && d.velocidad > 0.0f) || (distancia < 0.05f && d.velocidad < 0.0f)) d.velocidad = 0.0f;
    p->setAzimuth(p->getAzimuth() + integrateCameraValue(s.azimut.aceleracion, s.azimut.velocidad, t));
    const float elevacion =
        p->getElevation() + integrateCameraValue(s.elevacion.aceleracion, s.elevacion.velocidad, t);
    const bool puedeCrecer = distancia < 6.0f || (d.aceleracion < 0.0f && d.velocidad <= 0.0f);
    const bool puedeMenguar = distancia > 0.05f || (d.aceleracion > 0.0f && d.velocidad >= 0.0f);
    if (puedeCrecer && puedeMenguar) p->setDistance(distancia + integrateCameraValue(d.aceleracion, d.velocidad, t));
    p->setElevation(limitarInclinacion(elevacion));
}

// ---- the head camera and the ball follow ------------------------------------------------------

float OGL::elevacionMinimaCabeza(float distancia) {
    const Taco* taco = instantanea_.taco.get();
    const Jugador* jugador = lector() ? lector()->getJugadorActual() : nullptr;
    const float elevacion = taco ? static_cast<float>(taco->getElevacion().total()) : 0.0f;
    const float altura = taco ? static_cast<float>(taco->getOffsetPunta().second) : 0.0f;
    return aimElevationFromCamera(jugador, parFrame_[0], elevacion, altura, distancia);
}

// Poses the head camera behind the cue, looking at the cue ball. It runs from chooseCamera frame
// after frame, so a distance or elevation set directly on the camera would not last; lasting
// changes go through the player's preferences and elevacionCabeza_.
void OGL::aimHeadCamera(Camara& camara) {
    CameraHandlingParamsCircular* p = camara.circular();
    const Taco* taco = instantanea_.taco.get();
    if (!p || !taco) return;
    const GameStateReader* l = lector();
    const Jugador* jugador = l ? l->getJugadorActual() : nullptr;
    const PreferenciasJugador preferencias = jugador ? jugador->preferencias() : PreferenciasJugador{};
    if (l && l->esTurnoLocal()) {
        if (vistaFoco_)
            aplicarOjoFoco(*p);
        else if (jugador)
            p->setDistance(static_cast<float>(std::clamp(preferencias.distanciaCabezaActual, 0.05, 6.0)));
    }
    // The lowest elevation allowed by the cue depends on the distance, so the distance has to be
    // settled before this call.
    const float minima = elevacionMinimaCabeza(p->getDistance());
    // The wanted elevation is raised to the cue's minimum and held just short of vertical, where
    // the azimuth would lose its meaning.
    const float elevacion = std::min(89.999f, std::max(elevacionCabeza_, minima));

    const double lateral = taco->tipOffsetX;
    // Turns the view to allow for a sideways tip offset. In mode 2 the pivot is the player's own:
    // offset 0.01 with pivot and arrow totalling 0.5 gives atan(0.02), about 1.15 degrees, so a
    // direction of 90 yields azimuth 268.85. In the other modes the pivot of 100 makes the turn
    // almost nil.
    const double pivote = preferencias.englishAimingMode == 2 ? preferencias.distanciaCorreccionEfecto : 100.0;
    const double brazo = pivote + (taco->getFlecha() ? taco->getFlecha()->getLongitud() : 0.0);
    const double correccion = brazo != 0.0 ? std::atan(lateral / brazo) * kRadAGrad : 0.0;
    const float azimut = static_cast<float>(taco->direction + 180.0 - correccion);

    const Bola* blanca = bolaBlanca(instantanea_.bolas);
    const double radio = blanca ? blanca->radius : taco->aimPoint.z;
    // The target sits at 1.85 radii, just below the top of a ball resting on the cloth: about
    // 0.053 for a radius of 0.0286.
    const Vec3f objetivo{static_cast<float>(taco->aimPoint.x), static_cast<float>(taco->aimPoint.y),
                         static_cast<float>(1.85 * radio)};
    p->setOrbit(azimut, elevacion, p->getDistance(), objetivo, kArriba);

    // Stores the elevation really used, so that the next rotateCamera step starts from what is on
    // screen.
    elevacionCabeza_ = p->getElevation();
    p->setRoll(envolverGrados(preferencias.headTilt * 8.0f));
    // Mode 1 slides the view sideways by the tip offset, where mode 2 turns it.
    p->setOffset(preferencias.englishAimingMode == 1 ? Vec3f{static_cast<float>(lateral), 0.0f, 0.0f} : kOrigen);
}

// Moves the camera's target towards a ball during the shot, a limited step per frame. It acts in
// phase 7 of the local player's turn, outside replays, once markEventPending has been called and
// if the player's preference is 2 or 3.
void OGL::seguirBola(Camara& camara) {
    CameraHandlingParamsCircular* p = camara.circular();
    const GameStateReader* l = lector();
    const RackBolas* bolas = instantanea_.bolas;
    if (!p || !l || !bolas) return;
    const Jugador* jugador = l->getJugadorActual();
    const std::int32_t accion = jugador ? jugador->preferencias().actionAfterStroke : 0;
    if (parFrameAnterior_ != parFrame_ || instantanea_.faseTurno != 7 || !seguimientoIniciado_ || l->esVistaReplay() ||
        !l->esTurnoLocal() || (accion != 2 && accion != 3))
        return;

    // The called ball when the player aimed for it and it is still in play, else the cue ball.
    const Bola* seguida = bolaBlanca(bolas);
    const std::int32_t nominada = instantanea_.bolaNominada;
    ReglasBillar* reglas = instantanea_.reglas;
    // The called ball's number may be negative for none, so the sign is tested before the
    // conversion to an unsigned index.
    if (accionTrasGolpe_ != 2 && reglas && reglas->usaNominacionBola() && nominada >= 0 &&
        static_cast<std::size_t>(nominada) < bolas->balls.size() &&
        bolas->balls[static_cast<std::size_t>(nominada)].estaEnJuego())
        seguida = &bolas->balls[static_cast<std::size_t>(nominada)];
    if (!seguida) return;

    const Vec3f ojo = p->getEye();
    const Vec3f objetivo = p->getTarget();
    const double bx = seguida->position.x, by = seguida->position.y;
    double velocidad = 2.0;
    // The speed grows with the angle between the view axis and the ball, measured against half the
    // horizontal field. A ball at the centre gives 2 * 2^-10, about 0.002 per second; at three
    // quarters of the half field the exponent is 0 and the speed 2; slightly beyond, the cap of
    // 2.5 holds. A ball near the middle thus hardly moves the view.
    if (!sinSuavizadoSeguimiento_) {
        const double w = std::max(config_.current.width, 1), h = std::max(config_.current.height, 1);
        const double medioCampo = std::atan(std::tan(camara.getFieldOfView() / kRadAGrad / 2.0) * w / h);
        const double ax = objetivo[0] - ojo[0], ay = objetivo[1] - ojo[1], az = objetivo[2] - ojo[2];
        const double cx = bx - ojo[0], cy = by - ojo[1], cz = -ojo[2];
        const double na = std::sqrt(ax * ax + ay * ay + az * az), nc = std::sqrt(cx * cx + cy * cy + cz * cz);
        const double theta =
            na > 0.0 && nc > 0.0 ? std::acos(std::clamp((ax * cx + ay * cy + az * cz) / (na * nc), -1.0, 1.0)) : 0.0;
        velocidad = std::min(2.5, 2.0 * std::pow(2.0, 16.0 * theta / (1.2 * medioCampo) - 10.0));
    }
    // The aim is the ball's place at height 0, so the target also sinks from the height
    // aimHeadCamera gave it.
    const double dx = bx - objetivo[0], dy = by - objetivo[1], dz = -objetivo[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    // Within 1 mm the target counts as arrived, which also keeps the division by d below away from
    // zero.
    if (d2 <= 1e-6) return;
    const double d = std::sqrt(d2);
    const double paso = velocidad * std::max<std::uint32_t>(deltaFrame_, 1) * 0.001;
    Vec3f nuevo;
    // A step longer than the remaining distance lands on the ball instead of passing it. At speed
    // 2 and 16 ms a step is 0.032.
    if (paso > d)
        nuevo = {static_cast<float>(bx), static_cast<float>(by), 0.0f};
    else
        nuevo = {static_cast<float>(objetivo[0] + dx / d * paso), static_cast<float>(objetivo[1] + dy / d * paso),
                 static_cast<float>(objetivo[2] + dz / d * paso)};
    p->setTarget(nuevo);
    elevacionCabeza_ = p->getElevation();
}

// ---- steering -----------------------------------------------------------------------------------

void OGL::tiltCamera(float delta) {
    Camara* c = camaraActiva();
    if (!c || !std::isfinite(delta) || c->orbitLocked || transicionEnCurso()) return;
    if (suavizadoAplica(c)) {
        // Dividing by the frame time cancels the later multiplication in smoothCameraStep, so the
        // speed gained does not depend on the frame rate: delta 0.1 over 16 ms gives a push of 625
        // and a gain of 10 degrees per second. The cap breaks this only on very short frames.
        suavizadoCamara_.azimut.aceleracion = limitarAceleracion(delta * 100.0f / segundosFrame());
    } else if (CameraHandlingParamsCircular* p = c->circular()) {
        p->setAzimuth(p->getAzimuth() + delta * 20.0f);
    }
}

// Raises or lowers the view. The head camera accepts this in phases 5 and 7 and keeps the result
// in elevacionCabeza_, from which aimHeadCamera builds the next pose; other cameras and the
// panoramic view change their orbit directly.
void OGL::rotateCamera(float delta) {
    Camara* c = camaraActiva();
    if (!c || !std::isfinite(delta)) return;
    delta = std::clamp(delta, -10.0f, 10.0f);
    if (c->orbitLocked || transicionEnCurso()) return;
    if (suavizadoAplica(c)) {
        suavizadoCamara_.elevacion.aceleracion = limitarAceleracion(delta * 5.0f / segundosFrame());
        return;
    }
    if (CameraHandlingParamsYPR* y = c->ypr()) {
        y->setPitch(y->getPitch() + delta);
        return;
    }
    CameraHandlingParamsCircular* p = c->circular();
    const bool cabeza = indiceCamara_ == kCamaraCabeza;
    const std::int32_t fase = instantanea_.faseTurno;
    if (cabeza && fase != 5 && fase != 7) return;
    if (!cabeza || panoramica_) {
        p->setElevation(std::max(1e-6f, p->getElevation() + delta));
        return;
    }
    // While aiming, the floor is what the cue allows at this distance; with a free camera or after
    // the stroke it is a fixed 1.8 degrees. The ceiling of 88 is applied last and wins if the two
    // conflict.
    const float minima = fase != 5 || c->unrestricted ? 1.8f : elevacionMinimaCabeza(p->getDistance());
    elevacionCabeza_ = std::min(std::max(elevacionCabeza_ + delta, minima), 88.0f);
    p->setElevation(elevacionCabeza_);
}

void OGL::orbitCamera(float delta) {
    Camara* c = camaraActiva();
    if (!c || !std::isfinite(delta) || transicion_) return;
    delta = std::clamp(delta, -0.1f, 0.1f);
    if (c->orbitLocked) return;
    if (suavizadoAplica(c)) {
        suavizadoCamara_.distancia.aceleracion = limitarAceleracion(delta * 5.0f / segundosFrame());
        return;
    }
    CameraHandlingParamsCircular* p = c->circular();
    if (!p) return;
    const float b = p->getDistance() + delta;
    // A free camera skips these limits. Otherwise the view may move out while b stays under 2.5
    // and in while it stays over 0.25: from 2.45 a delta of 0.1 gives 2.55 and is refused. A
    // camera already out of range can still come back.
    if (!(c->unrestricted || (delta > 0.0f && b < 2.5f) || (delta < 0.0f && b > 0.25f))) return;
    p->setDistance(std::clamp(b + delta, 0.05f, 6.0f));
    const GameStateReader* l = lector();
    Jugador* jugador = l ? l->getJugadorActual() : nullptr;
    // Saved in the preferences because aimHeadCamera reloads the distance from there; without this
    // the change would be undone at the next pose.
    if (instantanea_.faseTurno == 5 && l && l->esTurnoLocal() && !vistaFoco_ && !c->unrestricted && jugador)
        jugador->preferencias().distanciaCabezaActual = b;
}

// Changes the field of view. For the head camera in normal use it edits the player's preference
// instead, which resetCameraDistance copies to the camera; the camera itself is not touched here.
void OGL::zoomCamera(float delta) {
    Camara* c = camaraActiva();
    if (!c || !std::isfinite(delta)) return;
    const float v = delta * 0.0003f;
    if (suavizadoAplica(c)) {
        suavizadoCamara_.campo.aceleracion = limitarAceleracion(v * 10000.0f / segundosFrame());
        return;
    }
    if (indiceCamara_ != kCamaraCabeza || panoramica_) {
        c->setFieldOfView(c->getFieldOfView() + v * 2000.0f);
        // Remembered separately so that the panoramic view's zoom does not mix with the player's
        // preference.
        if (panoramica_) campoPanoramico_ = c->getFieldOfView();
        return;
    }
    const GameStateReader* l = lector();
    Jugador* jugador = l ? l->getJugadorActual() : nullptr;
    if (!l || !l->esTurnoLocal() || !jugador) return;
    const float f = jugador->preferencias().fov + v;
    // A value outside 20 to 120 is refused rather than clamped, so the last accepted one stays.
    if (f >= 20.0f && f <= 120.0f) jugador->preferencias().fov = f;
}

// Gives two horizontal unit axes from the published view: frente along it, normal a quarter turn
// counter-clockwise seen from above. Looking straight down leaves no horizontal part, so it
// returns false and leaves both outputs untouched; the negated test also catches NaN.
bool OGL::ejesPaneo(Vector3d& normal, Vector3d& frente) const {
    const std::array<float, 16>& m = publishedCamera().cameraToWorld;
    const double dx = -m[8], dy = -m[9];
    const double h = std::sqrt(dx * dx + dy * dy);
    if (!(h > 0.0) || !std::isfinite(h)) return false;
    normal = {-dy / h, dx / h, 0.0};
    frente = {dx / h, dy / h, 0.0};
    return true;
}

// Slides the target over the table by a and b along the view's horizontal axes and moves the eye
// by the same amount, so the angle and distance of the view are kept.
void OGL::panCamera(float a, float b, bool snap) {
    Camara* c = camaraActiva();
    CameraHandlingParamsCircular* p = c ? c->circular() : nullptr;
    Vector3d n, f;
    if (!p || !std::isfinite(a) || !std::isfinite(b) || !ejesPaneo(n, f)) return;
    const Vec3f viejo = p->getTarget();
    Vec3f nuevo{static_cast<float>(viejo[0] + a * n.x + b * f.x), static_cast<float>(viejo[1] + a * n.y + b * f.y),
                viejo[2]};
    if (snap && instantanea_.bolas) {
        // A ball in play close to the new target catches it, unless the target moves away from
        // it; the last ball in set order that passes wins.
        Vec3f atrapado = nuevo;
        for (const Bola& bola : instantanea_.bolas->balls) {
            if (!bola.estaEnJuego()) continue;
            const double cx = bola.position.x, cy = bola.position.y, cz = bola.position.z + bola.radius;
            const auto d2 = [&](const Vec3f& t) {
                return (t[0] - cx) * (t[0] - cx) + (t[1] - cy) * (t[1] - cy) + (t[2] - cz) * (t[2] - cz);
            };
            const double i = d2(viejo), j = d2(nuevo);
            // A ball catches the target within 5 cm (0.0025 is 0.05 squared). The small allowance
            // holds a target already at its centre: a 3 mm step gives 0.000009 and stays caught, a
            // 5 mm step gives 0.000025 and breaks free.
            if (j <= 0.0025 && (i > j || j - i < 0.000016))
                atrapado = {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)};
        }
        nuevo = atrapado;
    }
    if (mesa_) {
        // Each axis is refused on its own, so a target pushed diagonally against the table's edge
        // still slides along it.
        if (std::abs(nuevo[0]) > mesa_->ancho() / 2.0) nuevo[0] = viejo[0];
        if (std::abs(nuevo[1]) > mesa_->largo() / 2.0) nuevo[1] = viejo[1];
    }
    const Vec3f ojo = p->getEye();
    p->setLookAt({ojo[0] + nuevo[0] - viejo[0], ojo[1] + nuevo[1] - viejo[1], ojo[2] + nuevo[2] - viejo[2]}, nuevo,
                 p->getUp());
}

// Frees the head camera or gives it back to the aiming. With the smooth preference it is also
// marked as user controlled, which is what makes suavizadoAplica accept it.
void OGL::setCameraControl(bool on, bool previous) {
    if (camaras_.empty()) return;
    Camara& cabeza = *camaras_[kCamaraCabeza];
    if (on) {
        if (transicion_) return;
        const Jugador* local = lector() ? lector()->getJugadorReferencia() : nullptr;
        const bool aplica = suavizadoAplica(camaraActiva());
        if (aplica || (local && local->preferencias().camUseSmooth)) {
            // Smoothing was not in force until now, so any stored motion is stale and would move
            // the camera at once.
            if (!aplica) suavizadoCamara_ = {};
            cabeza.userControlled = true;
            cabeza.unrestricted = true;
            return;
        }
    }
    cabeza.userControlled = false;
    cabeza.unrestricted = on;
    // Returns to the aiming pose on a real change from on to off; previous is the caller's earlier
    // state, and repeated calls with off start nothing.
    if (!on && on != previous && !transicion_ && instantanea_.faseTurno == 5) transitionToHeadCamera();
}

bool OGL::getCameraControl() {
    const Camara* c = camaraActiva();
    return c && c->unrestricted;
}

// Restores the head camera's field of view from the reference player's preference, in game states
// 5 and 10.
void OGL::resetCameraDistance() {
    const GameStateReader* l = lector();
    if (!l || camaras_.empty()) return;
    const EstadoJuego estado = l->getEstado();
    const Jugador* local = l->getJugadorReferencia();
    if ((estado == 5 || estado == 10) && local) camaras_[kCamaraCabeza]->setFieldOfView(local->preferencias().fov);
}

bool OGL::isCameraAnimating() { return transicion_ != nullptr; }
bool OGL::isPanoramicView() { return panoramica_ != 0; }
// From here on seguirBola follows at a constant speed of 2 instead of easing by angle.
void OGL::markCameraDirty() { sinSuavizadoSeguimiento_ = 1; }
// Both the switch to the plan view in chooseCamera and the follow in seguirBola wait for this
// flag.
void OGL::markEventPending() { seguimientoIniciado_ = 1; }

// ---- the ball in hand -------------------------------------------------------------------------

void OGL::moveBallInHand(float a, float b, bool /*fromInput*/) {
    const RackBolas* bolas = instantanea_.bolas;
    const Bola* blanca = bolaBlanca(bolas);
    Vector3d n, f;
    if (!blanca || !juego_ || !std::isfinite(a) || !std::isfinite(b) || !ejesPaneo(n, f)) return;
    const std::uint32_t indice = bolas->cueBallIndex;
    const double x = blanca->position.x + a * n.x + b * f.x;
    const double y = blanca->position.y + a * n.y + b * f.y;
    ShotController* tiro = juego_->getShotController();
    if (!tiro || !tiro->moverBola(static_cast<std::int32_t>(indice), x, y)) return;
    // The position is read again from the set instead of reusing x and y, since the controller is
    // what places the ball. If the cue ball's index has changed meanwhile, the aim point is left
    // as it was.
    if (bolas->cueBallIndex != indice || !instantanea_.taco) return;
    const Bola& colocada = bolas->balls[indice];
    // The aim point is the ball's centre, one radius above its stored position. aimHeadCamera
    // looks at this point, so the view follows the ball.
    instantanea_.taco->aimPoint = {colocada.position.x, colocada.position.y, colocada.position.z + colocada.radius};
}

void OGL::placeBallInHand(float angle, const Vector3d& axis) {
    const Bola* blanca = bolaBlanca(instantanea_.bolas);
    const double largo = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A zero or non-finite axis or angle is dropped here, because the orientation accumulates and
    // one NaN would stay in it for good.
    if (!blanca || !std::isfinite(angle) || !(largo > 0.0) || !std::isfinite(largo)) return;
    // The snapshot's set is the match's own; the Graphics thread turns the ball while it holds
    // the snapshot.
    Bola& bola = const_cast<Bola&>(*blanca);
    bola.orientation = bola.orientation.multiply(Quaternion::fromAxisAngle({axis.x, axis.y, axis.z, angle}));
}

// ---- free-flight steps ------------------------------------------------------------------------

Vector3d OGL::getCameraDirection(float length) {
    const std::array<float, 16>& m = publishedCamera().cameraToWorld;
    const double vx = -m[8], vy = -m[9], vz = -m[10];
    const double n = std::sqrt(vx * vx + vy * vy + vz * vz);
    Vector3d paso;
    if (n > 0.0 && std::isfinite(n) && std::isfinite(length)) paso = {vx / n * length, vy / n * length, vz / n * length};
    // The call also advances the stored flight point, so it must be made once per step, not
    // repeated to read the direction.
    puntoVuelo_ = {puntoVuelo_.x + paso.x, puntoVuelo_.y + paso.y, puntoVuelo_.z + paso.z};
    return paso;
}

Vector3d OGL::getViewDirection(float sideways, float vertical) {
    const std::array<float, 16>& m = publishedCamera().cameraToWorld;
    const double vx = -m[8], vy = -m[9], vz = -m[10];
    const double h = std::sqrt(vx * vx + vy * vy);
    const double n = std::sqrt(vx * vx + vy * vy + vz * vz);
    Vector3d paso;
    // Looking straight up or down leaves no horizontal direction across the view, and the division
    // by h would fail.
    if (h > 0.0 && n > 0.0 && std::isfinite(n) && std::isfinite(sideways) && std::isfinite(vertical)) {
        // n: horizontal, across the view; n × v̂: the screen's upward direction.
        const double nx = -vy / h, ny = vx / h;
        const double ux = vx / n, uy = vy / n, uz = vz / n;
        const double arribaX = ny * uz, arribaY = -nx * uz, arribaZ = nx * uy - ny * ux;
        // The sideways part has no z component, so moving across does not change the height. As in
        // getCameraDirection, the step is also added to the flight point.
        paso = {nx * sideways + arribaX * vertical, ny * sideways + arribaY * vertical, arribaZ * vertical};
    }
    puntoVuelo_ = {puntoVuelo_.x + paso.x, puntoVuelo_.y + paso.y, puntoVuelo_.z + paso.z};
    return paso;
}

// ---- the camera target marker -------------------------------------------------------------------

void OGL::drawCameraTargetMarker() {
    // Shown in phase 5 while the camera is free. Cameras other than the head one also need the
    // rules' flag and an unlocked orbit.
    const Camara* c = camaraActiva();
    const CameraHandlingParamsCircular* p = c ? c->circular() : nullptr;
    if (!p || transicion_ || instantanea_.faseTurno != 5 || !c->unrestricted) return;
    if (indiceCamara_ != kCamaraCabeza &&
        (!instantanea_.reglas || !instantanea_.reglas->flagReglasA() || c->orbitLocked))
        return;
    // The marker uses immediate-mode colours and the fixed pipeline, which a bound program would
    // override.
    glUseProgram(0);
    // Saves the enable flags together with the blend settings changed below, so glPopAttrib
    // restores them for the passes that follow.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);  // flat on the cloth: seen from any side
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glPushMatrix();
    // Raised 3 mm so that it does not flicker against a surface at height 0.
    glTranslatef(p->getTarget()[0], p->getTarget()[1], 0.003f);
    glRotatef(45.0f, 0.0f, 0.0f, 1.0f);
    // On each half-axis a small triangle pointing at the target: the outer ring's tips reach
    // 0.025 from it, the inner ring's 0.01; every shape lies within 3 cm.
    static constexpr std::array<std::array<float, 3>, 2> anillos{{{0.025f, 0.03f, 0.3f}, {0.01f, 0.018f, 0.5f}}};
    glBegin(GL_TRIANGLES);
    for (const auto& anillo : anillos) {
        glColor4f(1.0f, 0.0f, 0.0f, anillo[2]);
        for (int eje = 0; eje < 4; ++eje) {
            const float cx = eje == 0 ? 1.0f : eje == 1 ? -1.0f : 0.0f;
            const float cy = eje == 2 ? 1.0f : eje == 3 ? -1.0f : 0.0f;
            // Half the width of the triangle's base: 0.003 for the outer ring and 0.0048 for the
            // inner one.
            const float ancho = (anillo[1] - anillo[0]) * 0.6f;
            // Tip first, then the base; seen from above the order is clockwise, a back face under
            // GL's default winding, so the marker would vanish from above with culling on.
            glVertex3f(cx * anillo[0], cy * anillo[0], 0.0f);
            glVertex3f(cx * anillo[1] - cy * ancho, cy * anillo[1] + cx * ancho, 0.0f);
            glVertex3f(cx * anillo[1] + cy * ancho, cy * anillo[1] - cx * ancho, 0.0f);
        }
    }
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

// ---- the tiled capture ----------------------------------------------------------------------------

void OGL::renderTiledCapture(const std::function<void()>& dibujarFrame) {
    Camara* fuente = camaraActiva();
    const CameraHandlingParamsCircular* p = fuente ? fuente->circular() : nullptr;
    if (!p || camaras_.size() <= kCamaraCaptura || !dibujarFrame) return;
    const float campo = fuente->getFieldOfView();
    const double w = std::max(config_.current.width, 1), h = std::max(config_.current.height, 1);
    const double campoH = campo * w / h;
    Camara& captura = *camaras_[kCamaraCaptura];
    CameraHandlingParamsYPR& pc = *captura.ypr();
    captura.setFieldOfView(campo / 4.0f);

    // The source's frame: forward, a horizontal right vector and the true up.
    const Vec3f ojo = p->getEye(), objetivo = p->getTarget();
    Vec3f frente{objetivo[0] - ojo[0], objetivo[1] - ojo[1], objetivo[2] - ojo[2]};
    const auto normal = [](const Vec3f& v) {
        const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return n > 0.0f ? Vec3f{v[0] / n, v[1] / n, v[2] / n} : Vec3f{0.0f, 0.0f, 0.0f};
    };
    frente = normal(frente);
    Vec3f derecha = normal({frente[1], -frente[0], 0.0f});
    if (derecha == kOrigen) derecha = {1.0f, 0.0f, 0.0f};  // looking straight up or down
    const Vec3f arriba{derecha[1] * frente[2] - derecha[2] * frente[1], derecha[2] * frente[0] - derecha[0] * frente[2],
                       derecha[0] * frente[1] - derecha[1] * frente[0]};

    const std::int32_t activaAntes = indiceCamara_;
    for (int fila = 0; fila < 4; ++fila) {
        // Angle of the row's centre from the view axis: for a field of 40 degrees the rows lie at
        // 15, 5, -5 and -15. Columns work the same way with campoH: at twice the width it is 80,
        // giving 30, 10, -10 and -30.
        const float anguloFila = static_cast<float>((3.0 * campo / 8.0 - fila * campo / 4.0) * std::numbers::pi / 180.0);
        const Vec3f dirFila = rotatePointAboutAxis(frente, anguloFila, derecha);
        const Vec3f arribaFila = rotatePointAboutAxis(arriba, anguloFila, derecha);
        for (int columna = 0; columna < 4; ++columna) {
            const float anguloColumna =
                static_cast<float>((3.0 * campoH / 8.0 - columna * campoH / 4.0) * std::numbers::pi / 180.0);
            const Vec3f dir = rotatePointAboutAxis(dirFila, anguloColumna, arriba);
            // The row's up, made perpendicular to the tile's direction.
            const float k = arribaFila[0] * dir[0] + arribaFila[1] * dir[1] + arribaFila[2] * dir[2];
            const Vec3f arribaTesela =
                normal({arribaFila[0] - k * dir[0], arribaFila[1] - k * dir[1], arribaFila[2] - k * dir[2]});
            pc.setPosition(ojo);
            pc.setViewFromDirections(dir, arribaTesela);
            // chooseCamera leaves this index alone, so the frame is drawn through the capture
            // camera. The player's index is put back after each tile.
            indiceCamara_ = kCamaraCaptura;
            dibujarFrame();
            indiceCamara_ = activaAntes;
        }
    }
    // Puts back the field of view the tiles were computed from, in case drawing the frames changed
    // it.
    fuente->setFieldOfView(campo);
}
