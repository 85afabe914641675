// Texture loads of a large generated image (2048 x 2048, 24-bit PNG with noise, so that it does
// not compress to nothing): decoded megabytes per second at texture quality 4 and 0, with and
// without mipmaps, and a cached load of the same path, which must be a lookup (no read, no
// decode). Each uncached iteration loads and releases the texture, so that it decodes again.
//
// Run in the optimised tree: scripts/bench.sh bench_textures.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include "scene/RenderQuality.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"
#include "ContextoGl.h"
#include "support/TestSupport.h"

namespace {

constexpr int kSide = 2048;


// The generated image, written once into a temporary folder.
const std::wstring& imagePath() {
    static cuevora::test::TempDir dir;
    static const std::wstring path = [] {
        const std::filesystem::path file = dir.path() / "large.png";
        std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> image(FreeImage_Allocate(kSide, kSide, 24), FreeImage_Unload);
        std::mt19937 noise(7);
        for (int y = 0; y < kSide; ++y) {
            BYTE* row = FreeImage_GetScanLine(image.get(), y);
            for (int x = 0; x < kSide * 3; ++x) row[x] = static_cast<BYTE>((x + y) / 16 + (noise() & 15));
        }
        FreeImage_Save(FIF_PNG, image.get(), file.string().c_str(), PNG_Z_BEST_SPEED);
        return file.wstring();
    }();
    return path;
}

void load(benchmark::State& state) {
    cuevora::bench::contextoGl().makeCurrent();
    renderQuality().textureQuality = static_cast<int>(state.range(0));
    const bool mipmaps = state.range(1) != 0;
    const std::wstring& path = imagePath();
    for (auto _ : state) {
        auto stage = std::make_shared<TextureStage>(1, TextureStage::kDiffuse, 1, "colormap", -1, 1.0f);
        stage->mipmaps = mipmaps;
        if (!loadTexture(path, stage, "")) state.SkipWithError("the image did not load");
        textureCacheRelease(stage->textureName);
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 3);
    renderQuality() = RenderQuality{};
}
BENCHMARK(load)->ArgNames({"quality", "mipmaps"})->Args({4, 1})->Args({4, 0})->Args({0, 1})->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

void cachedLoad(benchmark::State& state) {
    cuevora::bench::contextoGl().makeCurrent();
    const std::wstring& path = imagePath();
    auto kept = std::make_shared<TextureStage>(1, TextureStage::kDiffuse, 1, "colormap", -1, 1.0f);
    loadTexture(path, kept, "");
    for (auto _ : state) {
        auto stage = std::make_shared<TextureStage>(1, TextureStage::kDiffuse, 1, "colormap", -1, 1.0f);
        loadTexture(path, stage, "");
        textureCacheRelease(stage->textureName);
    }
    textureCacheRelease(kept->textureName);
}
BENCHMARK(cachedLoad);

}  // namespace
