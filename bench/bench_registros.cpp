// Practice records: adding one result to a player's store that already holds 10,000 results,
// on one core. Every change rewrites the whole records file (body built, LZMA-compressed,
// enciphered, written through a temporary file), and a drill waits for it on the Model thread;
// the aim is under 100 ms. Reported with the size of the file.
//
// Run in the optimised tree: scripts/bench.sh bench_registros.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "players/PlayerStatsRepositoryLocal.h"
#include "support/TestSupport.h"

namespace {

constexpr int kResultados = 10'000;

ParametrosResultado resultado(int i) {
    ParametrosResultado p;
    p.puntuacion = (i * 37) % 1000;
    p.completado = i % 3 == 0;
    p.inicio = 1'700'000'000'000 + static_cast<std::int64_t>(i) * 60'000;
    p.fin = p.inicio + 45'000 + i % 7000;
    p.mesa = i % 2 ? "Halvorsen Classic 9ft" : "Halvorsen Snooker 12ft";
    p.tapete = "Valdora Tournament";
    return p;
}

void BM_AgregarResultado(benchmark::State& state) {
    cuevora::test::TempDir dir;
    const std::wstring ruta = utf8ToWide((dir.path() / "jugador_records.dat").string());
    {
        // The 10,000 results, spread over five drills, built in memory and written once.
        PlayerStatsRepositoryLocal inicial("Ana_offline", ruta);
        inicial.setEscritor([](const std::filesystem::path&, std::string_view) { return true; });
        for (int i = 0; i < kResultados; ++i) inicial.agregarResultado("Drill " + std::to_string(i % 5), resultado(i));
        inicial.setEscritor([](const std::filesystem::path& p, std::string_view b) { return replaceFileContents(p, b); });
        if (!inicial.guardarDeNuevo()) state.SkipWithError("records not written");
    }
    // A store as the program has it: the file read on the first use, before the timing.
    PlayerStatsRepositoryLocal registros("Ana_offline", ruta);
    registros.leerTabla("Drill 0");
    int i = kResultados;
    for (auto _ : state) {
        if (!registros.agregarResultado("Drill 0", resultado(i++))) state.SkipWithError("not written");
    }
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(dir.path() / "jugador_records.dat")) / 1024.0;
    state.counters["results"] = i;
}
BENCHMARK(BM_AgregarResultado)->Unit(benchmark::kMillisecond);

}  // namespace
