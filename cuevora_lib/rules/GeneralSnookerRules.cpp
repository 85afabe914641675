/*
 * Holds the referee logic of a snooker frame: the state record and its serial form, the rack and
 * ball spots, nomination, snooker and free ball tests, fouls, scoring and the spoken and drawn
 * output. For each shot reiniciarDatosTiro clears the shot data, registrarEventos fills it from
 * the event list, and evaluarTiro then turns it into fouls, points, re-spotted balls, the next
 * ball on and the options of the next turn. These steps share estadoSnooker_, where enMesa and
 * rojasEnMesa mirror the ball set and must be refreshed after balls move. Reds are balls 1 to 15,
 * the colours 16 to 21, and -1 stands for no ball.
 */
#include "rules/GeneralSnookerRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ProcessGenerators.h"
#include "foundation/RandomGeneratorUInt.h"
#include "physics/AreaSemiCirculo.h"
#include "physics/Bola.h"
#include "physics/ClearPath.h"
#include "physics/RackBolas.h"
#include "platform/CRand.h"
#include "players/ResultadoPartido.h"
#include "rules/AudienceSnooker.h"
#include "rules/BilliardsEventsContext.h"
#include "rules/LocucionesReglas.h"

namespace {

bool esBandera(std::uint8_t v) { return v <= 1; }
bool esNumeroBola(std::int32_t n) { return n >= 1 && n <= GeneralSnookerRules::NEGRA; }

// Squared distance, so callers compare it with the square of a limit and need no square root.
double distancia2(const Vector3d& a, const Vector3d& b) {
    const Vector3d d = a - b;
    return d.dot(d);
}

// The ball of the set with index `n` when the set holds it.
const Bola* bolaN(const RackBolas& bolas, std::int32_t n) {
    // The sign is tested before the cast, because a negative number cast to size_t would become a
    // huge index. Callers use the null result for a ball the set does not hold.
    if (n < 0 || static_cast<std::size_t>(n) >= bolas.balls.size()) return nullptr;
    return &bolas.balls[static_cast<std::size_t>(n)];
}

bool enJuego(const RackBolas& bolas, std::int32_t n) {
    const Bola* b = bolaN(bolas, n);
    return b && b->estaEnJuego();
}

std::size_t indiceBlanca(const RackBolas& bolas) {
    // The cue ball is found through the index the set carries, and a bad index throws here before
    // it can be used to read the array.
    if (bolas.cueBallIndex >= bolas.balls.size())
        throw std::invalid_argument("The ball set has no cue ball at index " + std::to_string(bolas.cueBallIndex));
    return bolas.cueBallIndex;
}

void comprobarJuegoSnooker(const RackBolas& bolas) {
    // Once this passes, the evaluation code may index balls 0 to 21 directly, which it does in
    // many places without a further test.
    if (bolas.balls.size() < static_cast<std::size_t>(GeneralSnookerRules::NUM_BOLAS))
        throw std::invalid_argument("A snooker shot needs the 22 balls of a snooker set");
    indiceBlanca(bolas);
}

constexpr OverlaySnooker::Color kColorTexto{0.9f, 0.9f, 0.9f, 0.9f};
constexpr OverlaySnooker::Color kColorRojo{0.9f, 0.0f, 0.0f, 0.9f};

// The turn options whose choice the state record keeps between shots.
using EstadoSnooker = GeneralSnookerRules::ReglasEstadoDataSnooker;
// Pairs each turn option with its field in the state record, and serves both the writing and the
// reading direction. A new option of this kind needs an entry here as well as its registration in
// registrarOpcionesTurno and its reset in reiniciarDatosTiro.
constexpr ReglasBillar::OpcionEnEstado<EstadoSnooker> kOpcionesEnEstado[] = {
    {GeneralSnookerRules::OPCION_REPETIR, &EstadoSnooker::opcionRepetir},
    {GeneralSnookerRules::OPCION_REPONER, &EstadoSnooker::opcionReponer},
    {GeneralSnookerRules::OPCION_TERMINAR, &EstadoSnooker::opcionTerminar},
};

}  // namespace

// The position in this array is the id under which cargarGfx stores a call and encolarLlamada
// looks it up, so the order has to agree with the LLAMADA_ constants.
const std::array<const char*, 8> GeneralSnookerRules::ARCHIVOS_LLAMADAS = {
    "foul_and_miss.ogg", "freeball.ogg",   "touching_ball.ogg", "frame.ogg",
    "concede_frame.ogg", "concede_frame_match.ogg", "frame_win.ogg", "match_win.ogg",
};

// ---- the state record ---------------------------------------------------------------------

GeneralSnookerRules::ReglasEstadoDataSnooker::ReglasEstadoDataSnooker() {
    enMesa.fill(1);
    tamano = TAMANO_ESTADO;
}

void GeneralSnookerRules::ReglasEstadoDataSnooker::reiniciarSnooker() {
    // The base part is reset first, then the snooker values are laid over it, such as porPuntos,
    // which marks the result as decided by points.
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 1;
    rojasEnMesa = 15;
    bolaEnJuego = 1;
    colorLibre = 0;
    bolaLibre.reiniciar();
    enMesa.fill(1);
    opcionRepetir = 0;
    opcionReponer = 0;
    opcionTerminar = 0;
    blancaEnD = 0;
    snookerDetrasPermitido = 1;
    fallosSeguidos = {0, 0};
    reposiciones = {0, 0};
    // Holds what the opponent's choice to replace the balls must bring back: the free-colour flag,
    // the ball on and the nominated ball, in that order.
    estadoAntesDelFallo = {0, 1, 1};
    // Per side, slot 0 counts the reds of the current break and slots 1 to 6 count yellow to
    // black, so a colour's slot is its number minus 15: blue, ball 19, is slot 4.
    for (auto& lado : bolasTacada) lado.fill(0);
    bolaPegada = -1;
    faltaTiempoAnterior = 0;
}

// Writes the base part, then the snooker fields, then the embedded free ball. There are no field
// tags, so deserialize has to read the same fields with the same widths in the same order, and a
// new field also changes TAMANO_SERIE_PROPIO.
ByteVector& GeneralSnookerRules::ReglasEstadoDataSnooker::serialize(ByteVector& out) const {
    ReglasEstadoData::serialize(out);
    writeValue<std::uint8_t>(out, rojasEnMesa);
    writeValue<std::int8_t>(out, bolaEnJuego);
    writeValue<std::uint8_t>(out, colorLibre);
    writeBytes(out, enMesa.data(), enMesa.size());
    writeValue<std::uint8_t>(out, opcionRepetir);
    writeValue<std::uint8_t>(out, opcionReponer);
    writeValue<std::uint8_t>(out, opcionTerminar);
    // The serial order puts snookerDetrasPermitido before blancaEnD.
    writeValue<std::uint8_t>(out, snookerDetrasPermitido);
    writeValue<std::uint8_t>(out, blancaEnD);
    writeBytes(out, fallosSeguidos.data(), fallosSeguidos.size());
    for (std::uint16_t r : reposiciones) writeValue<std::uint16_t>(out, r);
    writeBytes(out, estadoAntesDelFallo.data(), estadoAntesDelFallo.size());
    for (const auto& lado : bolasTacada) writeBytes(out, lado.data(), lado.size());
    writeValue<std::int8_t>(out, bolaPegada);
    writeValue<std::uint8_t>(out, faltaTiempoAnterior);
    return serializeEmbedded(out, bolaLibre);
}

ByteCursor& GeneralSnookerRules::ReglasEstadoDataSnooker::deserialize(ByteCursor& cursor) {
    // Reading goes into a copy that replaces this record only after every check has passed. A
    // BadRecord thrown half way therefore leaves the state in use as it was, though the cursor has
    // already moved.
    ReglasEstadoDataSnooker leido(*this);
    leido.ReglasEstadoData::deserialize(cursor);
    cursor.require(TAMANO_SERIE_PROPIO);
    leido.rojasEnMesa = cursor.read<std::uint8_t>();
    leido.bolaEnJuego = cursor.read<std::int8_t>();
    leido.colorLibre = cursor.read<std::uint8_t>();
    cursor.readBytes(leido.enMesa.data(), leido.enMesa.size());
    leido.opcionRepetir = cursor.read<std::uint8_t>();
    leido.opcionReponer = cursor.read<std::uint8_t>();
    leido.opcionTerminar = cursor.read<std::uint8_t>();
    leido.snookerDetrasPermitido = cursor.read<std::uint8_t>();
    leido.blancaEnD = cursor.read<std::uint8_t>();
    cursor.readBytes(leido.fallosSeguidos.data(), leido.fallosSeguidos.size());
    for (std::uint16_t& r : leido.reposiciones) r = cursor.read<std::uint16_t>();
    cursor.readBytes(leido.estadoAntesDelFallo.data(), leido.estadoAntesDelFallo.size());
    for (auto& lado : leido.bolasTacada) cursor.readBytes(lado.data(), lado.size());
    leido.bolaPegada = cursor.read<std::int8_t>();
    leido.faltaTiempoAnterior = cursor.read<std::uint8_t>();
    deserializeEmbedded(cursor, leido.bolaLibre);

    // Values that no writer of ours writes: refused, so that a forged record never indexes
    // past the ball arrays or names a ball the set does not have.
    if (leido.rojasEnMesa > MAX_ROJAS) throw BadRecord("Snooker state holds too many reds");
    if (!esNumeroBola(leido.bolaEnJuego)) throw BadRecord("Snooker state holds an invalid ball on");
    if (leido.bolaPegada != -1 && !esNumeroBola(leido.bolaPegada))
        throw BadRecord("Snooker state holds an invalid touching ball");
    bool banderas = esBandera(leido.colorLibre) && esBandera(leido.opcionRepetir) &&
                    esBandera(leido.opcionReponer) && esBandera(leido.opcionTerminar) &&
                    esBandera(leido.snookerDetrasPermitido) && esBandera(leido.blancaEnD) &&
                    esBandera(leido.faltaTiempoAnterior) && esBandera(leido.estadoAntesDelFallo[0]);
    for (std::uint8_t v : leido.enMesa) banderas = banderas && esBandera(v);
    if (!banderas) throw BadRecord("Snooker state holds a flag other than 0 and 1");
    // The saved nomination is stored as an unsigned byte, so -1 is written as 255. The cast back
    // to int8_t turns 255 into -1 again, which must happen before the range test.
    const auto nominadaGuardada = static_cast<std::int8_t>(leido.estadoAntesDelFallo[2]);
    if (!esNumeroBola(leido.estadoAntesDelFallo[1]) || (nominadaGuardada != -1 && !esNumeroBola(nominadaGuardada)))
        throw BadRecord("Snooker state holds an invalid saved ball on");
    for (const auto& lado : leido.bolasTacada)
        for (std::uint8_t n : lado)
            if (n > NUM_BOLAS) throw BadRecord("Snooker state holds an impossible break");
    *this = leido;
    return cursor;
}

// ---- construction and options ---------------------------------------------------------------

std::vector<OpcionReglaBillar> GeneralSnookerRules::opcionesSnooker(const std::vector<OpcionReglaBillar>& extra,
                                                                     const std::vector<std::string>& ocultas) {
    // Builds the option list afresh: the miss levels, the limit on replacements, then the extra
    // options of the derived rule set. Only the amateur level starts switched on. It works from
    // its arguments alone, because the constructor calls it before the members that keep those
    // lists exist.
    std::vector<OpcionReglaBillar> lista = {
        OpcionReglaBillar::booleana(MISS_LEVEL_ROOKIE, "Miss - Rookie", "", 0, 1),
        OpcionReglaBillar::booleana(MISS_LEVEL_AMATEUR, "Miss - Amateur", "", 1, 1),
        OpcionReglaBillar::booleana(MISS_LEVEL_PRO, "Miss - Pro", "", 0, 1),
        OpcionReglaBillar::booleana(MISS_LEVEL_WC, "Miss - World Class", "", 0, 1),
        OpcionReglaBillar::booleana(MISS_LEVEL_RATING, "Miss - Rating based", "", 0, 1),
    };
    lista.push_back(OpcionReglaBillar::entera(MAX_REPLACES, "_50_", "_51_", 100, 0, 100));
    lista.insert(lista.end(), extra.begin(), extra.end());
    // A hidden option stays in the list with its default value; it only stops being customizable
    // by the user, so code that reads the option still finds it.
    for (OpcionReglaBillar& o : lista)
        if (std::find(ocultas.begin(), ocultas.end(), o.name) != ocultas.end()) o.userCustomizable = 0;
    return lista;
}

