// What the match does to the cue and the rules' choices around a turn: calls of balls and
// pockets, the turn options the player toggles, the cue chosen for a turn, and balls placed by
// hand.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>

#include "foundation/PointInTriangle.h"
#include "match/PartidaBillar.h"
#include "physics/Area.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

// Prepares a turn: positions and aims the cue, toggles turn options, calls balls and pockets by
// hand or from the aim line, and drags balls by hand. Data passes between the rules, the current
// player's cue and the rack, under three mutexes. Where two are nested, cerrojoTurno is the outer
// one, and cerrojoPartida and cerrojoBolas are not held together; keeping that order avoids
// deadlock. This test takes no lock itself, so its callers hold cerrojoPartida around it. A
// dragged ball passes through limitarMovimientoBola for the table and then separarBolas for the
// other balls.
bool PartidaBillar::esTiroDeSaque() const {
    const ReglasBillar::ReglasEstadoData& estado = *reglas->estado;
    return estado.saque != 0 && !(estado.sorteo.faseSorteo < 2 && estado.modoInicio == 2);
}

// The ball check and the rules' answer use separate locks, the first released before the second is
// taken. A negative, out-of-range or out-of-play index is refused without touching the message
// flag.
bool PartidaBillar::nominarBola(std::int32_t bola) {
    {
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        if (bola < 0 || static_cast<std::size_t>(bola) >= bolas->balls.size() ||
            !bolas->balls[static_cast<std::size_t>(bola)].estaEnJuego())
            return false;
    }
    std::lock_guard<std::mutex> partida(cerrojoPartida);
    // Raised before the rules answer. While it is set, nominarAutomatico works with the ball the
    // rules hold as called instead of searching along the aim line.
    bolaNominadaPorMensaje.exchange(1);
    return reglas->nominarBola(bola);
}

// Accepted only while the turn has started or the player is aiming. cerrojoTurno stays held
// throughout, so callers must not already own it.
bool PartidaBillar::alternarOpcionTurno(std::int32_t clave) {
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    const FaseTurno fase = faseTurno.load();
    if (fase != faseTurno::APUNTANDO && fase != faseTurno::TURNO_INICIADO) return false;
    bool aceptado = false;
    bool avisar = false;
    {
        std::lock_guard<std::mutex> partida(cerrojoPartida);
        std::vector<OpcionTurno>& opciones = reglas->opcionesTurnoActivas;
        for (std::size_t i = 0; i < opciones.size(); ++i) {
            if (opciones[i].clave != clave) continue;
            // The rules receive the index in the active list, not the key, and the option flips
            // only if they accept. An unknown key leaves both results false.
            const bool nuevo = opciones[i].elegida == 0;
            if (reglas->procesarComando(static_cast<std::int32_t>(i), nuevo)) {
                opciones[i].elegida = nuevo ? 1 : 0;
                aceptado = true;
                // An option with a value changes what the aiming wait must do next.
                avisar = opciones[i].valor != 0;
            }
            break;
        }
    }
    // Signalled after cerrojoPartida has been released, though cerrojoTurno is still held.
    if (avisar) senalApunte.activar();
    return aceptado;
}

