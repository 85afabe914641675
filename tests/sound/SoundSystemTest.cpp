/*
 * Checks how the engine starts on a real device and how it behaves when a start-up step fails.
 * SoundSystem reaches the device and context functions through an AlcCalls table, so a test
 * replaces one entry to force a failure and leaves the others real. A missing device is not an
 * error and gives a silent engine, while a context failure throws and leaves the device closed.
 * The failing engines are separate objects and must not disturb the shared one.
 */
#include "sound/AlcCalls.h"
#include "sound/SoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string defaultDeviceName() { return alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER); }

// The runtime error text of a start-up through `calls`; empty when it starts.
std::string startUpError(const AlcCalls& calls) {
    // This engine is private to the call and works on its own copy of the table, so the shared
    // engine keeps its own calls.
    SoundSystem engine(std::make_shared<const AlcCalls>(calls));
    try {
        engine.init();
    } catch (const std::runtime_error& error) {
        EXPECT_FALSE(engine.deviceOpen());
        return error.what();
    }
    return {};
}

TEST(SoundSystemStartUp, OpensTheDeviceWithEfxAndOneReverbSlot) {
    SoundSystem& engine = soundSystem();
    ASSERT_TRUE(engine.deviceOpen());
    EXPECT_TRUE(engine.efxPresent());
    // OpenAL Soft grants 2 sends unless the context asks for more.
    EXPECT_GT(engine.maxAuxiliarySends(), 2);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE);

    const EffectPair sounds = engine.effect(SoundSystem::SOUNDS_EFFECT);
    // Both keys name the same effect and slot, so sounds and voices share one reverb after
    // start-up.
    EXPECT_EQ(engine.effect(SoundSystem::VOICES_EFFECT), sounds);
    auto isSlot = reinterpret_cast<LPALISAUXILIARYEFFECTSLOT>(alGetProcAddress("alIsAuxiliaryEffectSlot"));
    auto getEffecti = reinterpret_cast<LPALGETEFFECTI>(alGetProcAddress("alGetEffecti"));
    ASSERT_TRUE(isSlot && getEffecti);
    EXPECT_TRUE(isSlot(sounds.slot));
    ALint type = 0;
    getEffecti(sounds.effect, AL_EFFECT_TYPE, &type);
    EXPECT_EQ(type, AL_EFFECT_EAXREVERB);
}

TEST(SoundSystemStartUp, AsksAnEfxDeviceForAuxiliarySendsAndReportsAContextFailure) {
    // The replacement is a lambda without captures, so it cannot reach a local variable, but it
    // can reach a static one.
    static std::vector<ALCint> asked;
    AlcCalls calls;
    calls.createContext = [](ALCdevice*, const ALCint* attributes) -> ALCcontext* {
        // Key and value pairs up to the terminating 0.
        for (const ALCint* a = attributes; a != nullptr && *a != 0; a += 2) asked.insert(asked.end(), {a[0], a[1]});
        // The closing 0 is recorded too. A null attribute list would leave just this 0 and fail
        // the comparison.
        asked.push_back(0);
        return nullptr;
    };
    EXPECT_EQ(startUpError(calls), "Unable to create sound context for device " + defaultDeviceName());
    EXPECT_EQ(asked, (std::vector<ALCint>{ALC_MAX_AUXILIARY_SENDS, SoundSystem::REQUESTED_SENDS, 0}));
}

TEST(SoundSystemStartUp, AContextThatCannotBeMadeCurrentIsAnErrorAndLeavesTheRunningEngineAlone) {
    AlcCalls calls;
    calls.makeContextCurrent = [](ALCcontext*) -> ALCboolean { return ALC_FALSE; };
    // Noted before the attempt, since the failed start-up must leave the shared engine's context
    // current.
    ALCcontext* const current = alcGetCurrentContext();
    EXPECT_EQ(startUpError(calls), "Unable to set current sound context.");
    EXPECT_EQ(alcGetCurrentContext(), current);
}

TEST(SoundSystemStartUp, WithoutADeviceEverythingSucceedsSilently) {
    AlcCalls calls;
    calls.openDevice = [](const ALCchar*) -> ALCdevice* { return nullptr; };
    SoundSystem engine(std::make_shared<const AlcCalls>(calls));
    // A device that does not open makes init return normally, not throw.
    engine.init();
    EXPECT_FALSE(engine.deviceOpen());
    EXPECT_EQ(engine.createReverbEffect(5), EffectPair{});

    // No file is looked at: every load gives an event without a source.
    std::shared_ptr<EventoSonido> event;
    engine.loadSoundEvent(event, L"nowhere/missing.wav", false, 0.5f, false);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->hasSource());
    engine.loadSound(event, "nowhere/missing.ogs", true, 0.5f);
    EXPECT_FALSE(event->hasSource());
    engine.loadVoiceSound(event, L"nowhere/missing.ogg", 0.3f);
    engine.loadAmbientSound(event, "nowhere/missing.ogg", false);
    EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    engine.setListener({1, 2, 3}, {0, 1, 0, 0, 0, 1});
    // The names 1 and 1 were never created; with no source to attach to, the call must simply do
    // nothing.
    engine.attachEffect(*event, {1, 1});
    engine.releaseEvent(*event);
    // The path check still applies.
    EXPECT_THROW(engine.loadSoundEvent(event, L"a.wa", false, 1.0f, false), std::runtime_error);
}

}  // namespace
