/*
 * Loads sounds through the shared engine from files written to a temporary folder, and checks the
 * resulting event, its source or the error text. The load method chooses attenuation and reverb
 * slot, while the extension and the streamed flag choose how the file is read. Failures come in
 * two kinds: most cases here throw a runtime error, but a whole file whose content is not
 * recognised as Ogg gives an event without a source. The engine outlives each test, so a test that
 * changes its effects has to put them back.
 */
#include "sound/SoundSystem.h"

#include "sound/IncorrectSoundFormat.h"
#include "SourceProbes.h"

#include "foundation/AesCipher.h"
#include "foundation/StorageKey.h"
#include "foundation/TextUtils.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using namespace cuevora::test;

class SoundLoading : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }
    std::wstring widePath(const std::string& name) const { return utf8ToWide(path(name)); }

    std::string writeWave(const std::string& name, double seconds = 0.5) const {
        folder.write(name, waveBytes(1, 16, 22050, sampleBytes(sineTone(seconds, 22050, 440.0, 0.5))));
        return path(name);
    }
    // The same Ogg bytes serve for names in .ogg and .ogs; the engine streams the second kind and
    // refuses to stream the first.
    std::string writeOggTone(const std::string& name, double seconds = 1.0) const {
        writeOgg(folder.path() / name, sineTone(seconds, 22050, 440.0, 0.5), 1, 22050);
        return path(name);
    }
    std::string writeRandom(const std::string& name) const {
        std::mt19937 generator(11);
        std::string bytes(3000, '\0');
        for (char& byte : bytes) byte = static_cast<char>(generator());
        folder.write(name, bytes);
        return path(name);
    }
    // The runtime error text of a load; empty when it loads.
    std::string loadError(const std::wstring& file, bool streamed = false) const {
        // The event is local, so whatever a successful load acquired goes away with it on return.
        std::shared_ptr<EventoSonido> event;
        try {
            engine.loadSoundEvent(event, file, streamed, 1.0f, false);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return {};
    }

    TempDir folder;
    // This refers to the engine shared by the whole process, so changes to its effects would carry
    // over into later tests.
    SoundSystem& engine = soundSystem();
};

