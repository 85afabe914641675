/*
 * Drives one sound through its OpenAL source and, for music, feeds that source from an Ogg Vorbis
 * decoder. openOggStream opens the decoder, makes two buffers and a source, and hands the event to
 * the engine. From then on fillBuffer pulls decoded blocks through readOgg and uploads them.
 * Stopping or replaying empties the source's queue and puts the decoder back to its start position
 * when needed. Gain, pitch and position changes go straight to the source when there is one.
 */
#include "sound/EventoSonido.h"

#include "sound/OggStreamState.h"
#include "sound/SoundSystem.h"

#include "platform/Paths.h"

#include <AL/al.h>

#include <cstdio>
#include <stdexcept>

namespace {

// One decode block serves every stream; it is used only under the streaming lock.
std::array<char, EventoSonido::STREAM_BLOCK_BYTES>& scratchBlock() {
    static std::array<char, EventoSonido::STREAM_BLOCK_BYTES> block;
    return block;
}

// libvorbisfile over a file opened through the path layer.
std::size_t readFile(void* out, std::size_t size, std::size_t count, void* file) {
    return std::fread(out, size, count, static_cast<std::FILE*>(file));
}
int seekFile(void* file, ogg_int64_t offset, int whence) {
    return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), whence);
}
int closeFile(void* file) { return std::fclose(static_cast<std::FILE*>(file)); }
long tellFile(void* file) { return static_cast<long>(ftello(static_cast<std::FILE*>(file))); }

// Takes every processed buffer off the source's queue.
void unqueueProcessed(ALuint source) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
    // OpenAL keeps its first error until it is read, so it is cleared here and a later check does
    // not pick it up.
    alGetError();
}

// What ov_fopen answers when the file does not open.
constexpr int FILE_NOT_OPENED = -1;

// The bytes the C library gives for a 16-bit signed little-endian read.
constexpr int LITTLE_ENDIAN_ORDER = 0;
constexpr int SAMPLE_BYTES = 2;
constexpr int SIGNED_SAMPLES = 1;

}  // namespace

// Guards the decoders and the shared block. The mutex is not recursive: stop (on a stream),
// seekFraction and remainingTime lock it themselves and would deadlock if the caller held it,
// while prepareStreamForPlay, fillBuffer and readOgg take no lock and rely on their caller.
std::mutex& streamingLock() {
    static std::mutex lock;
    return lock;
}

// A file that does not open arrives as -1, matches no case and gives the default text.
std::string vorbisErrorText(int code) {
    switch (code) {
    case OV_EVERSION: return "Vorbis version mismatch.";
    case OV_EBADHEADER: return "Invalid Vorbis header.";
    case OV_ENOTVORBIS: return "Not Vorbis data.";
    case OV_EFAULT: return "Internal logic fault (bug or heap/stack corruption.";
    case OV_EREAD: return "Read from media.";
    default: return "Unknown Ogg error.";
    }
}

EventoSonido::EventoSonido() = default;

EventoSonido::~EventoSonido() {
    if (engine_ != nullptr) engine_->releaseEvent(*this);
}

std::array<std::uint32_t, 2> EventoSonido::streamBuffers() const {
    return stream_ ? stream_->buffers : std::array<std::uint32_t, 2>{0, 0};
}

// The source's gain is the product of all named factors, recomputed in full so that a factor at 0
// can rise again. With 0.5, 0.8 and a fade at 0.25 the source gets 0.1. Without a source the value
// is dropped, unlike pitch and position, which are kept.
void EventoSonido::setGainFactor(const std::string& factor, float value) {
    if (!hasSource_) return;
    gainFactors_[factor] = value;
    float product = 1.0f;
    for (const auto& entry : gainFactors_) product *= entry.second;
    alSourcef(source_, AL_GAIN, product);
    alGetError();
}

float EventoSonido::gainFactor(const std::string& factor, float otherwise) const {
    const auto found = gainFactors_.find(factor);
    return found == gainFactors_.end() ? otherwise : found->second;
}

void EventoSonido::stop() {
    if (!hasSource_) return;
    active_ = false;
    alSourceStop(source_);
    alGetError();
    if (!streamed_) return;
    std::lock_guard<std::mutex> lock(streamingLock());
    // Rewinding here makes the next play start from the beginning.
    if (stream_->open) ov_pcm_seek(&stream_->decoder, stream_->startPosition);
    stream_->exhausted = false;
    // After a stop every queued buffer counts as processed.
    unqueueProcessed(source_);
}

void EventoSonido::setPitch(float value) {
    pitch = value;
    if (!hasSource_) return;
    alSourcef(source_, AL_PITCH, value);
    alGetError();
}

void EventoSonido::moveTo(const std::array<float, 3>& where) {
    position = where;
    if (!hasSource_) return;
    alSource3f(source_, AL_POSITION, where[0], where[1], where[2]);
    alGetError();
}

// The source must stop first, because only then does its whole queue count as processed and come
// off. The decoder rewinds only if it had run out; otherwise playing goes on from where it stands.
void EventoSonido::prepareStreamForPlay() {
    alSourceStop(source_);
    unqueueProcessed(source_);
    if (stream_->exhausted && stream_->open) ov_pcm_seek(&stream_->decoder, stream_->startPosition);
    stream_->exhausted = false;
}

