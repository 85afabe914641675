/*
 * Judges blackball shots and draws the table marks and the head-up strip. A shot passes through
 * three steps that share the members tiro and estadoBlackball: reiniciarDatosTiro() clears the
 * shot data, registrarEventos() turns the events into counts and flags, and evaluarTiro() reads
 * those to settle fouls, credits, groups, the turn and the end of the game. The order matters,
 * because evaluarTiro() relies on bolasGrupo already being lowered by the events and recounts it
 * from the table at its end. The foul helpers write into the same state record, which can be
 * serialised and copied, and which the status text and the strip read.
 */
#include "rules/ReglasBlackball.h"

#include "rules/OverlaySnooker.h"

#include <algorithm>
#include <limits>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "physics/Bola.h"
#include "physics/ClearPath.h"
#include "physics/RackBolas.h"
#include "rules/DibujanteReglas.h"
#include "rules/PasosReglasPool.h"

namespace {

constexpr std::size_t NUM_OBJETO = 15;  // object balls 1 to 15

std::size_t ultimaBolaObjeto(const RackBolas& bolas) {
    // The empty case is tested first because size() - 1 would wrap around at zero. A full set of
    // 16 gives 15, a set of 10 gives 9, and 0 makes loops that start at ball 1 do nothing.
    return bolas.balls.empty() ? 0 : std::min(NUM_OBJETO, bolas.balls.size() - 1);
}

// The turn options whose choice the state record keeps between shots.
using EstadoBlackball = ReglasBlackball::ReglasEstadoDataBlackball;
// Writing and reading the choices both use this table, so an option number cannot be tied to
// different fields in the two directions.
constexpr ReglasBillar::OpcionEnEstado<EstadoBlackball> kOpcionesEnEstado[] = {
    {ReglasBlackball::OPCION_BOLA_EN_MANO, &EstadoBlackball::opcionBlackball0},
    {ReglasBlackball::OPCION_RECOLOCAR_Y_SACAR, &EstadoBlackball::opcionBlackball1},
    {ReglasBlackball::OPCION_RECOLOCAR_SACA_RIVAL, &EstadoBlackball::opcionBlackball2},
};

}  // namespace

// ---- state record ---------------------------------------------------------------------------

ReglasBlackball::ReglasEstadoDataBlackball::ReglasEstadoDataBlackball() {
    reiniciar();
    // Set after the reset, so that the record ends with the constant deserialize() demands,
    // whatever the base reset leaves there.
    tamano = TAMANO_ESTADO;
}

void ReglasBlackball::ReglasEstadoDataBlackball::reiniciar() {
    // The base goes first, so the values assigned below are the ones that stand.
    ReglasEstadoData::reiniciar();
    resultado.porPuntos = 0;
    marcasBola.fill(1);
    mesaAbierta = 1;
    // Both sides hold group 0 here, which has no meaning while mesaAbierta is set; the rules look
    // at that flag before they act on a group.
    grupoJugador = {0, 0};
    bolasGrupo = {7, 7};
    opcionBlackball1 = 0;
    opcionBlackball2 = 0;
    opcionBlackball0 = 0;
    tiroLibre = 0;
    exencionBanda = 0;
}

ByteVector& ReglasBlackball::ReglasEstadoDataBlackball::serialize(ByteVector& out) const {
    // The order of the writes is the format: option 1, option 2, then option 0. A new or moved
    // field needs the same change in deserialize() and in TAMANO_SERIE, which counts 16 + 1 + 2 +
    // 2 + 5 = 26 bytes after the base record.
    ReglasEstadoData::serialize(out);
    writeBytes(out, marcasBola.data(), marcasBola.size());
    writeValue(out, mesaAbierta);
    writeBytes(out, grupoJugador.data(), grupoJugador.size());
    writeBytes(out, bolasGrupo.data(), bolasGrupo.size());
    writeValue(out, opcionBlackball1);
    writeValue(out, opcionBlackball2);
    writeValue(out, opcionBlackball0);
    writeValue(out, tiroLibre);
    writeValue(out, exencionBanda);
    return out;
}