namespace {

constexpr double kGrados = 180.0 / std::numbers::pi;
// Extra contact radius of the automatic calls beyond two ball radii, metres.
constexpr double kHolguraNominacion = 0.004;
// A pocket this close to the object ball is called at once, metres.
constexpr double kTroneraInmediata = 0.05;
// Beyond this outside the playing area a freely movable ball is lifted off the table, metres.
constexpr double kFueraDeMesa = 0.15;
// The touching distance of two placed balls is their radii plus this, metres.
constexpr double kSeparacion = 1e-6;

// Brings an angle in degrees into one turn: 725 becomes 5 and -30 becomes 330. Only a single turn
// is added to negative values, so the input must not lie below -360.
double envolver(double grados) {
    if (grados >= 360.0) grados = std::fmod(grados, 360.0);
    if (grados < 0.0) grados += 360.0;
    return grados;
}

// The line's first meeting with the sphere, along -u (the aim line is given reversed).
std::optional<double> impacto(const Vector3d& a, const Vector3d& u, const Vector3d& c, double radio) {
    // Solves t² + bt + k = 0 for the points a + t·u on the sphere. The leading coefficient is
    // taken as 1, so u must have unit length.
    const Vector3d w = a - c;
    const double b = 2.0 * w.dot(u);
    const double k = w.dot(w) - radio * radio;
    const double disc = b * b - 4.0 * k;
    if (disc < 0.0) return std::nullopt;
    const double raiz = std::sqrt(disc);
    // q is the root nearer zero and the other follows from the product of the roots, k. For a at
    // the origin, u = (-1,0,0), c = (1,0,0) and radius 0.06: b = 2, k = 0.9964, the root of disc
    // is 0.12, q = -0.94 and otra = -1.06, so the result is 0.94.
    const double q = b < 0.0 ? (-b - raiz) / 2.0 : (raiz - b) / 2.0;
    const double otra = q != 0.0 ? k / q : q;
    const double r1 = std::min(q, otra), r2 = std::max(q, otra);
    // Positive t lies behind the shot because u is reversed. A sphere behind the start, or one
    // that already contains it, therefore counts as no hit.
    if (r2 > 0.0) return std::nullopt;
    return r1 < 0.0 ? -r2 : -r1;
}

}  // namespace

// Program clock in milliseconds at the last drag that reached the timing step of moverBola. Being
// static, it is shared by all matches, while the locks there belong to one match or rack; hence
// the atomic.
std::atomic<std::uint32_t> PartidaBillar::ultimoMovimientoBola{0};

// ---- cue placement ------------------------------------------------------------------------------

Vector3d PartidaBillar::direccionTaco(const Taco& taco) {
    // The cue's angles are in degrees. The result is a unit vector that dips as elevation grows:
    // direction 90 with elevation 30 gives (0, 0.866, -0.5).
    const double e = taco.getElevacion().total() / kGrados;
    const double d = taco.direction / kGrados;
    return Vector3d(std::cos(e) * std::cos(d), std::cos(e) * std::sin(d), -std::sin(e));
}

// Resets the cue for a fresh aim on the cue ball but leaves its direction alone. Does nothing
// without a current player, a cue or a valid cue ball index.
void PartidaBillar::colocarTacoEnBola() {
    Jugador* jugador = getJugadorActual();
    const std::shared_ptr<Taco> taco = jugador ? jugador->getTacoActual() : nullptr;
    if (!taco) return;
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    std::lock_guard<std::mutex> guard(*cerrojoBolas);
    if (bolas->cueBallIndex >= bolas->balls.size()) return;
    const Bola& blanca = bolas->balls[bolas->cueBallIndex];
    // 1. Stroke at rest, tip at the top of the cue ball.
    taco->strokePosition = 0.0;
    taco->aimPoint = Vector3d(blanca.position.x, blanca.position.y, blanca.position.z + blanca.radius);
    if (taco->maxPullBack > 0.0) taco->strokeStarted = false;
    // 2. No spin.
    taco->tipOffsetX = taco->tipOffsetY = taco->tipHeightCorrection = 0.0;
    // The height is corrected here with the spin cleared, and again below because the player's
    // elevation changes the cue's pose.
    taco->corregirAltura(*mesa, *bolas);
    // 3. The player's own elevation.
    const double preferida = jugador->preferencias().initialCueElevation;
    // std::clamp would let a NaN through, so a non-finite preference falls back to the minimum
    // elevation.
    taco->userElevation = std::isfinite(preferida)
                              ? std::clamp(preferida, Taco::kElevacionMinima, Taco::kElevacionMaxima)
                              : Taco::kElevacionMinima;
    taco->corregirAltura(*mesa, *bolas);
}

