// The OpenAL engine through which the game programs make every sound. It opens the default
// output device with EFX, turns sound files into playable events (`EventoSonido`), plays and
// releases them, places the listener and routes sources to the venue's reverb slot. Its
// streaming thread refills the ".ogs" streams every 100 ms. When no output device opens, the
// engine is silent: every operation succeeds and nothing is heard.
//
// One engine per process (`soundSystem`), started on first use and never torn down; its
// streaming thread ends at process exit. Sounds are loaded and played from any thread; the
// OpenAL context is current for the whole process. Locks: the list lock (streamed events)
// before the streaming lock (EventoSonido.h), never the other way round.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/EventoSonido.h"

struct AlcCalls;
struct EfxCalls;
struct ReverbProfile;

/// An EFX effect and the auxiliary slot it is loaded into; (0, 0) for none.
struct EffectPair {
    std::uint32_t effect = 0;
    std::uint32_t slot = 0;
    bool operator==(const EffectPair&) const = default;
};

class SoundSystem {
public:
    /// Effect key of game and venue sounds.
    static constexpr int SOUNDS_EFFECT = 0;
    /// Effect key of voices (referee speech, spoken nicknames).
    static constexpr int VOICES_EFFECT = 1;
    /// Auxiliary sends asked of an EFX device.
    static constexpr int REQUESTED_SENDS = 32;
    /// Pause of the streaming thread between refills.
    static constexpr int STREAMING_PERIOD_MS = 100;

    /// An engine that opens its device through `calls` (the real OpenAL calls when null).
    explicit SoundSystem(std::shared_ptr<const AlcCalls> calls = nullptr);
    /// Stops the streaming thread and closes what `init` opened.
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    /// Opens the default device and its context, sets the inverse distance model, creates the
    /// reverb slot when EFX is present and starts the streaming thread. A device that does not
    /// open leaves the engine silent; any later failure throws std::runtime_error with its text
    /// after closing what was opened.
    void init();

    /// Loads the sound file at `path` (a game path) into `result`: ".ogs" streamed, ".ogg",
    /// ".wav" and their enciphered twins (".oggx", ".wavx") whole. `refDist` is the OpenAL
    /// reference distance (metres); `ambient` turns distance attenuation off (roll-off 0,
    /// reference distance 1). With `sharedBuffer` the event plays that buffer. Attaches no
    /// effect. Throws std::runtime_error for bad paths and missing or unsupported files; a
    /// damaged file gives an event without a source.
    void loadSoundEvent(std::shared_ptr<EventoSonido>& result, const std::wstring& path, bool streamed,
                        float refDist, bool ambient, SharedBuffer sharedBuffer = nullptr);
    /// A game or venue sound (UTF-8 path) with distance attenuation and the sounds' reverb.
    void loadSound(std::shared_ptr<EventoSonido>& result, const std::string& path, bool streamed, float refDist,
                   SharedBuffer sharedBuffer = nullptr);
    /// A voice sound, loaded whole with distance attenuation and the voices' reverb.
    void loadVoiceSound(std::shared_ptr<EventoSonido>& result, const std::wstring& path, float refDist,
                        SharedBuffer sharedBuffer = nullptr);
    /// A sound heard without distance attenuation and without reverb.
    void loadAmbientSound(std::shared_ptr<EventoSonido>& result, const std::string& path, bool streamed);

    /// Starts `event` at `position` (metres; the origin when none) with `pitch` and `gain` (its
    /// "reprEvento" factor). 1 when it started, when the engine is silent or the event has no
    /// source; 0 when it is still playing (it is not restarted) or a stream cannot be primed.
    int playEvent(EventoSonido& event, const std::optional<std::array<float, 3>>& position, float pitch,
                  float gain);
    /// Stops the event and frees its source, its stream and, with its last reference, its
    /// buffer; the event has no source afterwards.
    void releaseEvent(EventoSonido& event);
    /// Places the listener: position (metres), then the "at" and "up" vectors.
    void setListener(const std::array<float, 3>& position, const std::array<float, 6>& orientation);
    /// Routes the event's source to the effect's slot (send 0, no filter). Throws "Error
    /// configuring sound efx for source" + the event's name when OpenAL refuses.
    void attachEffect(EventoSonido& event, const EffectPair& effect);
    /// Sends the event's direct path, and its send to the voices' reverb slot, through the
    /// muffling filter (a source heard from behind the listener) or through no filter. Nothing
    /// while silent, without a source or without EFX.
    void setMuffled(EventoSonido& event, bool muffled);
    /// The muffling low-pass filter: full gain below its reference frequency, MUFFLED_GAIN_HF
    /// above it; 0 while silent or without EFX filters.
    std::uint32_t muffleFilter() const { return muffleFilter_; }
    /// High-frequency gain of the muffling filter.
    static constexpr float MUFFLED_GAIN_HF = 0.15f;

