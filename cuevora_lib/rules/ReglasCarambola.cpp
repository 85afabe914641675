/*
 * Scores three-ball carom shots and keeps points, turns, fouls and end of game for four modes
 * fixed at construction. Each shot needs its steps in order: reiniciarDatosTiro clears the
 * per-shot tables, registrarEventos fills them from the turn events, and evaluarTiro judges them.
 * The verdict changes the state record, which the rule base also reaches through the pointer given
 * to its constructor. Ball numbers from the record index the contact tables, so they are checked
 * when a record is read. The corner geometry is used twice, for the lines drawn on the table and
 * for the straight-rail limit.
 */
#include "rules/ReglasCarambola.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ByteCursor.h"
#include "foundation/PointInTriangle.h"
#include "physics/Bola.h"
#include "rules/AIPlayerCarom3C.h"

namespace {

constexpr const char* TARGET_POINTS = "TARGET_POINTS";

struct DatosModo {
    const char* nombre;
    std::int16_t jugadores;
    std::int32_t puntosObjetivo;  // default of "TARGET_POINTS"
    std::int32_t puntosMinimos;   // minimum of "TARGET_POINTS"
};

// Rows are picked by mode number, so their order must follow the Modo enumeration. Training has
// one player and a target of 0.
constexpr DatosModo kModos[] = {
    {"Straight Rail Billiards", 2, 20, 8},
    {"1 Cushion Billiards", 2, 15, 5},
    {"3 Cushion Billiards", 2, 10, 3},
    {"Carom Billiards Training", 1, 0, 0},
};

// The upper bound 3 is the index of the last row of kModos and has to change with it.
const DatosModo& datosModo(std::int32_t modo) {
    if (modo < 0 || modo > 3) throw std::invalid_argument("Unknown carom mode " + std::to_string(modo));
    return kModos[modo];
}

// A free function of the mode number, because the constructor needs the list for its base class
// before the member modo is set.
std::vector<OpcionReglaBillar> descriptoresModo(std::int32_t modo) {
    const DatosModo& datos = datosModo(modo);
    if (modo == ReglasCarambola::ENTRENAMIENTO) return {};
    return {OpcionReglaBillar::entera(TARGET_POINTS, "_3_", "", datos.puntosObjetivo, datos.puntosMinimos, 2147483647)};
}

// The turn options whose choice the state record keeps between shots.
using EstadoCarambola = ReglasCarambola::ReglasEstadoDataCarambola;
// Writing and reading the turn options both go through this table, so the two directions use the
// same option number and field.
constexpr ReglasBillar::OpcionEnEstado<EstadoCarambola> kOpcionesEnEstado[] = {
    {ReglasCarambola::OPCION_REPETIR, &EstadoCarambola::repetirTiro},
};

}  // namespace

// ---- state record ------------------------------------------------------------------------------

ReglasCarambola::ReglasEstadoDataCarambola::ReglasEstadoDataCarambola() { tamano = TAMANO_CARAMBOLA; }

// Sets the points flag for every mode; training gets its 0 afterwards from refrescarConfiguracion.
void ReglasCarambola::ReglasEstadoDataCarambola::reiniciar() {
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 1;
    repetirTiro = 0;
    bolaJugador = {0, 1};
    tacadasEnRincon = 0;
}

// The order is the record's format and must match deserialize: one byte for the repeat flag, two
// for the cue balls and one for the corner count, which together make TAMANO_SERIE_CARAMBOLA.
ByteVector& ReglasCarambola::ReglasEstadoDataCarambola::serialize(ByteVector& out) const {
    ReglasEstadoData::serialize(out);
    writeValue(out, repetirTiro);
    for (std::uint8_t b : bolaJugador) writeValue(out, b);
    return writeValue(out, tacadasEnRincon);
}

