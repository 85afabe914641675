// The controller's sounds and the sound of each billiards event. Every event is checked before
// it makes a sound: a speed, energy or pitch factor that is not a finite number, or negative,
// gives silence, so that no NaN or infinite gain ever reaches OpenAL.
#include "sound/ControlSonido.h"

#include "foundation/RegistroPrograma.h"
#include "sound/SoundSystem.h"

#include "foundation/EventoTurno.h"
#include "foundation/RegistroSonidos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Three layers of one break, sounded together by rotura(). Entry i is loaded with
// BREAK_DISTANCES[i], so both arrays must keep the same order.
const std::array<const char*, 3> ControlSonido::BREAK_FILES = {
    "..\\data\\sound\\game\\breakhard.wav",
    "..\\data\\sound\\game\\breakhard9.wav",
    "..\\data\\sound\\game\\breakslow9.wav",
};

// Indexed by the STROKE_ keys below; a file moved here needs its key moved too.
const std::array<const char*, 7> ControlSonido::STROKE_FILES = {
    "..\\data\\sound\\game\\stroke\\stroke_slow.wav",
    "..\\data\\sound\\game\\stroke\\stroke_normal.wav",
    "..\\data\\sound\\game\\stroke\\stroke_snooker_normal.wav",
    "..\\data\\sound\\game\\stroke\\stroke_offset.wav",
    "..\\data\\sound\\game\\stroke\\stroke_snooker_offset.wav",
    "..\\data\\sound\\game\\stroke\\stroke_miscue.wav",
    "..\\data\\sound\\game\\stroke\\stroke_phenolic.wav",
};

