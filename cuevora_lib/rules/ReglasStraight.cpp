/*
 * Runs a game of 14.1 straight pool, from racking to judging each shot and drawing the table
 * marks. reiniciarDatosTiro clears the shot data, registrarEventos fills it from the events, and
 * evaluarTiro then weighs it against the called ball and pocket held in estado141. The verdict
 * updates points, runs and foul counts, offers turn options and either keeps or passes the turn.
 * When fewer than two object balls remain after a scoring pot, recolocarTrasCatorce builds a new
 * rack through reponerRack and moves whatever ball lies in its way. Lengths are measured from the
 * table's centre, with the head string at y = -largoMesa / 4 and the foot spot at +largoMesa / 4.
 */
#include "rules/ReglasStraight.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/PasosReglasPool.h"

namespace {

using Tiro = BasePoolTurnState<16>;

// Sine of 60 degrees: rows of touching balls of radius r lie 2 * r * kSeno60 apart, which
// enZonaRack uses to rebuild the rack places.
constexpr double kSeno60 = 0.8660254037844386;

// A draw of the rules' generator mapped to [desde, hasta).
double sorteoEntre(utiles_random::RandomGeneratorUInt& generador, double desde, double hasta) {
    // Dividing by 2^32 turns a 32-bit draw into a fraction below 1. A draw of 2147483648 is 0.5,
    // so the range 0.4 to 0.75 gives 0.575.
    return desde + static_cast<double>(generador.draw()) / 4294967296.0 * (hasta - desde);
}

// Scores move by at most a few points a shot; they never wrap however long a match runs.
std::int32_t sumarSaturado(std::int32_t a, std::int64_t b) {
    // The sum is made in 64 bits and clamped before narrowing, so 2147483647 plus 5 stays
    // 2147483647. Penalties come in as negative values, and a score may go below zero.
    const std::int64_t s = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Returns null for a number outside the set, including the -1 that stands for no ball, so callers
// test the pointer instead of the range.
Bola* bolaNumero(RackBolas& bolas, std::int32_t numero) {
    if (numero < 0 || static_cast<std::size_t>(numero) >= bolas.balls.size()) return nullptr;
    return &bolas.balls[static_cast<std::size_t>(numero)];
}

const Bola* bolaNumero(const RackBolas& bolas, std::int32_t numero) {
    if (numero < 0 || static_cast<std::size_t>(numero) >= bolas.balls.size()) return nullptr;
    return &bolas.balls[static_cast<std::size_t>(numero)];
}

// Ranges of the per-axis factors drawn for the balls of some rack positions.
struct FactoresRack {
    // Places in the rack, not ball numbers; reponerRack looks up which ball stands on each place.
    std::vector<int> posiciones;
    double xDesde, xHasta, yDesde, yHasta;
};

// The turn options whose choice the state record keeps between shots.
using Estado141 = ReglasStraight::ReglasEstadoData141;
// escribirOpcionesTurno and leerOpcionesTurno both walk this table. A new option needs a row here
// as well as its field in the reset, serialize and deserialize code of the record.
constexpr ReglasBillar::OpcionEnEstado<Estado141> kOpcionesEnEstado[] = {
    {ReglasStraight::OPCION_RECOLOCAR_YO, &Estado141::opcionRecolocarYo},
    {ReglasStraight::OPCION_RECOLOCAR_OTRO, &Estado141::opcionRecolocarOtro},
    {ReglasStraight::OPCION_SEGURIDAD, &Estado141::opcionSeguridad},
    {ReglasStraight::OPCION_SUBIR_BOLA, &Estado141::opcionSubirBola},
};

}  // namespace

// ---- state record -----------------------------------------------------------------------------

ReglasStraight::ReglasEstadoData141::ReglasEstadoData141() {
    reiniciar();
    // Set after the reset so that the record ends with this class's size, which deserialize
    // insists on.
    tamano = TAMANO_141;
}

void ReglasStraight::ReglasEstadoData141::reiniciar() {
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 1;
    faltasSeguidas = {0, 0};
    blancaEnCocina = 0;
    opcionRecolocarYo = 0;
    opcionRecolocarOtro = 0;
    opcionSeguridad = 0;
    opcionSubirBola = 0;
}

// The field order is the stored format: the base part, the two foul counts, then the five flags.
// deserialize reads in the same order, so a change to one needs the same change in the other.
ByteVector& ReglasStraight::ReglasEstadoData141::serialize(ByteVector& out) const {
    ReglasEstadoData::serialize(out);
    writeBytes(out, faltasSeguidas.data(), faltasSeguidas.size());
    writeValue(out, blancaEnCocina);
    writeValue(out, opcionRecolocarYo);
    writeValue(out, opcionRecolocarOtro);
    writeValue(out, opcionSeguridad);
    return writeValue(out, opcionSubirBola);
}

ByteCursor& ReglasStraight::ReglasEstadoData141::deserialize(ByteCursor& cursor) {
    cursor.require(TAMANO_SERIE);
    // Everything is read into a copy that replaces this record only after the checks pass. A short
    // or invalid input throws and leaves the current state as it was.
    ReglasEstadoData141 leido(*this);
    leido.ReglasEstadoData::deserialize(cursor);
    cursor.readBytes(leido.faltasSeguidas.data(), leido.faltasSeguidas.size());
    leido.blancaEnCocina = cursor.read<std::uint8_t>();
    leido.opcionRecolocarYo = cursor.read<std::uint8_t>();
    leido.opcionRecolocarOtro = cursor.read<std::uint8_t>();
    leido.opcionSeguridad = cursor.read<std::uint8_t>();
    leido.opcionSubirBola = cursor.read<std::uint8_t>();

    if (leido.tamano != TAMANO_141)
        throw BadRecord("Straight pool state holds the record size " + std::to_string(leido.tamano));
    // evaluarTiro sets a count back to 0 when it reaches 3, so a stored count is 0, 1 or 2.
    for (std::uint8_t n : leido.faltasSeguidas) {
        if (n > 2) throw BadRecord("Straight pool state holds " + std::to_string(n) + " successive fouls");
    }
    *this = leido;
    return cursor;
}

// ---- construction ---------------------------------------------------------------------------

ReglasStraight::ReglasStraight()
    : ReglasBillar(&estado141, "14.1 Straight Pool", "pool", 16, 2, descriptores()) {
    // The base constructor receives the address of estado141 before that member is constructed, so
    // it may keep the pointer but must not read through it. The state is put in order here, once
    // the members exist.
    estado141.reiniciar();
    estado141.tamano = ReglasEstadoData141::TAMANO_141;
    datosTiro.reiniciar();
}

ReglasStraight::~ReglasStraight() = default;

std::vector<OpcionReglaBillar> ReglasStraight::getDescriptoresOpciones() const { return descriptores(); }

std::vector<OpcionReglaBillar> ReglasStraight::descriptores() {
    return {OpcionReglaBillar::entera("TARGET_POINTS", "Target points", "", 50, 1, 2147483647)};
}

std::int32_t ReglasStraight::puntosObjetivo() const { return valorOpcion("TARGET_POINTS"); }

// ---- slots ----------------------------------------------------------------------------------

float ReglasStraight::getPuntosObjetivo() { return static_cast<float>(puntosObjetivo()); }

float ReglasStraight::getPuntuacion(std::int32_t lado) {
    // The value returned is the side's longest run, not its points, which are in the result
    // record. A side other than 0 or 1 gives -1.
    if (lado < 0 || lado > 1) return -1.0f;
    const std::int32_t serie = registro(static_cast<std::size_t>(lado)).maxRun;
    return static_cast<float>(static_cast<std::uint32_t>(serie));
}

bool ReglasStraight::usaNominacionBola() { return true; }
bool ReglasStraight::permiteMoverBola(std::int32_t) { return false; }
bool ReglasStraight::usaNominacionTronera() { return true; }

void ReglasStraight::reiniciarEstado() {
    estado141.reiniciar();
    refrescarConfiguracion();
}

void ReglasStraight::escribirOpcionesTurno() { escribirElegidas(estado141, kOpcionesEnEstado); }

void ReglasStraight::leerOpcionesTurno(ReglasEstadoData& destino) const {
    // A record of another rule set fails the cast and is left untouched.
    auto* e = dynamic_cast<ReglasEstadoData141*>(&destino);
    if (e) leerElegidas(*e, kOpcionesEnEstado, false);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasStraight::copiarEstado() const {
    return std::make_unique<ReglasEstadoData141>(estado141);
}

void ReglasStraight::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_RECOLOCAR_YO, 1, diccionarioReglas.getText(TEXTO_RECOLOCAR_YO));
    definirOpcionTurno(OPCION_RECOLOCAR_OTRO, 1, diccionarioReglas.getText(TEXTO_RECOLOCAR_OTRO));
    definirOpcionTurno(OPCION_SEGURIDAD, 0, diccionarioReglas.getText(TEXTO_SEGURIDAD));
    definirOpcionTurno(OPCION_SUBIR_BOLA, 1, diccionarioReglas.getText(TEXTO_SUBIR_BOLA));
}