// Acts only on a break shot or after cambioLado is set. The direction is measured from the cue's
// aimPoint, so that must be in place first, as colocarTacoEnBola leaves it.
void PartidaBillar::apuntarAutomatico() {
    Jugador* jugador = getJugadorActual();
    const std::shared_ptr<Taco> taco = jugador ? jugador->getTacoActual() : nullptr;
    if (!taco) return;
    std::int32_t objetivo;
    {
        std::lock_guard<std::mutex> partida(cerrojoPartida);
        if (!esTiroDeSaque() && !cambioLado.load()) return;
        // Read under cerrojoPartida and carried out as a plain number, so that this lock is free
        // before cerrojoTurno is taken.
        objetivo = reglas->getBolaObjetivo();
    }
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    std::lock_guard<std::mutex> guard(*cerrojoBolas);
    const Vector3d p = taco->aimPoint;
    const Bola* bola = nullptr;
    for (const Bola& b : bolas->balls)
        if (b.estaEnJuego() && b.number == objetivo) {
            bola = &b;
            break;
        }
    double direccion;
    if (bola) {
        // Towards the target ball with an error of at most the ball's angular radius.
        const Vector3d v = bola->position - p;
        // Whole millimetres of radius bound the random offset. A radius of 0.0285 gives 28, so e
        // runs from 0 to 0.027 m; at a distance of 1 m the largest error is about 1.55 degrees, to
        // either side. A radius below 1 mm skips the draw, since a modulo by zero is undefined.
        const int milimetros = static_cast<int>(bola->radius * 1000.0);
        const double e = milimetros > 0 ? (std::rand() % milimetros) * 0.001 : 0.0;
        const double distancia = v.length();
        double error = distancia > 0.0 ? std::atan(e / distancia) * kGrados : 0.0;
        if (std::rand() % 2 == 1) error = -error;
        direccion = std::atan2(v.y, v.x) * kGrados + error;
    } else {
        // No target: the angle of the tip position itself.
        const double longitud = p.length();
        // The clamp keeps rounding from pushing the ratio outside the domain of acos. A
        // zero-length position has no angle and starts from 0.
        direccion = longitud > 0.0 ? std::acos(std::clamp(p.x / longitud, -1.0, 1.0)) * kGrados : 0.0;
        int cuadrante = p.x >= 0.0 ? (p.y >= 0.0 ? 1 : 4) : (p.y >= 0.0 ? 2 : 3);
        if (p.z < 0.0) cuadrante += 4;
        // Quadrants 5 and 6 are 1 and 2 below z = 0, so the half turn depends only on y being at
        // least zero. A tip at (0, 1, 0) gets 90 + 180 = 270 degrees.
        if (cuadrante == 1 || cuadrante == 2 || cuadrante == 5 || cuadrante == 6) direccion += 180.0;
    }
    taco->direction = envolver(direccion);
    taco->corregirAltura(*mesa, *bolas);
}

// Returns true when the turn already has a cue from a saved shot, or when the player's cue index
// changed here. For the saved cue to be respected, aplicarCambioTaco must run first.
bool PartidaBillar::elegirTacoAutomatico(Jugador& jugador) {
    if (tacoCambiado.load()) return true;
    const std::int16_t antes = jugador.getIndiceTaco();
    bool saque;
    {
        std::lock_guard<std::mutex> partida(cerrojoPartida);
        saque = esTiroDeSaque();
    }
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    if (reglas->bolaEnManoEnTodaLaMesa() && saque) {
        // Every break cue the rule set's packs allow, the last one staying selected.
        const Jugador::ListaTacos lista = jugador.getTacosActuales();
        for (std::size_t i = 0; i < lista.size(); ++i) {
            if (lista[i]->getEspecialidad() != "break") continue;
            const Porra* porra = lista[i]->getPorra();
            // A break cue passes if the rules name no packs, if it has no Porra, if its mask is
            // zero, or if its Porra belongs to at least one of the packs.
            const bool permitido =
                reglas->packs.empty() || !porra || porra->gameTypeMask == 0 ||
                std::any_of(reglas->packs.begin(), reglas->packs.end(),
                            [porra](const std::string& pack) { return porra->perteneceAPack(pack); });
            // Cue selection counts from 1, hence the added one here and in aplicarCambioTaco.
            if (permitido) jugador.seleccionarTaco(static_cast<int>(i) + 1);
        }
    } else if (const std::shared_ptr<Taco> actual = jugador.getTacoActual()) {
        const std::string especialidad = actual->getEspecialidad();
        // A break cue is swapped only when this is not a break shot, whereas a jump cue is swapped
        // on either kind. Other cues stay as the player left them.
        if ((especialidad == "break" && !saque) || especialidad == "jump") jugador.elegirTacoPartida(*reglas);
    }
    return jugador.getIndiceTaco() != antes;
}

