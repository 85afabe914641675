/*
 * Judges each shot of a rotation game, where the lowest ball on the table must be hit first and a
 * money ball can win, and also supplies the game's saved state, rules options, table marks and
 * ball strip. Shot events are first gathered into datosTiro by registrarEventos; evaluarTiro then
 * reads that tally, not its own event argument, so the tally must be reset before each shot and
 * filled before judging. The verdict is written to estadoRotacion and the players' records, which
 * the next shot, the status text and the end of the game read. Turn options such as the push-out
 * travel between shots through the same state.
 */
#include "rules/ReglasRotationGeneral.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ByteCursor.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/AudienceRotationGeneral.h"
#include "rules/DibujanteReglas.h"
#include "rules/LocucionesReglas.h"
#include "rules/TextoConEnteros.h"

namespace {

// Keys of the rotation options.
constexpr const char* BREAK_BOX = "BREAK_BOX";
// These strings are lookup keys shared by descriptoresRotacion, which declares the options, and
// opcion, which reads them, so a key changed in only one place no longer finds its option.
constexpr const char* CALL_SHOT = "CALL_SHOT";
constexpr const char* MONEY_BREAK_WIN = "MONEY_BREAK_WIN";
constexpr const char* BREAK_3_POINTS_RULE = "BREAK_3_POINTS_RULE";

// The status line is a 256-byte text in the head-up display.
constexpr std::size_t MAX_TEXTO_ESTADO = 255;

// The turn options whose choice the state record keeps between shots.
using EstadoRotacion = ReglasRotationGeneral::ReglasEstadoDataRotationGeneral;
// One table serves both directions, writing the choices out and reading them back, so an option
// added here is handled by escribirOpcionesTurno and leerOpcionesTurno alike. A new option also
// needs clearing in leerOpcionesTurno, registering in registrarOpcionesTurno and a place in the
// serialised form.
constexpr ReglasBillar::OpcionEnEstado<EstadoRotacion> kOpcionesEnEstado[] = {
    {ReglasRotationGeneral::OPCION_PUSH_OUT, &EstadoRotacion::tiroPushOut},
    {ReglasRotationGeneral::OPCION_DEVOLVER_TIRO, &EstadoRotacion::devolverTiro},
};

}  // namespace

// ---- state record ------------------------------------------------------------------------------

ReglasRotationGeneral::ReglasEstadoDataRotationGeneral::ReglasEstadoDataRotationGeneral() {
    tamano = TAMANO_ROTACION;
}

// The base reset has to come first, because the assignments after it settle values such as
// porPuntos that belong to the shared result. Play starts at ball 1 with both sides free of fouls
// and runs.
void ReglasRotationGeneral::ReglasEstadoDataRotationGeneral::reiniciar() {
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 0;
    bolaObjetivo = 1;
    faltasSeguidas = {0, 0};
    rachaActual = {0, 0};
    saqueSinTresBolas = 0;
    tiroPushOut = 0;
    devolverTiro = 0;
}

// Field order and widths are the saved format: deserialize reads the same sequence, so the two
// must change together, along with TAMANO_SERIE_ROTACION. After the base record come 14 bytes: 1
// for the target ball, 4 for fouls, 4 for runs, 3 flags and 2 for the call.
ByteVector& ReglasRotationGeneral::ReglasEstadoDataRotationGeneral::serialize(ByteVector& out) const {
    ReglasEstadoData::serialize(out);
    writeValue(out, bolaObjetivo);
    for (std::int16_t v : faltasSeguidas) writeValue(out, v);
    for (std::int16_t v : rachaActual) writeValue(out, v);
    writeValue(out, saqueSinTresBolas);
    writeValue(out, tiroPushOut);
    writeValue(out, devolverTiro);
    writeValue(out, bolaNominada);
    return writeValue(out, troneraNominada);
}