ByteCursor& ReglasBlackball::ReglasEstadoDataBlackball::deserialize(ByteCursor& cursor) {
    cursor.require(TAMANO_SERIE);
    // Reading goes into a copy, which replaces this record after the last check; an exception on
    // the way leaves the current state untouched.
    ReglasEstadoDataBlackball leido(*this);
    leido.ReglasEstadoData::deserialize(cursor);
    cursor.readBytes(leido.marcasBola.data(), leido.marcasBola.size());
    leido.mesaAbierta = cursor.read<std::uint8_t>();
    cursor.readBytes(leido.grupoJugador.data(), leido.grupoJugador.size());
    cursor.readBytes(leido.bolasGrupo.data(), leido.bolasGrupo.size());
    leido.opcionBlackball1 = cursor.read<std::uint8_t>();
    leido.opcionBlackball2 = cursor.read<std::uint8_t>();
    leido.opcionBlackball0 = cursor.read<std::uint8_t>();
    leido.tiroLibre = cursor.read<std::uint8_t>();
    leido.exencionBanda = cursor.read<std::uint8_t>();

    if (leido.tamano != TAMANO_ESTADO)
        throw BadRecord("Blackball state holds the record size " + std::to_string(leido.tamano));
    // Groups serve as indexes into two-element arrays such as bolasGrupo and embocadasGrupo, so a
    // 2 would read past their end.
    for (std::uint8_t grupo : leido.grupoJugador) {
        if (grupo > 1) throw BadRecord("Blackball state names group " + std::to_string(grupo));
    }
    for (std::uint8_t quedan : leido.bolasGrupo) {
        if (quedan > 7) throw BadRecord("Blackball state leaves " + std::to_string(quedan) + " balls in a group");
    }
    *this = leido;
    return cursor;
}

// ---- construction and graphics -----------------------------------------------------------

ReglasBlackball::ReglasBlackball() : ReglasBillar(&estadoBlackball, "Blackball", "poolbritish", 16, 2, {}) {
    // The base constructor was handed the address of estadoBlackball before that member was
    // constructed, so it may keep the pointer but must not read through it. The state gets its
    // starting values here.
    estadoBlackball.reiniciar();
    estadoBlackball.tamano = TAMANO_ESTADO;
    tiro.reiniciar();
}

bool ReglasBlackball::cargarGfx(bool, const std::vector<std::string>&) {
    materialHUD = crearIconos(IconosHUD::Tipo::lisos, escalaHUD);
    limiteHUD = 0.0f;
    return true;
}

bool ReglasBlackball::descargarGfx() {
    materialHUD.reset();
    return ReglasBillar::descargarGfx();
}

// ---- slots ---------------------------------------------------------------------------------

void ReglasBlackball::reiniciarEstado() {
    estadoBlackball.reiniciar();
    refrescarConfiguracion();
}

ReglasBillar::ZonaBolaEnMano ReglasBlackball::getZonaBolaEnMano(const Vector3d& tamano) {
    // The offsets are fractions of the table length measured from its centre: a length of 2 puts
    // the second entry at about y = -0.587 and the third at y = 0.5.
    return {tamano, Vector3d(0.0, tamano.y * -0.29349957971420565, 0.0), Vector3d(0.0, tamano.y * 0.25, 0.0)};
}

void ReglasBlackball::dibujarMarcasMesa() {
    const float w = static_cast<float>(anchoMesa);
    const float l = static_cast<float>(largoMesa);
    // The line takes its height from the same entry that places the cue ball, so the two move
    // together.
    const float yh = static_cast<float>(zonaBolaEnMano[1].y);
    dibujarLinea(-w / 2.0f, yh, w / 2.0f, yh);
    dibujarDisco(0.002f, 0.0f, l / 4.0f);
}

void ReglasBlackball::escribirOpcionesTurno() { escribirElegidas(estadoBlackball, kOpcionesEnEstado); }

void ReglasBlackball::leerOpcionesTurno(ReglasEstadoData& destino) const {
    // The cast is unchecked: destino must really be a ReglasEstadoDataBlackball, such as the
    // record copiarEstado() makes.
    leerElegidas(static_cast<ReglasEstadoDataBlackball&>(destino), kOpcionesEnEstado, false);
}

std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasBlackball::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataBlackball>(estadoBlackball);
}

