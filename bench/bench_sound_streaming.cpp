// Underruns of a 60 s stereo stream (44.1 kHz, two buffers of 32768 bytes: 0.19 s each,
// refilled every 100 ms) on OpenAL Soft's null output, which mixes in real time, while the
// benchmark's main thread computes without pause. An underrun is a source that ran dry before
// the streaming thread refilled it and was restarted. Figures: "underruns" (the goal is 0),
// "played_s" (seconds the stream stayed active). One iteration takes a minute.
//
// Run in the optimised tree: scripts/bench.sh BM_StreamUnderruns.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "sound/SoundSystem.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

namespace {

using namespace cuevora::test;

constexpr double STREAM_SECONDS = 60.0;

void BM_StreamUnderruns(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    TempDir folder;
    const auto file = folder.path() / "music.ogs";
    writeOgg(file, sineTone(STREAM_SECONDS, 44100, 440.0, 0.5, 2), 2, 44100);
    SoundSystem& engine = soundSystem();

    for (auto _ : state) {
        std::shared_ptr<EventoSonido> stream;
        engine.loadAmbientSound(stream, file.string(), true);
        const std::uint32_t before = engine.underruns();
        const auto start = std::chrono::steady_clock::now();
        engine.playEvent(*stream, std::nullopt, 1.0f, 1.0f);

        // The main thread stays busy until the stream has played out (bounded).
        double sink = 0.0;
        const auto limit = start + std::chrono::duration<double>(STREAM_SECONDS + 10.0);
        while (stream->isActive() && std::chrono::steady_clock::now() < limit) {
            for (int i = 1; i < 200000; ++i) sink += std::sqrt(static_cast<double>(i));
            benchmark::DoNotOptimize(sink);
        }
        const std::chrono::duration<double> played = std::chrono::steady_clock::now() - start;
        state.counters["underruns"] = engine.underruns() - before;
        state.counters["played_s"] = played.count();
    }
}

BENCHMARK(BM_StreamUnderruns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