void ReglasStraight::actualizarTextoEstado() {
    // The status lines live with the help texts (text 1 of the rule set's own texts is its
    // name).
    textoEstado = diccionarioAyuda.getText(estado141.saque ? ESTADO_SAQUE : ESTADO_JUEGO);
}

// Writes the final points of an awarded game: the recorded winner gets the target and `lado` gets
// 0. The zero is written second, so it prevails if both name the same side. Numbers outside 0 and
// 1 are skipped, so a game without a winner changes only `lado`.
void ReglasStraight::adjudicarJuego(std::int32_t lado) {
    auto& resultado = estado141.resultado;
    const std::int32_t ganador = resultado.ganador;
    if (ganador >= 0 && ganador <= 1) resultado.puntos[static_cast<std::size_t>(ganador)] = puntosObjetivo();
    if (lado >= 0 && lado <= 1) resultado.puntos[static_cast<std::size_t>(lado)] = 0;
}

void ReglasStraight::prepararSaque(RackBolas& bolas) { PasosReglasPool::prepararSaqueCocina(*this, bolas); }

// The incoming record is ignored, so nothing from it carries over into the result.
RegistroJugador ReglasStraight::normalizarRegistroJugador(const RegistroJugador&) {
    RegistroJugador r;  // the base's empty record
    r.ballsPocketed = 0;
    r.fouls = 0;
    return r;
}