void ReglasBlackball::registrarOpcionesTurno() {
    definirOpcionTurno(OPCION_RECOLOCAR_Y_SACAR, 1, diccionarioReglas.getText(3));
    definirOpcionTurno(OPCION_RECOLOCAR_SACA_RIVAL, 1, diccionarioReglas.getText(4));
    definirOpcionTurno(OPCION_BOLA_EN_MANO, 0, diccionarioReglas.getText(2));
}

void ReglasBlackball::actualizarTextoEstado() {
    const auto& e = estadoBlackball;
    const std::size_t grupo = e.grupoJugador[ladoActual()];
    std::int32_t id = 5;
    // The order of the tests is the priority. With a settled table, group 1 and three balls left
    // the text is 4; a cushion exemption makes it 7, and a free shot makes it 9 before either is
    // looked at. With no ball left and neither privilege, the initial 5 stays.
    if (e.saque) id = 1;
    else if (e.mesaAbierta) id = e.exencionBanda ? 8 : 2;
    else if (e.tiroLibre) id = 9;
    else if (e.exencionBanda) id = grupo == 0 ? 6 : 7;
    else if (e.bolasGrupo[grupo] > 0) id = grupo == 0 ? 3 : 4;
    textoEstado = diccionarioAyuda.getText(id);
}

void ReglasBlackball::prepararSaque(RackBolas& bolas) {
    const double W = anchoMesa, L = largoMesa, r = radioBola;
    // The rectangle bounds the ball's centre, so it is inset by one radius from the side and end
    // cushions. Its far edge comes to (-L/2 + r) + (0.2 L - r - 0.00001), that is -0.3 L less the
    // small margin, whatever the radius.
    zonaBaulk = AreaRectangulo(-W / 2.0 + r, -L / 2.0 + r, W - 2.0 * r, 0.2 * L - r - 0.00001);
    if (bolas.balls.empty()) return;
    Bola& blanca = bolas.balls[0];
    blanca.position = zonaBolaEnMano[1];
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zonaBaulk);
}

RegistroJugador ReglasBlackball::normalizarRegistroJugador(const RegistroJugador& registro) {
    // The changes go to a copy; fields not zeroed below, such as turns, shotsMade and maxRun, keep
    // the caller's values.
    RegistroJugador copia = registro;
    copia.ballsPocketed = 0;
    copia.fouls = 0;
    copia.ballsOnBreak = 0;
    copia.shotsSpecialBall = 0;
    copia.madeSpecialBall = 0;
    return copia;
}

void ReglasBlackball::colocarBolas(RackBolas& bolas) {
    bolas.colocarEnPlantillaBlackball(largoMesa);
    // Follows the template, so that the cue ball's place and its baulk area are set last. It uses
    // zonaBaulk, which prepararSaque() fills.
    bolaEnManoBaulk(bolas);
}

void ReglasBlackball::finalizarJuego() { PasosReglasPool::finalizarJuego8Ball(*this); }

// ---- the shot ------------------------------------------------------------------------------

void ReglasBlackball::reiniciarDatosTiro(RackBolas&) {
    tiro.reiniciar();
    // evaluarTiro() returns early while one of these flags is set, so one left over from an
    // earlier turn would keep the next shot from being judged.
    estadoBlackball.opcionBlackball1 = 0;
    estadoBlackball.opcionBlackball2 = 0;
    estadoBlackball.opcionBlackball0 = 0;
}