ByteCursor& ReglasCarambola::ReglasEstadoDataCarambola::deserialize(ByteCursor& cursor) {
    // Read into a copy so that a bad record leaves this one as it was.
    ReglasEstadoDataCarambola leido(*this);
    // The qualified call reads just the base part, which comes first in the serial form; the four
    // carom bytes follow.
    leido.ReglasEstadoData::deserialize(cursor);
    cursor.require(TAMANO_SERIE_CARAMBOLA);
    leido.repetirTiro = cursor.read<std::uint8_t>();
    for (std::uint8_t& b : leido.bolaJugador) b = cursor.read<std::uint8_t>();
    leido.tacadasEnRincon = cursor.read<std::uint8_t>();
    // These range checks guard later code: bolaJugador is used as an index into contactos, and the
    // corner count goes no higher than 2 in evaluarTiro.
    if (leido.repetirTiro > 1) throw BadRecord("Carom state holds a flag other than 0 or 1");
    for (std::uint8_t b : leido.bolaJugador)
        if (b > 1) throw BadRecord("Carom state gives a player cue ball " + std::to_string(b));
    if (leido.tacadasEnRincon > 2)
        throw BadRecord("Carom state holds " + std::to_string(leido.tacadasEnRincon) + " counts in a corner");
    *this = leido;
    return cursor;
}

// ---- construction --------------------------------------------------------------------------------

ReglasCarambola::ReglasCarambola(std::int32_t modo_)
    : ReglasBillar(&estadoCarambola, datosModo(modo_).nombre, "carom", NUM_BOLAS, datosModo(modo_).jugadores,
                   descriptoresModo(modo_)),
      modo(modo_) {}

ReglasCarambola::~ReglasCarambola() = default;

std::string ReglasCarambola::nombreModo(std::int32_t modo_) { return datosModo(modo_).nombre; }

// ---- rules slots -------------------------------------------------------------------------------------

float ReglasCarambola::getPuntosObjetivo() {
    if (modo == ENTRENAMIENTO) return 0.0f;
    return static_cast<float>(valorOpcion(TARGET_POINTS));
}

// The score reported is the longest run, not the points total: 12 points with a best run of 4 give
// 4. In training side 1 gives -1, as there is only one player.
float ReglasCarambola::getPuntuacion(std::int32_t lado) {
    if (lado < 0 || lado >= numJugadores || lado > 1) return -1.0f;
    return static_cast<float>(estadoCarambola.resultado.registros[static_cast<std::size_t>(lado)].maxRun);
}

bool ReglasCarambola::esPartidaCompetitiva() { return modo != ENTRENAMIENTO; }
bool ReglasCarambola::guardaEstadisticas() { return modo != ENTRENAMIENTO; }
bool ReglasCarambola::flagReglasB() { return true; }

AIPlayer* ReglasCarambola::crearJugadorIA(const std::string& nombre, const std::string& perfil,
                                          const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas) {
    return new AIPlayerCarom3C(nombre, perfil, porras, flechas, this);
}
bool ReglasCarambola::nominarBola(std::int32_t) { return false; }
bool ReglasCarambola::usaNominacionBola() { return false; }
bool ReglasCarambola::permiteMoverBola(std::int32_t) { return false; }
bool ReglasCarambola::nominarTronera(std::int32_t) { return false; }
bool ReglasCarambola::usaNominacionTronera() { return false; }

// The order matters: the reset puts porPuntos at 1, and the refresh then lowers it to 0 in
// training.
void ReglasCarambola::reiniciarEstado() {
    estadoCarambola.reiniciar();
    refrescarConfiguracion();
}

void ReglasCarambola::refrescarConfiguracion() { estadoCarambola.resultado.porPuntos = modo != ENTRENAMIENTO ? 1 : 0; }

std::vector<OpcionReglaBillar> ReglasCarambola::getDescriptoresOpciones() const { return descriptoresModo(modo); }

// The end points are the same as a and b in zonaRincon, so the drawn line and the judged zone must
// be changed together. With W = 142 and L = 284, the (+,+) corner gets a line from (71, 71) to
// (35.5, 142).
void ReglasCarambola::dibujarMarcasMesa() {
    if (modo != LIBRE) return;
    const float W = static_cast<float>(anchoMesa), L = static_cast<float>(largoMesa);
    // One line across each corner, from the side cushion at a quarter of the length to the
    // end cushion at a quarter of the width.
    for (const auto& [sx, sy] : {std::pair{-1.0f, -1.0f}, std::pair{-1.0f, 1.0f}, std::pair{1.0f, 1.0f},
                                 std::pair{1.0f, -1.0f}})
        dibujarLinea(sx * W / 2.0f, sy * L / 4.0f, sx * W / 4.0f, sy * L / 2.0f);
}