    /// Creates an EAX-reverb effect and loads it into `slot`; (0, 0) when silent. Throws
    /// "Error alGenEffects".
    EffectPair createReverbEffect(std::uint32_t slot);
    /// Sets the effect's EAX-reverb parameters from `profile` (a named preset, "ROOM" for an
    /// unknown name, or a custom property set) and loads the effect into its slot. False when
    /// silent or when the slot refuses the effect.
    bool applyReverbPreset(const ReverbProfile& profile, const EffectPair& pair);
    /// Applies `profile` to the game and venue sounds' effect (key SOUNDS_EFFECT).
    bool setSoundsReverb(const ReverbProfile& profile);
    /// Applies `profile` to the voices' effect (key VOICES_EFFECT). Both keys hold one effect, so
    /// the last profile applied is heard on everything.
    bool setVoicesReverb(const ReverbProfile& profile);

    /// Adds a stream to the events the streaming thread refills (it keeps a weak reference).
    void addStreamedEvent(const std::shared_ptr<EventoSonido>& event);
    /// Body of the streaming thread: refills every stream every 100 ms until `stopStreaming`.
    void streamingLoop();
    /// Ends the streaming thread and waits for it; streams are no longer refilled.
    void stopStreaming();
    /// Ends the streaming thread and closes the device, as the process ends: the engine is
    /// silent afterwards, and sounds released later let nothing go through it.
    void shutDown();

    /// False when no device opened: the engine is silent.
    bool deviceOpen() const { return deviceOpen_; }
    /// True when the device has EFX with every required entry point.
    bool efxPresent() const { return efxPresent_; }
    /// Auxiliary sends the device granted; 0 until known.
    int maxAuxiliarySends() const { return maxAuxiliarySends_; }
    /// The effect pairs by key (SOUNDS_EFFECT, VOICES_EFFECT); both hold the one reverb slot.
    /// Set up during start-up; changing a key routes later loads of that kind elsewhere.
    std::map<int, EffectPair>& effects() { return effects_; }
    /// The pair under `key`; (0, 0) when there is none.
    EffectPair effect(int key) const;
    /// Streams restarted by the streaming thread after their source ran dry.
    std::uint32_t underruns() const { return underruns_; }
    /// Streams the streaming thread keeps (some may be gone until its next pass).
    std::size_t streamedEventCount() const;

private:
    struct StreamEntry {
        const EventoSonido* event;
        std::weak_ptr<EventoSonido> reference;
    };

    void closeDevice();
    void lookUpEfx();
    void createMuffleFilter();
    SharedBuffer uploadFile(const std::wstring& path, const std::string& name);
    void refillStream(EventoSonido& event);
    void releaseStream(EventoSonido& event);

    std::shared_ptr<const AlcCalls> calls_;
    std::unique_ptr<EfxCalls> efx_;
    void* device_ = nullptr;
    void* context_ = nullptr;
    bool deviceOpen_ = false;
    bool efxPresent_ = false;
    int maxAuxiliarySends_ = 0;
    std::uint32_t muffleFilter_ = 0;
    std::map<int, EffectPair> effects_;
    std::atomic<std::uint32_t> underruns_{0};

    std::vector<StreamEntry> streamedEvents_;
    mutable std::mutex listLock_;

    std::thread streamingThread_;
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
};

/// The process's engine, created and started on first use; the first use also installs the
/// sound loaders of the content and the rules and the exit hook that removes them.
SoundSystem& soundSystem();
