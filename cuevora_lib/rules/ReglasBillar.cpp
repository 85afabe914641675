/*
 * Runs the course of a game that the rule sets have in common: opening lag or rack, choice of
 * breaker, the frame in which a shot is judged, turn options, speech, ball placing, strip drawing
 * and the serial form. iniciarPartida must come first, since it loads the texts and fills the
 * table sizes, areas and state record that procesarTiro then works on shot by shot. The derived
 * rule set joins in through overridden slots such as colocarBolas, evaluarTiro and
 * actualizarTextoEstado. The common dictionary, the drawing interface, the icon factory and the
 * rules generator are shared by the whole process; cerrojoReglas guards the speech queue.
 */
#include "rules/ReglasBillar.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <utility>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/DictionaryCache.h"
#include "foundation/GameTypes.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ProcessGenerators.h"
#include "foundation/RecordReading.h"
#include "foundation/TextUtils.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "platform/CRand.h"
#include "rules/AIPlayer.h"
#include "rules/AudienceBehaviourGeneric.h"
#include "rules/DibujanteReglas.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasEstadoData.h"

namespace {

// ---- the common rules texts, one dictionary for every rule set ----------------------------

std::shared_mutex& cerrojoComun() {
    // Built at first use. Loads take this lock exclusively and textoComun takes it shared, so a
    // reader cannot see the common dictionary half replaced.
    static std::shared_mutex m;
    return m;
}

StringsStore& diccionarioComun() {
    static StringsStore diccionario;
    return diccionario;
}

// Loads the dictionary of `carpeta` (the current language over English) into `destino`. The
// files are read again only when they changed since the last load of the folder in the same
// language: rule sets load their texts at every match start, and a drill set at every drill
// restart while it holds the drill lock that the renderer takes every frame.
void cargarDiccionario(StringsStore& destino, const std::string& carpeta) {
    destino = loadLanguageDictionaryCached(carpeta);
}

// Loads from "..\lang\rules\" + `relativa`, and from the "_dev" folder when that fails.
StringsStore cargarDiccionarioReglas(const std::string& relativa) {
    StringsStore diccionario;
    try {
        cargarDiccionario(diccionario, "..\\lang\\rules\\" + relativa);
    } catch (const std::exception&) {
        // The second attempt starts from an empty dictionary. If it fails too, the exception
        // reaches the caller: reiniciarOpciones swallows it, while iniciarPartida lets it stop the
        // match start.
        diccionario = StringsStore();
        cargarDiccionario(diccionario, "..\\lang\\rules\\_dev\\" + relativa);
    }
    return diccionario;
}

// ---- the renderer's drawing interface ---------------------------------------------------

DibujanteReglas*& dibujanteInstalado() {
    // Null until setDibujante is called, so the drawing methods test it before use. The reference
    // returned by this function is what lets setDibujante replace the pointer.
    static DibujanteReglas* dibujante = nullptr;
    return dibujante;
}

FabricaIconosHUD& fabricaIconosInstalada() {
    static FabricaIconosHUD fabrica;
    return fabrica;
}

// A draw of the rules' generator mapped to [0, 1000).
double sorteoOrientacion(utiles_random::RandomGeneratorUInt& generador) {
    // The divisor is 2 to the power 32, so the quotient stays below 1: a draw of 2147483648 gives
    // 0.5 and so 500.0.
    return static_cast<double>(generador.draw()) / 4294967296.0 * 1000.0;
}

// A random orientation as the rules give it: three draws, z first, then y, then x.
void orientarAlAzar(Bola& bola) {
    // The draws stand in separate statements because C++ leaves the evaluation order of
    // constructor arguments open. Their order and number are part of the generator's sequence,
    // which the serial form saves, so changing them changes every later draw.
    auto& generador = utiles_random::rulesGenerator();
    const double z = sorteoOrientacion(generador);
    const double y = sorteoOrientacion(generador);
    const double x = sorteoOrientacion(generador);
    bola.setOrientacion(Vector3d(x, y, z));
}

// The squared distance: callers compare it with squared lengths and save the root.
double distancia2(const Vector3d& a, const Vector3d& b) {
    const Vector3d d = a - b;
    return d.dot(d);
}

// Walks the line x = `x` from `y0`, first towards +y and then towards -y, for a place where ball
// `indice` touches no ball in play. Each blocking ball moves the try past it by `apartar(dx)` along
// the line, dx being the blocking ball's distance across it. Each move passes one ball, so a pass
// ends within one move per ball; the ball just passed is not looked at again, since rounding could
// find it a hair too near. Nothing when both directions run off a table `largo` long.
std::optional<double> buscarHuecoEnLinea(const RackBolas& bolas, std::int32_t indice, double x, double y0,
                                         double largo, const std::function<double(double)>& apartar) {
    const double r = bolas.balls[static_cast<std::size_t>(indice)].radius;
    for (const double s : {1.0, -1.0}) {
        double y = y0;
        // A ball a full diameter or more behind the start, seen in the direction of this pass, is
        // left out of the pass.
        const double umbral = y0 - s * 2.0 * r;
        const Bola* ultimo = nullptr;
        for (std::size_t paso = 0; paso <= bolas.balls.size(); ++paso) {
            const Bola* bloqueo = nullptr;
            for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
                const Bola& otra = bolas.balls[i];
                if (static_cast<std::int32_t>(i) == indice || !otra.estaEnJuego() || &otra == ultimo) continue;
                if (distancia2(otra.position, Vector3d(x, y, 0.0)) >= 4.0 * r * r) continue;
                if (s * (otra.position.y - umbral) <= 0.0) continue;
                // Of several blocking balls the one farthest along the direction is kept, so one
                // move clears the group: going towards +y with blockers at 0.60 and 0.62, the next
                // try starts from 0.62.
                if (!bloqueo || s * (otra.position.y - bloqueo->position.y) > 0.0) bloqueo = &otra;
            }
            if (!bloqueo) return y;
            // With the foot-line rule of reponerEnLineaPie, radius 0.028575 and a blocking ball on
            // the line at 0.635, the next try is 0.635 + 0.05715 + 0.00001 = 0.69216. A blocker
            // off the line needs a shorter step, since part of the distance is already across it.
            y = bloqueo->position.y + s * apartar(bloqueo->position.x - x);
            ultimo = bloqueo;
            // The whole ball must fit between the end cushions: for a table 2.54 long and radius
            // 0.028575 the centre stays within 1.241425 of the middle. Leaving the range ends this
            // direction, and the other one starts again from y0.
            if (!(y > r - largo / 2.0 && y < largo / 2.0 - r)) break;
        }
    }
    return std::nullopt;
}

Bola& bolaDe(RackBolas& bolas, std::int32_t indice) {
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one. Indices from state records and callers become an exception here instead of a read
    // outside the vector.
    if (indice < 0 || static_cast<std::size_t>(indice) >= bolas.balls.size())
        throw std::out_of_range("Ball index " + std::to_string(indice) + " is not in the ball set");
    return bolas.balls[static_cast<std::size_t>(indice)];
}

std::array<float, 3> rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

}  // namespace

// ---- construction --------------------------------------------------------------------------

ReglasBillar::ReglasBillar(ReglasEstadoData* estado_, const std::string& nombre, const std::string& familia,
                           std::int32_t numBolas_, std::int16_t numJugadores_,
                           const std::vector<OpcionReglaBillar>& opciones_)
    : numBolas(numBolas_), numJugadores(numJugadores_), estado(estado_), opciones(opciones_),
      opcionesDeclaradas_(opciones_) {
    // Only the pointer can be tested. The record may be a member of the derived object, as estado8
    // is in Reglas8Ball, and such a member is built after this constructor has ended.
    if (!estado) throw std::invalid_argument("A rule set needs a state record");
    if (numJugadores < 1) throw std::invalid_argument("A rule set needs at least one side");
    if (numBolas < 1) throw std::invalid_argument("A rule set needs at least one ball");
    name = nombre;
    gameTypes = {familia};
    // The mask is derived once from the family name; coloresBolaHUD later picks its palette by
    // these bits.
    gameTypeMask = gameTypeFlags(gameTypes);
    // During construction virtual calls resolve to this class, so the texts looked for here are
    // those filed under `name`, whatever a derived class overrides.
    reiniciarOpciones();
}

ReglasBillar::~ReglasBillar() = default;

void ReglasBillar::reiniciarOpciones() {
    // The derived object's state record is not built yet: its own constructor gives the reset
    // game result and the empty calls, so the record is not touched here.
    try {
        cargarTextos();
    } catch (const std::exception&) {
        // A rule set whose texts live under another name (getNombreRecursos of a derived
        // class) cannot load them from here; they load at every match start.
    }
    if (opciones.size() > MAX_OPCIONES) throw std::runtime_error("Max rules options reached");
    if (definicionesOpcionesTurno.size() > limiteDefinicionesTurno)
        throw std::runtime_error("Max rules turn options reached");
    // valoresOpciones runs parallel to opciones: entry i holds the value of option i, which is how
    // valorOpcion finds it. Unused entries stay 0. The size test above keeps the index inside the
    // fixed array.
    valoresOpciones.fill(0);
    for (std::size_t i = 0; i < opciones.size(); ++i) valoresOpciones[i] = opciones[i].defaultValue;
}