GeneralSnookerRules::GeneralSnookerRules(const std::string& familia, const std::string& nombre,
                                         const std::vector<OpcionReglaBillar>& extra,
                                         const std::vector<std::string>& ocultas)
    : ReglasBillar(&estadoSnooker_, nombre, familia, NUM_BOLAS, 2, opcionesSnooker(extra, ocultas)),
      opcionesExtra_(extra), opcionesOcultas_(ocultas) {
    // The base class is constructed before estadoSnooker_, so the base only receives its address
    // and the record gets its starting values here, once it exists.
    estadoSnooker_.bolaLibre.reiniciar();
    estadoSnooker_.reiniciarSnooker();
    estadoSnooker_.tamano = TAMANO_ESTADO;
}

GeneralSnookerRules::~GeneralSnookerRules() = default;

std::vector<OpcionReglaBillar> GeneralSnookerRules::getDescriptoresOpciones() const {
    return opcionesSnooker(opcionesExtra_, opcionesOcultas_);
}

// ---- values ---------------------------------------------------------------------------------

std::int32_t GeneralSnookerRules::valorBola(std::int32_t n) {
    // A colour's value follows from its number: yellow, ball 16, gives 2 and black, ball 21, gives
    // 7. The cue ball and numbers outside the set give 0, so they never raise a foul by
    // themselves.
    if (esRoja(n)) return 1;
    if (esColor(n)) return n - 14;
    return 0;
}

std::int32_t GeneralSnookerRules::valorBolaEnJuego() const {
    // With a free ball in force, the value is that of the ball it replaces and not of the ball
    // nominated. If pink is nominated as a free ball for a red, the ball on is worth 1, not 6.
    const auto& e = estadoSnooker_;
    return e.bolaLibre.activa ? valorBola(e.bolaLibre.bolaSustituida) : valorBola(e.bolaNominada);
}

bool GeneralSnookerRules::mismaClase(std::int32_t a, std::int32_t b) const { return esRoja(a) == esRoja(b); }

std::int32_t GeneralSnookerRules::puntosRestantes() const {
    const auto& e = estadoSnooker_;
    std::int32_t puntos = 0;
    // Counts what can still be scored if each red is followed by a black and the colours are then
    // cleared. A full table gives 15 * 8 + 27 = 147. After the first red it is 14 * 8 + 27 + 7 =
    // 146, where the last 7 is the black that may follow the red just potted.
    for (std::int32_t c = AMARILLA; c <= NEGRA; ++c)
        if (e.enMesa[static_cast<std::size_t>(c)]) puntos += valorBola(c);
    puntos += 8 * e.rojasEnMesa;
    if (e.colorLibre) puntos += 7;
    return puntos;
}

// ---- slots ----------------------------------------------------------------------------------

bool GeneralSnookerRules::cargarGfx(bool, const std::vector<std::string>&) {
    // The head-up font and ball material belong to the renderer; the rule set keeps the font
    // size and the referee calls, which it queues itself.
    tamanoFuenteHUD_ = static_cast<std::int32_t>(13.0f * escalaHUD);
    // The map is rebuilt from the bank on each load, so loading twice leaves no stale entries.
    // While it is empty, encolarLlamada stays silent.
    llamadas_.clear();
    for (std::size_t id = 0; id < ARCHIVOS_LLAMADAS.size(); ++id)
        llamadas_[static_cast<std::int32_t>(id)] = getLocucionReglas(ARCHIVOS_LLAMADAS[id]);
    return true;
}

bool GeneralSnookerRules::descargarGfx() {
    llamadas_.clear();
    return true;
}

float GeneralSnookerRules::getPuntuacion(std::int32_t lado) {
    // A side other than 0 and 1 gets -1. For a valid side the figure returned is the highest break
    // of the frame, not its points.
    if (lado < 0 || lado > 1) return -1.0f;
    const std::int32_t serie = estadoSnooker_.resultado.registros[static_cast<std::size_t>(lado)].maxRun;
    return static_cast<float>(static_cast<std::uint32_t>(serie));
}

void GeneralSnookerRules::reiniciarEstado() {
    estadoSnooker_.reiniciarSnooker();
    refrescarConfiguracion();
}

ReglasBillar::ZonaBolaEnMano GeneralSnookerRules::getZonaBolaEnMano(const Vector3d& tamano) {
    return zonaSnooker(tamano);
}

void GeneralSnookerRules::cambiarEscalaHUD(float escala) {
    escalaHUD = escala;
    tamanoFuenteHUD_ = static_cast<std::int32_t>(escala * 13.0f);
}

void GeneralSnookerRules::escribirOpcionesTurno() { escribirElegidas(estadoSnooker_, kOpcionesEnEstado); }

void GeneralSnookerRules::leerOpcionesTurno(ReglasEstadoData& destino) const {
    // A record of another type is left untouched, since it has no fields for these options.
    auto* e = dynamic_cast<ReglasEstadoDataSnooker*>(&destino);
    if (e) leerElegidas(*e, kOpcionesEnEstado, true);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> GeneralSnookerRules::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataSnooker>(estadoSnooker_);
}

void GeneralSnookerRules::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_REPETIR, 1, diccionarioReglas.getText(11));
    definirOpcionTurno(OPCION_REPONER, 1, diccionarioReglas.getText(13));
    definirOpcionTurno(OPCION_TERMINAR, 1, diccionarioReglas.getText(18));
}

RegistroJugador GeneralSnookerRules::normalizarRegistroJugador(const RegistroJugador&) {
    // Byte 13 of the record counts the snookers a side lays.
    RegistroJugador r{};
    r.ballsPocketed = 0;
    r.reservado = 0;
    return r;
}

void GeneralSnookerRules::resolverTurno(RackBolas&) { estadoSnooker_.bolaObjetivo = estadoSnooker_.bolaEnJuego; }

void GeneralSnookerRules::colocarBolas(RackBolas& bolas) { colocarBolasSnooker(bolas, MAX_ROJAS); }

void GeneralSnookerRules::actualizarTextoEstado() {
    const auto& e = estadoSnooker_;
    // Every red shares text 4, while the colours use the texts from 6 for yellow (16 - 10) to 11
    // for black (21 - 10).
    const auto nombreBola = [this](std::int32_t n) {
        return esRoja(n) ? diccionarioAyuda.getText(4) : diccionarioAyuda.getText(n - 10);
    };
    // The order of these tests matters, because several can hold at once. The break-off hides the
    // rest, a free ball comes before the plain ball on, and a single colour is named only when no
    // reds are left and the choice of colour is not free.
    if (e.saque) {
        textoEstado = diccionarioAyuda.getText(1);
    } else if (e.bolaLibre.activa) {
        textoEstado = diccionarioAyuda.getTextWithArgs(12, {nombreBola(e.bolaLibre.bolaSustituida)});
    } else if (esRoja(e.bolaEnJuego)) {
        textoEstado = diccionarioAyuda.getTextWithArgs(2, {diccionarioAyuda.getText(4)});
    } else if (e.rojasEnMesa == 0 && !e.colorLibre) {
        textoEstado = diccionarioAyuda.getTextWithArgs(5, {nombreBola(e.bolaEnJuego)});
    } else {
        textoEstado = diccionarioAyuda.getTextWithArgs(2, {diccionarioAyuda.getText(3)});
    }
}

void GeneralSnookerRules::reiniciarDatosTiro(RackBolas&) {
    // registrarEventos only adds to these fields and never clears them, so this has to run before
    // the events of a new shot are recorded. Otherwise a ball potted earlier would count again,
    // and a contact count above 0 would keep the new first ball from being stored.
    embocadas.fill(0);
    fueraMesa.fill(0);
    numFueraMesa = 0;
    primeraBola = -1;
    contactos = 0;
    saltoSobreBola = 0;
    jugadaHaciaFuera = 0;
    bolaEnJuegoAlGolpe = -1;
    siguienteJugadorForzado = -1;
    direccionTaco = Vector3d();
    estadoSnooker_.opcionRepetir = 0;
    estadoSnooker_.opcionReponer = 0;
    estadoSnooker_.opcionTerminar = 0;
}

// The object is created with new and no pointer to it is kept here, so the caller takes it over.
AudienceBehaviour* GeneralSnookerRules::crearPublico() { return new AudienceSnooker(this); }

// ---- nomination -----------------------------------------------------------------------------

bool GeneralSnookerRules::nominarBola(std::int32_t n) {
    auto& e = estadoSnooker_;
    // A ball that is off the table can't be nominated. This relies on enMesa being up to date,
    // which refrescarEnMesa sees to after balls are put back.
    if (!esNumeroBola(n) || !e.enMesa[static_cast<std::size_t>(n)]) return false;
    const auto numero = static_cast<std::int8_t>(n);
    if (e.rojasEnMesa == 0) {
        if (e.bolaLibre.activa) {
            // With the reds gone, a free ball nomination is stored although false is returned, so
            // the result must not be read as whether the nomination was kept.
            e.bolaNominada = numero;
            e.bolaLibre.bolaLibreNominada = numero;
            return false;
        }
        bool menorEnMesa = false;
        // On the colours alone, the lowest one left is the only ball on, unless colorLibre grants
        // a free choice after the last red. With yellow and blue left and colorLibre at 0, blue
        // has yellow below it and is refused; with colorLibre at 1 blue is stored, yet the result
        // is still false.
        for (std::int32_t c = AMARILLA; c < n; ++c) menorEnMesa = menorEnMesa || e.enMesa[static_cast<std::size_t>(c)];
        if (!menorEnMesa || e.colorLibre) e.bolaNominada = numero;
        return !menorEnMesa;
    }
    if (esColor(e.bolaEnJuego)) {
        if (!esColor(n)) return false;
        e.bolaEnJuego = numero;
        e.bolaNominada = numero;
        return true;
    }
    // The ball on is a red.
    if (e.bolaLibre.activa) {
        // Only with a free ball may a colour stand in for the red that is on. The number is
        // written both here and in bolaNominada, and the two must agree because the first contact
        // test reads the free ball's copy.
        e.bolaLibre.bolaLibreNominada = numero;
    } else if (esColor(n)) {
        return false;
    }
    e.bolaNominada = numero;
    return true;
}

std::vector<std::int32_t> GeneralSnookerRules::getBolasNominables(const RackBolas& bolas) {
    const auto& e = estadoSnooker_;
    // Works from the ball set itself rather than from enMesa. While reds remain, the answer is the
    // colours after a red, or the reds, joined by the colours when a free ball is in force. With
    // no reds it is every colour when the choice is free, and otherwise just the lowest one.
    std::vector<std::int32_t> rojas, colores;
    for (std::int32_t n = 1; n <= MAX_ROJAS; ++n)
        if (enJuego(bolas, n)) rojas.push_back(n);
    for (std::int32_t n = AMARILLA; n <= NEGRA; ++n)
        if (enJuego(bolas, n)) colores.push_back(n);
    if (!rojas.empty()) {
        if (esColor(e.bolaEnJuego)) return colores;
        if (e.bolaLibre.activa) rojas.insert(rojas.end(), colores.begin(), colores.end());
        return rojas;
    }
    if (e.bolaLibre.activa || e.colorLibre) return colores;
    if (colores.empty()) return {};
    return {colores.front()};
}