// Restores a shot saved in the rules, once: the pointer is moved out under the lock, so a second
// call finds nothing and clears tacoCambiado. Non-finite data is dropped before it can reach the
// cue.
void PartidaBillar::aplicarCambioTaco() {
    std::shared_ptr<SavedShotData> pendiente;
    {
        std::lock_guard<std::mutex> partida(cerrojoPartida);
        pendiente = std::move(reglas->tiroGuardado);
        reglas->tiroGuardado.reset();
    }
    tacoCambiado.exchange(pendiente ? 1 : 0);
    if (!pendiente || !pendiente->apunte.esFinito() || !std::isfinite(pendiente->posicionGolpe)) return;
    Jugador* jugador = getJugadorActual();
    if (!jugador) return;
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    // 1. The cue it names takes over the aim of the cue in use.
    if (!pendiente->taco.empty()) {
        const Jugador::ListaTacos& lista = jugador->getTacosActuales();
        for (std::size_t i = 0; i < lista.size(); ++i)
            if (lista[i]->getIdentificador() == pendiente->taco) {
                jugador->seleccionarTaco(static_cast<int>(i) + 1);
                break;
            }
    }
    // Fetched after the selection so that the aim goes to the newly chosen cue. If the saved
    // identifier matches none, the cue already in use receives it.
    const std::shared_ptr<Taco> taco = jugador->getTacoActual();
    if (!taco) return;
    // 2-3.
    const DatosApunteTiro& a = pendiente->apunte;
    taco->direction = envolver(a.direccion);
    taco->aimPoint = Vector3d(a.puntoApunte[0], a.puntoApunte[1], a.puntoApunte[2]);
    taco->userElevation = std::clamp(a.elevacion, Taco::kElevacionMinima, Taco::kElevacionMaxima);
    // Earlier lifts and the tip correction are cleared and corregirAltura is not called, so the
    // saved aim stands as stored apart from angle wrapping and the elevation clamp.
    taco->autoLift = 0.0;
    taco->breakLift = 0.0;
    taco->tipOffsetX = a.desvioX;
    taco->tipOffsetY = a.desvioY;
    taco->tipHeightCorrection = 0.0;
    taco->strokePosition = pendiente->posicionGolpe;
    velocidadForzada.store(a.velocidad);
    inicioTurno.store(pendiente->inicioTurno);
}

// ---- automatic calls ------------------------------------------------------------------------------

double PartidaBillar::distanciaImpacto(const Vector3d& a, const Vector3d& u, const Vector3d& c, double radio) {
    // A miss becomes negative zero, which compares equal to 0.0. Callers that must tell a miss
    // from contact at the start need the optional from impacto.
    return impacto(a, u, c, radio).value_or(-0.0);
}

