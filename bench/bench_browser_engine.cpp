// The browser engine with Debian's chromium (on PATH), as the online client drives it. Every page
// call of the game crosses the DevTools pipe, so the round trip of a trivial command (the
// evaluation of "1" in a page) is measured one call at a time and reported as its median and
// 99th percentile ("median_ms", "p99_ms"); client and browser share one processor, as on a
// loaded player's machine. Also reported: the time from the engine's start to the first page
// loaded from a server on 127.0.0.1 ("start_to_load_ms"), with a fresh profile each time.
#include <httplib.h>
#include <sched.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Percentiles.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string chromium() {
    const char* path = std::getenv("PATH");
    return web::findOnPath("chromium", path ? path : "");
}

// Keeps this process, and the browser it starts, on the processor it runs on now.
void onOneProcessor() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);
}

web::ChromiumOptions optionsFor(const cuevora::test::TempDir& profile) {
    return {profile.path().string(), "en_US", ::geteuid() == 0};
}

void BM_EvaluateRoundTrip(benchmark::State& state) {
    const std::string program = chromium();
    if (program.empty()) return state.SkipWithError("chromium is not on PATH");
    onOneProcessor();
    cuevora::test::TempDir profile;
    web::ChromiumEngine engine;
    if (!engine.start(program, optionsFor(profile))) return state.SkipWithError(engine.lastError().c_str());
    const web::PageSession page = engine.openPage({});
    if (!page.error.empty()) return state.SkipWithError(page.error.c_str());
    const std::string params = R"({"expression":"1"})";
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        const web::CommandResult answer = engine.engine().call("Runtime.evaluate", params, page.sessionId);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!answer.ok) return state.SkipWithError(answer.error.c_str());
    }
    state.counters["median_ms"] = cuevora::bench::percentil(milliseconds, 0.5);
    state.counters["p99_ms"] = cuevora::bench::percentil(milliseconds, 0.99);
}
BENCHMARK(BM_EvaluateRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_StartToFirstLoadedPage(benchmark::State& state) {
    const std::string program = chromium();
    if (program.empty()) return state.SkipWithError("chromium is not on PATH");
    httplib::Server server;
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body><h1>Rooms</h1><p>page</p></body></html>", "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string navigate = R"({"url":"http://127.0.0.1:)" + std::to_string(port) + R"(/"})";
    std::vector<double> milliseconds;
    for (auto _ : state) {
        cuevora::test::TempDir profile;
        std::mutex mutex;
        std::condition_variable changed;
        bool loaded = false;
        web::PageListener listener;
        listener.onEvent = [&](const web::BrowserEvent& event) {
            if (event.method != "Page.loadEventFired") return;
            std::lock_guard lock(mutex);
            loaded = true;
            changed.notify_all();
        };
        const auto start = Clock::now();
        web::ChromiumEngine engine;
        if (!engine.start(program, optionsFor(profile))) {
            state.SkipWithError(engine.lastError().c_str());
            break;
        }
        const web::PageSession page = engine.openPage(listener);
        if (!page.error.empty() || !engine.engine().call("Page.enable", "{}", page.sessionId).ok ||
            !engine.engine().call("Page.navigate", navigate, page.sessionId).ok) {
            state.SkipWithError("the page did not open");
            break;
        }
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, 60s, [&] { return loaded; })) {
            state.SkipWithError("the page did not load");
            break;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        lock.unlock();
        state.PauseTiming();
        engine.stop();
        state.ResumeTiming();
    }
    server.stop();
    serving.join();
    if (!milliseconds.empty()) state.counters["start_to_load_ms"] = cuevora::bench::percentil(milliseconds, 0.5);
}
BENCHMARK(BM_StartToFirstLoadedPage)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
