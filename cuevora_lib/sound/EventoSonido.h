// One playable sound: an OpenAL source with its buffer, or an Ogg Vorbis stream (".ogs") decoded
// piece by piece into two buffers that the engine's streaming thread refills every 100 ms. The
// source gain is the product of named gain factors, so that the volume setting, a fade, the
// strength of an impact and an initial level each own one factor and never overwrite each other.
// An event without a source (silent engine, damaged file, no source left) ignores every call.
//
// Locks: the process-wide streaming lock guards every stream's decoder, its buffer queue, the
// shared decode scratch block and the `active` state of streams; whoever also needs the engine's
// list lock takes that one first. Gain factors are not locked: one thread at a time changes an
// event's factors.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class SoundSystem;
struct OggStreamState;

/// A shared reference to an OpenAL buffer id; the buffer is deleted with its last reference.
using SharedBuffer = std::shared_ptr<const std::uint32_t>;

class EventoSonido {
public:
    /// Bytes of the name kept (the loaded path, for messages and replay files).
    static constexpr std::size_t MAX_NAME_BYTES = 255;
    /// Bytes decoded into a stream buffer per refill.
    static constexpr std::size_t STREAM_BLOCK_BYTES = 32768;

    /// An empty event: no source, no buffer, reference distance 0.1, pitch 1.
    EventoSonido();
    /// Releases the source and buffers through the engine that loaded the event.
    virtual ~EventoSonido();
    EventoSonido(const EventoSonido&) = delete;
    EventoSonido& operator=(const EventoSonido&) = delete;

    /// Stores `value` under `name` (replacing it) and sets the source gain to the product of
    /// all factors, in name order, from 1.0 in single precision. Ignored without a source.
    void setGainFactor(const std::string& name, float value);
    /// The stored factor, or `otherwise` when there is none.
    float gainFactor(const std::string& name, float otherwise = 1.0f) const;
    /// Stops the source; a stream rewinds to its start and gives back its queued buffers.
    void stop();
    /// Sets `pitch` and the source's pitch (a sound that plays changes at once).
    void setPitch(float value);
    /// Sets `position` (metres) and moves the source there.
    void moveTo(const std::array<float, 3>& where);
    /// Takes `other`'s position (sent to the source), loop flag, pitch, reference distance and
    /// gain factors (applied by the next `setGainFactor`).
    void copyFrom(const EventoSonido& other);
    /// Moves an open stream to `fraction` (0 to 1) of its length.
    void seekFraction(float fraction);
    /// Seconds left in a stream; 0 for a whole-file event.
    double remainingTime();
    /// Decodes the next piece of the stream into the OpenAL buffer `buffer`; false when the
    /// stream has ended (and does not loop). Call under the streaming lock. Throws
    /// "Error ov_read: " + code for damaged data.
    bool fillBuffer(std::uint32_t buffer);
    /// Decodes up to STREAM_BLOCK_BYTES into the scratch block; the bytes decoded, 0 at the
    /// end of the stream. Call under the streaming lock.
    std::size_t readOgg();

    /// True when the event plays on an OpenAL source.
    bool hasSource() const { return hasSource_; }
    /// The OpenAL source id (meaningful only with `hasSource`).
    std::uint32_t source() const { return source_; }
    /// The whole-file buffer shared by copies of this sound; null for streams and silent events.
    const SharedBuffer& buffer() const { return buffer_; }
    /// True for a ".ogs" stream.
    bool isStreamed() const { return streamed_; }
    /// True from a successful play until the sound is seen finished or is stopped.
    bool isActive() const { return active_; }
    /// The auxiliary effect slot the source sends to; 0 for none.
    std::uint32_t auxiliarySlot() const { return auxiliarySlot_; }
    /// The two OpenAL buffers a stream cycles through; zeros for whole-file events.
    std::array<std::uint32_t, 2> streamBuffers() const;

    /// The event repeats: OpenAL looping for whole-file sounds, a rewind for streams.
    std::atomic<bool> loop{false};
    /// Reference distance as last loaded, metres.
    float refDist = 0.1f;
    /// Last position given to the source, metres.
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    /// Pitch of continuous sounds, set by their owners (1 = unchanged).
    float pitch = 1.0f;
    /// The path it was loaded from, at most MAX_NAME_BYTES bytes of UTF-8.
    std::string name;
    /// Program clock (ms) of the last play, kept by the sound controller.
    std::int32_t lastPlayTime = 0;

private:
    friend class SoundSystem;
    friend std::shared_ptr<EventoSonido> openOggStream(const std::string& path, SoundSystem& engine);

    /// Stops the source and hands back every processed buffer; rewinds an exhausted stream.
    /// Under the streaming lock.
    void prepareStreamForPlay();

    SoundSystem* engine_ = nullptr;
    bool hasSource_ = false;
    std::uint32_t source_ = 0;
    SharedBuffer buffer_;
    std::atomic<bool> active_{false};
    std::map<std::string, float> gainFactors_;
    bool streamed_ = false;
    std::unique_ptr<OggStreamState> stream_;
    std::uint32_t auxiliarySlot_ = 0;
};

/// Opens the ".ogs" file at `path` (UTF-8 game path) as a new streamed event of `engine`, with
/// its two buffers and a source, and adds it to the engine's streamed events. Throws "Could not
/// open Ogg stream: " + `vorbisErrorText` of the decoder's code.
std::shared_ptr<EventoSonido> openOggStream(const std::string& path, SoundSystem& engine);

/// The text of a libvorbisfile error code.
std::string vorbisErrorText(int code);

/// The process-wide streaming lock.
std::mutex& streamingLock();
