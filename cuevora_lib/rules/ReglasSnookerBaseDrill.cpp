/*
 * Runs a snooker drill whose attempt ends at the first faulty shot or once reds and colours are
 * cleared. For a shot, reiniciarDatosTiro must empty tiro_ before registrarEventos fills it and
 * updates the table flags and red count; evaluarIntento then judges the result, scores it and
 * picks the next call. Between shots, nominarBola and getBolasNominables use the same state record
 * to decide what may be called. Spots, zones and markings come from static helpers of
 * GeneralSnookerRules, and the overlay shows the points and the called ball.
 */
#include "rules/ReglasSnookerBaseDrill.h"

#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/DibujanteReglas.h"
#include "rules/GeneralSnookerRules.h"
#include "rules/TextoHUD.h"

#include <string>

namespace {

// The default call after a potted red, and the fallback when no colour is left to find.
constexpr std::int32_t NEGRA = 21;

// Guards the arrays indexed by ball number, since events and calls may carry a number outside
// them.
bool enRango(std::int32_t n) { return n >= 0 && n < ReglasSnookerBaseDrill::NUM_BOLAS; }

// The negative test comes before the cast, which would turn -1 into a huge index. A number beyond
// the rack counts as out of play.
bool enJuego(const RackBolas& bolas, std::int32_t n) {
    return n >= 0 && static_cast<std::size_t>(n) < bolas.balls.size() && bolas.balls[static_cast<std::size_t>(n)].estaEnJuego();
}

}  // namespace

// ---- state record ---------------------------------------------------------------------------

ReglasSnookerBaseDrill::ReglasEstadoDataSnookerBaseDrill::ReglasEstadoDataSnookerBaseDrill() {
    reiniciar();
    tamano = TAMANO_ESTADO;
}

void ReglasSnookerBaseDrill::ReglasEstadoDataSnookerBaseDrill::reiniciar() {
    ReglasEstadoDataGameRulesDrillBase::reiniciar();
    resultado.porPuntos = 1;
    // These values describe a full table with a red to play first, whatever balls the rack really
    // holds; refrescarEnMesa later corrects the flags but not this count.
    rojasRestantes = 15;
    bolaEnJuego = 1;
    colorSiguiente = 0;
    enMesa.fill(1);
}

// ---- construction ---------------------------------------------------------------------------

ReglasSnookerBaseDrill::ReglasSnookerBaseDrill(const std::string& titulo)
    : GameRulesDrillBase(&estadoSnooker_, titulo, "snooker", NUM_BOLAS) {}

ReglasSnookerBaseDrill::~ReglasSnookerBaseDrill() = default;

// Reds share the value 1 and colours follow their number: 18 gives 4 and 21 gives 7. The cue ball
// gives 0. evaluarIntento also compares these values to tell whether the right kind of ball was
// hit first.
std::int32_t ReglasSnookerBaseDrill::valorBola(std::int32_t n) {
    if (esRoja(n)) return 1;
    if (esColor(n)) return n - 14;
    return 0;
}

Vector3d ReglasSnookerBaseDrill::puntoColor(std::int32_t c) const {
    return GeneralSnookerRules::getPuntoColor(c, zonaBolaEnMano);
}

// ---- calling ---------------------------------------------------------------------------------

bool ReglasSnookerBaseDrill::nominarBola(std::int32_t b) {
    const auto& e = estadoSnooker_;
    if (b <= 0 || !enRango(b) || !e.enMesa[static_cast<std::size_t>(b)]) return false;
    // With the reds gone, colours must be called in ascending order, except for the free choice
    // that follows the last red. If 16 and 17 are on the table, calling 17 is refused unless
    // colorSiguiente is set. bolaEnJuego can stay unchanged here, because it is consulted only
    // while reds remain.
    if (e.rojasRestantes == 0) {
        bool colorMenorEnMesa = false;
        for (std::int32_t c = 16; c < b; ++c) colorMenorEnMesa = colorMenorEnMesa || e.enMesa[static_cast<std::size_t>(c)];
        if (colorMenorEnMesa && !e.colorSiguiente) return false;
        estado->bolaNominada = static_cast<std::int8_t>(b);
        return true;
    }
    // While reds remain, bolaEnJuego tells the phase: a colour number means a red has just been
    // potted, so a colour must be called, and otherwise a red.
    if (esColor(e.bolaEnJuego)) {
        if (!esColor(b)) return false;
        estado->bolaNominada = static_cast<std::int8_t>(b);
        estadoSnooker_.bolaEnJuego = static_cast<std::uint8_t>(b);
        return true;
    }
    if (!esRoja(b)) return false;
    estado->bolaNominada = static_cast<std::int8_t>(b);
    return true;
}