namespace {

// Event kinds the controller plays besides the shot simulator's (TipoEventoTurno): the room's
// and the view's.
constexpr std::int32_t KIND_ROOM_USER = 12;
constexpr std::int32_t KIND_ROLLING = 33;
constexpr std::int32_t KIND_STOPPED = 34;

// Reference distances (metres).
constexpr std::array<float, 3> BREAK_DISTANCES = {0.65f, 1.0f, 1.0f};
constexpr float STROKE_DISTANCE = 0.01f;
constexpr float MISCUE_DISTANCE = 0.35f;
constexpr float PHENOLIC_DISTANCE = 0.3f;
constexpr float CUSHION_LOW_DISTANCE = 0.05f;
constexpr float CUSHION_HIGH_DISTANCE = 0.1f;
constexpr float CUSHION_INNER_DISTANCE = 0.08f;
constexpr float NOTIFY_DISTANCE = 1.0f;
constexpr float BALL_HIT_DISTANCE = 0.75f;
constexpr float ROLLING_DISTANCE = 0.001f;

// Fixed levels.
constexpr float CUSHION_LOW_DEFAULT = 0.1f;
constexpr float CUSHION_HIGH_DEFAULT = 0.7f;
constexpr float NOTIFY_LEVEL = 0.4f;
constexpr float POCKET_GAIN = 0.5f;
// Loudness scales of ln(5v + 1).
constexpr double BALL_HIT_SCALE = 27.0;
constexpr double CUSHION_SCALE = 62.0;
constexpr double CLOTH_SCALE = 5.0;
constexpr double SURFACE_SCALE = 21.0;
// A touching group of this many balls is the break.
constexpr int BREAK_GROUP = 8;

// Stroke keys.
constexpr int STROKE_SLOW = 0;
constexpr int STROKE_NORMAL = 1;
constexpr int STROKE_SNOOKER_NORMAL = 2;
constexpr int STROKE_OFFSET = 3;
constexpr int STROKE_SNOOKER_OFFSET = 4;
constexpr int STROKE_MISCUE = 5;
constexpr int STROKE_PHENOLIC = 6;
// The cue-flags bit of a snooker cue.
constexpr std::uint8_t SNOOKER_CUE = 2;

// The factor names the controller sets.
const std::string UNNAMED_FACTOR;
// Cushion copies get their fixed level under this name, while applyVolumes() writes the table
// volume under the unnamed one, so neither call names the other's factor.
const std::string DEFAULT_FACTOR = "Default";
// rodarBola() uses this name to change the gain of a copy that is already rolling.
const std::string PLAY_FACTOR = "reprEvento";

// A speed or energy the formulas can take: finite and not negative.
bool usable(double value) { return std::isfinite(value) && value >= 0.0; }

// ln(5v + 1): the loudness of an impact of speed or energy v.
double loudness(double v) { return std::log(5.0 * v + 1.0); }

// The straight line through (x0, y0) and (x1, y1) at v, kept between y0 and y1.
double ramp(double v, double x0, double y0, double x1, double y1) {
    // x0 and x1 must differ. The bounds are sorted because a falling line has y1 below y0 and
    // std::clamp needs the lower bound first. Example: ramp(2.25, 0.5, 0, 4, 1) is 1.75 / 3.5 =
    // 0.5.
    return std::clamp(y0 + (v - x0) * (y1 - y0) / (x1 - x0), std::min(y0, y1), std::max(y0, y1));
}

// A cushion curve (x0, y0, x1, y1) at v; a curve whose two x values are equal is a step at x0.
float curveLevel(const std::array<float, 4>& c, float v) {
    // Equal x values would divide by zero in ramp(). At exactly x0 the step already gives the
    // second level.
    if (c[0] == c[2]) return v < c[0] ? c[1] : c[3];
    return static_cast<float>(ramp(v, c[0], c[1], c[2], c[3]));
}

// Three consecutive floats, x, y and z, starting at `offset`.
std::array<float, 3> readPosition(const EventoTurno& e, std::size_t offset) {
    return {e.leer<float>(offset), e.leer<float>(offset + 4), e.leer<float>(offset + 8)};
}

bool finite(const std::array<float, 3>& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// A gain or pitch that may be handed to OpenAL.
bool playable(float value) { return std::isfinite(value) && value >= 0.0f; }

}  // namespace

// Sounds have to be loaded before applyVolumes(), which dereferences every break and stroke
// pointer. The fade thread starts last, when volumes and music are in place. Without a clock of
// its own the controller takes the program's.
ControlSonido::ControlSonido(const float* volumenes, std::shared_ptr<RelojSonido> reloj)
    : engine_(soundSystem()), reloj_(reloj ? std::move(reloj) : relojPrograma()) {
    // 1. Gates open (the shell's limiters start open), sounds on, multiplier 1, the volumes;
    //    the menu-music level is the volume's until the renderer sets another.
    std::copy(volumenes, volumenes + NUM_VOLUMENES_SONIDO, volumenes_.begin());
    ControlSonido_interface::setMenuMusicLevel(UNNAMED_FACTOR, volumenes[MUSIC_MENU]);

    // 2. The break, the strokes in the order 0, 1, 3, 2, 4, 5, 6, the cushions, the notification.
    for (std::size_t i = 0; i < BREAK_FILES.size(); ++i)
        engine_.loadSound(breakSounds_[i], BREAK_FILES[i], false, BREAK_DISTANCES[i]);
    for (int key : {STROKE_SLOW, STROKE_NORMAL, STROKE_OFFSET, STROKE_SNOOKER_NORMAL, STROKE_SNOOKER_OFFSET,
                    STROKE_MISCUE, STROKE_PHENOLIC}) {
        const float distance = key == STROKE_MISCUE     ? MISCUE_DISTANCE
                               : key == STROKE_PHENOLIC ? PHENOLIC_DISTANCE
                                                        : STROKE_DISTANCE;
        engine_.loadSound(strokeSounds_[key], STROKE_FILES[static_cast<std::size_t>(key)], false, distance);
    }
    loadCushionSounds();
    engine_.loadSoundEvent(notification_, NOTIFY_FILE, false, NOTIFY_DISTANCE, true);
    // applyVolumes() does not touch the notification, so step 5 leaves this level as it is.
    notification_->setGainFactor(UNNAMED_FACTOR, NOTIFY_LEVEL);

    // 3. The menu playlist and the loading music.
    prepararMusica();

    // 4. The listener at (0, -1, 1) looking along -z with y up.
    engine_.setListener({0.0f, -1.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f});

    // 5-6. The volumes, then the fade thread.
    applyVolumes(volumenes);
    arrancarHiloFundido();
}

// Releases the old copies first, so it can run again on a live controller. The new copies carry
// only their default levels; the table volume comes from an applyVolumes() afterwards, as in the
// constructor.
void ControlSonido::loadCushionSounds() {
    liberar(cushionLow_);
    liberar(cushionHigh_);
    liberar(cushionInner_);
    cushionLow_ = cargarCopias(CUSHION_LOW_FILE, CUSHION_COPIES, CUSHION_LOW_DISTANCE);
    cushionHigh_ = cargarCopias(CUSHION_HIGH_FILE, CUSHION_COPIES, CUSHION_HIGH_DISTANCE);
    cushionInner_ = cargarCopias(CUSHION_INNER_FILE, CUSHION_COPIES, CUSHION_INNER_DISTANCE);
    for (auto& copia : cushionLow_) copia->setGainFactor(DEFAULT_FACTOR, CUSHION_LOW_DEFAULT);
    for (auto& copia : cushionHigh_) copia->setGainFactor(DEFAULT_FACTOR, CUSHION_HIGH_DEFAULT);
    cushionIndex_ = 0;
    innerIndex_ = 0;
}

ControlSonido::Copias ControlSonido::cargarCopias(const std::string& ruta, int copias, float distancia) {
    Copias lista;
    if (copias <= 0) return lista;
    lista.resize(static_cast<std::size_t>(copias));
    engine_.loadSound(lista[0], ruta, false, distancia);
    // Later copies are handed the first one's buffer, so element 0 must be loaded before them.
    // Separate copies let one sound overlap itself.
    for (std::size_t i = 1; i < lista.size(); ++i) engine_.loadSound(lista[i], ruta, false, distancia, lista[0]->buffer());
    return lista;
}

void ControlSonido::liberar(Copias& copias) {
    // Empty slots are skipped. Clearing drops only this list's references; a shared pointer held
    // elsewhere keeps its object.
    for (auto& copia : copias)
        if (copia) engine_.releaseEvent(*copia);
    copias.clear();
}

// Replaces the copies of one group level, creating the level on first use. With zero or fewer
// copies the level stays but is empty, and choqueBolas() is silent for it. No volume is set here;
// applyVolumes() does that.
void ControlSonido::setBallHitSounds(const std::string& ruta, int copias, int nivel) {
    ListaGolpes& lista = ballHits_[nivel];
    liberar(lista.copias);
    lista.indice = 0;
    lista.copias = cargarCopias(ruta, copias, BALL_HIT_DISTANCE);
}

// rollingBall_[i] names the ball that holds rolling_[i], so both lists must always have the same
// length. New copies start free, and a ball still rolling claims one at its next event.
void ControlSonido::setRollingSounds(const std::string& ruta, int copias) {
    liberar(rolling_);
    rollingBall_.clear();
    rolling_ = cargarCopias(ruta, copias, ROLLING_DISTANCE);
    rollingBall_.assign(rolling_.size(), NO_BALL);
}

void ControlSonido::clearBallSounds() {
    for (auto& [nivel, lista] : ballHits_) {
        liberar(lista.copias);
        lista.indice = 0;
    }
    ballHits_.clear();
    liberar(rolling_);
    rollingBall_.clear();
}

void ControlSonido::setCushionResponse(float multiplicador, const std::array<float, 4>& bajo,
                                       const std::array<float, 4>& alto) {
    // Each curve is x0, y0, x1, y1 over the event's energy. With {0, 1, 2, 0} an energy of 0.5
    // gives level 0.75, and 2 or more gives 0. The values take effect at the next cushion hit.
    cushionMultiplier = multiplicador;
    cushionLowCurve = bajo;
    cushionHighCurve = alto;
}

// `volumenes` must hold NUM_VOLUMENES_SONIDO values. Only the copy into volumes_ needs the lock;
// the gains below are set from the argument after it is released.
void ControlSonido::applyVolumes(const float* volumenes) {
    {
        // The fade thread reads the menu-music volume when it loads a track.
        std::lock_guard<std::mutex> lock(musicLock_);
        std::copy(volumenes, volumenes + NUM_VOLUMENES_SONIDO, volumenes_.begin());
    }
    const float balls = volumenes[BALLS];
    const float cue = volumenes[CUE];
    const float table = volumenes[TABLE];
    for (auto& [nivel, lista] : ballHits_)
        for (auto& copia : lista.copias) copia->setGainFactor(UNNAMED_FACTOR, balls);
    for (auto& sonido : breakSounds_) sonido->setGainFactor(UNNAMED_FACTOR, balls);
    for (auto& [clave, sonido] : strokeSounds_) sonido->setGainFactor(UNNAMED_FACTOR, cue);
    for (Copias* set : {&cushionLow_, &cushionHigh_, &cushionInner_})
        for (auto& copia : *set) copia->setGainFactor(UNNAMED_FACTOR, table);
}

const std::vector<std::shared_ptr<EventoSonido>>& ControlSonido::ballHitCopies(int nivel) const {
    // A static empty list keeps the returned reference valid for a level that does not exist.
    static const Copias none;
    const auto found = ballHits_.find(nivel);
    return found == ballHits_.end() ? none : found->second.copias;
}

std::shared_ptr<EventoSonido> ControlSonido::rollingCopyOf(std::int32_t bola) const {
    // At most one entry can match, because rodarBola() looks for the ball's copy before it claims
    // a free one.
    for (std::size_t i = 0; i < rollingBall_.size(); ++i)
        if (rollingBall_[i] == bola) return rolling_[i];
    return nullptr;
}

// Plays without stopping, so callers that layer sounds stop them first. The test follows the
// narrowing to float, so that a double too large for a float, which turns infinite, is caught as
// well.
void ControlSonido::tocar(EventoSonido& sonido, const std::optional<Posicion>& posicion, double pitch, double gain) {
    const float tono = static_cast<float>(pitch);
    const float ganancia = static_cast<float>(gain);
    if (playable(tono) && playable(ganancia)) engine_.playEvent(sonido, posicion, tono, ganancia);
}

// Checks before it stops: a refused pitch or gain leaves the sound that is running alone.
void ControlSonido::reiniciar(EventoSonido& sonido, const std::optional<Posicion>& posicion, float pitch, float gain) {
    if (!playable(pitch) || !playable(gain)) return;
    sonido.stop();
    engine_.playEvent(sonido, posicion, pitch, gain);
}

void ControlSonido::playEventSound(const EventoTurno& evento, std::uint32_t now) {
    const std::int32_t tipo = evento.tipo();
    // 1. The speed switch: sounds play only at normal speed.
    if (tipo == EV_ESCALA_TIEMPO) {
        // Handled ahead of the soundsOn_ test, otherwise a return to normal speed could not switch
        // sounds on again. The comparison is exact: 0.5 and 2.0 both mute. Sounds already running
        // are not stopped here.
        soundsOn_ = evento.leer<double>(EventoTurno::EscalaTiempo::escala) == 1.0;
        return;
    }
    if (!soundsOn_) return;

    // 2. The event's gate.
    if (!pasarLimitador(evento, now)) return;

    // The pitch factor of the sounds that use it.
    const float f = evento.peso();
    // The two exempt kinds do not use the factor. A stop in particular must get through, or the
    // ball's looping copy would go on sounding. Zero is refused here, although playable() would
    // accept it.
    if (tipo != KIND_ROOM_USER && tipo != KIND_STOPPED && (!std::isfinite(f) || f <= 0.0f)) return;
    switch (tipo) {
    case EV_CHOQUE_BOLAS: choqueBolas(evento, f); return;
    case EV_CHOQUE_BANDA: choqueBanda(evento, f); return;
    case EV_BOLA_EMBOCADA: bolaEmbocada(evento, f); return;
    case EV_BOTE_TAPETE: boteSuperficie(evento, f, CLOTH_SCALE); return;
    case EV_BOTE_SUPERFICIE: boteSuperficie(evento, f, SURFACE_SCALE); return;
    case EV_GOLPE_TACO: golpeTaco(evento, f); return;
    case KIND_ROOM_USER: usuarioSala(evento); return;
    case KIND_ROLLING: rodarBola(evento, f); return;
    case KIND_STOPPED: bolaParada(evento); return;
    default: return;
    }
}

// Decides whether an event may sound and uses up its gate. Kinds without a gate, such as rolling
// and stopping, always pass.
bool ControlSonido::pasarLimitador(const EventoTurno& evento, std::uint32_t now) {
    LimitadorSonido* gate = nullptr;
    switch (evento.tipo()) {
    case EV_CHOQUE_BOLAS: {
        // Group 0 shares its gate with pocketed balls, so either one can hold back the other.
        // Groups of 2 or more have a gate of their own, and group 1 passes ungated.
        const int grupo = evento.leer<std::uint8_t>(EventoTurno::ChoqueBolas::marcaCluster);
        if (grupo == 0) gate = &limitadores.choqueOEmbocada;
        else if (grupo >= 2) gate = &limitadores.choqueFuerte;
        break;
    }
    case EV_BOLA_EMBOCADA: gate = &limitadores.choqueOEmbocada; break;
    case EV_CHOQUE_BANDA: gate = &limitadores.banda; break;
    case EV_BOTE_TAPETE: gate = &limitadores.boteTapete; break;
    case EV_GOLPE_TACO: gate = &limitadores.golpeTaco; break;
    case EV_BOTE_SUPERFICIE: gate = &limitadores.boteSuperficie; break;
    default: break;
    }
    if (gate == nullptr) return true;
    // An open gate lets one event through and closes at once; `ultimo` records when. Nothing in
    // this method opens it again.
    if (!gate->permitido) return false;
    gate->permitido = false;
    gate->ultimo = now;
    return true;
}

void ControlSonido::choqueBolas(const EventoTurno& evento, float f) {
    using C = EventoTurno::ChoqueBolas;
    const double v = evento.leer<double>(C::energia);
    const Posicion punto = readPosition(evento, C::puntoMedio);
    if (!usable(v) || !finite(punto)) return;
    // An energy of 1 gives ln(6) * 27, about 48.4; an energy of 0 gives 0.
    const double nivel = loudness(v) * BALL_HIT_SCALE;
    const int grupo = evento.leer<std::uint8_t>(C::marcaCluster);
    if (grupo >= BREAK_GROUP) {
        rotura(nivel, f, punto);
        return;
    }

    // The largest level not above the group size; level 1 when none above 1 qualifies.
    int clave = 1;
    // upper_bound finds the first level above the group, so the one before it is the match. With
    // levels 1, 2 and 4, a group of 3 finds 4 and steps back to 2. A group of 0 finds the first
    // level and keeps key 1.
    auto encima = ballHits_.upper_bound(grupo);
    if (encima != ballHits_.begin()) clave = std::max(std::prev(encima)->first, 1);
    const auto lista = ballHits_.find(clave);
    if (lista == ballHits_.end() || lista->second.copias.empty()) return;
    ListaGolpes& golpes = lista->second;
    golpes.indice %= golpes.copias.size();
    // Soft hits sound slightly lower: the factor is 0.98 up to an energy of 0.05 and reaches 1.0
    // at 0.2.
    const double pitch = f * std::clamp((v - 0.05) * 0.02 / 0.15 + 0.98, 0.98, 1.0);
    // Taking the copies in turn lets earlier hits ring on until their copy comes round again.
    reiniciar(*golpes.copias[golpes.indice], punto, static_cast<float>(pitch), static_cast<float>(nivel));
    golpes.indice = (golpes.indice + 1) % golpes.copias.size();
}

// Mixes the three layers by loudness L. At L = 30, a is 0.5, b is 0 and c is capped at 1.05, so
// the gains are 12, about 79.3 and 0. The third layer is heard only below L = 15; at L = 6 its
// gain is 3.6. All three stop first, so that layers of two breaks never mix.
void ControlSonido::rotura(double L, float f, const Posicion& punto) {
    for (auto& sonido : breakSounds_) sonido->stop();
    const double a = std::clamp(L / 60.0, 0.2, 1.0);
    const double b = std::clamp(1.0 - L / 15.0, 0.0, 1.0);
    const double c = std::clamp((L - 5.0) * 0.1 / 10.0 + 0.95, 0.95, 1.05);
    const float grave = f * 0.94f;
    tocar(*breakSounds_[0], punto, grave, L * 0.8 * a);
    tocar(*breakSounds_[1], punto, f * c, (0.7 - (a - 0.2) * 0.3 / 0.8) * 4.5 * L);
    tocar(*breakSounds_[2], punto, grave, b * L);
}

void ControlSonido::choqueBanda(const EventoTurno& evento, float f) {
    using B = EventoTurno::ChoqueBanda;
    const double v = evento.leer<double>(B::energia);
    const Posicion posicion = readPosition(evento, B::posicion);
    if (!usable(v) || !finite(posicion)) return;
    const double L = loudness(v) * CUSHION_SCALE;

    // Tested before the cushion's own sound, so a jaw hit ignores that handle. The inner copies
    // rotate with their own index.
    if (evento.leer<std::uint8_t>(B::esJaw) != 0) {
        if (cushionInner_.empty()) return;
        innerIndex_ %= cushionInner_.size();
        reiniciar(*cushionInner_[innerIndex_], posicion, f, static_cast<float>(L));
        innerIndex_ = (innerIndex_ + 1) % cushionInner_.size();
        return;
    }
    if (const std::uint32_t handle = evento.leer<std::uint32_t>(B::sonido); handle != 0) {
        // The cushion chose its own sound: that one, or nothing when it is gone.
        if (const std::shared_ptr<EventoSonido> propio = sonidoDeHandle(handle))
            reiniciar(*propio, posicion, f, static_cast<float>(L));
        return;
    }
    if (cushionLow_.empty() || cushionHigh_.empty()) return;
    // Both sets are driven by one index. The high set wraps at its own size, so the two need not
    // be equally long.
    const std::size_t i = cushionIndex_ % cushionLow_.size();
    EventoSonido& bajo = *cushionLow_[i];
    EventoSonido& alto = *cushionHigh_[i % cushionHigh_.size()];
    bajo.stop();
    alto.stop();
    const float energia = static_cast<float>(v);
    // The curves take the raw energy, not the loudness L. They set the balance between the low and
    // high sound, while L and the multiplier scale both.
    tocar(bajo, posicion, f, cushionMultiplier * curveLevel(cushionLowCurve, energia) * L);
    tocar(alto, posicion, f, cushionMultiplier * curveLevel(cushionHighCurve, energia) * L);
    cushionIndex_ = (i + 1) % cushionLow_.size();
}

void ControlSonido::bolaEmbocada(const EventoTurno& evento, float f) {
    using P = EventoTurno::BolaEmbocada;
    const Posicion posicion = readPosition(evento, P::posicion);
    if (!finite(posicion)) return;
    // The pocket's sound plays over itself: several balls may drop in quick succession.
    if (const std::shared_ptr<EventoSonido> sonido = sonidoDeHandle(evento.leer<std::uint32_t>(P::sonido)))
        engine_.playEvent(*sonido, posicion, f, POCKET_GAIN);
}

// Serves cloth and hard surfaces, which differ only in `escala`: an energy of 1 gives a gain of
// about 9.0 on cloth and 37.6 on a surface. A handle that finds no sound means silence.
void ControlSonido::boteSuperficie(const EventoTurno& evento, float f, double escala) {
    using B = EventoTurno::Bote;
    const double v = evento.leer<double>(B::energia);
    const Posicion posicion = readPosition(evento, B::posicion);
    if (!usable(v) || !finite(posicion)) return;
    const std::shared_ptr<EventoSonido> sonido = sonidoDeHandle(evento.leer<std::uint32_t>(B::sonido));
    if (!sonido) return;
    // Takes the event's own time, not the `now` that the gates record.
    sonido->lastPlayTime = evento.tiempo();
    reiniciar(*sonido, posicion, f, static_cast<float>(loudness(v) * escala));
}

// Picks the cue sound by priority: a hard tip first, then a set flag for the miscue, each a single
// sound. Otherwise three layers are mixed: slow, normal and offset, weighted by the speed v and
// the distance d of the hit from the centre.
void ControlSonido::golpeTaco(const EventoTurno& evento, float f) {
    using G = EventoTurno::GolpeTaco;
    const double h = evento.leer<double>(G::desvioX);
    const double t = evento.leer<double>(G::desvioY);
    const double v = evento.leer<double>(G::velocidad);
    const Posicion posicion = readPosition(evento, G::posicion);
    if (!usable(v) || !std::isfinite(h) || !std::isfinite(t) || !finite(posicion)) return;

    if (evento.leer<std::uint8_t>(G::puntaDura) != 0) {
        reiniciar(*strokeSounds_[STROKE_PHENOLIC], posicion, f, static_cast<float>(v));
        return;
    }
    if (evento.leer<std::uint8_t>(G::banderas) != 0) {
        reiniciar(*strokeSounds_[STROKE_MISCUE], posicion, f, static_cast<float>(1.5 * v));
        return;
    }

    const double d = std::sqrt(h * h + t * t);
    const bool bajo = t < 0.0;
    int normal = STROKE_NORMAL;
    int desviado = STROKE_OFFSET;
    double nivelDesviado = 0.0;
    double nivelNormal = 1.0;
    // Only the one bit counts, so 2, 3 and 6 all select the snooker pair.
    if ((evento.leer<std::uint8_t>(G::familia) & SNOOKER_CUE) != 0) {
        normal = STROKE_SNOOKER_NORMAL;
        desviado = STROKE_SNOOKER_OFFSET;
        const double k = bajo ? 0.5 : 0.6;
        // The offset layer grows linearly with d, up to a cap that rises with speed. At v = 2.25
        // the cap is 0.25; with d = 0.3 and t not negative, k is 0.6 and the level is 0.125.
        const double tope = 0.5 * ramp(v, 0.5, 0.0, 4.0, 1.0);
        nivelDesviado = std::clamp(tope * d / k, 0.0, tope);
        // The normal layer gives way as the offset grows. For the same stroke m is 0.5 * 1.5 =
        // 0.75, so the level is 1 - 0.25 * 0.5 = 0.875.
        const double m = 0.5 * ramp(v, 0.5, 2.0, 4.0, 1.0);
        nivelNormal = std::clamp(1.0 + (m - 1.0) * d / k, std::min(m, 1.0), std::max(m, 1.0));
    } else {
        const double k = bajo ? 0.2 : 0.15;
        const double q = k * ramp(v, 0.5, 0.0, 3.0, 1.0);
        // Up to d = 0.3 the offset layer is silent here, and from 0.5 it is at its full q. At v =
        // 1.75 with t not negative, q is 0.075, so d = 0.4 gives 0.0375.
        nivelDesviado = std::clamp(q * (d - 0.3) / 0.2, 0.0, q);
        const double m = (bajo ? 0.8 : 0.85) * ramp(v, 0.5, 1.25, 3.0, 1.0);
        // m can exceed 1: at v = 0.5 it is 0.85 * 1.25 = 1.0625 when t is not negative. The bounds
        // are therefore sorted before clamping.
        nivelNormal = std::clamp(1.0 + (m - 1.0) * (d - 0.3) / 0.2, std::min(m, 1.0), std::max(m, 1.0));
    }
    // Fades from the slow to the normal stroke. At v = 0.75, r is 0.5 and with a normal level of 1
    // the gains are 30 and 22.5. From 1.5 on the slow layer's gain is 0. The offset layer keeps a
    // tenth of its weight even at r = 0.
    const double r = ramp(v, 0.0, 0.0, 1.5, 1.0);
    EventoSonido& lento = *strokeSounds_[STROKE_SLOW];
    EventoSonido& medio = *strokeSounds_[normal];
    EventoSonido& lado = *strokeSounds_[desviado];
    lento.stop();
    medio.stop();
    lado.stop();
    tocar(lento, posicion, f, 80.0 * v * nivelNormal * (1.0 - r));
    tocar(medio, posicion, f, 60.0 * v * nivelNormal * r);
    tocar(lado, posicion, f, 80.0 * v * nivelDesviado * (0.9 * r + 0.1));
}

void ControlSonido::usuarioSala(const EventoTurno& evento) {
    using S = EventoTurno::EventoSala;
    // Only an event with value 0 and its flag set can notify. The callback then decides by user;
    // while none is installed there is no sound.
    if (evento.leer<std::int32_t>(S::valor) != 0 || evento.leer<std::uint8_t>(S::bandera) == 0) return;
    if (!avisoUsuario_ || !avisoUsuario_(evento.leer<std::int32_t>(S::usuario))) return;
    reiniciar(*notification_, std::nullopt, 1.0f, 1.0f);
}

void ControlSonido::rodarBola(const EventoTurno& evento, float f) {
    using R = EventoTurno::RodarBola;
    const std::int32_t bola = evento.leer<std::int32_t>(R::bola);
    const double v = evento.leer<double>(R::velocidad);
    const Posicion posicion = readPosition(evento, R::posicion);
    // NO_BALL marks a free copy, so an event carrying it would match free entries in the search
    // below.
    if (bola == NO_BALL || !usable(v) || !finite(posicion)) return;
    const float gain = static_cast<float>(5.0 * v);
    // Faster balls sound higher: factor 1.0 up to a speed of 1, 1.1 at 1.5, and 1.2 from 2 on.
    const float pitch = static_cast<float>(f * std::clamp((v - 1.0) * 0.2 + 1.0, 1.0, 1.2));
    if (!playable(gain) || !playable(pitch)) return;

    for (std::size_t i = 0; i < rolling_.size(); ++i) {
        if (rollingBall_[i] != bola) continue;
        EventoSonido& copia = *rolling_[i];
        // The copy is already looping, so it is only moved and retuned; starting it again at each
        // event would break the continuous sound.
        copia.moveTo(posicion);
        copia.setGainFactor(PLAY_FACTOR, gain);
        copia.setPitch(pitch);
        return;
    }
    // The ball's first rolling event: the first free copy, looping (none free: silence).
    for (std::size_t i = 0; i < rolling_.size(); ++i) {
        if (rollingBall_[i] != NO_BALL) continue;
        EventoSonido& copia = *rolling_[i];
        copia.loop = true;
        engine_.playEvent(copia, posicion, pitch, gain);
        // The claim holds until bolaParada() frees it or the rolling sounds are replaced or
        // cleared.
        rollingBall_[i] = bola;
        return;
    }
}

void ControlSonido::bolaParada(const EventoTurno& evento) {
    const std::int32_t bola = evento.leer<std::int32_t>(EventoTurno::RodarBola::bola);
    // Without this test the search would match a free copy.
    if (bola == NO_BALL) return;
    for (std::size_t i = 0; i < rolling_.size(); ++i) {
        if (rollingBall_[i] != bola) continue;
        rolling_[i]->stop();
        // Makes the copy available to the next ball that starts rolling. A stop for a ball that
        // holds no copy changes nothing.
        rollingBall_[i] = NO_BALL;
        return;
    }
}

// Turns a failed sound start into a diagnostic line and false, so that the caller can carry on
// without sound. Exceptions not derived from std::exception pass through.
bool startProgramSound() {
    try {
        soundSystem();
        return true;
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Sound disabled: ") + std::string(error.what()));
        return false;
    }
}

// Passes no clock, so the controller takes the program's. `volumenes` must hold
// NUM_VOLUMENES_SONIDO values.
std::unique_ptr<ControlSonido_interface> createSoundController(float* volumenes) {
    return std::make_unique<ControlSonido>(volumenes);
}
