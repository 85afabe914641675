// The game's sound controller: it turns the billiards events of a match into sound (ball
// against ball and the break, cushions, pockets, table surfaces, cue strikes, rolling balls, a
// player entering the online room) and owns the music: the shuffled menu playlist with its
// cross-fades, the loading music and the fades that a thread of its own advances.
//
// Loudness follows the physics of each event through fixed formulas (the logarithm of the
// impact speed or energy); the player's nine volume settings scale whole groups of sounds.
// Copies of one sound share its buffer and have a source each, so rapid repeats overlap
// without reloading. Rate limiters (the shell's LimitadoresSonido, reopened by the frame step)
// drop bursts of impacts, and a speed-change event silences everything while the simulation
// runs faster or slower than normal.
//
// Threads: events are queued by their producers (EscuchaEventosBillar) and played on the
// Graphics thread only; the fade thread advances fades and keeps the menu music going. Locks:
// the music lock before the fade lock, never the other way round.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ControlSonido_interface.h"
#include "foundation/EasingCurves.h"

class EventoSonido;
class SoundSystem;

/// The clock and the sleep of the fade thread; the program's clock by default, a stepped one
/// in tests.
class RelojSonido {
public:
    virtual ~RelojSonido() = default;
    /// Milliseconds of the program clock (unsigned, wrapping).
    virtual std::uint32_t ahora() = 0;
    /// Sleeps `ms` milliseconds, or less once `despertar` was called.
    virtual void dormir(std::uint32_t ms) = 0;
    /// Ends the current and every later `dormir` at once (the fade thread is stopping).
    virtual void despertar() = 0;
};

/// The program clock, and a sleep that `despertar` cuts short.
std::shared_ptr<RelojSonido> relojPrograma();

/// One running fade: drives one gain factor of one sound along a curve.
struct Fundido {
    EasingCurve curva;                        ///< elapsed fraction x to progress y
    std::uint32_t inicio = 0;                 ///< program clock when registered, ms
    std::uint32_t duracion = 0;               ///< nominal length, ms
    std::function<bool(float)> aplicar;       ///< given y (at most 1) on every step
    std::function<bool(float)> alEmpezar;     ///< given 0 once, when registered
    std::function<bool(float)> alTerminar;    ///< given 1 once, when y reaches 1
};

class ControlSonido : public ControlSonido_interface {
public:
    /// The nine volumes, by their place in the settings.
    enum Volumen { BALLS, TABLE, CUE, AMBIANCE, CROWD, REFEREE, MUSIC_MENU, MUSIC_INGAME, MENU_FX };

    /// Game paths of the controller's own sounds.
    static const std::array<const char*, 3> BREAK_FILES;
    static const std::array<const char*, 7> STROKE_FILES;
    static constexpr const char* CUSHION_LOW_FILE = "..\\data\\sound\\game\\cushion_l.wav";
    static constexpr const char* CUSHION_HIGH_FILE = "..\\data\\sound\\game\\cushion_h.wav";
    static constexpr const char* CUSHION_INNER_FILE = "..\\data\\sound\\game\\banda_int.wav";
    static constexpr const wchar_t* NOTIFY_FILE = L"..\\data\\sound\\ui\\notify_player_enter.wav";
    static constexpr const wchar_t* MENU_MUSIC_FOLDER = L"..\\data\\sound\\ui\\music\\menu";
    static constexpr const wchar_t* LOADING_MUSIC_FILE = L"..\\data\\sound\\ui\\music\\load1.ogs";
    /// Copies in each cushion set.
    static constexpr int CUSHION_COPIES = 4;
    /// A track with less than this left (seconds) cross-fades into the next one.
    static constexpr double CROSS_FADE_SECONDS = 6.0;
    /// Fade-thread pauses: while fades run, and otherwise (ms).
    static constexpr std::uint32_t FADE_STEP_MS = 50;
    static constexpr std::uint32_t IDLE_STEP_MS = 100;

    /// Loads every sound of the controller, prepares the menu playlist and the loading music,
    /// places the listener, applies `volumenes` (NUM_VOLUMENES_SONIDO floats) and starts the
    /// fade thread. A sound file that cannot be loaded throws the engine's error. `reloj`
    /// replaces the program clock and the thread's sleep (tests).
    explicit ControlSonido(const float* volumenes, std::shared_ptr<RelojSonido> reloj = nullptr);
    /// Stops the fade thread and lets go of every sound.
    ~ControlSonido() override;
    ControlSonido(const ControlSonido&) = delete;
    ControlSonido& operator=(const ControlSonido&) = delete;

