/*
 * Exercises the ways the rest of the program reaches the OpenAL engine: the referee's speech, JSON
 * sound definitions, replays and the shell. Each route yields an EventoSonido, and the tests read
 * its settings back from the event and from its OpenAL source. The engine has to exist before a
 * hook is used, so the fixture asks for it first. Shutting sound down cannot be undone within a
 * process, so that test runs in a child process.
 */
#include "sound/SoundHooks.h"
#include "sound/SoundSystem.h"

#include "SourceProbes.h"

#include <AL/alc.h>

#include "app/SonidoGrabado.h"
#include "app/SoundSystem_interface.h"
#include "foundation/DefinicionSonido.h"
#include "foundation/SonidosReplay.h"
#include "foundation/TextUtils.h"
#include "rules/LocucionesReglas.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace cuevora::test;

// The property tree keeps JSON values as text, so numbers may be quoted as they are in these
// tests. Malformed JSON throws an exception derived from std::runtime_error.
boost::property_tree::ptree definition(const std::string& json) {
    std::istringstream text(json);
    boost::property_tree::ptree node;
    boost::property_tree::read_json(text, node);
    return node;
}

class SoundHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // The returned engine is dropped: the call is made for its effect, since the shell test
        // goes through its hook without asking for the engine itself.
        soundSystem();
        folder.write("tone.wav", waveBytes(1, 16, 22050, sampleBytes(sineTone(0.3, 22050, 440.0, 0.5))));
    }

    std::shared_ptr<EventoSonido> read(const std::string& json) const {
        return readSoundDefinition(definition(json), {utf8ToWide(folder.path().string())});
    }

    TempDir folder;
};

TEST_F(SoundHooks, TheRefereesCommonSpeechIsLoadedAsVoices) {
    const ALuint voiceSlot = soundSystem().effect(SoundSystem::VOICES_EFFECT).slot;
    for (const wchar_t* file : {L"player_1.ogg", L"player_1p.ogg", L"player_2.ogg", L"player_2p.ogg", L"silence.ogg",
                                L"to_break.ogg", L"thankyou.ogg", L"foul.ogg", L"game.ogg"}) {
        const auto event = LocucionesReglas::instancia().comun(file);
        ASSERT_TRUE(event) << wideToUtf8(file);
        EXPECT_TRUE(event->hasSource()) << wideToUtf8(file);
        EXPECT_EQ(event->auxiliarySlot(), voiceSlot) << wideToUtf8(file);
        EXPECT_FLOAT_EQ(sourceFloat(*event, AL_REFERENCE_DISTANCE), LocucionesReglas::DISTANCIA_REFERENCIA);
        EXPECT_EQ(sourceFloat(*event, AL_ROLLOFF_FACTOR), LocucionesReglas::ROLLOFF);
    }
    // With true the number comes from a file ending in _p, as the name check below shows.
    const auto seven = LocucionesReglas::instancia().numero(true, 7);
    ASSERT_TRUE(seven && seven->hasSource());
    EXPECT_TRUE(seven->name.ends_with("7_p.ogg")) << seven->name;
}

TEST_F(SoundHooks, ASoundDefinitionSetsItsInitialLevelAndPitch) {
    const auto event = read(R"({"path": "tone.wav", "volume": "0.5", "pitch": "1.2"})");
    ASSERT_TRUE(event && event->hasSource());
    // The volume is kept as the factor named cargaIni. The second argument is the answer when no
    // such factor is set, so -1 here would mean that the volume was lost.
    EXPECT_FLOAT_EQ(event->gainFactor("cargaIni", -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_GAIN), 0.5f);
    EXPECT_FLOAT_EQ(event->pitch, 1.2f);
    // Ambiented by default: attenuated from 0.1 m, with the sounds' reverb.
    EXPECT_EQ(sourceFloat(*event, AL_ROLLOFF_FACTOR), 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_REFERENCE_DISTANCE), 0.1f);
    EXPECT_EQ(event->auxiliarySlot(), soundSystem().effect(SoundSystem::SOUNDS_EFFECT).slot);
}

TEST_F(SoundHooks, ASoundDefinitionNotAmbientedHasNoAttenuationAndNoReverb) {
    const auto event = read(R"({"path": "tone.wav", "ambiented": "false", "refDist": "0.4"})");
    ASSERT_TRUE(event && event->hasSource());
    EXPECT_EQ(sourceFloat(*event, AL_ROLLOFF_FACTOR), 0.0f);
    // The definition asks for 0.4, but without ambience the source stays at 1.0. With a rolloff of
    // 0 the distance has no influence on the gain anyway.
    EXPECT_EQ(sourceFloat(*event, AL_REFERENCE_DISTANCE), 1.0f);
    EXPECT_EQ(event->auxiliarySlot(), 0u);
    // Leaving the volume out still stores a factor of 1; otherwise the fallback of -1 would come
    // back.
    EXPECT_FLOAT_EQ(event->gainFactor("cargaIni", -1.0f), 1.0f);
}