void ReglasCarambola::escribirOpcionesTurno() { escribirElegidas(estadoCarambola, kOpcionesEnEstado); }

void ReglasCarambola::leerOpcionesTurno(ReglasEstadoData& destino) const {
    // The option table holds pointers to members of the carom record, so a record of another type
    // can't be filled and is refused.
    auto* carambola = dynamic_cast<ReglasEstadoDataCarambola*>(&destino);
    if (!carambola) throw std::logic_error("Carom rules given a state record of another rule set");
    leerElegidas(*carambola, kOpcionesEnEstado, true);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasCarambola::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataCarambola>(estadoCarambola);
}

void ReglasCarambola::registrarOpcionesTurno() { definirOpcionTurno(OPCION_REPETIR, 1, diccionarioReglas.getText(3)); }

void ReglasCarambola::sortearOrden() {
    // The lag is played with the two cue balls.
    estado->sorteo.bolaSorteo = {0, 1};
}

void ReglasCarambola::actualizarTextoEstado() { textoEstado = diccionarioAyuda.getText(1); }

// The index 1 - saca relies on the side being 0 or 1. In training the opening position is stored
// too, so a repeat has a position to go back to before any shot has been judged.
void ReglasCarambola::prepararSaque(RackBolas& bolas) {
    const std::size_t saca = ladoActual();
    estadoCarambola.bolaJugador[saca] = 0;
    estadoCarambola.bolaJugador[1 - saca] = 1;
    if (modo == ENTRENAMIENTO) bolasGuardadas = bolas;
}

RegistroJugador ReglasCarambola::normalizarRegistroJugador(const RegistroJugador& registro_) {
    RegistroJugador r = registro_;
    r.fouls = 0;
    return r;
}

// The winner is the side at the table at the time of the call. That is why evaluarTiro passes the
// turn before it ends a game lost by a miss.
void ReglasCarambola::finalizarJuego() {
    const std::size_t g = ladoActual();
    estadoCarambola.resultado.ganador = static_cast<std::int32_t>(g);
    registro(g).isRunout = 0;
}

// ---- starting position -------------------------------------------------------------------------

void ReglasCarambola::colocarCarambola(RackBolas& bolas, std::int32_t c) {
    const double L = largoMesa, W = anchoMesa;
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        Bola& b = bolas.balls[i];
        b.detener();
        b.atRest = true;
        b.pocketed = false;
        b.falling = false;
        b.offTable = false;
        b.limpiarEstadoContacto();
        const auto n = static_cast<std::int32_t>(i);
        // The tests run from special to general: the red, then the breaking ball c, then the
        // remaining cue ball; any ball numbered above 2 goes to the centre. With W = 142, L = 284
        // and c = 0, ball 0 stands at (17.75, -71), ball 1 at (0, -71) and the red at (0, 71).
        if (n == BOLA_ROJA)
            b.position = Vector3d(0.0, L / 4.0, 0.0);
        else if (n == c)
            b.position = Vector3d(W / 8.0, -L / 4.0, 0.0);
        else if (n < BOLA_ROJA)
            b.position = Vector3d(0.0, -L / 4.0, 0.0);
        else
            b.position = Vector3d(0.0, 0.0, 0.0);
    }
}

void ReglasCarambola::colocarBolas(RackBolas& bolas) {
    if (bolas.balls.size() < static_cast<std::size_t>(NUM_BOLAS))
        throw std::runtime_error("Carom needs a ball set of three balls");
    auto& e = estadoCarambola;
    // Values outside 0 and 1 are pulled to the nearest side, so a negative one picks side 0 and
    // the index stays inside bolaJugador.
    const std::size_t saca = std::clamp<std::int32_t>(e.jugadorAnterior, 0, 1);
    e.bolaJugador[saca] = 0;
    e.bolaJugador[1 - saca] = 1;
    fijarBlanca(bolas, e.bolaJugador[ladoActual()]);
    colocarCarambola(bolas, e.bolaJugador[saca]);
}