    // Events.
    void playEventSound(const EventoTurno& evento, std::uint32_t now) override;
    void setBallHitSounds(const std::string& ruta, int copias, int nivel) override;
    void setRollingSounds(const std::string& ruta, int copias) override;
    void clearBallSounds() override;
    void setCushionResponse(float multiplicador, const std::array<float, 4>& bajo,
                            const std::array<float, 4>& alto) override;
    /// Loads the low, high and inner cushion sets (the constructor does).
    void loadCushionSounds();
    void applyVolumes(const float* volumenes) override;

    /// Tells whether the room user `usuario` asked to be announced when entering (the match
    /// engine's room users). Until one is installed nobody is announced.
    using AvisoUsuario = std::function<bool(std::int32_t usuario)>;
    /// Installs the room users' notify flags; Graphics thread, between frames.
    void setAvisoUsuario(AvisoUsuario aviso) { avisoUsuario_ = std::move(aviso); }

    // Music and fades.
    /// Starts `evento` at fade level 0 and fades it in over `ms` along `curva`.
    void fadeIn(const std::shared_ptr<EventoSonido>& evento, std::uint32_t ms, EasingCurve curva);
    /// Fades `evento` out over `ms` along `curva` and stops it at the end.
    void fadeOut(const std::shared_ptr<EventoSonido>& evento, std::uint32_t ms, EasingCurve curva);
    void startLoadingMusic() override;
    void stopLoadingMusic() override;
    /// Loads the next track of the playlist (null when it is empty) and moves the index on.
    std::shared_ptr<EventoSonido> nextMenuTrack();
    /// Sets the menu-music switch under the music lock; the fade thread starts a track.
    void startMenuMusic() override;
    /// Clears the switch and fades the current track out over 2000 ms.
    void stopMenuMusic() override;
    /// Under the music lock: fades the current track out over `ms` when it has a source and
    /// still plays or is set to loop. The menu switch stays as it is.
    void fadeOutMusic(std::uint32_t ms) override;
    /// Under the music lock (then the fade lock): the gain factor `ganancia` of the menu-music
    /// events (the current and the fading-out menu track, the loading music) takes `nivel`,
    /// which is kept as the menu-music level; with the unnamed factor it also becomes the
    /// menu-music volume that later tracks start with.
    void setMenuMusicLevel(const std::string& ganancia, float nivel) override;
    /// Body of the fade thread: steps the fades and the playlist until the controller stops.
    void fadeThreadLoop();
    /// One pass of the fade thread; the pause before the next, in ms.
    std::uint32_t fadeThreadStep();
    /// Ends the fade thread and waits for it; running fades stay where they are. Later calls
    /// do nothing.
    void stopFadeThread();

    /// The music lock (menu switch, playlist index, current and fading-out tracks).
    std::mutex& musicLock() { return musicLock_; }
    /// The menu switch and the tracks; read and written under musicLock.
    bool menuMusicEnabled = false;
    std::shared_ptr<EventoSonido> currentTrack;
    std::shared_ptr<EventoSonido> fadingOutTrack;

    // What tests and the renderer read back.
    const std::array<std::shared_ptr<EventoSonido>, 3>& breakSounds() const { return breakSounds_; }
    const std::map<int, std::shared_ptr<EventoSonido>>& strokeSounds() const { return strokeSounds_; }
    const std::vector<std::shared_ptr<EventoSonido>>& cushionLowCopies() const { return cushionLow_; }
    const std::vector<std::shared_ptr<EventoSonido>>& cushionHighCopies() const { return cushionHigh_; }
    const std::vector<std::shared_ptr<EventoSonido>>& cushionInnerCopies() const { return cushionInner_; }
    const std::shared_ptr<EventoSonido>& notification() const { return notification_; }
    const std::vector<std::shared_ptr<EventoSonido>>& ballHitCopies(int nivel) const;
    const std::vector<std::shared_ptr<EventoSonido>>& rollingCopies() const { return rolling_; }
    /// The rolling copy ball `bola` uses; null when it has none.
    std::shared_ptr<EventoSonido> rollingCopyOf(std::int32_t bola) const;
    const std::shared_ptr<EventoSonido>& loadingMusic() const { return loadingMusic_; }
    /// The playlist (full paths, shuffled) and the index of the next track.
    std::vector<std::wstring> menuPlaylist() const;
    std::size_t menuPlaylistIndex() const;
    /// Fades running now.
    std::size_t runningFades() const;
    /// Start and length (ms) of each running fade, in registration order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fadeTimes() const;
    /// False while a speed-change event has switched the sounds off.
    bool soundsOn() const { return soundsOn_; }