// g is the ghost ball and c the object ball, so c - g is the line the object ball leaves along.
// The pocket with the smallest angle to that line wins: one at 10 degrees beats one at 40. Numbers
// start at 1, and 0 means the table has no pockets.
std::int32_t PartidaBillar::elegirTronera(const Vector3d& g, const Vector3d& c) const {
    const std::vector<GeometriaMesa::DescriptorTronera>& troneras = mesa->descriptoresTronera();
    std::int32_t elegida = 0;
    // Larger than acos can return, so the first pocket measured replaces it.
    double mejor = 2.0 * std::numbers::pi;
    const Vector3d entrada = c - g;
    for (std::size_t i = 0; i < troneras.size(); ++i) {
        const Vector3d p(troneras[i].centro.x, troneras[i].centro.y, c.z);
        const Vector3d salida = p - c;
        // List order matters here: the first pocket this close ends the search, whatever its
        // angle.
        if (salida.length() < kTroneraInmediata) return static_cast<std::int32_t>(i) + 1;
        const double n = entrada.length() * salida.length();
        const double angulo = n > 0.0 ? std::acos(std::clamp(entrada.dot(salida) / n, -1.0, 1.0)) : 0.0;
        if (angulo < mejor) {
            mejor = angulo;
            elegida = static_cast<std::int32_t>(i) + 1;
        }
    }
    return elegida;
}

// Returns the nearest callable ball on the line, or -1 with d left infinite. The rack is read
// without locking, so the caller holds cerrojoBolas.
std::int32_t PartidaBillar::primeraBolaEnLinea(const RackBolas& rack, const Vector3d& a, const Vector3d& u, double& d) {
    std::int32_t elegida = -1;
    d = std::numeric_limits<double>::infinity();
    for (const std::int32_t n : reglas->getBolasNominables(rack)) {
        if (n < 0 || static_cast<std::size_t>(n) >= rack.balls.size() || static_cast<std::uint32_t>(n) == rack.cueBallIndex)
            continue;
        const Bola& b = rack.balls[static_cast<std::size_t>(n)];
        if (!b.estaEnJuego()) continue;
        // Two radii make the sphere on which the cue ball's centre sits at contact. With a radius
        // of 0.0285 the limit is 0.061 m, so a line passing up to 4 mm too wide still counts.
        const std::optional<double> h = impacto(a, u, b.position, 2.0 * b.radius + kHolguraNominacion);
        // Strictly less, so on equal distances the ball listed first by the rules is kept.
        if (h && *h < d) {
            d = *h;
            elegida = n;
        }
    }
    return elegida;
}

// Returns true only when a pocket was passed to the rules; a call of the ball alone still returns
// false. State is copied out under one lock at a time, so no two are held together.
bool PartidaBillar::nominarAutomatico() {
    if (bolaNominadaPorMensaje.load() && troneraNominadaPorMensaje.load()) return false;
    const FaseTurno fase = faseTurno.load();
    if (fase != faseTurno::APUNTANDO && fase != faseTurno::VISTA_LIBRE) return false;
    bool automatica, bolaFijada;
    std::int32_t nominada;
    {
        std::lock_guard<std::mutex> partida(cerrojoPartida);
        if (!reglas->usaNominacionBola() && !reglas->usaNominacionTronera()) return false;
        automatica = reglas->nominacionAutomatica();
        // The ball is fixed when the rules leave the choice to the player or when a message has
        // already named one. Only otherwise is the aim line searched.
        bolaFijada = !automatica || bolaNominadaPorMensaje.load();
        nominada = reglas->getBolaNominada();
    }
    Jugador* jugador = getJugadorActual();
    const std::shared_ptr<Taco> taco = jugador ? jugador->getTacoActual() : nullptr;
    if (!taco) return false;
    Vector3d aim;
    {
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        aim = direccionTaco(*taco);
    }

    // 3-5. The ball the aim line meets, and where.
    std::int32_t bola = -1;
    double d = 0.0;
    Vector3d a, centro;
    {
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        if (bolas->cueBallIndex >= bolas->balls.size()) return false;
        a = bolas->balls[bolas->cueBallIndex].position;
        // Height is dropped because the calls work in the table plane. The sign is reversed for
        // impacto, so subtracting u * d later moves the ghost ball forward along the shot.
        Vector3d u(-aim.x, -aim.y, 0.0);
        if (u.length() == 0.0) return false;
        u = u.normalized();
        if (bolaFijada) {
            // Index 0 and below are refused as a called ball. A called ball that the aim line
            // misses gives no pocket either.
            if (nominada < 1 || static_cast<std::size_t>(nominada) >= bolas->balls.size()) return false;
            const Bola& b = bolas->balls[static_cast<std::size_t>(nominada)];
            if (!b.estaEnJuego()) return false;
            const std::optional<double> h = impacto(a, u, b.position, 2.0 * b.radius + kHolguraNominacion);
            if (!h) return false;
            bola = nominada;
            d = *h;
        } else {
            bola = primeraBolaEnLinea(*bolas, a, u, d);
            if (bola < 0) return false;
        }
        centro = bolas->balls[static_cast<std::size_t>(bola)].position;
        // The ghost ball: the cue ball moved along the shot by the hit distance.
        a = a - u * d;
    }

    // 6. The calls.
    std::lock_guard<std::mutex> partida(cerrojoPartida);
    // With automatic calling, a refusal by the rules also stops the pocket call, which would
    // otherwise belong to a ball that was not accepted.
    if (automatica && !reglas->nominarBola(bola)) return false;
    if (!reglas->flagReglasD() || troneraNominadaPorMensaje.load()) return false;
    reglas->nominarTronera(elegirTronera(a, centro));
    return true;
}

