/*
 * Runs a pool game in which each side owns one pocket and a ball dropping there counts for its
 * owner, whoever shot it. For a shot, reiniciarDatosTiro clears the shot data, registrarEventos
 * collects the events in tiro, and evaluarTiro then judges fouls, credits balls and keeps or
 * passes the turn. What must last between shots lives in estadoOnePocket, which the base class
 * reaches through a pointer. A foul takes a point at once and leaves a ball owed, which
 * reponerBolasOnePocket pays back later from the balls marked for that side.
 */
#include "rules/ReglasOnePocket.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/PasosReglasPool.h"

namespace {

constexpr std::size_t NUM_OBJETO = 15;  // object balls 1 to 15

// The ball numbered `numero` of the set when it has one.
const Bola* bolaNumero(const RackBolas& bolas, std::int64_t numero) {
    // The sign is tested first, because a negative number cast to unsigned would become a huge
    // index. The pointer returned refers into the rack and lasts no longer than its ball vector.
    if (numero < 0 || static_cast<std::uint64_t>(numero) >= bolas.balls.size()) return nullptr;
    return &bolas.balls[static_cast<std::size_t>(numero)];
}

// The last object ball number the set holds (at most 15).
std::size_t ultimaBolaObjeto(const RackBolas& bolas) {
    // The empty case is split off because size() - 1 would wrap around. A set of 10 balls gives 9,
    // one of 16 or more gives 15.
    return bolas.balls.empty() ? 0 : std::min(NUM_OBJETO, bolas.balls.size() - 1);
}

// The turn options whose choice the state record keeps between shots.
using EstadoOnePocket = ReglasOnePocket::ReglasEstadoDataOnePocket;
// One table serves both escribirOpcionesTurno and leerOpcionesTurno, so the two directions use the
// same field for a key.
constexpr ReglasBillar::OpcionEnEstado<EstadoOnePocket> kOpcionesEnEstado[] = {
    {ReglasOnePocket::OPCION_SUBIR_BOLA, &EstadoOnePocket::opcionSubirBola},
};

}  // namespace

// ---- state record ---------------------------------------------------------------------------

ReglasOnePocket::ReglasEstadoDataOnePocket::ReglasEstadoDataOnePocket() {
    // The base constructor has already set its own size constant and reiniciar does not touch it,
    // so tamano is overwritten afterwards.
    reiniciar();
    tamano = TAMANO_ESTADO;
}

void ReglasOnePocket::ReglasEstadoDataOnePocket::reiniciar() {
    ReglasEstadoData::reiniciar();
    // Set after the base reset, which keeps the points flag as it finds it; a fresh result would
    // otherwise stay at 0.
    resultado.porPuntos = 1;
    reservaOnePocket = {0, 0};
    // The same pair as the six-pocket row of tronerasOnePocket; prepararSaque sets the pair that
    // fits the table.
    troneraPropia = {3, 4};
    bolasDebidas = {0, 0};
    for (auto& marcas : bolasEnTronera) marcas.fill(0);
    blancaEnCocina = 0;
    opcionSubirBola = 0;
}

ByteVector& ReglasOnePocket::ReglasEstadoDataOnePocket::serialize(ByteVector& out) const {
    // Base fields go first, because deserialize hands the start of the bytes to the base reader.
    ReglasEstadoData::serialize(out);
    writeBytes(out, reservaOnePocket.data(), reservaOnePocket.size());
    writeBytes(out, troneraPropia.data(), troneraPropia.size());
    writeBytes(out, bolasDebidas.data(), bolasDebidas.size());
    for (const auto& marcas : bolasEnTronera) writeBytes(out, marcas.data(), marcas.size());
    writeValue(out, blancaEnCocina);
    writeValue(out, opcionSubirBola);
    return out;
}

