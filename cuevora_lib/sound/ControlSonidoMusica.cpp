// The controller's music and fades: the fade records that a thread of its own advances every
// 50 ms (100 ms while none runs), the shuffled menu playlist with a cross-fade into the next
// track shortly before one ends, and the looping loading music. Locks: the music lock, then the
// fade lock; apply and end callables run on the fade thread under the fade lock.
#include "sound/ControlSonido.h"

#include "foundation/RegistroPrograma.h"
#include "sound/SoundSystem.h"

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/CRand.h"
#include "platform/Clock.h"
#include "platform/ThreadNames.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <utility>

namespace {

// Gain factors of the music.
const std::string FADE_FACTOR = "animated-fade";
const std::string INITIAL_FACTOR = "ini";
const std::string UNNAMED_FACTOR;
constexpr float MUSIC_INITIAL_LEVEL = 0.5f;

// Fade lengths (ms).
constexpr std::uint32_t MENU_TRACK_FADE_IN = 400;
constexpr std::uint32_t MENU_TRACK_FADE_OUT = 2000;
constexpr std::uint32_t LOADING_FADE_IN = 500;
constexpr std::uint32_t LOADING_FADE_OUT = 4000;
constexpr float LOADING_FADE_OUT_A = 1.17f;
constexpr float LOADING_FADE_OUT_B = 5.0f;
// Music is heard the same everywhere.
constexpr float MUSIC_DISTANCE = 1.0f;
// Swaps per track when the playlist is shuffled.
constexpr std::size_t SHUFFLE_SWAPS_PER_TRACK = 4;

bool nothing(float) { return true; }

class RelojPrograma : public RelojSonido {
public:
    std::uint32_t ahora() override { return static_cast<std::uint32_t>(platform::programClockMs()); }
    void dormir(std::uint32_t ms) override {
        std::unique_lock<std::mutex> lock(cerrojo_);
        senal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return despierto_; });
    }
    void despertar() override {
        {
            std::lock_guard<std::mutex> lock(cerrojo_);
            despierto_ = true;
        }
        senal_.notify_all();
    }

private:
    std::mutex cerrojo_;
    std::condition_variable senal_;
    bool despierto_ = false;
};

// The live controllers, so that the exit hook can stop their fade threads.
struct Controladores {
    std::mutex cerrojo;
    std::vector<ControlSonido*> vivos;
    bool cerrado = false;
};

Controladores& controladores() {
    static Controladores* const todos = new Controladores;  // outlives every static
    return *todos;
}

}  // namespace

std::shared_ptr<RelojSonido> relojPrograma() { return std::make_shared<RelojPrograma>(); }

void stopFadeThreads() {
    // Under the list's lock, so that no controller goes away meanwhile (a fade thread never
    // takes this lock).
    Controladores& todos = controladores();
    std::lock_guard<std::mutex> lock(todos.cerrojo);
    todos.cerrado = true;
    for (ControlSonido* control : todos.vivos) control->stopFadeThread();
}

ControlSonido::~ControlSonido() {
    cerrar();
    {
        Controladores& todos = controladores();
        std::lock_guard<std::mutex> lock(todos.cerrojo);
        std::erase(todos.vivos, this);
    }
    stopFadeThread();
    std::lock_guard<std::mutex> lock(musicLock_);
    currentTrack.reset();
    fadingOutTrack.reset();
}

void ControlSonido::arrancarHiloFundido() {
    Controladores& todos = controladores();
    std::lock_guard<std::mutex> lock(todos.cerrojo);
    // After the exit hook no thread starts: OpenAL is going away.
    if (todos.cerrado) return;
    todos.vivos.push_back(this);
    fadeThread_ = std::thread([this] { fadeThreadLoop(); });
}

void ControlSonido::stopFadeThread() {
    std::lock_guard<std::mutex> lock(stopLock_);
    stopping_ = true;
    reloj_->despertar();
    if (!fadeThread_.joinable()) return;
    if (fadeThread_.get_id() == std::this_thread::get_id()) fadeThread_.detach();
    else fadeThread_.join();
    // Fades stop where they are: nothing advances them any more.
    std::lock_guard<std::mutex> fades(fadeLock_);
    fades_.clear();
}