void ReglasBlackball::registrarEventos(const std::vector<EventoTurno>& eventos) {
    auto& e = estadoBlackball;
    const auto contarGrupo = [&e](std::int32_t b, std::array<std::uint8_t, 2>& porGrupo) {
        // The cue ball, the black and numbers outside 1 to 15 belong to no group count. The test
        // against zero below keeps the unsigned byte from wrapping to 255. Potting ball 3 from a
        // full group 0 raises its shot count to 1 and lowers bolasGrupo[0] from 7 to 6.
        if (b < 1 || b > static_cast<std::int32_t>(NUM_OBJETO) || b == NEGRA) return;
        const std::size_t g = grupoDe(b);
        ++porGrupo[g];
        if (e.bolasGrupo[g] > 0) --e.bolasGrupo[g];
    };
    for (const EventoTurno& evento : eventos) {
        const std::int32_t bola = tiro.anotarEvento(evento, e.saque != 0, TurnStateBlackball::Recuento::cadaEvento);
        switch (evento.tipo()) {
            case EV_CHOQUE_BANDA:
                // Set by a cushion event whichever ball made it, and read below to rule out a jump
                // foul. The cushion rule in evaluarTiro() uses numBolasBanda instead.
                tiro.huboBanda = 1;
                break;
            case EV_BOLA_EMBOCADA:
                contarGrupo(bola, tiro.embocadasGrupo);
                break;
            case EV_BOLA_FUERAMESA:
                contarGrupo(bola, tiro.fueraMesaGrupo);
                break;
            case EV_GOLPE_TACO:
                ++registro(ladoActual()).shotsMade;
                break;
            case EV_CAMBIO_ZONA: {
                // An object ball crossing the middle of the table (between rows 7 and 8 of 16).
                const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::CambioZona::indiceBola);
                if (b < 1 || b > static_cast<std::int32_t>(NUM_OBJETO)) break;
                const std::int32_t antes = evento.leer<std::int32_t>(EventoTurno::CambioZona::filaAntes);
                const std::int32_t despues = evento.leer<std::int32_t>(EventoTurno::CambioZona::filaDespues);
                // Rows 6 to 9 count as a crossing, and so do 8 to 7; rows 5 to 7 do not.
                const bool cruza = (antes <= 7 && despues >= 8) || (antes >= 8 && despues <= 7);
                const auto i = static_cast<std::size_t>(b);
                // A ball counts once however often it goes back and forth, so the two crossings a
                // break needs must come from two different balls.
                if (cruza && !tiro.cruzaCentro[i]) {
                    tiro.cruzaCentro[i] = 1;
                    ++tiro.numCruzanCentro;
                }
                break;
            }
            case EV_BOLA_SOBRE_BOLA: {
                // Events are taken in order, so a pass over a ball after the first cushion event
                // is not marked.
                if (tiro.huboBanda) break;
                const std::int32_t arriba = evento.leer<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba);
                const std::int32_t abajo = evento.leer<std::int32_t>(EventoTurno::BolaSobreBola::bolaAbajo);
                if (arriba != 0 && abajo != 0) break;
                const std::int32_t otra = arriba == 0 ? abajo : arriba;
                // Passing over a ball counts before the first contact, or when it is the ball
                // touched first. After touching 4 first, going over 9 is not marked but going over
                // 4 is.
                if (tiro.numContactos == 0 || otra == tiro.primeraBolaTocada) tiro.saltoSobreBola = 1;
                break;
            }
            case EV_TIEMPO_AGOTADO:
                e.tiempoAgotado = 1;
                break;
            default:
                break;
        }
    }
}

void ReglasBlackball::faltaGuardada(std::int32_t codigo) { registrarFalta(true, codigo); }

void ReglasBlackball::faltaSobrescribe(std::int32_t codigo, bool conSaque) {
    auto& e = estadoBlackball;
    // The shot's fouls count as one for the side, however many codes replace each other. An
    // illegal break followed by a potted cue ball ends with code 7, one foul, and the break mark
    // kept from the first. Call this before the turn passes, since the foul goes to ladoActual().
    const bool habia = e.falta != 0;
    if (!habia) ++e.resultado.registros[ladoActual()].fouls;
    e.bolaEnManoCocina = ((habia && e.bolaEnManoCocina) || (conSaque && e.saque)) ? 1 : 0;
    e.textoFalta = codigo;
    e.falta = 1;
}

void ReglasBlackball::pasarTurno(bool contarVisita) {
    ReglasBillar::pasarTurno();
    // ladoActual() is read after the base call, so that the visit goes to the side now at the
    // table.
    if (contarVisita) ++registro(ladoActual()).turns;
}

void ReglasBlackball::acreditar(std::size_t s, std::int32_t k) {
    RegistroJugador& registro = estadoBlackball.resultado.registros[s];
    registro.ballsPocketed += k;
    registro.serieActual += k;
    // The maximum is taken on unsigned values, which is the ordinary one for counts of zero or
    // more: maxRun 4 with a run of 3 and two new balls gives a run of 5 and maxRun 5.
    registro.maxRun = static_cast<std::int32_t>(
        std::max(static_cast<std::uint32_t>(registro.maxRun), static_cast<std::uint32_t>(registro.serieActual)));
}