ByteCursor& ReglasOnePocket::ReglasEstadoDataOnePocket::deserialize(ByteCursor& cursor) {
    // Checks the length of the whole derived record, so bytes that would satisfy the base part
    // alone are refused before anything is read.
    cursor.require(TAMANO_SERIE);
    ReglasEstadoDataOnePocket leido(*this);
    // The qualified name bypasses virtual dispatch, which would call this method again without
    // end. The base reader replaces just the base part of the copy.
    leido.ReglasEstadoData::deserialize(cursor);
    cursor.readBytes(leido.reservaOnePocket.data(), leido.reservaOnePocket.size());
    cursor.readBytes(leido.troneraPropia.data(), leido.troneraPropia.size());
    cursor.readBytes(leido.bolasDebidas.data(), leido.bolasDebidas.size());
    for (auto& marcas : leido.bolasEnTronera) cursor.readBytes(marcas.data(), marcas.size());
    leido.blancaEnCocina = cursor.read<std::uint8_t>();
    leido.opcionSubirBola = cursor.read<std::uint8_t>();

    // Keeps out a record whose base part is well formed but which carries the size constant of
    // another rule set.
    if (leido.tamano != TAMANO_ESTADO)
        throw BadRecord("One pocket state holds the record size " + std::to_string(leido.tamano));
    for (std::uint8_t tronera : leido.troneraPropia) {
        if (tronera < 1 || tronera > 6) throw BadRecord("One pocket state names pocket " + std::to_string(tronera));
    }
    for (const auto& marcas : leido.bolasEnTronera) {
        // Marks are indexed by ball number, and index 0 is the cue ball, which cannot score.
        if (marcas[0] != 0) throw BadRecord("One pocket state scores the cue ball");
        for (std::uint8_t marca : marcas) {
            if (marca > 1) throw BadRecord("One pocket state holds a scored mark " + std::to_string(marca));
        }
    }
    *this = leido;
    return cursor;
}

// ---- construction ---------------------------------------------------------------------------

const std::map<std::int32_t, std::pair<std::uint8_t, std::uint8_t>>& ReglasOnePocket::tronerasOnePocket() {
    // Keyed by the number of pockets on the table; the pair holds the two 1-based pocket numbers
    // that may be owned. A count not listed here makes the callers give up without changing the
    // pockets.
    static const std::map<std::int32_t, std::pair<std::uint8_t, std::uint8_t>> tabla = {
        {2, {1, 2}}, {4, {2, 3}}, {6, {3, 4}}};
    return tabla;
}

// The base is built before the members, so it receives the address of a state that does not exist
// yet and must not use it in its constructor.
ReglasOnePocket::ReglasOnePocket() : ReglasBillar(&estadoOnePocket, "One Pocket", "pool", 16, 2, {}) {
    estadoOnePocket.reiniciar();
    estadoOnePocket.tamano = TAMANO_ESTADO;
    tiro.reiniciar();
}

// ---- slots ---------------------------------------------------------------------------------

bool ReglasOnePocket::nominarTronera(std::int32_t n) {
    // Pockets can be chosen only while the break is still to come. A refused call changes nothing.
    if (!estadoOnePocket.saque) return false;
    const auto it = tronerasOnePocket().find(numTroneras);
    if (it == tronerasOnePocket().end()) return false;
    const auto [primera, segunda] = it->second;
    if (n != primera && n != segunda) return false;
    const std::size_t s = ladoActual();
    const std::size_t otro = (s + 1) % static_cast<std::size_t>(numJugadores);
    const std::uint8_t propia = static_cast<std::uint8_t>(n);
    estadoOnePocket.troneraPropia[s] = propia;
    // The opponent gets the pocket left over: with six pockets, choosing 4 gives the shooter 4 and
    // the other side 3. With a single player otro equals s and this is skipped.
    if (otro != s && otro < 2) estadoOnePocket.troneraPropia[otro] = propia == primera ? segunda : primera;
    estadoOnePocket.troneraNominada = static_cast<std::int8_t>(propia);
    return true;
}

// Answers from the owned pocket, not from the troneraNominada field, so it follows the side at the
// table.
std::int32_t ReglasOnePocket::getTroneraNominada() { return estadoOnePocket.troneraPropia[ladoActual()]; }