// Collects the positions of the two object balls, then tests them against the triangle cut off at
// each corner. One ball in each of two different corners gives 0, since both must lie in the same
// triangle.
std::int32_t ReglasCarambola::zonaRincon(const RackBolas& bolas, std::int32_t bolaBlanca) const {
    if (modo != LIBRE || bolas.balls.size() < static_cast<std::size_t>(NUM_BOLAS)) return 0;
    const double W = anchoMesa, L = largoMesa;
    std::array<Vector3d, 2> objeto;
    std::size_t k = 0;
    for (std::int32_t i = 0; i < NUM_BOLAS && k < 2; ++i)
        if (i != bolaBlanca) objeto[k++] = bolas.balls[static_cast<std::size_t>(i)].position;
    if (k < 2) return 0;
    for (std::int32_t zona = 1; zona <= 4; ++zona) {
        // Zones 1 to 4 go round the corners: (-,-), (-,+), (+,+), (+,-).
        const double sx = zona <= 2 ? -1.0 : 1.0;
        const double sy = (zona == 1 || zona == 4) ? -1.0 : 1.0;
        const Vector3d a(sx * W / 2.0, sy * L / 4.0, 0.0), b(sx * W / 4.0, sy * L / 2.0, 0.0),
            c(sx * W / 2.0, sy * L / 2.0, 0.0);
        // The height is dropped so that the test is made in the plane of the table.
        const auto dentro = [&](const Vector3d& p) { return pointInTriangle(a, b, c, Vector3d(p.x, p.y, 0.0)); };
        if (dentro(objeto[0]) && dentro(objeto[1])) return zona;
    }
    return 0;
}

// Zone 1 gives cushions 2 and 3, zone 3 gives 4 and 1; the modulo wraps the numbers round the
// table.
std::array<std::int32_t, 2> ReglasCarambola::bandasDeZona(std::int32_t zona) {
    return {(zona % 4) + 1, ((zona + 1) % 4) + 1};
}

// ---- the shot -------------------------------------------------------------------------------------

void ReglasCarambola::reiniciarDatosTiro(RackBolas& bolas) {
    // The saved training position and cue are left alone here, because a repeat needs them after
    // this reset.
    primerContacto = {-1, -1};
    numContactos = 0;
    numBandas = 0;
    bolaFuera = {};
    contactos = {};
    bandasTocadas = {};
    estadoCarambola.repetirTiro = 0;
    if (modo == ENTRENAMIENTO) {
        for (Bola& b : bolas.balls) {
            b.hasPlacementArea = true;
            b.setPlacementArea(&zonaMesa);
        }
    }
}

