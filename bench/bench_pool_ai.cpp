// Decision time of the nine-ball and carom computer opponents on the shipped tables, cloths,
// ball sets and cues: for seeded layouts of the nine-ball set scattered over the 9 ft table, one
// whole `pensar` of the nine-ball opponent (candidates, eight draw trials and the speed
// variations, each trial run on the event-driven stepper); and the carom opponent's fixed
// stroke on the 10 ft match table. Both think on the calling thread only, so one figure each
// (there is no thread count to vary). Run from the build's bin folder so that "..\data" names
// the content.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "physics/Bola.h"
#include "physics/DatosApunteTiro.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "rules/AIPlayer9Ball.h"
#include "rules/AIPlayerCarom3C.h"
#include "support/ContenidoMesa.h"
#include "support/TestSupport.h"

namespace {

// A table with its cloth (the cloth first, so that the cushions take their friction from it),
// a ball set and a cue.
struct Contenido {
    Tapete pano;
    Mesa mesa;
    RackBolas juego;
    Porra porra;
    Flecha flecha;

    Contenido(const wchar_t* tela, const char* tabla, const char* bolas, const char* mango, const char* punta)
        : pano(tela), mesa(tabla), juego(bolas), porra(mango), flecha(punta) {
        pano.cargar();
        pano.useLevel = 20;
        pano.aplicarUso();
        mesa.tapete = &pano;
        mesa.cargarFisica(juego.balls.at(juego.cueBallIndex).radius);
    }
    std::shared_ptr<Taco> taco() { return std::make_shared<Taco>(&porra, &flecha, 0.74, 0.003f); }
};

cuevora::test::WorkFolderScope& carpeta() {
    static cuevora::test::WorkFolderScope trabajo{cuevora::test::contentDir() / "bin"};
    return trabajo;
}

Contenido& pool() {
    carpeta();
    static Contenido c(L"..\\data\\cloths\\valdora_tournament.clt", "..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes",
                       "..\\data\\ballsets\\nineball\\nineball.bst", "..\\data\\cues\\butts\\classic_maple.but",
                       "..\\data\\cues\\shafts\\standard_13.fl");
    return c;
}

Contenido& carom() {
    carpeta();
    static Contenido c(L"..\\data\\cloths\\valdora_carom.clt", "..\\data\\tables\\carom_10ft\\verdier_match_10ft.mes",
                       "..\\data\\ballsets\\carom_tournament\\carom_tournament.bst",
                       "..\\data\\cues\\butts\\carom_ebony.but", "..\\data\\cues\\shafts\\carom_1175.fl");
    return c;
}


// One decision of the nine-ball opponent per iteration, over 16 layouts in turn.
void BM_Decision9Ball(benchmark::State& state) {
    Contenido& c = pool();
    const std::vector<RackBolas> layouts = cuevora::test::disposicionesDispersas(c.juego, c.mesa, 16, 53);
    AIPlayer9Ball ia("Bot", "bench", {}, {}, nullptr);
    ia.setTaco(c.taco());
    std::size_t i = 0;
    for (auto _ : state) {
        DatosApunteTiro d;
        ia.pensar(d, layouts[i++ % layouts.size()], c.mesa, 0);
        benchmark::DoNotOptimize(d);
    }
    state.SetLabel("1 thread (the opponent thinks on the calling thread)");
}
BENCHMARK(BM_Decision9Ball)->Unit(benchmark::kMillisecond);

// One decision of the carom opponent per iteration.
void BM_DecisionCarom3C(benchmark::State& state) {
    Contenido& c = carom();
    AIPlayerCarom3C ia("Bot", "bench", {}, {}, nullptr);
    ia.setTaco(c.taco());
    for (auto _ : state) {
        DatosApunteTiro d;
        ia.pensar(d, c.juego, c.mesa, 0);
        benchmark::DoNotOptimize(d);
    }
    state.SetLabel("1 thread (the opponent thinks on the calling thread)");
}
BENCHMARK(BM_DecisionCarom3C)->Unit(benchmark::kMicrosecond);

}  // namespace