// ---- element slots -------------------------------------------------------------------------

std::string ReglasBillar::getNombre() const { return diccionarioReglas.getText(1); }

void ReglasBillar::pintar(ContextoDibujo*) {
    // The table marks stay visible after the game has ended, unlike the overlay, which needs a
    // game in progress.
    if (!juegoEnCurso && !estado->juegoTerminado) return;
    if (DibujanteReglas* d = dibujanteInstalado()) {
        const DibujanteReglas::Color gris{0.75f, 0.75f, 0.75f, 0.45f};
        d->estadoMarcas(&gris);
    }
    dibujarMarcasMesa();
}

bool ReglasBillar::descargarGfx() {
    contextoGrafico = nullptr;
    return true;
}

// ---- rules slots with a base behaviour -------------------------------------------------------

bool ReglasBillar::getConfigTiempo(RestriccionesPartida&) { return false; }
// The object is allocated here and handed over raw: the caller owns it.
AudienceBehaviour* ReglasBillar::crearPublico() { return new AudienceBehaviourGeneric(this); }
std::vector<ReglasBillar*> ReglasBillar::getSubReglas() { return {}; }
void ReglasBillar::seleccionarSubReglas(const std::string&, RackBolas&) {}
float ReglasBillar::getPuntosObjetivo() { return -1.0f; }
float ReglasBillar::getPuntuacion(std::int32_t) { return -1.0f; }
bool ReglasBillar::saqueConPlantilla(Vector3d&, double, double) { return false; }
void ReglasBillar::setMapaReglas(const MapaColoresBolas& mapa) { coloresBolasHUD = mapa; }
bool ReglasBillar::esPartidaCompetitiva() { return true; }
// Goes through the virtual slot, so a rule set that overrides esPartidaCompetitiva changes this
// answer as well.
bool ReglasBillar::mostrarComoPartida() { return esPartidaCompetitiva(); }
bool ReglasBillar::rotarJugadorEquipo() { return true; }
bool ReglasBillar::guardaEstadisticas() { return true; }
FichaReglas ReglasBillar::getFicha() { return {}; }
ParametrosResultado ReglasBillar::getParametrosResultado() { return {}; }
ReglasBillar* ReglasBillar::getReglasActivas() { return this; }
bool ReglasBillar::flagReglasA() { return false; }
bool ReglasBillar::bolaEnManoEnTodaLaMesa() { return false; }

float ReglasBillar::getLimiteHUD() {
    // Without an installed drawing interface the screen height counts as 0 and the result is just
    // the negative margin.
    const DibujanteReglas* d = dibujanteInstalado();
    return (d ? d->altoPantalla() : 0.0f) - hudMargen;
}

bool ReglasBillar::flagReglasB() { return false; }
AIPlayer* ReglasBillar::crearJugadorIA(const std::string& nombre, const std::string& perfil,
                                       const ListaCatalogo<Porra>& porras, const ListaCatalogo<Flecha>& flechas) {
    return new AIPlayer(nombre, perfil, porras, flechas, this);
}
std::int32_t ReglasBillar::getBolaObjetivo() { return estado->bolaObjetivo; }

bool ReglasBillar::nominarBola(std::int32_t n) {
    if (!usaNominacionBola() || n <= 0) return false;
    // The record keeps the called ball in a signed byte. Without this test 200 would be stored as
    // -56; refusing it leaves the earlier call in place.
    if (n > std::numeric_limits<std::int8_t>::max()) return false;
    estado->bolaNominada = static_cast<std::int8_t>(n);
    return true;
}

std::int32_t ReglasBillar::getBolaNominada() { return usaNominacionBola() ? estado->bolaNominada : -1; }

std::vector<std::int32_t> ReglasBillar::getBolasNominables(const RackBolas& bolas) {
    std::vector<std::int32_t> numeros;
    for (const Bola& bola : bolas.balls) {
        if (bola.estaEnJuego()) numeros.push_back(bola.number);
    }
    return numeros;
}

bool ReglasBillar::nominarTronera(std::int32_t n) {
    // Pocket numbers are clamped, not refused: 300 is stored as 127 and -7 as -1. A rule set
    // without called pockets leaves the record alone, and the answer is still true.
    if (usaNominacionTronera()) {
        estado->troneraNominada =
            static_cast<std::int8_t>(std::clamp<std::int32_t>(n, -1, std::numeric_limits<std::int8_t>::max()));
    }
    return true;
}

std::int32_t ReglasBillar::getTroneraNominada() { return usaNominacionTronera() ? estado->troneraNominada : -1; }
bool ReglasBillar::finApunte() { return true; }
bool ReglasBillar::flagReglasC() { return true; }

void ReglasBillar::dibujarOverlay() {
    // Nothing is drawn before iniciarPartida has finished or after finalizarPartida. Passing a
    // null colour below resets the marks state that pintar may have set to grey.
    if (!juegoEnCurso) return;
    if (DibujanteReglas* d = dibujanteInstalado()) d->estadoMarcas(nullptr);
    dibujarOverlayReglas();
}

bool ReglasBillar::nominacionAutomatica() { return true; }
bool ReglasBillar::flagReglasD() { return true; }
void ReglasBillar::alEjecutarTiro() {}
void ReglasBillar::setContextoGrafico(const RackBolas* bolas) { contextoGrafico = bolas; }
void ReglasBillar::refrescarConfiguracion() {}
std::vector<OpcionReglaBillar> ReglasBillar::getDescriptoresOpciones() const { return {}; }

ReglasBillar::ZonaBolaEnMano ReglasBillar::getZonaBolaEnMano(const Vector3d& tamano) {
    // Element 0 holds the full table sizes, which reponerBola halves to find its limits. Element 1
    // is a point towards the head and element 2 its mirror towards the foot: on a table 2.54 long
    // they lie at about -0.63497 and 0.63497.
    return {tamano, Vector3d(0.0, tamano.y * -0.24999, 0.0), Vector3d(0.0, tamano.y * 0.24999, 0.0)};
}

void ReglasBillar::dibujarOverlayReglas() {}
void ReglasBillar::dibujarMarcasMesa() {}
void ReglasBillar::cambiarEscalaHUD(float) {}
void ReglasBillar::leerOpcionesTurno(ReglasEstadoData&) const {}
bool ReglasBillar::procesarComando(std::int32_t, bool) { return true; }

void ReglasBillar::sortearOrden() {
    // Two distinct object balls drawn from 1 .. numBolas - 1.
    if (numBolas < 3) throw std::runtime_error("Not enough balls for the lag");
    auto& generador = utiles_random::rulesGenerator();
    // With 16 balls n is 15 and the draws fall on 1 to 15, never on ball 0. At least two object
    // balls are required because the loop below repeats until the second differs from the first;
    // with a single one it would never end.
    const std::uint32_t n = static_cast<std::uint32_t>(numBolas - 1);
    auto& lag = estado->sorteo;
    lag.bolaSorteo[0] = static_cast<std::int32_t>(generador.draw() % n) + 1;
    do {
        lag.bolaSorteo[1] = static_cast<std::int32_t>(generador.draw() % n) + 1;
    } while (lag.bolaSorteo[1] == lag.bolaSorteo[0]);
}

void ReglasBillar::agradecerAntesDelSaque() {
    auto& banco = LocucionesReglas::instancia();
    // The speech draws come from the platform's generator, not the rules' one, so they leave the
    // saved sequence of the game untouched. Four times in five a thank-you and a pause of 700 to
    // 1099 are queued, otherwise silence and 200 to 499.
    if (platform::rand15() % 5 != 0) {
        encolarLocucion(banco.comun(L"thankyou.ogg"), 4);
        locuciones.encolarPausa(700 + platform::rand15() % 400, 4);
    } else {
        encolarLocucion(banco.comun(L"silence.ogg"), 4);
        locuciones.encolarPausa(200 + platform::rand15() % 300, 4);
    }
}

void ReglasBillar::anunciarSaque() {
    auto& banco = LocucionesReglas::instancia();
    agradecerAntesDelSaque();
    // indiceJuego counts from 0, so the first game is announced as number 1. Without a clip for
    // the number the word "game" is left out too, and the announcement goes straight to the
    // breaker's name.
    if (auto numero = getLocucionNumero(false, indiceJuego + 1)) {
        encolarLocucion(banco.comun(L"game.ogg"), 2);
        encolarLocucion(numero, 2);
        locuciones.encolarPausa(200 + platform::rand15() % 300, 2);
    }
    encolarLocucion(getLocucionJugador(estado->jugador, false), 3);
    encolarLocucion(banco.comun(L"to_break.ogg"), 3);
}

void ReglasBillar::actualizarTextoEstado() {}
void ReglasBillar::adjudicarJuego(std::int32_t) {}

// The argument is ignored here. iniciarPartida gives the result to both sides as their starting
// record, so an override decides what an empty record holds.
RegistroJugador ReglasBillar::normalizarRegistroJugador(const RegistroJugador&) { return RegistroJugador{}; }

