// The browser engine with Debian's chromium (on PATH), as the online client drives it. Every page
// call of the game crosses the DevTools pipe, so the round trip of a trivial command (the
// evaluation of "1" in a page) is measured one call at a time and reported as its median and
// 99th percentile ("median_ms", "p99_ms"); client and browser share one processor, as on a
// loaded player's machine. Also reported: the time from the engine's start to the first page
// loaded from a server on 127.0.0.1 ("start_to_load_ms"), with a fresh profile each time. And the
// cost of the page bridge in a new page context, with 0 and with 2,000 web texts (every context
// of every frame gets its own copy of the texts): the bridge script's own run ("script_ms") and a
// new frame made with the bridge as its new-document script, up to its load ("frame_ms"), both
// timed inside the page and given as medians.
#include <httplib.h>
#include <sched.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Percentiles.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "webhelper/PageBridge.h"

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

// A number the page gives back for `expression` (awaited when it is a promise); -1 on failure.
double pageNumber(web::ChromiumEngine& engine, const std::string& session, const std::string& expression) {
    const web::CommandResult answer = engine.engine().call(
        "Runtime.evaluate",
        R"({"returnByValue":true,"awaitPromise":true,"expression":)" + pagebridge::jsonString(expression) + "}",
        session, 60s);
    if (!answer.ok) return -1;
    const std::string marker = R"("value":)";
    const std::size_t at = answer.result.find(marker);
    return at == std::string::npos ? -1 : std::atof(answer.result.c_str() + at + marker.size());
}

void BM_PageContextWithTheBridge(benchmark::State& state) {
    const std::string program = chromium();
    if (program.empty()) return state.SkipWithError("chromium is not on PATH");
    onOneProcessor();
    std::map<std::string, std::string> texts;
    for (int i = 0; i < state.range(0); ++i)
        texts["web.text." + std::to_string(i)] = "Text number " + std::to_string(i) + " of the web pages, with \"quotes\"";
    pagebridge::BridgeFacts facts{"1.10.4", "", "dev.cuevora.net"};
    const std::string script = pagebridge::pageScript(facts, pagebridge::dictionaryJson(texts).json);

    cuevora::test::TempDir profile;
    web::ChromiumEngine engine;
    if (!engine.start(program, optionsFor(profile))) return state.SkipWithError(engine.lastError().c_str());
    const web::PageSession page = engine.openPage({});
    if (!page.error.empty()) return state.SkipWithError(page.error.c_str());
    if (!engine.engine().call("Page.enable", "{}", page.sessionId).ok ||
        !engine.engine().call("Page.addScriptToEvaluateOnNewDocument",
                              R"({"source":)" + pagebridge::jsonString(script) + "}", page.sessionId).ok)
        return state.SkipWithError("the bridge was not installed");
    const std::string runScript = "(function () { var t0 = performance.now(); (0, eval)(" + pagebridge::jsonString(script) +
                                  "); return performance.now() - t0; })()";
    const std::string newFrame = R"(new Promise(function (done) {
  var t0 = performance.now(), frame = document.createElement('iframe');
  frame.srcdoc = '<p>frame</p>';
  frame.onload = function () {
    var ms = performance.now() - t0, ok = typeof frame.contentWindow.dictionary === 'object';
    frame.remove();
    done(ok ? ms : -1);
  };
  document.body.appendChild(frame);
}))";
    std::vector<double> scriptMs, frameMs;
    for (auto _ : state) {
        const double run = pageNumber(engine, page.sessionId, runScript);
        const double frame = pageNumber(engine, page.sessionId, newFrame);
        if (run < 0 || frame < 0) return state.SkipWithError("the page gave no time");
        scriptMs.push_back(run);
        frameMs.push_back(frame);
        state.SetIterationTime(frame / 1000.0);
    }
    state.counters["script_ms"] = cuevora::bench::percentil(scriptMs, 0.5);
    state.counters["frame_ms"] = cuevora::bench::percentil(frameMs, 0.5);
}
BENCHMARK(BM_PageContextWithTheBridge)->Arg(0)->Arg(2000)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