ByteCursor& ReglasRotationGeneral::ReglasEstadoDataRotationGeneral::deserialize(ByteCursor& cursor) {
    // Read into a copy so that a bad record leaves this one as it was.
    ReglasEstadoDataRotationGeneral leido(*this);
    // The qualified name is required: a plain virtual call would come back into this override and
    // recurse without end. The base part moves the cursor on, so the length check after it covers
    // only this class's own fields.
    leido.ReglasEstadoData::deserialize(cursor);
    cursor.require(TAMANO_SERIE_ROTACION);
    leido.bolaObjetivo = cursor.read<std::uint8_t>();
    for (std::int16_t& v : leido.faltasSeguidas) v = cursor.read<std::int16_t>();
    for (std::int16_t& v : leido.rachaActual) v = cursor.read<std::int16_t>();
    leido.saqueSinTresBolas = cursor.read<std::uint8_t>();
    leido.tiroPushOut = cursor.read<std::uint8_t>();
    leido.devolverTiro = cursor.read<std::uint8_t>();
    leido.bolaNominada = cursor.read<std::int8_t>();
    leido.troneraNominada = cursor.read<std::int8_t>();

    // Checks run on the copy before it is assigned, so a throw leaves the live record intact; the
    // cursor is not moved back here. Ball 0 is the cue ball and can't be a target.
    if (leido.bolaObjetivo < 1 || leido.bolaObjetivo >= RackBolas::MAX_BOLAS)
        throw BadRecord("Rotation state names target ball " + std::to_string(leido.bolaObjetivo));
    // A count of 3 is valid because the third foul in a row ends the game with the counter already
    // raised.
    for (std::int16_t v : leido.faltasSeguidas)
        if (v < 0 || v > 3) throw BadRecord("Rotation state holds " + std::to_string(v) + " consecutive fouls");
    for (std::int16_t v : leido.rachaActual)
        if (v < 0) throw BadRecord("Rotation state holds a negative run");
    for (std::uint8_t v : {leido.saqueSinTresBolas, leido.tiroPushOut, leido.devolverTiro})
        if (v > 1) throw BadRecord("Rotation state holds a flag other than 0 or 1");
    // The value -1 stands for no ball or no pocket called, so it is the lowest one accepted.
    if (leido.bolaNominada < -1 || leido.troneraNominada < -1)
        throw BadRecord("Rotation state holds a call below -1");
    *this = leido;
    return cursor;
}

// ---- construction --------------------------------------------------------------------------------

ReglasRotationGeneral::ReglasRotationGeneral(const std::string& nombre, std::int32_t tamanoRack_,
                                             std::int32_t bolaDinero_, const std::vector<OpcionReglaBillar>& opciones)
    : ReglasBillar(&estadoRotacion, nombre, "pool", tamanoRack_, 2, opciones),
      tamanoRack(tamanoRack_),
      bolaDinero(bolaDinero_) {
    // Ball 0 is the cue ball, so a rack size of 10 allows money balls 1 to 9. The base constructor
    // has already received the address of estadoRotacion before that member was constructed, so it
    // may keep the pointer but must not read through it.
    if (bolaDinero < 1 || bolaDinero >= tamanoRack)
        throw std::invalid_argument("The money ball must be an object ball of the rack");
    dimensionarDatosTiro(static_cast<std::size_t>(tamanoRack));
}

ReglasRotationGeneral::~ReglasRotationGeneral() = default;

std::vector<OpcionReglaBillar> ReglasRotationGeneral::descriptoresRotacion() {
    return {
        OpcionReglaBillar::booleana(BREAK_BOX, "_50_", "_51_"),
        OpcionReglaBillar::booleana(CALL_SHOT, "_52_", "_53_"),
        OpcionReglaBillar::booleana(MONEY_BREAK_WIN, "_54_", "_55_"),
        OpcionReglaBillar::booleana(BREAK_3_POINTS_RULE, "_56_", "_57_"),
        OpcionReglaBillar::booleana("RACKING_WITH_TRIANGLE", "_62_", "_63_"),
        OpcionReglaBillar::booleana("RACKING_WITH_TEMPLATE", "_64_", "_65_"),
    };
}

// Lets a rule set adjust one entry of the shared descriptor list in place, setting its starting
// value and whether players may change it. A key that is not in the list is a programming error
// and throws instead of being ignored.
void ReglasRotationGeneral::fijarDescriptor(std::vector<OpcionReglaBillar>& lista, const std::string& clave,
                                            std::int32_t valorInicial, bool ofrecida) {
    for (OpcionReglaBillar& o : lista) {
        if (o.name != clave) continue;
        o.defaultValue = valorInicial;
        o.userCustomizable = ofrecida ? 1 : 0;
        return;
    }
    throw std::logic_error("No rules option " + clave + " to set");
}

// Only the low byte counts: a stored 1 reads as true, while 256 reads as false.
bool ReglasRotationGeneral::opcion(const std::string& clave) const {
    // A boolean option lives in the low byte of its value.
    return (valorOpcion(clave) & 0xFF) != 0;
}

// Returns a pointer to a member area, so the caller must not delete it and it lasts only as long
// as this rules object.
Area* ReglasRotationGeneral::zonaSaqueBlanca() {
    if (opcion(BREAK_BOX)) return &zonaRectangulo;
    return &zonaCocina;
}

