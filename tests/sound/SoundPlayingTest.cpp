/*
 * Plays events through the shared engine and reads gain, pitch, position and offset back from
 * OpenAL. An event has one source, which playEvent sets up and starts unless it is still playing,
 * and its gain is the product of named factors. Several events can share a buffer, which lives
 * until the last of them is released. Some tests wait in real time, so tone lengths and limits
 * leave room for a slow machine.
 */
#include "sound/SoundSystem.h"

#include "SourceProbes.h"

#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

class SoundPlaying : public ::testing::Test {
protected:
    // An ambient load has no attenuation and no reverb slot. The length matters to the tests that
    // need the tone to be still playing, or already over, when they check.
    std::shared_ptr<EventoSonido> load(double seconds) {
        const std::string file = (folder.path() / "tone.wav").string();
        folder.write("tone.wav", waveBytes(1, 16, 22050, sampleBytes(sineTone(seconds, 22050, 440.0, 0.5))));
        std::shared_ptr<EventoSonido> event;
        engine.loadAmbientSound(event, file, false);
        return event;
    }

    TempDir folder;
    SoundSystem& engine = soundSystem();
};

TEST_F(SoundPlaying, AnEventStillPlayingAnswersZeroAndIsNotRestarted) {
    auto event = load(3.0);
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    EXPECT_TRUE(event->isActive());
    std::this_thread::sleep_for(300ms);
    const float played = sourceFloat(*event, AL_SEC_OFFSET);
    // After 300 ms, 0.1 s is a loose lower limit. The 3 s tone cannot have ended, so the next play
    // really meets a playing source.
    ASSERT_GT(played, 0.1f);
    EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 0);
    EXPECT_GE(sourceFloat(*event, AL_SEC_OFFSET), played);

    event->stop();
    EXPECT_FALSE(event->isActive());
    EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    // After stop, the same call starts from the beginning, so the offset falls below the one noted
    // before.
    EXPECT_LT(sourceFloat(*event, AL_SEC_OFFSET), played);
}

TEST_F(SoundPlaying, AFinishedOneShotPlaysAgain) {
    auto event = load(0.1);
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    // Waits at most 100 * 20 ms = 2 s for a 0.1 s tone and leaves as soon as it ends. The event is
    // not stopped by hand, so the next play depends on the source having finished by itself.
    for (int i = 0; i < 100 && sourcePlaying(*event); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(sourcePlaying(*event));
    EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
}

TEST_F(SoundPlaying, GainIsTheProductOfTheNamedFactors) {
    auto event = load(0.5);
    event->setGainFactor("", 0.5f);
    // The last argument is stored as the factor reprEvento, so the gain is 0.5 * 0.8 = 0.4.
    // Setting that name again replaces it, giving 0.5 * 1.0, and a third factor of 0.25 brings it
    // to 0.125.
    engine.playEvent(*event, std::nullopt, 1.0f, 0.8f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_GAIN), 0.4f);
    EXPECT_FLOAT_EQ(event->gainFactor("reprEvento"), 0.8f);
    event->setGainFactor("reprEvento", 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_GAIN), 0.5f);
    event->setGainFactor("animated-fade", 0.25f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_GAIN), 0.125f);
}