// Adds to the per-shot tables without clearing them. The events must come in the order they
// happened, since the first contact and the cushion count depend on what was recorded before.
void ReglasCarambola::registrarEventos(const std::vector<EventoTurno>& eventos) {
    const std::int32_t k = estadoCarambola.bolaJugador[ladoActual()];
    const auto valida = [](std::int32_t b) { return b >= 0 && b < NUM_BOLAS; };
    for (const EventoTurno& evento : eventos) {
        switch (evento.tipo()) {
            case EV_CHOQUE_BOLAS: {
                const std::int32_t a = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
                // Ball numbers index the tables below, so events with a number outside 0 to 2, or
                // a ball paired with itself, are dropped.
                if (!valida(a) || !valida(b) || a == b) break;
                // The pair is kept in the order the event gives it, so evaluarTiro has to test
                // both orders.
                if (numContactos == 0) primerContacto = {a, b};
                ++numContactos;
                // Both directions are marked, so tocaron gives the same answer whichever ball is
                // named first.
                contactos[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = 1;
                contactos[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = 1;
                break;
            }
            case EV_CHOQUE_BANDA: {
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::ChoqueBanda::bola);
                const std::int32_t banda = evento.leer<std::int32_t>(EventoTurno::ChoqueBanda::banda);
                if (!valida(b)) break;
                // The bound keeps the shift inside the 32-bit mask. The mask is kept for every
                // ball because the corner rule asks which cushions the object balls reached.
                if (banda >= 0 && banda < 32) bandasTocadas[static_cast<std::size_t>(b)] |= 1u << banda;
                // Only the shooter's cue ball adds to numBandas, and each hit counts, even on the
                // same cushion. In three-cushion, ball 1, two cushions, then ball 2 leaves the
                // count at 2 and gives no point; a third cushion after ball 2 comes too late.
                if (b != k) break;
                // One-cushion and three-cushion count the cushions before the second object ball.
                if (modo == LIBRE || ((modo == UNA_BANDA || modo == TRES_BANDAS) && !tocoAmbas(k))) ++numBandas;
                break;
            }
            case EV_BOLA_FUERAMESA: {
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola);
                if (valida(b)) bolaFuera[static_cast<std::size_t>(b)] = 1;
                break;
            }
            case EV_GOLPE_TACO:
                ++registro(ladoActual()).shotsMade;
                break;
            case EV_TIEMPO_AGOTADO:
                estado->tiempoAgotado = 1;
                break;
            case EV_DATOS_TACO:
                if (modo == ENTRENAMIENTO) {
                    // An event that yields no shot data leaves the previously saved cue in place.
                    if (auto tiro = tiroDeEvento(evento)) tiroGuardado = std::move(tiro);
                }
                break;
            default:
                break;
        }
    }
}