// ---- graphics --------------------------------------------------------------------------------------

bool ReglasRotationGeneral::cargarGfx(bool, const std::vector<std::string>&) {
    hudBolas = crearIconos(IconosHUD::Tipo::numerados, escalaHUD);
    limiteHUD = 0.0f;
    auto& banco = LocucionesReglas::instancia();
    locucionesRotacion[LOCUCION_SAQUE_ILEGAL] = banco.cargar(L"illegal_break.ogg");
    locucionesRotacion[LOCUCION_PUSH_OUT] = banco.cargar(L"pushout.ogg");
    return true;
}

bool ReglasRotationGeneral::descargarGfx() {
    hudBolas.reset();
    locucionesRotacion.clear();
    return true;
}

// Does nothing until cargarGfx has created the icons, so a change of scale can't load graphics
// early or bring them back after descargarGfx.
void ReglasRotationGeneral::cambiarEscalaHUD(float escala) {
    if (hudBolas) hudBolas = crearIconos(IconosHUD::Tipo::numerados, escala);
}

// Computes the layout without drawing it. On a 1920 by 1080 screen at scale 1 with no margin, the
// strip reaches from y 1080 down to 1040 and the icon centres lie at 1060. Ten balls at a step of
// 33 give x0 = 795, so balls 1 to 9 run from 828 to 1092, centred on 960.
ReglasRotationGeneral::TiraHUD ReglasRotationGeneral::tiraHUD(float ancho, float alto) const {
    TiraHUD t;
    const float s = escalaHUD;
    const float h = 14.0f * s;  // icon half-size
    const float g = 6.0f * s;   // gap above and below the icons
    const float m = hudMargen;
    t.limiteHUD = alto - m - 2.0f * h - 2.0f * g;
    t.fondo = {hudX, alto - m, hudX + hudAncho, t.limiteHUD};
    const RackBolas* bolas = contextoGrafico;
    // Without a rack the background and the HUD limit are still valid; only the icons are left
    // out.
    if (!bolas || bolaDinero <= 0) return t;
    const float paso = 5.0f * s + 2.0f * h;
    const float x0 = (ancho - static_cast<float>(bolas->balls.size()) * paso) / 2.0f;
    const float y = alto - (m + g + h);
    for (std::int32_t e = 1; e <= bolaDinero; ++e) {
        const auto it = coloresBolasHUD.find(e);
        if (it == coloresBolasHUD.end() || it->second.empty()) continue;
        const auto& color = it->second.front();
        // The bounds test must precede the index, since bolaDinero may exceed the balls present. A
        // ball out of play keeps its slot but is drawn faint, so the rest of the strip does not
        // shift.
        const bool enJuego =
            static_cast<std::size_t>(e) < bolas->balls.size() && bolas->balls[static_cast<std::size_t>(e)].estaEnJuego();
        t.iconos.push_back(
            {e, x0 + static_cast<float>(e) * paso, y, h, {color[0], color[1], color[2], enJuego ? 0.85f : 0.1f}});
    }
    return t;
}

void ReglasRotationGeneral::dibujarOverlayReglas() {
    DibujanteReglas* d = getDibujante();
    if (!d) return;
    const TiraHUD t = tiraHUD(d->anchoPantalla(), d->altoPantalla());
    limiteHUD = t.limiteHUD;
    // The background lies behind the icons, and so do the icons drawn as plain quads.
    dibujarTiraHUD(*d, t, hudBolas.get(), {-0.002195, PROFUNDIDAD_ICONOS, PROFUNDIDAD_ICONOS});
}

void ReglasRotationGeneral::dibujarMarcasMesa() {
    const float L = static_cast<float>(largoMesa);
    const float W = static_cast<float>(anchoMesa);
    const float r = static_cast<float>(radioBola);
    // 1. The head string.
    dibujarLinea(-W / 2.0f, -L / 4.0f, W / 2.0f, -L / 4.0f);
    // 2. The rack point.
    const Vector3d rack = getPuntoRack(radioBola, largoMesa);
    constexpr float radioMarca = 0.0013f;
    dibujarDisco(radioMarca, static_cast<float>(rack.x), static_cast<float>(rack.y));
    // 3. The sides of the break box.
    if (opcion(BREAK_BOX)) {
        // The side lines start one ball radius before the box's own y edge and run to its far
        // edge.
        const RectanguloArea caja = zonaRectangulo.obtener();
        const float x = static_cast<float>(caja.x), y = static_cast<float>(caja.y);
        const float ancho = static_cast<float>(caja.ancho), alto = static_cast<float>(caja.alto);
        dibujarLinea(x, y - r, x, y + alto);
        dibujarLinea(x + ancho, y - r, x + ancho, y + alto);
    }
    // 4. The template's marks.
    if (rackConPlantilla()) {
        // posicionRackTriangulo gives offsets from the rack point, so the marks follow the rack if
        // getPuntoRack changes.
        for (int posicion : {7, 8, 5}) {
            const Vector3d marca = rack + posicionRackTriangulo(posicion, radioBola);
            dibujarDisco(radioMarca, static_cast<float>(marca.x), static_cast<float>(marca.y));
        }
    }
}