// ---- ball in hand -------------------------------------------------------------------------------

bool PartidaBillar::limitarMovimientoBola(const Bola& bola, Vector3d& salida, bool recortar, const Vector3d& destino,
                                          double dt) const {
    // With recortar the move is shortened to what the table permits; without it a blocked move
    // fails. salida is filled in before the checks, so it means something only when the result is
    // true.
    Vector3d hacia = destino;
    salida = hacia;
    Vector3d v(hacia.x - bola.position.x, hacia.y - bola.position.y, 0.0);
    const double r = bola.radius;
    // 2. Near the cushions a drag advances at most so far per call.
    const bool cerca = std::fabs(hacia.x) > mesa->ancho() / 2.0 - 3.0 * r || std::fabs(hacia.y) > mesa->largo() / 2.0 - 3.0 * r;
    // Allows 3 metres per second with a floor of 4 cm: dt = 0.02 gives 0.06 m, while dt = 0.01
    // gives 0.04 m.
    const double paso = std::max(0.04, 3.0 * dt);
    if (cerca && v.length() > paso && recortar) {
        v = v.normalized() * paso;
        hacia = Vector3d(bola.position.x + v.x, bola.position.y + v.y, hacia.z);
        salida = hacia;
    }
    // 3. Over the table bed: a horizontal triangle under the point, just short of it.
    const auto sobreCama = [this](const Vector3d& sonda) {
        RejillaMesa::Vecinas celdas{};
        if (!mesa->celdasVecinas(sonda, celdas)) return false;
        for (const CeldaMesa* celda : celdas) {
            if (!celda) continue;
            for (const auto& lista : celda->listas)
                for (const ElementoFisicoMesa* e : lista) {
                    const TrianglePlane& t = e->plane;
                    // Only faces whose normal points straight up count as bed, so sloping faces do
                    // not support a ball. The neighbouring cells may include null entries.
                    if (std::fabs(t.normal.z - 1.0) <= 1e-7 && pointInTriangle(t.p0, t.p1, t.p2, sonda)) return true;
                }
        }
        return false;
    };
    // Points back towards the start, which moves the probe 1 mm inwards. Without movement there is
    // no direction, and the destination itself is probed.
    const Vector3d u = v.length() > 0.0 ? v.normalized() * -1.0 : Vector3d(0.0, 0.0, 0.0);
    if (!sobreCama(hacia + u * 0.001)) return false;
    // 4. The sweep from the ball to the destination against the table.
    if (v.length() == 0.0) return true;
    // The sweep goes in stretches no longer than half a radius, as the simulator's steps do.
    Bola barrido = bola;
    // The whole displacement serves as velocity, so time 1 is the full path and contact times read
    // as fractions of it. The copy keeps the real ball's motion and contacts untouched.
    barrido.velocity = v;
    barrido.spin = Vector3d(0.0, 0.0, 0.0);
    barrido.tableContacts.clear();
    // With radius 0.03 and a path of 0.1 m, 0.1 / 0.015 rounds up to 7 stretches. A contact 0.05
    // into the stretch with k = 3 gives 3/7 + 0.05, about 0.479 of the path.
    const int tramos = std::max(1, static_cast<int>(std::ceil(v.length() / (0.5 * bola.radius))));
    const double dtTramo = 1.0 / tramos;
    double fraccion = -1.0;
    for (int k = 0; k < tramos && fraccion < 0.0; ++k) {
        barrido.position = Vector3d(bola.position.x + v.x * k * dtTramo, bola.position.y + v.y * k * dtTramo, bola.position.z);
        barrido.onSurface = false;
        double tiempo = 0.0;
        ContactoMesa contacto;
        // Contact with the cloth is ignored, since a ball dragged across the bed rests on it;
        // other contact types block the path.
        if (mesa->detectarContacto(barrido, tiempo, contacto, dtTramo, std::max(v.length(), 1.5 * dt)) &&
            contacto.type != GeometriaMesa::TAPETE)
            fraccion = k * dtTramo + tiempo;
    }
    if (fraccion < 0.0) return true;
    if (!recortar) return false;
    // Stops a hair before the contact so the ball is not left in it, and never behind its starting
    // point.
    const double f = std::max(fraccion - 1e-10, 0.0);
    salida = Vector3d(bola.position.x + v.x * f, bola.position.y + v.y * f, hacia.z);
    return true;
}

