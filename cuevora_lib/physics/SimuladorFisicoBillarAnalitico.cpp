#include "physics/SimuladorFisicoBillarAnalitico.h"

#include <cmath>
#include <stdexcept>

#include "physics/Bola.h"
#include "physics/ChoqueBolas.h"
#include "physics/ContactBasisCache.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Tapete.h"

namespace {

// The most events one run resolves; a run that would need more (balls chattering against
// each other ever faster) moves every ball to the end of its time instead.
constexpr std::uint32_t kMaxEventos = 100000;
// Balls are moved to just before a contact, so that they do not overlap when it is resolved.
constexpr double kAntesDelContacto = 0.999999999999;
// Bisection of a ball-ball contact: at most this many gap evaluations, accepting a gap
// within (0, 1e-6) m.
constexpr std::uint32_t kMaxEvaluaciones = 1000000;
constexpr double kHuecoAceptado = 1e-6;
// A root whose gap lies below this is looked at more closely; above it the pair has no event.
constexpr double kHuecoCercano = 1e-4;
// The cushion face spans these heights at the table's edge, metres.
constexpr double kBaseBanda = -0.01;
constexpr double kAltoBanda = 0.07;

bool huecoAceptado(double g) { return g > 0.0 && g < kHuecoAceptado; }

// Whether two balls whose relative horizontal position is dp + dv t + Bh t^2 are closing in on
// each other at time t. A pair that has just collided touches while it separates: that is no
// new contact.
bool seAcercan(const Vector3d& dp, const Vector3d& dv, const Vector3d& Bh, double t) {
    const Vector3d p = dp + dv * t + Bh * (t * t);
    const Vector3d v = dv + Bh * (2.0 * t);
    return p.dot(v) < 0.0;
}

}  // namespace

FriccionAnalitica SimuladorFisicoBillarAnalitico::friccion() const {
    comprobarPreparado();
    return {mesa->tapete->slide, mesa->tapete->roll};
}

void SimuladorFisicoBillarAnalitico::comprobarPreparado() const {
    if (bolas == nullptr) throw std::runtime_error("Event stepper without a ball set");
    if (mesa == nullptr) throw std::runtime_error("Event stepper without a table");
    if (!mesa->fisicaCargada()) throw std::runtime_error("Event stepper on a table without its physics loaded");
    if (mesa->tapete == nullptr) throw std::runtime_error("Event stepper on a table without cloth");
}

void SimuladorFisicoBillarAnalitico::avanzar(double tiempo, std::vector<EventoTurno>* lista) {
    eventos = lista;
    if (eventos != nullptr) vaciarEventosBillar(*eventos);
    bool terminado = false;
    try {
        pasoEventos(tiempo, terminado);
    } catch (...) {
        eventos = nullptr;
        throw;
    }
    eventos = nullptr;
}

bool SimuladorFisicoBillarAnalitico::simularHastaReposo(const Observador* obs, std::vector<EventoTurno>* lista) {
    observador = obs;
    eventos = lista;
    if (eventos != nullptr) vaciarEventosBillar(*eventos);
    bool terminado = false;
    bool resultado = false;
    try {
        resultado = pasoEventos(kTiempoHastaReposo, terminado);
    } catch (...) {
        observador = nullptr;
        eventos = nullptr;
        throw;
    }
    observador = nullptr;
    eventos = nullptr;
    return resultado;
}

void SimuladorFisicoBillarAnalitico::prepararBandas(Bandas& bandas) const {
    const double W = mesa->ancho() / 2.0;
    const double L = mesa->largo() / 2.0;
    // Inward normal, cushion number and the face's corners (wound so that the plane's normal
    // is the inward one) of the lines y = +L, y = -L, x = -W and x = +W.
    const struct {
        Vector3d normal;
        std::int32_t banda;
        Vector3d p0, p1, p2;
    } lineas[4] = {
        {{0, -1, 0}, 2, {-W, L, kBaseBanda}, {W, L, kAltoBanda}, {-W, L, kAltoBanda}},
        {{0, 1, 0}, 2, {W, -L, kBaseBanda}, {-W, -L, kAltoBanda}, {W, -L, kAltoBanda}},
        {{1, 0, 0}, 1, {-W, -L, kBaseBanda}, {-W, L, kAltoBanda}, {-W, -L, kAltoBanda}},
        {{-1, 0, 0}, 1, {W, L, kBaseBanda}, {W, -L, kAltoBanda}, {W, L, kAltoBanda}},
    };
    for (int i = 0; i < 4; ++i) {
        ContactoMesa& c = bandas.contactos[static_cast<std::size_t>(i)];
        c.type = GeometriaMesa::BANDA;
        c.flag = false;
        c.contactVector = lineas[i].normal;
        c.elementId = lineas[i].banda;
        c.element.surface = const_cast<TipoSuperficie*>(&mesa->superficieBanda());
        c.element.id = lineas[i].banda;
        c.element.plane = TrianglePlane(lineas[i].p0, lineas[i].p1, lineas[i].p2);
        c.element.basis = cachedContactBasis(c.element.plane.normal);
        EventoFisicas& e = bandas.eventos[static_cast<std::size_t>(i)];
        e.tipo = EventoFisicas::BANDA;
        e.normal = lineas[i].normal;
        e.banda = lineas[i].banda;
        e.esquinas = {lineas[i].p0, lineas[i].p1, lineas[i].p2};
    }
}

