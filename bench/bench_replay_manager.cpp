// The replay manager over a folder of 50 replays of several megabytes each (an eight-shot match
// on the shipped nine-foot table, recorded once and copied), under Mesa's llvmpipe at 1280 x 720:
// from showing the screen to the last details line shown, with the longest Graphics-thread frame
// meanwhile, and the longest but the first frame after showing (which draws the menu's buttons
// anew); and how long hiding the screen waits when it is left in the middle of the loading,
// beside the time one file's details take to read.
//
// A frame is the screen's update, the GUI drawn and glFinish: the program's buffer swap waits
// for the frame's drawing in the same way. Without the finish llvmpipe keeps queueing the
// drawing of frame after frame and rasterises a score of frames at once inside whichever call
// forces a flush, so one frame would be charged with the others' drawing. The longest loading
// frame's CPU time on the Graphics thread is given too: with LP_NUM_THREADS=0 llvmpipe
// rasterises on that thread, so the figure holds all of a frame's work and hardly depends on
// the load of the machine.
//
// Run in the optimised tree: scripts/bench.sh bench_replay_manager.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "ContextoGl.h"
#include "app/CarpetasUsuario.h"
#include "app/GraphicsConfig.h"
#include "foundation/ElementoJuego.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ProductorEventoBillar.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/SistemaVentanas.h"
#include "match/CatalogosReplay.h"
#include "match/CompetidorReplay.h"
#include "match/Replay.h"
#include "rules/Reglas8Ball.h"
#include "screens/PantallaGestionReplays.h"
#include "support/ContenidoMesa.h"
#include "support/PartidaGrabada.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"

