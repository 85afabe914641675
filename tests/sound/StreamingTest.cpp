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

class Streaming : public ::testing::Test {
protected:
    std::shared_ptr<EventoSonido> loadStream(double seconds, int rate = 44100) {
        const auto file = folder.path() / "stream.ogs";
        writeOgg(file, sineTone(seconds, rate, 440.0, 0.5), 1, rate);
        std::shared_ptr<EventoSonido> event;
        engine.loadAmbientSound(event, file.string(), true);
        return event;
    }

    TempDir folder;
    SoundSystem& engine = soundSystem();
};

TEST_F(Streaming, RemainingTimeOfAFreshStreamIsItsLengthAndHalfAfterSeekingHalfWay) {
    auto event = loadStream(60.0, 8000);
    EXPECT_NEAR(event->remainingTime(), 60.0, 1e-3);
    event->seekFraction(0.5f);
    EXPECT_NEAR(event->remainingTime(), 30.0, 0.05);
}

TEST_F(Streaming, PlayPrimesBothBuffersOfTheStream) {
    auto event = loadStream(5.0);
    ASSERT_TRUE(event->hasSource());
    const auto buffers = event->streamBuffers();
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    EXPECT_TRUE(event->isActive());
    EXPECT_EQ(sourceInt(*event, AL_BUFFERS_QUEUED), 2);
    for (const ALuint buffer : buffers) {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(size, static_cast<ALint>(EventoSonido::STREAM_BLOCK_BYTES));
    }
    EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 0) << "a playing stream is not restarted";
}

TEST_F(Streaming, ANonLoopingStreamShorterThanOneBufferPlaysFromItsOneBufferAndEnds) {
    auto event = loadStream(0.2);
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    EXPECT_TRUE(sourcePlaying(*event));
    EXPECT_EQ(sourceInt(*event, AL_BUFFERS_QUEUED), 1);
    for (int i = 0; i < 100 && event->isActive(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(event->isActive()) << "its end was seen";
}

TEST_F(Streaming, TheStreamingThreadRestartsASourceThatRanDry) {
    // Two buffers of 32768 bytes hold 0.74 s of this stream.
    auto event = loadStream(10.0);
    const std::uint32_t before = engine.underruns();
    ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
    {
        // No refill while the test holds the streaming lock: the source runs dry.
        std::lock_guard<std::mutex> hold(streamingLock());
        std::this_thread::sleep_for(1300ms);
        EXPECT_FALSE(sourcePlaying(*event));
    }
    for (int i = 0; i < 100 && !sourcePlaying(*event); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(sourcePlaying(*event));
    EXPECT_TRUE(event->isActive());
    EXPECT_GT(engine.underruns(), before);
}

TEST_F(Streaming, AReleasedStreamLeavesTheEnginesList) {
    const std::size_t before = engine.streamedEventCount();
    auto event = loadStream(2.0);
    EXPECT_EQ(engine.streamedEventCount(), before + 1);
    engine.playEvent(*event, std::nullopt, 1.0f, 1.0f);
    std::this_thread::sleep_for(150ms);
    event.reset();
    EXPECT_EQ(engine.streamedEventCount(), before);
}

TEST_F(Streaming, AStreamStoppedAndReleasedWhileTheThreadRefillsStaysConsistent) {
    // Play, stop, seek and release from this thread while the streaming thread refills: the
    // sanitizer builds check the locking.
    for (int round = 0; round < 5; ++round) {
        auto event = loadStream(1.0);
        event->loop = round % 2 == 0;
        ASSERT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
        std::this_thread::sleep_for(120ms);
        event->seekFraction(0.5f);
        event->stop();
        EXPECT_FALSE(event->isActive());
        EXPECT_EQ(engine.playEvent(*event, std::nullopt, 1.0f, 1.0f), 1);
        std::this_thread::sleep_for(60ms);
    }
}

}  // namespace