// Follows the phases of nominarBola, but takes the balls from the rack instead of the enMesa
// flags.
std::vector<std::int32_t> ReglasSnookerBaseDrill::getBolasNominables(const RackBolas& bolas) {
    const auto& e = estadoSnooker_;
    std::vector<std::int32_t> rojas, colores;
    GeneralSnookerRules::paraCadaRoja([&](std::int32_t r) {
        if (enJuego(bolas, r)) rojas.push_back(r);
    });
    GeneralSnookerRules::paraCadaColor([&](std::int32_t c) {
        if (enJuego(bolas, c)) colores.push_back(c);
    });
    if (e.rojasRestantes > 0) return esColor(e.bolaEnJuego) ? colores : rojas;
    if (e.colorSiguiente || colores.empty()) return colores;
    // The front is the lowest colour only as long as paraCadaColor visits them in ascending order.
    return {colores.front()};
}

// ---- table -----------------------------------------------------------------------------------

ReglasBillar::ZonaBolaEnMano ReglasSnookerBaseDrill::getZonaBolaEnMano(const Vector3d& tamano) {
    return GeneralSnookerRules::zonaSnooker(tamano);
}

void ReglasSnookerBaseDrill::dibujarMarcasMesa() {
    GeneralSnookerRules::dibujarMarcasSnooker(*this, zonaBolaEnMano, numBolas);
}

// ---- graphics --------------------------------------------------------------------------------

bool ReglasSnookerBaseDrill::cargarGfx(bool, const std::vector<std::string>&) {
    crearTextoPuntos();
    icono_ = crearIconos(IconosHUD::Tipo::lisos, escalaHUD);
    return true;
}

// Leaves null pointers behind, which the overlay and cambiarEscalaHUD test, so both remain
// callable after unloading.
bool ReglasSnookerBaseDrill::descargarGfx() {
    puntos_.reset();
    anchoCeros_.reset();
    icono_.reset();
    return true;
}

void ReglasSnookerBaseDrill::cambiarEscalaHUD(float escala) {
    // Stored before the rebuild because crearTextoPuntos reads it. Before loading, nothing is
    // built and the scale just waits for cargarGfx.
    escalaHUD = escala;
    if (puntos_) crearTextoPuntos();
    if (icono_) icono_ = crearIconos(IconosHUD::Tipo::lisos, escala);
}

void ReglasSnookerBaseDrill::crearTextoPuntos() {
    TextoHUD::Formato f;
    f.fuente = FUENTE_PUNTOS;
    f.puntos = escalaHUD * PUNTOS_FUENTE;
    f.fadeIn = FUNDIDO_ENTRADA;
    f.fadeOut = FUNDIDO_SALIDA;
    f.color = COLOR_PUNTOS;
    if (const DibujanteReglas* d = getDibujante()) {
        // A provisional position: the overlay places the text again, using its measured width,
        // before drawing it.
        f.x = d->anchoPantalla() * 0.5f - 140.0f;
        f.y = d->altoPantalla() - MARGEN_PUNTOS;
    }
    puntos_ = crearTextoHUD(f);
    // A new text may have a new font size: "000" is measured again at its first drawing.
    anchoCeros_.reset();
}

void ReglasSnookerBaseDrill::dibujarOverlayReglas() {
    DibujanteReglas* d = getDibujante();
    if (!d) return;
    if (puntos_) {
        puntos_->setTexto(std::to_string(estadoSnooker_.resultado.puntos[0]));
        // Centred on three digits, the points stay put as they grow.
        if (!anchoCeros_) anchoCeros_ = puntos_->ancho("000");
        // On a screen 1280 wide, with "000" measuring 90, x is 595 whether the score is 7 or 107.
        puntos_->colocar((d->anchoPantalla() - *anchoCeros_) * 0.5f, d->altoPantalla() - MARGEN_PUNTOS);
        puntos_->mostrar();
        if (puntos_->visible()) puntos_->dibujar(PROFUNDIDAD_PUNTOS);
    }
    const std::int32_t nominada = estado->bolaNominada;
    if (!icono_ || !enRango(nominada)) return;
    const auto it = coloresBolasHUD.find(nominada);
    if (it == coloresBolasHUD.end() || it->second.empty()) return;
    const float s = escalaHUD;
    const auto& c = it->second.front();
    // Position and size grow with the HUD scale: at scale 2 the icon goes to x = 49.6, 234 above
    // the bottom edge.
    icono_->dibujarBola(nominada, s * 8.0f + s * 16.8f, d->altoPantalla() - s * 117.0f, PROFUNDIDAD_ICONO,
                        {c[0], c[1], c[2], 1.0f}, 16.8f * s);
}