// Moves the candidate out of balls it overlaps, or fails and leaves salida unwritten. Only the end
// point is compared with the other balls, so a drag may carry a ball past one.
bool PartidaBillar::separarBolas(const Bola& bola, const RackBolas& rack, std::size_t indice, const Vector3d& candidato,
                                 Vector3d& salida, double dt) const {
    Vector3d p = candidato;
    // Measured at the candidate's own height, so only horizontal distance counts. Half the
    // separation is used so that a ball already at exact touching distance does not fail through
    // rounding.
    const auto solapa = [&](const Vector3d& q, std::size_t j) {
        const Bola& otra = rack.balls[j];
        const Vector3d c(otra.position.x, otra.position.y, q.z);
        return (q - c).length() < bola.radius + otra.radius + kSeparacion * 0.5;
    };
    for (std::size_t j = 0; j < rack.balls.size(); ++j) {
        const Bola& otra = rack.balls[j];
        if (j == indice || !otra.estaEnJuego()) continue;
        const Vector3d c(otra.position.x, otra.position.y, p.z);
        const double contacto = bola.radius + otra.radius + kSeparacion;
        const double d = (p - c).length();
        if (d >= contacto) continue;
        // Pushed back along the line from that ball's centre to exactly touching.
        const Vector3d eje = d > 0.0 ? (p - c) * (1.0 / d) : Vector3d(1.0, 0.0, 0.0);
        const Vector3d nuevo = c + eje * contacto;
        // A push that would land on a third ball is refused instead of starting a chain of pushes.
        for (std::size_t k = 0; k < rack.balls.size(); ++k)
            if (k != indice && k != j && rack.balls[k].estaEnJuego() && solapa(nuevo, k)) return false;
        Vector3d limitado;
        Bola desde = bola;
        desde.position = p;
        // Trimming is off because a shortened push would leave the balls overlapping. The sweep
        // starts at p, where the ball would be, not at its stored position.
        if (!limitarMovimientoBola(desde, limitado, false, nuevo, dt)) return false;
        if (const Area* area = bola.placementArea(); area && !area->contiene(nuevo)) return false;
        p = nuevo;
    }
    salida = p;
    return true;
}

