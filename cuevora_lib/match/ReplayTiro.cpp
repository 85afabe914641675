/*
 * Holds one shot as a row of frames, one per time interval, and plays it back into the ball set
 * and the simulation. Live sampling and file reading both end in agregarMuestra, which stores a
 * new node when a ball or the cue has changed and otherwise shares the last one. reproducir shows
 * the stroke first, then finds frames by dividing the time since the strike by the interval. leer
 * and escribir use the same field order, switched by the version, and must change together.
 * registrarSonidos has to fill the sound table before escribir, which stores table positions
 * instead of handles.
 */
#include "match/ReplayTiro.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ByteCursor.h"
#include "foundation/RegistroSonidos.h"
#include "foundation/Serializable.h"
#include "physics/RackBolas.h"
#include "physics/SimData.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "players/ResultadoPartida.h"

namespace {

// Bytes of the records of older layouts.
constexpr std::size_t TAMANO_APUNTE_ANTIGUO = 64;
constexpr std::size_t TAMANO_EVENTO_ANTIGUO = 96;
// The strike record in the file: six doubles, the flag byte and seven spare bytes.
constexpr std::size_t RELLENO_GOLPE = 7;
// Turn phases that playback sets: the stroke, then the balls running.
constexpr std::int32_t FASE_GOLPE = 6;
constexpr std::int32_t FASE_TIRO = 7;

// The byte of an event that refers to a sound (a handle in memory, an index in the file), or
// 0 for types without one.
std::size_t campoSonido(std::int32_t tipo) {
    // A handle means something only in the running program, so the reader and the writer translate
    // the field found here. An event type that gains a sound must be added to this switch, or its
    // raw handle would go into the file and registrarSonidos would pass it over.
    switch (tipo) {
        case EV_CHOQUE_BANDA:
        case EV_BOLA_EMBOCADA:
            return EventoTurno::ChoqueBanda::sonido;
        case EV_BOTE_TAPETE:
        case EV_BOTE_SUPERFICIE:
            return EventoTurno::Bote::sonido;
        default:
            return 0;
    }
}

// Compares bit patterns: 0.0f and -0.0f count as different here although == calls them equal, and
// a NaN matches itself when the bits are the same.
bool mismosBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Plain comparison, unlike the coordinates: 0.0 and -0.0 are equal, and a quaternion holding a NaN
// differs even from itself, so such a ball gets a new state on each sample.
bool mismaOrientacion(const Quaternion& a, const Quaternion& b) {
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}

// Lists the fields by hand. A field that is not compared here could change without a new node
// being made, and the recording would go on showing the old mark.
bool marcasIguales(const Bola::Marca& a, const Bola::Marca& b) {
    return a.size == b.size && a.strength == b.strength && mismaOrientacion(a.spotOrientation, b.spotOrientation) &&
           mismaOrientacion(a.ballOrientation, b.ballOrientation) && a.shapeSeed == b.shapeSeed && a.colour == b.colour;
}

bool contactosIguales(const ContactoBlando& a, const ContactoBlando& b) {
    return a.storedOffset == b.storedOffset && a.baseOffset == b.baseOffset && a.anchor == b.anchor &&
           a.penetration == b.penetration && a.elementId == b.elementId;
}

template <class T, class Igual>
bool listasIguales(const std::vector<T>& a, const std::vector<T>& b, Igual igual) {
    // The order counts as well as the content: the same two marks in swapped order are a change.
    // The size test also keeps b[i] in range.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!igual(a[i], b[i])) return false;
    return true;
}

bool nodosTacoIguales(const ReplayTiro::RplNodoTaco& a, const ReplayTiro::RplNodoTaco& b) {
    return a.posicion == b.posicion && a.elevacion == b.elevacion && a.velocidad == b.velocidad &&
           a.valorContacto == b.valorContacto && a.desvioX == b.desvioX && a.desvioY == b.desvioY;
}

// Whether the last node made is held by the target frame alone: a node made by an earlier
// sample of the same interval, which the new sample replaces. Such a node is overwritten in
// place (it was made as a mutable object, and no other frame or thread sees it yet), which is
// the same as making a new one and saves an allocation on every step of a moving ball.
template <class Nodo>
bool soloDelDestino(const std::shared_ptr<const Nodo>& ultimo, const std::shared_ptr<const Nodo>& delDestino) {
    // The two owners are the entry of last nodes and the target frame; the parameters are
    // references and add none. Once a filled or later frame shares the node the count is 3 or
    // more, and writing in place would alter that frame too.
    return ultimo && ultimo == delDestino && ultimo.use_count() == 2;
}

// The state byte of a ball: 1 pocketed, else 2 off the table, else 3 dropping, else 0.
std::uint8_t estadoDe(const Bola& b) { return b.pocketed ? 1 : b.offTable ? 2 : b.falling ? 3 : 0; }

template <class... T>
bool finitos(T... valores) {
    // Folds the test over the arguments with &&, so a single NaN or infinity makes the answer
    // false. Widening a float to double keeps both recognisable.
    return (std::isfinite(static_cast<double>(valores)) && ...);
}

// Moves past an extension block: its length, then that many bytes.
void saltarExtension(ByteCursor& archivo) {
    // The writer puts a length of 0 here. Reading the length instead of assuming it lets a block
    // with content pass without shifting the fields behind it.
    const auto n = archivo.read<std::uint32_t>();
    archivo.skip(n);
}

// The cue-ball radius used to turn tip offsets into fractions of the radius.
double radioBlanca(const RackBolas& bolas) {
    // An index past the end of the list falls back to the radius of the whole set, so an empty set
    // still gives a value.
    if (bolas.cueBallIndex < bolas.balls.size()) return bolas.balls[bolas.cueBallIndex].radius;
    return bolas.radius;
}

// The cue strike that playback hands over once the stroke reaches the ball, filled as the
// simulator fills its own from the shot's aiming and strike records.
EventoTurno golpeDeReproduccion(const DatosApunteTiro& apunte, const ResultadoGolpe& golpe, const Taco* taco,
                                double radio) {
    using G = EventoTurno::GolpeTaco;
    EventoTurno e = EventoTurno::ahora(EV_GOLPE_TACO);
    e.setPeso(1.0f);
    // A radius of zero, below zero or NaN becomes 1.0, which leaves the offsets as they are
    // instead of dividing by zero. Normally an offset of 0.014 on a radius of 0.028 gives 0.5.
    const double r = radio > 0.0 ? radio : 1.0;
    e.escribir<double>(G::desvioX, apunte.desvioX / r);
    e.escribir<double>(G::desvioY, apunte.desvioY / r);
    e.escribir<double>(G::velocidad, apunte.velocidad);
    e.escribir<double>(G::cien, 100.0);
    // Without a cue the strike still goes out, with a hardness flag of 0 here and family 1 below.
    e.escribir<std::uint8_t>(G::puntaDura, taco && taco->tipHardness >= 0.84 ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        e.escribir<float>(G::posicion + 4 * static_cast<std::size_t>(i), static_cast<float>(apunte.puntoApunte[i]));
    e.escribir<std::uint8_t>(G::banderas, golpe.fallo);
    e.escribir<double>(G::velocidadBola, apunte.velocidad);
    e.escribir<double>(G::velocidadBola + 8, 0.0);
    e.escribir<double>(G::velocidadBola + 16, 0.0);
    e.escribir<double>(G::elevacion, apunte.elevacion);
    e.escribir<std::uint8_t>(G::familia, taco && (taco->gameTypeMask & 2) != 0 ? 2 : 1);
    return e;
}

// The node every ball entry of a frame without a node of its own is written as.
const ReplayTiro::RplNodoBola& nodoVacio() {
    static const ReplayTiro::RplNodoBola vacio;
    return vacio;
}

}  // namespace

// ---- nodes ------------------------------------------------------------------------------------

bool ReplayTiro::RplNodoBola::operator==(const RplNodoBola& o) const {
    // Marks and contacts take part although the file does not store them, so a ball that lies
    // still but gains a mark gets a new node.
    return mismosBits(x, o.x) && mismosBits(y, o.y) && mismosBits(z, o.z) && qw == o.qw && qx == o.qx &&
           qy == o.qy && qz == o.qz && estado == o.estado && listasIguales(marcas, o.marcas, marcasIguales) &&
           listasIguales(contactos, o.contactos, contactosIguales);
}

// Positions are narrowed to float and orientations stay double. EstadosDeBolas::igual compares
// with the same narrowing and the same fields, so a field added here must be added there as well.
void nodoBolaDesdeBola(ReplayTiro::RplNodoBola& estado, const Bola& bola) {
    estado.estado = estadoDe(bola);
    estado.x = static_cast<float>(bola.position.x);
    estado.y = static_cast<float>(bola.position.y);
    estado.z = static_cast<float>(bola.position.z);
    estado.qw = bola.orientation.w;
    estado.qx = bola.orientation.x;
    estado.qy = bola.orientation.y;
    estado.qz = bola.orientation.z;
    estado.marcas = bola.marks;
    estado.contactos = bola.tableContacts;
}

// ---- construction -----------------------------------------------------------------------------

ReplayTiro::ReplayTiro(const DatosGrabacion& d)
    : curvaGolpe(d.curva),
      competidorTirador(d.competidorTirador),
      miembroTirador(d.miembroTirador),
      indiceTaco(d.indiceTaco),
      datosGolpe(d.golpe),
      apunte(d.apunte),
      posicionInicial(d.posicionInicial),
      intervaloFrames(std::max<std::uint32_t>(d.intervaloFrames, 1)),
      numBolas(d.numBolas),
      indiceBolaBlanca(d.indiceBolaBlanca),
      bolaNominada(d.bolaNominada),
      troneraNominada(d.troneraNominada),
      puntoPlantilla(d.puntoPlantilla),
      saquePlantilla(d.saquePlantilla),
      version(d.version),
      versionResultado(d.versionResultado),
      bytesResultado(d.bytesResultado),
      resultadoPartida(std::make_shared<ResultadoPartida>(d.resultadoPartida ? *d.resultadoPartida
                                                                              : ResultadoPartida())) {
    // This is a starting size only; agregarMuestra enlarges the table when a sample brings more
    // balls. The entries start null, which makes the first sample create a node for each ball.
    ultimosNodosBola.resize(std::min<std::size_t>(numBolas, MAX_BOLAS));
    frames.reserve(FRAMES_RESERVADOS);
    construirCurvaTaco();
}

// The version is set before leer runs because leer chooses the layout by it. The empty game result
// made here remains for version 0, which has no result block, so playback and writing still find
// an object.
ReplayTiro::ReplayTiro(std::int32_t version_, ByteCursor& archivo, const std::vector<SonidoReplay>& sonidos,
                       std::int32_t ajuste, std::size_t maxBolas)
    : version(version_), resultadoPartida(std::make_shared<ResultadoPartida>()) {
    frames.reserve(FRAMES_RESERVADOS);
    leer(archivo, sonidos, ajuste, maxBolas);
    frames.shrink_to_fit();
}

ReplayTiro::~ReplayTiro() = default;

// Needs apunte and posicionInicial in place, so the constructor calls it in its body and leer
// calls it after both have been read.
void ReplayTiro::construirCurvaTaco() {
    // A speed or start from which no stroke can be drawn leaves the shot without a stroke
    // curve: playback then goes straight to the balls.
    try {
        curvaTaco.build(apunte.velocidad, POSICION_INICIAL_ANTIGUA, posicionInicial);
    } catch (const CueStrokeCurve::Error&) {
        // Replaces whatever the failed build left behind, so that duracionGolpe does not measure
        // half a curve.
        curvaTaco = CueStrokeCurve();
    }
}

// ---- recording --------------------------------------------------------------------------------

// Where the ball states of a sample come from: a list of states (a file), or the live balls
// (the simulator), which are compared with the last nodes and copied into new ones directly.
struct ReplayTiro::EstadosDeLista {
    // Holds a reference, as the source for live balls does, so it must not outlive the call that
    // receives it. The list has to stay unchanged until agregarMuestra returns.
    const std::vector<RplNodoBola>& estados;
    std::size_t size() const { return estados.size(); }
    bool igual(std::size_t i, const RplNodoBola& nodo) const { return nodo == estados[i]; }
    void copiar(std::size_t i, RplNodoBola& nodo) const { nodo = estados[i]; }
};

struct ReplayTiro::EstadosDeBolas {
    const std::vector<Bola>& bolas;
    std::size_t size() const { return bolas.size(); }
    // Compares the live ball without building a node first, which spares copying its lists for
    // balls at rest. The position is narrowed before the test: compared as doubles, most
    // coordinates would differ from the stored float and a still ball would get a new node on each
    // sample.
    bool igual(std::size_t i, const RplNodoBola& nodo) const {
        const Bola& b = bolas[i];
        return mismosBits(nodo.x, static_cast<float>(b.position.x)) &&
               mismosBits(nodo.y, static_cast<float>(b.position.y)) &&
               mismosBits(nodo.z, static_cast<float>(b.position.z)) && nodo.qw == b.orientation.w &&
               nodo.qx == b.orientation.x && nodo.qy == b.orientation.y && nodo.qz == b.orientation.z &&
               nodo.estado == estadoDe(b) && listasIguales(nodo.marcas, b.marks, marcasIguales) &&
               listasIguales(nodo.contactos, b.tableContacts, contactosIguales);
    }
    void copiar(std::size_t i, RplNodoBola& nodo) const { nodoBolaDesdeBola(nodo, bolas[i]); }
};

void ReplayTiro::registrarFrame(const RackBolas& bolas, const Taco& taco, const std::vector<EventoTurno>& eventos,
                                std::int32_t tiempo) {
    // The stroke position is stored relative to one fixed start instead of the gap of this cue.
    // With a rest gap 0.05 above POSICION_INICIAL_ANTIGUA, a position of 0.30 is stored as 0.25.
    // Playback uses the stored value without adding the difference back.
    const float hueco = taco.restGap - POSICION_INICIAL_ANTIGUA;
    const RplNodoTaco nodoTaco{static_cast<float>(taco.strokePosition - static_cast<double>(hueco)),
                               static_cast<float>(taco.getElevacion().total()),
                               static_cast<float>(taco.strokeVelocity),
                               taco.deflectionForce,
                               static_cast<float>(taco.vibrationOffset.x),
                               static_cast<float>(taco.vibrationOffset.y)};
    // A time below zero counts as 0; converted directly to unsigned it would become a huge time
    // and ask for a huge number of frames.
    agregarMuestra(EstadosDeBolas{bolas.balls}, nodoTaco, eventos, tiempo < 0 ? 0u : static_cast<std::uint32_t>(tiempo));
}

// Takes the same path as live recording, so a shot read from a file shares its nodes between
// frames in the same way.
void ReplayTiro::agregarFrame(const std::vector<RplNodoBola>& estados, float posicion, float velocidad,
                              float elevacion, float valorContacto, const float desvio[2],
                              const std::vector<EventoTurno>& eventos, std::uint32_t tiempo) {
    agregarMuestra(EstadosDeLista{estados}, RplNodoTaco{posicion, elevacion, velocidad, valorContacto, desvio[0], desvio[1]},
                   eventos, tiempo);
}

template <class Estados>
void ReplayTiro::agregarMuestra(const Estados& estados, const RplNodoTaco& taco, const std::vector<EventoTurno>& eventos,
                                std::uint32_t tiempo) {
    // 1. The interval of the sample; later samples of the first interval change nothing.
    const std::uint32_t k = tiempo / intervaloFrames;
    if (k == 0 && !frames.empty()) return;

    // 2. Frames for the skipped intervals; the last one is the target.
    const std::size_t n = frames.size();
    // With an interval of 10, a sample at 12 makes frame 1 and one at 17 lands in frame 1 again.
    // One at 45 then gives k = 4, so the list grows from 2 to 5 frames: frame 4 is the target, and
    // frames 2 and 3 are filled in step 6. The old size n is kept for that step.
    if (static_cast<std::size_t>(k) + 1 > n) frames.resize(static_cast<std::size_t>(k) + 1);
    RplFrame& destino = frames.back();

    // 3. Time, nodes and events of the target.
    const std::size_t numEstados = estados.size();
    destino.tiempo = tiempo;
    destino.nodosBola.resize(numEstados);
    // Events are appended while nodes are replaced: with samples at 12 and 17 in one interval of
    // 10, the frame ends with the state of 17 and the events of both.
    destino.eventos.insert(destino.eventos.end(), eventos.begin(), eventos.end());

    // 4. The cue: the last node again when nothing changed.
    if (!ultimoNodoTaco || !nodosTacoIguales(*ultimoNodoTaco, taco)) {
        // Counts changes, including those written over an existing node, so it can be higher than
        // the number of nodes alive.
        ++numNodosTaco;
        if (soloDelDestino(ultimoNodoTaco, destino.nodoTaco))
            const_cast<RplNodoTaco&>(*ultimoNodoTaco) = taco;
        else
            ultimoNodoTaco = std::make_shared<RplNodoTaco>(taco);
    }
    destino.nodoTaco = ultimoNodoTaco;

    // 5. Each ball: the last node again when it is equal.
    if (ultimosNodosBola.size() < numEstados) ultimosNodosBola.resize(numEstados);
    for (std::size_t i = 0; i < numEstados; ++i) {
        std::shared_ptr<const RplNodoBola>& ultimo = ultimosNodosBola[i];
        // The entry is null before the first sample of a ball. The test must come before igual,
        // which takes the node by reference.
        if (!ultimo || !estados.igual(i, *ultimo)) {
            ++numNodosBola;
            if (soloDelDestino(ultimo, destino.nodosBola[i])) {
                estados.copiar(i, const_cast<RplNodoBola&>(*ultimo));
            } else {
                auto nuevo = std::make_shared<RplNodoBola>();
                estados.copiar(i, *nuevo);
                // The table takes the new node while earlier frames keep the old one through their
                // own pointers, so their picture does not change.
                ultimo = std::move(nuevo);
            }
        }
        destino.nodosBola[i] = ultimo;
    }

    // 6. The filled intervals show what the target shows.
    for (std::size_t j = n; j + 1 < frames.size(); ++j) {
        // Copies pointers, not states. The extra owners also stop soloDelDestino from approving a
        // write in place, so a later sample in the target's interval leaves these frames as they
        // are. Their events stay empty, so playback does not repeat the target's events for them.
        frames[j].nodosBola = destino.nodosBola;
        frames[j].nodoTaco = destino.nodoTaco;
    }
}

// Adds the sounds of this shot to a table that may already hold others. Handles that are present
// are skipped, so existing positions stay valid and a sound used by many events gets one entry.
void ReplayTiro::registrarSonidos(std::vector<SonidoReplay>& sonidos) const {
    const std::shared_ptr<SonidosReplay> sistema = sonidosReplay();
    for (const RplFrame& frame : frames) {
        for (const EventoTurno& e : frame.eventos) {
            const std::size_t campo = campoSonido(e.tipo());
            if (campo == 0) continue;
            const auto handle = e.leer<std::uint32_t>(campo);
            // Handle 0 means no sound and gets no entry; escribir stores it as -1.
            if (handle == 0 || indiceSonido(sonidos, handle) >= 0) continue;
            SonidoReplay nuevo;
            nuevo.clave = handle;
            const std::shared_ptr<EventoSonido> original = sonidoDeHandle(handle);
            if (sistema && original) {
                nuevo.campos = sistema->leerCampos(*original);
                // The replay goes without its own copy when the sound system cannot make one.
                try {
                    nuevo.evento = sistema->cargarSonido(nuevo.campos.ruta, nuevo.campos.distanciaReferencia);
                } catch (const std::exception&) {
                    nuevo.evento = nullptr;
                }
            }
            // The entry is added even when the sound system or the original is gone and its fields
            // are still empty, because escribir needs a position for the handle.
            sonidos.push_back(std::move(nuevo));
        }
    }
}

// ---- playback ---------------------------------------------------------------------------------

std::uint32_t ReplayTiro::duracionGolpe() const {
    // The sampled stroke comes first; the computed curve serves shots without samples. reproducir
    // makes the same choice, and the two must agree or the stroke would be cut short or held too
    // long.
    const double segundos = curvaGolpe.spline.vacia() ? curvaTaco.duracion() : curvaGolpe.duracion();
    const double ms = 1000.0 * segundos;
    // Written as a negation so that NaN also gives 0.
    if (!(ms > 0.0)) return 0;
    // Converting a double beyond the 32-bit range is undefined, so long durations stop at the
    // largest value. Below it the fraction is dropped: 0.4567 s gives 456 ms.
    if (ms >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(ms);
}

// Both times are milliseconds from the start of the stroke, while frame times count from its end.
// With a stroke of 500, a time of 735 is 235 into the frames, which is frame 23 at an interval of
// 10. A shot without frames returns false before the balls, the simulation or terminado are
// touched.
bool ReplayTiro::reproducir(RackBolas& bolas, SimData& sim, std::uint32_t tiempoAnterior, std::uint32_t tiempo,
                            bool& terminado) const {
    // 1-2.
    if (frames.empty()) return false;
    const std::uint32_t o = duracionGolpe();
    Taco* taco = sim.tacoActual.get();

    // 3. The aim of the shot and its records.
    if (taco) {
        taco->aimPoint = {apunte.puntoApunte[0], apunte.puntoApunte[1], apunte.puntoApunte[2]};
        taco->userElevation = apunte.elevacion;
        taco->direction = apunte.direccion;
        taco->tipOffsetX = apunte.desvioX;
        taco->tipOffsetY = apunte.desvioY;
        taco->tipHeightCorrection = 0.0;
    }
    sim.resultadoPartida = resultadoPartida;

    // 4. The stroke, or the balls.
    std::uint32_t t = 0;
    std::uint32_t p = 0;
    bool golpe = false;
    if (tiempo < o) {
        sim.faseTurno = FASE_GOLPE;
        if (taco) {
            const double s = tiempo / 1000.0;
            if (curvaGolpe.spline.vacia()) {
                curvaTaco.evaluate(s, *taco);
            } else {
                const double posicion = curvaGolpe.spline.evaluar(s);
                taco->strokePosition = posicion;
                if (taco->restGap > posicion) {
                    taco->breakLift = 0.0;
                    taco->deflectionForce = 0.0f;
                }
                // The speed is the change of position over the last millisecond. A position of
                // 0.200 now and 0.202 a millisecond before gives -2.0, and a negative speed marks
                // the stroke as started.
                taco->strokeVelocity = (posicion - curvaGolpe.spline.evaluar(s - 0.001)) / 0.001;
                if (taco->strokeVelocity < 0.0) taco->strokeStarted = true;
            }
            // Cleared after the curve has been applied, so nothing left from an earlier shot or
            // set by the curve shows before the strike.
            taco->vibrationOffset = Vector3d();
            taco->deflectionForce = 0.0f;
        }
    } else {
        sim.faseTurno = FASE_TIRO;
        // A step from 490 to 510 over a stroke of 500 passes its end and hands over the strike;
        // the next one, from 510 to 530, does not.
        golpe = tiempoAnterior <= o;
        t = tiempo - o;
        // The subtraction is unsigned: 490 - 500 would wrap to over four thousand million, so a
        // step that began within the stroke starts at 0.
        p = tiempoAnterior >= o ? tiempoAnterior - o : 0;
    }

    // 5. The frame shown and the first frame whose events are due.
    const std::uint32_t L = frames.back().tiempo;
    const std::uint32_t I = intervaloFrames;
    const std::size_t ultimo = frames.size() - 1;
    const std::size_t c = std::min<std::size_t>({L / I, t / I, ultimo});
    const std::size_t f = std::min<std::size_t>({p / I, L / I, t / I, ultimo});
    terminado = t >= L;
    const RplFrame& actual = frames[c];

    // 6-7. The balls.
    for (std::size_t i = 0; i < actual.nodosBola.size() && i < bolas.balls.size(); ++i) {
        const RplNodoBola* nodo = actual.nodosBola[i].get();
        // A ball without a node in this frame keeps its present state.
        if (!nodo) continue;
        Bola& b = bolas.balls[i];
        b.position = {nodo->x, nodo->y, nodo->z};
        b.orientation = {nodo->qw, nodo->qx, nodo->qy, nodo->qz};
        // The three flags come from one number, so at most one is true; state 0 clears them all.
        // The numbering has to match estadoDe.
        b.pocketed = nodo->estado == 1;
        b.offTable = nodo->estado == 2;
        b.falling = nodo->estado == 3;
        b.marks = nodo->marcas;
        b.tableContacts = nodo->contactos;
    }
    // A negative index or one past the ball set leaves the present cue ball, so radioBlanca does
    // not pick up a ball that is not there.
    if (indiceBolaBlanca >= 0 && static_cast<std::size_t>(indiceBolaBlanca) < bolas.balls.size())
        bolas.cueBallIndex = static_cast<std::uint32_t>(indiceBolaBlanca);

    // 8. The cue follows its recorded node while the balls run.
    if (taco && sim.faseTurno == FASE_TIRO && actual.nodoTaco) {
        const RplNodoTaco& n = *actual.nodoTaco;
        taco->strokePosition = n.posicion;
        if (taco->restGap > n.posicion) {
            taco->breakLift = 0.0;
            taco->deflectionForce = 0.0f;
        }
        taco->strokeVelocity = n.velocidad;
        if (n.velocidad < 0.0f) taco->strokeStarted = true;
        // Must follow the clearing above: the recorded force applies even while the cue is short
        // of its rest gap.
        taco->deflectionForce = n.valorContacto;
        // The recorded value is the total elevation at that moment and replaces the aim's
        // elevation set in step 3.
        taco->userElevation = n.elevacion;
        taco->vibrationOffset = {n.desvioX, n.desvioY, 0.0};
    }

    // 9-10. The events due, and the strike once.
    for (std::size_t j = f; j <= c; ++j)
        sim.eventos.insert(sim.eventos.end(), frames[j].eventos.begin(), frames[j].eventos.end());
    // The radius is looked up after step 7 has set the cue ball, so the offsets are scaled by the
    // ball this shot was played with.
    if (golpe) sim.eventos.push_back(golpeDeReproduccion(apunte, datosGolpe, taco, radioBlanca(bolas)));

    // 11. Calls and the template break.
    sim.bolaNominada = bolaNominada;
    sim.troneraNominada = troneraNominada;
    sim.saquePlantilla = saquePlantilla;
    sim.puntoPlantilla = puntoPlantilla;
    return true;
}

// ---- reading ----------------------------------------------------------------------------------

void ReplayTiro::leer(ByteCursor& a, const std::vector<SonidoReplay>& sonidos, std::int32_t ajuste,
                      std::size_t maxBolas) {
    intervaloFrames = a.read<std::uint32_t>();
    // The interval divides the frame times in reading, recording and playback, so 0 has to be
    // refused before any frame is read.
    if (intervaloFrames == 0) throw BadRecord("Replay shot with a frame interval of 0");
    competidorTirador = a.read<std::int32_t>();
    miembroTirador = version >= 3 ? a.read<std::int32_t>() : 0;
    indiceTaco = a.read<std::int32_t>();

    // The aim; older files lack its flag and spare bytes.
    std::array<std::uint8_t, DatosApunteTiro::TAMANO> bytesApunte{};
    // The array starts zeroed, so for files before version 4 the bytes after the first 64 are zero
    // when the aim is built from them.
    a.readBytes(bytesApunte.data(), version >= 4 ? DatosApunteTiro::TAMANO : TAMANO_APUNTE_ANTIGUO);
    apunte = DatosApunteTiro::desdeBytes(bytesApunte);

    // The strike.
    datosGolpe.velocidad = {a.read<double>(), a.read<double>(), a.read<double>()};
    // The braces matter: a braced list is evaluated from left to right, while the arguments of a
    // plain function call may be evaluated in any order, which could swap the components.
    datosGolpe.velocidadAngular = {a.read<double>(), a.read<double>(), a.read<double>()};
    datosGolpe.fallo = a.read<std::uint8_t>();
    a.skip(RELLENO_GOLPE);

    posicionInicial = version >= 2 ? a.read<double>() : static_cast<double>(POSICION_INICIAL_ANTIGUA);
    if (!std::isfinite(posicionInicial)) throw BadRecord("Replay shot with a stroke start that is not a number");

    // The sampled stroke: n times, then n positions; none is a shot without samples.
    if (version >= 4) {
        const auto n = a.read<std::uint16_t>();
        a.requireItems(n, 2 * sizeof(double));
        std::vector<double> t(n), p(n);
        for (double& v : t) v = a.read<double>();
        for (double& v : p) v = a.read<double>();
        // With no samples curvaGolpe stays empty, and the stroke is then drawn from curvaTaco.
        if (n > 0) {
            const char* motivo = nullptr;
            if (!Spline::puntosValidos(t, p, &motivo)) throw std::runtime_error(motivo);
            curvaGolpe = CurvaGolpe(std::move(t), std::move(p));
        }
    }

    if (version >= 1) {
        leerResultados(a);
        bolaNominada = a.read<std::int32_t>();
        troneraNominada = a.read<std::int32_t>();
    }
    if (version >= 6) {
        saquePlantilla = a.read<std::uint8_t>();
        puntoPlantilla = {a.read<double>(), a.read<double>(), a.read<double>()};
        if (!finitos(puntoPlantilla.x, puntoPlantilla.y, puntoPlantilla.z))
            throw BadRecord("Replay shot with a template point that is not a number");
    }
    // The stroke start and the aim are known by now. The computed curve is built even when samples
    // were read, though playback prefers the samples.
    construirCurvaTaco();

    numBolas = a.read<std::uint32_t>();
    indiceBolaBlanca = a.read<std::int16_t>();
    saltarExtension(a);

    std::size_t tamanoEvento = version >= 5 ? EventoTurno::TAMANO : TAMANO_EVENTO_ANTIGUO;
    if (ajuste != 0) {
        // A nonzero adjustment replaces the size chosen by version and counts from the present
        // size, not the old one: -8 gives TAMANO - 8 even for a version 4 shot. The sum is done in
        // 64 bits so that an extreme adjustment cannot overflow.
        const std::int64_t tamano = static_cast<std::int64_t>(EventoTurno::TAMANO) + ajuste;
        if (tamano < static_cast<std::int64_t>(EventoTurno::PARAMETROS) ||
            tamano > static_cast<std::int64_t>(EventoTurno::TAMANO))
            throw std::invalid_argument("Replay event size adjustment out of range");
        tamanoEvento = static_cast<std::size_t>(tamano);
    }
    leerFrames(a, sonidos, tamanoEvento, maxBolas);
}

void ReplayTiro::leerResultados(ByteCursor& a) {
    // The block: the game result with its version word, then the match result with its own;
    // its length alone decides where the shot goes on.
    const auto m = a.read<std::uint32_t>();
    // The block is taken out of the main cursor first, so the shot goes on right behind it however
    // much of it the game result uses.
    const auto bloque = a.take(m);
    ByteCursor b(bloque);
    auto partida = std::make_shared<ResultadoPartida>();
    deserializeEmbedded(b, *partida);
    resultadoPartida = std::move(partida);
    versionResultado = b.read<std::uint32_t>();
    const auto resto = b.take(b.remaining());
    // The match result is kept as raw bytes and escribir returns them unchanged, so its layout
    // does not have to be understood here.
    bytesResultado.assign(resto.begin(), resto.end());
}

void ReplayTiro::leerFrames(ByteCursor& a, const std::vector<SonidoReplay>& sonidos, std::size_t tamanoEvento,
                            std::size_t maxBolas) {
    // Balls past the ball set are read and dropped.
    const std::size_t guardadas = std::min<std::size_t>({numBolas, maxBolas, MAX_BOLAS});
    ultimosNodosBola.assign(guardadas, nullptr);
    // Lives outside the loop because an entry marked as equal carries no data: the state must
    // still be there from the frame before. It advances even on frames that agregarMuestra
    // ignores.
    std::vector<RplNodoBola> estados(guardadas);
    std::vector<EventoTurno> eventos;

    const bool cuatroValores = version >= 2;
    // Time, speed and position take 12 bytes, the four further cue values 16 from version 2 on,
    // the extension length and event count 4 each, and each ball at least its one mark byte. For
    // 16 balls that makes 52 bytes, or 36 in the older layouts.
    const std::size_t minimoFrame = 3 * 4 + (cuatroValores ? 16 : 0) + 4 + 4 + static_cast<std::size_t>(numBolas);
    const auto numFrames = a.read<std::uint32_t>();
    a.requireItems(numFrames, minimoFrame);

    for (std::uint32_t j = 0; j < numFrames; ++j) {
        const auto tiempo = a.read<std::uint32_t>();
        // A frame can only fill its own interval or one already made: anything later is not a
        // file of ours (and would make frames out of nothing).
        if (tiempo / intervaloFrames > j) throw BadRecord("Replay frame out of order");

        const auto velocidad = a.read<float>();
        const auto posicion = a.read<float>();
        // Files before version 2 store no elevation per frame, so the elevation of the aim stands
        // in for the whole shot.
        float elevacion = static_cast<float>(apunte.elevacion);
        float valorContacto = 0.0f;
        float desvio[2] = {0.0f, 0.0f};
        if (cuatroValores) {
            elevacion = a.read<float>();
            valorContacto = a.read<float>();
            desvio[0] = a.read<float>();
            desvio[1] = a.read<float>();
        }
        if (!finitos(velocidad, posicion, elevacion, valorContacto, desvio[0], desvio[1]))
            throw BadRecord("Replay cue values that are not numbers");
        saltarExtension(a);

        const auto numEventos = a.read<std::uint32_t>();
        a.requireItems(numEventos, tamanoEvento);
        vaciarEventosBillar(eventos);
        eventos.reserve(numEventos);
        for (std::uint32_t e = 0; e < numEventos; ++e) {
            EventoTurno evento;
            evento.deserialize(a, tamanoEvento);
            if (const std::size_t campo = campoSonido(evento.tipo())) {
                // The file holds a position in the sound table. A position of -1 or past the end
                // becomes handle 0, so the event stays but has no sound.
                const auto indice = evento.leer<std::int32_t>(campo);
                std::uint32_t handle = 0;
                if (indice >= 0 && static_cast<std::size_t>(indice) < sonidos.size())
                    handle = sonidos[static_cast<std::size_t>(indice)].clave;
                evento.escribir<std::uint32_t>(campo, handle);
            }
            // The cue strike of older layouts lacks its elevation and cue family.
            if (tamanoEvento < EventoTurno::TAMANO && evento.tipo() == EV_GOLPE_TACO) {
                evento.escribir<double>(EventoTurno::GolpeTaco::elevacion, 1.5);
                evento.escribir<std::uint8_t>(EventoTurno::GolpeTaco::familia, 1);
            }
            eventos.push_back(std::move(evento));
        }

        for (std::uint32_t i = 0; i < numBolas; ++i) {
            const auto igual = a.read<std::uint8_t>();
            // A 1 means the same as in the previous frame and nothing follows it; a 0 is followed
            // by the full state.
            if (igual == 1) continue;
            if (igual != 0) throw BadRecord("Replay ball entry not valid");
            // A fresh node each time, so marks and contacts, which the file does not carry, stay
            // empty.
            RplNodoBola leido;
            leido.estado = a.read<std::uint8_t>();
            leido.x = a.read<float>();
            leido.y = a.read<float>();
            leido.z = a.read<float>();
            leido.qw = a.read<double>();
            leido.qx = a.read<double>();
            leido.qy = a.read<double>();
            leido.qz = a.read<double>();
            if (!finitos(leido.x, leido.y, leido.z, leido.qw, leido.qx, leido.qy, leido.qz))
                throw BadRecord("Replay ball entry that is not a number");
            // The entry has been read in full before this test, because skipping the bytes of a
            // surplus ball would put the cursor out of step for the next one.
            if (i < guardadas) estados[i] = std::move(leido);
        }

        agregarFrame(estados, posicion, velocidad, elevacion, valorContacto, desvio, eventos, tiempo);
    }
}

// ---- writing ----------------------------------------------------------------------------------

void ReplayTiro::escribir(ByteVector& o, const std::vector<SonidoReplay>& sonidos) const {
    // Fields appear by version: results and calls from 1, stroke start and further cue values from
    // 2, miembroTirador from 3, the longer aim and the stroke samples from 4, full-size events
    // from 5, and the template break from 6. The shot keeps the version it was made with, so an
    // old one is written back in its old layout.
    writeValue<std::uint32_t>(o, intervaloFrames);
    writeValue<std::int32_t>(o, competidorTirador);
    if (version >= 3) writeValue<std::int32_t>(o, miembroTirador);
    writeValue<std::int32_t>(o, indiceTaco);

    // The aim, its spare bytes zero.
    DatosApunteTiro a = apunte;
    std::fill(std::begin(a.relleno), std::end(a.relleno), std::uint8_t{0});
    const auto bytesApunte = a.bytes();
    writeBytes(o, bytesApunte.data(), version >= 4 ? DatosApunteTiro::TAMANO : TAMANO_APUNTE_ANTIGUO);

    for (const Vector3d* v : {&datosGolpe.velocidad, &datosGolpe.velocidadAngular}) {
        writeValue<double>(o, v->x);
        writeValue<double>(o, v->y);
        writeValue<double>(o, v->z);
    }
    writeValue<std::uint8_t>(o, datosGolpe.fallo);
    o.insert(o.end(), RELLENO_GOLPE, std::uint8_t{0});

    if (version >= 2) writeValue<double>(o, posicionInicial);
    if (version >= 4) {
        // A stroke that makes no curve is written as none, so that the file reads back.
        const bool muestras = !curvaGolpe.spline.vacia() && curvaGolpe.tiempos.size() <= 0xFFFF &&
                              curvaGolpe.tiempos.size() == curvaGolpe.posiciones.size();
        // The count is stored in 16 bits, so a curve of more than 65535 samples is written as none
        // instead of with a truncated count.
        const std::size_t n = muestras ? curvaGolpe.tiempos.size() : 0;
        writeValue<std::uint16_t>(o, static_cast<std::uint16_t>(n));
        for (std::size_t i = 0; i < n; ++i) writeValue<double>(o, curvaGolpe.tiempos[i]);
        for (std::size_t i = 0; i < n; ++i) writeValue<double>(o, curvaGolpe.posiciones[i]);
    }
    if (version >= 1) {
        // Built apart because its length goes in front of it and is known only once the results
        // have been serialized.
        ByteVector bloque;
        serializeEmbedded(bloque, resultadoPartida ? *resultadoPartida : ResultadoPartida());
        writeValue<std::uint32_t>(bloque, versionResultado);
        bloque.insert(bloque.end(), bytesResultado.begin(), bytesResultado.end());
        writeValue<std::uint32_t>(o, static_cast<std::uint32_t>(bloque.size()));
        o.insert(o.end(), bloque.begin(), bloque.end());
        writeValue<std::int32_t>(o, bolaNominada);
        writeValue<std::int32_t>(o, troneraNominada);
    }
    if (version >= 6) {
        writeValue<std::uint8_t>(o, saquePlantilla);
        writeValue<double>(o, puntoPlantilla.x);
        writeValue<double>(o, puntoPlantilla.y);
        writeValue<double>(o, puntoPlantilla.z);
    }
    writeValue<std::uint32_t>(o, numBolas);
    writeValue<std::int16_t>(o, indiceBolaBlanca);
    writeValue<std::uint32_t>(o, 0);  // extension block

    const std::size_t tamanoEvento = version >= 5 ? EventoTurno::TAMANO : TAMANO_EVENTO_ANTIGUO;
    // Stands in for the cue of a frame without a node, so the frame keeps its fixed shape.
    const RplNodoTaco sinTaco;
    writeValue<std::uint32_t>(o, static_cast<std::uint32_t>(frames.size()));
    for (std::size_t j = 0; j < frames.size(); ++j) {
        const RplFrame& frame = frames[j];
        const RplNodoTaco& taco = frame.nodoTaco ? *frame.nodoTaco : sinTaco;
        writeValue<std::uint32_t>(o, frame.tiempo);
        writeValue<float>(o, taco.velocidad);
        writeValue<float>(o, taco.posicion);
        if (version >= 2) {
            writeValue<float>(o, taco.elevacion);
            writeValue<float>(o, taco.valorContacto);
            writeValue<float>(o, taco.desvioX);
            writeValue<float>(o, taco.desvioY);
        }
        writeValue<std::uint32_t>(o, 0);  // extension block

        writeValue<std::uint32_t>(o, static_cast<std::uint32_t>(frame.eventos.size()));
        for (const EventoTurno& e : frame.eventos) {
            auto bytes = e.bytesEnvio();
            // Works on a copy of the event's bytes, so the event in memory keeps its contents and
            // its sound handle.
            std::fill(bytes.begin() + 12, bytes.begin() + EventoTurno::PARAMETROS, std::uint8_t{0});
            if (const std::size_t campo = campoSonido(e.tipo())) {
                const auto handle = e.leer<std::uint32_t>(campo);
                const std::int32_t indice = handle == 0 ? -1 : indiceSonido(sonidos, handle);
                // A handle missing from the table stops the writing; storing -1 would silently
                // lose the sound.
                if (handle != 0 && indice < 0) throw std::runtime_error("Sound event not found (saving)");
                const auto bits = static_cast<std::uint32_t>(indice);
                // The index goes out lowest byte first: 258 becomes 2, 1, 0, 0. The -1 for no
                // sound becomes four bytes of 255, which the reader takes as negative and turns
                // into handle 0.
                for (int b = 0; b < 4; ++b) bytes[campo + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits >> (8 * b));
            }
            writeBytes(o, bytes.data(), tamanoEvento);
        }

        // Runs over numBolas and not over the nodes held, because the reader expects exactly that
        // many entries; balls without a node are written as the empty one.
        for (std::size_t i = 0; i < numBolas; ++i) {
            const RplNodoBola* nodo = i < frame.nodosBola.size() ? frame.nodosBola[i].get() : nullptr;
            const RplNodoBola& n = nodo ? *nodo : nodoVacio();
            const RplNodoBola* previo = nullptr;
            if (j > 0 && i < frames[j - 1].nodosBola.size()) previo = frames[j - 1].nodosBola[i].get();
            const RplNodoBola& p = previo ? *previo : nodoVacio();
            // The address test settles the common case of two frames sharing a node without
            // comparing their lists. Frame 0 is always written in full, since it has no frame
            // before it. A ball that differs only in marks or contacts is also written in full,
            // although those are not stored.
            if (j > 0 && (&n == &p || n == p)) {
                writeValue<std::uint8_t>(o, 1);
                continue;
            }
            writeValue<std::uint8_t>(o, 0);
            writeValue<std::uint8_t>(o, n.estado);
            writeValue<float>(o, n.x);
            writeValue<float>(o, n.y);
            writeValue<float>(o, n.z);
            writeValue<double>(o, n.qw);
            writeValue<double>(o, n.qx);
            writeValue<double>(o, n.qy);
            writeValue<double>(o, n.qz);
        }
    }
}

// ---- sounds -----------------------------------------------------------------------------------

std::int32_t indiceSonido(const std::vector<SonidoReplay>& sonidos, std::uint32_t handle) {
    // The first match wins, and the result doubles as the position stored in the file, so entries
    // must not be reordered or removed between registering the sounds and writing the shots.
    for (std::size_t i = 0; i < sonidos.size(); ++i)
        if (sonidos[i].clave == handle) return static_cast<std::int32_t>(i);
    return -1;
}