void ReglasStraight::finalizarJuego() {
    const std::size_t lado = ladoActual();
    auto& resultado = estado141.resultado;
    resultado.ganador = estado141.jugador;
    // One shot can score several balls and overshoot, so the points are cut to the target: 49 plus
    // 3 with a target of 50 ends as 50.
    resultado.puntos[lado] = std::min(resultado.puntos[lado], puntosObjetivo());
}

// ---- racks ---------------------------------------------------------------------------------------

void ReglasStraight::colocarBolas(RackBolas& bolas) {
    // A full rack with no kept ball. The cue ball's position is set afterwards because reponerRack
    // itself ends by preparing the cue ball for the break.
    reponerRack(bolas);
    if (bolas.cueBallIndex < bolas.balls.size())
        bolas.balls[bolas.cueBallIndex].position = Vector3d(0.0, -largoMesa / 4.0, 0.0);
}

// Racks the object balls, all of them or all but `conservada`, which ends where it lay. Callers
// that want the cue ball to stay must save its position and restore it, as recolocarTrasCatorce
// does, because step 5 puts it in hand.
void ReglasStraight::reponerRack(RackBolas& bolas, std::optional<std::int32_t> conservada) {
    // The cue ball, number 0, is refused as well as numbers beyond the set. The check comes before
    // the number is used as an index.
    if (conservada && (*conservada < 1 || static_cast<std::size_t>(*conservada) >= bolas.balls.size()))
        throw std::out_of_range("Ball index " + std::to_string(*conservada) + " is not in the ball set");
    // Saved before the template is laid, since that moves the kept ball to the apex.
    Vector3d posicionConservada;
    if (conservada) posicionConservada = bolas.balls[static_cast<std::size_t>(*conservada)].position;

    // 1. The triangle; the kept ball takes the apex for the moment.
    RackBolas::MapaFijo fijos;
    // Maps the ball number to its place, 1 being the apex. Holding that place keeps the other
    // balls off it, so the apex is left empty when step 4 takes the kept ball away.
    if (conservada) fijos[*conservada] = 1;
    const RackBolas::Orden orden = bolas.colocarEnPlantilla(fijos, largoMesa);

    // 2. Fresh object balls.
    const std::size_t n = std::min<std::size_t>(bolas.balls.size(), 16);
    for (std::size_t i = 1; i < n; ++i) {
        Bola& b = bolas.balls[i];
        b.hasPlacementArea = false;
        b.setPlacementArea(nullptr);
        b.resetFactores();
        b.clusterMark = 15;
        b.rackGroup = 0;
    }

    // 3. Per-axis collision factors of some rack places.
    static const std::vector<FactoresRack> completo = {
        {{11, 15}, 1.3, 1.85, 0.95, 1.05},
        {{10, 7}, 0.4, 0.75, 0.4, 0.75},
        {{4, 5, 6}, 0.3, 0.8, 0.3, 0.8},
    };
    // Used when 14 balls are racked. The apex, place 1, is in neither table, so the kept ball
    // standing there gets no drawn factors. Places not listed keep the values from resetFactores.
    static const std::vector<FactoresRack> catorce = {
        {{11, 15, 10, 7, 2, 3, 12, 14, 4, 5, 6}, 0.1, 2.2, 0.1, 2.2},
    };
    auto& generador = utiles_random::rulesGenerator();
    for (const FactoresRack& grupo : conservada ? catorce : completo) {
        for (int p : grupo.posiciones) {
            if (static_cast<std::size_t>(p) >= orden.size()) continue;
            Bola* b = bolaNumero(bolas, orden[static_cast<std::size_t>(p)]);
            if (!b) continue;
            // y is drawn before x. Swapping the two lines, or reordering the groups, would give
            // different racks for the same generator state.
            const double y = sorteoEntre(generador, grupo.yDesde, grupo.yHasta);
            const double x = sorteoEntre(generador, grupo.xDesde, grupo.xHasta);
            b->factors = Vector3d(x, y, 1.0);
        }
    }

    // 4. The kept ball back where it lay.
    if (conservada) {
        Bola& b = bolas.balls[static_cast<std::size_t>(*conservada)];
        // Without this the kept ball would stay on the apex. Its mark goes back to 0 because it is
        // no longer part of the triangle that step 2 marked.
        b.position = posicionConservada;
        b.clusterMark = 0;
        b.rackGroup = 0;
    }

    // 5. No object ball in hand; the cue ball in hand behind the head string.
    for (std::size_t i = 1; i < n; ++i) {
        bolas.balls[i].hasPlacementArea = false;
        bolas.balls[i].setPlacementArea(nullptr);
    }
    prepararSaque(bolas);
}

