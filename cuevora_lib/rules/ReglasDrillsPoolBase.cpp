/*
 * Judges pool drills in two styles that share scoring and ball placement: rotation, where the
 * lowest ball on the table is the target, and call shot, where the player names ball and pocket.
 * For a shot, reiniciarDatosTiro clears the flags, registrarEventos turns the events into flags,
 * and evaluarIntento reads them together with the table. That order matters because the events can
 * only raise flags. evaluarIntento returns false while the attempt goes on and true once a failed
 * shot or a cleared table has closed it.
 */
#include "rules/ReglasDrillsPoolBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/Bola.h"
#include "physics/RackBolas.h"

namespace {

// The fields of a shot event; nothing for a type that names no ball.
std::int32_t primeraBola(const EventoTurno& e) { return e.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA); }
std::int32_t segundoParametro(const EventoTurno& e) { return e.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB); }

constexpr std::int32_t BLANCA = 0;

}  // namespace

// ---- common base ----------------------------------------------------------------------------

ReglasDrillsPoolBase::ReglasDrillsPoolBase(ReglasEstadoDataDrillsPoolBase* estado, const std::string& nombre)
    : GameRulesDrillBase(estado, PREFIJO + nombre, "pool", 16) {}

bool ReglasDrillsPoolBase::nominarTronera(std::int32_t n) {
    // A number that is no pocket is refused before the base sees it, so the earlier call stands.
    if (!esTronera(n)) return false;
    return ReglasBillar::nominarTronera(n);
}

void ReglasDrillsPoolBase::prepararSaque(RackBolas& bolas) {
    GameRulesDrillBase::prepararSaque(bolas);
    // This comes after the base preparation, so the cue ball's placement area is the last thing
    // set.
    blancaEnMano(bolas, &zonaMesa);
}

// Counts object balls: the loop starts at 1 to leave out the cue ball. With the cue ball, 3 and 7
// in play the result is 2.
std::int32_t ReglasDrillsPoolBase::bolasEnJuego(const RackBolas& bolas) {
    std::int32_t m = 0;
    for (std::size_t i = 1; i < bolas.balls.size(); ++i)
        if (bolas.balls[i].estaEnJuego()) ++m;
    return m;
}

// Adds one point, one pocketed ball and one to the run. maxRun rises only when passed: with a best
// of 3, the fourth good shot in a row makes it 4. The shot itself is counted by contarTiro.
void ReglasDrillsPoolBase::contarBuenTiro() {
    ++estado->resultado.puntos[0];
    RegistroJugador& r = estado->resultado.registros[0];
    ++r.ballsPocketed;
    ++r.serieActual;
    r.maxRun = std::max(r.maxRun, r.serieActual);
}

void ReglasDrillsPoolBase::contarTiro() {
    RegistroJugador& r = estado->resultado.registros[0];
    ++r.shotsMade;
    ++r.turns;
}

void ReglasDrillsPoolBase::cerrarIntento(const RackBolas& bolas, bool exito) {
    // The score is read now, so contarBuenTiro must already have run for the last shot, or its
    // point would be missing.
    resultado.puntuacion = getPuntuacionIntento(bolas);
    resultado.completado = exito ? 1 : 0;
    resultado.fin = ahoraMs();
}

void ReglasDrillsPoolBase::reponerEn(RackBolas& bolas, std::int32_t n, double x, double y) {
    reponerBola(Vector3d(x, y, 0.0), zonaBolaEnMano, n, bolas);
}

// A null area takes the cue ball out of hand; the flag and the pointer are set together so they
// agree. An index outside the rack changes nothing.
void ReglasDrillsPoolBase::blancaEnMano(RackBolas& bolas, Area* zona) {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = zona != nullptr;
    blanca.setPlacementArea(zona);
}

// ---- rotation -------------------------------------------------------------------------------

ReglasDrillsPoolRotation::ReglasEstadoDataDrillsPoolRotation::ReglasEstadoDataDrillsPoolRotation() {
    reiniciar();
    tamano = TAMANO_ESTADO;
}

void ReglasDrillsPoolRotation::ReglasEstadoDataDrillsPoolRotation::reiniciar() {
    ReglasEstadoDataGameRulesDrillBase::reiniciar();
    // Target and called ball both start at 1, since a pot is checked against the called ball and
    // the end of the shot against the target.
    objetivo = 1;
    bolaNominada = 1;
    troneraNominada = -1;
}

ReglasDrillsPoolRotation::ReglasDrillsPoolRotation(const std::string& nombre)
    : ReglasDrillsPoolBase(&estadoRotacion, nombre) {}

// By default each pocket is allowed for any target; nominarTronera asks this with the pocket and
// the current target.
bool ReglasDrillsPoolRotation::troneraPermitida(std::int32_t, std::int32_t) const { return true; }

