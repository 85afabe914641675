// The window system under Mesa's llvmpipe in a hidden window (a private Xvfb when no display is
// set), at 1280 x 720: the GUI's cost in a frame where it rests (no window active, no browser
// shown: the event drain and a few tests), and the start of the GUI with every screen built
// (CEGUI, skin, fonts and the welcome screen, then the fifteen screens; the stand-ins until
// the screens' own classes are installed).
#include <memory>

#include <benchmark/benchmark.h>

#include "app/GraphicsConfig.h"
#include "app/Renderer.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ProductorEventoBillar.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWindow.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/PantallasPartido.h"
#include "gui/SistemaVentanas.h"
#include "ContextoGl.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"

namespace {

constexpr int kAncho = 1280;
constexpr int kAlto = 720;


class RendererTamano : public cuevora::test::RendererVacio {
public:
    bool applyDisplayMode() override { return true; }
    void getGraphicsConfig(GraphicsConfig& config) override {
        config = GraphicsConfig{};
        config.current.width = kAncho;
        config.current.height = kAlto;
    }
};

// A started window system with every screen, and its orderly end.
struct GuiArrancada {
    GuiArrancada() : sistema(nullptr, nullptr, &vista, &renderer, nullptr) {
        sistema.inicializar();
        sistema.crearPantallas([] {});
    }
    ~GuiArrancada() {
        for (GUIWindow* w : sistema.ventanasAyuda) delete w;
        GUIWindow* pantallas[] = {sistema.pantallaRenderCloths, sistema.formConnectionError, sistema.pantallaChat,
                                  sistema.pantallaResultadoPartido, sistema.pantallaPausa, sistema.formExitGame,
                                  sistema.pantallaCargandoPartido, sistema.pantallaPartido,
                                  sistema.pantallaGestionReplays, sistema.pantallaReplay, sistema.pantallaPlaying,
                                  sistema.pantallaWebBrowser, sistema.pantallaCrearJugador, sistema.pantallaOpciones,
                                  sistema.pantallaWelcome};
        for (GUIWindow* w : pantallas) delete w;
        destroySharedMessageBox();
        cegui07::stopSystem();
    }
    RendererTamano renderer;
    ProductorEventoBillar vista;
    SistemaVentanas sistema;
};

void BM_IdleGuiFrame(benchmark::State& state) {
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    cuevora::test::WorkFolderScope carpeta(cuevora::test::sourceDir() / "bin");
    currentLanguage = "en";
    GuiArrancada gui;
    // Nothing on screen: the first frame lets the GUI rest.
    for (GUIWindow* w : windowList) w->hide();
    cegui07::setGUISheet(nullptr);
    gui.sistema.guiActiva = false;
    gui.sistema.renderizar();
    for (auto _ : state) {
        gui.sistema.renderizar();
        benchmark::DoNotOptimize(gui.sistema.guiActiva);
    }
}
BENCHMARK(BM_IdleGuiFrame)->Unit(benchmark::kMicrosecond);

void BM_StartGuiAndBuildScreens(benchmark::State& state) {
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    cuevora::test::WorkFolderScope carpeta(cuevora::test::sourceDir() / "bin");
    currentLanguage = "en";
    for (auto _ : state) {
        auto gui = std::make_unique<GuiArrancada>();
        state.PauseTiming();
        gui.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartGuiAndBuildScreens)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