void ControlSonido::prepararMusica() {
    // 1-2. The menu tracks, shuffled once: 4 × N swaps of two positions drawn from the C generator.
    std::vector<std::wstring> pistas;
    listFolderW(L"ogs", false, false, {}, pistas, MENU_MUSIC_FOLDER);
    const std::size_t n = pistas.size();
    for (std::size_t i = 0; n > 0 && i < SHUFFLE_SWAPS_PER_TRACK * n; ++i) {
        const std::size_t a = static_cast<std::size_t>(platform::rand15()) % n;
        const std::size_t b = static_cast<std::size_t>(platform::rand15()) % n;
        std::swap(pistas[a], pistas[b]);
    }
    {
        std::lock_guard<std::mutex> lock(musicLock_);
        playlist_ = std::move(pistas);
        playlistIndex_ = 0;
    }

    // 3. The loading music: a looping stream heard the same everywhere.
    engine_.loadSoundEvent(loadingMusic_, LOADING_MUSIC_FILE, true, MUSIC_DISTANCE, true);
    loadingMusic_->loop = true;
    loadingMusic_->setGainFactor(INITIAL_FACTOR, MUSIC_INITIAL_LEVEL);
    loadingMusic_->setGainFactor(UNNAMED_FACTOR, volumenes_[MUSIC_MENU]);
}

std::vector<std::wstring> ControlSonido::menuPlaylist() const {
    std::lock_guard<std::mutex> lock(musicLock_);
    return playlist_;
}

std::size_t ControlSonido::menuPlaylistIndex() const {
    std::lock_guard<std::mutex> lock(musicLock_);
    return playlistIndex_;
}