void ReglasOnePocket::reiniciarEstado() {
    estadoOnePocket.reiniciar();
    refrescarConfiguracion();
}

void ReglasOnePocket::dibujarMarcasMesa() { PasosReglasPool::dibujarMarcas8Ball(*this); }

void ReglasOnePocket::escribirOpcionesTurno() { escribirElegidas(estadoOnePocket, kOpcionesEnEstado); }

void ReglasOnePocket::leerOpcionesTurno(ReglasEstadoData& destino) const {
    // The cast is unchecked: destino must really be a One Pocket record, such as copiarEstado
    // makes.
    leerElegidas(static_cast<ReglasEstadoDataOnePocket&>(destino), kOpcionesEnEstado, false);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasOnePocket::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataOnePocket>(estadoOnePocket);
}

void ReglasOnePocket::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_SUBIR_BOLA, 1, diccionarioReglas.getText(TEXTO_SUBIR_BOLA));
}

// The winner must already stand in the result; the argument is ignored, and a winner outside 0 and
// 1 leaves the score alone. The winner is given the full target and the other side 0, whatever was
// scored before.
void ReglasOnePocket::adjudicarJuego(std::int32_t) {
    auto& resultado = estadoOnePocket.resultado;
    const std::int32_t ganador = resultado.ganador;
    if (ganador < 0 || ganador > 1) return;
    const std::int32_t otro = (ganador + 1) % numJugadores;
    resultado.puntos[static_cast<std::size_t>(ganador)] = static_cast<std::int32_t>(objetivo());
    if (otro != ganador && otro <= 1) resultado.puntos[static_cast<std::size_t>(otro)] = 0;
}

void ReglasOnePocket::prepararSaque(RackBolas& bolas) {
    PasosReglasPool::prepararSaqueCocina(*this, bolas);
    const auto it = tronerasOnePocket().find(numTroneras);
    if (it == tronerasOnePocket().end()) return;
    const std::size_t s = ladoActual();
    const std::size_t otro = (s + 1) % static_cast<std::size_t>(numJugadores);
    // The breaker starts with the first pocket of the pair, replacing any earlier choice, so
    // nominarTronera has an effect only after this.
    estadoOnePocket.troneraPropia[s] = it->second.first;
    if (otro != s && otro < 2) estadoOnePocket.troneraPropia[otro] = it->second.second;
    estadoOnePocket.troneraNominada = static_cast<std::int8_t>(it->second.first);
}

RegistroJugador ReglasOnePocket::normalizarRegistroJugador(const RegistroJugador& registro) {
    return PasosReglasPool::registroBolasYFaltasACero(registro);
}

void ReglasOnePocket::colocarBolas(RackBolas& bolas) {
    bolas.colocarEnPlantilla({}, largoMesa);
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    reponerBola(zonaBolaEnMano[1], zonaBolaEnMano, static_cast<std::int32_t>(bolas.cueBallIndex), bolas);
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zonaCocina);
}

// Takes the side at the table as the winner. When the other side has won, the turn must be passed
// before this runs, as evaluarTiro does.
void ReglasOnePocket::finalizarJuego() {
    auto& resultado = estadoOnePocket.resultado;
    const std::size_t s = ladoActual();
    RegistroJugador& registro = resultado.registros[s];
    // A runout needs the whole target in one run, made on the first visit. The breaker may also do
    // it on the second, since the break itself counted as a visit.
    const bool carrera = static_cast<double>(static_cast<std::uint32_t>(registro.maxRun)) >= objetivo() &&
                         (registro.turns == 1 || (registro.turns == 2 && registro.breakGame != 0));
    registro.isRunout = carrera ? 1 : 0;
    resultado.ganador = static_cast<std::int32_t>(s);
    // Cuts off surplus balls: with a target of 8, going from 7 to 9 on one shot is recorded as 8.
    resultado.puntos[s] = std::min(resultado.puntos[s], static_cast<std::int32_t>(objetivo()));
}

