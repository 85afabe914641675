// Catalogue start-up: every catalogue of an installation whose folders hold 10, 100 or 1000
// generated element files each (copies of the shipped venue, shaft, butt, table, ball set, cloth
// and brand under shuffled names), loaded on the loader threads as the program does at start.
// Each insertion re-sorts its whole list, so the cost per file grows with the list. A second
// benchmark times the insertions alone (elements already in memory), which shows that share.
//
// Run in the optimised tree: scripts/bench.sh bench_catalogues.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/CargaCatalogos.h"
#include "foundation/FatalError.h"
#include "foundation/TextUtils.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Plantilla {
    const char* origen;  // under data/
    const char* carpeta; // under the generated data/
    const char* extension;
};

const Plantilla plantillas[] = {
    {"locations/harbour_club/harbour_club.esc", "locations", ".esc"},
    {"cues/shafts/standard_13.fl", "cues/shafts", ".fl"},
    {"cues/butts/classic_maple.but", "cues/butts", ".but"},
    {"tables/pool_9ft/halvorsen_classic_9ft.mes", "tables", ".mes"},
    {"ballsets/pool_classic/pool_classic.bst", "ballsets", ".bst"},
    {"cloths/valdora_tournament.clt", "cloths", ".clt"},
    {"brands/orbis.json", "brands", ".json"},
};

void escribir(const fs::path& ruta, const std::string& texto) {
    fs::create_directories(ruta.parent_path());
    std::FILE* f = std::fopen(ruta.c_str(), "wb");
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
}

// An installation with `n` files per folder, names in shuffled order; returns its "bin" folder.
fs::path generar(const cuevora::test::TempDir& dir, int n) {
    const fs::path data = dir.path() / "data";
    std::mt19937 azar(7);
    for (const Plantilla& p : plantillas) {
        const std::string texto = cuevora::test::readFile(cuevora::test::sourceDir() / "data" / p.origen);
        const auto nombre = texto.find("\"name\": \"") + 9;
        std::vector<int> orden(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) orden[static_cast<std::size_t>(i)] = i;
        std::shuffle(orden.begin(), orden.end(), azar);
        for (int i = 0; i < n; ++i) {
            std::string copia = texto;
            copia.insert(nombre, "N" + std::to_string(orden[static_cast<std::size_t>(i)]) + " ");
            escribir(data / p.carpeta / ("e" + std::to_string(i) + p.extension), copia);
        }
    }
    escribir(data / "cloths" / "valdora_colours.json",
             cuevora::test::readFile(cuevora::test::sourceDir() / "data" / "cloths" / "valdora_colours.json"));
    fs::create_directories(dir.path() / "bin");
    return dir.path() / "bin";
}

void BM_CatalogueStartUp(benchmark::State& state) {
    cuevora::test::TempDir dir;
    cuevora::test::WorkFolderScope trabajo(generar(dir, static_cast<int>(state.range(0))));
    const FatalErrorReporter previo = installFatalErrorReporter([&state](const std::string& m) { state.SkipWithError(m.c_str()); });
    std::size_t elementos = 0;
    for (auto _ : state) {
        CatalogosContenido catalogos;
        loadCatalogues(L"", catalogos);
        elementos = catalogos.mesas.size() + catalogos.flechas.size() + catalogos.marcas.size();
        benchmark::DoNotOptimize(elementos);
    }
    installFatalErrorReporter(previo);
    state.counters["files"] = 7.0 * static_cast<double>(state.range(0));
}
BENCHMARK(BM_CatalogueStartUp)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorted insertion alone: n brands added one by one, the list re-sorted after each.
void BM_SortedInsertion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> nombres;
    std::mt19937 azar(7);
    for (int i = 0; i < n; ++i) nombres.push_back("Brand " + std::to_string(azar() % 100000));
    for (auto _ : state) {
        ListaCatalogo<ElementoJuego> lista;
        for (const std::string& nombre : nombres)
            insertarOrdenado(lista, std::make_unique<ElementoJuego>(nombre, std::vector<std::string>{}));
        benchmark::DoNotOptimize(lista.size());
    }
}
BENCHMARK(BM_SortedInsertion)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
