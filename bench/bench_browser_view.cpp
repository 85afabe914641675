// The embedded browser's view. Each screencast frame of a page is decoded on the engine thread
// before the view's lock is taken: the decoding of one frame of a typical page (a flat header,
// lines of text, two photographs, flat panels) is measured at 1280 x 720 and 1920 x 1080, from
// the frame's base64 text to the view's pixels, on one processor (PNG as the view asks for it;
// JPEG beside it for comparison). The Graphics thread holds the view's lock while it uploads a
// new frame and draws it: that hold per drawn frame is measured in the headless GL context and
// reported as "hold_ms".
#include <GL/glew.h>
#include <sched.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ContextoGl.h"
#include "gui/BrowserView.h"
#include "support/FramePng.h"
#include "support/TestSupport.h"
#include "web/ScreencastFrame.h"

namespace {

using cuevora::test::PixelRgba;

void onOneProcessor() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);
}

// A page as the web site's menus look: a flat header, paragraphs of dark text on white, two
// photograph-like pictures (smooth colour with grain) and a flat side panel with buttons.
std::vector<PixelRgba> typicalPage(int width, int height) {
    std::vector<PixelRgba> pixels(static_cast<std::size_t>(width) * height, PixelRgba{255, 255, 255, 255});
    std::mt19937 random(7);
    auto at = [&](int x, int y) -> PixelRgba& { return pixels[static_cast<std::size_t>(y) * width + x]; };
    const int header = height / 12;
    for (int y = 0; y < header; ++y)
        for (int x = 0; x < width; ++x) at(x, y) = {20, 60, 110, 255};
    const int panel = width * 3 / 4;
    for (int y = header; y < height; ++y)
        for (int x = panel; x < width; ++x) at(x, y) = {235, 238, 242, 255};
    for (int b = 0; b < 6; ++b)
        for (int y = header + 30 + b * 60; y < header + 70 + b * 60 && y < height; ++y)
            for (int x = panel + 20; x < width - 20; ++x) at(x, y) = {40, 140, 60, 255};
    // Text: lines of word-like runs of glyph strokes.
    std::uniform_int_distribution<int> word(3, 9), stroke(0, 3);
    for (int line = header + 20; line + 14 < height / 2; line += 22)
        for (int x = 30; x < panel / 2 - 40;) {
            const int letters = word(random);
            for (int l = 0; l < letters; ++l, x += 8)
                for (int y = line; y < line + 12; ++y)
                    for (int dx = 0; dx < 6; ++dx)
                        if (stroke(random) == 0) at(x + dx, y) = {30, 30, 30, 255};
            x += 8;
        }
    // Two photographs: smooth gradients with grain.
    std::uniform_int_distribution<int> grain(-12, 12);
    auto photo = [&](int left, int top, int w, int h) {
        for (int y = top; y < top + h && y < height; ++y)
            for (int x = left; x < left + w && x < width; ++x) {
                const int g = grain(random);
                auto channel = [&](int v) { return static_cast<std::uint8_t>(std::clamp(v + g, 0, 255)); };
                at(x, y) = {channel(60 + 150 * (x - left) / w), channel(90 + 100 * (y - top) / h), channel(140), 255};
            }
    };
    photo(panel / 2, header + 20, panel / 2 - 20, height / 3);
    photo(30, height / 2 + 20, panel - 60, height / 2 - 40);
    return pixels;
}

std::string pageFrame(int width, int height, FREE_IMAGE_FORMAT format) {
    const std::vector<PixelRgba> page = typicalPage(width, height);
    return cuevora::test::framePicture(
        width, height, [&](int x, int y) { return page[static_cast<std::size_t>(y) * width + x]; }, format);
}

void BM_DecodeFrame(benchmark::State& state, FREE_IMAGE_FORMAT format) {
    onOneProcessor();
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::string frame = pageFrame(width, height, format);
    web::FramePixels pixels;
    for (auto _ : state) {
        if (!web::decodeScreencastFrame(frame, pixels)) return state.SkipWithError("the frame did not decode");
        benchmark::DoNotOptimize(pixels.bgra.data());
    }
    state.counters["frame_kB"] = static_cast<double>(frame.size()) / 1024.0;
}
BENCHMARK_CAPTURE(BM_DecodeFrame, png, FIF_PNG)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeFrame, jpeg, FIF_JPEG)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Each drawn frame uploads a new picture and draws it, as when the page animates.
void BM_DrawHold(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    auto& gl = cuevora::bench::contextoGl(1920, 1080);
    gl.makeCurrent();
    gl.bindTarget();
    cuevora::test::WorkFolderScope folder(cuevora::test::contentDir() / "bin");
    BrowserView view(width, height);
    web::FramePixels frame;
    if (!web::decodeScreencastFrame(pageFrame(width, height, FIF_PNG), frame))
        return state.SkipWithError("the frame did not decode");
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::uint8_t> copy = frame.bgra;
        view.acceptFrame(width, height, std::move(copy));
        state.ResumeTiming();
        view.draw({0.0f, 0.0f, 0.0f}, 1.0f);
        glFinish();
        held += static_cast<double>(view.lastHoldMicroseconds()) / 1000.0;
    }
    state.counters["hold_ms"] = held / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawHold)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