void ReglasBillar::reiniciarDatosTiro(RackBolas&) {}
void ReglasBillar::registrarEventos(const std::vector<EventoTurno>&) {}

void ReglasBillar::resolverTurno(RackBolas& bolas) {
    // The answer when no ball qualifies, for instance with an empty set.
    std::int32_t objetivo = 1;
    if (!bolas.balls.empty()) {
        const std::size_t blanca = bolas.cueBallIndex < bolas.balls.size() ? bolas.cueBallIndex : 0;
        const std::int32_t numeroBlanca = bolas.balls[blanca].number;
        const Vector3d centro0 = bolas.balls[0].position;
        // The values compared are squared, so 1000 admits balls up to about 31.6 from ball 0.
        // While the balls lie ready for the lag, ball 0 is parked at 1000 on each axis, every
        // distance is larger and the target stays 1.
        double mejor = 1000.0;
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            // An index is compared with a ball number here. That holds because reiniciarBolasRack
            // numbers each ball by its place in the vector, so reordering or renumbering the balls
            // would break the test.
            if (static_cast<std::int64_t>(i) == numeroBlanca || !bolas.balls[i].estaEnJuego()) continue;
            const double d = distancia2(bolas.balls[i].position, centro0);
            if (d < mejor) {
                mejor = d;
                objetivo = static_cast<std::int32_t>(i);
            }
        }
    }
    // The target is kept in a signed byte, hence the cap at 127.
    estado->bolaObjetivo = static_cast<std::int8_t>(std::min<std::int32_t>(objetivo, 127));
}

std::string ReglasBillar::getNombreRecursos() const { return name; }

// ---- match start ----------------------------------------------------------------------------

void ReglasBillar::iniciarPartida(RackBolas& bolas, std::int32_t numTroneras_, bool ofrecerPaso,
                                  std::int32_t modoInicio, const std::vector<std::int32_t>& niveles,
                                  const std::vector<float>& valoraciones, std::int32_t juegosPorSet_,
                                  std::int32_t indiceJuego_, bool sinAnuncio,
                                  std::shared_ptr<ResultadoPartido> resultadoPartido_,
                                  const std::vector<std::int32_t>& limitesAleatorios, double anchoMesa_,
                                  double largoMesa_) {
    // The six modes are the cases of elegirSaque. This test and the next come before any change,
    // so a refused call leaves the running match as it was.
    if (modoInicio < 0 || modoInicio > 5)
        throw std::invalid_argument("Unknown break mode " + std::to_string(modoInicio));
    // Finiteness needs its own test: a NaN size compares false with 0 and would pass the sign
    // checks.
    if (!std::isfinite(anchoMesa_) || !std::isfinite(largoMesa_) || anchoMesa_ <= 0.0 || largoMesa_ <= 0.0)
        throw std::invalid_argument("Table sizes must be positive finite numbers");

    // 1. Empty the speech queue; keep the match values.
    {
        // The queue is emptied under the lock because tomarLocuciones may be taking it on another
        // thread.
        std::lock_guard<std::recursive_mutex> guard(cerrojoReglas);
        locuciones.vaciar();
    }
    resultadoPartido = std::move(resultadoPartido_);
    juegosPorSet = juegosPorSet_;
    indiceJuego = indiceJuego_;
    // Stays 0 until the last step, so the overlay is not drawn from a half-prepared match and an
    // exception on the way leaves no game in progress.
    juegoEnCurso = 0;

    // 2. Texts, turn options and a fresh state.
    cargarTextos();
    // Has to follow the loading of the texts, because each definition stores a copy of its label.
    // Run earlier, the pass option would carry the text of the previous language or none.
    reiniciarOpcionesTurno();
    reiniciarEstado();
    turnoPasado = 0;

    // 3. One level and one rating per side.
    const std::size_t lados = static_cast<std::size_t>(numJugadores);
    // Longer lists are accepted; only missing entries are refused. elegirSaque later reads one
    // rating per side without a check of its own.
    if (niveles.size() < lados) throw std::runtime_error("Not enough player hability levels\n");
    if (valoraciones.size() < lados) throw std::runtime_error("Not enough player ratings\n");
    nivelesJugador = niveles;
    valoracionesJugador = valoraciones;

    // 4. The table and the placement areas.
    numTroneras = numTroneras_;
    zonaBolaEnMano = getZonaBolaEnMano(Vector3d(anchoMesa_, largoMesa_, 0.0));
    largoMesa = largoMesa_;
    anchoMesa = anchoMesa_;
    // The radius comes from the first object ball; ball 0 serves only when it is alone. An empty
    // set gives 0, which tiroDeEvento guards against before dividing.
    radioBola = bolas.balls.size() > 1 ? bolas.balls[1].radius : (bolas.balls.empty() ? 0.0 : bolas.balls[0].radius);
    const double L = largoMesa, W = anchoMesa, r = radioBola;
    zonaMesa = AreaY(0.0, L + 0.25);
    zonaCocina = AreaY(-L / 2.0, L / 2.0);
    // Half the width of the box. For a table 1.27 by 2.54 this is 3.2258 / (8 * 1.9986625), about
    // 0.2017, so the box is about 0.4035 wide and centred on x = 0.
    const double c = W * L / (8.0 * (0.75 * L + 0.0936625));
    // Given as a corner and sizes: it starts one radius from the head cushion, and its far edge
    // falls at -L/4 - 0.00001, just short of the head string. The radius cancels out in that sum.
    zonaRectangulo = AreaRectangulo(-c, r - L / 2.0, 2.0 * c, L / 4.0 - r - 0.00001);

    // 5. Break mode; the first ball is the cue ball; every ball stopped and turned at random.
    estado->modoInicio = numJugadores < 2 ? 0 : modoInicio;
    if (!bolas.balls.empty()) bolas.cueBallIndex = 0;
    // Must precede the placing of the balls, since it resets and renumbers every ball and moves it
    // off the table.
    reiniciarBolasRack(bolas);

    // 6. The lag balls, or the rack.
    const bool sorteo = estado->modoInicio == 2;
    // Reads the mode from the record, not the argument: a game with one side has had its mode
    // turned into 0 and so never lags.
    if (sorteo) {
        sortearOrden();
        colocarBolasSorteo(bolas);
    } else {
        colocarBolas(bolas);
    }

    // 7 and 8. Ready to judge; the pass option; the breaker.
    prepararEvaluacion(bolas);
    opcionesTurnoActivas.clear();
    // In lag mode the offer waits until procesarTiroSorteo knows who breaks, and with a single
    // side there is nobody to pass to.
    if (!sorteo && ofrecerPaso && numJugadores >= 2) activarOpcionTurno(OPCION_PASAR_TURNO);
    elegirSaque(limitesAleatorios);

    if (sorteo) {
        // 9. The lag comes first.
        resolverTurno(bolas);
        textoEstado = textoComun(TEXTO_SORTEO);
    } else {
        // 10. The break.
        prepararSaque(bolas);
        {
            std::lock_guard<std::recursive_mutex> guard(cerrojoReglas);
            // A non-empty queue means that an earlier step of this start has queued speech of its
            // own, and the standard announcement then gives way to it.
            if (!sinAnuncio && locuciones.vacia()) anunciarSaque();
        }
        resolverTurno(bolas);
        actualizarTextoEstado();
    }

    // 11. Both sides start with the rule set's empty record.
    const RegistroJugador vacio = normalizarRegistroJugador(RegistroJugador{});
    estado->resultado.registros = {vacio, vacio};
    // The last step: from here the overlay is drawn and finalizarPartida has a game to end.
    juegoEnCurso = 1;
}

void ReglasBillar::elegirSaque(const std::vector<std::int32_t>& limitesAleatorios) {
    // Mode 3 and the per-side values draw from the rules generator after the rack has drawn its
    // orientations. Moving these steps would give another game from the same generator state.
    auto& generador = utiles_random::rulesGenerator();
    const std::int32_t lados = numJugadores;
    std::int32_t saca = 0;
    switch (estado->modoInicio) {
        case 0:
            saca = 0;
            break;
        case 1:
            // The remainder keeps the result a valid side even if there were only one.
            saca = 1 % lados;
            break;
        case 2:
            saca = 0;
            estado->sorteo.faseSorteo = 0;
            break;
        case 3:
            saca = static_cast<std::int32_t>(generador.draw() % static_cast<std::uint32_t>(lados));
            break;
        case 4: {
            // Highest rating; the first of equals, side 0 when none is above 0.
            float mejor = 0.0f;
            for (std::int32_t i = 0; i < lados; ++i) {
                if (valoracionesJugador[static_cast<std::size_t>(i)] > mejor) {
                    mejor = valoracionesJugador[static_cast<std::size_t>(i)];
                    saca = i;
                }
            }
            break;
        }
        case 5: {
            // Lowest rating; the comparison is strict, so two sides at 1500 give side 0. Side 0
            // also stays when no rating lies below 1000000.
            float menor = 1000000.0f;
            for (std::int32_t i = 0; i < lados; ++i) {
                if (valoracionesJugador[static_cast<std::size_t>(i)] < menor) {
                    menor = valoracionesJugador[static_cast<std::size_t>(i)];
                    saca = i;
                }
            }
            break;
        }
        default:
            break;
    }
    estado->jugador = static_cast<std::int8_t>(saca);

    valoresAleatoriosJugador.assign(static_cast<std::size_t>(lados), 0);
    if (limitesAleatorios.size() == static_cast<std::size_t>(lados)) {
        // Each positive limit gives a value from 0 up to one less: a limit of 10 gives 0 to 9.
        // When the list does not hold exactly one limit per side, the values stay 0 and the
        // generator is not advanced.
        for (std::size_t i = 0; i < valoresAleatoriosJugador.size(); ++i) {
            // A limit of 0 or less bounds nothing: the value stays 0.
            if (limitesAleatorios[i] > 0)
                valoresAleatoriosJugador[i] =
                    static_cast<std::int32_t>(generador.draw() % static_cast<std::uint32_t>(limitesAleatorios[i]));
        }
    }
    // The game opens with no change of side on record.
    estado->jugadorAnterior = estado->jugador;
}

