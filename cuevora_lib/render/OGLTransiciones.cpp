// Camera transitions, fades and turn views: the one animated camera move (a live camera carried
// from a snapshot of its start pose to a destination pose by a timing curve of the frame clock),
// the cut through black, the per-frame camera step with the hand-over that lets the match thread
// go on after each shot, the view cut, the panoramic and focus views and the intro cameras shown
// while a match is set up. Graphics thread only; the match is woken through despertarPartida.
#include "render/OGL.h"

#include "app/ControlSonido_interface.h"
#include "match/GameStateReader.h"
#include "match/JuegoBillar.h"
#include "physics/Mesa.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "players/Jugador.h"
#include "players/ResultadoPartido.h"
#include "render/HeadUpDisplayInterface.h"

#include <algorithm>
#include <cmath>

namespace {

const Vec3f kArriba{0.0f, 0.0f, 1.0f};

/// Seconds from `inicio` to `ahora` (frame-clock ms), negative when `ahora` is earlier.
float segundosDesde(std::uint32_t inicio, std::uint32_t ahora) {
    return static_cast<float>(static_cast<std::int32_t>(ahora - inicio)) * 0.001f;
}

float mezclar(float a, float b, float p) { return a + (b - a) * p; }

Vec3f mezclar(const Vec3f& a, const Vec3f& b, float p) {
    return {mezclar(a[0], b[0], p), mezclar(a[1], b[1], p), mezclar(a[2], b[2], p)};
}

float envolver360(float grados) {
    const float r = std::fmod(grados, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

/// `v` scaled to unit length, or zero when it has none.
Vec3f unitario(const Vec3f& v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(n > 0.0f) || !std::isfinite(n)) return {0.0f, 0.0f, 0.0f};
    return {v[0] / n, v[1] / n, v[2] / n};
}

/// An orbit camera's target brought to 0.02 m from its eye along its line of sight, up +z
/// (turning it then turns the view about the eye).
void centrarEnOjo(Camara& camara) {
    CameraHandlingParamsCircular* p = camara.circular();
    if (!p) return;
    const Vec3f ojo = p->getEye();
    const Vec3f t = p->getTarget();
    const Vec3f d = unitario({t[0] - ojo[0], t[1] - ojo[1], t[2] - ojo[2]});
    p->setLookAt(ojo, {ojo[0] + 0.02f * d[0], ojo[1] + 0.02f * d[1], ojo[2] + 0.02f * d[2]}, kArriba);
}

}  // namespace

// ---- timing curves and interpolation --------------------------------------------------------------

float OGL::logistica(float e) { return std::clamp(1.0f / (1.0f + std::exp(e)), 0.0f, 1.0f); }

float OGL::progresoTurno(float s, float tau) { return logistica(11.5f - (16.0f * s + 8.0f) * tau); }

float OGL::progresoVista(float s, float tau) { return logistica(11.0f - 30.0f * s * tau); }

CameraTransition::FuncionTiempo OGL::turnTransitionCurve(float s) {
    return [s](const Camara& desde, const Camara& hasta, Camara& animada, std::uint32_t inicio, std::uint32_t ahora) {
        const float p = progresoTurno(s, segundosDesde(inicio, ahora));
        interpolateCamera(animada, desde, hasta, p, true);
        return p >= 0.9995f;
    };
}

CameraTransition::FuncionTiempo OGL::viewTransitionCurve(float s) {
    return [s](const Camara& desde, const Camara& hasta, Camara& animada, std::uint32_t inicio, std::uint32_t ahora) {
        const float p = progresoVista(s, segundosDesde(inicio, ahora));
        interpolateCamera(animada, desde, hasta, p, true);
        return p >= 0.995f;
    };
}

CameraTransition::FuncionTiempo OGL::cutThroughBlack(std::int32_t vista) {
    return [this, vista](const Camara&, const Camara&, Camara&, std::uint32_t inicio, std::uint32_t ahora) {
        const float x = std::max(0.0f, static_cast<float>(static_cast<std::int32_t>(ahora - inicio)) / 400.0f);
        if (x >= 0.9999f) {
            indiceCamara_ = vista;
            nivelFundidoConstante_ = 0.0f;
            return true;
        }
        if (x <= 0.5f) {
            nivelFundidoConstante_ = x == 0.0f ? 0.0001f : 2.0f * x;
        } else {
            indiceCamara_ = vista;
            nivelFundidoConstante_ = 1.0f - 2.0f * (x - 0.5f);
        }
        return false;
    };
}

void OGL::interpolateCamera(Camara& destino, const Camara& desde, const Camara& hasta, float p, bool angulos) {
    destino.setFieldOfView(mezclar(desde.getFieldOfView(), hasta.getFieldOfView(), p));
    destino.nearPlane = mezclar(desde.nearPlane, hasta.nearPlane, p);
    if (CameraHandlingParamsCircular* d = destino.circular()) {
        const CameraHandlingParamsCircular* f = desde.circular();
        const CameraHandlingParamsCircular* h = hasta.circular();
        if (f && h) {
            d->setLookAt(mezclar(f->getEye(), h->getEye(), p), mezclar(f->getTarget(), h->getTarget(), p),
                         mezclar(f->getUp(), h->getUp(), p));
            d->setRoll(envolver360(mezclar(f->getRoll(), h->getRoll(), p)));
            d->setOffset(mezclar(f->getOffset(), h->getOffset(), p));
        } else if (h) {
            // From another kind there is nothing to blend: the destination pose at once.
            d->setLookAt(h->getEye(), h->getTarget(), h->getUp());
            d->setRoll(h->getRoll());
            d->setOffset(h->getOffset());
        }
        return;
    }
    CameraHandlingParamsYPR* d = destino.ypr();
    const CameraHandlingParamsYPR* f = desde.ypr();
    const CameraHandlingParamsYPR* h = hasta.ypr();
    if (!d || !f || !h) return;
    if (angulos) {
        d->setYaw(mezclar(f->getYaw(), h->getYaw(), p));
        d->setPitch(mezclar(f->getPitch(), h->getPitch(), p));
        d->setRoll(mezclar(f->getRoll(), h->getRoll(), p));
    }
    d->setPosition(mezclar(f->position, h->position, p));
    d->updateViewMatrix();
}

// ---- the transition record ------------------------------------------------------------------------

std::unique_ptr<CameraTransition> OGL::crearTransicion(const std::string& nombre, const Camara& desde,
                                                       const Camara& hasta, std::shared_ptr<Camara> animada,
                                                       CameraTransition::FuncionTiempo funcion,
                                                       std::function<void()> alTerminar,
                                                       std::function<void()> alEmpezar) {
    auto t = std::make_unique<CameraTransition>();
    t->desde = std::make_shared<Camara>(desde);
    t->hasta = std::make_shared<Camara>(hasta);
    t->animada = std::move(animada);
    t->nombre = nombre;
    t->funcionTiempo = std::move(funcion);
    t->alTerminar = std::move(alTerminar);
    t->alEmpezar = std::move(alEmpezar);
    return t;
}

void OGL::iniciarTransicion(std::unique_ptr<CameraTransition> t) {
    // The replaced transition goes without its callbacks.
    transicion_ = std::move(t);
    if (!transicion_) return;
    if (transicion_->alEmpezar) {
        const std::function<void()> alEmpezar = transicion_->alEmpezar;
        alEmpezar();
    }
    if (!transicion_) return;
    transicion_->inicio = relojFrame_;
    transicion_->terminada = false;
}

// ---- the match engine as the turn views see it -------------------------------------------------------

void OGL::despertarPartida(std::int32_t fase) {
    if (faseDespertada_ == fase) return;
    faseDespertada_ = fase;
    despertarJuego();
}

void OGL::despertarJuego() {
    if (juego_) juego_->despertarPartida();
}

bool OGL::estadoReglas() const { return !juego_ || juego_->partidaTerminadaSegunReglas(); }

bool OGL::competidorLocalHumano(std::int32_t lado, std::int32_t jugador) const {
    return !juego_ || juego_->esCompetidorLocalHumano(lado, jugador);
}

bool OGL::partidaEnLinea() const { return juego_ && juego_->modoOnlineActivo(); }

Jugador* OGL::jugadorLocal() const { return lector() ? lector()->getJugadorReferencia() : nullptr; }

// ---- the frame's camera step ------------------------------------------------------------------------

bool OGL::updateCamera() {
    chooseCamera();
    prepararCamaraDibujada();
    return pasoCamara();
}

bool OGL::pasoCamara() {
    // The wake-up guard lasts while the phase it was sent in lasts.
    if (faseDespertada_ != -1 && faseDespertada_ != instantanea_.faseTurno && faseDespertada_ != faseAnterior_)
        faseDespertada_ = -1;
    if (fundido_ && static_cast<float>(static_cast<std::int32_t>(relojFrame_ - fundido_->inicio)) >
                        fundido_->fadeIn + fundido_->fadeOut)
        fundido_.reset();
    if (!fundido_) pasoEntregaTurno();
    pasoTransicion();
    smoothCameraStep(transicionEnCurso() ? transicion_->hasta.get() : nullptr);
    return fundido_ != nullptr;
}

void OGL::pasoEntregaTurno() {
    const GameStateReader* l = lector();
    if (!l || !juego_) return;
    const bool local = l->esTurnoLocal();
    const bool vistaReplay = l->esVistaReplay();
    const bool enLinea = partidaEnLinea();
    const bool apunteLocal = parApunte_[0] == -1 || competidorLocalHumano(parApunte_[0], parApunte_[1]);
    const std::shared_ptr<ResultadoPartido> partido = juego_->getResultado();
    const bool primerTiro = l->getNumeroTiro() == 0 && partido && partido->getNumPartidas() == 0;

    // Two local players taking turns, the first shot of the match and a match over are shown
    // through black; every other turn is handed over here.
    const bool aFundido = (parApunte_[0] != parFrame_[0] && local && apunteLocal && !enLinea) || primerTiro ||
                          (!vistaReplay && !enLinea && estadoReglas());
    if (!aFundido) {
        if (!vistaReplay) {
            const Jugador* actual = l->getJugadorActual();
            if (actual && actual->preferencias().actionAfterStroke == 1) {
                if (instantanea_.faseTurno == 8) despertarPartida(8);
            } else {
                startTurnView();
            }
            if (!transicion_ && faseAnterior_ == 8 && estadoReglas()) despertarPartida(8);
        } else if (l->getModoSimulador() == 0) {
            if (faseAnterior_ == 4) {
                if (local) setCameraControl(false, false);
                despertarPartida(4);
            } else if (faseAnterior_ == 8) {
                despertarPartida(8);
            }
        }
        return;
    }
    if (!fundido_ && l->getEstado() != 14 && instantanea_.faseTurno == 8) {
        fundido_ = std::make_unique<CameraFade>();
        fundido_->inicio = relojFrame_;
        fundido_->fadeIn = 800.0f;
        fundido_->fadeOut = 800.0f;
        fundido_->callback = std::make_shared<std::function<void()>>([this] {
            despertarPartida(8);
            resetCameraDistance();
            setCameraControl(false, false);
        });
    }
}

void OGL::pasoTransicion() {
    if (transicion_ && !transicion_->terminada && transicion_->funcionTiempo && transicion_->animada) {
        CameraTransition& t = *transicion_;
        t.terminada = t.funcionTiempo(*t.desde, *t.hasta, *t.animada, t.inicio, relojFrame_);
        if (t.terminada && t.alTerminar) {
            const std::function<void()> alTerminar = t.alTerminar;
            alTerminar();
        }
    }
    if (!transicion_ || !transicion_->terminada) return;
    // A finished move stays while the local player's shot runs (or the panoramic view is on),
    // so that nothing re-aims the camera meanwhile.
    const GameStateReader* l = lector();
    const bool mantener = (instantanea_.faseTurno == 7 || panoramica_) && l && l->esTurnoLocal() && !l->esVistaReplay();
    if (!mantener) transicion_.reset();
}

// ---- turn views ------------------------------------------------------------------------------------

void OGL::startTurnView() {
    if (transicion_ || camaras_.empty()) return;
    const std::int32_t fase = instantanea_.faseTurno;
    if (!((vistaTurnoPendiente_ && fase == 4) || fase == 8)) return;
    // The match was let go after this shot already: no second turn view for it.
    if (fase == 8 && faseDespertada_ == 8) return;
    if (estadoReglas() || parApunte_[0] == -1) return;
    vistaTurnoPendiente_ = 0;
    const bool b = lector() && lector()->esTurnoLocal();
    const bool c = competidorLocalHumano(parApunte_[0], parApunte_[1]);
    if (c != b) {
        suavizadoCamara_ = {};
        if (c)
            transitionToLastView();
        else
            transitionToHeadCamera();
    } else if (b) {
        reaimHeadCameraAnimated();
    } else {
        despertarPartida(fase);
    }
}

namespace {

float velocidadTurno(const Jugador* jugador) {
    return jugador ? std::clamp(jugador->preferencias().camTurnMotionSpeed, 0.0f, 1.0f) : 0.55f;
}

}  // namespace

void OGL::transitionToLastView() {
    const std::int32_t k = std::clamp<std::int32_t>(ultimaVista_, 0, kNumCamaras - 1);
    if (camaras_.size() < static_cast<std::size_t>(kNumCamaras)) return;
    const Camara propia(*camaras_[static_cast<std::size_t>(k)]);
    // The view starts where the head camera is, so the change of camera does not show.
    camaras_[static_cast<std::size_t>(k)]->copiarParametros(*camaras_[kCamaraCabeza]);
    indiceCamara_ = k;
    iniciarTransicion(crearTransicion("transTurno", *camaras_[kCamaraCabeza], propia,
                                      camaras_[static_cast<std::size_t>(k)], turnTransitionCurve(velocidadTurno(jugadorLocal())),
                                      [this] { despertarPartida(instantanea_.faseTurno); }));
}

void OGL::transitionToHeadCamera() {
    if (camaras_.size() < static_cast<std::size_t>(kNumCamaras)) return;
    const std::int32_t a = std::clamp<std::int32_t>(indiceCamara_, 0, kNumCamaras - 1);
    Camara destino(*camaras_[kCamaraCabeza]);
    if (Jugador* local = jugadorLocal())
        local->preferencias().distanciaCabezaActual = local->preferencias().initialHeadToBallDistance;
    aimHeadCamera(destino);
    Camara& cabeza = *camaras_[kCamaraCabeza];
    const Camara& activa = *camaras_[static_cast<std::size_t>(a)];
    if (cabeza.handlingKind == activa.handlingKind) cabeza.copiarParametros(activa);
    indiceCamara_ = kCamaraCabeza;
    iniciarTransicion(crearTransicion("transTurno", activa, destino, camaras_[kCamaraCabeza],
                                      turnTransitionCurve(velocidadTurno(jugadorLocal())), [this] {
                                          setCameraControl(false, false);
                                          despertarPartida(instantanea_.faseTurno);
                                      }));
}

void OGL::reaimHeadCameraAnimated() {
    if (camaras_.empty()) return;
    resetCameraDistance();
    Jugador* local = jugadorLocal();
    if (local) local->preferencias().distanciaCabezaActual = local->preferencias().initialHeadToBallDistance;
    const Jugador* actual = lector() ? lector()->getJugadorActual() : nullptr;
    const float velocidad = actual ? actual->preferencias().camTurnMotionSpeed : 0.55f;
    Camara& cabeza = *camaras_[kCamaraCabeza];
    if (velocidad >= 1.0f) {
        aimHeadCamera(cabeza);
        despertarPartida(instantanea_.faseTurno);
        return;
    }
    Camara destino(cabeza);
    aimHeadCamera(destino);
    iniciarTransicion(crearTransicion(
        "transTurno", cabeza, destino, camaras_[kCamaraCabeza], turnTransitionCurve(velocidadTurno(local)),
        [this] {
            setCameraControl(false, false);
            despertarPartida(instantanea_.faseTurno);
        },
        [this] {
            setCameraControl(true, false);
            suavizadoCamara_ = {};
        }));
}

void OGL::updateCameraMode() {
    if (fundido_) {
        resetAndUpdate();
        return;
    }
    const GameStateReader* l = lector();
    if (l && l->getEstado() == 10 && l->esInicioDePartida()) {
        fundido_ = std::make_unique<CameraFade>();
        fundido_->inicio = relojFrame_;
        fundido_->fadeIn = 400.0f;
        fundido_->fadeOut = 1500.0f;
        fundido_->callback = std::make_shared<std::function<void()>>([this] { beginTurnView(); });
        return;
    }
    beginTurnView();
}

void OGL::beginTurnView() {
    bolaLlamada_ = -1;
    troneraLlamada_ = -1;
    // The speech still playing (the referee's call or a nickname) ends with the turn.
    if (controlSonido_) controlSonido_->stopCurrentSpeech();
    panoramica_ = 0;
    panoramicaApunte_ = 0;
    setFocusView(false);
    resetCameraDistance();
    for (const std::shared_ptr<Camara>& c : camaras_)
        if (c->updater) c->updater(*c);
    if (!camaras_.empty()) camaras_[kCamaraCabeza]->unrestricted = false;

    const GameStateReader* l = lector();
    if (l && l->getModoSimulador() == 1) {
        refreshHudTimers();
    } else if (l) {
        // The status text of the turn (misc text 18) is the display's own, set when play begins.
        std::size_t jugadores = 0;
        {
            std::lock_guard<std::mutex> guard(juego_->cerrojoCompetidores);
            jugadores = juego_->jugadores.size();
        }
        if (jugadores == 2 && !l->esVistaReplay()) hud_->setMatchResult(3000, juego_->getResultado());
        vistaTurnoPendiente_ = 1;
    }
    if (juego_) juego_->confirmarEstado();
}

// ---- the view cut, the panoramic and focus views ---------------------------------------------------

void OGL::selectCameraView() {
    const GameStateReader* l = lector();
    if (transicion_ || camaras_.size() < static_cast<std::size_t>(kNumCamaras)) return;
    if (l && l->getModoSimulador() != 1 && !l->esVistaReplay() && l->getJugadorActual() == l->getJugadorReferencia() &&
        l->esTurnoLocal())
        return;
    const std::int32_t activa = std::clamp<std::int32_t>(indiceCamara_, 0, kNumCamaras - 1);
    std::int32_t c = activa;
    do {
        c = (c + 1) % kNumCamaras;
    } while (c < 3);
    if (c != activa) {
        const std::shared_ptr<Camara>& camara = camaras_[static_cast<std::size_t>(activa)];
        iniciarTransicion(crearTransicion("", *camara, *camara, camara, cutThroughBlack(c)));
    }
    ultimaVista_ = c;
}

void OGL::setPanoramicView(bool on, bool aim) {
    if (camaras_.empty()) return;
    const std::shared_ptr<Camara>& cabeza = camaras_[kCamaraCabeza];
    if (!on) {
        if (!camaraGuardada_) return;
        iniciarTransicion(crearTransicion(
            "panoramicDel", *cabeza, *camaraGuardada_, cabeza, viewTransitionCurve(0.8f),
            [this] {
                panoramica_ = 0;
                panoramicaApunte_ = 0;
            },
            [this] { suavizadoCamara_ = {}; }));
        return;
    }
    if (transicion_ && !(panoramica_ && transicion_->nombre != "panoramicDel")) return;
    if (aim) {
        panoramicaApunte_ = 1;
        const Taco* taco = instantanea_.taco.get();
        if (taco) {
            const Vector3d c = taco->aimPoint;
            const float rumbo = static_cast<float>(taco->direction);
            const Vector3d q = tableEdgePoint(c, rumbo);
            const double dx = q.x - c.x, dy = q.y - c.y, dz = q.z - c.z;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            const double ux = d > 0.0 ? dx / d : 0.0, uy = d > 0.0 ? dy / d : 0.0;
            const Vec3f wp{static_cast<float>(c.x + ux * (d + 0.75)), static_cast<float>(c.y + uy * (d + 0.75)), 1.1f};
            const Vector3d e = mesa_ ? mesa_->interseccionBorde(rumbo + 180.0f, static_cast<float>(c.x), static_cast<float>(c.y))
                                     : c;
            const float mx = static_cast<float>((c.x + e.x) / 2.0), my = static_cast<float>((c.y + e.y) / 2.0);
            const Vec3f n = unitario({wp[0] - mx, wp[1] - my, 1.05f});
            Camara destino(*cabeza);
            if (CameraHandlingParamsCircular* p = destino.circular())
                p->setLookAt(wp, {wp[0] - 0.1f * n[0], wp[1] - 0.1f * n[1], wp[2] - 0.1f * n[2]}, kArriba);
            destino.setFieldOfView(campoPanoramico_);
            iniciarTransicion(crearTransicion("", *cabeza, destino, cabeza, viewTransitionCurve(0.5f)));
        }
    } else if (panoramica_ && camaraGuardada_) {
        Camara destino(*camaraGuardada_);
        centrarEnOjo(destino);
        iniciarTransicion(crearTransicion("", *cabeza, destino, cabeza, viewTransitionCurve(0.5f),
                                          [this] { panoramicaApunte_ = 0; }));
    } else if (!panoramica_) {
        camaraGuardada_ = std::make_shared<Camara>(*cabeza);
        centrarEnOjo(*cabeza);
    }
    panoramica_ = 1;
}

void OGL::setFocusView(bool on) {
    const std::int32_t fase = instantanea_.faseTurno;
    if (fase >= 5 && fase <= 7 && !camaras_.empty()) {
        Camara& cabeza = *camaras_[kCamaraCabeza];
        if (on && !vistaFoco_) {
            vistaFoco_ = 1;
            transicion_.reset();
            camaraGuardada_ = std::make_shared<Camara>(cabeza);
            if (!focoAplicado_)
                if (CameraHandlingParamsCircular* p = cabeza.circular()) aplicarOjoFoco(*p);
        } else if (!on && vistaFoco_) {
            vistaFoco_ = 0;
            if ((fase == 5 || fase == 6) && camaraGuardada_) cabeza = *camaraGuardada_;
        }
    } else {
        vistaFoco_ = 0;
    }
    focoAplicado_ = focoAplicado_ || on ? 1 : 0;
}

Vec3f OGL::focusEyePoint(const Vec3f& t, float azimut) const {
    const Vector3d e = mesa_ ? mesa_->interseccionBorde(azimut + 180.0f, t[0], t[1]) : Vector3d{t[0], t[1], t[2]};
    const double ex = e.x - t[0], ey = e.y - t[1];
    const double d = std::sqrt(ex * ex + ey * ey);
    const double hx = d > 0.0 ? ex / d * (d + 1.0) : 0.0, hy = d > 0.0 ? ey / d * (d + 1.0) : 0.0;
    const double g = 0.7 - t[2];
    const double r = std::sqrt(hx * hx + hy * hy + g * g);
    if (!(r > 0.0)) return {t[0], t[1], 1.2f};
    return {static_cast<float>(t[0] + hx / r * (r + 2.0)), static_cast<float>(t[1] + hy / r * (r + 2.0)), 1.2f};
}

void OGL::aplicarOjoFoco(CameraHandlingParamsCircular& p) { p.setEye(focusEyePoint(p.getTarget(), p.getAzimuth())); }

void OGL::updateCameraFollow() {
    Jugador* local = jugadorLocal();
    if (!local || transicion_ || camaras_.empty()) return;
    PreferenciasJugador& pref = local->preferencias();
    if (pref.distanciaCabezaActual == pref.initialHeadToBallDistance) return;
    pref.distanciaCabezaActual = pref.initialHeadToBallDistance;
    if (pref.camTurnMotionSpeed >= 1.0f) return;
    const std::shared_ptr<Camara>& cabeza = camaras_[kCamaraCabeza];
    Camara destino(*cabeza);
    aimHeadCamera(destino);
    iniciarTransicion(crearTransicion("", *cabeza, destino, cabeza, turnTransitionCurve(0.99f)));
}

// ---- intro cameras -------------------------------------------------------------------------------

void OGL::buildIntroCameras() {
    entradasIntro_.clear();
    camarasIntro_.clear();
    indiceIntro_ = 0;
    indiceIntroAnterior_ = 0;
    const float w = mesa_ ? static_cast<float>(mesa_->ancho()) : 0.0f;
    const float l = mesa_ ? static_cast<float>(mesa_->largo()) : 0.0f;
    struct Definicion {
        Vec3f posicion;
        float yaw, pitch, roll, cerca, segundos;
        Vec3f deriva;
    };
    const Definicion definiciones[3] = {
        {{-w / 2.0f - 0.5f, 0.0f, 0.2f}, 90.0f, 0.0f, 0.0f, 0.3f, 6.0f, {0.0f, 0.0f, -0.03f}},
        {{0.0f, l / 2.0f + 0.35f, 0.05f}, 180.0f, 0.0f, 0.0f, 0.02f, 5.0f, {0.0f, 0.0f, 0.025f}},
        {{-w / 2.0f - 0.2f, -l / 2.0f - 0.5f, 0.65f}, 30.0f, -15.0f, 10.0f, 0.3f, 5.0f, {0.0f, 0.1f, 0.0f}},
    };
    for (const Definicion& d : definiciones) {
        CameraTourEntry e;
        e.camera = std::make_shared<Camara>(CameraHandlingParamsYPR(d.posicion, d.yaw, d.pitch, d.roll),
                                            [this](Camara& c) { plainCameraUpdate(c); }, false);
        e.camera->nearPlane = d.cerca;
        e.start = std::make_shared<Camara>(*e.camera);
        e.duration = d.segundos;
        e.velocity = d.deriva;
        entradasIntro_.push_back(e);
        camarasIntro_.push_back(e.camera);
    }
    entradasIntro_[0].startTime = static_cast<std::uint32_t>(platform::programClockMs());
    *entradasIntro_[0].camera = *entradasIntro_[0].start;
}

void OGL::stepIntroCameras() {
    advanceCameraTour(entradasIntro_, indiceIntro_, indiceIntroAnterior_, generador_,
                      static_cast<std::uint32_t>(platform::programClockMs()));
}