namespace {

constexpr int kAncho = 1280;
constexpr int kAlto = 720;
constexpr int kReplays = 50;
constexpr int kTiros = 20;

using Reloj = std::chrono::steady_clock;

double ms(Reloj::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time the calling thread has used, milliseconds.
double cpuHiloMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One frame's wall-clock time and the Graphics thread's CPU time in it, milliseconds.
struct Cuadro {
    double ms = 0.0;
    double cpuMs = 0.0;
};

class RendererTamano : public cuevora::test::RendererVacio {
public:
    bool applyDisplayMode() override { return true; }
    void getGraphicsConfig(GraphicsConfig& config) override {
        config = GraphicsConfig{};
        config.current.width = kAncho;
        config.current.height = kAlto;
    }
};

// The content, one recorded match saved 50 times in a temporary replays folder.
struct Carpeta {
    cuevora::test::ContenidoMesa contenido{"cloths/valdora_tournament.clt", "tables/pool_9ft/halvorsen_classic_9ft.mes",
                                           "ballsets/pool_classic/pool_classic.bst"};
    ElementoJuego sala{"Test Hall", {"pool"}};
    std::unique_ptr<Reglas8Ball> reglas;
    CatalogosReplay catalogos;
    cuevora::test::TempDir dir;
    std::uintmax_t bytesArchivo = 0;

    Carpeta() {
        {
            cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
            reglas = std::make_unique<Reglas8Ball>("8 Ball", "pool", true);
        }
        catalogos.porras = {&contenido.porra};
        catalogos.flechas = {&contenido.flecha};
        catalogos.escenarios = {&sala};
        catalogos.mesas = {&contenido.mesa};
        catalogos.tapetes = {&contenido.tapete};
        catalogos.juegosBolas = {&contenido.bolas};
        catalogos.reglas = {reglas.get()};

        JugadorReplay ana("Ana", "Ruiz", "Pike", "es"), luis("Luis", "Gil", "Lu", "es");
        for (JugadorReplay* j : {&ana, &luis})
            j->tacos.push_back(std::make_shared<Taco>(&contenido.porra, &contenido.flecha, 0.74, 0.003f));
        Replay replay(std::vector<CompetidorReplay>{CompetidorReplay(ana), CompetidorReplay(luis)}, reglas.get(),
                      &contenido.mesa, &contenido.bolas, &sala, 0);
        cuevora::test::PartidaGrabada partida(contenido.mesa, contenido.bolas, &contenido.porra, &contenido.flecha);
        for (int i = 0; i < kTiros; ++i) replay.agregarTiro(partida.jugar());
        const std::filesystem::path primera = dir.path() / "replay_00.rpy";
        if (!replay.guardar(primera.wstring(), 0)) std::abort();
        for (int i = 1; i < kReplays; ++i)
            std::filesystem::copy_file(primera, dir.path() / ("replay_" + std::string(i < 10 ? "0" : "") +
                                                              std::to_string(i) + ".rpy"));
        bytesArchivo = std::filesystem::file_size(primera);
    }
};

Carpeta& carpeta() {
    static Carpeta c;
    return c;
}

// The started GUI with the manager over the folder, one per program and left running to its
// end (CEGUI is started once per process).
struct Gestor {
    Gestor() : sistema(nullptr, nullptr, &vista, &renderer, nullptr) {
        sistema.inicializar();
        carpetasUsuario.replays = carpeta().dir.path();
        pantalla = std::make_unique<PantallaGestionReplays>(nullptr, nullptr);
        pantalla->catalogos = carpeta().catalogos;
    }
    // One Graphics-thread frame of the screen, its drawing finished; its duration.
    Cuadro cuadro() {
        const double cpu = cpuHiloMs();
        const auto inicio = Reloj::now();
        pantalla->update();
        cegui07::renderGUI();
        glFinish();
        return {ms(Reloj::now() - inicio), cpuHiloMs() - cpu};
    }
    // Hides the screen and draws its fade-out to the end.
    void ocultar() {
        pantalla->hide();
        while (pantalla->isOnScreen()) cuadro();
    }
    bool completo() const {
        if (pantalla->loading()) return false;
        for (const std::string& fila : pantalla->rowTexts())
            if (fila.find(" MB") == std::string::npos) return false;
        return true;
    }

    RendererTamano renderer;
    ProductorEventoBillar vista;
    SistemaVentanas sistema;
    std::unique_ptr<PantallaGestionReplays> pantalla;
};

// The manager, made and then shown, loaded and hidden twice: its first frames create fonts and
// textures, and llvmpipe compiles its shaders for each new drawing state the first time it
// meets it (a frame drawn after another, a showing after a hiding), tens of milliseconds each.
Gestor& gestor() {
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    static Gestor* hecho = [] {
        currentLanguage = "en";
        carpeta();
        auto* g = new Gestor;
        for (int vez = 0; vez < 2; ++vez) {
            g->pantalla->show(nullptr);
            do g->cuadro();
            while (!g->completo());
            g->cuadro();
            g->ocultar();
        }
        return g;
    }();
    return *hecho;
}

// Showing to the last details line; the longest frame meanwhile.
void BM_ReplayManagerAllDetails(benchmark::State& state) {
    cuevora::test::WorkFolderScope trabajo(cuevora::test::sourceDir() / "bin");
    Gestor& g = gestor();
    double peor = 0.0;
    double peorCargando = 0.0;
    double peorCargandoCpu = 0.0;
    for (auto _ : state) {
        const auto inicio = Reloj::now();
        g.pantalla->show(nullptr);
        // The first frame after showing is the menu's own (its buttons and background); the
        // rest are those that apply the loader's details.
        peor = std::max(peor, g.cuadro().ms);
        while (!g.completo()) {
            const Cuadro c = g.cuadro();
            peor = std::max(peor, c.ms);
            peorCargando = std::max(peorCargando, c.ms);
            peorCargandoCpu = std::max(peorCargandoCpu, c.cpuMs);
        }
        state.SetIterationTime(std::chrono::duration<double>(Reloj::now() - inicio).count());
        state.PauseTiming();
        g.ocultar();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = peor;
    state.counters["longest_loading_frame_ms"] = peorCargando;
    state.counters["longest_loading_frame_cpu_ms"] = peorCargandoCpu;
    state.counters["file_MB"] = static_cast<double>(carpeta().bytesArchivo) / 1048576.0;
}
BENCHMARK(BM_ReplayManagerAllDetails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Leaving the screen after its first details line: how long hide waits for the loader.
void BM_ReplayManagerHideMidway(benchmark::State& state) {
    cuevora::test::WorkFolderScope trabajo(cuevora::test::sourceDir() / "bin");
    Gestor& g = gestor();
    for (auto _ : state) {
        g.pantalla->show(nullptr);
        while (g.pantalla->rowTexts().front().find(" MB") == std::string::npos) g.cuadro();
        const auto inicio = Reloj::now();
        g.pantalla->hide();
        state.SetIterationTime(std::chrono::duration<double>(Reloj::now() - inicio).count());
        state.PauseTiming();
        while (g.pantalla->isOnScreen()) g.cuadro();
        state.ResumeTiming();
    }
    // For comparison: reading one file's details.
    const auto inicio = Reloj::now();
    Replay leida((carpeta().dir.path() / "replay_00.rpy").wstring(), carpeta().catalogos, false);
    state.counters["one_file_ms"] = ms(Reloj::now() - inicio);
}
BENCHMARK(BM_ReplayManagerHideMidway)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