// True when a ball centred at `punto` would touch or overlap a ball on one of the 15 rack places,
// that is, when the centres are at most two radii apart. Squared distances avoid the root.
bool ReglasStraight::enZonaRack(const Vector3d& punto) const {
    const double r = radioBola + 1e-13;
    const double alcance = 2.0 * r;
    const double pie = largoMesa / 4.0;
    for (int fila = 0; fila <= 4; ++fila) {
        const double y = pie + fila * 2.0 * r * kSeno60;
        for (int k = 0; k <= fila; ++k) {
            // Places in a row are two radii apart and centred on x = 0: row 4 gives -4r, -2r, 0,
            // 2r and 4r. The tiny margin in r absorbs rounding for balls that just touch.
            const double x = (2.0 * k - fila) * r;
            const double dx = punto.x - x, dy = punto.y - y;
            if (dx * dx + dy * dy <= alcance * alcance) return true;
        }
    }
    return false;
}

// Lists object balls in ascending order. A ball marked as pocketed or off the table in this shot
// is left out even if its own state says it is in play, so the answer does not change when
// evaluarTiro respots it.
std::vector<std::int32_t> ReglasStraight::bolasEnMesa(const RackBolas& bolas) const {
    std::vector<std::int32_t> numeros;
    const std::size_t n = std::min<std::size_t>(bolas.balls.size(), 16);
    for (std::size_t i = 1; i < n; ++i) {
        if (!bolas.balls[i].estaEnJuego() || datosTiro.embocada[i] || datosTiro.fueraMesa[i]) continue;
        numeros.push_back(static_cast<std::int32_t>(i));
    }
    return numeros;
}