// Judges the shot in a fixed order: re-spotting, point, corner rule, score, end of game, change of
// turn. Later steps rely on fallo, punto and the updated score from earlier ones.
void ReglasCarambola::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas& bolasAlGolpe,
                                  const RackBolas&) {
    auto& e = estadoCarambola;
    auto& resultado = e.resultado;
    const std::size_t s = ladoActual();
    // With one player this is the shooter himself, so in training the turn passes back to the same
    // side.
    const std::size_t n = (s + 1) % static_cast<std::size_t>(numJugadores);
    const std::int32_t k = e.bolaJugador[s];
    const bool entrenamiento = modo == ENTRENAMIENTO;
    // Training offers no TARGET_POINTS option, so the value is not asked for there.
    const std::int32_t T = entrenamiento ? 0 : valorOpcion(TARGET_POINTS);

    // 1 and 2. Training: the player may play the last shot again from the same position.
    if (entrenamiento) activarOpcionTurno(OPCION_REPETIR);
    // Returns before the score, turn and break flag are touched, so a repeat is not judged as a
    // shot. The size comparison keeps an empty or different saved set from replacing the balls on
    // the table.
    if (e.repetirTiro) {
        if (bolasGuardadas.balls.size() == bolas.balls.size()) bolas = bolasGuardadas;
        if (tiroGuardado) setTiroGuardado(*tiroGuardado);
        return;
    }

    // 3.
    if (e.saque) {
        // Step 11 counts a turn only for an incoming player, so the breaker's first turn has to be
        // counted here.
        ++registro(s).turns;
        registro(s).breakGame = 1;
    }
    // 4. A ball off the table: no count (without adding to the foul statistic).
    if (std::any_of(bolaFuera.begin(), bolaFuera.end(), [](std::uint8_t f) { return f != 0; })) {
        // Remembered before the flag is set, so that bolaEnManoCocina keeps the value left by an
        // earlier foul in the same shot.
        const bool yaHabiaFalta = e.falta != 0;
        e.textoFalta = FALTA_CARAMBOLA;
        e.falta = 1;
        if (!yaHabiaFalta) e.bolaEnManoCocina = 0;
        reponerFueraMesa(bolas, n);
    }
    // 5 and 6.
    bool fallo = e.falta != 0;
    const std::int32_t zona = zonaRincon(bolas, k);

    // 7. The point.
    bool punto = false;
    if (e.saque) {
        // On the break the first contact must be between cue ball 0, which the breaker holds, and
        // the red; ball 0 must also touch ball 1. Hitting ball 1 first gives no point even if both
        // are touched.
        const bool empiezaEnRoja = (primerContacto[0] == 0 && primerContacto[1] == BOLA_ROJA) ||
                                   (primerContacto[0] == BOLA_ROJA && primerContacto[1] == 0);
        punto = empiezaEnRoja && tocaron(0, 1);
    } else {
        punto = tocoAmbas(k);
    }
    // The cushion demand comes on top of the contacts and applies to the break too.
    if (modo == UNA_BANDA) punto = punto && numBandas >= 1;
    if (modo == TRES_BANDAS) punto = punto && numBandas >= 3;
    if (entrenamiento) punto = false;

    // 8. Straight rail: at most two counts in a row with both object balls in one corner.
    if (zona != 0 && !fallo) {
        const std::int32_t zonaAntes = zonaRincon(bolasAlGolpe, k);
        bool bandaDeZona = false;
        if (zonaAntes != 0) {
            // Looks for an object ball that reached a cushion bounding the corner it started from;
            // the shooter's own ball does not count.
            for (std::int32_t banda : bandasDeZona(zonaAntes))
                for (std::int32_t b = 0; b < NUM_BOLAS; ++b)
                    if (b != k && (bandasTocadas[static_cast<std::size_t>(b)] & (1u << banda))) bandaDeZona = true;
        }
        // The count starts afresh at 1 when the balls have just entered a corner or one of them
        // was driven to a bounding cushion. Hence a count left over after the balls leave a corner
        // does no harm: the next entry has zonaAntes == 0.
        if (zonaAntes == 0 || bandaDeZona) {
            // Trace: entering the corner gives 1 and a further point without a cushion gives 2.
            // The next shot that leaves both balls there without a cushion is a foul, whether or
            // not it made its contacts.
            e.tacadasEnRincon = 1;
        } else if (e.tacadasEnRincon >= 2) {
            registrarFalta(true, FALTA_CARAMBOLA);
            fallo = true;
            e.tacadasEnRincon = 1;
        } else {
            e.tacadasEnRincon = punto ? static_cast<std::uint8_t>(e.tacadasEnRincon + 1) : 1;
        }
    }

    // 9.
    if (!e.falta && punto) {
        ++resultado.puntos[s];
        RegistroJugador& r = registro(s);
        ++r.serieActual;
        r.maxRun = std::max(r.maxRun, r.serieActual);
    } else {
        // Anything but a clean point ends the inning, including every judged training shot, as
        // punto is false there.
        fallo = true;
    }

    // 10. The end of the game.
    bool fin = false;
    bool igualar = false;
    if (!entrenamiento) {
        const std::int32_t ps = resultado.puntos[s], pn = resultado.puntos[n];
        if (juegosPorSet != 1) {
            // Points go up one at a time, so the target is met exactly; here the game ends at
            // once, without equal innings.
            fin = ps == T;
        } else if (ps >= T || pn >= T) {
            // Equal innings: the player who did not break gets his last inning.
            const std::int32_t ts = registro(s).turns, tn = registro(n).turns;
            // With T = 10, a breaker reaching 10 in turn 5 while the opponent has had 4 hands over
            // the table for the last inning. If the opponent also reaches 10, ts == tn and pn ==
            // T, so play goes on from a new starting position. From then on each miss by the side
            // with more turns, or at a level score with equal turns, gives the other side its
            // inning.
            igualar = (!fallo && ps == T && (ts != tn || pn == T)) ||
                      (fallo && ((ps >= T && ts > tn) || (ps == pn && ts == tn)));
            // Without an extra inning, a miss loses if the shooter is behind: 7 against 10 ends
            // the game. A point wins only with the lead and equal turns, so 11 against 10 at 6
            // turns each ends it, while at 6 turns to 5 play goes on.
            if (igualar)
                colocarCarambola(bolas, e.bolaJugador[n]);
            else if (fallo)
                fin = ps < pn;
            else
                fin = ps > pn && ts == tn;
        }
    }

    // 11. A miss (or the last inning): the other player comes to the table.
    if (fallo || igualar) {
        // s and n were fixed before the turn passes, so below they still mean the player who shot
        // and the one coming in.
        pasarTurno();
        registro(s).serieActual = 0;
        fijarBlanca(bolas, e.bolaJugador[n]);
        // The corner is looked at again from the incoming player's cue ball, as his object balls
        // are a different pair. If they already lie in one corner, his count starts at 1.
        e.tacadasEnRincon = zonaRincon(bolas, e.bolaJugador[n]) != 0 ? 1 : 0;
        // No turn is counted for a player who comes to the table only because the game is over.
        if (!fin) ++registro(n).turns;
    }
    // 12.
    if (fin) finalizarPartida();
    // 13.
    e.saque = 0;
    // Saves the position before this shot, not the one after it. A repeat returns earlier and
    // leaves it unchanged, so the same position can be restored again.
    if (entrenamiento) bolasGuardadas = bolasAlGolpe;
}