// ---- table geometry -------------------------------------------------------------------------

Vector3d GeneralSnookerRules::getPuntoColor(std::int32_t bola, const ZonaBolaEnMano& zona) {
    // The origin is the centre of the table, with baulk towards negative y. Entry 0 of the zone is
    // the table size, entry 1 the brown spot and entry 2 the pink spot. On a table 1.8 wide and
    // 3.6 long, yellow and green lie 0.3 to either side of brown, pink at y = 0.9 and black at
    // about 1.8 - 0.327 = 1.473.
    const double W = zona[0].x;
    const double L = zona[0].y;
    const Vector3d& B = zona[1];
    const Vector3d& P = zona[2];
    switch (bola) {
        case AMARILLA: return Vector3d(W / 6.0, B.y, 0.0);
        case VERDE: return Vector3d(-W / 6.0, B.y, 0.0);
        case MARRON: return B;
        case AZUL: return Vector3d(0.0, 0.0, 0.0);
        case ROSA: return P;
        case NEGRA: return Vector3d(0.0, L * 0.5 - L / 11.0, 0.0);
        default: throw std::runtime_error("Invalid snooker colour ball number");
    }
}

ReglasBillar::ZonaBolaEnMano GeneralSnookerRules::zonaSnooker(const Vector3d& tamano) {
    return {tamano, Vector3d(0.0, tamano.y * -0.29349957971420565, 0.0), Vector3d(0.0, tamano.y * 0.25, 0.0)};
}

void GeneralSnookerRules::paraCadaColor(const std::function<void(std::int32_t)>& f) {
    for (std::int32_t c = AMARILLA; c <= NEGRA; ++c) f(c);
}

void GeneralSnookerRules::paraCadaRoja(const std::function<void(std::int32_t)>& f) {
    for (std::int32_t r = 1; r <= MAX_ROJAS; ++r) f(r);
}

bool GeneralSnookerRules::puntoOcupado(const Vector3d& punto, std::int32_t bola, const RackBolas& bolas, double radio) {
    const Bola* colocada = bolaN(bolas, bola);
    // The ball's own radius is used when the set holds it; the radius passed in serves only for a
    // number the set lacks.
    const double r = colocada ? colocada->radius : radio;
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        const Bola& otra = bolas.balls[i];
        if (static_cast<std::int32_t>(i) == bola || !otra.estaEnJuego()) continue;
        // A spot counts as covered when another ball would lie closer than touching plus 0.1 mm.
        // For two balls of radius 0.026 the limit is 0.0521. The ball to be placed is left out, so
        // its old position can't block its own return.
        const double limite = otra.radius + r + 1e-13 + 1e-4;
        if (distancia2(otra.position, punto) < limite * limite) return true;
    }
    return false;
}

bool GeneralSnookerRules::reponerColor(ReglasBillar& reglas, const ZonaBolaEnMano& zona, std::int32_t bola,
                                       RackBolas& bolas, bool fallBack) {
    // The result is true only when the ball went back to its own spot. False means that it was not
    // moved if fallBack is off, or that it was placed somewhere else if fallBack is on.
    // evaluarEmbocadas needs the first meaning to learn which balls are still waiting.
    const Vector3d propio = getPuntoColor(bola, zona);
    if (!bolaN(bolas, bola)) throw std::out_of_range("Ball " + std::to_string(bola) + " is not in the ball set");
    if (!puntoOcupado(propio, bola, bolas, reglas.radioBola)) {
        reglas.reponerBola(propio, zona, bola, bolas);
        return true;
    }
    // Lets a caller try the own spots of several balls before one of them is allowed to take
    // another's spot.
    if (!fallBack) return false;
    // The highest free spot, black first.
    for (std::int32_t c = NEGRA; c >= AMARILLA; --c) {
        const Vector3d punto = getPuntoColor(c, zona);
        if (!puntoOcupado(punto, bola, bolas, reglas.radioBola)) {
            reglas.reponerBola(punto, zona, bola, bolas);
            return false;
        }
    }
    // Every spot covered: as near its own spot as possible along the long axis.
    reglas.reponerEnPunto(bolas, 1.1e-5, bola, propio, zona[0].y);
    return false;
}

std::shared_ptr<AreaSemiCirculo> GeneralSnookerRules::crearD() const {
    // The D is centred on the brown spot with a radius of a sixth of the table width, so yellow
    // and green sit at its two corners.
    return std::make_shared<AreaSemiCirculo>(0.0, zonaBolaEnMano[1].y, zonaBolaEnMano[0].x / 6.0);
}

void GeneralSnookerRules::colocarBlancaEnD(RackBolas& bolas) {
    const std::size_t indice = indiceBlanca(bolas);
    const auto d = crearD();
    const Bola& blanca = bolas.balls[indice];
    const Vector3d& B = zonaBolaEnMano[1];
    const auto ind = static_cast<std::int32_t>(indice);

    // The first choice is on the baulk line, four radii to the side of brown, which leaves the
    // brown spot clear.
    Vector3d punto(4.0 * blanca.radius, B.y, B.z);
    bool libre = !solapaOtraBola(bolas, ind, punto);
    if (!libre) {
        // Scan the D's bounding box on a 5 mm grid, x outer, y inner.
        const RectanguloArea caja = d->obtener();
        // The small 1e-9 keeps rounding from losing the last column: a width of 0.6 divided by
        // 0.005 might come out a hair below 120 and be floored to 119. The loops include both
        // ends, so 120 steps test 121 positions.
        const int nx = static_cast<int>(std::floor(caja.ancho / 0.005 + 1e-9));
        const int ny = static_cast<int>(std::floor(caja.alto / 0.005 + 1e-9));
        for (int i = 0; i <= nx && !libre; ++i) {
            for (int j = 0; j <= ny && !libre; ++j) {
                const Vector3d p(caja.x + 0.005 * i, caja.y + 0.005 * j, 0.0);
                if (d->contiene(p) && !solapaOtraBola(bolas, ind, p)) {
                    punto = p;
                    libre = true;
                }
            }
        }
    }
    // When no grid point is free, the ball is not moved, but it still receives the D as its
    // placement area below and so remains in hand.
    if (libre) reponerBola(punto, zonaBolaEnMano, ind, bolas);
    Bola& colocada = bolas.balls[indice];
    colocada.setPlacementArea(std::static_pointer_cast<Area>(d));
    colocada.hasPlacementArea = true;
}

void GeneralSnookerRules::colocarBolasSnooker(RackBolas& bolas, std::int32_t rojas) {
    if (rojas < 0 || rojas > MAX_ROJAS) throw std::invalid_argument("A snooker rack holds 0 to 15 reds");
    if (bolas.balls.size() < static_cast<std::size_t>(NUM_BOLAS))
        throw std::runtime_error("Ball set too small for the rack");
    // The radius is widened by a trace, so neighbouring reds are set just beyond exact contact.
    // Balls are taken to share the radius of ball 1.
    const double r = bolas.balls[1].radius + 1e-13;
    const double d = 2.0 * r;
    const double paso = d * std::sin(std::numbers::pi / 3.0);
    const Vector3d& P = zonaBolaEnMano[2];

    // 1. The cue ball in hand in the D.
    colocarBlancaEnD(bolas);

    // 2. Every object ball parked off the table.
    for (std::int32_t k = 1; k < NUM_BOLAS; ++k) {
        Bola& b = bolas.balls[static_cast<std::size_t>(k)];
        // Each ball gets a different place far from the table, so old positions can neither cover
        // a spot nor overlap one another. Balls that the rack doesn't use simply stay here, marked
        // as pocketed, and prepararSaque relies on that mark.
        b.position = Vector3d(100.0 * k, 100.0, 100.0);
        b.pocketed = true;
    }

    // 3. The reds' triangle behind the pink, whole rows, growing towards the black.
    int filas = 0;
    // The count picks a number of rows and the rows are then filled completely. Counts of 1, 3, 6,
    // 10 and 15 are exact triangles; a count of 8 gives four rows and so places 10 reds.
    if (rojas > 10) filas = 5;
    else if (rojas >= 7) filas = 4;
    else if (rojas >= 4) filas = 3;
    else if (rojas >= 2) filas = 2;
    else if (rojas == 1) filas = 1;
    // The first ball number of each row, with 16 as the end of the last one. Row 2, counting from
    // 0, runs from ball 4 up to but not including 7, which makes three balls.
    static constexpr std::array<int, 6> kInicioFila{1, 2, 4, 7, 11, 16};
    for (int i = 0; i < filas; ++i) {
        for (int k = kInicioFila[static_cast<std::size_t>(i)]; k < kInicioFila[static_cast<std::size_t>(i) + 1]; ++k) {
            const int j = k - kInicioFila[static_cast<std::size_t>(i)];
            // Each row starts half a ball further to the left and lies sin 60 degrees of a
            // diameter further on, which makes the reds a close-packed triangle. In row 2 the x
            // values are -d, 0 and d. The added d plus 0.1 mm keeps the first red just clear of a
            // pink on its spot.
            const Vector3d punto(j * d - i * r, P.y + i * paso + d + 1e-4, 0.0);
            reponerBola(punto, zonaBolaEnMano, k, bolas);
            Bola& roja = bolas.balls[static_cast<std::size_t>(k)];
            roja.setPlacementArea(nullptr);
            roja.hasPlacementArea = false;
            roja.resetFactores();
            roja.clusterMark = k == 13 ? std::int8_t{-1} : static_cast<std::int8_t>(rojas >= 2 ? rojas : 0);
            roja.rackGroup = 0;
        }
    }

    // 4. Collision factors of chosen reds, which shape the opening break only.
    auto& generador = utiles_random::rulesGenerator();
    // The draws below come from the generator that comprobarNegraRepuesta also uses. Changing
    // their number or order gives other factors from the same generator state and shifts every
    // later draw.
    const double n1 = 1.0 / std::sqrt(3.0);
    const auto normalizado = [&](std::int32_t k, double lo, double hi) {
        const double u = randomInRange(generador, lo, hi);
        // The base vector has length 1, so the factor vector has length u. With u between 0.05 and
        // 0.1, each component lies between about 0.029 and 0.058.
        bolas.balls[static_cast<std::size_t>(k)].factors = Vector3d(n1, n1, n1) * u;
    };
    const auto soloY = [&](std::int32_t k, double lo, double hi) {
        bolas.balls[static_cast<std::size_t>(k)].factors = Vector3d(1.0, randomInRange(generador, lo, hi), 1.0);
    };
    const auto xy = [&](std::int32_t k, double xlo, double xhi, double ylo, double yhi) {
        const double y = randomInRange(generador, ylo, yhi);  // y is drawn first
        const double x = randomInRange(generador, xlo, xhi);
        bolas.balls[static_cast<std::size_t>(k)].factors = Vector3d(x, y, 1.0);
    };
    if (rojas == 6) {
        normalizado(1, 0.05, 0.1);
        normalizado(2, 0.1, 0.2);
        normalizado(3, 0.1, 0.2);
        soloY(5, 0.55, 0.65);
        xy(4, 1.25, 1.45, 0.85, 0.95);
        xy(6, 1.25, 1.45, 0.85, 0.95);
    } else if (rojas == 10) {
        soloY(8, 0.55, 0.65);
        soloY(9, 0.55, 0.65);
        xy(7, 1.25, 1.45, 0.85, 0.95);
        xy(10, 1.25, 1.45, 0.85, 0.95);
        normalizado(4, 0.2, 0.6);
        normalizado(5, 0.2, 0.6);
        normalizado(6, 0.2, 0.6);
    } else {
        // Used for every count other than 6 and 10. In a smaller rack some of these numbers belong
        // to reds that are still parked, which then carry factors without taking part in the
        // break. evaluarTiro sets all object balls back after the shot.
        xy(14, 1.2, 1.8, 0.3, 0.6);
        xy(12, 1.2, 1.8, 0.3, 0.6);
        normalizado(4, 0.2, 0.6);
        normalizado(5, 0.2, 0.6);
        normalizado(6, 0.2, 0.6);
    }

    // 5. The colours on their spots.
    for (std::int32_t c = AMARILLA; c <= NEGRA; ++c) {
        // The colours come after the reds and may fall back to another spot, so a covered spot
        // doesn't stop the rack from being completed.
        reponerColor(c, bolas, true);
        Bola& color = bolas.balls[static_cast<std::size_t>(c)];
        color.setPlacementArea(nullptr);
        color.hasPlacementArea = false;
        color.clusterMark = 0;
        color.rackGroup = 0;
    }
    // Recorded in the state because the ball's own placement area is not part of it. evaluarTiro
    // reads this flag when a shot has to be played again, to decide whether the cue ball returns
    // in hand in the D.
    estadoSnooker_.blancaEnD = 1;
}