void SimuladorFisicoBillarAnalitico::buscarCambiosMovimiento(const FriccionAnalitica& f, EventoFisicas& evento,
                                                           bool& hay) const {
    const std::vector<Bola>& b = bolas->balls;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = tiempoCambioMovimiento(f, b[i]);
        if (t < evento.tiempo) {
            evento.tipo = EventoFisicas::CAMBIO_MOVIMIENTO;
            evento.tiempo = t;
            evento.bola1 = static_cast<std::int32_t>(i);
            evento.bola2 = -1;
            hay = true;
        }
    }
}

void SimuladorFisicoBillarAnalitico::buscarChoquesBlanca(const FriccionAnalitica& f, EventoFisicas& evento,
                                                       bool& hay) const {
    const std::vector<Bola>& b = bolas->balls;
    const std::size_t ia = bolas->cueBallIndex;
    if (ia >= b.size() || !b[ia].estaEnJuego()) return;
    const Bola& A = b[ia];
    const bool aSeMueve = bolaSeMueve(A);
    const FrenadoBola fa = frenadoBola(f, A);
    const double diametro2 = 4.0 * A.radius * A.radius;

    for (std::size_t j = 0; j < b.size(); ++j) {
        if (j == ia) continue;
        const Bola& B = b[j];
        if (!B.estaEnJuego() || (!aSeMueve && !bolaSeMueve(B))) continue;

        // B's horizontal motion seen from A: dp + dv t + Bh t^2, and the quartic of its
        // distance reaching one diameter.
        const FrenadoBola fb = frenadoBola(f, B);
        const Vector3d dp(B.position.x - A.position.x, B.position.y - A.position.y, 0.0);
        const Vector3d dv(B.velocity.x - A.velocity.x, B.velocity.y - A.velocity.y, 0.0);
        const Vector3d Bh = fb.d * (-4.9 * fb.mu) - fa.d * (-4.9 * fa.mu);
        std::array<double, 4> raices{};
        const int n = resolverCuartica(dp.dot(dp) - diametro2, 2.0 * dv.dot(dp), dv.dot(dv) + 2.0 * Bh.dot(dp),
                                       2.0 * Bh.dot(dv), Bh.dot(Bh), raices);
        double raiz = kSinEvento;
        for (int k = 0; k < n; ++k)
            if (raices[k] >= 0.0 && raices[k] <= evento.tiempo && raices[k] < raiz) raiz = raices[k];
        if (raiz == kSinEvento) continue;

        // The closed-form gap settles the time: at once when the root is close enough, else by
        // bisection from a side where the balls are still apart.
        auto hueco = [&](double t) { return distanciaEntreBolas(f, A, B, t); };
        const double g = hueco(raiz);
        bool aceptado = false;
        double tc = raiz;
        if (huecoAceptado(g)) {
            aceptado = true;
        } else if (g < 0.0) {
            if (hueco(0.0) > 0.0) {
                bool agotado = false;
                tc = biseccion(0.0, raiz, hueco, huecoAceptado, kMaxEvaluaciones, agotado);
                aceptado = !agotado;
            }
        } else if (g < kHuecoCercano) {
            bool agotado = false;
            if (hueco(raiz + 1e-12) < g) {
                tc = biseccion(evento.tiempo, raiz, hueco, huecoAceptado, kMaxEvaluaciones, agotado);
            } else {
                tc = biseccion(0.0, raiz, hueco, huecoAceptado, kMaxEvaluaciones, agotado);
            }
            aceptado = !agotado;
        }
        if (!aceptado || !seAcercan(dp, dv, Bh, tc)) continue;
        evento.tipo = EventoFisicas::CHOQUE_BOLAS;
        evento.tiempo = tc;
        evento.bola1 = static_cast<std::int32_t>(ia);
        evento.bola2 = static_cast<std::int32_t>(j);
        hay = true;
    }
}