// Uses the incoming player's cue ball, because the spots depend on who shoots next. Straight rail
// and one-cushion set up the whole starting position; otherwise only the balls that left the table
// are moved.
void ReglasCarambola::reponerFueraMesa(RackBolas& bolas, std::size_t lado) {
    const std::int32_t c = estadoCarambola.bolaJugador[lado];
    if (modo == LIBRE || modo == UNA_BANDA) {
        colocarCarambola(bolas, c);
        return;
    }
    const double L = largoMesa;
    // Each ball has a spot of its own: the incoming cue ball at -L/4, the red at L/4 and the other
    // cue ball in the centre.
    const auto puntoDe = [&](std::int32_t b) {
        if (b == c) return Vector3d(0.0, -L / 4.0, 0.0);
        if (b == BOLA_ROJA) return Vector3d(0.0, L / 4.0, 0.0);
        return Vector3d(0.0, 0.0, 0.0);
    };
    const std::size_t total = std::min<std::size_t>(bolas.balls.size(), static_cast<std::size_t>(NUM_BOLAS));
    for (std::size_t i = 0; i < total; ++i) {
        if (!bolaFuera[i]) continue;
        Bola& bola = bolas.balls[i];
        Vector3d punto = puntoDe(static_cast<std::int32_t>(i));
        // A spot taken by another ball: take the spot of the ball that covers it. Three balls
        // have three spots, so a free one is found within as many steps.
        for (std::size_t paso = 0; paso < total; ++paso) {
            std::int32_t ocupante = -1;
            for (std::size_t j = 0; j < bolas.balls.size(); ++j) {
                const Bola& otra = bolas.balls[j];
                // A ball for which estaEnJuego is false does not block a spot.
                if (j == i || !otra.estaEnJuego()) continue;
                const double dx = otra.position.x - punto.x, dy = otra.position.y - punto.y;
                // Balls overlap when their centres are closer than the sum of the radii; exact
                // touching counts as free.
                if (std::sqrt(dx * dx + dy * dy) < bola.radius + otra.radius) {
                    ocupante = static_cast<std::int32_t>(j);
                    break;
                }
            }
            if (ocupante < 0) break;
            // With L = 284, if ball 1 belongs in the centre but the red lies there, ball 1 tries
            // the red's spot at (0, 71) next.
            punto = puntoDe(ocupante);
        }
        bola.detener();
        bola.atRest = true;
        bola.offTable = false;
        bola.pocketed = false;
        bola.falling = false;
        bola.position = punto;
    }
}

// ---- helpers -----------------------------------------------------------------------------------------

void ReglasCarambola::fijarBlanca(RackBolas& bolas, std::int32_t bola) {
    if (bola >= 0 && static_cast<std::size_t>(bola) < bolas.balls.size())
        bolas.cueBallIndex = static_cast<std::uint32_t>(bola);
}

bool ReglasCarambola::tocaron(std::int32_t a, std::int32_t b) const {
    return contactos[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] != 0;
}

// Ball k is skipped because its own entry in contactos is never set. registrarEventos calls this
// in mid-shot, when it reflects only the contacts so far.
bool ReglasCarambola::tocoAmbas(std::int32_t k) const {
    bool ambas = true;
    for (std::int32_t b = 0; b < NUM_BOLAS; ++b)
        if (b != k && !tocaron(k, b)) ambas = false;
    return ambas;
}