bool ReglasStraight::todasEnCocina(const RackBolas& bolas) const {
    if (bolas.balls.size() <= 1) return false;
    const std::vector<std::int32_t> enMesa = bolasEnMesa(bolas);
    // all_of is true for an empty list, so a table without object balls must be answered here or
    // it would count as all behind the head string.
    if (enMesa.empty()) return false;
    return std::all_of(enMesa.begin(), enMesa.end(), [&](std::int32_t i) {
        return bolas.balls[static_cast<std::size_t>(i)].position.y < -largoMesa / 4.0;
    });
}

// ---- shot events ------------------------------------------------------------------------------

void ReglasStraight::reiniciarDatosTiro(RackBolas&) {
    datosTiro.reiniciar();
    // The choices apply to one evaluation only; left set, they would make evaluarTiro carry them
    // out again instead of judging the next shot.
    estado141.opcionRecolocarYo = 0;
    estado141.opcionRecolocarOtro = 0;
    estado141.opcionSeguridad = 0;
    estado141.opcionSubirBola = 0;
}

void ReglasStraight::registrarEventos(const std::vector<EventoTurno>& eventos) {
    for (const EventoTurno& evento : eventos) {
        // The break flag is still set while the break's events are recorded, because evaluarTiro
        // clears it later.
        datosTiro.anotarEvento(evento, estado141.saque != 0, Tiro::Recuento::cadaBolaUnaVez);
        if (evento.tipo() == EV_GOLPE_TACO) ++registro(ladoActual()).shotsMade;
    }
}

// ---- judging -----------------------------------------------------------------------------------

void ReglasStraight::anotar(std::size_t lado, std::int32_t bolas) {
    RegistroJugador& r = registro(lado);
    auto& puntos = estado141.resultado.puntos[lado];
    puntos = sumarSaturado(puntos, bolas);
    r.serieActual = sumarSaturado(r.serieActual, bolas);
    r.maxRun = std::max(r.maxRun, r.serieActual);
    r.ballsPocketed = sumarSaturado(r.ballsPocketed, bolas);
}

void ReglasStraight::blancaEnManoCocina(RackBolas& bolas) {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    const auto blanca = static_cast<std::int32_t>(bolas.cueBallIndex);
    // Starts the cue ball behind the head string: on a length of 2.54 it goes to y = -1.016, and
    // the string is at -0.635.
    reponerBola(Vector3d(0.0, -0.4 * largoMesa, 0.0), zonaBolaEnMano, blanca, bolas);
    prepararSaque(bolas);
}

void ReglasStraight::reponerEmbocadas(RackBolas& bolas) {
    const std::size_t n = std::min<std::size_t>(bolas.balls.size(), 16);
    for (std::size_t i = 1; i < n; ++i) {
        if (datosTiro.embocada[i] || datosTiro.fueraMesa[i]) reponerEnLineaPie(static_cast<std::int32_t>(i), bolas);
    }
}