// ---- shot processing ------------------------------------------------------------------------

void ReglasBillar::procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas,
                                const RackBolas& bolasAlGolpe, const RackBolas& bolasAntes) {
    // Held for the whole judgement, so tomarLocuciones cannot take a half-filled queue. The mutex
    // is recursive, so code called from here may lock it again on the same thread.
    std::lock_guard<std::recursive_mutex> guard(cerrojoReglas);
    // Speech left over from the last shot is dropped. The queue.vacia() style tests further down
    // rely on this: whatever is in the queue then belongs to this shot.
    locuciones.vaciar();
    // Lets pasarTurno act once more; it changes the side at most once per shot.
    turnoPasado = 0;

    // True means that the shot belonged to the lag and must not be judged by the rules. Phase 2 or
    // more then says that the lag has a winner, who is announced as the breaker.
    if (procesarTiroSorteo(eventos, bolas)) {
        if (estado->sorteo.faseSorteo >= 2 && numJugadores >= 2 && locuciones.vacia()) anunciarSaque();
    } else {
        prepararEvaluacion(bolas);
        // Applies the timeout and the pass before any judging. A false result means the side
        // passed, so evaluarTiro is skipped.
        if (aplicarOpcionesTurno(eventos)) {
            evaluarTiro(eventos, bolas, bolasAlGolpe, bolasAntes);
            // The general foul call is heard only when the rule set has queued nothing more
            // specific for this shot.
            if (estado->falta && locuciones.vacia()) encolarLocucion(LocucionesReglas::instancia().comun(L"foul.ogg"), 2);
            // Runs after the judgement, because the next target can depend on the side to play and
            // on the balls left.
            resolverTurno(bolas);
        } else {
            // The side passed: the other side plays from the rack, nothing is judged.
            estado->jugadorAnterior = estado->jugador;
            colocarBolas(bolas);
            return;
        }
    }

    if (estado->modoInicio == 2 && estado->sorteo.faseSorteo < 2 && numJugadores >= 2)
        textoEstado = textoComun(TEXTO_SORTEO);
    else
        actualizarTextoEstado();
}

void ReglasBillar::prepararEvaluacion(RackBolas& bolas) {
    // These three flags describe one shot only. textoFalta and bolaEnManoCocina are not cleared
    // here; registrarFalta writes both when it sets a foul.
    estado->falta = 0;
    estado->mensajePendiente = 0;
    estado->tiempoAgotado = 0;
    for (Bola& bola : bolas.balls) {
        // Placement rights from the last turn end here. A ball in hand must therefore be granted
        // after this call, as iniciarPartida does by running prepararSaque later.
        bola.hasPlacementArea = false;
        bola.setPlacementArea(nullptr);
    }
    // Clears the rule set's own shot data before registrarEventos gathers the new shot into it.
    reiniciarDatosTiro(bolas);
}

bool ReglasBillar::aplicarOpcionesTurno(const std::vector<EventoTurno>& eventos) {
    // The choices made in the menu are copied into the record first, because the list holding them
    // is emptied at the end of this method.
    leerOpcionesTurno(*estado);

    for (const EventoTurno& evento : eventos) {
        if (evento.tipo() == EV_TIEMPO_AGOTADO) estado->tiempoAgotado = 1;
    }
    if (estado->tiempoAgotado) {
        // A foul already on the record is not counted again; the timeout only replaces its text.
        const bool yaHabiaFalta = estado->falta != 0;
        if (!yaHabiaFalta) ++estado->resultado.registros[ladoActual()].fouls;
        // The cue ball is limited to the kitchen after a timeout on the break, or when an earlier
        // foul of this shot had already limited it. A timeout at any other time with no earlier
        // foul gives 0.
        estado->bolaEnManoCocina = ((yaHabiaFalta && estado->bolaEnManoCocina) || estado->saque) ? 1 : 0;
        estado->textoFalta = TEXTO_FALTA_TIEMPO;
        estado->falta = 1;
    }

    bool pasa = false;
    for (const OpcionTurno& opcion : opcionesTurnoActivas) {
        // An offered option counts only when it was chosen, and this one alone is handled here;
        // the rule set's own options go through leerOpcionesTurno.
        if (opcion.clave != OPCION_PASAR_TURNO || !opcion.elegida) continue;
        pasa = true;
        pasarTurno();
    }
    // After a pass the events are not gathered, since no shot will be judged.
    if (!pasa) registrarEventos(eventos);
    // An offer lasts for one shot. The rule set has to activate its options again while judging.
    opcionesTurnoActivas.clear();
    return !pasa;
}

void ReglasBillar::finalizarPartida() {
    // A game already decided by the rules only loses its in-progress flag, so finalizarJuego does
    // not run a second time from here. If no game was started, neither branch applies.
    if (estado->juegoTerminado) {
        juegoEnCurso = 0;
    } else if (juegoEnCurso) {
        juegoEnCurso = 0;
        estado->juegoTerminado = 1;
        finalizarJuego();
    }
}

void ReglasBillar::concederJuego(std::int32_t lado) {
    // The result keeps its entries for two sides only, so a side above 1 is refused even when the
    // game has more.
    if (lado < 0 || lado >= numJugadores || lado > 1)
        throw std::out_of_range("No side " + std::to_string(lado) + " to concede the game");
    // Must come before the winner is written: finalizarJuego names a winner by its own rule, in
    // eight-ball the side to shoot, and the lines below replace it with the opponent of the
    // conceding side.
    finalizarPartida();
    // With two sides, side 0 conceding gives 1 and side 1 conceding gives 0. With three, side 1
    // conceding gives 2, which has no entry in abandono; hence the test further down.
    const std::int32_t ganador = (lado + 1) % numJugadores;
    auto& resultado = estado->resultado;
    resultado.ganador = ganador;
    resultado.abandono[static_cast<std::size_t>(lado)] = 1;
    if (ganador <= 1) resultado.abandono[static_cast<std::size_t>(ganador)] = 0;
    adjudicarJuego(lado);
}

bool ReglasBillar::registrarFalta(bool hay, std::int32_t idTexto) {
    // Only the first foul of a shot is counted and keeps its text. The result is true just for the
    // call that set it, so a caller can attach the consequences once.
    if (!hay || estado->falta) return false;
    ++estado->resultado.registros[ladoActual()].fouls;
    // The foul starts without the kitchen limit; a rule set that wants it sets the flag after this
    // call.
    estado->bolaEnManoCocina = 0;
    estado->falta = 1;
    estado->textoFalta = idTexto;
    return true;
}

void ReglasBillar::pasarTurno() {
    // Several rules may ask for the change of side in one shot. With two sides a second change
    // would hand the turn back, so repeats are ignored until procesarTiro clears the mark.
    if (turnoPasado) return;
    estado->jugador = static_cast<std::int8_t>((estado->jugador + 1) % numJugadores);
    turnoPasado = 1;
}

RegistroJugador& ReglasBillar::registro(std::size_t lado) { return estado->resultado.registros.at(lado); }

void ReglasBillar::mostrarMensaje(std::int32_t id) {
    // One message at a time: a later call in the same shot replaces the earlier text.
    estado->mensajeId = id;
    estado->mensajeMs = DURACION_MENSAJE;
    estado->mensajePendiente = 1;
}

std::size_t ReglasBillar::ladoActual() const {
    const std::int32_t lado = estado->jugador;
    // The side is used as an index into records kept for two sides, so a negative or larger value
    // from the record ends in an exception here.
    if (lado < 0 || lado >= numJugadores || lado > 1)
        throw std::out_of_range("The shooting side " + std::to_string(lado) + " is not a side of the game");
    return static_cast<std::size_t>(lado);
}

// ---- the opening lag -------------------------------------------------------------------------