// Holds both locks to the end. The helpers it calls for limits and separation take neither, as
// locking a std::mutex twice from one thread is undefined.
bool PartidaBillar::moverBola(std::int32_t indice, const Vector3d& punto) {
    if (!std::isfinite(punto.x) || !std::isfinite(punto.y) || !std::isfinite(punto.z)) return false;
    std::lock_guard<std::mutex> turno(cerrojoTurno);
    std::lock_guard<std::mutex> guard(*cerrojoBolas);
    if (indice < 0 || static_cast<std::size_t>(indice) >= bolas->balls.size()) return false;
    const std::size_t i = static_cast<std::size_t>(indice);
    Bola& bola = bolas->balls[i];
    // 1-2. Only a ball with a placement area moves, within it.
    const Area* area = bola.placementArea();
    if (!area) return false;
    Vector3d salida = punto;
    Vector3d propuesta;
    // Outside the area, the point proposed by contiene replaces the requested one. The raw point
    // is kept for the off-table tests below, which the area would otherwise pull inwards.
    if (!area->contiene(punto, &propuesta)) salida = Vector3d(propuesta.x, propuesta.y, 0.0);

    const double r = bola.radius;
    const double medioAncho = mesa->ancho() / 2.0, medioLargo = mesa->largo() / 2.0;
    if (bolasLevantadas.size() < bolas->balls.size()) bolasLevantadas.resize(bolas->balls.size(), 0);
    const auto copiarATiro = [&] {
        // Keeps the shot's copy of the rack at the same position; the size check covers a shot
        // rack with fewer balls.
        if (i < bolasTiro.balls.size()) bolasTiro.balls[i].position = bola.position;
    };
    // 3. A ball off the table comes back only when dropped on it.
    if (bolasLevantadas[i] || bola.offTable || !bola.present) {
        bola.position = punto;
        // The ball must fit inside by its radius and 1 mm more: half a width of 0.635 and a radius
        // of 0.0285 require |x| below 0.6055. It then continues through the normal limits.
        if (std::fabs(punto.x) < medioAncho - r - 0.001 && std::fabs(punto.y) < medioLargo - r - 0.001) {
            bolasLevantadas[i] = 0;
            bola.offTable = false;
            bola.present = true;
        } else {
            copiarATiro();
            return true;
        }
    }
    // 4. A freely movable ball dropped well outside the table is lifted there.
    if (reglas->permiteMoverBola(bola.number) &&
        (std::fabs(punto.x) > medioAncho + kFueraDeMesa || std::fabs(punto.y) > medioLargo + kFueraDeMesa)) {
        bola.position = punto;
        bolasLevantadas[i] = 1;
        copiarATiro();
        return true;
    }
    // 5.
    const std::uint32_t ahora = static_cast<std::uint32_t>(platform::programClockMs());
    const std::uint32_t antes = ultimoMovimientoBola.exchange(ahora);
    // Unsigned subtraction followed by the signed cast survives the counter wrapping: from
    // 4294967290 to 10 is 16 ms, so dt is 0.016. The floor of 1 ms keeps dt positive for calls in
    // the same millisecond.
    const double dt = std::max(0.001, static_cast<std::int32_t>(ahora - antes) * 0.001);
    // 6.
    bool movida = false;
    Vector3d limitada, separada;
    if (limitarMovimientoBola(bola, limitada, true, salida, dt) && separarBolas(bola, *bolas, i, limitada, separada, dt)) {
        bola.position = separada;
        movida = true;
        Jugador* jugador = getJugadorActual();
        if (const std::shared_ptr<Taco> taco = jugador ? jugador->getTacoActual() : nullptr) {
            // The cue follows only the cue ball, but its height is corrected after any ball moves
            // because the correction depends on the whole rack.
            if (i == bolas->cueBallIndex) taco->colocarEnBola(bola);
            taco->corregirAltura(*mesa, *bolas);
        }
    }
    // 7.
    copiarATiro();
    return movida;
}