void ReglasStraight::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                                 const RackBolas&) {
    auto& e = estado141;
    auto& t = datosTiro;
    // Taken before any pasarTurno, so that points, runs and foul counts below stay with the player
    // who shot.
    const std::size_t tirador = ladoActual();
    const std::int32_t cantada = e.bolaNominada;
    // A legal pot is the called ball in the called pocket. The range tests stand first because the
    // call may be -1, which must not index the arrays.
    const bool legal = cantada >= 1 && Tiro::numeroValido(cantada) && e.troneraNominada >= 1 &&
                       t.embocada[static_cast<std::size_t>(cantada)] &&
                       t.tronera[static_cast<std::size_t>(cantada)] == e.troneraNominada;

    // 1. Chosen options first.
    if (e.opcionRecolocarYo || e.opcionRecolocarOtro) {
        // A re-rack choice is handled without judging a shot: the turn passes first if the other
        // player is to break, then the calls are cleared and the table is set for a new opening
        // break.
        if (e.opcionRecolocarOtro) pasarTurno();
        e.bolaNominada = -1;
        e.troneraNominada = -1;
        e.saque = 1;
        colocarBolas(bolas);
        return;
    }
    if (e.opcionSubirBola) {
        std::int32_t elegida = -1;
        // Finds the ball behind the head string that is nearest to it. With the string at -0.635,
        // balls at -0.7 and -0.9 are 0.065 and 0.265 away, so the first is taken; a tie keeps the
        // lower number. The starting value only has to exceed any distance on the table.
        double mejor = 1000.0;
        for (std::int32_t i : bolasEnMesa(bolas)) {
            const double y = bolas.balls[static_cast<std::size_t>(i)].position.y;
            if (y >= -largoMesa / 4.0) continue;
            const double d = std::abs(y + largoMesa / 4.0);
            if (d < mejor) {
                mejor = d;
                elegida = i;
            }
        }
        if (elegida >= 0) reponerEnLineaPie(elegida, bolas);
        activarOpcionTurno(OPCION_SEGURIDAD);
        return;
    }

    bool enMano = false;
    if (e.tiempoAgotado) {
        // 2. The shot clock ran out.
        if (e.saque) {
            registro(tirador).breakGame = 1;
            ++registro(tirador).turns;
        }
        registrarFalta(true, FALTA_TIEMPO);
        // Must come before the break flag is cleared: this mark sends section 7 to the break
        // penalty instead of the ordinary foul.
        if (e.saque) e.bolaEnManoCocina = 1;
        e.saque = 0;
        registro(tirador).serieActual = 0;
    } else {
        // 3. The cue ball pocketed or a ball off the table.
        const auto manoCocina = [&] {
            blancaEnManoCocina(bolas);
            // Remembered until the end, where it becomes blancaEnCocina and makes the next shot
            // subject to the head string foul.
            enMano = true;
            if (todasEnCocina(bolas)) activarOpcionTurno(OPCION_SUBIR_BOLA);
        };
        if (t.embocada[0]) {
            registrarFalta(true, FALTA_BLANCA_EMBOCADA);
            manoCocina();
        }
        if (t.numFueraMesa > 0) {
            registrarFalta(true, FALTA_BOLA_FUERA);
            if (t.fueraMesa[0]) manoCocina();
        }

        if (e.saque) {
            // 4. The opening break: a called pot, or two object balls and the cue ball to a
            // cushion.
            registro(tirador).breakGame = 1;
            ++registro(tirador).turns;
            e.saque = 0;
            if (!legal && !(t.numBolasBanda >= 2 && t.tocoBanda[0])) {
                registrarFalta(true, FALTA_SAQUE);
                e.bolaEnManoCocina = 1;
            }
            if (!e.falta && legal) anotar(tirador, t.numEmbocadas);
            if (t.numEmbocadas > 0 && !legal && !e.falta && !e.opcionSeguridad) {
                mostrarMensaje(MENSAJE_SIN_CANTAR);
            }
        } else {
            // 5. Fouls of any other shot.
            if (t.numContactos == 0 || t.primeraBolaTocada < 0) registrarFalta(true, FALTA_SIN_CONTACTO);
            if (t.numEmbocadas == 0 && t.numBolasBanda == 0) registrarFalta(true, FALTA_SIN_BANDA);
            if (e.blancaEnCocina) {
                // Uses the positions at the moment of the stroke, since the ball may have crossed
                // the string by the end of the shot. A ball exactly on the string is no foul, and
                // with no ball hit the pointer is null.
                const Bola* primera = bolaNumero(bolasAlGolpe, t.primeraBolaTocada);
                if (primera && primera->position.y < -largoMesa / 4.0) registrarFalta(true, FALTA_COCINA);
            }

            // 6. A legal pot scores every object ball pocketed.
            if (legal && !e.falta && !e.opcionSeguridad) {
                anotar(tirador, t.numEmbocadas);
                // A won match returns at once, so no re-rack, penalty or turn change follows.
                if (e.resultado.puntos[tirador] >= puntosObjetivo()) {
                    finalizarPartida();
                    return;
                }
                // One ball left is kept and 14 are racked; none left gives a full rack of 15.
                if (bolasEnMesa(bolas).size() < 2) recolocarTrasCatorce(bolas);
            } else {
                // A miss, a foul or a declared safety ends the run, even when the safety pocketed
                // the called ball.
                registro(tirador).serieActual = 0;
                if (t.numEmbocadas > 0 && !legal && !e.falta && !e.opcionSeguridad) {
                    mostrarMensaje(MENSAJE_SIN_CANTAR);
                }
            }
        }
    }

    // 7. Penalties and the turn.
    auto& puntos = e.resultado.puntos[tirador];
    if (e.falta) {
        // A break foul costs its own penalty, leaves the count of successive fouls alone and lets
        // the incoming player choose between playing on and a new rack.
        if (e.bolaEnManoCocina) {
            puntos = sumarSaturado(puntos, -PENALIZACION_SAQUE);
            activarOpcionTurno(OPCION_SEGURIDAD);
            activarOpcionTurno(OPCION_RECOLOCAR_OTRO);
            activarOpcionTurno(OPCION_RECOLOCAR_YO);
            pasarTurno();
        } else {
            puntos = sumarSaturado(puntos, -PENALIZACION_FALTA);
            // With a count of 2, this foul makes 3: the extra penalty is added to the ordinary
            // one, the count restarts and the same player breaks a fresh rack. Counts of 0 and 1
            // just pass the turn.
            if (++e.faltasSeguidas[tirador] >= 3) {
                puntos = sumarSaturado(puntos, -PENALIZACION_TRES_FALTAS);
                e.faltasSeguidas[tirador] = 0;
                e.saque = 1;
                colocarBolas(bolas);
            } else {
                activarOpcionTurno(OPCION_SEGURIDAD);
                pasarTurno();
            }
        }
        // Skipped after a third foul, where the turn stays and colocarBolas has already replaced
        // every ball.
        if (turnoPasado) {
            ++registro(ladoActual()).turns;
            reponerEmbocadas(bolas);
        }
    } else if (legal && !e.opcionSeguridad) {
        activarOpcionTurno(OPCION_SEGURIDAD);
        e.faltasSeguidas[tirador] = 0;
    } else {
        // Reached by a shot without a foul that is either a miss or a safety. The balls it
        // pocketed score nothing and return to the table, and the clean shot ends the row of
        // fouls.
        activarOpcionTurno(OPCION_SEGURIDAD);
        e.faltasSeguidas[tirador] = 0;
        reponerEmbocadas(bolas);
        pasarTurno();
        ++registro(ladoActual()).turns;
    }
    // Written after every judged shot, so the head string restriction lasts for one shot only.
    e.blancaEnCocina = enMano ? 1 : 0;
    e.bolaNominada = -1;
    e.troneraNominada = -1;
}