void GeneralSnookerRules::prepararSaque(RackBolas& bolas) {
    comprobarJuegoSnooker(bolas);
    auto& e = estadoSnooker_;
    std::int32_t k = NUM_BOLAS;
    for (std::int32_t i = 1; i < NUM_BOLAS; ++i) {
        // Finds the lowest object ball not marked as pocketed. A full rack gives ball 1, so a red
        // is on. If only colours are up, black becomes the ball on and the choice of colour is
        // free, which allows racks without reds.
        if (!bolas.balls[static_cast<std::size_t>(i)].pocketed) {
            k = i;
            break;
        }
    }
    e.bolaEnJuego = static_cast<std::int8_t>(k < AMARILLA ? k : NEGRA);
    e.bolaNominada = e.bolaEnJuego;
    e.colorLibre = k >= AMARILLA ? 1 : 0;
    // Must follow the rack, since enMesa still describes the previous position until now.
    refrescarEnMesa(bolas);
    Bola& blanca = bolas.balls[indiceBlanca(bolas)];
    blanca.setPlacementArea(std::static_pointer_cast<Area>(crearD()));
    blanca.hasPlacementArea = true;
}

void GeneralSnookerRules::refrescarEnMesa(const RackBolas& bolas) {
    auto& e = estadoSnooker_;
    // Rebuilds the flags and the red count from the balls themselves and so replaces the running
    // count of registrarEventos. It is needed after each re-spot or restored position, because a
    // colour put back would otherwise still count as gone.
    std::uint8_t rojas = 0;
    for (std::int32_t i = 0; i < NUM_BOLAS; ++i) {
        const bool en = enJuego(bolas, i);
        e.enMesa[static_cast<std::size_t>(i)] = en ? 1 : 0;
        if (en && esRoja(i)) ++rojas;
    }
    e.rojasEnMesa = rojas;
}

std::int32_t GeneralSnookerRules::bolasObjetoEnMesa(const RackBolas& bolas) const {
    std::int32_t n = 0;
    for (std::int32_t i = 1; i < NUM_BOLAS; ++i)
        if (enJuego(bolas, i)) ++n;
    return n;
}

void GeneralSnookerRules::dibujarMarcasMesa() { dibujarMarcasSnooker(*this, zonaBolaEnMano, numBolas); }

void GeneralSnookerRules::dibujarMarcasSnooker(ReglasBillar& reglas, const ZonaBolaEnMano& zona,
                                               std::int32_t numBolas) {
    const double W = zona[0].x;
    const Vector3d& B = zona[1];
    // The baulk line and the D.
    reglas.dibujarLinea(static_cast<float>(-(W / 2.0 + 0.08)), static_cast<float>(B.y),
                        static_cast<float>(W / 2.0 + 0.08), static_cast<float>(B.y));
    // The arc goes 0.75 degrees beyond a half circle at each end, so that its ends run slightly
    // over the baulk line and leave no gap.
    reglas.dibujarArco(static_cast<float>(W / 6.0), 179.25f, 360.75f, 0.0f, static_cast<float>(B.y), 9e-4f);
    // A mark on the spots of brown, blue, pink and black: two dashes along y and, except on
    // the brown spot, a bar along x that closes the centre. Each piece is a strip 0.9 mm wide.
    for (std::int32_t c = MARRON; c < numBolas && c <= NEGRA; ++c) {
        const Vector3d s = getPuntoColor(c, zona);
        const auto x = static_cast<float>(s.x);
        const auto y = static_cast<float>(s.y);
        reglas.dibujarLinea(x, y - 0.003f, x, y - 4.5e-4f);
        reglas.dibujarLinea(x, y + 4.5e-4f, x, y + 0.003f);
        if (c != MARRON) reglas.dibujarLinea(x - 0.003f, y, x + 0.003f, y);
    }
}

// ---- snookers -------------------------------------------------------------------------------

bool GeneralSnookerRules::snookerSobreBola(const Bola& blanca, const Bola& objetivo, const std::vector<Bola>& obstaculos,
                                           std::int32_t* bloqueo) {
    // A ball counts as snookered when the cue ball can't reach both of its outer edges. For each
    // side the code finds where the cue ball's centre would be on the thinnest hit, then asks for
    // a ball in the way to that point. The number of the obstructing ball is returned through
    // bloqueo, or -1 when there is none.
    if (bloqueo) *bloqueo = -1;
    Vector3d D = objetivo.position - blanca.position;
    D.z = 0.0;
    // The target's radius is shortened by one part in ten thousand, which aims both edge paths a
    // trace inside the ball, so that rounding doesn't turn the thinnest hit into a miss.
    const double s = objetivo.radius * 0.9999 + blanca.radius;
    const double distancia = D.length();
    // A target the cue ball already touches can always be hit.
    if (!(distancia > s)) return false;
    // On the thinnest hit the path is at right angles to the line between the centres, which makes
    // this the angle at the target. With s = 0.05 and a distance of 0.1 it is acos(0.5) = 60
    // degrees to either side. The early return above keeps the ratio below 1 and the division away
    // from zero.
    const double mitad = std::acos(s / distancia);
    const Vector3d haciaBlanca = D / distancia * -s;

    std::int32_t junto = -1;
    std::int32_t masCercana = -1;
    double distanciaMin = 100000.0;
    bool bloqueado = false;
    for (const double lado : {1.0, -1.0}) {
        const Vector3d contacto = objetivo.position + haciaBlanca.rotatedAboutZ(lado * mitad);
        if (lado > 0.0) {
            // A ball lying at the contact position itself.
            for (const Bola& b : obstaculos) {
                if (b.number == objetivo.number || b.number == blanca.number || !b.estaEnJuego()) continue;
                const double limite = b.radius + blanca.radius;
                if (distancia2(b.position, contacto) < limite * limite) {
                    junto = b.number;
                    break;
                }
            }
        }
        // The target is expected in the obstacle list, so a path that meets it first returns its
        // number and counts as open. Callers add it before the call.
        const std::int32_t n = nearestBlockingBall(blanca, obstaculos, contacto - blanca.position);
        if (n == -1 || n == objetivo.number) continue;
        bloqueado = true;
        for (const Bola& b : obstaculos) {
            if (b.number != n) continue;
            const double dist = (b.position - blanca.position).length();
            // When different balls block the two sides, the one nearer to the cue ball is kept,
            // because it becomes the nominated ball if a free ball is awarded.
            if (dist < distanciaMin) {
                distanciaMin = dist;
                masCercana = n;
            }
            break;
        }
    }
    // A ball that lies on the contact position is reported only when neither path has a blocking
    // ball.
    if (bloqueo) *bloqueo = masCercana != -1 ? masCercana : junto;
    return bloqueado || junto != -1;
}

std::vector<Bola> GeneralSnookerRules::bolasNoEnJuego(const RackBolas& bolas, std::int32_t bolaOn) const {
    std::vector<Bola> lista;
    for (std::int32_t n = 1; n < NUM_BOLAS; ++n) {
        if (!enJuego(bolas, n)) continue;
        // With a red on, the other reds are not obstacles, so only colours are collected. With a
        // colour on, everything else is, reds included.
        const bool noEnJuego = esRoja(bolaOn) ? esColor(n) : n != bolaOn;
        if (noEnJuego) lista.push_back(bolas.balls[static_cast<std::size_t>(n)]);
    }
    return lista;
}

bool GeneralSnookerRules::estaSnookeado(const RackBolas& bolas, std::int32_t bolaOn, SnookerFreeBall* libre) const {
    const Bola& blanca = bolas.balls[indiceBlanca(bolas)];
    std::vector<Bola> lista = bolasNoEnJuego(bolas, bolaOn);
    bool snookeado = false;
    std::int32_t obstruye = -1;
    if (esRoja(bolaOn)) {
        // Snookered only when every red on the table is; the test stops at the first red that
        // is not. The nearest obstructing ball over the reds tested is reported.
        bool algunaRoja = false;
        // Starts as true and is cleared by the first red that can be hit on both edges. Without
        // algunaRoja, a table with no reds would leave it true and be reported as a snooker.
        snookeado = true;
        double distanciaMin = 0.0;
        for (std::int32_t n = 1; n <= MAX_ROJAS && snookeado; ++n) {
            if (!enJuego(bolas, n)) continue;
            algunaRoja = true;
            const Bola& roja = bolas.balls[static_cast<std::size_t>(n)];
            // The red under test is added for this one call and removed again, so the reds never
            // hide each other.
            lista.push_back(roja);
            std::int32_t b = -1;
            snookeado = snookerSobreBola(blanca, roja, lista, &b);
            lista.pop_back();
            if (snookeado && b != -1) {
                const double dist = (bolas.balls[static_cast<std::size_t>(b)].position - blanca.position).length();
                if (obstruye == -1 || dist < distanciaMin) {
                    obstruye = b;
                    distanciaMin = dist;
                }
            }
        }
        snookeado = snookeado && algunaRoja;
    } else if (esColor(bolaOn) && enJuego(bolas, bolaOn)) {
        const Bola& color = bolas.balls[static_cast<std::size_t>(bolaOn)];
        lista.push_back(color);
        snookeado = snookerSobreBola(blanca, color, lista, &obstruye);
    }
    if (snookeado && libre) {
        // The record is written only when the player is snookered. It names the ball on as the one
        // replaced and the nearest obstructing ball as the first nomination, and it is marked
        // active at once, so callers that only want the test pass null or a local record.
        libre->bolaSustituida = static_cast<std::int8_t>(bolaOn);
        libre->bolaLibreNominada = static_cast<std::int8_t>(obstruye);
        libre->activa = 1;
    }
    return snookeado;
}

bool GeneralSnookerRules::snookeadoDesdeTodaLaZona(RackBolas& bolas, std::int32_t bolaOn) const {
    const std::size_t indice = indiceBlanca(bolas);
    // Without a placement area the cue ball can't be moved, and its present position decides
    // alone.
    const Area* zona = bolas.balls[indice].placementArea();
    if (!zona) return estaSnookeado(bolas, bolaOn, nullptr);
    // The grid covers the area's bounding box, clipped to the playing area (a band reaches far
    // beyond the table).
    RectanguloArea caja = zona->obtener();
    const double W = zonaBolaEnMano[0].x, L = zonaBolaEnMano[0].y;
    const double x0 = std::max(caja.x, -W / 2.0), x1 = std::min(caja.x + caja.ancho, W / 2.0);
    const double y0 = std::max(caja.y, -L / 2.0), y1 = std::min(caja.y + caja.alto, L / 2.0);
    const Vector3d original = bolas.balls[indice].position;
    const auto ind = static_cast<std::int32_t>(indice);
    // The search stops at the first free point from which the ball on is not snookered. If no
    // point of the area can be used at all, the answer stays true.
    bool siempre = true;
    const int nx = static_cast<int>(std::floor((x1 - x0) / 0.005 + 1e-9));
    const int ny = static_cast<int>(std::floor((y1 - y0) / 0.005 + 1e-9));
    for (int i = 0; i <= nx && siempre; ++i) {
        for (int j = 0; j <= ny && siempre; ++j) {
            const Vector3d p(x0 + 0.005 * i, y0 + 0.005 * j, 0.0);
            if (!zona->contiene(p) || solapaOtraBola(bolas, ind, p)) continue;
            // The cue ball is really moved in the caller's set for each test, because
            // estaSnookeado reads its position there. The saved position is put back after the
            // loops.
            bolas.balls[indice].position = p;
            siempre = estaSnookeado(bolas, bolaOn, nullptr);
        }
    }
    bolas.balls[indice].position = original;
    return siempre;
}

