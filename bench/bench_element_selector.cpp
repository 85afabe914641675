// The element selector under Mesa's llvmpipe in a hidden window (a private Xvfb when no display
// is set), at 1280 x 720, filled with 200 cue elements of four makers whose previews are four
// of the shipped cue pictures: the first fill (every photo item made and its picture loaded)
// and the refill after a speciality change, which takes the items back from the carrousel's
// recent items.
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <benchmark/benchmark.h>

#include "app/GraphicsConfig.h"
#include "foundation/ElementoJuego.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ProductorEventoBillar.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWindow.h"
#include "gui/GUIWindowElementSelector.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/SistemaVentanas.h"
#include "ContextoGl.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"

namespace {

// Starts the GUI on a stub renderer that reports a fixed window size, builds cue elements in
// memory, and times how a selector lists them. Both benchmarks make the GL context current and set
// the work folder and language before the GUI starts, then create a selector under the shared root
// window. One discards its selector after each fill; the other keeps a single filled selector and
// alternates its speciality filter.
constexpr int kAncho = 1280;
constexpr int kAlto = 720;
constexpr int kElementos = 200;

class RendererTamano : public cuevora::test::RendererVacio {
public:
    bool applyDisplayMode() override { return true; }
    // Whatever the caller passed in is reset to defaults first, so only the size differs from a
    // default configuration.
    void getGraphicsConfig(GraphicsConfig& config) override {
        config = GraphicsConfig{};
        config.current.width = kAncho;
        config.current.height = kAlto;
    }
};

class Taco : public ElementoJuego {
public:
    Taco(const std::string& nombre, std::string fabricante, const std::string& especialidad, const std::string& preview)
        : ElementoJuego(nombre, {"pool"}), fabricante_(std::move(fabricante)) {
        speciality = especialidad;
        previewPath = preview;
    }
    std::string getFabricante() const override { return fabricante_; }

private:
    std::string fabricante_;
};

// The GUI started (skin, fonts, the program's window types) with one selector as the
// cue-case panel makes it, and 200 elements.
struct Selector {
    // The system receives the addresses of the view and the renderer, so both are declared before
    // it: they are constructed earlier and destroyed later.
    Selector() : sistema(nullptr, nullptr, &vista, &renderer, nullptr) {
        sistema.inicializar();
        raiz = cegui07::createWindow("DefaultWindow", "");
        raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setGUISheet(raiz);
        const char* fabricantes[] = {"Orbis", "Tessera", "Lumen", "Vireo"};
        const char* especialidades[] = {"play", "break", "jump", "play"};
        const char* fotos[] = {"ash_one_piece_preview.png", "break_jump_preview.png", "carom_ebony_preview.png",
                               "classic_maple_preview.png"};
        for (int i = 0; i < kElementos; ++i) {
            const std::string foto = (cuevora::test::sourceDir() / "data/cues/butts" / fotos[i % 4]).string();
            // The maker advances once every four cues while speciality and picture change with
            // each one, so every maker gets every speciality. For i = 5 that gives "cue 1005",
            // Tessera, "break" and the second picture.
            tacos.push_back(std::make_unique<Taco>("cue " + std::to_string(1000 + i), fabricantes[(i / 4) % 4],
                                                   especialidades[i % 4], foto));
            lista.push_back(tacos.back().get());
        }
    }
    // Windows go first, while CEGUI still runs, and stopSystem comes last. The help windows and
    // the welcome screen are held by raw pointer and deleted here.
    ~Selector() {
        cegui07::setGUISheet(nullptr);
        CEGUI::WindowManager::getSingleton().destroyWindow(raiz);
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
        for (GUIWindow* w : sistema.ventanasAyuda) delete w;
        delete sistema.pantallaWelcome;
        destroySharedMessageBox();
        cegui07::stopSystem();
    }
    GUIWindowElementSelector* nuevo() {
        auto* s = static_cast<GUIWindowElementSelector*>(cegui07::createWindow("Felt9/GUIWindowElementSelector", ""));
        cegui07::addChildWindow(raiz, s);
        s->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        s->hide();
        return s;
    }
    // destroyWindow only moves the window to CEGUI's dead pool; emptying the pool frees it at
    // once, so discarded selectors don't pile up between iterations.
    void destruir(GUIWindowElementSelector* s) {
        CEGUI::WindowManager::getSingleton().destroyWindow(s);
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }

    RendererTamano renderer;
    ProductorEventoBillar vista;
    SistemaVentanas sistema;
    CEGUI::Window* raiz = nullptr;
    std::vector<std::unique_ptr<Taco>> tacos;
    // Borrowed pointers into tacos; growth of that vector moves the unique_ptrs but not the cues,
    // so they stay valid.
    std::vector<ElementoJuego*> lista;
};

void BM_FirstFill(benchmark::State& state) {
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    cuevora::test::WorkFolderScope carpeta(cuevora::test::sourceDir() / "bin");
    currentLanguage = "en";
    // Declared after the folder scope, so the GUI is torn down before that scope ends.
    Selector gui;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh selector each time, since a reused one could take items back from its carrousel.
        // Making and destroying it stay outside the timing.
        GUIWindowElementSelector* s = gui.nuevo();
        state.ResumeTiming();
        s->setElements(gui.lista, nullptr, {});
        benchmark::DoNotOptimize(s->elementCarrousel->items.size());
        state.PauseTiming();
        gui.destruir(s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RefillAfterSpecialityChange(benchmark::State& state) {
    cuevora::bench::contextoGl(kAncho, kAlto).makeCurrent();
    cuevora::test::WorkFolderScope carpeta(cuevora::test::sourceDir() / "bin");
    currentLanguage = "en";
    Selector gui;
    GUIWindowElementSelector* s = gui.nuevo();
    // Untimed first fill, so that even the first measured pass is a refill.
    s->setElements(gui.lista, nullptr, {});
    std::size_t fila = 0;
    for (auto _ : state) {
        // "all" and "play" in turn: every refill changes the speciality.
        fila = fila == 0 ? 1 : 0;
        // The first pass picks row 1, the next row 0. "play" covers two of every four cues, 100 of
        // the 200, so the reported time averages a narrowing and a widening refill.
        s->specialityFilter->clearAllSelections();
        s->specialityFilter->setItemSelectState(fila, true);
        s->onSpecialityChosen();
        benchmark::DoNotOptimize(s->elementCarrousel->items.size());
    }
    gui.destruir(s);
}
BENCHMARK(BM_RefillAfterSpecialityChange)->Unit(benchmark::kMillisecond);

}  // namespace