std::size_t ControlSonido::runningFades() const {
    std::lock_guard<std::mutex> lock(fadeLock_);
    return fades_.size();
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ControlSonido::fadeTimes() const {
    std::lock_guard<std::mutex> lock(fadeLock_);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tiempos;
    for (const Fundido& fundido : fades_) tiempos.emplace_back(fundido.inicio, fundido.duracion);
    return tiempos;
}

std::shared_ptr<EventoSonido> ControlSonido::nextMenuTrack() {
    // Under the music lock. A track that does not load leaves the playlist: it never would.
    while (!playlist_.empty()) {
        playlistIndex_ %= playlist_.size();
        const std::wstring ruta = playlist_[playlistIndex_];
        std::shared_ptr<EventoSonido> pista;
        try {
            engine_.loadSoundEvent(pista, ruta, true, MUSIC_DISTANCE, true);
        } catch (const std::exception& error) {
            anotarDiagnostico(std::string("Menu track ") + wideToUtf8(ruta) + " left out: " + std::string(error.what()));
            playlist_.erase(playlist_.begin() + static_cast<std::ptrdiff_t>(playlistIndex_));
            continue;
        }
        playlistIndex_ = (playlistIndex_ + 1) % playlist_.size();
        pista->loop = false;
        pista->setGainFactor(INITIAL_FACTOR, MUSIC_INITIAL_LEVEL);
        pista->setGainFactor(UNNAMED_FACTOR, volumenes_[MUSIC_MENU]);
        pista->moveTo({0.0f, 0.0f, 0.0f});
        return pista;
    }
    return nullptr;
}

void ControlSonido::registrarFundido(Fundido fundido) {
    // Under the fade lock.
    fundido.inicio = reloj_->ahora();
    fundido.alEmpezar(0.0f);
    fades_.push_back(std::move(fundido));
}

void ControlSonido::fadeIn(const std::shared_ptr<EventoSonido>& evento, std::uint32_t ms, EasingCurve curva) {
    if (!evento) return;
    // The start is made under the fade lock too, so that it never meets a fade step that is
    // still changing the same sound's factors.
    std::lock_guard<std::mutex> lock(fadeLock_);
    evento->setGainFactor(FADE_FACTOR, 0.0f);
    engine_.playEvent(*evento, std::nullopt, 1.0f, 1.0f);
    registrarFundido({std::move(curva), 0, ms,
                      [evento](float y) {
                          evento->setGainFactor(FADE_FACTOR, y);
                          return true;
                      },
                      nothing, nothing});
}

void ControlSonido::fadeOut(const std::shared_ptr<EventoSonido>& evento, std::uint32_t ms, EasingCurve curva) {
    if (!evento) return;
    std::lock_guard<std::mutex> lock(fadeLock_);
    registrarFundido({std::move(curva), 0, ms,
                      [evento](float y) {
                          if (y < 1.0f) {
                              evento->setGainFactor(FADE_FACTOR, 1.0f - y);
                          } else {
                              evento->stop();
                              evento->setGainFactor(FADE_FACTOR, 1.0f);
                          }
                          return true;
                      },
                      nothing, nothing});
}

bool ControlSonido::sonando(EventoSonido& sonido) {
    if (!sonido.hasSource()) return false;
    // A stream plays until it is stopped or runs out; a whole sound while its source plays.
    if (sonido.isStreamed()) return sonido.isActive();
    ALint estado = 0;
    alGetSourcei(sonido.source(), AL_SOURCE_STATE, &estado);
    alGetError();
    return estado == AL_PLAYING;
}

void ControlSonido::startLoadingMusic() {
    if (!loadingMusic_ || sonando(*loadingMusic_)) return;
    loadingMusic_->moveTo({0.0f, 0.0f, 0.0f});
    fadeIn(loadingMusic_, LOADING_FADE_IN, linearEase);
}

void ControlSonido::stopLoadingMusic() {
    if (!loadingMusic_ || !sonando(*loadingMusic_)) return;
    fadeOut(loadingMusic_, LOADING_FADE_OUT, reciprocalEaseOut(LOADING_FADE_OUT_A, LOADING_FADE_OUT_B));
}

void ControlSonido::startMenuMusic() {
    std::lock_guard<std::mutex> lock(musicLock_);
    menuMusicEnabled = true;
}

void ControlSonido::stopMenuMusic() {
    std::lock_guard<std::mutex> lock(musicLock_);
    menuMusicEnabled = false;
    if (currentTrack && sonando(*currentTrack)) fadeOut(currentTrack, MENU_TRACK_FADE_OUT, linearEase);
}

void ControlSonido::fadeOutMusic(std::uint32_t ms) {
    std::lock_guard<std::mutex> lock(musicLock_);
    if (currentTrack && currentTrack->hasSource() && (sonando(*currentTrack) || currentTrack->loop))
        fadeOut(currentTrack, ms, linearEase);
}

void ControlSonido::setMenuMusicLevel(const std::string& ganancia, float nivel) {
    ControlSonido_interface::setMenuMusicLevel(ganancia, nivel);
    std::lock_guard<std::mutex> lock(musicLock_);
    if (ganancia == UNNAMED_FACTOR) volumenes_[MUSIC_MENU] = nivel;
    // The fade thread changes the same sounds' factors under the fade lock.
    std::lock_guard<std::mutex> fades(fadeLock_);
    for (const std::shared_ptr<EventoSonido>& pista : {currentTrack, fadingOutTrack, loadingMusic_})
        if (pista) pista->setGainFactor(ganancia, nivel);
}

std::uint32_t ControlSonido::fadeThreadStep() {
    const std::uint32_t now = reloj_->ahora();

    // 1. Every fade one step on; those that reached 1 end and go.
    {
        std::lock_guard<std::mutex> lock(fadeLock_);
        for (auto fundido = fades_.begin(); fundido != fades_.end();) {
            const std::uint32_t transcurrido = now - fundido->inicio;
            // A fade of no length is over at once; a curve that answers no number ends it too.
            float y = 1.0f;
            if (fundido->duracion != 0)
                y = fundido->curva(static_cast<float>(transcurrido) / static_cast<float>(fundido->duracion));
            if (!(y < 1.0f)) y = 1.0f;
            fundido->aplicar(y);
            if (y == 1.0f) {
                fundido->alTerminar(1.0f);
                fundido = fades_.erase(fundido);
            } else {
                ++fundido;
            }
        }
    }

    // 2. The menu playlist.
    {
        std::lock_guard<std::mutex> lock(musicLock_);
        if (menuMusicEnabled && (!currentTrack || !sonando(*currentTrack))) {
            currentTrack = nextMenuTrack();
            fadeIn(currentTrack, MENU_TRACK_FADE_IN, linearEase);
        }
        if (fadingOutTrack && !sonando(*fadingOutTrack)) fadingOutTrack.reset();
        if (menuMusicEnabled && currentTrack && sonando(*currentTrack) && !fadingOutTrack) {
            const double resto = currentTrack->remainingTime();
            if (resto < CROSS_FADE_SECONDS) {
                const auto d = static_cast<std::uint32_t>(std::max(resto, 0.0) * 1000.0);
                fadingOutTrack = std::move(currentTrack);
                currentTrack = nextMenuTrack();
                fadeIn(currentTrack, d, linearEase);
                fadeOut(fadingOutTrack, d, linearEase);
            }
        }
    }

    // 3. Short steps while fades run.
    return runningFades() > 0 ? FADE_STEP_MS : IDLE_STEP_MS;
}

void ControlSonido::fadeThreadLoop() {
    platform::setThreadName(platform::currentThreadId(), "SoundFades");
    while (!stopping_) {
        std::uint32_t pausa = IDLE_STEP_MS;
        try {
            pausa = fadeThreadStep();
        } catch (const std::exception& error) {
            anotarDiagnostico(std::string("Sound fades: ") + std::string(error.what()));
        }
        if (stopping_) break;
        reloj_->dormir(pausa);
    }
}