// ---- states ----------------------------------------------------------------------------------

void ReglasSnookerBaseDrill::reiniciarEstado() {
    estadoSnooker_.reiniciar();
    refrescarConfiguracion();
}

// Copies the derived record, so the snooker fields travel along behind the base pointer.
std::unique_ptr<ReglasBillar::ReglasEstadoData> ReglasSnookerBaseDrill::copiarEstado() const {
    return std::make_unique<ReglasEstadoDataSnookerBaseDrill>(estadoSnooker_);
}

void ReglasSnookerBaseDrill::prepararSaque(RackBolas& bolas) {
    GameRulesDrillBase::prepararSaque(bolas);
    if (bolas.cueBallIndex >= bolas.balls.size()) return;
    Bola& blanca = bolas.balls[bolas.cueBallIndex];
    blanca.hasPlacementArea = true;
    // The ball is handed the address of a member of this object; evaluarIntento replaces it with
    // null once the first shot is judged.
    blanca.setPlacementArea(&zonaMesa);
}

// Rebuilds the flags from the real ball states, so a respotted colour counts as on the table again
// after its pot event cleared it.
void ReglasSnookerBaseDrill::refrescarEnMesa(const RackBolas& bolas) {
    for (std::int32_t n = 0; n < NUM_BOLAS; ++n)
        estadoSnooker_.enMesa[static_cast<std::size_t>(n)] = enJuego(bolas, n) ? 1 : 0;
}

// ---- shot ------------------------------------------------------------------------------------

void ReglasSnookerBaseDrill::reiniciarDatosTiro(RackBolas&) { tiro_ = {}; }

void ReglasSnookerBaseDrill::registrarEventos(const std::vector<EventoTurno>& eventos) {
    auto& e = estadoSnooker_;
    for (const EventoTurno& evento : eventos) {
        switch (evento.tipo()) {
            case EV_CHOQUE_BOLAS: {
                const auto a = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
                const auto b = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
                if (!enRango(a) || !enRango(b)) break;
                // Only the first contact sets primeraBola. The cue ball is number 0, so the other
                // ball of the pair is taken whichever side it is reported on.
                if (tiro_.contactos == 0) tiro_.primeraBola = static_cast<std::int16_t>(b != 0 ? b : a);
                // The cap stops a long shot from wrapping the count, whose zero means that nothing
                // was hit.
                if (tiro_.contactos < INT16_MAX) ++tiro_.contactos;
                break;
            }
            case EV_BOLA_EMBOCADA: {
                const auto b = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
                if (!enRango(b)) break;
                const auto i = static_cast<std::size_t>(b);
                tiro_.embocadas[i] = true;
                e.enMesa[i] = 0;
                if (esRoja(b)) {
                    // The count stops at zero, so surplus events cannot make it negative.
                    if (e.rojasRestantes > 0) --e.rojasRestantes;
                    ++tiro_.rojasEmbocadas;
                } else if (b != 0) {
                    ++tiro_.coloresEmbocados;
                }
                break;
            }
            case EV_BOLA_FUERAMESA: {
                const auto b = evento.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola);
                if (!enRango(b)) break;
                // One ball off the table is enough to fail the attempt, and it is not tallied as a
                // pot.
                ++tiro_.bolasFuera;
                e.enMesa[static_cast<std::size_t>(b)] = 0;
                if (esRoja(b) && e.rojasRestantes > 0) --e.rojasRestantes;
                break;
            }
            case EV_GOLPE_TACO:
                ++e.resultado.registros[0].shotsMade;
                break;
            case EV_TIEMPO_AGOTADO:
                e.tiempoAgotado = 1;
                break;
            default:
                break;
        }
    }
}