void EventoSonido::copyFrom(const EventoSonido& other) {
    moveTo(other.position);
    loop = other.loop.load();
    pitch = other.pitch;
    refDist = other.refDist;
    if (&other != this) gainFactors_ = other.gainFactors_;
}

// Moves the decoder only: blocks already queued are still heard first. With 441000 samples and a
// start position of 0, a fraction of 0.5 seeks to sample 220500.
void EventoSonido::seekFraction(float fraction) {
    std::lock_guard<std::mutex> lock(streamingLock());
    if (!stream_ || !stream_->open) return;
    const float total = static_cast<float>(ov_pcm_total(&stream_->decoder, -1) + stream_->startPosition);
    ov_pcm_seek(&stream_->decoder, static_cast<ogg_int64_t>(total * fraction));
}

// Counts from the decoder's position, which runs ahead of what is heard by the queued blocks. At
// 174.5 s of a 180 s track it gives 5.5, below the 6 s at which the fade thread cross-fades. A
// sound without a stream gives 0.
double EventoSonido::remainingTime() {
    if (!stream_) return 0.0;
    std::lock_guard<std::mutex> lock(streamingLock());
    // -1.0 marks a length not yet asked for; it is read once and kept.
    if (stream_->totalTime == -1.0) {
        stream_->totalTime = 0.0;
        if (stream_->open) stream_->totalTime = ov_time_total(&stream_->decoder, -1);
    }
    const double now = stream_->open ? ov_time_tell(&stream_->decoder) : 0.0;
    return stream_->totalTime - now;
}

std::size_t EventoSonido::readOgg() {
    if (!stream_ || !stream_->open) return 0;
    auto& block = scratchBlock();
    std::size_t filled = 0;
    // ov_read may return less than was asked, so it is repeated until the block is full or the
    // stream ends. The last block can therefore be short, and 0 means nothing was left.
    while (filled < block.size()) {
        int section = 0;
        const long got = ov_read(&stream_->decoder, block.data() + filled, static_cast<int>(block.size() - filled),
                                 LITTLE_ENDIAN_ORDER, SAMPLE_BYTES, SIGNED_SAMPLES, &section);
        if (got < 0) throw std::runtime_error("Error ov_read: " + std::to_string(got));
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

bool EventoSonido::fillBuffer(std::uint32_t buffer) {
    std::size_t decoded = readOgg();
    // At the end a looping stream rewinds and tries once more; a second empty read returns false
    // instead of retrying forever.
    if (decoded == 0) {
        if (!loop) return false;
        if (ov_pcm_seek(&stream_->decoder, stream_->startPosition) != 0) return false;
        decoded = readOgg();
        if (decoded == 0) return false;
    }
    // alBufferData copies the samples, so the shared block is free for the next stream at once.
    alBufferData(buffer, stream_->format, scratchBlock().data(), static_cast<ALsizei>(decoded),
                 static_cast<ALsizei>(stream_->rate));
    alGetError();
    return true;
}

std::shared_ptr<EventoSonido> openOggStream(const std::string& path, SoundSystem& engine) {
    auto event = std::make_shared<EventoSonido>();
    event->name = path.substr(0, EventoSonido::MAX_NAME_BYTES);
    event->stream_ = std::make_unique<OggStreamState>();
    OggStreamState& stream = *event->stream_;

    std::FILE* file = platform::openFile(path, "rb");
    int opened = FILE_NOT_OPENED;
    if (file != nullptr) {
        const ov_callbacks callbacks{readFile, seekFile, closeFile, tellFile};
        opened = ov_open_callbacks(file, &stream.decoder, nullptr, 0, callbacks);
        // On failure the decoder leaves the file to its caller.
        if (opened < 0) std::fclose(file);
    }
    if (opened < 0) throw std::runtime_error("Could not open Ogg stream: " + vorbisErrorText(opened));
    stream.open = true;
    // Set only after a successful open, so an event destroyed by the throw above does not go
    // through releaseEvent.
    event->engine_ = &engine;
    event->streamed_ = true;

    // Every later rewind returns to this position, not to a fixed 0.
    stream.startPosition = ov_pcm_tell(&stream.decoder);
    const vorbis_info* info = ov_info(&stream.decoder, -1);
    ov_comment(&stream.decoder, -1);
    stream.channels = info != nullptr ? info->channels : 0;
    stream.rate = info != nullptr ? info->rate : 0;
    stream.format = stream.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    alGetError();
    alGenBuffers(2, stream.buffers.data());
    stream.buffersMade = alGetError() == AL_NO_ERROR;
    if (!stream.buffersMade) stream.buffers = {0, 0};
    ALuint source = 0;
    alGenSources(1, &source);
    const bool sourceMade = alGetError() == AL_NO_ERROR;
    // The source is kept only together with its buffers. Otherwise the event is still returned,
    // but without a source, so stop and setGainFactor do nothing on it.
    if (sourceMade && stream.buffersMade) {
        event->source_ = source;
        event->hasSource_ = true;
    } else if (sourceMade) {
        alDeleteSources(1, &source);
        alGetError();
    }
    event->loop = false;

    // Registered last, once format, rate, buffers and source are settled.
    engine.addStreamedEvent(event);
    return event;
}