// ---- rules slots -------------------------------------------------------------------------------------

AudienceBehaviour* ReglasRotationGeneral::crearPublico() { return new AudienceRotationGeneral(this); }

// After a handed-back shot the team's player is not rotated.
bool ReglasRotationGeneral::rotarJugadorEquipo() { return estadoRotacion.devolverTiro == 0; }

bool ReglasRotationGeneral::bolaEnManoEnTodaLaMesa() { return true; }

float ReglasRotationGeneral::getLimiteHUD() { return limiteHUD; }

// Nothing is called on the break, even with CALL_SHOT on; esEmbocadaLegal makes the matching
// exception when it judges the break.
bool ReglasRotationGeneral::usaNominacionBola() { return opcion(CALL_SHOT) && !estadoRotacion.saque; }

bool ReglasRotationGeneral::permiteMoverBola(std::int32_t) { return false; }

bool ReglasRotationGeneral::usaNominacionTronera() { return opcion(CALL_SHOT) && !estadoRotacion.saque; }

bool ReglasRotationGeneral::nominacionAutomatica() { return false; }

void ReglasRotationGeneral::reiniciarEstado() {
    estadoRotacion.reiniciar();
    refrescarConfiguracion();
}

void ReglasRotationGeneral::escribirOpcionesTurno() { escribirElegidas(estadoRotacion, kOpcionesEnEstado); }

void ReglasRotationGeneral::leerOpcionesTurno(ReglasEstadoData& destino) const {
    auto* rotacion = dynamic_cast<ReglasEstadoDataRotationGeneral*>(&destino);
    if (!rotacion) throw std::logic_error("Rotation rules given a state record of another rule set");
    // A choice that was not offered for this shot is not made: without this, a push-out or a
    // handed-back shot would stay chosen for every later shot.
    rotacion->tiroPushOut = 0;
    rotacion->devolverTiro = 0;
    leerElegidas(*rotacion, kOpcionesEnEstado, true);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasRotationGeneral::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataRotationGeneral>(estadoRotacion);
}

void ReglasRotationGeneral::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_PUSH_OUT, 1, diccionarioReglas.getText(2));
    definirOpcionTurno(OPCION_DEVOLVER_TIRO, 1, diccionarioReglas.getText(3));
}

void ReglasRotationGeneral::actualizarTextoEstado() {
    std::string texto;
    if (estadoRotacion.saque)
        texto = diccionarioAyuda.getText(1);
    else
        texto = textoConEnteros(diccionarioAyuda.getText(2), {estadoRotacion.bolaObjetivo, bolaDinero});
    textoEstado = recortarUtf8(texto, MAX_TEXTO_ESTADO);
}

// Resizes the shot tally to the rack really in use, which may differ from the size assumed by the
// constructor, then limits the cue ball to the break area. An empty rack has no cue ball to place,
// hence the early return.
void ReglasRotationGeneral::prepararSaque(RackBolas& bolas) {
    dimensionarDatosTiro(bolas.balls.size());
    if (bolas.balls.empty()) return;
    Bola& blanca = bolas.getBola(bolas.cueBallIndex);
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(zonaSaqueBlanca());
}

// Clears only the pocketing and money-ball figures, on a copy; the caller's record and the other
// counters, such as turns, stay as they were.
RegistroJugador ReglasRotationGeneral::normalizarRegistroJugador(const RegistroJugador& registro) {
    RegistroJugador r = registro;
    r.ballsPocketed = 0;
    r.ballsOnBreak = 0;
    r.shotsSpecialBall = 0;
    r.madeSpecialBall = 0;
    r.specialBallOnBreak = 0;
    return r;
}

// A changed ball count needs the tally resized, otherwise clearing it is enough. With an empty
// rack the previous size is kept.
void ReglasRotationGeneral::reiniciarDatosTiro(RackBolas& bolas) {
    if (datosTiro.numBolas() != bolas.balls.size() && !bolas.balls.empty())
        dimensionarDatosTiro(bolas.balls.size());
    else
        datosTiro.reiniciar();
}