void GeneralSnookerRules::comprobarBolaLibre(RackBolas& bolas, bool turnoPasa, std::int32_t& puntosFalta,
                                             bool& anunciarBolaLibre) {
    // Runs after elegirBolaEnJuego, so bolaEnJuego is already the ball the incoming player faces,
    // while bolaLibre still describes the shot just played. The first two checks use a local
    // record for that reason, and they come before the award because they may themselves make the
    // shot a foul.
    auto& e = estadoSnooker_;
    anunciarBolaLibre = false;
    const bool libreEnVigor = e.bolaLibre.activa != 0;
    const Bola& blanca = bolas.balls[indiceBlanca(bolas)];

    // Whether every red on the table is snookered by ball `x` alone.
    const auto rojasTapadasPor = [&](std::int32_t x) {
        if (!enJuego(bolas, x)) return false;
        const Bola& tapa = bolas.balls[static_cast<std::size_t>(x)];
        for (std::int32_t n = 1; n <= MAX_ROJAS; ++n) {
            if (!enJuego(bolas, n)) continue;
            const Bola& roja = bolas.balls[static_cast<std::size_t>(n)];
            // Each red is tested against this one ball, so a red hidden only with the help of a
            // second ball makes the answer false. With no reds left, the answer is true as long as
            // the ball is on the table.
            if (!snookerSobreBola(blanca, roja, {tapa, roja}, nullptr)) return false;
        }
        return true;
    };

    // 1. Snookered behind the free ball.
    if (libreEnVigor && turnoPasa && (bolasObjetoEnMesa(bolas) + (blanca.estaEnJuego() ? 1 : 0) > 3 ||
                                      !e.snookerDetrasPermitido)) {
        // The foul needs both results: the nominated free ball is the nearest obstruction, and it
        // hides all the reds alone. With fewer than four balls left, cue ball included, this
        // snooker is allowed if snookerDetrasPermitido is set.
        SnookerFreeBall prueba;
        const std::int32_t nominada = e.bolaLibre.bolaLibreNominada;
        if (estaSnookeado(bolas, e.bolaEnJuego, &prueba) && prueba.bolaLibreNominada == nominada &&
            rojasTapadasPor(nominada))
            faltaSiSupera(FALTA_SNOOKER_BOLA_LIBRE, valorBola(e.bolaLibre.bolaSustituida), puntosFalta);
    }

    // 2. Snookered behind the nominated colour.
    if (!e.snookerDetrasPermitido && !libreEnVigor && turnoPasa && esColor(bolaEnJuegoAlGolpe)) {
        // Compares with bolaEnJuegoAlGolpe, because bolaNominada has already been overwritten with
        // the next ball on.
        SnookerFreeBall prueba;
        if (estaSnookeado(bolas, e.bolaNominada, &prueba) && prueba.bolaLibreNominada == bolaEnJuegoAlGolpe &&
            rojasTapadasPor(bolaEnJuegoAlGolpe))
            faltaSiSupera(FALTA_SNOOKER_TRAS_COLOR, valorBola(bolaEnJuegoAlGolpe), puntosFalta);
    }

    // 3. The award: after a foul, the incoming player snookered on the new ball on, and from
    // every free point when the cue ball is in hand.
    if (e.falta && estaSnookeado(bolas, e.bolaEnJuego, &e.bolaLibre)) {
        // The test just passed has already marked bolaLibre as active. If the in-hand check then
        // fails, anunciarBolaLibre stays false and evaluarTiro clears the record in its free ball
        // step.
        const bool enMano = bolas.balls[indiceBlanca(bolas)].placementArea() != nullptr;
        if (!enMano || snookeadoDesdeTodaLaZona(bolas, e.bolaEnJuego)) {
            anunciarBolaLibre = true;
            e.bolaNominada = e.bolaLibre.bolaLibreNominada;
        }
    }
}

bool GeneralSnookerRules::bolaEnJuegoAlcanzable(const RackBolas& bolas, bool bolaLlena) const {
    const auto& e = estadoSnooker_;
    const Bola& blanca = bolas.balls[indiceBlanca(bolas)];
    // Lists the balls that may legally be hit: every red, every colour when the choice is free, or
    // the single colour on. One reachable ball is enough. bolaLlena asks for a straight path
    // centre to centre, while otherwise any clear line to the ball will do.
    std::vector<std::int32_t> objetivos;
    if (esRoja(e.bolaNominada)) {
        for (std::int32_t n = 1; n <= MAX_ROJAS; ++n)
            if (enJuego(bolas, n)) objetivos.push_back(n);
    } else if (e.colorLibre) {
        for (std::int32_t n = AMARILLA; n <= NEGRA; ++n)
            if (enJuego(bolas, n)) objetivos.push_back(n);
    } else if (enJuego(bolas, e.bolaEnJuego)) {
        objetivos.push_back(e.bolaEnJuego);
    }
    const std::vector<Bola> noEnJuego = bolasNoEnJuego(bolas, e.bolaEnJuego);
    for (std::int32_t n : objetivos) {
        const Bola& objetivo = bolas.balls[static_cast<std::size_t>(n)];
        if (bolaLlena) {
            std::vector<Bola> lista = noEnJuego;
            // When any colour may be played, the target is often already among the balls not on,
            // since only bolaEnJuego was left out there. The check avoids a second copy of it in
            // the list.
            const bool yaEsta =
                std::any_of(lista.begin(), lista.end(), [n](const Bola& b) { return b.number == n; });
            if (!yaEsta) lista.push_back(objetivo);
            const std::int32_t b = nearestBlockingBall(blanca, lista, objetivo.position - blanca.position);
            // Without table geometry the contact test is skipped and only the other balls can
            // block the way.
            const bool contactoLibre = !geometriaMesa_ || isContactClear(blanca, objetivo, *geometriaMesa_);
            if ((b == n || b == -1) && contactoLibre) return true;
        } else if (findClearLine(blanca, objetivo, noEnJuego, geometriaMesa_)) {
            return true;
        }
    }
    return false;
}

std::int32_t GeneralSnookerRules::nivelMiss(std::int32_t lado) const {
    // The levels are tried from the most lenient up, and each matches through its own option or
    // through the player's rating. A rating of 0 thus gives level 0 even when the professional
    // option is on as well. If nothing matches, the function throws, which happens for instance
    // when only the rating option is set and the side has no stored level.
    const bool porRating = valorOpcion(MISS_LEVEL_RATING) != 0;
    const std::int32_t habilidad =
        lado >= 0 && static_cast<std::size_t>(lado) < nivelesJugador.size() ? nivelesJugador[static_cast<std::size_t>(lado)] : -1;
    if (valorOpcion(MISS_LEVEL_ROOKIE) || (porRating && habilidad == 0)) return 0;
    if (valorOpcion(MISS_LEVEL_AMATEUR) || (porRating && habilidad == 1)) return 1;
    if (valorOpcion(MISS_LEVEL_PRO) || (porRating && habilidad == 2)) return 2;
    if (valorOpcion(MISS_LEVEL_WC) || (porRating && habilidad == 3)) return 3;
    throw std::runtime_error("Invalid player level.");
}

bool GeneralSnookerRules::esMiss(const RackBolas& bolasAlGolpe, std::int32_t puntosFalta) const {
    const auto& e = estadoSnooker_;
    // Only the first check ignores the score: a side that already has a counted miss and could see
    // a ball on in full is called for a miss whatever the points. The level matters only when no
    // ball on can be reached, where level 0 is excused and the others go on to the score test.
    const std::size_t lado = ladoActual();
    // 1. A ball on in full view after an earlier miss of the run.
    if (bolaEnJuegoAlcanzable(bolasAlGolpe, true) && e.fallosSeguidos[lado] > 0) return true;
    // 2. No ball on in sight: the miss level decides whether a snookered foul is a miss.
    if (!bolaEnJuegoAlcanzable(bolasAlGolpe, false)) {
        std::int32_t nivel = -1;
        try {
            nivel = nivelMiss(static_cast<std::int32_t>(lado));
        } catch (const std::runtime_error&) {
            nivel = -1;
        }
        if (nivel < 0 || nivel > 3) throw std::runtime_error("Invalid player level");
        if (nivel == 0) return false;
    }
    // 3. A miss unless a side needs snookers before or after the foul points.
    const std::int32_t restantes = puntosRestantes();
    const auto& puntos = e.resultado.puntos;
    const std::int32_t diferencia = puntos[lado] - puntos[1 - lado];
    // With 27 points left and a side 20 behind, a foul of 4 makes the gap 24, still within 27, so
    // it is a miss. At 25 behind the gap becomes 29 and no miss is called. The gap is taken
    // without its sign, so a large lead rules out a miss too.
    return !(restantes < std::abs(diferencia) || restantes < std::abs(diferencia - puntosFalta));
}

// ---- presentation ---------------------------------------------------------------------------

void GeneralSnookerRules::setSumideroOverlay(SumideroOverlay sumidero) { sumideroOverlay_ = std::move(sumidero); }

OverlaySnooker GeneralSnookerRules::calcularOverlay(float H) const {
    const auto& e = estadoSnooker_;
    OverlaySnooker overlay;
    const float s = escalaHUD;
    const float a = 13.3f * s, b = 16.8f * s, c = 130.0f * s, m = 8.0f * s;
    const auto colorDe = [this](std::int32_t n, bool& hay) {
        // A ball without a HUD colour is drawn white. The nominated ball's icon is left out in
        // that case, while the icons of the break are still shown.
        const auto it = coloresBolasHUD.find(n);
        hay = it != coloresBolasHUD.end() && !it->second.empty();
        return hay ? it->second.front() : OverlaySnooker::Color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    // 1. The ball on.
    if (e.bolaNominada != -1) {
        bool hay = false;
        const auto color = colorDe(e.bolaNominada, hay);
        if (hay) overlay.iconos.push_back({e.bolaNominada, color, m + b, H - c, b, ""});
    }
    // 2. The current break of the side to shoot.
    const std::size_t lado = e.jugador == 1 ? 1 : 0;
    int k = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        const std::uint8_t n = e.bolasTacada[lado][i];
        if (n == 0) continue;
        ++k;
        // Undoes the slot numbering of bolasTacada: slot 0 is shown as ball 1 for all reds, and
        // slot 6 gives 21, the black. Empty slots don't advance k, so the icons stand side by side
        // without gaps.
        const std::int32_t bola = i == 0 ? 1 : static_cast<std::int32_t>(i) + 15;
        bool hay = false;
        const auto color = colorDe(bola, hay);
        overlay.iconos.push_back({bola, color, (5.0f * s + 2.0f * a) * static_cast<float>(k) + m + a + 1.15f * a, H - c, a,
                                  n > 1 ? std::to_string(n) : std::string()});
    }
    // 3. The points difference: what remains minus the gap; red when the side needs snookers.
    const std::int32_t gap = std::abs(e.resultado.puntos[lado] - e.resultado.puntos[1 - lado]);
    // With 35 points left and a gap of 43 this is -8, shown as 8 in red. A result of 0 is red as
    // well. The gap has no sign, so the figure is the same whichever side leads.
    const std::int32_t n = puntosRestantes() - gap;
    float y = H - c - 2.0f * a - 10.0f * s;
    overlay.textos.push_back({"Difference: " + std::to_string(n < 1 ? std::abs(n) : n), m, y, n < 1 ? kColorRojo : kColorTexto});
    // 4. Touching ball, 5. free ball, each a line lower.
    if (e.bolaPegada != -1) {
        y -= 15.0f * s;
        const std::int32_t id = mismaClase(e.bolaPegada, e.bolaEnJuego) ? 15 : 19;
        overlay.textos.push_back({diccionarioReglas.getText(id), m, y, kColorTexto});
    }
    if (e.bolaLibre.activa) {
        y -= 15.0f * s;
        overlay.textos.push_back({diccionarioReglas.getText(AVISO_BOLA_LIBRE), m, y, kColorTexto});
    }
    return overlay;
}