// Continues a run with a new rack while disturbing the cue ball and the last object ball as little
// as possible: each stays where it lies unless it is in the rack's way.
void ReglasStraight::recolocarTrasCatorce(RackBolas& bolas) {
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    const auto blanca = static_cast<std::int32_t>(bolas.cueBallIndex);
    const Vector3d posicionBlanca = bolas.balls[static_cast<std::size_t>(blanca)].position;
    // Read before racking, while the table still shows what the shot left.
    const std::vector<std::int32_t> quedan = bolasEnMesa(bolas);
    const std::optional<std::int32_t> resto =
        quedan.empty() ? std::nullopt : std::optional<std::int32_t>(quedan.front());

    reponerRack(bolas, resto);
    Bola& cb = bolas.balls[static_cast<std::size_t>(blanca)];
    // Undoes the ball in hand that reponerRack gave, so the shooter plays on from where the cue
    // ball stopped.
    cb.position = posicionBlanca;
    cb.hasPlacementArea = false;
    cb.setPlacementArea(nullptr);

    // Move the cue ball and the remaining ball off the rack.
    const double R = radioBola;
    const double L = largoMesa;
    const Vector3d puntoCabecera(0.0, -L / 4.0, 0.0), puntoPie(0.0, L / 4.0, 0.0), centro(0.0, 0.0, 0.0);
    const auto enCabecera = [&](const Vector3d& p) {
        const double dx = p.x - puntoCabecera.x, dy = p.y - puntoCabecera.y;
        // A ball this close to the head spot would overlap one placed on it, so the spot counts as
        // occupied.
        return std::sqrt(dx * dx + dy * dy) <= 2.0 * R + 1e-6;
    };
    const bool blancaEnRack = enZonaRack(posicionBlanca);
    if (!resto) {
        if (blancaEnRack) blancaEnManoCocina(bolas);
        return;
    }
    const Vector3d posicionResto = bolas.balls[static_cast<std::size_t>(*resto)].position;
    const bool restoEnRack = enZonaRack(posicionResto);
    // With the cue ball in the way, its new place depends on the last ball. If that is in the way
    // too, it takes the foot spot and the cue ball is in hand. If it covers the head spot, the cue
    // ball goes to the centre; if it lies behind the head string, to the head spot; otherwise the
    // cue ball is in hand.
    if (blancaEnRack) {
        if (restoEnRack) {
            reponerBola(puntoPie, zonaBolaEnMano, *resto, bolas);
            blancaEnManoCocina(bolas);
        } else if (enCabecera(posicionResto)) {
            reponerBola(centro, zonaBolaEnMano, blanca, bolas);
        } else if (posicionResto.y < -L / 4.0) {
            reponerBola(puntoCabecera, zonaBolaEnMano, blanca, bolas);
        } else {
            blancaEnManoCocina(bolas);
        }
    } else if (restoEnRack) {
        if (enCabecera(posicionBlanca)) reponerBola(centro, zonaBolaEnMano, *resto, bolas);
        else reponerBola(puntoCabecera, zonaBolaEnMano, *resto, bolas);
    }
}

