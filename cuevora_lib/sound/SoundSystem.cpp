/*
 * Runs the game's sound on OpenAL: it opens the device, sets up the EFX reverb and a muffling
 * filter, loads files into sources and plays them. The init method comes first; without an open
 * device, loading gives empty events and playing does nothing. A streaming thread refills the
 * streamed events, sharing their list under the list lock and their decoders under the streaming
 * lock, taken in that order. That thread has to end before closeDevice destroys the context it
 * uses.
 */
#include "sound/SoundSystem.h"

#include "sound/AlcCalls.h"
#include "sound/IncorrectSoundFormat.h"
#include "sound/OggStreamState.h"
#include "sound/ReverbPresets.h"
#include "sound/SoundFormatReaderOGG.h"
#include "sound/SoundFormatReaderWAV.h"
#include "sound/SoundHooks.h"

#include "foundation/DataFiles.h"
#include "foundation/FileHelpers.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/ReverbProfile.h"
#include "foundation/TextUtils.h"
#include "platform/ThreadNames.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

// The EFX entry points, looked up by name once the context is current.
struct EfxCalls {
    // The entries are null until lookUpEfx has run, and stay null for names the library does not
    // know.
    LPALGENAUXILIARYEFFECTSLOTS genAuxiliaryEffectSlots = nullptr;
    LPALGENEFFECTS genEffects = nullptr;
    LPALISEFFECT isEffect = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALAUXILIARYEFFECTSLOTI auxiliaryEffectSloti = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALGENFILTERS genFilters = nullptr;
    LPALISFILTER isFilter = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
};