void ReglasBlackball::bolaEnManoBaulk(RackBolas& bolas) {
    // An index outside the set leaves the balls alone. Otherwise hasPlacementArea is set, which
    // blancaEnMano() reads so that evaluarTiro() does not offer ball in hand twice.
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = true;
    blanca.setPlacementArea(&zonaBaulk);
    reponerBola(zonaBolaEnMano[1], zonaBolaEnMano, static_cast<std::int32_t>(bolas.cueBallIndex), bolas);
}

bool ReglasBlackball::blancaEnMano(const RackBolas& bolas) {
    return bolas.cueBallIndex < bolas.balls.size() && bolas.balls[bolas.cueBallIndex].hasPlacementArea;
}

void ReglasBlackball::faltaBlanca(RackBolas& bolas) {
    if (!tiro.embocada[0]) return;
    faltaSobrescribe(FALTA_BLANCA, false);
    bolaEnManoBaulk(bolas);
}

void ReglasBlackball::faltaFueraMesa(RackBolas& bolas, bool saque) {
    auto& e = estadoBlackball;
    if (tiro.numFueraMesa < 1) return;
    // Runs after faltaBlanca() in both branches of evaluarTiro(), so code 8 replaces 7 when both
    // happen.
    faltaSobrescribe(FALTA_FUERA_MESA, saque);
    if (tiro.fueraMesa[0]) bolaEnManoBaulk(bolas);
    const std::size_t ultima = ultimaBolaObjeto(bolas);
    if (static_cast<std::size_t>(NEGRA) <= ultima && tiro.fueraMesa[NEGRA]) reponerEnLineaPie(NEGRA, bolas);
    // The incoming side's group goes back first.
    const std::size_t siguiente = (ladoActual() + 1) % static_cast<std::size_t>(numJugadores);
    // Relies on the turn not having passed yet. If the next side holds group 1 the loop runs 1,
    // then 0; on an open table it runs 0, then 1.
    const std::size_t primero = (!e.mesaAbierta && siguiente < 2 && e.grupoJugador[siguiente] == 1) ? 1 : 0;
    for (const std::size_t grupo : {primero, 1 - primero}) {
        for (std::size_t b = 1; b <= ultima; ++b) {
            // grupoDe(8) returns 1, so without the explicit test the black would be spotted a
            // second time with group 1.
            if (static_cast<std::int32_t>(b) == NEGRA || grupoDe(static_cast<std::int32_t>(b)) != grupo) continue;
            if (tiro.fueraMesa[b]) reponerEnLineaPie(static_cast<std::int32_t>(b), bolas);
        }
    }
}

bool ReglasBlackball::estaSinTiroDirecto(const RackBolas& bolas, std::int32_t lado) const {
    const auto& e = estadoBlackball;
    if (bolas.cueBallIndex >= bolas.balls.size() || lado < 0 || lado > 1) return false;
    const Bola& blanca = bolas.balls[bolas.cueBallIndex];
    const std::size_t ultima = ultimaBolaObjeto(bolas);
    // These balls are both the targets and the obstacles, so a ball that is not legal to hit can
    // still block the line.
    std::vector<Bola> enJuego;
    for (std::size_t b = 1; b <= ultima; ++b) {
        if (b != bolas.cueBallIndex && bolas.balls[b].estaEnJuego()) enJuego.push_back(bolas.balls[b]);
    }
    const std::size_t grupo = e.grupoJugador[static_cast<std::size_t>(lado)];
    for (const Bola& objetivo : enJuego) {
        bool legal;
        // The black is tested before the groups because grupoDe() would put it in group 1. With
        // group 0 and bolasGrupo {2, 3} balls 1 to 7 are legal; with {0, 3} just the black is.
        if (e.mesaAbierta) legal = objetivo.number != NEGRA;
        else if (objetivo.number == NEGRA) legal = e.bolasGrupo[grupo] == 0;
        else legal = grupoDe(objetivo.number) == grupo;
        if (legal && findClearLine(blanca, objetivo, enJuego, geometriaMesa_)) return false;
    }
    // Reached when no legal ball has a clear line, which includes the case of no legal ball in
    // play.
    return true;
}