void GeneralSnookerRules::dibujarOverlayReglas() {
    if (!sumideroOverlay_) return;
    // The screen height: the lower edge of the rules strip plus its margin.
    sumideroOverlay_(calcularOverlay(ReglasBillar::getLimiteHUD() + hudMargen));
}

void GeneralSnookerRules::encolarLlamada(std::int32_t id, std::int32_t prioridad) {
    const auto it = llamadas_.find(id);
    if (it != llamadas_.end()) encolarLocucion(it->second, prioridad);
}

void GeneralSnookerRules::anunciarSaque() {
    auto& banco = LocucionesReglas::instancia();
    agradecerAntesDelSaque();
    // The frame number is called only when the bank has a recording for it. The pause that follows
    // varies from 200 to 499.
    if (auto numero = getLocucionNumero(false, indiceJuego + 1)) {
        encolarLlamada(LLAMADA_FRAME, 2);
        encolarLocucion(numero, 2);
        locuciones.encolarPausa(200 + platform::rand15() % 300, 2);
    }
    encolarLocucion(getLocucionJugador(estadoSnooker_.jugador, false), 3);
    encolarLocucion(banco.comun(L"to_break.ogg"), 3);
}

void GeneralSnookerRules::locucionesTiro(bool miss, bool bolaLibreAnunciada, std::int32_t puntosFalta) {
    const auto& e = estadoSnooker_;
    // Called after the turn has been passed, so e.jugador may already be the incoming side. The
    // shooter is found through turnoPasado. If side 0 ends a break of 24 with a foul, e.jugador is
    // 1, p is 0 and q is 24; side 0 is named with its 24, then side 1 with the points it receives.
    const std::int32_t otro = (e.jugador + 1) % 2;
    const std::int32_t p = turnoPasado ? otro : e.jugador;
    const std::int32_t q = e.resultado.registros[static_cast<std::size_t>(p)].serieActual;
    const auto finDeFrame = [&](std::int32_t prioridad) {
        encolarLlamada(partidoDecidido() ? LLAMADA_GANA_PARTIDO : LLAMADA_GANA_FRAME, prioridad);
        encolarLocucion(getLocucionJugador(e.resultado.ganador, true), prioridad);
    };
    if (e.falta) {
        if (miss) encolarLlamada(LLAMADA_FALTA_Y_MISS, 2);
        else encolarLocucion(LocucionesReglas::instancia().comun(L"foul.ogg"), 2);
        if (q > 0) {
            locuciones.encolarPausa(300, 2);
            encolarLocucion(getLocucionJugador(otro, true), 2);
            locuciones.encolarPausa(100, 2);
            encolarLocucion(getLocucionNumero(false, q), 2);
        }
        // The points the opponent receives (at least 4).
        locuciones.encolarPausa(320, 2);
        encolarLocucion(getLocucionJugador(e.jugador, true), 2);
        locuciones.encolarPausa(120, 2);
        encolarLocucion(getLocucionNumero(e.juegoTerminado != 0, std::max(4, puntosFalta)), 2);
        if (e.juegoTerminado) finDeFrame(2);
        if (bolaLibreAnunciada) {
            locuciones.encolarPausa(650, 2);
            encolarLlamada(LLAMADA_BOLA_LIBRE, 2);
        }
    } else if (q > 0) {
        if (e.juegoTerminado) {
            encolarLocucion(getLocucionNumero(true, q), 3);
            finDeFrame(3);
        } else if (auto numero = getLocucionNumero(false, q)) {
            if (turnoPasado) {
                encolarLocucion(getLocucionJugador(otro, true), 3);
                locuciones.encolarPausa(250, 3);
            }
            encolarLocucion(numero, 3);
        }
    }
    if (e.bolaPegada != -1 && esRoja(e.bolaPegada) == esRoja(e.bolaEnJuego)) {
        // The pause separates this call from earlier ones and is left out when nothing is queued.
        if (!locuciones.vacia()) locuciones.encolarPausa(650, 2);
        encolarLlamada(LLAMADA_BOLA_PEGADA, 2);
    }
}

bool GeneralSnookerRules::partidoDecidido() const {
    // Whether this frame decides the match: the frame's result added to a copy of the match
    // result (the match's own result is counted by the match engine, once).
    if (!resultadoPartido) return false;
    ResultadoPartido copia(*resultadoPartido);
    copia.agregarResultadoPartida(estadoSnooker_.resultado);
    return copia.estaTerminado();
}

void GeneralSnookerRules::adjudicarJuego(std::int32_t lado) {
    if (!resultadoPartido) return;
    encolarLlamada(partidoDecidido() ? LLAMADA_CONCEDE_FRAME_PARTIDO : LLAMADA_CONCEDE_FRAME, 2);
    encolarLocucion(getLocucionJugador((lado + 1) % 2, true), 2);
}

// ---- shot evaluation ------------------------------------------------------------------------

void GeneralSnookerRules::marcarFalta(std::int32_t codigo) {
    auto& e = estadoSnooker_;
    // The first foul of a shot also clears bolaEnManoCocina. Later fouls of the same shot don't,
    // so the value that comprobarPrimerContacto sets for a foul on the break-off stays.
    if (!e.falta) {
        // The foul count rises once per shot; a later foul of the shot only replaces the code.
        std::uint8_t& faltas = e.resultado.registros[ladoActual()].fouls;
        if (faltas < 0xFF) ++faltas;
        e.bolaEnManoCocina = 0;
    }
    e.falta = 1;
    e.textoFalta = codigo;
}

bool GeneralSnookerRules::faltaSiSupera(std::int32_t codigo, std::int32_t valor, std::int32_t& puntosFalta) {
    // Fouls of one shot don't add up: the dearest one sets both the code and the points, and an
    // equal one changes nothing. Potting the cue ball on a red gives 1; hitting black first then
    // raises that to 7, and the opponent receives 7, not 8.
    if (valor <= puntosFalta) return false;
    marcarFalta(codigo);
    puntosFalta = valor;
    return true;
}

void GeneralSnookerRules::terminarFrame() { finalizarPartida(); }

void GeneralSnookerRules::registrarEventos(const std::vector<EventoTurno>& eventos) {
    auto& e = estadoSnooker_;
    const auto valida = [](std::int32_t n) { return n >= 0 && n < NUM_BOLAS; };
    int bandas = 0;
    for (const EventoTurno& evento : eventos) {
        switch (evento.tipo()) {
            case EV_CHOQUE_BOLAS: {
                const auto a = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
                const auto b = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
                if (contactos == 0) {
                    // The cue ball is number 0 in these events and may be named on either side, so
                    // the other number is taken as the ball hit. Only the first contact of the
                    // shot is stored.
                    const std::int32_t primera = b != 0 ? b : a;
                    primeraBola = static_cast<std::int16_t>(valida(primera) ? primera : -1);
                }
                if (contactos < INT16_MAX) ++contactos;
                break;
            }
            case EV_CHOQUE_BANDA:
                ++bandas;
                break;
            case EV_BOLA_EMBOCADA:
            case EV_BOLA_FUERAMESA: {
                // Ball numbers that the set does not hold are ignored.
                const auto n = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
                if (!valida(n)) break;
                const auto i = static_cast<std::size_t>(n);
                if (evento.tipo() == EV_BOLA_EMBOCADA) {
                    embocadas[i] = 1;
                } else if (!fueraMesa[i]) {
                    fueraMesa[i] = 1;
                    ++numFueraMesa;
                }
                // Guarded by the flag, so a ball reported more than once lowers the red count a
                // single time.
                if (e.enMesa[i]) {
                    e.enMesa[i] = 0;
                    if (esRoja(n) && e.rojasEnMesa > 0) --e.rojasEnMesa;
                }
                break;
            }
            case EV_GOLPE_TACO: {
                ++e.resultado.registros[ladoActual()].shotsMade;
                const std::size_t v = EventoTurno::GolpeTaco::velocidadBola;
                // The cue ball's velocity is three doubles in a row, eight bytes apart.
                // evaluarTiro uses it to tell whether the shot was played away from a touching
                // ball.
                direccionTaco =
                    Vector3d(evento.leer<double>(v), evento.leer<double>(v + 8), evento.leer<double>(v + 16));
                break;
            }
            case EV_TIEMPO_AGOTADO:
                e.tiempoAgotado = 1;
                break;
            case EV_BOLA_SOBRE_BOLA: {
                const auto a = evento.leer<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba);
                const auto b = evento.leer<std::int32_t>(EventoTurno::BolaSobreBola::bolaAbajo);
                const bool blanca = a == 0 || b == 0;
                // Passing over a ball counts as a jump only before any cushion and before a
                // contact with a different ball. If ball 5 was hit first, going over ball 5
                // counts, but going over ball 9 after that does not.
                const bool antesDelContacto = contactos == 0 || primeraBola == a || primeraBola == b;
                if (bandas == 0 && blanca && antesDelContacto) saltoSobreBola = 1;
                break;
            }
            default:
                break;
        }
    }
    // Kept because evaluarTiro replaces bolaNominada with the next ball on before the snooker
    // checks need the one that was played.
    bolaEnJuegoAlGolpe = e.bolaNominada;
}

bool GeneralSnookerRules::comprobarPrimerContacto(const RackBolas& bolasAlGolpe, std::int32_t& puntosFalta) {
    auto& e = estadoSnooker_;
    // Returns whether the shot is a miss, while the foul itself goes into the state and
    // puntosFalta. It must run before elegirBolaEnJuego, since it judges the contact against the
    // ball on of the shot just played.
    const std::int32_t valorOn = valorBolaEnJuego();
    const std::int32_t pegada = e.bolaPegada;
    const bool pegadaMismaClase = pegada != -1 && mismaClase(pegada, e.bolaEnJuego);

    // 1. Playing away from a touching ball on needs no contact.
    const bool pegadaEsBolaOn = pegada != -1 && ((esRoja(pegada) && esRoja(e.bolaEnJuego)) || pegada == e.bolaEnJuego);
    // When a ball on touches the cue ball, the shot is legal if it was played away from it or if
    // the first ball recorded is a different one or none. Only hitting the touching ball without
    // playing away goes on to the checks below.
    if (pegadaMismaClase && (primeraBola != pegada || jugadaHaciaFuera) && pegadaEsBolaOn) return false;

    std::int32_t codigo = 0;
    std::int32_t valor = 0;
    // A legal first ball: a foul only when it is the touching ball hit without playing away.
    const auto primeraLegal = [&]() {
        // True here means that the shot is a foul after all, with code and value filled in; false
        // lets the shot pass.
        if (primeraBola == pegada && pegadaMismaClase) {
            codigo = FALTA_BOLA_PEGADA;
            valor = std::max({4, valorBola(primeraBola), valorOn});
            return true;
        }
        return false;
    };
    // Covers both -1, when no contact was recorded, and 0, which is the cue ball itself.
    if (primeraBola <= 0) {
        // 2. No ball hit.
        codigo = FALTA_SIN_CONTACTO;
        valor = std::max(4, valorOn);
    } else if (!e.bolaLibre.activa) {
        // 3. The first ball must have the value of the ball on.
        if (valorBola(primeraBola) == valorOn) {
            if (!primeraLegal()) return false;
        } else {
            codigo = FALTA_BOLA_EQUIVOCADA;
            // At least 4, or the higher of the two balls. With a red on, hitting blue first costs
            // max(4, 5, 1) = 5 and hitting green costs max(4, 3, 1) = 4. The comparison above is
            // by value, so any red is a legal first ball when a red is on.
            valor = std::max({4, valorBola(primeraBola), valorOn});
        }
    } else {
        // 4. With a free ball, the nominated ball counts as the ball on.
        if (primeraBola == e.bolaLibre.bolaLibreNominada) {
            if (!primeraLegal()) return false;
        } else {
            codigo = FALTA_BOLA_EQUIVOCADA;
            valor = std::max({4, valorBola(primeraBola), valorBola(e.bolaEnJuego)});
        }
    }

    // 5. The candidate counts when it raises the foul points. A miss replaces its code and
    // keeps its value. The touching-ball foul hit the ball on, so it is never a miss.
    const bool cuenta = valor > puntosFalta;
    // Judged even when the value doesn't raise the points. If 7 are already charged and this
    // contact is worth 4, a miss still changes the code to FALTA_MISS and the 7 stay.
    const bool miss = codigo != FALTA_BOLA_PEGADA && esMiss(bolasAlGolpe, puntosFalta);
    if (miss) {
        marcarFalta(FALTA_MISS);
        if (cuenta) puntosFalta = valor;
    } else if (cuenta) {
        marcarFalta(codigo);
        puntosFalta = valor;
    }
    // Comes after marcarFalta, which clears this field on the first foul of a shot.
    if ((miss || cuenta) && e.saque) e.bolaEnManoCocina = 1;
    return miss;
}