bool ReglasDrillsPoolRotation::nominarTronera(std::int32_t n) {
    // The target is passed along, so the permitted pockets may depend on the ball on. A refusal
    // leaves the previous call untouched.
    if (!esTronera(n) || !troneraPermitida(n, estadoRotacion.objetivo)) return false;
    return ReglasDrillsPoolBase::nominarTronera(n);
}

void ReglasDrillsPoolRotation::reiniciarEstado() {
    estadoRotacion.reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasDrillsPoolRotation::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataDrillsPoolRotation>(estadoRotacion);
}

void ReglasDrillsPoolRotation::reiniciarDatosTiro(RackBolas&) { banderas_ = {}; }

void ReglasDrillsPoolRotation::registrarEventos(const std::vector<EventoTurno>& eventos) {
    BanderasTiro& b = banderas_;
    for (const EventoTurno& e : eventos) {
        switch (e.tipo()) {
            case EV_CHOQUE_BOLAS: {
                const std::int32_t otra = segundoParametro(e);
                if (!esBola(primeraBola(e)) || !esBola(otra)) break;
                b.contacto = true;
                // The second ball of the pair is compared: with target 1, the pair 0 and 1 leaves
                // the flag down, while 0 and 4 or 1 and 4 raises it.
                if (otra != estadoRotacion.objetivo) b.otraBolaTocada = true;
                break;
            }
            case EV_CHOQUE_BANDA: {
                const std::int32_t bola = e.leer<std::int32_t>(EventoTurno::ChoqueBanda::bola);
                if (!esBola(bola)) break;
                // This depends on the events being in the order they happened: a cushion reached
                // before the first contact between balls raises bandaBlanca alone.
                if (bola == BLANCA && b.contacto) b.bandaBlancaTrasContacto = true;
                if (bola == BLANCA || b.bandaBlancaTrasContacto) b.bandaBlanca = true;
                break;
            }
            case EV_BOLA_EMBOCADA: {
                const std::int32_t bola = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
                if (!esBola(bola)) break;
                if (bola == BLANCA) b.blancaEmbocada = true;
                const std::int32_t tronera = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
                // Ball and pocket must both match the call. With ball 3 called in pocket 2, ball 3
                // in pocket 4 counts as wrong, and so does any other ball in pocket 2.
                if (bola != estado->bolaNominada || tronera != estado->troneraNominada) b.embocadaIncorrecta = true;
                break;
            }
            case EV_BOLA_FUERAMESA:
                if (esBola(e.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola))) b.fueraMesa = true;
                break;
            default:
                break;
        }
    }
}

bool ReglasDrillsPoolRotation::evaluarIntento(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas&,
                                              const RackBolas&) {
    opcionesTurnoActivas.clear();
    const BanderasTiro& b = banderas_;
    const std::int32_t t = estadoRotacion.objetivo;
    // The range is tested before the rack is indexed; a target outside it counts as not in play.
    const bool objetivoEnJuego =
        t >= 0 && static_cast<std::size_t>(t) < bolas.balls.size() && bolas.balls[static_cast<std::size_t>(t)].estaEnJuego();
    // A good shot needs the target off the table and no foul flag. A contact with another ball is
    // forgiven when permiteTocarOtrasBolas allows it.
    const bool bueno = !(b.blancaEmbocada || b.fueraMesa || (b.otraBolaTocada && !permiteTocarOtrasBolas()) ||
                         b.embocadaIncorrecta || objetivoEnJuego);
    contarTiro();
    if (bueno) contarBuenTiro();
    const std::int32_t quedan = bolasEnJuego(bolas);
    if (bueno) {
        // The new target is stored first because nominarBolaObjetivo copies it into the call. With
        // 1 and 2 left, potting 1 makes 2 the target and returns false; potting 2 then leaves none
        // and closes the attempt as a success.
        estadoRotacion.objetivo = bolas.getBolaMenorEnMesa();
        nominarBolaObjetivo();
        nominarTroneraObjetivo();
        if (quedan > 0) return false;
    }
    cerrarIntento(bolas, bueno);
    return true;
}

std::int32_t ReglasDrillsPoolRotation::getPuntuacionIntento(const RackBolas&) { return estado->resultado.puntos[0]; }

void ReglasDrillsPoolRotation::nominarBolaObjetivo() {
    estadoRotacion.bolaNominada = static_cast<std::int8_t>(estadoRotacion.objetivo);
}

// ---- call shot ------------------------------------------------------------------------------

ReglasDrillsPool2::ReglasDrillsPool2() : ReglasDrillsPool2("Wheel") {}

// The name is a parameter so that another layout, such as the grid below, can reuse this judging
// and replace just colocarBolas.
ReglasDrillsPool2::ReglasDrillsPool2(const std::string& nombre) : ReglasDrillsPoolBase(&estadoPool, nombre) {}

void ReglasDrillsPool2::reiniciarEstado() {
    estadoPool.reiniciar();
    refrescarConfiguracion();
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasDrillsPool2::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataDrillsPoolBase>(estadoPool);
}

void ReglasDrillsPool2::reiniciarDatosTiro(RackBolas&) { banderas_ = {}; }