TEST_F(SoundHooks, ReplaysLoadGameSoundsAndKeepTheirStoredFields) {
    const std::shared_ptr<SonidosReplay> replays = sonidosReplay();
    ASSERT_TRUE(replays);
    const std::string file = (folder.path() / "tone.wav").string();
    const auto event = replays->cargarSonido(file, 0.4f);
    ASSERT_TRUE(event && event->hasSource());
    EXPECT_EQ(sourceFloat(*event, AL_ROLLOFF_FACTOR), 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_REFERENCE_DISTANCE), 0.4f);
    EXPECT_EQ(event->auxiliarySlot(), soundSystem().effect(SoundSystem::SOUNDS_EFFECT).slot);
    const CamposEventoSonido loaded = replays->leerCampos(*event);
    EXPECT_EQ(loaded.bucle, 0);
    EXPECT_FLOAT_EQ(loaded.distanciaReferencia, 0.4f);
    EXPECT_EQ(loaded.parametro2, 1.0f);
    EXPECT_EQ(loaded.ruta, file);

    CamposEventoSonido stored;
    stored.bucle = 1;
    stored.distanciaReferencia = 0.25f;
    stored.posicion = {1.0f, -2.0f, 0.5f};
    stored.parametro2 = 1.1f;
    stored.ruta = "..\\data\\sound\\game\\cue.wav";
    // Writing fields loads nothing: the stored path names a file that this test never creates. The
    // checks below show that bucle becomes the event's loop flag and parametro2 its pitch.
    replays->escribirCampos(*event, stored);
    EXPECT_EQ(replays->leerCampos(*event), stored);
    EXPECT_TRUE(event->loop);
    EXPECT_EQ(event->pitch, 1.1f);

    replays->liberarSonido(*event);
    EXPECT_FALSE(event->hasSource());
    // Releasing twice must be harmless. The fields live in the event and not in the OpenAL source,
    // so they can still be read afterwards.
    replays->liberarSonido(*event);
    EXPECT_EQ(replays->leerCampos(*event), stored) << "the fields outlive the release";
}

TEST_F(SoundHooks, TheShellPlaysThroughTheEngine) {
    SoundSystem_interface& shell = shellSoundSystem();
    const std::wstring path = utf8ToWide((folder.path() / "tone.wav").string());
    const auto sound = shell.loadSoundEvent(path, false, 0.5f, true);
    ASSERT_TRUE(sound->hasSource()) << "a sound of the engine";
    EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_ROLLOFF_FACTOR), 0.0f);
    shell.setGainFactor(*sound, "", 0.25f);
    // The gain is the product of the unnamed factor and the play volume: 0.25 * 0.5 = 0.125.
    shell.playEvent(*sound, 0.5f);
    EXPECT_TRUE(sourcePlaying(*sound));
    EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_GAIN), 0.125f);

    // Played again while it sounds, it starts again from its beginning.
    alSourcef(sound->source(), AL_SEC_OFFSET, 0.2f);
    // The offset was moved to 0.2 s of a 0.3 s tone, so a restart shows at once as a smaller
    // offset. The new volume replaces the 0.5 and does not multiply it: 0.25 * 1.0 = 0.25. The
    // engine's own playEvent, by contrast, leaves a playing event alone and answers 0.
    shell.playEvent(*sound, 1.0f);
    EXPECT_LT(sourceFloat(*sound, AL_SEC_OFFSET), 0.1f);
    EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_GAIN), 0.25f);
}

TEST_F(SoundHooks, AfterTheExitHookNothingLoadsThroughTheEngine) {
    // In a process of its own: the hook ends this process's sound for good.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary again for the child, so SetUp builds an engine
    // there before the hook ends it. Failed expectations in the child would not reach the parent,
    // so the results are folded into the exit code.
    EXPECT_EXIT(
        {
            shutdownSound();
            bool refused = false;
            try {
                read(R"({"path": "tone.wav"})");
            } catch (const std::runtime_error& error) {
                // The text is compared because a JSON error would also be a std::runtime_error and
                // must not pass for the refusal.
                refused = std::string(error.what()) == "No sound system to load tone.wav";
            }
            const bool speechGone = !LocucionesReglas::instancia().comun(L"foul.ogg") &&
                                    !LocucionesReglas::instancia().numero(false, 3);
            // The shell is back on its silent stand-in.
            const bool shellSilent = dynamic_cast<SoundSystemGrabador*>(&shellSoundSystem()) != nullptr;
            // The device is closed: no context is left current.
            const bool deviceClosed = alcGetCurrentContext() == nullptr;
            std::exit(refused && speechGone && !sonidosReplay() && shellSilent && deviceClosed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