    /// The cushion response: multiplier and the low and high curves (x0, y0, x1, y1).
    float cushionMultiplier = 1.0f;
    std::array<float, 4> cushionLowCurve{0.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> cushionHighCurve{0.0f, 1.0f, 1.0f, 1.0f};

private:
    using Copias = std::vector<std::shared_ptr<EventoSonido>>;
    // The mark of a rolling copy that no ball uses; no ball has this number.
    static constexpr std::int32_t NO_BALL = std::numeric_limits<std::int32_t>::min();
    using Posicion = std::array<float, 3>;

    struct ListaGolpes {
        Copias copias;
        std::size_t indice = 0;
    };

    // Events, one step each.
    bool pasarLimitador(const EventoTurno& evento, std::uint32_t now);
    void choqueBolas(const EventoTurno& evento, float f);
    void rotura(double nivel, float f, const Posicion& punto);
    void choqueBanda(const EventoTurno& evento, float f);
    void bolaEmbocada(const EventoTurno& evento, float f);
    void boteSuperficie(const EventoTurno& evento, float f, double factor);
    void golpeTaco(const EventoTurno& evento, float f);
    void usuarioSala(const EventoTurno& evento);
    void rodarBola(const EventoTurno& evento, float f);
    void bolaParada(const EventoTurno& evento);
    /// Plays `sonido` (not stopped first); nothing when the pitch or gain cannot go to OpenAL.
    void tocar(EventoSonido& sonido, const std::optional<Posicion>& posicion, double pitch, double gain);
    /// Stops `sonido` and plays it from its start; nothing when the pitch or gain cannot go to
    /// OpenAL.
    void reiniciar(EventoSonido& sonido, const std::optional<Posicion>& posicion, float pitch, float gain);
    /// Loads `copias` copies of one game sound sharing the first one's buffer.
    Copias cargarCopias(const std::string& ruta, int copias, float distancia);
    void liberar(Copias& copias);

    // Music.
    void prepararMusica();
    static bool sonando(EventoSonido& sonido);
    void registrarFundido(Fundido fundido);
    void arrancarHiloFundido();

    SoundSystem& engine_;
    std::shared_ptr<RelojSonido> reloj_;
    std::array<float, NUM_VOLUMENES_SONIDO> volumenes_{};
    std::atomic<bool> soundsOn_{true};

    std::array<std::shared_ptr<EventoSonido>, 3> breakSounds_;
    std::map<int, std::shared_ptr<EventoSonido>> strokeSounds_;
    Copias cushionLow_, cushionHigh_, cushionInner_;
    std::size_t cushionIndex_ = 0;
    std::size_t innerIndex_ = 0;
    std::shared_ptr<EventoSonido> notification_;
    std::map<int, ListaGolpes> ballHits_;
    Copias rolling_;
    std::vector<std::int32_t> rollingBall_;  // ball using each rolling copy; NO_BALL when free
    AvisoUsuario avisoUsuario_;

    mutable std::mutex musicLock_;
    std::vector<std::wstring> playlist_;
    std::size_t playlistIndex_ = 0;
    std::shared_ptr<EventoSonido> loadingMusic_;

    mutable std::mutex fadeLock_;
    std::vector<Fundido> fades_;

    std::mutex stopLock_;
    std::atomic<bool> stopping_{false};
    std::thread fadeThread_;
};

/// Starts the process's sound engine, which from then on is the shell's sound system too. False,
/// with the reason on standard error, when it cannot start: the program then runs silent.
bool startProgramSound();

/// The program's sound controller over the process's engine (PiezasPrograma::crearControlSonido).
std::unique_ptr<ControlSonido_interface> createSoundController(float* volumenes);

/// Stops the fade thread of every live controller (the sound engine's exit hook calls it before
/// it ends the streaming thread). Later controllers start no thread.
void stopFadeThreads();