// ---- the shot ------------------------------------------------------------------------------

void ReglasOnePocket::reiniciarDatosTiro(RackBolas&) {
    tiro.reiniciar();
    // Cleared with the shot data so that one request does not spot a ball again on a later turn.
    estadoOnePocket.opcionSubirBola = 0;
}

void ReglasOnePocket::registrarEventos(const std::vector<EventoTurno>& eventos) {
    for (const EventoTurno& evento : eventos) {
        tiro.anotarEvento(evento, estadoOnePocket.saque != 0, TurnStateOnePocket::Recuento::cadaEvento);
        switch (evento.tipo()) {
            case EV_GOLPE_TACO:
                ++registro(ladoActual()).shotsMade;
                break;
            case EV_CAMBIO_ZONA: {
                // Only the cue ball, index 0, is followed, and only until its first contact:
                // leaving the head area later does not excuse the shot.
                if (evento.leer<std::int32_t>(EventoTurno::CambioZona::indiceBola) != 0 || tiro.numContactos > 0) break;
                // Going from row 3 or lower to row 4 or higher counts as leaving, so 3 to 4 and 2
                // to 5 do, while 4 to 5 does not.
                if (evento.leer<std::int32_t>(EventoTurno::CambioZona::filaAntes) <= 3 &&
                    evento.leer<std::int32_t>(EventoTurno::CambioZona::filaDespues) >= 4)
                    tiro.salioDeCabecera = 1;
                break;
            }
            default:
                break;
        }
    }
}

// The head end has the smaller y, and a ball centred exactly on the line counts as behind it.
bool ReglasOnePocket::detrasCabecera(const Bola& bola) const { return bola.position.y <= zonaBolaEnMano[1].y; }

// Several fouls on one shot add one to the player's foul count, and the text of the last one
// stays. The head-area flag is kept from an earlier foul of the same shot; at the first foul it
// depends on the break alone, so an old value does not carry over.
void ReglasOnePocket::registrarFaltaOnePocket(std::int32_t codigo) {
    auto& e = estadoOnePocket;
    const bool habia = e.falta != 0;
    if (!habia) ++e.resultado.registros[ladoActual()].fouls;
    e.bolaEnManoCocina = ((habia && e.bolaEnManoCocina) || e.saque) ? 1 : 0;
    e.textoFalta = codigo;
    e.falta = 1;
}

void ReglasOnePocket::blancaEnManoCocina(RackBolas& bolas) {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    reponerBola(zonaBolaEnMano[1], zonaBolaEnMano, static_cast<std::int32_t>(bolas.cueBallIndex), bolas);
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zonaCocina);
}

void ReglasOnePocket::reponerBolasOnePocket(RackBolas& bolas) {
    auto& e = estadoOnePocket;
    const std::size_t p = ladoActual();
    const std::size_t q = (p + 1) % static_cast<std::size_t>(numJugadores);
    const std::size_t ultima = ultimaBolaObjeto(bolas);

    // 1. Balls that count for no one: off the table, or down in a pocket that is not a
    // player's (or pocketed on a foul).
    for (std::size_t b = 1; b <= ultima; ++b) {
        const Bola& bola = bolas.balls[b];
        // A ball marked for either side stays down. The q < 2 test keeps the second index inside
        // the two-row table.
        const bool anotada = e.bolasEnTronera[p][b] || (q < 2 && e.bolasEnTronera[q][b]);
        if (bola.offTable || (bola.pocketed && !anotada)) reponerEnLineaPie(static_cast<std::int32_t>(b), bolas);
    }

    // 2. Balls owed, paid from the fouler's pocket as far as it holds balls that score.
    for (std::size_t lado = 0; lado < 2 && lado < static_cast<std::size_t>(numJugadores); ++lado) {
        if (e.bolasDebidas[lado] == 0) continue;
        const std::int32_t debidas = e.bolasDebidas[lado];
        // The points already include the deduction for each foul, so debts plus points tells how
        // many balls the side still holds. Owing 2 at -1 points gives min(2, 1) = 1 ball to pay
        // now, and the other debt waits. Owing 1 at -1 gives 0. The points are not lowered again
        // when a ball is paid.
        std::int32_t k = std::min(debidas, debidas + e.resultado.puntos[lado]);
        for (std::size_t b = 1; b <= ultima && k > 0; ++b) {
            if (!e.bolasEnTronera[lado][b]) continue;
            reponerEnLineaPie(static_cast<std::int32_t>(b), bolas);
            e.bolasEnTronera[lado][b] = 0;
            --e.bolasDebidas[lado];
            --k;
        }
    }
}