std::int32_t GeneralSnookerRules::evaluarEmbocadas(RackBolas& bolas, std::int32_t& puntosFalta, bool& colorElegible) {
    auto& e = estadoSnooker_;
    const std::size_t cur = ladoActual();
    auto& tacada = e.bolasTacada[cur];
    auto& registro = e.resultado.registros[cur];
    // Returns the points scored, puts colours back and may raise puntosFalta. Fouls for the cue
    // ball, balls off the table and the first contact must already be known, because any foul
    // keeps potted reds from scoring. The caller ignores the returned points after a foul.
    const std::int32_t valorOn = valorBolaEnJuego();
    const bool libre = e.bolaLibre.activa != 0;
    const std::int32_t nominadaLibre = e.bolaLibre.bolaLibreNominada;
    const std::int32_t sustituida = e.bolaLibre.bolaSustituida;
    const auto contar = [&](std::size_t clase) {
        // The counters are bytes and stop at 255 instead of wrapping round to 0.
        if (tacada[clase] < 0xFF) ++tacada[clase];
        ++registro.ballsPocketed;
    };
    std::int32_t puntos = 0;
    colorElegible = false;

    if (esRoja(e.bolaEnJuego)) {
        // On a red: every colour goes back; the nominated free ball counts as a red.
        for (std::int32_t c = AMARILLA; c <= NEGRA; ++c) {
            if (!embocadas[static_cast<std::size_t>(c)]) continue;
            reponerColor(c, bolas, true);
            if (!(libre && c == nominadaLibre)) {
                faltaSiSupera(FALTA_COLOR_EMBOCADO, std::max(valorBola(c), valorOn), puntosFalta);
            } else if (!e.falta) {
                puntos += 1;
                contar(0);
                colorElegible = true;
            }
        }
        // The colours are judged before the reds, so a colour that drops along with a red makes a
        // foul and the red earns nothing. Without a foul each red scores, so two reds in one shot
        // give 2 points.
        if (!e.falta) {
            for (std::int32_t n = 1; n <= MAX_ROJAS; ++n) {
                if (!embocadas[static_cast<std::size_t>(n)]) continue;
                puntos += 1;
                contar(0);
                colorElegible = true;
            }
        }
        return puntos;
    }

    // On a colour: the nominated colour (or, with a free ball, the replaced ball and the
    // nominated one) is the only ball that may drop.
    const std::int32_t bolaOn = esColor(e.bolaNominada) ? e.bolaNominada : e.bolaEnJuego;
    // With a free ball, both the ball it replaces and the ball nominated may drop. Otherwise only
    // the single ball on may.
    const auto legal = [&](std::int32_t c) { return libre ? (c == sustituida || c == nominadaLibre) : c == bolaOn; };
    std::int32_t rojas = 0;
    for (std::int32_t n = 1; n <= MAX_ROJAS; ++n) rojas += embocadas[static_cast<std::size_t>(n)];
    if (rojas > 0) faltaSiSupera(FALTA_ROJA_EMBOCADA, std::max(rojas, valorOn), puntosFalta);
    for (std::int32_t c = AMARILLA; c <= NEGRA; ++c)
        if (embocadas[static_cast<std::size_t>(c)] && !legal(c))
            faltaSiSupera(FALTA_COLOR_EMBOCADO, std::max(valorBola(c), valorOn), puntosFalta);

    if (e.falta) {
        // Every pocketed colour goes back, black first: first each on its own spot, then the
        // ones that did not fit with fall-back.
        std::vector<std::int32_t> pendientes;
        // Two passes are needed because fall-back may occupy a spot that belongs to another
        // colour. If blue falls back at once, it could take the pink spot before pink has returned
        // to it.
        for (std::int32_t c = NEGRA; c >= AMARILLA; --c)
            if (embocadas[static_cast<std::size_t>(c)] && !reponerColor(c, bolas, false)) pendientes.push_back(c);
        for (std::int32_t c : pendientes) reponerColor(c, bolas, true);
        return 0;
    }
    bool libreContada = false;
    for (std::int32_t c = AMARILLA; c <= NEGRA; ++c) {
        if (!embocadas[static_cast<std::size_t>(c)]) continue;
        if (libre) {
            // The free ball and the ball it replaces score once between them, even if both drop.
            // The points and the break slot are those of the replaced ball, so pink potted as a
            // free ball for yellow gives 2.
            if (!libreContada && legal(c)) {
                puntos += valorBola(sustituida);
                contar(static_cast<std::size_t>(esColor(sustituida) ? sustituida - 15 : 0));
                libreContada = true;
            }
        } else if (c == bolaOn) {
            puntos += valorBola(c);
            contar(static_cast<std::size_t>(c - 15));
        }
        // A colour comes back after a red, and so does a free ball that isn't the ball it
        // replaces. In the final clearance neither holds, so a legally potted colour stays down.
        if (e.colorLibre || (libre && c != sustituida)) reponerColor(c, bolas, true);
    }
    return puntos;
}

void GeneralSnookerRules::elegirBolaEnJuego(const RackBolas& bolas, bool turnoPasa) {
    auto& e = estadoSnooker_;
    // Reads positions, so re-spotted colours and a cue ball put back in the D must already be in
    // place. It also sets the nomination back to the ball on.
    const Vector3d blanca = bolas.balls[indiceBlanca(bolas)].position;
    // The ball of numbers [desde, hasta] on the table nearest the cue ball; the lower number
    // on ties; -1 when none.
    const auto masCercana = [&](std::int32_t desde, std::int32_t hasta) {
        std::int32_t mejor = -1;
        double d = 1000.0;
        for (std::int32_t n = desde; n <= hasta; ++n) {
            if (!enJuego(bolas, n)) continue;
            const double d2 = distancia2(bolas.balls[static_cast<std::size_t>(n)].position, blanca);
            if (d2 < d) {
                d = d2;
                mejor = n;
            }
        }
        return mejor;
    };
    bool hayRojas = false;
    for (std::int32_t n = 1; n <= MAX_ROJAS; ++n) hayRojas = hayRojas || enJuego(bolas, n);
    std::int32_t nueva = e.bolaEnJuego;
    if (hayRojas) {
        // After a colour, or when the turn passes, a red is next. A side that stays after potting
        // a red gets the nearest colour as a first suggestion, which nominarBola may change.
        const std::int32_t n = (esColor(e.bolaEnJuego) || turnoPasa) ? masCercana(1, MAX_ROJAS) : masCercana(AMARILLA, NEGRA);
        if (n != -1) nueva = n;
    } else {
        // Also reached after the last red is potted. The lowest colour is then only a default,
        // because evaluarTiro sets colorLibre so that any colour may be nominated.
        for (std::int32_t c = AMARILLA; c <= NEGRA; ++c) {
            if (enJuego(bolas, c)) {
                nueva = c;
                break;
            }
        }
    }
    e.bolaEnJuego = static_cast<std::int8_t>(nueva);
    e.bolaNominada = e.bolaEnJuego;
}

bool GeneralSnookerRules::comprobarNegraRepuesta(RackBolas& bolas, std::int32_t cur, bool& turnoPasa) {
    auto& e = estadoSnooker_;
    const std::int32_t objetos = bolasObjetoEnMesa(bolas);
    // Needs the points of the shot to be in the score already. At 60 to 53 with only black left, a
    // foul by the leader gives 7 to the other side, so the score is 60 all and the black is
    // re-spotted instead of the frame ending.
    const bool fin = objetos == 0 || (e.falta && objetos == 1);
    if (!fin || e.resultado.puntos[0] != e.resultado.puntos[1]) return false;
    reponerColor(NEGRA, bolas, true);
    colocarBlancaEnD(bolas);
    activarOpcionTurno(OPCION_REPETIR);
    // A draw decides who plays the re-spotted black.
    const std::uint32_t sorteo = utiles_random::rulesGenerator().draw();
    // The lowest bit of the draw is the side that plays first, and the turn passes only if that
    // isn't the side that has just shot.
    const bool pasa = static_cast<std::int32_t>(sorteo & 1u) != cur;
    if (pasa) pasarTurno();
    turnoPasa = pasa;
    return true;
}

void GeneralSnookerRules::finalizarJuego() {
    auto& e = estadoSnooker_;
    auto& r = e.resultado;
    // A forced winner, set after the third miss, comes before the score. Without one, side 1 wins
    // when the points are equal.
    if (siguienteJugadorForzado != -1) r.ganador = siguienteJugadorForzado;
    else r.ganador = r.puntos[1] >= r.puntos[0] ? 1 : 0;
    bool sinObjetos = true;
    for (std::size_t n = 1; n < static_cast<std::size_t>(NUM_BOLAS); ++n) sinObjetos = sinObjetos && !e.enMesa[n];
    RegistroJugador& registro = r.registros[ladoActual()];
    registro.isRunout = (sinObjetos && registro.turns == 1) ? 1 : 0;
}