// The cue strike is credited to the side at the table while events arrive, so this must run before
// evaluarTiro can pass the turn. The break flag goes with each event and must still be set here;
// evaluarTiro clears it at its end.
void ReglasRotationGeneral::registrarEventos(const std::vector<EventoTurno>& eventos) {
    for (const EventoTurno& evento : eventos) {
        if (evento.tipo() == EV_GOLPE_TACO)
            ++registro(ladoActual()).shotsMade;
        else
            datosTiro.registrar(evento, estadoRotacion.saque != 0);
    }
}

void ReglasRotationGeneral::resolverTurno(RackBolas& bolas) {
    std::int32_t bola = estadoRotacion.bolaObjetivo;
    // On the break the base record's target is shifted by two, wrapping at the ball count: with 10
    // balls, target 1 becomes 3. The result goes to the base field of the same name, so the
    // rotation target used for judging is untouched.
    if (estadoRotacion.saque && !bolas.balls.empty())
        bola = (bola + 2) % static_cast<std::int32_t>(bolas.balls.size());
    estadoRotacion.ReglasEstadoData::bolaObjetivo = static_cast<std::int8_t>(bola);
}

Vector3d ReglasRotationGeneral::getPuntoRack(double, double largo) const { return Vector3d(0.0, largo / 4.0, 0.0); }

// The winner is the side at the table at this moment, so whoever ends the game must have passed
// the turn first if the shooter lost. Using 1 - g for the rival relies on there being exactly two
// sides.
void ReglasRotationGeneral::finalizarJuego() {
    auto& resultado = estadoRotacion.resultado;
    const std::size_t g = ladoActual();
    resultado.ganador = static_cast<std::int32_t>(g);
    RegistroJugador& ganador = resultado.registros[g];
    const RegistroJugador& rival = resultado.registros[1 - g];
    // With a rack size of 10 the limit is 0.75 * 9 + 0.5 = 7.25, so the winner needs 8 balls
    // pocketed, unless the rival pocketed none. A runout also demands the money ball made in a
    // single turn.
    const bool limpio = static_cast<double>(ganador.ballsPocketed) >= 0.75 * (tamanoRack - 1) + 0.5 ||
                        rival.ballsPocketed == 0;
    ganador.isRunout = (ganador.madeSpecialBall != 0 && ganador.turns == 1 && limpio) ? 1 : 0;
}

// ---- judging a shot -------------------------------------------------------------------------------