void ReglasOnePocket::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                                  const RackBolas&) {
    auto& e = estadoOnePocket;
    auto& resultado = e.resultado;
    const std::size_t s = ladoActual();
    const std::size_t n = (s + 1) % static_cast<std::size_t>(numJugadores);
    const std::size_t ultima = ultimaBolaObjeto(bolas);
    e.troneraNominada = static_cast<std::int8_t>(e.troneraPropia[s]);

    // A. The incoming side asked for the ball nearest the head string to be spotted.
    if (e.opcionSubirBola) {
        // No shot is judged in this branch: it returns before the fouls, the scoring and the
        // change of turn, and the same side goes on to shoot.
        if (bolas.balls.size() < 2) return;
        const double yCabecera = zonaBolaEnMano[1].y;
        double mejor = 1000.0;
        std::int32_t elegida = -1;
        for (std::size_t b = 1; b <= ultima; ++b) {
            const Bola& bola = bolas.balls[b];
            if (!bola.estaEnJuego() || !detrasCabecera(bola)) continue;
            const double d = std::abs(bola.position.y - yCabecera);
            // The strict comparison lets the lower-numbered ball win a tie; elegida stays -1 when
            // no ball in play lies behind the line.
            if (d < mejor) {
                mejor = d;
                elegida = static_cast<std::int32_t>(b);
            }
        }
        if (elegida >= 0) reponerEnLineaPie(elegida, bolas);
        // The shot is still taken from the head area: the judging of this turn cleared the
        // cue ball's placement, so it is given back where the ball lies.
        if (e.blancaEnCocina && bolas.cueBallIndex < bolas.balls.size()) {
            Bola& blanca = bolas.balls[bolas.cueBallIndex];
            blanca.hasPlacementArea = true;
            blanca.setPlacementArea(&zonaCocina);
        }
        return;
    }

    // B.1 The break counts as a visit.
    if (e.saque) {
        // Later visits are counted when the turn passes; the breaker's first one has no such
        // moment and is added here.
        ++resultado.registros[s].turns;
        resultado.registros[s].breakGame = 1;
    }

    // B.2 to B.5 Fouls.
    if (!e.falta && tiro.numEmbocadas == 0 && tiro.numBolasBanda == 0) registrarFaltaOnePocket(FALTA_SIN_BANDA);
    bool enMano = false;
    if (tiro.embocada[0]) {
        registrarFaltaOnePocket(FALTA_BLANCA);
        blancaEnManoCocina(bolas);
        enMano = true;
    }
    if (tiro.numFueraMesa > 0) {
        registrarFaltaOnePocket(FALTA_FUERA_MESA);
        // Any ball off the table is a foul, but the cue ball goes back in hand only if it was the
        // one that left.
        if (tiro.fueraMesa[0]) {
            blancaEnManoCocina(bolas);
            enMano = true;
        }
    }
    if (!e.falta && e.blancaEnCocina && tiro.numContactos > 0 && !tiro.salioDeCabecera) {
        // Looked up in the layout at the moment of the strike, because the ball touched may have
        // moved across the line since.
        const Bola* primera = bolaNumero(bolasAlGolpe, tiro.primeraBolaTocada);
        if (primera && detrasCabecera(*primera)) registrarFaltaOnePocket(FALTA_DESDE_COCINA);
    }

    // B.6 Counting: balls in either player's pocket score for that player (not on a foul).
    std::int32_t propias = 0;
    if (!e.falta) {
        std::int32_t ajenas = 0;
        for (std::size_t b = 1; b <= ultima && b < 16; ++b) {
            // A ball with pocket 0 is skipped. One in a pocket that nobody owns gets no mark,
            // which is what later makes reponerBolasOnePocket spot it.
            const std::uint8_t tronera = tiro.tronera[b];
            if (tronera == 0) continue;
            if (tronera == e.troneraPropia[s]) {
                ++propias;
                e.bolasEnTronera[s][b] = 1;
            } else if (n != s && tronera == e.troneraPropia[n]) {
                // Credits the opponent without adding to propias, so a ball sunk only in the other
                // side's pocket does not keep the shooter at the table.
                ++ajenas;
                e.bolasEnTronera[n][b] = 1;
            }
        }
        resultado.puntos[s] += propias;
        if (n != s) resultado.puntos[n] += ajenas;
        // The shooter is tested first, so if both sides reach the target on the same shot the
        // shooter wins.
        if (static_cast<double>(resultado.puntos[s]) >= objetivo()) {
            finalizarPartida();
            return;
        }
        if (n != s && static_cast<double>(resultado.puntos[n]) >= objetivo()) {
            // Passed first because finalizarJuego names the side at the table as winner.
            pasarTurno();
            finalizarPartida();
            return;
        }
    }

    if (e.falta) {
        // B.7 A foul costs a point and a ball owed.
        if (e.bolasDebidas[s] < std::numeric_limits<std::uint8_t>::max()) ++e.bolasDebidas[s];
        // May go below zero: a foul at 0 points gives -1, and the next ball scored brings it back
        // to 0.
        --resultado.puntos[s];
    }
    if (!e.falta && propias > 0) {
        // B.8 The shooter continues.
        bool quedan = false;
        for (std::size_t b = 1; b <= ultima; ++b) quedan = quedan || bolas.balls[b].estaEnJuego();
        // While the visit goes on, unscored balls stay down and debts stay open; they are settled
        // early only when no object ball is left to shoot at.
        if (!quedan) reponerBolasOnePocket(bolas);
        RegistroJugador& registro = resultado.registros[s];
        if (e.saque) registro.ballsOnBreak = tiro.numEmbocadas;
        registro.ballsPocketed += propias;
        registro.serieActual += propias;
        registro.maxRun = static_cast<std::int32_t>(
            std::max(static_cast<std::uint32_t>(registro.maxRun), static_cast<std::uint32_t>(registro.serieActual)));
    } else {
        // B.9 End of the visit.
        reponerBolasOnePocket(bolas);
        pasarTurno();
        // After pasarTurno, ladoActual() is the incoming side, whose visit is counted here. The
        // index s still names the side that has just shot, so its run is the one that ends.
        ++resultado.registros[ladoActual()].turns;
        resultado.registros[s].serieActual = 0;
    }

    // B.10 After a scratch with every object ball behind the head string, the incoming side
    // may have the nearest one spotted.
    if (enMano && bolas.balls.size() > 1) {
        // Guards the case of no ball in play, in which todasDetras would stay true. The test runs
        // after the spotting above, so balls just put back are included.
        bool alguna = false;
        bool todasDetras = true;
        for (std::size_t b = 1; b <= ultima; ++b) {
            const Bola& bola = bolas.balls[b];
            if (!bola.estaEnJuego()) continue;
            alguna = true;
            todasDetras = todasDetras && detrasCabecera(bola);
        }
        if (alguna && todasDetras) activarOpcionTurno(OPCION_SUBIR_BOLA);
    }

    // B.11
    e.blancaEnCocina = enMano ? 1 : 0;
    e.troneraNominada = static_cast<std::int8_t>(e.troneraPropia[ladoActual()]);
    // Cleared last, since the foul registration and the break statistics above still need to know
    // that this was the break.
    e.saque = 0;
}