void GeneralSnookerRules::evaluarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                      const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    // The steps below follow a fixed order: fouls and pots first, then the next ball on, the
    // score, the end of the frame, the options, and the change of turn. Output comes last. When
    // the player has only chosen an option, no shot was played and the scoring part is skipped.
    comprobarJuegoSnooker(bolas);
    comprobarJuegoSnooker(bolasAlGolpe);
    comprobarJuegoSnooker(bolasAntes);
    auto& e = estadoSnooker_;
    auto& registros = e.resultado.registros;
    auto& puntuacion = e.resultado.puntos;
    const auto cur = static_cast<std::int32_t>(ladoActual());
    const std::int32_t next = (cur + 1) % 2;
    const auto ucur = static_cast<std::size_t>(cur);
    const auto unext = static_cast<std::size_t>(next);
    // Saved before the shot changes them, because a miss stores these values so that the opponent
    // can have the position replaced.
    const std::uint8_t colorLibreAntes = e.colorLibre;
    const std::int8_t bolaEnJuegoAntes = e.bolaEnJuego;
    const std::int8_t nominadaAntes = e.bolaNominada;

    // 1. A turn option chosen; the shot clock of the previous shot; factors back to 1.
    const bool elegida = e.opcionRepetir || e.opcionReponer;
    const bool tiempoAnterior = e.faltaTiempoAnterior != 0;
    // The flag of the previous shot is read just above before this line overwrites it. Replacing
    // the balls later needs to know how the earlier foul came about.
    e.faltaTiempoAnterior = e.tiempoAgotado;
    for (std::size_t n = 1; n < static_cast<std::size_t>(NUM_BOLAS); ++n) bolas.balls[n].resetFactores();

    // 2. The frame ended by choice.
    if (e.opcionTerminar && !e.juegoTerminado) {
        // The function returns straight after this, so ending by choice changes no turn, queues no
        // call here and sends no event.
        if (juegoEnCurso) terminarFrame();
        return;
    }

    // 3. Playing away from the touching ball.
    if (e.bolaPegada != -1 && mismaClase(e.bolaPegada, e.bolaEnJuego)) {
        const Vector3d hacia = bolasAlGolpe.balls[static_cast<std::size_t>(e.bolaPegada)].position -
                               bolasAlGolpe.balls[indiceBlanca(bolasAlGolpe)].position;
        // Away means an angle of more than 90 degrees between the cue ball's path and the
        // direction to the touching ball, both taken at the stroke. The two lengths are tested
        // first because a zero vector has no direction.
        jugadaHaciaFuera = direccionTaco.length() > 0.0 && hacia.length() > 0.0 &&
                           direccionTaco.angleTo(hacia) > std::numbers::pi / 2.0;
    }

    // 4. The break-off.
    if (e.saque) {
        ++registros[ucur].turns;
        registros[ucur].breakGame = 1;
    }

    std::int32_t puntosFalta = 0;
    std::int32_t puntos = 0;
    bool miss = false;
    bool colorElegible = false;
    bool turnoPasa = true;  // a chosen option hands the table back to the offender
    bool anunciarLibre = false;
    bool enManoTodaMesa = false;

    if (!elegida) {
        // 6. A real shot.
        if (e.tiempoAgotado) {
            // With the time run out, contact and pots are not judged. The foul is worth the ball
            // on, though the award below never falls under 4, and it is treated as a miss.
            marcarFalta(FALTA_TIEMPO);
            puntosFalta = valorBolaEnJuego();
            miss = true;
        } else {
            if (saltoSobreBola && !e.falta && puntosFalta == 0) {
                marcarFalta(FALTA_SALTO);
                puntosFalta = 4;
            }
            const std::size_t blanca = indiceBlanca(bolas);
            if (embocadas[blanca]) {
                colocarBlancaEnD(bolas);
                faltaSiSupera(FALTA_BLANCA_EMBOCADA, valorBolaEnJuego(), puntosFalta);
            }
            for (std::int32_t i = 0; i < NUM_BOLAS; ++i) {
                if (!fueraMesa[static_cast<std::size_t>(i)]) continue;
                if (esColor(i)) reponerColor(i, bolas, true);
                else if (static_cast<std::size_t>(i) == blanca) colocarBlancaEnD(bolas);
                faltaSiSupera(FALTA_BOLA_FUERA, std::max(valorBola(i), valorBolaEnJuego()), puntosFalta);
            }
            // The contact test stands on the left of the operator so that it runs even after a
            // jump, since it also marks fouls and raises the points.
            miss = comprobarPrimerContacto(bolasAlGolpe, puntosFalta) || saltoSobreBola;
            puntos = evaluarEmbocadas(bolas, puntosFalta, colorElegible);
        }
        turnoPasa = e.falta || puntos == 0;
        if (turnoPasa) colorElegible = false;
        // The order matters: the flags are rebuilt once balls are back, the next ball on is chosen
        // from them, and the snooker tests then look at that ball. colorLibre keeps the value of
        // the shot just played until evaluarEmbocadas and the miss test have read it.
        refrescarEnMesa(bolas);
        elegirBolaEnJuego(bolas, turnoPasa);
        comprobarBolaLibre(bolas, turnoPasa, puntosFalta, anunciarLibre);
        e.colorLibre = colorElegible ? 1 : 0;
        if (e.falta) {
            // The minimum of 4 is applied only here, so fouls can be compared by their bare value
            // before. A red on with the cue ball potted is held as 1 and paid as 4.
            if (puntosFalta > 0) puntuacion[unext] += std::max(4, puntosFalta);
        } else {
            puntuacion[ucur] += puntos;
            registros[ucur].serieActual += puntos;
            registros[ucur].maxRun = std::max(registros[ucur].maxRun, registros[ucur].serieActual);
        }
        // A level score with the last ball gone has been turned into a re-spotted black by the
        // call, so the frame ends only when the points differ.
        if (!comprobarNegraRepuesta(bolas, cur, turnoPasa) && bolasObjetoEnMesa(bolas) == 0 &&
            puntuacion[0] != puntuacion[1])
            terminarFrame();
    } else if (e.opcionRepetir) {
        // The offender plays from where the balls stopped: any placement by the chooser undone.
        bolas.balls = bolasAntes.balls;
        bolas.cueBallIndex = bolasAntes.cueBallIndex;
        Bola& blanca = bolas.balls[indiceBlanca(bolas)];
        // Uses the flag saved at the end of the earlier shot, because a cue ball in hand then must
        // still be in hand now.
        if (e.blancaEnD) {
            blanca.setPlacementArea(std::static_pointer_cast<Area>(crearD()));
            blanca.hasPlacementArea = true;
        } else {
            blanca.setPlacementArea(nullptr);
            blanca.hasPlacementArea = false;
        }
    }

    // 7. After a foul: the last ball, turn options, misses.
    if (e.falta) {
        // With at most the last object ball left, a foul settles the frame, since the points have
        // just been awarded.
        if (bolasObjetoEnMesa(bolas) < 2 && puntuacion[0] != puntuacion[1]) terminarFrame();
        activarOpcionTurno(OPCION_REPETIR);
        if (miss) {
            if (e.reposiciones[ucur] < 0xFFFF) ++e.reposiciones[ucur];
            // The run grows when the opponent has the balls replaced with a ball on in full view.
            // A first such miss gives 1, a second gives 2 and a warning, and a further miss finds
            // 2 here and ends the frame in the opponent's favour.
            if (e.fallosSeguidos[ucur] >= 2) {
                // The third miss loses the frame.
                siguienteJugadorForzado = next;
                pasarTurno();
                terminarFrame();
            } else if (e.reposiciones[ucur] < valorOpcion(MAX_REPLACES)) {
                // The counter was raised before this comparison. With a limit of 3, the first and
                // second miss offer a replacement, and the third puts the cue ball in hand over
                // the whole table instead.
                activarOpcionTurno(OPCION_REPONER);
                e.estadoAntesDelFallo = {colorLibreAntes, static_cast<std::uint8_t>(bolaEnJuegoAntes),
                                         static_cast<std::uint8_t>(nominadaAntes)};
            } else {
                e.colorLibre = 0;
                Bola& blanca = bolas.balls[indiceBlanca(bolas)];
                blanca.setPlacementArea(&zonaMesa);
                blanca.hasPlacementArea = true;
                enManoTodaMesa = true;
            }
        }
    } else if (!elegida && turnoPasa && estaSnookeado(bolas, e.bolaEnJuego, nullptr)) {
        // A snooker laid (byte 13 of the record).
        if (registros[ucur].reservado < 0xFF) ++registros[ucur].reservado;
    }

    // 8. A shot that is not a miss ends the run of misses.
    if (!miss) {
        // When an option was chosen, no miss was made either, so the chooser's own counters are
        // cleared while the offender's are handled in the next step.
        e.fallosSeguidos[ucur] = 0;
        e.reposiciones[ucur] = 0;
    }

    // 9. The other side comes to the table.
    if (turnoPasa) {
        if (e.opcionReponer) {
            // Goes back to the position at the stroke, or to bolasAntes when the previous foul was
            // the shot clock.
            const RackBolas& fuente = tiempoAnterior ? bolasAntes : bolasAlGolpe;
            bolas.balls = fuente.balls;
            bolas.cueBallIndex = fuente.cueBallIndex;
            e.colorLibre = e.estadoAntesDelFallo[0];
            e.bolaEnJuego = static_cast<std::int8_t>(e.estadoAntesDelFallo[1]);
            e.bolaNominada = static_cast<std::int8_t>(e.estadoAntesDelFallo[2]);
            // The ball on has been restored just above, and this test reads it from the state, so
            // the order of the lines matters. The side charged is the offender, who is now coming
            // back to the table.
            if (bolaEnJuegoAlcanzable(bolasAlGolpe, true)) {
                if (e.fallosSeguidos[unext] < 0xFF) ++e.fallosSeguidos[unext];
                if (e.fallosSeguidos[unext] == 2) mostrarMensaje(AVISO_TERCER_MISS);
            }
        } else {
            e.colorLibre = 0;
            elegirBolaEnJuego(bolas, true);
            e.fallosSeguidos[unext] = 0;
            e.reposiciones[unext] = 0;
        }
        // Only the incoming side's break is cleared. The shooter's stays, because locucionesTiro
        // still has to announce it.
        e.bolasTacada[unext].fill(0);
        ++registros[unext].turns;
        registros[unext].serieActual = 0;
        pasarTurno();
    }

    // 10. Only one object ball left and a lead of more than 7: the side may end the frame.
    if (!e.juegoTerminado) {
        // The side is read again because the turn may have passed since cur was taken. A lead of 8
        // can't be made up with the black's 7 alone.
        const std::size_t lado = ladoActual();
        const Bola& blanca = bolas.balls[indiceBlanca(bolas)];
        const std::int32_t enMesa = bolasObjetoEnMesa(bolas) + (blanca.estaEnJuego() ? 1 : 0);
        if (puntuacion[lado] - puntuacion[1 - lado] > 7 && enMesa == 2) activarOpcionTurno(OPCION_TERMINAR);
    }

    // 11. The free ball lasts one shot. Choosing the ball on again when the turn passed
    // called a red or the lowest colour: the free ball's nomination is called again.
    if (anunciarLibre) {
        mostrarMensaje(AVISO_BOLA_LIBRE);
        e.bolaNominada = e.bolaLibre.bolaLibreNominada;
    } else {
        e.bolaLibre.reiniciar();
    }

    // 12. The touching ball.
    {
        // Runs on the final positions, after any replacement or re-spot. The margin is 0.01 mm
        // beyond touching. The loop doesn't stop at the first hit, so if several balls touch the
        // cue ball the highest number is kept.
        const Bola& blanca = bolas.balls[indiceBlanca(bolas)];
        e.bolaPegada = -1;
        for (std::int32_t n = 1; n < NUM_BOLAS; ++n) {
            if (!enJuego(bolas, n)) continue;
            const Bola& b = bolas.balls[static_cast<std::size_t>(n)];
            const double limite = b.radius + blanca.radius + 1e-5;
            if (distancia2(b.position, blanca.position) < limite * limite) e.bolaPegada = static_cast<std::int8_t>(n);
        }
        if (e.bolaPegada != -1 && ((esRoja(e.bolaPegada) && esRoja(e.bolaEnJuego)) || e.bolaPegada == e.bolaEnJuego))
            mostrarMensaje(AVISO_BOLA_PEGADA);
    }

    // 13. The break is over; the cue ball's hand; counts; the referee; the event.
    e.saque = 0;
    // A cue ball in hand over the whole table is excluded, so a later replay doesn't confine it to
    // the D.
    e.blancaEnD = (bolas.balls[indiceBlanca(bolas)].placementArea() != nullptr && !enManoTodaMesa) ? 1 : 0;
    // Needed a second time, because restoring an earlier position may have brought balls back
    // since the first refresh.
    refrescarEnMesa(bolas);
    locucionesTiro(miss, anunciarLibre, puntosFalta);
    eventosSnooker.emit(0, std::make_shared<BilliardsEventsContext>(
                               BilliardsEventsContext{eventos, bolas, bolasAlGolpe, bolasAntes}));
}