namespace {

constexpr float AMBIENT_REFERENCE_DISTANCE = 1.0f;
constexpr float LISTENER_GAIN = 0.99f;

template <typename Function>
void lookUp(Function& entry, const char* name) {
    entry = reinterpret_cast<Function>(alGetProcAddress(name));
}

// The size test keeps the subtraction from wrapping for a text shorter than the ending.
bool endsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The bytes of a sound file: the plain file, else its enciphered twin.
ByteVector readSoundBytes(const std::wstring& path) {
    ByteVector bytes;
    const std::string utf8 = wideToUtf8(path);
    // For "a.ogg" the plain file is tried first and then "a.oggx"; a path that already ends in x
    // is read as the twin directly.
    const bool twinName = endsWith(path, L"x");
    if (!twinName && fileExists(utf8)) {
        readFileToBytes(path, bytes);
        return bytes;
    }
    const std::wstring twin = twinName ? path : path + L"x";
    if (!fileExists(wideToUtf8(twin))) throw std::runtime_error("Sound " + utf8 + " not found\n");
    if (readDataFileBytes(twin, bytes) < 0) throw std::runtime_error("Error loading sound " + utf8);
    return bytes;
}

// OpenAL gives back only processed buffers, so unqueueing all queued ones needs a stopped source,
// on which every queued buffer counts as processed.
void unqueueAll(ALuint source, ALenum which) {
    ALint count = 0;
    alGetSourcei(source, which, &count);
    for (ALint i = 0; i < count; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

bool sourcePlaying(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace

// The EFX table exists from the start, so closeDevice can test its entries even when init never
// ran.
SoundSystem::SoundSystem(std::shared_ptr<const AlcCalls> calls)
    : calls_(calls ? std::move(calls) : std::make_shared<const AlcCalls>()), efx_(std::make_unique<EfxCalls>()) {}

SoundSystem::~SoundSystem() {
    stopStreaming();
    closeDevice();
}

void SoundSystem::init() {
    alGetError();
    maxAuxiliarySends_ = 0;

    // Reading the error also clears it, so the check below sees only a failure of alcGetString.
    // The same pattern of clear, call and check is used for the OpenAL calls further down.
    alcGetError(nullptr);
    const ALCchar* defaultName = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    if (alcGetError(nullptr) != ALC_NO_ERROR || defaultName == nullptr)
        throw std::runtime_error("Unable to get default device name.");
    const std::string deviceName = defaultName;

    auto* device = calls_->openDevice(deviceName.c_str());
    if (device == nullptr) {
        // No output device: the game runs silent.
        deviceOpen_ = false;
        // This is a normal return, not an error: no context is made, no thread starts, and loaders
        // hand out events without a source.
        return;
    }
    device_ = device;

    // Device and context are stored in their members as soon as they exist, so that the handler
    // below can close whatever was made before the failure.
    try {
        alcGetError(device);
        const bool efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
        ALCenum alcError = alcGetError(device);
        if (alcError != ALC_NO_ERROR)
            throw std::runtime_error("Error in alcIsExtensionPresent - " + std::to_string(alcError));

        // Name and value pairs ended by 0. Without EFX the attribute means nothing to the device,
        // so null is passed instead.
        const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, REQUESTED_SENDS, 0};
        auto* context = calls_->createContext(device, efx ? attributes : nullptr);
        if (context == nullptr) throw std::runtime_error("Unable to create sound context for device " + deviceName);
        context_ = context;
        if (!calls_->makeContextCurrent(context)) throw std::runtime_error("Unable to set current sound context.");

        alGetError();
        alDistanceModel(AL_INVERSE_DISTANCE);
        const ALenum alError = alGetError();
        if (alError != AL_NO_ERROR) throw std::runtime_error("Error in alDistanceModel - " + std::to_string(alError));
        // Must be set before the effects are made, because createReverbEffect and
        // applyReverbPreset do nothing while it is false.
        deviceOpen_ = true;

        if (efx) {
            ALCint sends = 0;
            alcGetIntegerv(device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
            alcError = alcGetError(device);
            if (alcError != ALC_NO_ERROR)
                throw std::runtime_error("Error in alcGetIntegerv - " + std::to_string(alcError));
            // The device may grant a different number of sends than was requested, so its own
            // answer is kept.
            maxAuxiliarySends_ = sends;
            lookUpEfx();
            if (efxPresent_) {
                ALuint slot = 0;
                alGetError();
                efx_->genAuxiliaryEffectSlots(1, &slot);
                if (alGetError() != AL_NO_ERROR) throw std::runtime_error("Error alGenAuxiliaryEffectSlots");
                const EffectPair pair = createReverbEffect(slot);
                // Both keys hold the same effect and slot, so setting the reverb of the sounds
                // also changes that of the voices, and the last call wins.
                effects_[SOUNDS_EFFECT] = pair;
                effects_[VOICES_EFFECT] = pair;
                createMuffleFilter();
            }
        }
    } catch (...) {
        closeDevice();
        throw;
    }

    // Started last, so that a setup that fails never has a running thread to stop.
    streamingThread_ = std::thread([this] { streamingLoop(); });
}

// Also works on a half-finished setup: each handle is tested and then reset, so a second call
// finds nothing to close. The order matters, since the filter needs the context and the context
// needs the device.
void SoundSystem::closeDevice() {
    if (muffleFilter_ != 0 && efx_->deleteFilters) {
        const ALuint filter = muffleFilter_;
        efx_->deleteFilters(1, &filter);
    }
    muffleFilter_ = 0;
    if (context_ != nullptr) {
        auto* context = static_cast<ALCcontext*>(context_);
        // OpenAL does not destroy a context that is still current, so it is released first.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context_ = nullptr;
    }
    if (device_ != nullptr) {
        alcCloseDevice(static_cast<ALCdevice*>(device_));
        device_ = nullptr;
    }
    deviceOpen_ = false;
    efxPresent_ = false;
    effects_.clear();
}

void SoundSystem::lookUpEfx() {
    EfxCalls& e = *efx_;
    lookUp(e.genAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots");
    lookUp(e.genEffects, "alGenEffects");
    lookUp(e.isEffect, "alIsEffect");
    lookUp(e.effecti, "alEffecti");
    lookUp(e.effectfv, "alEffectfv");
    lookUp(e.effectf, "alEffectf");
    lookUp(e.auxiliaryEffectSloti, "alAuxiliaryEffectSloti");
    lookUp(e.deleteEffects, "alDeleteEffects");
    lookUp(e.genFilters, "alGenFilters");
    lookUp(e.isFilter, "alIsFilter");
    lookUp(e.filteri, "alFilteri");
    lookUp(e.filterf, "alFilterf");
    // This entry is not part of the test below either, so its callers check it for null
    // themselves.
    lookUp(e.deleteFilters, "alDeleteFilters");
    // The two filter setters are looked up for later use but are not required.
    efxPresent_ = e.genEffects && e.genAuxiliaryEffectSlots && e.isEffect && e.effecti && e.effectf &&
                  e.auxiliaryEffectSloti && e.effectfv && e.deleteEffects && e.genFilters && e.isFilter;
}

// On any failure muffleFilter_ stays 0, the value of AL_FILTER_NULL, so setMuffled then applies no
// filter and the sound plays unchanged.
void SoundSystem::createMuffleFilter() {
    // Without the filter setters sources play unmuffled.
    if (!efx_->filteri || !efx_->filterf) return;
    ALuint filter = 0;
    alGetError();
    efx_->genFilters(1, &filter);
    if (alGetError() != AL_NO_ERROR) return;
    efx_->filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // A gain of 1 keeps the overall level; only the high frequencies are reduced, by the next
    // line.
    efx_->filterf(filter, AL_LOWPASS_GAIN, 1.0f);
    efx_->filterf(filter, AL_LOWPASS_GAINHF, MUFFLED_GAIN_HF);
    // OpenAL keeps the first error until it is read, so one check covers all three setters.
    if (alGetError() != AL_NO_ERROR) {
        if (efx_->deleteFilters) efx_->deleteFilters(1, &filter);
        return;
    }
    muffleFilter_ = filter;
}

// The filter goes on the direct path and on the reverb send, or the reverb would still carry the
// bright sound. Passing false puts the null filter back on both. The send is connected to the
// voices' slot, whichever loader made the event.
void SoundSystem::setMuffled(EventoSonido& event, bool muffled) {
    if (!deviceOpen_ || !event.hasSource_ || !efxPresent_) return;
    const ALint filter = muffled ? static_cast<ALint>(muffleFilter_) : AL_FILTER_NULL;
    alGetError();
    alSourcei(event.source_, AL_DIRECT_FILTER, filter);
    const std::uint32_t slot = effect(VOICES_EFFECT).slot;
    if (slot != 0) {
        alSource3i(event.source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, filter);
        event.auxiliarySlot_ = slot;
    }
    // A refused filter leaves the sound as it was: it still plays.
    alGetError();
}

// Throws only when no effect can be generated. If the EAX reverb type is refused, the pair is
// still returned, but no parameters are set and the effect is not put into the slot.
EffectPair SoundSystem::createReverbEffect(std::uint32_t slot) {
    if (!deviceOpen_) return {};
    ALuint effect = 0;
    alGetError();
    efx_->genEffects(1, &effect);
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("Error alGenEffects");
    if (efx_->isEffect(effect)) {
        efx_->effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        if (alGetError() == AL_NO_ERROR) applyReverbPreset(ReverbProfile(), {effect, slot});
        alGetError();
    }
    return {effect, slot};
}

// Sends every parameter to the effect and then loads the effect into its slot. The result tells
// only whether that last step worked; a parameter the driver refuses keeps its earlier value.
bool SoundSystem::applyReverbPreset(const ReverbProfile& profile, const EffectPair& pair) {
    if (!deviceOpen_ || !efxPresent_) return false;
    const EFXEAXREVERBPROPERTIES p = reverbProfileToEfx(profile);
    const ALuint effect = pair.effect;
    // AL_EAXREVERB_DENSITY (1) to AL_EAXREVERB_DECAY_HFLIMIT (23), in numeric order.
    const float floats[] = {p.flDensity,        p.flDiffusion,          p.flGain,
                            p.flGainHF,         p.flGainLF,             p.flDecayTime,
                            p.flDecayHFRatio,   p.flDecayLFRatio,       p.flReflectionsGain,
                            p.flReflectionsDelay, 0.0f,                 p.flLateReverbGain,
                            p.flLateReverbDelay, 0.0f,                  p.flEchoTime,
                            p.flEchoDepth,      p.flModulationTime,     p.flModulationDepth,
                            p.flAirAbsorptionGainHF, p.flHFReference,   p.flLFReference,
                            p.flRoomRolloffFactor};
    alGetError();
    // A parameter's place in the table is its number minus 1: decay time is parameter 6 and sits
    // at index 5. The two zeros at indexes 10 and 13 hold the places of the pan vectors, which are
    // sent by effectfv.
    for (ALenum param = AL_EAXREVERB_DENSITY; param < AL_EAXREVERB_DECAY_HFLIMIT; ++param) {
        if (param == AL_EAXREVERB_REFLECTIONS_PAN) efx_->effectfv(effect, param, p.flReflectionsPan);
        else if (param == AL_EAXREVERB_LATE_REVERB_PAN) efx_->effectfv(effect, param, p.flLateReverbPan);
        else efx_->effectf(effect, param, floats[param - AL_EAXREVERB_DENSITY]);
        alGetError();
    }
    efx_->effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    alGetError();
    // A slot keeps its own copy of the effect's parameters, so the changes are not heard until the
    // effect is loaded into it again.
    efx_->auxiliaryEffectSloti(pair.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    return alGetError() == AL_NO_ERROR;
}

bool SoundSystem::setSoundsReverb(const ReverbProfile& profile) {
    return applyReverbPreset(profile, effect(SOUNDS_EFFECT));
}

bool SoundSystem::setVoicesReverb(const ReverbProfile& profile) {
    return applyReverbPreset(profile, effect(VOICES_EFFECT));
}

// Gives null for undecodable data and throws for a missing file, an unsupported ending or a buffer
// that cannot be made. The endings are compared with regard to case.
SharedBuffer SoundSystem::uploadFile(const std::wstring& path, const std::string& name) {
    const ByteVector bytes = readSoundBytes(path);
    std::unique_ptr<SoundFormatReader> reader;
    if (endsWith(path, L".ogg") || endsWith(path, L".oggx")) reader = std::make_unique<SoundFormatReaderOGG>(bytes);
    else if (endsWith(path, L".wav") || endsWith(path, L".wavx")) reader = std::make_unique<SoundFormatReaderWAV>(bytes);
    else throw std::runtime_error("Sound format not supported: " + name);

    PcmBlock block;
    try {
        // A WAV block points into the bytes read above, so those must live until the upload, which
        // copies the samples.
        reader->read(block);
    } catch (const IncorrectSoundFormat&) {
        // Damaged sound data: the event loads and plays silent.
        return nullptr;
    }

    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("Error loading sound " + wideToUtf8(path));
    // From here the reference owns the id, and the OpenAL buffer is deleted together with the last
    // event that shares it.
    SharedBuffer buffer(new std::uint32_t(id), [](const std::uint32_t* owned) {
        const ALuint doomed = *owned;
        alDeleteBuffers(1, &doomed);
        alGetError();
        delete owned;
    });
    alBufferData(id, block.format, block.data, static_cast<ALsizei>(block.size), static_cast<ALsizei>(block.frequency));
    alGetError();
    return buffer;
}

// Builds the event completely before it replaces result, so an exception leaves the caller's
// earlier sound in place.
void SoundSystem::loadSoundEvent(std::shared_ptr<EventoSonido>& result, const std::wstring& path, bool streamed,
                                 float refDist, bool ambient, SharedBuffer sharedBuffer) {
    const std::string utf8 = wideToUtf8(path);
    // The shortest path accepted is one letter with a four-character ending, such as "a.ogg". This
    // is checked even when the engine is silent.
    if (path.size() < 5) throw std::runtime_error("Error in sound path: " + utf8);
    if (!deviceOpen_) {
        // Callers get an event and not null, so they can use result without a test.
        result = std::make_shared<EventoSonido>();
        return;
    }

    std::shared_ptr<EventoSonido> event;
    if (streamed) {
        if (!endsWith(path, L".ogs"))
            throw std::runtime_error("Sound streaming not supported for file format: " + utf8 + "\n");
        event = openOggStream(utf8, *this);
    } else {
        event = std::make_shared<EventoSonido>();
        event->engine_ = this;
        event->name = utf8.substr(0, EventoSonido::MAX_NAME_BYTES);
        // With a shared buffer the file is not read at all, and the path only gives the event its
        // name.
        event->buffer_ = sharedBuffer ? std::move(sharedBuffer) : uploadFile(path, event->name);
        if (event->buffer_) {
            ALuint source = 0;
            alGetError();
            alGenSources(1, &source);
            // When OpenAL has no source left the event is kept without one and stays silent; this
            // is not reported as an error.
            if (alGetError() == AL_NO_ERROR) {
                event->source_ = source;
                event->hasSource_ = true;
                alSourcei(source, AL_BUFFER, static_cast<ALint>(*event->buffer_));
            }
        }
    }

    if (event->hasSource_) {
        const ALuint source = event->source_;
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        // A rolloff of 0 switches attenuation off. With reference distance 1 and the listener 5
        // away, the inverse model gives 1 / (1 + 1 * 4) = 0.2 for a rolloff of 1, and 1 for a
        // rolloff of 0.
        alSourcef(source, AL_ROLLOFF_FACTOR, ambient ? 0.0f : 1.0f);
        alSourcef(source, AL_REFERENCE_DISTANCE, ambient ? AMBIENT_REFERENCE_DISTANCE : refDist);
        alGetError();
    }
    // Keeps the distance the caller gave, even for an ambient sound whose source was set to the
    // fixed one.
    event->refDist = refDist;
    event->loop = false;
    event->lastPlayTime = 0;
    result = std::move(event);
}

// By the time the effect is attached result already holds the new event, so an exception from
// attachEffect does not bring the earlier sound back.
void SoundSystem::loadSound(std::shared_ptr<EventoSonido>& result, const std::string& path, bool streamed,
                            float refDist, SharedBuffer sharedBuffer) {
    loadSoundEvent(result, utf8ToWide(path), streamed, refDist, false, std::move(sharedBuffer));
    if (result->hasSource()) attachEffect(*result, effect(SOUNDS_EFFECT));
}

void SoundSystem::loadVoiceSound(std::shared_ptr<EventoSonido>& result, const std::wstring& path, float refDist,
                                 SharedBuffer sharedBuffer) {
    loadSoundEvent(result, path, false, refDist, false, std::move(sharedBuffer));
    if (result->hasSource()) attachEffect(*result, effect(VOICES_EFFECT));
}

// No effect is attached, so the sound reaches the listener without reverb or attenuation.
void SoundSystem::loadAmbientSound(std::shared_ptr<EventoSonido>& result, const std::string& path, bool streamed) {
    loadSoundEvent(result, utf8ToWide(path), streamed, AMBIENT_REFERENCE_DISTANCE, true);
}

// Returns 0 when the event is already active or its stream gives no data, and 1 when it was
// started. An event that cannot sound, for want of a device or a source, also answers 1.
int SoundSystem::playEvent(EventoSonido& event, const std::optional<std::array<float, 3>>& position, float pitch,
                           float gain) {
    if (!deviceOpen_ || !event.hasSource_) return 1;
    const ALuint source = event.source_;
    // A one-shot is active while its source plays; a stream until its data runs out.
    const auto stillActive = [&event, source] {
        // A stopped stream source may only be waiting for a late refill, so it does not count as
        // finished here.
        if (!sourcePlaying(source) && !event.streamed_) event.active_ = false;
        return event.active_.load();
    };
    if (stillActive()) return 0;

    // The gain has its own named factor, so each play replaces the gain of the last one and leaves
    // volume and fades alone.
    event.setGainFactor("reprEvento", gain);
    event.position = position.value_or(std::array<float, 3>{0.0f, 0.0f, 0.0f});
    // Goes to the source only; the event's own pitch field keeps its value.
    alSourcef(source, AL_PITCH, pitch);
    alSource3f(source, AL_POSITION, event.position[0], event.position[1], event.position[2]);
    // Streams loop by rewinding their decoder, never in OpenAL.
    alSourcei(source, AL_LOOPING, !event.streamed_ && event.loop ? AL_TRUE : AL_FALSE);
    alGetError();

    std::lock_guard<std::mutex> lock(streamingLock());
    // Asked again under the lock, because another thread may have started the event since the
    // first test.
    if (stillActive()) return 0;
    if (event.streamed_) {
        event.prepareStreamForPlay();
        auto& buffers = event.stream_->buffers;
        // A stream without any data is never started and stays inactive.
        if (!event.fillBuffer(buffers[0])) return 0;
        // A stream shorter than one buffer plays from its one filled buffer.
        const ALsizei filled = event.fillBuffer(buffers[1]) ? 2 : 1;
        alSourceQueueBuffers(source, filled, buffers.data());
    }
    alSourcePlay(source);
    alGetError();
    // Set before the lock is released, so refillStream never meets a freshly queued stream that
    // still counts as inactive.
    event.active_ = true;
    return 1;
}

// Afterwards the event has no source, so later calls ignore it. With the device closed there is
// nothing to give back, as the sources ended with their context.
void SoundSystem::releaseEvent(EventoSonido& event) {
    if (!deviceOpen_) return;
    event.stop();
    if (event.streamed_) {
        releaseStream(event);
    } else {
        if (event.hasSource_) {
            const ALuint source = event.source_;
            // OpenAL refuses to delete a buffer that is attached to a source, so it is detached
            // before the last reference can go.
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
            alGetError();
        }
        // The buffer goes with its last reference.
        event.buffer_.reset();
    }
    event.hasSource_ = false;
    event.auxiliarySlot_ = 0;
}

void SoundSystem::releaseStream(EventoSonido& event) {
    // The streaming thread holds this lock for its whole pass, so it cannot be refilling the event
    // while its source and buffers are deleted.
    std::lock_guard<std::mutex> list(listLock_);
    OggStreamState& stream = *event.stream_;
    if (event.hasSource_) {
        const ALuint source = event.source_;
        // Stopping marks every queued buffer as processed; only then can all be unqueued, and only
        // unqueued buffers can be deleted.
        alSourceStop(source);
        unqueueAll(source, AL_BUFFERS_QUEUED);
        alDeleteSources(1, &source);
    }
    if (stream.buffersMade) {
        alDeleteBuffers(2, stream.buffers.data());
        stream.buffersMade = false;
    }
    alGetError();
    {
        std::lock_guard<std::mutex> streaming(streamingLock());
        if (stream.open) ov_clear(&stream.decoder);
        stream.open = false;
    }
    // Compared by plain pointer, because the weak reference has already expired when the release
    // comes from the event's destructor.
    std::erase_if(streamedEvents_, [&event](const StreamEntry& entry) { return entry.event == &event; });
}

void SoundSystem::setListener(const std::array<float, 3>& position, const std::array<float, 6>& orientation) {
    if (!deviceOpen_) return;
    alListener3f(AL_POSITION, position[0], position[1], position[2]);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // Six numbers: the direction the listener faces, then the up direction.
    alListenerfv(AL_ORIENTATION, orientation.data());
    alListenerf(AL_GAIN, LISTENER_GAIN);
    alGetError();
}

// Connects send 0 of the source to the effect's slot, without a filter. Unlike setMuffled, it
// reports a refusal by throwing.
void SoundSystem::attachEffect(EventoSonido& event, const EffectPair& effect) {
    if (!deviceOpen_ || !event.hasSource_ || !efxPresent_) return;
    alGetError();
    alSource3i(event.source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(effect.slot), 0, AL_FILTER_NULL);
    if (alGetError() != AL_NO_ERROR) throw std::runtime_error("Error configuring sound efx for source" + event.name);
    event.auxiliarySlot_ = effect.slot;
}

// An unknown key gives an empty pair, and nothing is inserted into the map.
EffectPair SoundSystem::effect(int key) const {
    const auto found = effects_.find(key);
    return found == effects_.end() ? EffectPair{} : found->second;
}

void SoundSystem::addStreamedEvent(const std::shared_ptr<EventoSonido>& event) {
    std::lock_guard<std::mutex> list(listLock_);
    streamedEvents_.push_back({event.get(), event});
}

std::size_t SoundSystem::streamedEventCount() const {
    std::lock_guard<std::mutex> list(listLock_);
    return streamedEvents_.size();
}

// Refills whatever the source has finished with and restarts it if it ran dry. It runs under the
// list lock held by streamingLoop and adds the streaming lock, which fillBuffer requires.
void SoundSystem::refillStream(EventoSonido& event) {
    std::lock_guard<std::mutex> streaming(streamingLock());
    if (!event.hasSource_) return;
    const ALuint source = event.source_;
    OggStreamState& stream = *event.stream_;

    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // No finished buffer normally means there is nothing to do. Only an active stream whose source
    // is not playing is started again, and its count is then read once more.
    if (processed == 0) {
        if (!event.active_ || sourcePlaying(source)) return;
        alSourcePlay(source);
        ++underruns_;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        if (processed == 0) return;
    }

    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        bool filled = event.fillBuffer(buffer);
        if (!filled && event.loop) {
            // The buffer that met the end is filled from the start of the stream, so the loop goes
            // on without a gap. If even the start gives no data the stream becomes inactive, which
            // stops further attempts.
            ov_pcm_seek(&stream.decoder, stream.startPosition);
            filled = event.fillBuffer(buffer);
            event.active_ = filled;
        } else if (!filled) {
            // The other buffer may still be queued and sounding at this point: inactive means that
            // the data has run out, not that the source is quiet.
            event.active_ = false;
            stream.exhausted = true;
        }
        // An unfilled buffer stays off the queue, so an ended stream plays out what is left and
        // then stops by itself.
        if (filled) alSourceQueueBuffers(source, 1, &buffer);
    }

    // A source that ran dry while its stream goes on (a refill came late) has every buffer
    // processed and stays stopped after the refill: start it again.
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (event.active_ && queued > 0 && !sourcePlaying(source)) {
        alSourcePlay(source);
        ++underruns_;
    }
    alGetError();
}

void SoundSystem::streamingLoop() {
    platform::setThreadName(platform::currentThreadId(), "SoundStreaming");
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(stopLock_);
            // Waiting on the signal instead of sleeping lets stopStreaming end the thread at once.
            // A timeout returns false and leads to the next pass.
            if (stopSignal_.wait_for(lock, std::chrono::milliseconds(STREAMING_PERIOD_MS),
                                     [this] { return stopRequested_; }))
                return;
        }
        // Events are held until the list lock is released: one whose last owner let go during
        // the pass is released here, after the pass, and its release takes the list lock.
        std::vector<std::shared_ptr<EventoSonido>> held;
        {
            std::lock_guard<std::mutex> list(listLock_);
            held.reserve(streamedEvents_.size());
            for (const StreamEntry& entry : streamedEvents_) {
                std::shared_ptr<EventoSonido> event = entry.reference.lock();
                if (!event) continue;
                held.push_back(event);
                try {
                    refillStream(*event);
                } catch (const std::exception& error) {
                    // A damaged stream is only made inactive and noted; the thread and the other
                    // streams go on.
                    event->active_ = false;
                    anotarDiagnostico(std::string("Sound stream ") + event->name + ": " + std::string(error.what()));
                }
            }
            // The events in held cannot expire during the pass, so this removes just the entries
            // whose event was already gone.
            std::erase_if(streamedEvents_, [](const StreamEntry& entry) { return entry.reference.expired(); });
        }
    }
}

// May be called again, or without a thread ever started: joinable is then false and nothing more
// happens.
void SoundSystem::stopStreaming() {
    {
        std::lock_guard<std::mutex> lock(stopLock_);
        // Changed under the lock, so the thread cannot miss it between testing the flag and
        // starting to wait.
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    if (!streamingThread_.joinable()) return;
    // A thread cannot join itself, so a call made on the streaming thread detaches it, and the
    // loop ends at its next wait.
    if (streamingThread_.get_id() == std::this_thread::get_id()) streamingThread_.detach();
    else streamingThread_.join();
}

// Once this has run, releaseEvent returns at its first test, so sounds let go later no longer
// touch OpenAL.
void SoundSystem::shutDown() {
    stopStreaming();
    closeDevice();
}

SoundSystem& soundSystem() {
    // Created once and never destroyed: sounds held by the program's statics may be released
    // at any time until the process ends.
    static SoundSystem* const engine = [] {
        // If init throws, the unfinished engine is destroyed and the static stays unset, so the
        // next call tries again.
        auto started = std::make_unique<SoundSystem>();
        started->init();
        return started.release();
    }();
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        installSoundHooks(*engine);
        // Exit handlers and static destructors run in reverse order, so the shutdown comes before
        // the destruction of statics that were complete by now.
        std::atexit(shutdownSound);
    });
    return *engine;
}