void ReglasRotationGeneral::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas,
                                        const RackBolas& bolasAlGolpe, const RackBolas&) {
    auto& e = estadoRotacion;
    // The shooter is fixed here because pasarTurno may be called halfway through; later steps must
    // credit the shooter through s and not ask for the current side again.
    const std::size_t s = ladoActual();
    const std::size_t n = (s + 1) % static_cast<std::size_t>(numJugadores);
    const std::int32_t blanca = static_cast<std::int32_t>(bolas.cueBallIndex);

    // 1. A shot handed back is not judged.
    if (e.devolverTiro) {
        // The turn goes back with no foul, run or target ball touched. If the shot handed back was
        // a break that failed the three-ball rule, the player who now has to shoot is offered the
        // push-out.
        pasarTurno();
        if (e.saqueSinTresBolas) activarOpcionTurno(OPCION_PUSH_OUT);
        e.saqueSinTresBolas = 0;
        return;
    }

    // 2.
    const std::int16_t rachaInicial = e.rachaActual[s];

    // 3. The cue ball pocketed.
    if (datosTiro.embocada(blanca)) {
        // Losing the cue ball or sending a ball off the table is a foul even on a push-out; the
        // cushion and first-ball checks that follow are waived for one, and are skipped once a
        // foul stands.
        registrarFalta(true, FALTA_BLANCA_EMBOCADA);
        reponer(blanca, puntoCabecera(), bolas);
    }
    // 4. A ball off the table.
    if (datosTiro.numFueraMesa > 0) {
        registrarFalta(true, FALTA_BOLA_FUERA);
        if (datosTiro.fueraMesa(blanca)) reponer(blanca, puntoCabecera(), bolas);
        if (datosTiro.fueraMesa(bolaDinero)) reponer(bolaDinero, puntoPie(), bolas);
    }
    // 5. No cushion after the contact and nothing pocketed (also a shot that hits nothing).
    if (!e.falta && datosTiro.numBolasBanda == 0 && !datosTiro.bandaTrasContacto(blanca) &&
        datosTiro.numEmbocadas == 0 && !e.tiroPushOut)
        registrarFalta(true, FALTA_SIN_BANDA);
    // 6. The lowest ball not hit first.
    if (!e.falta && datosTiro.primeraBolaTocada != e.bolaObjetivo && !e.tiroPushOut)
        registrarFalta(true, FALTA_PRIMERA_BOLA);
    // 7.
    evaluarSaque(s);
    // 8.
    if (e.tiroPushOut && !e.falta) {
        // Only a push-out without a foul can be handed back; after a foul the opponent gets ball
        // in hand instead.
        mostrarMensaje(MENSAJE_PUSH_OUT);
        activarOpcionTurno(OPCION_DEVOLVER_TIRO);
    }
    // 9.
    contarTiroBolaDinero(s);

    // 10.
    bool finJuego = false;
    // A foul skips the pocketing checks altogether, so no ball made on it is credited and the
    // money ball is spotted again. The cue ball may then be placed anywhere on the table. The
    // third foul in a row ends the game after the turn has passed, which makes the opponent the
    // winner.
    if (e.falta) {
        if (!bolas.balls.empty()) {
            Bola& b = bolas.getBola(bolas.cueBallIndex);
            b.hasPlacementArea = true;
            b.setPlacementArea(&zonaMesa);
        }
        ++e.faltasSeguidas[s];
        e.rachaActual[s] = 0;
        pasarTurno();
        if (e.faltasSeguidas[s] >= 3)
            finJuego = true;
        else
            ++registro(n).turns;
        if (datosTiro.embocada(bolaDinero)) reponer(bolaDinero, puntoPie(), bolas);
    } else {
        finJuego = opcion(CALL_SHOT) ? evaluarEmbocadasCantadas(bolas, bolasAlGolpe, s)
                                     : evaluarEmbocadas(bolas, bolasAlGolpe, s);
    }

    // 11. The next lowest ball.
    if (datosTiro.embocada(e.bolaObjetivo) || datosTiro.fueraMesa(e.bolaObjetivo)) {
        // The search starts at the old target itself: if that was the money ball and it has just
        // been spotted, it is in play again and stays the target. If ball 3 went down and 4 was
        // already gone, the target becomes 5. With nothing in play the target is unchanged.
        for (std::size_t b = e.bolaObjetivo; b < bolas.balls.size(); ++b) {
            if (bolas.balls[b].estaEnJuego()) {
                e.bolaObjetivo = static_cast<std::uint8_t>(b);
                break;
            }
        }
    }
    // 12.
    if (!e.falta) e.faltasSeguidas[s] = 0;
    // 13.
    RegistroJugador& tirador = registro(s);
    tirador.maxRun = std::max({tirador.maxRun, static_cast<std::int32_t>(rachaInicial),
                               static_cast<std::int32_t>(e.rachaActual[s])});
    // 14. The incoming player's visit; a warning when he is on two fouls.
    if (turnoPasado) {
        ++registro(n).turns;
        if (e.faltasSeguidas[n] == 2) mostrarMensaje(MENSAJE_DOS_FALTAS);
    }
    // 15. With calls, the next call is the lowest ball; the pocket is still to be called.
    if (opcion(CALL_SHOT)) {
        // Must follow both the judging, which still needs the old call, and the search for the
        // next lowest ball, whose result is copied here.
        e.bolaNominada = static_cast<std::int8_t>(e.bolaObjetivo);
        e.troneraNominada = -1;
    }
    // 16.
    if (bolaDinero < static_cast<std::int32_t>(bolas.balls.size()))
        bolas.balls[static_cast<std::size_t>(bolaDinero)].resetFactores();
    // 17.
    if (!e.saque) e.saqueSinTresBolas = 0;
    e.saque = 0;
    if (e.tiroPushOut) encolarLocucionRotacion(LOCUCION_PUSH_OUT);
    // 18.
    if (finJuego) finalizarPartida();
}

