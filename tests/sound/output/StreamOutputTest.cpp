// What a stream sounds like, measured on the wave writer's output. Each stream is a loud tone
// followed by a quiet one, so that the output tells which part played.
#include "sound/SoundSystem.h"

#include "WaveOutput.h"

#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

constexpr int RATE = 44100;
// Between the quiet part (amplitude 0.1, about -20 dB) and the loud one (0.6, about -4.4 dB).
constexpr double LOUD_FLOOR_DB = -12.0;
constexpr double SILENCE_FLOOR_DB = -40.0;

class StreamOutput : public ::testing::Test {
protected:
    std::shared_ptr<EventoSonido> loadStream(double loudSeconds, double quietSeconds) {
        auto samples = sineTone(loudSeconds, RATE, 440.0, 0.6);
        const auto quiet = sineTone(quietSeconds, RATE, 440.0, 0.1);
        samples.insert(samples.end(), quiet.begin(), quiet.end());
        const auto file = folder.path() / "stream.ogs";
        writeOgg(file, samples, 1, RATE);
        std::shared_ptr<EventoSonido> event;
        engine.loadAmbientSound(event, file.string(), true);
        return event;
    }

    bool playing(const EventoSonido& event) const {
        ALint state = 0;
        alGetSourcei(event.source(), AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // Waits (at most `limit`) until the stream has ended by itself.
    bool waitForEnd(const EventoSonido& event, std::chrono::milliseconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (!playing(event) && !event.isActive()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    TempDir folder;
    SoundSystem& engine = soundSystem();
};

TEST_F(StreamOutput, ANonLoopingStreamPlaysToItsEndStopsByItselfAndPlaysAgainFromItsStart) {
    auto event = loadStream(0.25, 0.5);
    const double firstStart = outputSeconds();
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    ASSERT_TRUE(waitForEnd(*event, 30s)) << "the stream did not stop by itself";
    ASSERT_TRUE(waitForOutput(outputSeconds() + 0.3));
    const OutputLevels first = measureOutput(firstStart, outputSeconds(), SILENCE_FLOOR_DB);
    EXPECT_NEAR(first.seconds, 0.75, 0.08) << "the whole stream sounded";

    const double secondStart = outputSeconds();
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    ASSERT_TRUE(waitForEnd(*event, 30s));
    ASSERT_TRUE(waitForOutput(outputSeconds() + 0.3));
    const OutputLevels loud = measureOutput(secondStart, outputSeconds(), LOUD_FLOOR_DB);
    EXPECT_NEAR(loud.seconds, 0.25, 0.05) << "the loud start sounded again";
    EXPECT_NEAR(loud.peakDb, first.peakDb, 1.0);
    EXPECT_NEAR(measureOutput(secondStart, outputSeconds(), SILENCE_FLOOR_DB).seconds, 0.75, 0.08);
}

TEST_F(StreamOutput, StopThenPlayRestartsAtTheFirstSample) {
    auto event = loadStream(0.25, 3.0);
    // Each stretch is counted in output seconds, which a loaded machine writes late.
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    ASSERT_TRUE(waitForOutput(outputSeconds() + 0.7));
    event->stop();
    ASSERT_TRUE(waitForOutput(outputSeconds() + 0.1));
    const double restart = outputSeconds();
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    ASSERT_TRUE(waitForOutput(restart + 0.7));
    event->stop();
    ASSERT_TRUE(waitForOutput(outputSeconds() + 0.3));
    // The whole loud start, not only its end: the restart began at the first sample.
    EXPECT_NEAR(measureOutput(restart, outputSeconds(), LOUD_FLOOR_DB).seconds, 0.25, 0.05);
}

TEST_F(StreamOutput, ALoopingStreamShorterThanOneBufferLoopsWithoutAGap) {
    // 0.3 s of mono samples (26460 bytes) fill less than one stream buffer; 0.3 s holds a whole
    // number of cycles, so the loop joins without a step.
    auto event = loadStream(0.3, 0.0);
    event->loop = true;
    const double start = outputSeconds();
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    ASSERT_TRUE(waitForOutput(start + 2.0));
    EXPECT_TRUE(event->isActive());
    const OutputLevels looped = measureOutput(start + 0.3, start + 1.6);
    EXPECT_GT(looped.troughDb, looped.rmsDb - 6.0) << "a gap in the loop";
    event->stop();
    ASSERT_TRUE(waitForOutput(outputSeconds() + 0.3));
    EXPECT_GT(measureOutput(start, outputSeconds(), SILENCE_FLOOR_DB).seconds, 1.8) << "it looped";
}

}  // namespace