void ReglasBlackball::evaluarTiro(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas&,
                                  const RackBolas&) {
    auto& e = estadoBlackball;
    auto& resultado = e.resultado;
    // The shooter, the next side and their groups are fixed here because pasarTurno() changes what
    // ladoActual() returns.
    const std::size_t s = ladoActual();
    const std::size_t n = (s + 1) % static_cast<std::size_t>(numJugadores);
    const std::size_t gs = e.grupoJugador[s];
    const std::size_t gn = n < 2 ? e.grupoJugador[n] : 1 - gs;
    const bool negraEmbocada = tiro.embocada[NEGRA] != 0;
    bool pasa = true;
    bool libre = false;

    // A. Turn options taken for this shot.
    if (e.opcionBlackball1 || e.opcionBlackball2) {
        if (e.opcionBlackball2) {
            pasarTurno(false);
            ++resultado.registros[s].turns;
        }
        // The return below skips the closing steps, which would set saque back to 0; the next shot
        // is therefore judged as a break.
        e.saque = 1;
        e.bolaNominada = -1;
        e.troneraNominada = -1;
        colocarBolas(bolas);
        return;
    }
    if (e.opcionBlackball0) {
        // Returning here keeps the free shot earned by the foul: libre is still false, so the
        // closing steps would clear tiroLibre.
        bolaEnManoBaulk(bolas);
        return;
    }

    if (e.saque) {
        // B. The break.
        ++resultado.registros[s].turns;
        resultado.registros[s].breakGame = 1;
        if (negraEmbocada) {
            // The same side breaks again from a new rack, no foul.
            e.bolaNominada = -1;
            e.troneraNominada = -1;
            colocarBolas(bolas);
            return;
        }
        // With nothing potted, one ball over the middle is a foul and two different balls are
        // enough. The two re-rack options are offered for this foul alone.
        if (tiro.numEmbocadas == 0 && tiro.numCruzanCentro < 2) {
            if (!e.falta) ++resultado.registros[s].fouls;
            e.bolaEnManoCocina = 1;
            e.textoFalta = FALTA_SAQUE;
            e.falta = 1;
            activarOpcionTurno(OPCION_RECOLOCAR_Y_SACAR);
            activarOpcionTurno(OPCION_RECOLOCAR_SACA_RIVAL);
        }
        faltaBlanca(bolas);
        faltaFueraMesa(bolas, true);
        // A foul comes before the pots: balls potted on a fouled break are not credited and the
        // turn passes. Without a foul a pot keeps the turn, and the table stays open because
        // groups are not assigned on the break.
        if (e.falta) {
            if (!blancaEnMano(bolas)) activarOpcionTurno(OPCION_BOLA_EN_MANO);
            libre = true;
            pasarTurno(true);
        } else if (tiro.numEmbocadas == 0) {
            pasarTurno(true);
        } else {
            resultado.registros[s].ballsOnBreak = tiro.numEmbocadas;
            acreditar(s, tiro.numEmbocadas);
        }
    } else {
        // C. Any other shot.
        const std::int32_t f = tiro.primeraBolaTocada;
        faltaBlanca(bolas);
        faltaFueraMesa(bolas, false);
        if (tiro.saltoSobreBola) faltaGuardada(FALTA_SALTO);
        if (tiro.numContactos == 0) faltaGuardada(FALTA_SIN_CONTACTO);
        // A pot or the exemption lifts the need for a cushion. Otherwise this code replaces one
        // stored by the lines above.
        if (tiro.numEmbocadas == 0 && tiro.numBolasBanda == 0 && !e.exencionBanda)
            faltaSobrescribe(FALTA_SIN_BANDA, false);

        if (e.mesaAbierta) {
            if (f == NEGRA && !e.tiroLibre) faltaSobrescribe(FALTA_NEGRA_PRIMERO, false);
            if (negraEmbocada) {
                // The foul is recorded before the turn passes, so that it is charged to the
                // shooter.
                faltaSobrescribe(FALTA_NEGRA, false);
                pasarTurno(false);
                finalizarPartida();
                return;
            }
            if (tiro.numEmbocadas > 0 && !e.tiroLibre && !e.falta) {
                // Pots from a single group settle the table: 3 and 5 give the shooter group 0 and
                // the other side group 1. With 3 and 11 neither pass matches, so the table stays
                // open, yet both balls are credited and the visit goes on.
                for (const std::size_t g : {std::size_t{0}, std::size_t{1}}) {
                    if (tiro.embocadasGrupo[g] > 0 && tiro.embocadasGrupo[1 - g] == 0) {
                        e.grupoJugador[s] = static_cast<std::uint8_t>(g);
                        if (n < 2 && n != s) e.grupoJugador[n] = static_cast<std::uint8_t>(1 - g);
                        e.mesaAbierta = 0;
                        break;
                    }
                }
                acreditar(s, tiro.numEmbocadas);
                pasa = false;
            }
            if (pasa && !(e.tiroLibre && !e.falta)) pasarTurno(true);
        } else {
            // bolasGrupo was already lowered by this shot's events, so zero alone does not show
            // that the group was clear before it. If ball 5 was the last one and fell now,
            // bolasGrupo is 0 but embocadasGrupo is 1, and the side was not yet on the black.
            const bool enNegra = e.bolasGrupo[gs] == 0 && tiro.embocadasGrupo[gs] == 0;
            if (f == NEGRA) {
                if (enNegra) ++resultado.registros[s].shotsSpecialBall;
                else if (!e.tiroLibre) faltaSobrescribe(FALTA_NEGRA_PRIMERO, false);
            }
            // For the black the off-table count is tested too, since a last group ball that left
            // the table also brings bolasGrupo to 0.
            const bool legal = (f > NEGRA && gs == 1) || (f < NEGRA && gs == 0) ||
                               (f == NEGRA && e.bolasGrupo[gs] == 0 && tiro.embocadasGrupo[gs] == 0 &&
                                tiro.fueraMesaGrupo[gs] == 0);
            if (!legal && !e.tiroLibre) faltaGuardada(FALTA_PRIMERA_BOLA);
            if (negraEmbocada) {
                // Here the count after the shot decides: potting the last group ball and the black
                // together wins if there was no foul. The turn passes before the end of the game
                // in the losing case alone.
                if (!e.falta && e.bolasGrupo[gs] == 0) {
                    RegistroJugador& registro = resultado.registros[s];
                    registro.madeSpecialBall = 1;
                    acreditar(s, 1);
                } else {
                    faltaSobrescribe(FALTA_NEGRA, false);
                    pasarTurno(false);
                }
                finalizarPartida();
                return;
            }
            // With no pot and no cushion, code 9 may have been replaced by 10 above; this puts 9
            // back.
            if (tiro.numContactos == 0) faltaSobrescribe(FALTA_SIN_CONTACTO, false);
            if (((f < NEGRA && gs == 1) || (f > NEGRA && gs == 0)) && !e.tiroLibre) faltaGuardada(FALTA_PRIMERA_BOLA);
            // For a group 0 shooter, potting just 12 is a foul, while 3 and 12 together are not;
            // the credit below then counts the shooter's own ball alone.
            if (tiro.embocadasGrupo[gn] > 0 && tiro.embocadasGrupo[gs] == 0 && !e.falta) {
                if (e.tiroLibre) pasa = false;
                else faltaGuardada(FALTA_BOLAS_RIVAL);
            }
            if (e.tiroLibre && !e.falta) pasa = false;
            if (tiro.embocadasGrupo[gs] > 0 && !e.falta) acreditar(s, tiro.embocadasGrupo[gs]);
            else if (pasa) pasarTurno(true);
        }
        if (e.falta) {
            libre = true;
            if (!blancaEnMano(bolas)) activarOpcionTurno(OPCION_BOLA_EN_MANO);
        }
    }

    // D. Closing steps.
    e.bolasGrupo = {0, 0};
    // Counted afresh from the table because the events also took off balls that were spotted
    // again: ball 5 leaving the table lowers 7 to 6, and its return makes it 7. This must precede
    // estaSinTiroDirecto(), which uses the count to decide whether the black is legal.
    for (std::size_t b = 1; b <= ultimaBolaObjeto(bolas); ++b) {
        if (static_cast<std::int32_t>(b) != NEGRA && bolas.balls[b].estaEnJuego()) ++e.bolasGrupo[grupoDe(static_cast<std::int32_t>(b))];
    }
    if (turnoPasado) resultado.registros[s].serieActual = 0;
    if (!e.falta) e.bolaEnManoCocina = 0;
    e.tiroLibre = libre ? 1 : 0;
    if (libre) {
        e.exencionBanda = 0;
        mostrarMensaje(MENSAJE_TIRO_LIBRE);
    } else {
        // Uses e.jugador rather than s, since the exemption belongs to the side playing next. It
        // is not worked out after a foul, so a free shot and an exemption are not given together.
        e.exencionBanda = estaSinTiroDirecto(bolas, e.jugador) ? 1 : 0;
        if (e.exencionBanda) mostrarMensaje(MENSAJE_SIN_TIRO_DIRECTO);
    }
    if (static_cast<std::size_t>(NEGRA) < bolas.balls.size()) bolas.balls[NEGRA].resetFactores();
    e.saque = 0;
    e.bolaNominada = -1;
    e.troneraNominada = -1;
}