TEST_F(SoundLoading, AttenuationAndEffectFollowTheKindOfLoad) {
    writeWave("tone.wav");
    writeOggTone("music.ogs");
    // A slot of its own for voices, so that the two keys can be told apart.
    auto genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
    auto deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
    // Kept so that the engine's own pair can be put back at the end. The replacement below reuses
    // its effect and changes just the slot.
    const EffectPair shared = engine.effect(SoundSystem::VOICES_EFFECT);
    ALuint voiceSlot = 0;
    genSlots(1, &voiceSlot);
    engine.effects()[SoundSystem::VOICES_EFFECT] = {shared.effect, voiceSlot};
    const ALuint soundSlot = engine.effect(SoundSystem::SOUNDS_EFFECT).slot;

    using Load = std::function<void(std::shared_ptr<EventoSonido>&)>;
    // The source's reference distance and the event's refDist are checked apart because they can
    // differ. An event without attenuation asked for 5 keeps 5 in its field, while its source
    // stays at 1.
    struct Case {
        const char* what;
        Load load;
        float rolloff, referenceDistance, refDistField;
        ALuint slot;
        bool streamed;
    };
    // Ambient loads get no attenuation and no slot. Sounds and voices get a rolloff of 1 and the
    // slot of their own key. Plain events get no slot either way, and their last argument turns
    // attenuation off.
    const Case cases[] = {
        {"ambient", [&](auto& e) { engine.loadAmbientSound(e, path("tone.wav"), false); }, 0.0f, 1.0f, 1.0f, 0, false},
        {"ambient stream", [&](auto& e) { engine.loadAmbientSound(e, path("music.ogs"), true); }, 0.0f, 1.0f, 1.0f, 0,
         true},
        {"sound", [&](auto& e) { engine.loadSound(e, path("tone.wav"), false, 0.3f); }, 1.0f, 0.3f, 0.3f, soundSlot,
         false},
        {"streamed sound", [&](auto& e) { engine.loadSound(e, path("music.ogs"), true, 2.0f); }, 1.0f, 2.0f, 2.0f,
         soundSlot, true},
        {"voice", [&](auto& e) { engine.loadVoiceSound(e, widePath("tone.wav"), 0.7f); }, 1.0f, 0.7f, 0.7f, voiceSlot,
         false},
        {"event without attenuation",
         [&](auto& e) { engine.loadSoundEvent(e, widePath("tone.wav"), false, 5.0f, true); }, 0.0f, 1.0f, 5.0f, 0,
         false},
        {"event", [&](auto& e) { engine.loadSoundEvent(e, widePath("tone.wav"), false, 4.0f, false); }, 1.0f, 4.0f,
         4.0f, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh event per case releases its source at the end of the turn, so no source still
        // uses voiceSlot when it is deleted after the loop.
        std::shared_ptr<EventoSonido> event;
        c.load(event);
        ASSERT_TRUE(event && event->hasSource()) << c.what;
        EXPECT_EQ(sourceFloat(*event, AL_ROLLOFF_FACTOR), c.rolloff) << c.what;
        EXPECT_FLOAT_EQ(sourceFloat(*event, AL_REFERENCE_DISTANCE), c.referenceDistance) << c.what;
        EXPECT_FLOAT_EQ(event->refDist, c.refDistField) << c.what;
        EXPECT_EQ(event->auxiliarySlot(), c.slot) << c.what;
        EXPECT_EQ(event->isStreamed(), c.streamed) << c.what;
        EXPECT_FALSE(event->loop) << c.what;
        EXPECT_EQ(event->lastPlayTime, 0) << c.what;
        EXPECT_EQ(event->name, c.streamed ? path("music.ogs") : path("tone.wav")) << c.what;
    }

    // Restored before the slot is deleted, so that the engine never holds the name of a deleted
    // slot.
    engine.effects()[SoundSystem::VOICES_EFFECT] = shared;
    deleteSlots(1, &voiceSlot);
}

TEST_F(SoundLoading, PathsAndFilesThatCannotLoadGiveTheirTexts) {
    writeOggTone("tone.ogg");
    folder.write("song.mp3", "ID3 not a sound we read");
    writeRandom("noise.ogs");
    // The explicit length keeps the zero bytes, where a plain literal would end after 5
    // characters. Eleven bytes are one short of the 12-byte RIFF header.
    folder.write("short.wav", std::string("RIFF\x10\0\0\0WAV", 11));
    // The inner call writes the whole file first; it is then read back and overwritten under the
    // same name without one page.
    folder.write("damaged.ogg", withoutMiddlePage(readFile(writeOggTone("damaged.ogg", 30.0))));

    EXPECT_EQ(loadError(L"a.wa"), "Error in sound path: a.wa");
    EXPECT_EQ(loadError(L"a.wav"), "Sound a.wav not found\n") << "five characters pass the path check";
    EXPECT_EQ(loadError(widePath("missing.wav")), "Sound " + path("missing.wav") + " not found\n");
    EXPECT_EQ(loadError(widePath("tone.ogg"), true),
              "Sound streaming not supported for file format: " + path("tone.ogg") + "\n");
    EXPECT_EQ(loadError(widePath("song.mp3")), "Sound format not supported: " + path("song.mp3"));
    // A missing stream is reported by the Ogg opening step, not by the "not found" text that
    // whole-file loads give.
    EXPECT_EQ(loadError(widePath("missing.ogs"), true), "Could not open Ogg stream: Unknown Ogg error.");
    EXPECT_EQ(loadError(widePath("noise.ogs"), true), "Could not open Ogg stream: Not Vorbis data.");
    EXPECT_EQ(loadError(widePath("short.wav")), "Invalid RIFF or WAVE Header");
    EXPECT_EQ(loadError(widePath("damaged.ogg")), "Error ov_read: -3");
}

TEST_F(SoundLoading, EncipheredTwinIsReadWhenThePlainFileIsMissing) {
    const std::string plain = waveBytes(1, 16, 22050, sampleBytes(sineTone(0.3, 22050, 440.0, 0.5)));
    std::array<std::uint8_t, 32> key;
    buildStorageKey(key);
    const EncryptionResult twin =
        encryptWithRandomIv(reinterpret_cast<const std::uint8_t*>(plain.data()), static_cast<int>(plain.size()), key.data());
    ASSERT_TRUE(twin.ok);
    folder.write("twin.wavx", std::string(twin.bytes.begin(), twin.bytes.end()));

    // The folder holds just twin.wavx. Asking for twin.wav falls back to the name with an x added,
    // and the enciphered name can also be asked for directly.
    for (const std::string name : {"twin.wav", "twin.wavx"}) {
        std::shared_ptr<EventoSonido> event;
        engine.loadSoundEvent(event, widePath(name), false, 1.0f, false);
        ASSERT_TRUE(event->hasSource()) << name;
        ALint size = 0;
        alGetBufferi(*event->buffer(), AL_SIZE, &size);
        // The header takes 12 + 8 + 16 + 8 = 44 bytes, so the buffer must hold exactly the
        // samples, with nothing left over from the encipherment.
        EXPECT_EQ(static_cast<std::size_t>(size), plain.size() - 44) << name;
    }
}

TEST_F(SoundLoading, UndecodableSoundLoadsWithoutASourceAndIgnoresEverything) {
    writeRandom("noise.ogg");
    std::shared_ptr<EventoSonido> event;
    engine.loadSound(event, path("noise.ogg"), false, 1.0f);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->hasSource());
    event->setGainFactor("cargaIni", 0.5f);
    // Without a source the factor is not even stored, so the fallback comes back.
    EXPECT_EQ(event->gainFactor("cargaIni", -1.0f), -1.0f);
    event->stop();
    // The answer is 1 although nothing sounds; 0 is the answer for an event that is still playing.
    EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    EXPECT_FALSE(event->isActive());
}

}  // namespace
