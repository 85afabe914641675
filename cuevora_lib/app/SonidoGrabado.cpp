/*
 * Records sound requests instead of playing them, and routes the program to whichever engine is
 * installed. Requests reach the engine through shellSoundSystem, which falls back to a recorder
 * while none is installed. Both recorders append to bounded lists under their own mutex and hand
 * out copies, so readers never hold a reference into a list that another thread may change. The
 * mutexes are not recursive, so a method must release its lock before calling a helper that takes
 * it.
 */
#include "app/SonidoGrabado.h"

#include "foundation/DefinicionSonido.h"

#include <algorithm>
#include <atomic>

namespace {

// Drops the oldest half in one go when the list is full, so the shifting cost is not paid on every
// call. With a limit of 4096, the 4097th entry removes 2048 and leaves 2049. The caller must hold
// the list's lock.
template <class T>
void anotarAcotado(std::vector<T>& lista, T entrada, std::size_t limite) {
    if (lista.size() >= limite) lista.erase(lista.begin(), lista.begin() + static_cast<std::ptrdiff_t>(limite / 2));
    lista.push_back(std::move(entrada));
}

// Built on first use, so it does not depend on the initialisation order of other files' globals.
SoundSystemGrabador& sustituto() {
    static SoundSystemGrabador motor;
    return motor;
}

std::atomic<SoundSystem_interface*> instalado{nullptr};

}  // namespace

SoundSystem_interface& shellSoundSystem() {
    SoundSystem_interface* motor = instalado.load();
    return motor ? *motor : sustituto();
}

void installSoundSystem(SoundSystem_interface* engine) {
    instalado.store(engine);
    // Game elements below the shell (the table's surfaces) set gains through the engine too.
    instalarAjusteGanancia([](EventoSonido& sonido, const std::string& nombre, float valor) {
        shellSoundSystem().setGainFactor(sonido, nombre, valor);
    });
}

std::shared_ptr<EventoSonido> SoundSystemGrabador::loadSoundEvent(const std::wstring& path, bool streamed,
                                                                  float referenceDistance, bool noAttenuation) {
    // Every load makes its own block, so loading one path twice gives two distinct sounds.
    auto bloque = std::make_shared<std::wstring>(path);
    {
        std::lock_guard<std::mutex> lock(cerrojo_);
        // Keeping a reference here stops the address from being reused after the caller drops the
        // sound; rutaDe relies on that to tell sounds apart.
        sonidos_.push_back(bloque);
    }
    anotar({"load", path, streamed, referenceDistance, noAttenuation, {}, 0.0f});
    // The sound is only ever named, never used as a sound: the pointer shares the block's life.
    return std::shared_ptr<EventoSonido>(bloque, reinterpret_cast<EventoSonido*>(bloque.get()));
}

void SoundSystemGrabador::setGainFactor(EventoSonido& sonido, const std::string& name, float value) {
    // rutaDe has released the lock by the time anotar takes it.
    anotar({"gain", rutaDe(sonido), false, 0.0f, false, name, value});
}

void SoundSystemGrabador::playEvent(EventoSonido& sonido, float gain) {
    anotar({"play", rutaDe(sonido), false, 0.0f, false, {}, gain});
}

// False for a sound this recorder did not load, and for one loaded with an empty path.
bool SoundSystemGrabador::hasSource(const EventoSonido& sonido) { return !rutaDe(sonido).empty(); }

bool SoundSystemGrabador::isPlaying(const EventoSonido& sonido) {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return std::find(sonando_.begin(), sonando_.end(), &sonido) != sonando_.end();
}

void SoundSystemGrabador::playAt(EventoSonido& sonido, const std::array<float, 3>& position, float gain,
                                 float referenceDistance, bool muffled) {
    Llamada llamada{"playAt", rutaDe(sonido), false, referenceDistance, false, {}, gain};
    llamada.posicion = position;
    llamada.apagado = muffled;
    anotar(std::move(llamada));
}

void SoundSystemGrabador::marcarSonando(const EventoSonido& sonido, bool sonando) {
    std::lock_guard<std::mutex> lock(cerrojo_);
    // Erasing first keeps at most one entry per sound, however often it is marked as playing.
    std::erase(sonando_, &sonido);
    if (sonando) sonando_.push_back(&sonido);
}

std::vector<SoundSystemGrabador::Llamada> SoundSystemGrabador::llamadas() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return llamadas_;
}

void SoundSystemGrabador::anotar(Llamada llamada) {
    std::lock_guard<std::mutex> lock(cerrojo_);
    anotarAcotado(llamadas_, std::move(llamada), limite);
}