// ---- head-up strip -------------------------------------------------------------------------

ReglasBlackball::TiraHUD ReglasBlackball::overlay(float ancho, float alto) const {
    TiraHUD o;
    const float s = escalaHUD;
    const float h = 14.0f * s, g = 28.0f * s, e = 6.0f * s;
    const float m = hudMargen;
    // Heights are measured upwards from the bottom of the screen. With scale 1, margin 10 and
    // height 600 the strip runs from 550 to 590 and the icons' centres lie at 570.
    o.limiteHUD = alto - m - g - 2.0f * e;
    const float y = alto - (e + m + h);
    o.fondo = {hudX, alto - m, hudX + hudAncho, o.limiteHUD};

    const RackBolas* bolas = contextoGrafico;
    const std::size_t N = bolas ? bolas->balls.size() : static_cast<std::size_t>(numBolas);
    const float c = 5.0f * s + g;
    // Ball 0 has a slot in the width but no icon, which centres the others: with 16 balls, scale 1
    // and width 800, c is 33 and xl is 136, so ball 1 lies at 169 and ball 15 at 631, both 231
    // from the middle.
    const float xl = (ancho - static_cast<float>(N) * c) / 2.0f;
    if (bolas) {
        for (std::size_t b = 1; b < N; ++b) {
            const auto it = coloresBolasHUD.find(static_cast<int>(b));
            if (it == coloresBolasHUD.end() || it->second.empty()) continue;
            const auto& color = it->second.front();
            const float opacidad = bolas->balls[b].estaEnJuego() ? 0.85f : 0.1f;
            o.iconos.push_back({static_cast<std::int32_t>(b), xl + static_cast<float>(b) * c, y, h,
                                {color[0], color[1], color[2], opacidad}});
        }
    }
    if (!estadoBlackball.mesaAbierta) {
        const std::int32_t lado = estadoBlackball.jugador;
        const std::size_t grupo = (lado == 0 || lado == 1) ? estadoBlackball.grupoJugador[static_cast<std::size_t>(lado)] : 0;
        o.hayMarca = true;
        // The triangle's tip points inwards at the end of the row where the group lies: left for 1
        // to 7, right for 9 to 15.
        if (grupo == 0) o.marca = {{{xl - 8.0f * s, y + 7.0f * s}, {xl, y}, {xl - 8.0f * s, y - 7.0f * s}}};
        else {
            const float xr = xl + static_cast<float>(N) * c;
            o.marca = {{{xr + 8.0f * s, y + 7.0f * s}, {xr, y}, {xr + 8.0f * s, y - 7.0f * s}}};
        }
    }
    return o;
}

void ReglasBlackball::dibujarOverlayReglas() {
    DibujanteReglas* d = getDibujante();
    if (!d) return;
    const TiraHUD o = overlay(d->anchoPantalla(), d->altoPantalla());
    limiteHUD = o.limiteHUD;
    // The icons lie in front of the strip's background.
    dibujarTiraHUD(*d, o, materialHUD.get(), {0.0, -0.001195f, 0.0});
}
