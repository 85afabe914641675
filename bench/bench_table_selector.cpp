// The set-up screen's table page refilled for a new rule set, under Mesa's llvmpipe at
// 1280 x 720 (a private Xvfb when no display is set): 100 tables of 10 makers over the shipped
// cloths, two rule sets in turn, one offering every table and one offering the 50 tables of five
// makers, so that every refill also rebuilds the brand row. The pictures were loaded by the
// first fill and the table items are taken back from the carrousel's recent items; the window's
// message pump runs before each picture that would load and before each brand logo made, and
// is counted. The refill is what the set-up screen runs on a change of rules: the page's
// beforeFill, the table carrousel's refill, the page's afterFill (cloths, colour swatches, brand
// row, layout).
//
// Run in the optimised tree on one core: taskset -c 0 env LP_NUM_THREADS=0 bench_table_selector.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ContextoGl.h"
#include "app/GraphicsConfig.h"
#include "content/CatalogosContenido.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ProductorEventoBillar.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/SistemaVentanas.h"
#include "physics/Mesa.h"
#include "physics/Tapete.h"
#include "rules/Reglas8Ball.h"
#include "screens/PantallaPartido.h"
#include "support/ContenidoMesa.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"

namespace {

constexpr int kAncho = 1280;
constexpr int kAlto = 720;
constexpr int kMesas = 100;
constexpr int kFabricantes = 10;

class RendererTamano : public cuevora::test::RendererVacio {
public:
    bool applyDisplayMode() override { return true; }
    void getGraphicsConfig(GraphicsConfig& config) override {
        config = GraphicsConfig{};
        config.current.width = kAncho;
        config.current.height = kAlto;
    }
};

// 100 copies of the shipped nine-foot table of 10 makers, all for pool and those of the first
// five makers for snooker too; the shipped cloths; a pool and a snooker rule set.
struct Contenido {
    Contenido() {
        cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
        const std::string mesa = cuevora::test::rutaDatos("tables/pool_9ft/halvorsen_classic_9ft.mes");
        for (int i = 0; i < kMesas; ++i) {
            auto m = std::make_unique<Mesa>(mesa);
            const int fabricante = i % kFabricantes;
            m->manufacturer = "Maker" + std::to_string(fabricante);
            m->name = "Table " + std::to_string(i);
            m->gameTypes = fabricante < kFabricantes / 2 ? std::vector<std::string>{"pool", "snooker"}
                                                         : std::vector<std::string>{"pool"};
            catalogos.mesas.push_back(std::move(m));
        }
        for (const char* tela : {"cloths/valdora_tournament.clt", "cloths/valdora_carom.clt", "cloths/brennick_napped.clt"}) {
            auto t = std::make_unique<Tapete>(utf8ToWide(cuevora::test::rutaDatos(tela)));
            t->cargar();
            t->aplicarUso();
            catalogos.tapetes.push_back(std::move(t));
        }
        pool = std::make_unique<Reglas8Ball>("Pool rules", "pool", true);
        snooker = std::make_unique<Reglas8Ball>("Snooker rules", "snooker", true);
    }
    CatalogosContenido catalogos;
    std::unique_ptr<Reglas8Ball> pool;
    std::unique_ptr<Reglas8Ball> snooker;
};

// The started GUI with the set-up screen over the content, one per program and left running to
// its end (CEGUI is started once per process).
struct Pagina {
    Pagina() : sistema(nullptr, nullptr, &vista, &renderer, nullptr) {
        sistema.inicializar();
        pantalla = std::make_unique<PantallaPartido>(nullptr, nullptr, contenido.catalogos);
        pantalla->bombaMensajes = [this] { ++bombeos; };
    }
    // The table page refilled for `reglas` as the set-up screen does on a change of rules.
    void rellenar(ReglasBillar* reglas) {
        DialogoTableSelector& mesa = *pantalla->selectorMesa;
        mesa.rellenar(0, reglas, mesa.rellenarPrimero);
    }

    Contenido contenido;
    RendererTamano renderer;
    ProductorEventoBillar vista;
    SistemaVentanas sistema;
    std::unique_ptr<PantallaPartido> pantalla;
    long bombeos = 0;
};

Pagina& pagina() {
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    static Pagina* hecha = [] {
        currentLanguage = "en";
        auto* p = new Pagina;
        // The first fills load every picture and logo once.
        cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
        p->rellenar(p->contenido.pool.get());
        p->rellenar(p->contenido.snooker.get());
        return p;
    }();
    return *hecha;
}

void BM_TablePageRefillForNewRules(benchmark::State& state) {
    Pagina& p = pagina();
    cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
    bool pool = true;
    const long bombeosAntes = p.bombeos;
    for (auto _ : state) {
        p.rellenar(pool ? p.contenido.pool.get() : p.contenido.snooker.get());
        benchmark::DoNotOptimize(p.pantalla->selectorMesa->carrousel(0)->items.size());
        pool = !pool;
    }
    state.counters["tables_pool"] = static_cast<double>(kMesas);
    state.counters["pumps_per_refill"] =
        static_cast<double>(p.bombeos - bombeosAntes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TablePageRefillForNewRules)->Unit(benchmark::kMillisecond);

}  // namespace