// Returns true when the attempt is over. The events are ignored here because registrarEventos has
// already condensed them into tiro_.
bool ReglasSnookerBaseDrill::evaluarIntento(const std::vector<EventoTurno>&, RackBolas& bolas, const RackBolas&,
                                            const RackBolas&) {
    auto& e = estadoSnooker_;
    // The cue ball is played from where it lies from now on.
    if (bolas.cueBallIndex < bolas.balls.size()) {
        Bola& blanca = bolas.balls[bolas.cueBallIndex];
        blanca.hasPlacementArea = false;
        blanca.setPlacementArea(nullptr);
    }

    const std::int32_t nominada = estado->bolaNominada;
    const bool nominadaEmbocada = enRango(nominada) && tiro_.embocadas[static_cast<std::size_t>(nominada)];
    // Comparing values lets one red stand for another: with 1 called, hitting 9 first and potting
    // 4 is good. A called colour must itself be the ball hit first and potted, with no other ball
    // down.
    const bool mala = tiro_.contactos == 0 || tiro_.bolasFuera > 0 ||
                      valorBola(tiro_.primeraBola) != valorBola(nominada) ||
                      (esRoja(nominada) && (tiro_.rojasEmbocadas == 0 || tiro_.coloresEmbocados > 0)) ||
                      (esColor(nominada) && (!nominadaEmbocada || tiro_.rojasEmbocadas > 0)) ||
                      (!esRoja(nominada) && !esColor(nominada)) || tiro_.coloresEmbocados > 1 ||
                      !enJuego(bolas, static_cast<std::int32_t>(bolas.cueBallIndex));
    // Leaving before the scoring below keeps the earlier points and adds nothing for the faulty
    // shot.
    if (mala) {
        cerrarIntento(bolas, false);
        return true;
    }

    // A colour potted after a red goes back on its spot.
    if (e.colorSiguiente) {
        GeneralSnookerRules::paraCadaColor([&](std::int32_t c) {
            if (tiro_.embocadas[static_cast<std::size_t>(c)] && static_cast<std::size_t>(c) < bolas.balls.size())
                GeneralSnookerRules::reponerColor(*this, zonaBolaEnMano, c, bolas, true);
        });
    }
    // Must follow the respotting, or the colour just put back would be missing from the counts.
    refrescarEnMesa(bolas);
    std::int32_t rojas = 0, colores = 0, menorColor = NEGRA;
    GeneralSnookerRules::paraCadaRoja([&](std::int32_t r) { rojas += e.enMesa[static_cast<std::size_t>(r)]; });
    GeneralSnookerRules::paraCadaColor([&](std::int32_t c) {
        if (!e.enMesa[static_cast<std::size_t>(c)]) return;
        // The first colour visited is kept, which again relies on ascending order.
        if (colores++ == 0) menorColor = c;
    });

    std::int32_t siguiente;
    if (esRoja(nominada)) {
        e.resultado.puntos[0] += 1;
        e.colorSiguiente = 1;
        // Only a preset: nominarBola can change it to another colour on the table.
        siguiente = NEGRA;
    } else {
        e.resultado.puntos[0] += valorBola(nominada);
        e.colorSiguiente = 0;
        // Number 1 means any red, even if ball 1 itself has gone. Potting 21 after the last red
        // adds 7, respots it and makes the lowest colour next, such as 16.
        siguiente = rojas > 0 ? 1 : menorColor;
    }
    estado->bolaNominada = static_cast<std::int8_t>(siguiente);
    e.bolaEnJuego = static_cast<std::uint8_t>(siguiente);
    if (rojas == 0 && colores == 0) {
        cerrarIntento(bolas, true);
        return true;
    }
    return false;
}

std::int32_t ReglasSnookerBaseDrill::getPuntuacionIntento(const RackBolas&) {
    return static_cast<std::int32_t>(estadoSnooker_.resultado.puntos[0]);
}

// Copies the points into the attempt's result whether it succeeded or failed, then stamps the end
// time.
void ReglasSnookerBaseDrill::cerrarIntento(const RackBolas& bolas, bool exito) {
    resultado.puntuacion = getPuntuacionIntento(bolas);
    resultado.completado = exito ? 1 : 0;
    resultado.fin = ahoraMs();
}