void SimuladorFisicoBillarAnalitico::buscarBandas(const FriccionAnalitica& f, const Bandas& bandas,
                                                EventoFisicas& evento, bool& hay) const {
    const double W = mesa->ancho() / 2.0;
    const double L = mesa->largo() / 2.0;
    const std::vector<Bola>& b = bolas->balls;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const Bola& bola = b[i];
        if (!bola.estaEnJuego() || !bolaSeMueve(bola)) continue;
        // A ball rising or falling ends the search for itself and every ball after it.
        if (bola.velocity.z != 0.0) return;
        const FrenadoBola fr = frenadoBola(f, bola);
        const Vector3d a = fr.d * (-4.9 * fr.mu);
        const double r = bola.radius;
        const Vector3d& p = bola.position;
        const Vector3d& v = bola.velocity;
        // Each line is met only when the ball crosses it outwards: a ball that has just come
        // off a cushion lies on its line and moves away from it.
        const double tiempos[4] = {
            tiempoCruceLinea(a.y, v.y, p.y - (L - r), 1.0),
            tiempoCruceLinea(a.y, v.y, p.y + (L - r), -1.0),
            tiempoCruceLinea(a.x, v.x, p.x + (W - r), -1.0),
            tiempoCruceLinea(a.x, v.x, p.x - (W - r), 1.0),
        };
        for (int k = 0; k < 4; ++k) {
            if (!(tiempos[k] <= evento.tiempo)) continue;
            evento = bandas.eventos[static_cast<std::size_t>(k)];
            evento.tiempo = tiempos[k];
            evento.bola1 = static_cast<std::int32_t>(i);
            evento.bola2 = -1;
            hay = true;
        }
    }
}

void SimuladorFisicoBillarAnalitico::avanzarTodas(const FriccionAnalitica& f, double t) {
    for (Bola& b : bolas->balls) avanzarBolaAnalitica(f, t, b);
}

void SimuladorFisicoBillarAnalitico::anotarChoque(const Bola& a, const Bola& b) {
    EventoTurno e = EventoTurno::ahora(EV_CHOQUE_BOLAS);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a.number);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b.number);
    e.escribir<float>(EventoTurno::ChoqueBolas::radioMedio, static_cast<float>(a.radius));
    eventos->push_back(std::move(e));
}

bool SimuladorFisicoBillarAnalitico::pasoEventos(double tiempo, bool& terminado) {
    comprobarPreparado();
    const FriccionAnalitica f = friccion();
    Bandas bandas;
    prepararBandas(bandas);

    double T = tiempo;
    bool resultado = true;
    std::uint32_t resueltos = 0;
    terminado = !hayBolaEnMovimiento(*this);
    while (T > 0.0 && resultado && !terminado) {
        // The earliest event within T: motion changes (strictly earlier), then the cue ball's
        // contacts and the cushions (at the same time or earlier).
        EventoFisicas evento;
        evento.tiempo = T;
        bool hay = false;
        buscarCambiosMovimiento(f, evento, hay);
        buscarChoquesBlanca(f, evento, hay);
        buscarBandas(f, bandas, evento, hay);

        // Every event found is resolved, however soon it falls: moving all balls to the end
        // instead would carry them through the cushions and past each other.
        if (!hay || ++resueltos > kMaxEventos) {
            avanzarTodas(f, T);
            T = 0.0;
        } else {
            const double t = evento.tiempo;
            if (evento.tipo == EventoFisicas::CAMBIO_MOVIMIENTO) {
                avanzarTodas(f, t);
            } else if (evento.tipo == EventoFisicas::BANDA) {
                avanzarTodas(f, t * kAntesDelContacto);
                Bola& bola = bolas->balls[static_cast<std::size_t>(evento.bola1)];
                const std::size_t linea = evento.banda == 2 ? (evento.normal.y < 0.0 ? 0 : 1)
                                                            : (evento.normal.x > 0.0 ? 2 : 3);
                SimuladorFisicoBillar::respuestaBanda(bola, bandas.contactos[linea], *mesa);
                bola.velocity.z = 0.0;
                bola.position.z = 0.0;
            } else {
                avanzarTodas(f, t * kAntesDelContacto);
                if (observador != nullptr) {
                    EventoFisicas aviso = evento;
                    aviso.tipo = EventoFisicas::AVISO_CHOQUE;
                    if (!(*observador)(*this, aviso)) {
                        resultado = false;
                        break;
                    }
                }
                Bola& a = bolas->balls[static_cast<std::size_t>(evento.bola1)];
                Bola& b = bolas->balls[static_cast<std::size_t>(evento.bola2)];
                resolverChoqueMultiple(a, b, a.mass, b.mass, false, nullptr);
                a.velocity.z = 0.0;
                a.position.z = 0.0;
                b.velocity.z = 0.0;
                b.position.z = 0.0;
                if (eventos != nullptr) anotarChoque(a, b);
            }
            if (observador != nullptr && !(*observador)(*this, evento)) resultado = false;
            T -= t;
        }
        terminado = !hayBolaEnMovimiento(*this);
    }
    return resultado;
}

bool hayBolaEnMovimiento(const SimuladorFisicoBillarAnalitico& stepper) {
    for (const Bola& b : stepper.bolas->balls)
        if (!b.pocketed && !b.offTable && bolaSeMueve(b)) return true;
    return false;
}

void avanzarBolaAnalitica(const SimuladorFisicoBillarAnalitico& stepper, double t, Bola& bola) {
    avanzarBolaAnalitica(stepper.friccion(), t, bola);
}