bool ReglasBillar::procesarTiroSorteo(const std::vector<EventoTurno>& eventos, RackBolas& bolas) {
    auto& lag = estado->sorteo;
    // Phase 0 waits for side 0's lag, 1 for side 1's, 2 for the break that follows, and 3 means
    // the lag is over. Returning false sends the shot to normal judging.
    if (estado->modoInicio != 2 || lag.faseSorteo >= 3 || numJugadores < 2) return false;

    switch (lag.faseSorteo) {
        case 0: {
            // Side 0 has lagged.
            const std::size_t bola = bolas.cueBallIndex;
            const Bola& lagBall = bolaDe(bolas, static_cast<std::int32_t>(bola));
            lag.faseSorteo = 1;
            // Read before the balls may be placed again below: this is the resting place that
            // decides the lag.
            lag.posicionSorteo[0] = lagBall.position.y;
            lag.veredictoSorteo[0] = veredictoSorteo(eventos, bolas, bola);
            // After such a lag the balls may no longer be where side 1 needs them, so both are
            // placed afresh. With the other verdicts side 0's ball stays where it stopped.
            if (lag.veredictoSorteo[0] == LagInfo::SORTEO_TOCA_BOLA || lag.veredictoSorteo[0] == LagInfo::SORTEO_FUERA) {
                colocarBolasSorteo(bolas);
                Bola& lado0 = bolaDe(bolas, lag.bolaSorteo[0]);
                // Side 0's ball is parked at the foot cushion with a gap of 0.001: on a table 2.54
                // long with radius 0.028575 its centre lies at y = 1.240425.
                lado0.position.y = largoMesa / 2.0 - lado0.radius - 0.001;
            }
            bolaDe(bolas, lag.bolaSorteo[1]);  // side 1's lag ball must be in the set
            // Each side strikes its own lag ball, so the cue ball index moves to side 1's for the
            // second lag.
            bolas.cueBallIndex = static_cast<std::uint32_t>(lag.bolaSorteo[1]);
            estado->jugador = 1;
            return true;
        }
        case 1: {
            // Side 1 has lagged: the winner breaks (or the lag is repeated).
            const std::size_t bola = bolas.cueBallIndex;
            const Bola& lagBall = bolaDe(bolas, static_cast<std::int32_t>(bola));
            lag.posicionSorteo[1] = lagBall.position.y;
            lag.veredictoSorteo[1] = veredictoSorteo(eventos, bolas, bola);
            const bool bueno0 = lag.veredictoSorteo[0] == LagInfo::SORTEO_BUENO;
            const bool bueno1 = lag.veredictoSorteo[1] == LagInfo::SORTEO_BUENO;
            std::int32_t ganador = 0;
            // The verdicts come before the distance: a single good lag wins whatever the
            // positions. With two good ones at -1.10 for side 0 and -1.20 for side 1, side 1
            // breaks.
            if (bueno0 && bueno1) {
                // The ball nearer the head cushion (lower y) wins; equal positions go to side 1.
                ganador = lag.posicionSorteo[1] <= lag.posicionSorteo[0] ? 1 : 0;
            } else if (bueno1) {
                ganador = 1;
            } else if (bueno0) {
                ganador = 0;
            } else {
                ++lag.repeticionesSorteo;
                // When both lags fail, the count becomes 1 and the lag is played again from side
                // 0. If both fail again it becomes 2 and the generator picks the breaker, so the
                // opening cannot go on for ever.
                if (lag.repeticionesSorteo <= 1) {
                    estado->jugador = 0;
                    colocarBolasSorteo(bolas);
                    lag.faseSorteo = 0;
                    return true;
                }
                ganador = static_cast<std::int32_t>(utiles_random::rulesGenerator().draw() %
                                                    static_cast<std::uint32_t>(numJugadores));
            }
            lag.faseSorteo = 2;
            // The index still points at side 1's lag ball and has to return to ball 0 before the
            // rack is set.
            if (!bolas.balls.empty()) bolas.cueBallIndex = 0;
            estado->jugador = static_cast<std::int8_t>(ganador);
            estado->jugadorAnterior = estado->jugador;
            colocarBolas(bolas);
            prepararSaque(bolas);
            // Activated only now, when the breaker is known; procesarTiro reads the choice with
            // the next shot.
            activarOpcionTurno(OPCION_PASAR_TURNO);
            return true;
        }
        default:
            // The break after the lag is judged as any shot.
            lag.faseSorteo = 3;
            return false;
    }
}

std::int32_t ReglasBillar::veredictoSorteo(const std::vector<EventoTurno>& eventos, const RackBolas& bolas,
                                           std::size_t bola) const {
    int bandas = 0;
    bool fuera = false;
    for (const EventoTurno& evento : eventos) {
        switch (evento.tipo()) {
            case EV_CHOQUE_BOLAS:
                // Touching a ball outranks every other finding, so the scan stops at once.
                return LagInfo::SORTEO_TOCA_BOLA;
            case EV_CHOQUE_BANDA:
                ++bandas;
                break;
            case EV_BOLA_EMBOCADA:
            case EV_BOLA_FUERAMESA:
                fuera = true;
                break;
            case EV_CAMBIO_ZONA: {
                // Crossing the long centre line: columns 0-3 lie on one side, 4-7 on the other.
                const bool antes = evento.leer<std::int32_t>(EventoTurno::CambioZona::columnaAntes) > 3;
                const bool despues = evento.leer<std::int32_t>(EventoTurno::CambioZona::columnaDespues) > 3;
                if (antes != despues) fuera = true;
                break;
            }
            default:
                break;
        }
    }
    // A lag must meet one or two cushions. This test precedes the next, so a ball pocketed without
    // touching a cushion is reported for its cushions and not as out.
    if (bandas != 1 && bandas != 2) return LagInfo::SORTEO_BANDAS;
    if (fuera) return LagInfo::SORTEO_FUERA;
    const Bola& b = bolas.getBola(bola);
    // Rejects a ball reaching more than 0.002 beyond the head cushion line: with length 2.54 and
    // radius 0.028575 the centre may not lie below y = -1.243425.
    if (b.position.y - b.radius + 0.002 < -largoMesa / 2.0) return LagInfo::SORTEO_FUERA;
    return LagInfo::SORTEO_BUENO;
}

void ReglasBillar::colocarBolasSorteo(RackBolas& bolas) {
    const auto& lag = estado->sorteo;
    // Both indices are checked before a ball is moved, so a bad one leaves the table as it was.
    Bola& bola0 = bolaDe(bolas, lag.bolaSorteo[0]);
    Bola& bola1 = bolaDe(bolas, lag.bolaSorteo[1]);
    // Every ball, the lag balls included, is first taken out of play and parked far away. Thus
    // nothing blocks the two places, and only the lag balls are put back by reponerBola.
    for (Bola& bola : bolas.balls) {
        bola.pocketed = true;
        bola.offTable = true;
        bola.falling = false;
        bola.rackGroup = 0;
        bola.clusterMark = 0;
        bola.hasPlacementArea = false;
        bola.position = Vector3d(1000.0, 1000.0, 1000.0);
    }
    const double y0 = zonaBolaEnMano[1].y;
    // Side 0 lags from the right half and side 1 from the left: at x = 0.3175 and -0.3175 on a
    // table 1.27 wide, both at the same y so that the lag starts level.
    reponerBola(Vector3d(anchoMesa / 4.0, y0, 0.0), zonaBolaEnMano, lag.bolaSorteo[0], bolas);
    reponerBola(Vector3d(-anchoMesa / 4.0, y0, 0.0), zonaBolaEnMano, lag.bolaSorteo[1], bolas);
    for (Bola* b : {&bola0, &bola1}) {
        b->rackGroup = 0;
        b->clusterMark = 0;
    }
    bolas.cueBallIndex = static_cast<std::uint32_t>(lag.bolaSorteo[0]);
}

// ---- options and turn options ---------------------------------------------------------------

std::int32_t ReglasBillar::buscarOpcion(const std::string& clave) const {
    // The index returned serves both opciones and valoresOpciones, which share one order.
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        if (opciones[i].name == clave) return static_cast<std::int32_t>(i);
    }
    // An unknown key is an error and not a default value, so a misspelt option name shows at its
    // first use.
    throw std::runtime_error("Rules option " + clave + " not found in rules " + getNombre());
}

std::int32_t ReglasBillar::valorOpcion(const std::string& clave) const {
    return valoresOpciones[static_cast<std::size_t>(buscarOpcion(clave))];
}

void ReglasBillar::reiniciarOpcionesTurno() {
    // The definitions are rebuilt from nothing: first the pass option of every rule set, then
    // those the derived class adds in registrarOpcionesTurno.
    definicionesOpcionesTurno.clear();
    definirOpcionTurno(OPCION_PASAR_TURNO, 1, textoComun(TEXTO_PASAR_TURNO));
    registrarOpcionesTurno();
}

void ReglasBillar::definirOpcionTurno(std::uint8_t clave, std::int32_t valor, const std::string& texto) {
    // Redefining an existing key replaces its entry and takes no new place, so the limit is tested
    // only for new keys.
    if (!definicionesOpcionesTurno.count(clave) && definicionesOpcionesTurno.size() >= limiteDefinicionesTurno)
        throw std::runtime_error("Max rules turn options reached");
    definicionesOpcionesTurno[clave] = DefinicionOpcionTurno{clave, valor, texto};
}