// ---- table marks ---------------------------------------------------------------------------------

void ReglasStraight::dibujarMarcasMesa() {
    const float L = static_cast<float>(largoMesa);
    const float R = static_cast<float>(radioBola);
    PasosReglasPool::dibujarMarcas8Ball(*this);

    // The rack outline: three arcs of radius R round the apex and the two back corners, joined
    // by three straight edges one radius outside the outer balls.
    const float pie = L / 4.0f;
    const float ancho = 9e-4f;
    struct Arco {
        float x, y, desde, hasta;
    };
    // The back corner balls sit 4R to each side. Four row steps of 2R times sin 60 are about
    // 6.93R, drawn here as 7R.
    const Arco arcos[3] = {{0.0f, pie, 210.0f, 330.0f},
                           {4.0f * R, pie + 7.0f * R, -30.0f, 90.0f},
                           {-4.0f * R, pie + 7.0f * R, 90.0f, 210.0f}};
    for (const Arco& a : arcos) dibujarArco(R, a.desde, a.hasta, a.x, a.y, ancho);
    const auto punto = [&](const Arco& a, float grados) {
        const double rad = static_cast<double>(grados) * 3.14159265358979323846 / 180.0;
        return std::array<float, 2>{a.x + R * static_cast<float>(std::cos(rad)),
                                    a.y + R * static_cast<float>(std::sin(rad))};
    };
    // The points form consecutive pairs, one per edge, hence the step of 2 below. The first runs
    // from the apex arc's end at 330 degrees to the right arc's start at -30, the same direction,
    // so the line meets both arcs smoothly.
    const std::array<std::array<float, 2>, 6> extremos = {punto(arcos[0], 330.0f), punto(arcos[1], -30.0f),
                                                          punto(arcos[1], 90.0f),  punto(arcos[2], 90.0f),
                                                          punto(arcos[2], 210.0f), punto(arcos[0], 210.0f)};
    for (std::size_t i = 0; i < extremos.size(); i += 2)
        dibujarLinea(extremos[i][0], extremos[i][1], extremos[i + 1][0], extremos[i + 1][1]);

    // Marks the centre, head and foot spots, the places recolocarTrasCatorce uses for balls it
    // moves.
    dibujarDisco(0.002f, 0.0f, 0.0f);
    dibujarDisco(0.002f, 0.0f, -L / 4.0f);
    dibujarDisco(0.002f, 0.0f, pie);
}