// Runs after the general fouls, so a break already fouled is counted as a turn but not tested
// further. It may record a foul itself, which evaluarTiro then handles like any other.
void ReglasRotationGeneral::evaluarSaque(std::size_t s) {
    auto& e = estadoRotacion;
    if (!e.saque) return;
    RegistroJugador& r = registro(s);
    ++r.turns;
    r.breakGame = 1;
    if (e.falta) return;
    e.saqueSinTresBolas = 0;
    // One ball pocketed is enough; otherwise at least four must reach a cushion. Three on the
    // cushions with none pocketed is a foul.
    if (datosTiro.numEmbocadas == 0 && datosTiro.numBolasBanda < 4) {
        registrarFalta(true, FALTA_SAQUE_ILEGAL);
        return;
    }
    // Pocketed balls and balls crossing the line count together: one pocketed and one crossing
    // make 2 and fail, one and two make 3 and pass. Failing is no foul, so there is no ball in
    // hand; the turn passes and the incoming player may hand the shot back.
    if (opcion(BREAK_3_POINTS_RULE) && datosTiro.numCruzanLinea + datosTiro.numEmbocadas < 3) {
        e.saqueSinTresBolas = 1;
        mostrarMensaje(MENSAJE_SAQUE_SIN_TRES_BOLAS);
        activarOpcionTurno(OPCION_DEVOLVER_TIRO);
        pasarTurno();
        encolarLocucionRotacion(LOCUCION_SAQUE_ILEGAL);
        return;
    }
    activarOpcionTurno(OPCION_PUSH_OUT);
}

// Counts attempts, made or not. It has to run before evaluarTiro moves on the target and the call,
// since it compares both with the money ball as they stood for this shot.
void ReglasRotationGeneral::contarTiroBolaDinero(std::size_t s) {
    const auto& e = estadoRotacion;
    if (e.tiroPushOut) return;
    const bool embocada = datosTiro.embocada(bolaDinero);
    bool cuenta = e.bolaObjetivo == bolaDinero;
    if (!opcion(CALL_SHOT))
        cuenta = cuenta || embocada;
    else
        cuenta = cuenta || e.bolaNominada == bolaDinero || (embocada && e.saque && opcion(MONEY_BREAK_WIN));
    if (cuenta) ++registro(s).shotsSpecialBall;
}

// On the break, or without CALL_SHOT, any pocketed ball is legal; otherwise both ball and pocket
// must match the call. With no ball called (-1) the answer is true only on the break, which lets
// the breaker continue without a call.
bool ReglasRotationGeneral::esEmbocadaLegal(std::int32_t b) const {
    const auto& e = estadoRotacion;
    if (e.falta || e.tiroPushOut) return false;
    if (b == -1) return e.saque != 0;
    if (!datosTiro.embocada(b)) return false;
    if (!opcion(CALL_SHOT) || e.saque) return true;
    return b == e.bolaNominada && datosTiro.tronera(b) == e.troneraNominada;
}

bool ReglasRotationGeneral::evaluarEmbocadas(RackBolas& bolas, const RackBolas& bolasAntes, std::size_t s) {
    auto& e = estadoRotacion;
    RegistroJugador& r = registro(s);
    bool gana = false;
    // A push-out ends the visit even if balls drop, and a money ball made on it is spotted rather
    // than winning.
    if (datosTiro.numEmbocadas == 0 || e.tiroPushOut) {
        // 1. Nothing pocketed (or a push-out): the visit ends.
        e.rachaActual[s] = 0;
        pasarTurno();
        if (datosTiro.embocada(bolaDinero)) reponer(bolaDinero, puntoPie(), bolas);
    } else {
        // 2. The shooter stays at the table.
        r.ballsPocketed += datosTiro.numEmbocadas;
        e.rachaActual[s] = static_cast<std::int16_t>(e.rachaActual[s] + datosTiro.numEmbocadas);
        // 3. The money ball: on the break it wins with "MONEY_BREAK_WIN" (unless the break
        // failed the three-ball rule, which has passed the turn); later only on a combination
        // (where allowed) or as the last object ball.
        if (datosTiro.embocada(bolaDinero)) {
            if (e.saque)
                gana = opcion(MONEY_BREAK_WIN) && !e.saqueSinTresBolas;
            else
                gana = bolaDineroPorCombinacion() || contarBolasEnJuego(bolasAntes) == 1;
            if (gana) {
                r.madeSpecialBall = 1;
                if (e.saque) r.specialBallOnBreak = 1;
            } else {
                reponer(bolaDinero, puntoPie(), bolas);
            }
        }
    }
    // 4.
    if (e.saque) r.ballsOnBreak = static_cast<std::uint8_t>(r.ballsOnBreak + datosTiro.numEmbocadas);
    return gana;
}