// Finds the sound by comparing addresses, without ever dereferencing it as an EventoSonido. An
// unknown sound gives an empty path.
std::wstring SoundSystemGrabador::rutaDe(const EventoSonido& sonido) const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    for (const auto& bloque : sonidos_)
        if (reinterpret_cast<const EventoSonido*>(bloque.get()) == &sonido) return *bloque;
    return {};
}

// Played events have their own list and limit, so they do not push out the named calls.
void ControlSonidoGrabador::playEventSound(const EventoTurno& evento, std::uint32_t t) {
    std::lock_guard<std::mutex> lock(cerrojo_);
    anotarAcotado(reproducciones_, Reproduccion{evento, t}, limite);
}

// `volumenes` must point to at least NUM_VOLUMENES_SONIDO floats.
void ControlSonidoGrabador::applyVolumes(const float* volumenes) {
    {
        std::lock_guard<std::mutex> lock(cerrojo_);
        std::copy(volumenes, volumenes + NUM_VOLUMENES_SONIDO, volumenes_.begin());
    }
    // Noted after the values are stored, so whoever sees the name in the list finds volumes at
    // least that recent.
    anotar("applyVolumes");
}

void ControlSonidoGrabador::setBallHitSounds(const std::string& ruta, int copias, int nivel) {
    {
        std::lock_guard<std::mutex> lock(cerrojo_);
        // A second call for the same level replaces its list; other levels stay.
        golpesBolas_[nivel] = {ruta, copias};
    }
    anotar("setBallHitSounds");
}
void ControlSonidoGrabador::setRollingSounds(const std::string& ruta, int copias) {
    {
        std::lock_guard<std::mutex> lock(cerrojo_);
        rodadura_ = {ruta, copias};
    }
    anotar("setRollingSounds");
}
void ControlSonidoGrabador::clearBallSounds() {
    {
        std::lock_guard<std::mutex> lock(cerrojo_);
        golpesBolas_.clear();
        rodadura_ = {};
    }
    anotar("clearBallSounds");
}
void ControlSonidoGrabador::stopCurrentSpeech() { anotar("stopCurrentSpeech"); }
void ControlSonidoGrabador::fadeOutMusic(std::uint32_t) { anotar("fadeOutMusic"); }
std::map<int, ControlSonidoGrabador::ListaSonido> ControlSonidoGrabador::golpesBolas() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return golpesBolas_;
}
ControlSonidoGrabador::ListaSonido ControlSonidoGrabador::rodadura() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return rodadura_;
}
void ControlSonidoGrabador::setCushionResponse(float, const std::array<float, 4>&, const std::array<float, 4>&) {
    anotar("setCushionResponse");
}
void ControlSonidoGrabador::startMenuMusic() { anotar("startMenuMusic"); }
void ControlSonidoGrabador::playSpeechNick(std::int32_t jugador) {
    // The temporary string lives until the call ends, and anotar copies it. Player 2 is kept as
    // "playSpeechNick(2)".
    anotar(("playSpeechNick(" + std::to_string(jugador) + ")").c_str());
}
void ControlSonidoGrabador::stopMenuMusic() { anotar("stopMenuMusic"); }
void ControlSonidoGrabador::startLoadingMusic() { anotar("startLoadingMusic"); }
void ControlSonidoGrabador::stopLoadingMusic() { anotar("stopLoadingMusic"); }

void ControlSonidoGrabador::anotar(const char* llamada) {
    std::lock_guard<std::mutex> lock(cerrojo_);
    anotarAcotado(llamadas_, std::string(llamada), limite);
}

std::vector<std::string> ControlSonidoGrabador::llamadas() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return llamadas_;
}

std::array<float, NUM_VOLUMENES_SONIDO> ControlSonidoGrabador::volumenes() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return volumenes_;
}

std::vector<ControlSonidoGrabador::Reproduccion> ControlSonidoGrabador::reproducciones() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return reproducciones_;
}

void ControlSonidoGrabador::setMenuMusicLevel(const std::string& ganancia, float nivel) {
    // The base class is called before the lock is taken. This call is not added to llamadas();
    // only the last factor name is kept here.
    ControlSonido_interface::setMenuMusicLevel(ganancia, nivel);
    std::lock_guard<std::mutex> lock(cerrojo_);
    gananciaMusicaMenu_ = ganancia;
}

std::string ControlSonidoGrabador::gananciaMusicaMenu() const {
    std::lock_guard<std::mutex> lock(cerrojo_);
    return gananciaMusicaMenu_;
}