void ReglasBillar::activarOpcionTurno(std::uint8_t clave) {
    // An option already on offer is not listed twice: its choice is withdrawn and it keeps its
    // number.
    for (OpcionTurno& opcion : opcionesTurnoActivas) {
        if (opcion.clave == clave) {
            opcion.elegida = 0;
            return;
        }
    }
    const auto it = definicionesOpcionesTurno.find(clave);
    if (it == definicionesOpcionesTurno.end()) throw std::out_of_range("invalid map<K, T> key");
    const DefinicionOpcionTurno& definicion = it->second;
    // Numbers start at 1 in order of activation: the third option offered gets number 3.
    // getOpcionTurno looks up this number and not the key.
    opcionesTurnoActivas.push_back(OpcionTurno{definicion.clave, definicion.valor, definicion.texto,
                                               static_cast<std::int32_t>(opcionesTurnoActivas.size()) + 1, 0});
}

OpcionTurno ReglasBillar::getOpcionTurno(std::int32_t numero) const {
    for (const OpcionTurno& opcion : opcionesTurnoActivas) {
        if (opcion.numero == numero) return opcion;
    }
    throw std::out_of_range("Option out of range");
}

// ---- texts and speech --------------------------------------------------------------------

void ReglasBillar::cargarTextos() {
    // The files are read before the lock is taken, and only the exchange happens under it, so
    // readers of the common texts do not wait for the disk. A failed load leaves the old texts in
    // place.
    StringsStore comun = cargarDiccionarioReglas("common");
    {
        std::unique_lock<std::shared_mutex> guard(cerrojoComun());
        diccionarioComun() = std::move(comun);
    }
    const std::string recursos = getNombreRecursos();
    diccionarioReglas = cargarDiccionarioReglas(recursos);
    diccionarioAyuda = cargarDiccionarioReglas(recursos + "\\help");
    // Labels are translated from the declared text ids every time, so that a change of
    // language shows in them too.
    opciones = opcionesDeclaradas_;
    // Only the labels are rebuilt. The declared list keeps its order, so the values in
    // valoresOpciones still belong to the same options.
    for (OpcionReglaBillar& opcion : opciones) {
        opcion.texto = diccionarioReglas.translateIds(opcion.texto);
        opcion.descripcion = diccionarioReglas.translateIds(opcion.descripcion);
    }
}

std::string ReglasBillar::getTextoFalta() const {
    const std::int32_t id = estado->textoFalta;
    // The rule set's dictionary goes first, so its text hides a common one with the same id. Fouls
    // set by this class, such as the timeout, are found in the common texts when the rule set does
    // not use their number.
    if (diccionarioReglas.contains(id)) return diccionarioReglas.getText(id);
    return textoComun(id);
}

std::string ReglasBillar::textoComun(std::int32_t id) {
    // The text is returned as a copy, which stays valid when another rule set replaces the
    // dictionary after the lock is released.
    std::shared_lock<std::shared_mutex> guard(cerrojoComun());
    return diccionarioComun().getText(id);
}

void ReglasBillar::registrarRecurso(std::shared_ptr<EventoSonido> sonido, std::int32_t lado, bool posesivo) {
    // The name clips have a mutex of their own, so registering one does not wait for a shot being
    // judged under cerrojoReglas. A later clip for the same side replaces the earlier one.
    std::lock_guard<std::mutex> guard(cerrojoRecursos);
    (posesivo ? locucionesNombrePosesivo : locucionesNombre)[lado] = std::move(sonido);
}

std::shared_ptr<EventoSonido> ReglasBillar::getLocucionJugador(std::int32_t lado, bool posesivo) const {
    {
        std::lock_guard<std::mutex> guard(cerrojoRecursos);
        const auto& mapa = posesivo ? locucionesNombrePosesivo : locucionesNombre;
        const auto it = mapa.find(lado);
        // A null clip registered for a side counts as none. Sides 0 and 1 then get the stock
        // clips, and other sides get null, which encolarLocucion skips.
        if (it != mapa.end() && it->second) return it->second;
    }
    auto& banco = LocucionesReglas::instancia();
    if (lado == 0) return banco.comun(posesivo ? L"player_1p.ogg" : L"player_1.ogg");
    if (lado == 1) return banco.comun(posesivo ? L"player_2p.ogg" : L"player_2.ogg");
    return nullptr;
}

std::shared_ptr<EventoSonido> ReglasBillar::getLocucionNumero(bool posesivo, std::int32_t n) const {
    return LocucionesReglas::instancia().numero(posesivo, n);
}

std::shared_ptr<EventoSonido> ReglasBillar::getLocucionReglas(const std::string& nombre) const {
    // A clip that cannot be loaded must not stop the judging of a shot, so every failure becomes
    // null and the line is simply not spoken.
    try {
        return LocucionesReglas::instancia().cargar(L"rules/" + utf8ToWide(getNombreRecursos()) + L"/" +
                                                    utf8ToWide(nombre));
    } catch (...) {
        return nullptr;
    }
}

void ReglasBillar::encolarLocucion(const std::shared_ptr<EventoSonido>& sonido, std::int32_t prioridad) {
    // Accepting null here lets callers pass the result of a lookup straight on.
    if (sonido) queueSharedEntry(locuciones, sonido, prioridad);
}

ColaLocuciones ReglasBillar::tomarLocuciones() {
    // Waits until a shot being judged has queued all its lines, then takes the queue in one piece.
    std::lock_guard<std::recursive_mutex> guard(cerrojoReglas);
    return locuciones.tomar();
}

// ---- balls ---------------------------------------------------------------------------------

void ReglasBillar::reiniciarBolasRack(RackBolas& bolas) {
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        Bola& bola = bolas.balls[i];
        bola.reiniciar();
        // Number and index are equal from here on; resolverTurno and the check for ball 0 in
        // leerTiroYBlanca depend on it.
        bola.number = static_cast<std::int32_t>(i);
        // The balls wait 20 apart and well off the table, so one not yet placed cannot overlap
        // another.
        bola.position = Vector3d(20.0 * static_cast<double>(i), 20.0, 20.0);
        // Takes three draws per ball, so a set of 16 moves the generator on by 48.
        orientarAlAzar(bola);
    }
}

void ReglasBillar::reponerBola(const Vector3d& punto, const ZonaBolaEnMano& zona, std::int32_t indice,
                               RackBolas& bolas) {
    Bola& bola = bolaDe(bolas, indice);
    const double r = bola.radius;
    // Half the table's sizes bound the search: the playing area is centred on the origin.
    const double limiteX = zona[0].x / 2.0 - (r + 1e-10);
    // The limits leave room for the whole ball: on a table 2.54 long with radius 0.028575 the
    // centre must stay below 1.241425 in size along y.
    const double limiteY = zona[0].y / 2.0 - (r + 1e-10);
    const auto dentro = [&](const Vector3d& p) { return std::abs(p.x) < limiteX && std::abs(p.y) < limiteY; };

    Vector3d p = punto;
    double anguloBusqueda = 0.0;
    // A move round one ball can land on a ball already passed (in a rack, say): after every
    // move the search looks at every ball again, for a bounded number of moves.
    const std::size_t movimientosMaximos = 64 * (bolas.balls.size() + 1);
    // With 16 balls the search gives up after 64 * 17 = 1088 moves. That bound is needed because
    // the scan restarts after each one and balls could push the place back and forth between them.
    std::size_t movimientos = 0;
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        if (static_cast<std::int32_t>(i) == indice || !bolas.balls[i].estaEnJuego()) continue;
        const Bola& otra = bolas.balls[i];
        const double suma = r + otra.radius;
        // Equal squares count as touching, so a place is accepted only when the centres are
        // farther apart than both radii together.
        if (suma * suma < distancia2(p, otra.position)) continue;
        if (++movimientos > movimientosMaximos)
            throw std::runtime_error("Unable to position ball " + std::to_string(indice));
        // Walk round the ball in steps of 0.1 radian until the place lies on the table.
        if (p == otra.position) p += Vector3d(std::cos(anguloBusqueda), std::sin(anguloBusqueda), 0.0) * 2e-12;
        // Two equal centres give no direction to walk in, which is why the place was nudged by
        // 2e-12 just above.
        double contador = 0.0;
        bool encontrado = false;
        while (contador < 2.0 * std::numbers::pi) {
            anguloBusqueda = (p - otra.position).angleTo(Vector3d(1.0, 0.0, 0.0)) + 0.1;
            // The extra 4e-12 puts the place just outside contact; at the exact sum the next scan
            // would find the same ball in the way again.
            p = otra.position + Vector3d(std::cos(anguloBusqueda), std::sin(anguloBusqueda), 0.0) * (suma + 4e-12);
            contador += 0.1;
            if (dentro(p)) {
                encontrado = true;
                break;
            }
        }
        // A full circle, about 63 steps, found nothing on the table. The work was done on a local
        // copy, so the ball itself has not been moved.
        if (!encontrado) throw std::runtime_error("Unable to position ball " + std::to_string(indice));
        // The largest unsigned value wraps to 0 at the loop's increment, so the scan starts again
        // with the first ball.
        i = static_cast<std::size_t>(-1);  // look at every ball again
    }

    bola.position = p;
    bola.reiniciar();
    orientarAlAzar(bola);
    // The fading of marks applies to the cue ball alone, told by its index and not by its number.
    if (static_cast<std::uint32_t>(indice) == bolas.cueBallIndex) bola.atenuarMarcas(0.15f);
}