// Here a ball falling is not enough to stay at the table after the break: the called ball must
// drop in the called pocket. The money ball is settled first, because a win must neither pass the
// turn nor end the run.
bool ReglasRotationGeneral::evaluarEmbocadasCantadas(RackBolas& bolas, const RackBolas& bolasAntes, std::size_t s) {
    auto& e = estadoRotacion;
    RegistroJugador& r = registro(s);
    const bool saque = e.saque != 0;
    bool gana = false;

    // 1 and 2. The money ball.
    if (datosTiro.embocada(bolaDinero)) {
        const bool rompeGana = opcion(MONEY_BREAK_WIN);
        const bool combinacion = bolaDineroPorCombinacion();
        const std::int32_t enJuego = contarBolasEnJuego(bolasAntes);
        // A break that failed the three-ball rule has already passed the turn: its money ball
        // goes back rather than win the game for the incoming player.
        const bool reponerDinero = !esEmbocadaLegal(bolaDinero) || (saque && !rompeGana) ||
                                   (saque && e.saqueSinTresBolas) ||
                                   (((saque && rompeGana) || !saque) && !combinacion && enJuego > 1);
        if (!reponerDinero) gana = saque ? rompeGana : (combinacion || enJuego == 1);
        if (gana) {
            r.madeSpecialBall = 1;
            if (saque) r.specialBallOnBreak = 1;
        } else {
            reponer(bolaDinero, puntoPie(), bolas);
        }
    }
    // Legality is read from the shot tally, not from the rack, so a called money ball that was
    // just spotted still counts as made and the shooter stays.
    const bool nominadaLegal = esEmbocadaLegal(e.bolaNominada);
    // 3.
    if (!gana) {
        if (datosTiro.numEmbocadas > 0 || !saque) {
            if (!nominadaLegal) pasarTurno();
        } else {
            pasarTurno();
        }
    }
    // 4.
    if (!nominadaLegal && !gana) {
        e.rachaActual[s] = 0;
    } else {
        // Once the called ball is good, every ball pocketed with it is credited too; if it is
        // missed, none is.
        r.ballsPocketed += datosTiro.numEmbocadas;
        e.rachaActual[s] = static_cast<std::int16_t>(e.rachaActual[s] + datosTiro.numEmbocadas);
    }
    // 5. A ball other than the called one (or in another pocket): the incoming player may
    // hand the shot back.
    if (!gana && datosTiro.numEmbocadas > 0 && !saque) {
        // The test for -1 has to come first so that the tally is not asked about a ball that
        // doesn't exist.
        if (e.bolaNominada == -1 || !datosTiro.embocada(e.bolaNominada) ||
            datosTiro.tronera(e.bolaNominada) != e.troneraNominada) {
            activarOpcionTurno(OPCION_DEVOLVER_TIRO);
            mostrarMensaje(MENSAJE_BOLA_NO_NOMINADA);
        }
    }
    // 6.
    if (saque) r.ballsOnBreak = static_cast<std::uint8_t>(r.ballsOnBreak + datosTiro.numEmbocadas);
    return gana;
}

// Starts at 1 to leave out the cue ball and stops at the smaller of the rack size and the balls
// present, so a short rack is not read past its end.
std::int32_t ReglasRotationGeneral::contarBolasEnJuego(const RackBolas& bolas) const {
    std::int32_t n = 0;
    const std::size_t fin = std::min<std::size_t>(static_cast<std::size_t>(tamanoRack), bolas.balls.size());
    for (std::size_t b = 1; b < fin; ++b)
        if (bolas.balls[b].estaEnJuego()) ++n;
    return n;
}

void ReglasRotationGeneral::dimensionarDatosTiro(std::size_t numBolas_) { datosTiro.dimensionar(numBolas_); }

// ---- helpers -----------------------------------------------------------------------------------------

void ReglasRotationGeneral::reponer(std::int32_t bola, const Vector3d& punto, RackBolas& bolas) {
    if (bola < 0 || static_cast<std::size_t>(bola) >= bolas.balls.size()) return;
    reponerBola(punto, zonaBolaEnMano, bola, bolas);
}

Vector3d ReglasRotationGeneral::puntoCabecera() const { return Vector3d(0.0, -largoMesa / 4.0, 0.0); }

// The table's origin is its centre, so the foot spot lies a quarter of the length up and the head
// spot the same distance down: 0.635 and -0.635 for a length of 2.54. getPuntoRack gives this same
// point and must stay in step with it.
Vector3d ReglasRotationGeneral::puntoPie() const { return Vector3d(0.0, largoMesa / 4.0, 0.0); }

// Looks the clip up with find, so a key that isn't loaded, as after descargarGfx, stays silent and
// adds no empty entry to the map.
void ReglasRotationGeneral::encolarLocucionRotacion(int clave) {
    auto it = locucionesRotacion.find(clave);
    if (it != locucionesRotacion.end()) encolarLocucion(it->second, 3);
}

