// The worst inputs the readers of outside bytes accept, one core: restoring a random generator
// at the largest draw count, a JSON document of the most values, a dictionary whose nine files include each other ten times over, and a model cache of
// the most meshes. Each must cost about what reading it costs, never minutes.
//
// Run in the optimised tree: scripts/bench.sh bench_readers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "foundation/BinaryFields.h"
#include "foundation/JsonStore.h"
#include "foundation/RandomGeneratorUInt.h"
#include "foundation/StringsStore.h"
#include "foundation/TextUtils.h"
#include "scene/GmtLoaderBin.h"
#include "scene/LimitesModelo.h"
#include "support/TestSupport.h"

namespace {

void BM_RestoreGeneratorAtTheLargestDrawCount(benchmark::State& state) {
    ByteVector record;
    writeValue(record, static_cast<std::uint64_t>(state.range(0)));
    writeValue(record, std::uint32_t{77});
    utiles_random::RandomGeneratorUInt generator;
    for (auto _ : state) {
        ByteCursor cursor(record);
        generator.deserialize(cursor);
        benchmark::DoNotOptimize(generator.getDrawCount());
    }
}
BENCHMARK(BM_RestoreGeneratorAtTheLargestDrawCount)
    ->Arg(1000)
    ->Arg(10'000'000)
    ->Arg(static_cast<std::int64_t>(utiles_random::maxRestoredDrawCount))
    ->Unit(benchmark::kMillisecond);

void BM_JsonDocumentOfTheMostValues(benchmark::State& state) {
    std::string text = "[0";
    for (std::int64_t i = 1; i < state.range(0); ++i) text += ",0";
    text += "]";
    for (auto _ : state) {
        JsonStore store;
        benchmark::DoNotOptimize(store.loadFromText(text, L"bench"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonDocumentOfTheMostValues)->Arg(1 << 18)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

void BM_DictionaryOfRepeatedIncludes(benchmark::State& state) {
    cuevora::test::TempDir dir;
    for (int i = 0; i < 9; ++i) {
        std::string texto = "{";
        for (int k = 0; k < 10 && i < 8; ++k) texto += R"("include": "f)" + std::to_string(i + 1) + R"(.lng", )";
        texto += R"(")" + std::to_string(i) + R"(": "text"})";
        dir.write("f" + std::to_string(i) + ".lng", texto);
    }
    const std::wstring first = utf8ToWide((dir.path() / "f0.lng").string());
    for (auto _ : state) {
        StringsStore store;
        store.loadFile(first);
        benchmark::DoNotOptimize(store.contains(0));
    }
}
BENCHMARK(BM_DictionaryOfRepeatedIncludes)->Unit(benchmark::kMillisecond);

// A model cache of the most empty meshes a model may hold: written once, then read.
struct ModeloVacio : GmtLoader {};

void BM_ModelCacheOfTheMostMeshes(benchmark::State& state) {
    cuevora::test::TempDir dir;
    const std::string ruta = (dir.path() / "m.gmt").string();
    ModeloVacio modelo;
    modelo.mallas.resize(static_cast<std::size_t>(state.range(0)));
    GmtLoaderBin(modelo, ruta);
    for (auto _ : state) {
        GmtLoaderBin leido(ruta);
        benchmark::DoNotOptimize(leido.mallas.size());
    }
}
BENCHMARK(BM_ModelCacheOfTheMostMeshes)->Arg(limites_modelo::kMaxRegistros)->Unit(benchmark::kMillisecond);

}  // namespace