void ReglasBillar::reponerEnLineaPie(std::int32_t indice, RackBolas& bolas) {
    Bola& bola = bolaDe(bolas, indice);
    const double r = bola.radius;
    const double L = largoMesa;
    // Behind a blocking ball the next try sits just past touching it.
    const auto y = buscarHuecoEnLinea(bolas, indice, 0.0, L / 4.0, L,
                                      [r](double dx) { return std::sqrt(4.0 * r * r - dx * dx) + 0.00001; });
    if (y) bola.position = Vector3d(0.0, *y, 0.0);
    bola.pocketed = false;
    bola.falling = false;
    bola.offTable = false;
}

void ReglasBillar::reponerEnPunto(RackBolas& bolas, double separacion, std::int32_t indice, const Vector3d& punto,
                                  double largo) {
    Bola& bola = bolaDe(bolas, indice);
    // The separation applies to the ball that blocked: with 0.01 and radius 0.028575 the centres
    // end 0.06715 apart. With 0 the balls touch, which works because the search does not test the
    // ball just passed again.
    const double alcance = separacion + 2.0 * bola.radius;
    const auto y = buscarHuecoEnLinea(bolas, indice, punto.x, punto.y, largo, [alcance](double dx) {
        // Keeps the root real when rounding or a negative separation makes the difference fall
        // below 0; otherwise the position would become NaN.
        return std::sqrt(std::max(0.0, alcance * alcance - dx * dx));
    });
    if (y) bola.position = Vector3d(punto.x, *y, 0.0);
    bola.pocketed = false;
    bola.falling = false;
    bola.offTable = false;
}

bool ReglasBillar::solapaOtraBola(const RackBolas& bolas, std::int32_t indice, const Vector3d& punto) const {
    if (indice < 0 || static_cast<std::size_t>(indice) >= bolas.balls.size())
        throw std::out_of_range("Ball index " + std::to_string(indice) + " is not in the ball set");
    const double r = bolas.balls[static_cast<std::size_t>(indice)].radius;
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        // Balls out of play are not skipped here, unlike in the placing methods, so where such
        // balls are parked matters to the answer.
        if (static_cast<std::int32_t>(i) == indice) continue;
        const Bola& otra = bolas.balls[i];
        // A gap under 0.00001 counts as overlap: two balls of radius 0.028575 with centres 0.05715
        // apart touch, and the answer is true.
        if (std::sqrt(distancia2(otra.position, punto)) - r - otra.radius < 0.00001) return true;
    }
    return false;
}

void ReglasBillar::coloresBolaHUD(std::int32_t numero, std::array<float, 3>& principal,
                                  std::array<float, 3>& secundario) const {
    const std::array<float, 3> blanco{1.0f, 1.0f, 1.0f};
    // White is the starting value, so the cue ball and numbers outside the family's range keep it
    // and never index a table.
    principal = blanco;
    secundario = blanco;
    const std::int32_t flags = gameTypeMask;
    if (flags & (1 | 8)) {  // "pool", "poolchinese"
        static const std::array<std::array<float, 3>, 8> pool = {rgb(220, 171, 41), rgb(24, 41, 131), rgb(176, 42, 24),
                                                                 rgb(248, 120, 143), rgb(239, 127, 1), rgb(20, 80, 52),
                                                                 rgb(119, 71, 33), rgb(5, 5, 5)};
        // Solids and the 8 have one colour throughout. The stripes below set only the main colour
        // and keep white as the second.
        if (numero >= 1 && numero <= 8) {
            principal = pool[static_cast<std::size_t>(numero - 1)];
            secundario = principal;
        } else if (numero >= 9 && numero <= 15) {
            // A stripe borrows the colour of the solid eight lower: ball 12 takes entry 3, the
            // same as ball 4.
            principal = pool[static_cast<std::size_t>(numero - 9)];
        }
    } else if (flags & 16) {  // "carom"
        if (numero == 1) principal = rgb(220, 171, 41);
        if (numero == 2) principal = rgb(176, 42, 24);
    } else if (flags & 2) {  // "snooker"
        static const std::array<std::array<float, 3>, 6> colores = {rgb(220, 171, 41), rgb(20, 80, 52), rgb(119, 71, 33),
                                                                    rgb(24, 41, 131), rgb(248, 120, 143), rgb(0, 0, 0)};
        // Balls 1 to 15 are the reds, and the colours follow in order from 16: ball 21 takes entry
        // 5, the black.
        if (numero >= 1 && numero <= 15) principal = rgb(176, 42, 24);
        else if (numero >= 16 && numero <= 21) principal = colores[static_cast<std::size_t>(numero - 16)];
        secundario = principal;
    } else if (flags & 4) {  // "poolbritish"
        if (numero >= 1 && numero <= 7) principal = rgb(176, 42, 24);
        else if (numero == 8) principal = rgb(0, 0, 0);
        else if (numero >= 9) principal = rgb(220, 171, 41);
        secundario = principal;
    }
}

// ---- drawing ---------------------------------------------------------------------------------

void ReglasBillar::setDibujante(DibujanteReglas* dibujante) { dibujanteInstalado() = dibujante; }
DibujanteReglas* ReglasBillar::getDibujante() { return dibujanteInstalado(); }
void ReglasBillar::setFabricaIconos(FabricaIconosHUD fabrica) { fabricaIconosInstalada() = std::move(fabrica); }

std::unique_ptr<IconosHUD> ReglasBillar::crearIconos(IconosHUD::Tipo tipo, float escala) {
    const FabricaIconosHUD& fabrica = fabricaIconosInstalada();
    // Null when no factory is installed; dibujarTiraHUD then falls back to textured squares.
    return fabrica ? fabrica(tipo, escala) : nullptr;
}

void ReglasBillar::dibujarLinea(float x1, float y1, float x2, float y2) {
    DibujanteReglas* d = dibujanteInstalado();
    if (!d) return;
    const float angulo = std::atan2(y2 - y1, x2 - x1);  // single precision, as the strip's direction
    // The offset is perpendicular to the line and half its width, so the strip is 0.0009 wide. For
    // a line along x the angle is 0 and the corners lie 0.00045 above and below it.
    const float ox = -std::sin(angulo) * 0.00045f;
    const float oy = std::cos(angulo) * 0.00045f;
    const double z = ALTURA_MARCAS;
    const Vector3d a(x1 + ox, y1 + oy, z), b(x1 - ox, y1 - oy, z), c(x2 - ox, y2 - oy, z), e(x2 + ox, y2 + oy, z);
    d->triangulos({a, b, c, a, c, e});
}

void ReglasBillar::dibujarDisco(float radio, float x, float y) {
    DibujanteReglas* d = dibujanteInstalado();
    if (!d) return;
    std::vector<Vector3d> vertices;
    vertices.reserve(36 * 3);
    const double z = ALTURA_MARCAS;
    // The disc is a fan of 36 sectors of 10 degrees. The interface takes separate triangles, so
    // the centre is repeated in each one and 108 vertices are sent.
    for (int i = 0; i < 36; ++i) {
        const double a0 = static_cast<double>(i) * 10.0 * std::numbers::pi / 180.0;
        const double a1 = static_cast<double>(i + 1) * 10.0 * std::numbers::pi / 180.0;
        vertices.emplace_back(x, y, z);
        vertices.emplace_back(x + radio * std::cos(a0), y + radio * std::sin(a0), z);
        vertices.emplace_back(x + radio * std::cos(a1), y + radio * std::sin(a1), z);
    }
    d->triangulos(vertices);
}

void ReglasBillar::dibujarArco(float radio, float desde, float hasta, float x, float y, float ancho) {
    DibujanteReglas* d = dibujanteInstalado();
    if (!d) return;
    const double barrido = static_cast<double>(hasta) - static_cast<double>(desde);
    // An empty sweep would give no chords and a division by zero below.
    if (!std::isfinite(barrido) || barrido == 0.0) return;
    // Chords span at most 5 degrees: a sweep of 90 gives 18, one of 92 gives 19 of about 4.84
    // degrees. The step keeps the sign of the sweep, so an arc may also run backwards.
    const int cuerdas = static_cast<int>(std::ceil(std::abs(barrido) / 5.0));
    const double paso = barrido / cuerdas * std::numbers::pi / 180.0;
    const double inicio = static_cast<double>(desde) * std::numbers::pi / 180.0;
    for (int i = 0; i < cuerdas; ++i) {
        const double a0 = inicio + paso * i;
        const double a1 = inicio + paso * (i + 1);
        d->drawArrow(nullptr, nullptr, static_cast<float>(x + radio * std::cos(a0)),
                     static_cast<float>(y + radio * std::sin(a0)), static_cast<float>(x + radio * std::cos(a1)),
                     static_cast<float>(y + radio * std::sin(a1)), ALTURA_MARCAS, ancho, ancho);
    }
}