void ReglasDrillsPool2::registrarEventos(const std::vector<EventoTurno>& eventos) {
    BanderasTiro& b = banderas_;
    const std::int32_t nominada = estado->bolaNominada;
    for (const EventoTurno& e : eventos) {
        switch (e.tipo()) {
            case EV_CHOQUE_BOLAS:
                if (!esBola(primeraBola(e)) || !esBola(segundoParametro(e))) break;
                // Stricter than rotation: with ball 5 called, the pair 0 and 5 is accepted, but 0
                // and 6 fails, and so does 5 and 6 after a correct first hit.
                if (primeraBola(e) != BLANCA || segundoParametro(e) != nominada) b.contactoIncorrecto = true;
                break;
            case EV_CHOQUE_BANDA:
                if (e.leer<std::int32_t>(EventoTurno::ChoqueBanda::bola) == BLANCA) b.bandaBlanca = true;
                break;
            case EV_BOLA_EMBOCADA: {
                const std::int32_t bola = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
                if (!esBola(bola)) break;
                if (bola == BLANCA) b.blancaEmbocada = true;
                // A pocketed cue ball also lands in the wrong-pot branch unless it is the called
                // number; blancaEmbocada fails the shot in either case.
                const bool llamada =
                    bola == nominada && e.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera) == estado->troneraNominada;
                if (llamada) b.nominadaEmbocada = true;
                else b.embocadaIncorrecta = true;
                break;
            }
            case EV_BOLA_FUERAMESA:
                if (esBola(e.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola))) b.fueraMesa = true;
                break;
            default:
                break;
        }
    }
}

bool ReglasDrillsPool2::evaluarIntento(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas&,
                                       const RackBolas&) {
    opcionesTurnoActivas.clear();
    const bool limpia = bolasEnJuego(bolas) == 0;
    const BanderasTiro& b = banderas_;
    // Here a cue ball that touches a cushion fails the shot, and a shot that pots nothing fails
    // through nominadaEmbocada.
    const bool bueno = !(b.blancaEmbocada || b.fueraMesa || b.embocadaIncorrecta || b.bandaBlanca ||
                         b.contactoIncorrecto || !b.nominadaEmbocada);
    contarTiro();
    if (bueno) {
        contarBuenTiro();
        if (!limpia) {
            // The next ball is called again from the aim.
            estado->bolaNominada = 0;
            // 0 is the cue ball's number, so no object ball matches the call until the player
            // names the next one.
            estado->bolaObjetivo = 0;
            return false;
        }
    }
    cerrarIntento(bolas, bueno);
    return true;
}

std::int32_t ReglasDrillsPool2::getPuntuacionIntento(const RackBolas&) { return estado->resultado.puntos[0]; }

void ReglasDrillsPool2::colocarBolas(RackBolas& bolas) {
    constexpr double RADIO = 0.3;
    for (std::int32_t n = 1; n <= 12; ++n) {
        // Twelve balls stand 30 degrees apart, converted to radians: ball 1 at angle 0 lies at
        // (0.3, 0) and ball 4 at 90 degrees at (0, 0.3).
        const double a = (n - 1) * 30.0 * std::numbers::pi / 180.0;
        reponerEn(bolas, n, RADIO * std::cos(a), RADIO * std::sin(a));
    }
    // Balls from 13 up are marked as pocketed, which leaves the twelve on the circle to clear.
    for (std::size_t i = 13; i < bolas.balls.size(); ++i) bolas.balls[i].pocketed = true;
    reponerEn(bolas, static_cast<std::int32_t>(bolas.cueBallIndex), 0.0, 0.0);
    blancaEnMano(bolas, &zonaMesa);
}

ReglasDrillsPoolGrid::ReglasDrillsPoolGrid() : ReglasDrillsPool2("Grid") {}

void ReglasDrillsPoolGrid::colocarBolas(RackBolas& bolas) {
    // Fifteen balls fill three columns, at x -0.25, 0 and 0.25, with rows 0.125 apart; the cue
    // ball starts between the second and third columns, level with the first row.
    static const LayoutDrill layout{
        {0, {0.125, -0.25, 0.0}},  {1, {-0.25, -0.25, 0.0}}, {2, {-0.25, -0.125, 0.0}}, {3, {-0.25, 0.0, 0.0}},
        {4, {-0.25, 0.125, 0.0}},  {5, {-0.25, 0.25, 0.0}},  {6, {0.0, -0.25, 0.0}},    {7, {0.0, -0.125, 0.0}},
        {8, {0.0, 0.0, 0.0}},      {9, {0.0, 0.125, 0.0}},   {10, {0.0, 0.25, 0.0}},    {11, {0.25, -0.25, 0.0}},
        {12, {0.25, -0.125, 0.0}}, {13, {0.25, 0.0, 0.0}},   {14, {0.25, 0.125, 0.0}},  {15, {0.25, 0.25, 0.0}},
    };
    colocarRack(bolas, layout, Vector3d());
}