TEST_F(SoundPlaying, PlaySetsPitchPositionAndLoopingOfWholeFileSounds) {
    auto event = load(0.5);
    event->loop = true;
    engine.playEvent(*event, std::array<float, 3>{1.0f, 2.0f, 3.0f}, 1.5f, 1.0f);
    EXPECT_FLOAT_EQ(sourceFloat(*event, AL_PITCH), 1.5f);
    ALfloat at[3];
    alGetSource3f(event->source(), AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ((std::array<float, 3>{at[0], at[1], at[2]}), (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(event->position, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(sourceInt(*event, AL_LOOPING), AL_TRUE);

    // A looping source does not end by itself, and playEvent would answer 0 instead of restarting
    // it with the new settings.
    event->stop();
    event->loop = false;
    // Without a position the source goes back to the origin and does not keep the earlier 1, 2, 3.
    engine.playEvent(*event, std::nullopt, 1.0f, 1.0f);
    alGetSource3f(event->source(), AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ((std::array<float, 3>{at[0], at[1], at[2]}), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(sourceInt(*event, AL_LOOPING), AL_FALSE);
}

TEST_F(SoundPlaying, ASharedBufferGoesWithItsLastCopy) {
    auto first = load(0.5);
    const ALuint buffer = *first->buffer();
    std::shared_ptr<EventoSonido> second, third;
    // Passing the first event's buffer gives a new source on the same samples, which the checks on
    // the source and buffer names below confirm.
    engine.loadSound(second, (folder.path() / "tone.wav").string(), false, 0.2f, first->buffer());
    engine.loadSound(third, (folder.path() / "tone.wav").string(), false, 0.2f, first->buffer());
    for (const auto& copy : {second, third}) {
        ASSERT_TRUE(copy->hasSource());
        EXPECT_NE(copy->source(), first->source());
        EXPECT_EQ(static_cast<ALuint>(sourceInt(*copy, AL_BUFFER)), buffer);
    }
    // The second copy is sounding when its destructor runs, so the release also has to cope with
    // an active source.
    engine.playEvent(*second, std::nullopt, 1.0f, 1.0f);

    // Three events hold the buffer. A released event stops counting even though the object still
    // exists, so the holders go from 3 to 2, 1 and 0.
    engine.releaseEvent(*first);
    EXPECT_FALSE(first->hasSource());
    EXPECT_TRUE(alIsBuffer(buffer));
    second.reset();  // the destructor releases it
    EXPECT_TRUE(alIsBuffer(buffer)) << "released the second-to-last copy";
    engine.releaseEvent(*third);
    EXPECT_FALSE(alIsBuffer(buffer)) << "released the last copy";
    // These destructors run on events that were already released and must not release anything
    // twice.
    first.reset();
    third.reset();
}

TEST_F(SoundPlaying, CopyTakesTheOthersSettings) {
    auto from = load(0.5);
    auto to = load(0.5);
    from->position = {4.0f, 5.0f, 6.0f};
    from->loop = true;
    from->pitch = 1.25f;
    from->refDist = 3.0f;
    from->setGainFactor("", 0.5f);
    from->setGainFactor("cargaIni", 0.5f);
    to->copyFrom(*from);
    ALfloat at[3];
    alGetSource3f(to->source(), AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ(at[2], 6.0f);
    EXPECT_TRUE(to->loop);
    EXPECT_EQ(to->pitch, 1.25f);
    EXPECT_EQ(to->refDist, 3.0f);
    EXPECT_EQ(to->gainFactor("cargaIni", -1.0f), 0.5f);
    // The copied factors reach the source with the next factor set.
    to->setGainFactor("reprEvento", 1.0f);
    // Copying moved the position to the source at once, but the gain waits for this call: 0.5 *
    // 0.5 * 1.0 = 0.25.
    EXPECT_FLOAT_EQ(sourceFloat(*to, AL_GAIN), 0.25f);
}

TEST(SoundListener, TakesPositionOrientationAndAGainBelowOne) {
    soundSystem().setListener({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f});
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.99f);
    ALfloat orientation[6];
    alGetListenerfv(AL_ORIENTATION, orientation);
    // The first three values are the forward direction and the last three the up direction, so
    // index 1 is forward y and index 5 is up z.
    EXPECT_EQ(orientation[1], 1.0f);
    EXPECT_EQ(orientation[5], 1.0f);
    ALfloat at[3];
    alGetListener3f(AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ(at[1], 2.0f);
    // Puts back OpenAL's default position and orientation, since the listener belongs to the
    // context that other tests share.
    soundSystem().setListener({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f});
}

}  // namespace