void ReglasBillar::drawTexturedQuad(const Vector3d& centro, const Vector3d& tamano) {
    DibujanteReglas* d = dibujanteInstalado();
    if (!d) return;
    // tamano holds half sizes, so the square is twice as wide and high. The corners and the
    // texture coordinates are listed in the same order and must be changed together.
    d->quadTexturizado({Vector3d(centro.x - tamano.x, centro.y + tamano.y, centro.z),
                        Vector3d(centro.x + tamano.x, centro.y + tamano.y, centro.z),
                        Vector3d(centro.x + tamano.x, centro.y - tamano.y, centro.z),
                        Vector3d(centro.x - tamano.x, centro.y - tamano.y, centro.z)},
                       {{{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}}});
}

void ReglasBillar::dibujarTiraHUD(DibujanteReglas& d, const TiraHUD& t, IconosHUD* iconos, const ProfundidadesTira& z) {
    const DibujanteReglas::Color negro{0.0f, 0.0f, 0.0f, 0.8f};
    // The state set here colours what follows, so the band must be sent before an icon changes it.
    // Band, icons and marker are drawn in that order.
    d.estadoMarcas(&negro);
    const auto& f = t.fondo;
    d.triangulos({Vector3d(f[0], f[1], z.fondo), Vector3d(f[2], f[1], z.fondo), Vector3d(f[2], f[3], z.fondo),
                  Vector3d(f[0], f[1], z.fondo), Vector3d(f[2], f[3], z.fondo), Vector3d(f[0], f[3], z.fondo)});
    for (const TiraHUD::Icono& icono : t.iconos) {
        if (iconos) {
            iconos->dibujarBola(icono.bola, icono.x, icono.y, z.iconos, icono.color, icono.mitad);
            // The state is reset after each made icon, so its settings do not carry over to the
            // next draw.
            d.estadoMarcas(nullptr);
            continue;
        }
        d.estadoMarcas(&icono.color);
        drawTexturedQuad(Vector3d(icono.x, icono.y, z.cuadros), Vector3d(icono.mitad, icono.mitad, 0.0));
    }
    if (t.hayMarca) {
        const DibujanteReglas::Color blanco{1.0f, 1.0f, 1.0f, 0.9f};
        d.estadoMarcas(&blanco);
        d.triangulos({Vector3d(t.marca[0][0], t.marca[0][1], 0.0), Vector3d(t.marca[1][0], t.marca[1][1], 0.0),
                      Vector3d(t.marca[2][0], t.marca[2][1], 0.0)});
    }
}

// ---- saved shot and records -------------------------------------------------------------------

SavedShotData ReglasBillar::crearTiroGuardado(const DatosApunteTiro& apunte, double desvioX, double desvioY) const {
    SavedShotData tiro;
    tiro.apunte = apunte;
    // The offsets arrive in ball radii and are stored as lengths, which ties the saved shot to the
    // ball size of this match.
    tiro.apunte.desvioX = desvioX * radioBola;
    tiro.apunte.desvioY = desvioY * radioBola;
    return tiro;
}

void ReglasBillar::setTiroGuardado(const SavedShotData& tiro) { tiroGuardado = std::make_shared<SavedShotData>(tiro); }

void ReglasBillar::leerTiroYBlanca(const std::vector<EventoTurno>& eventos, bool& blancaPerdida,
                                   std::shared_ptr<SavedShotData>& tiro) const {
    // Both outputs are only ever set, never cleared, so the caller must initialise them. When
    // several events hold a stroke, the last one is kept.
    for (const EventoTurno& e : eventos) {
        if (e.tipo() == EV_BOLA_EMBOCADA && e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola) == 0)
            blancaPerdida = true;
        else if (e.tipo() == EV_BOLA_FUERAMESA && e.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola) == 0)
            blancaPerdida = true;
        else if (auto leido = tiroDeEvento(e))
            tiro = std::move(leido);
    }
}

std::shared_ptr<SavedShotData> ReglasBillar::tiroDeEvento(const EventoTurno& evento) const {
    if (evento.tipo() != EV_DATOS_TACO) return nullptr;
    const DatosTacoEvento* taco = evento.datosTaco();
    // An event of the right type may still carry no cue block; it then counts as no shot.
    if (!taco) return nullptr;
    DatosApunteTiro apunte;
    apunte.velocidad = taco->velocidad;
    apunte.puntoApunte[0] = taco->puntoApunte[0];
    apunte.puntoApunte[1] = taco->puntoApunte[1];
    apunte.puntoApunte[2] = taco->puntoApunte[2];
    apunte.direccion = taco->direccion;
    // The cue block splits the elevation into three parts, and the saved shot keeps only their
    // sum.
    apunte.elevacion = taco->elevaciones[0] + taco->elevaciones[1] + taco->elevaciones[2];
    // The cue block holds the tip offsets in metres; the saved shot takes them in ball radii.
    const double r = radioBola > 0.0 ? radioBola : 1.0;
    // Dividing by the radius here and multiplying in crearTiroGuardado cancel out: an offset of
    // 0.01 with radius 0.028575 becomes about 0.35 radii and is stored as 0.01 again.
    auto tiro = std::make_shared<SavedShotData>(crearTiroGuardado(apunte, taco->desvio[0] / r, taco->desvio[1] / r));
    // The repeated shot starts from the same stroke and with the same seed.
    tiro->posicionGolpe = taco->posicionTaco;
    tiro->inicioTurno = taco->semilla;
    return tiro;
}

RegistroJugador ReglasBillar::registroJugadorVacio() { return normalizarRegistroJugador(RegistroJugador{}); }

// ---- serialised form ---------------------------------------------------------------------------

ByteVector& ReglasBillar::serialize(ByteVector& out) const {
    // The record has a fixed row of key slots, so a longer list must be refused before the loop
    // below writes past it.
    if (opcionesTurnoActivas.size() > MAX_OPCIONES_TURNO) throw std::runtime_error("Too many rules turn options.");
    // The choices and keys go into a copy, because this method is const and the live record must
    // not change while it is saved.
    std::unique_ptr<ReglasEstadoData> copia = copiarEstado();
    leerOpcionesTurno(*copia);
    // 0xFF marks an unused slot and so ends the list on reading: the keys 3 and 0 are stored as 3,
    // 0, 0xFF and so on. No option may use 0xFF as its key.
    copia->clavesOpcionesTurno.fill(0xFF);
    for (std::size_t i = 0; i < opcionesTurnoActivas.size(); ++i)
        copia->clavesOpcionesTurno[i] = opcionesTurnoActivas[i].clave;
    // State, generator and per-side values follow one another without markers, so deserialize must
    // read them in this same order.
    serializeEmbedded(out, *copia);
    serializeEmbedded(out, utiles_random::rulesGenerator());
    serializeIntList(out, valoresAleatoriosJugador);
    return out;
}

ByteCursor& ReglasBillar::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "rules");
    // The definitions must exist before the keys are checked against them further down.
    reiniciarOpcionesTurno();

    // First pass on copies: nothing changes unless the whole form reads well.
    const ByteCursor inicio = cursor;
    std::unique_ptr<ReglasEstadoData> prueba = copiarEstado();
    deserializeEmbedded(cursor, *prueba);
    // A copy takes the saved sequence first; the process-wide generator changes only in the second
    // pass.
    utiles_random::RandomGeneratorUInt generador = utiles_random::rulesGenerator();
    deserializeEmbedded(cursor, generador);
    std::vector<std::int32_t> valores = deserializeIntList(cursor);

    // A well-formed record can still belong to a game with more sides or balls. Its numbers are
    // checked against this rule set before they become indices.
    if (prueba->jugador >= numJugadores || prueba->jugadorAnterior >= numJugadores)
        throw BadRecord("Rules state names a side this rule set does not have");
    for (std::int32_t b : prueba->sorteo.bolaSorteo) {
        if (b < 0 || b >= numBolas) throw BadRecord("Rules state names a lag ball this rule set does not have");
    }
    std::vector<std::uint8_t> claves;
    for (std::uint8_t clave : prueba->clavesOpcionesTurno) {
        if (clave == 0xFF) break;
        if (!definicionesOpcionesTurno.count(clave))
            throw BadRecord("Rules state offers an unknown turn option " + std::to_string(clave));
        claves.push_back(clave);
    }

    // Second pass: the same bytes into the live record (they have just read well).
    ByteCursor repaso = inicio;
    // Reads into the existing record instead of replacing it, so pointers to it, and a record that
    // is a member of the derived class, stay valid.
    deserializeEmbedded(repaso, *estado);
    utiles_random::rulesGenerator() = generador;
    valoresAleatoriosJugador = std::move(valores);
    // The list is rebuilt through activarOpcionTurno, which takes labels from the current
    // definitions and numbers the options from 1 again. Labels are therefore not part of the saved
    // form.
    opcionesTurnoActivas.clear();
    for (std::uint8_t clave : claves) activarOpcionTurno(clave);
    // Has to come last: activation leaves every option unchosen, and the saved choices can be put
    // back only once the options are listed.
    escribirOpcionesTurno();
    return cursor;
}
