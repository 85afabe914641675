// The post chain at 1920 x 1080 and 1280 x 720 under llvmpipe: bloom, the composer, both in
// a row (the frame's case with bloom on), the luminance reduction, depth of field, the
// antialiasing and (at 1280 x 720) ambient occlusion, each pass ended with
// glFinish so that its drawing is charged to it. The counters "genTextures" and
// "genFramebuffers" count GL name creation after one warm-up run: both stay 0 once the blur's
// temporaries and the targets' per-size framebuffers exist. The steps of bloom, depth of field
// and the antialiasing are also timed one by one.
//
// llvmpipe rasterises with one thread per core, as in the game, unless LP_NUM_THREADS says
// otherwise (LP_NUM_THREADS=0 draws on the calling thread alone, as the tests do).
//
// Run in the optimised tree: scripts/bench.sh bench_post.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "ContextoGl.h"
#include "render/FrameBufferObject.h"
#include "render/PostFX.h"
#include "render/TexturaGL.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "support/TestSupport.h"

namespace {

std::int64_t texturasCreadas = 0;
std::int64_t framebuffersCreados = 0;

PFNGLGENFRAMEBUFFERSPROC genFramebuffersReal = nullptr;

void GLAPIENTRY contarFramebuffers(GLsizei n, GLuint* nombres) {
    framebuffersCreados += n;
    genFramebuffersReal(n, nombres);
}

}  // namespace

// Every texture the passes make goes through here (this program's definition is the one the
// library's calls bind to).
extern "C" void glGenTextures(GLsizei n, GLuint* nombres) {
    using Gen = void (*)(GLsizei, GLuint*);
    static const auto real = reinterpret_cast<Gen>(dlsym(RTLD_NEXT, "glGenTextures"));
    texturasCreadas += n;
    real(n, nombres);
}

namespace {

/// The context, the work folder and the blur programs, once; framebuffer creation counted from
/// before the first target is made.
void preparar() {
    static const bool hecho = [] {
        // Before the first context: the test contexts otherwise ask for the calling thread only.
        const unsigned nucleos = std::max(1u, std::thread::hardware_concurrency());
        ::setenv("LP_NUM_THREADS", std::to_string(nucleos).c_str(), 0);
        cuevora::bench::contextoGl().makeCurrent();
        static cuevora::test::WorkFolderScope trabajo(cuevora::test::contentDir() / "bin");
        genFramebuffersReal = __glewGenFramebuffers;
        __glewGenFramebuffers = contarFramebuffers;
        loadBlurPrograms();
        return true;
    }();
    (void)hecho;
}

/// A frame-sized scene of smooth colours with bright spots, the overlay, the renderer's target
/// and a screen stand-in of the same size.
struct Cadena {
    int w, h;
    std::shared_ptr<FrameBufferObject> objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    FrameBufferObject pantallaObjetivo{-1, 0, 0};
    TexturaGL escena, overlay, pantalla;
    ShaderProgram final;

    Cadena(int ancho, int alto) : w(ancho), h(alto) {
        std::vector<float> datos(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float* p = &datos[(static_cast<std::size_t>(y) * w + x) * 4];
                const float spot = ((x / 64 + y / 64) % 5 == 0) ? 1.5f : 0.0f;
                p[0] = 0.5f + 0.5f * std::sin(x * 0.01f) + spot;
                p[1] = 0.5f + 0.5f * std::cos(y * 0.013f);
                p[2] = 0.3f + spot;
                p[3] = 1.0f;
            }
        escena.create(w, h, GL_RGBA16F, GL_RGBA, GL_FLOAT, datos.data());
        overlay.create(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        pantalla.create(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        final.build(ShaderInfo("../data/common/shaders/finalFrame.shd"));
    }
    void aPantalla() {
        const SimpleTextureInterface* t[1] = {&pantalla};
        pantallaObjetivo.bindTextures(t, 1);
    }
};

void contadores(benchmark::State& state, std::int64_t texturas, std::int64_t framebuffers) {
    state.counters["genTextures"] = static_cast<double>(texturasCreadas - texturas);
    state.counters["genFramebuffers"] = static_cast<double>(framebuffersCreados - framebuffers);
}

/// Runs `pase` once to warm up, then timed, ended with glFinish each time.
template <typename Pase>
void medir(benchmark::State& state, Pase pase) {
    pase();
    glFinish();
    const std::int64_t texturas = texturasCreadas, framebuffers = framebuffersCreados;
    for (auto _ : state) {
        pase();
        glFinish();
    }
    contadores(state, texturas, framebuffers);
}

void bloom(benchmark::State& state) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXbloom fx(c.objetivo, {c.w, c.h, 60, 32});
    fx.input = fx.input2 = &c.escena;
    medir(state, [&] { fx.apply(); });
}

// Bloom's steps one at a time (the whole effect runs once before timing, so that each step reads
// what it reads in the frame): the bright pass at half size, the two-pass blur, the half-size
// glow and the full-size combine (which the frame leaves to the composer).
template <typename Paso>
void pasoDeBloom(benchmark::State& state, Paso paso) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXbloom fx(c.objetivo, {c.w, c.h, 60, 32});
    fx.input = fx.input2 = &c.escena;
    fx.apply();
    medir(state, [&] { paso(fx); });
}

void bloomBright(benchmark::State& state) {
    pasoDeBloom(state, [](FXbloom& fx) {
        const SimpleTextureInterface* t[1] = {fx.brightTexture.get()};
        fx.brightTarget->bindTextures(t, 1);
        drawFullscreenPass(*fx.brightTarget, fx.brightProgram->getId(), {fx.input});
    });
}

void bloomBlur(benchmark::State& state) {
    pasoDeBloom(state, [](FXbloom& fx) { blurTexture(*fx.brightTexture, *fx.blurredTexture); });
}

void bloomGlow(benchmark::State& state) {
    pasoDeBloom(state, [](FXbloom& fx) {
        const SimpleTextureInterface* t[1] = {fx.glowTexture.get()};
        fx.brightTarget->bindTextures(t, 1);
        drawFullscreenPass(*fx.brightTarget, fx.glowProgram->getId(),
                           {fx.blurredTexture.get(), fx.quarterTexture.get(), fx.eighthTexture.get()});
    });
}

void bloomCombine(benchmark::State& state) {
    pasoDeBloom(state, [](FXbloom& fx) {
        const SimpleTextureInterface* t[1] = {fx.output.get()};
        fx.target->bindTextures(t, 1);
        drawFullscreenPass(*fx.target, fx.combineProgram->getId(), {fx.input, fx.glowTexture.get()});
    });
}

void composer(benchmark::State& state) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXSceneComposer fx(c.objetivo, {c.w, c.h, 32, 32}, &c.final);
    fx.sceneTexture = &c.escena;
    fx.overlayTexture = &c.overlay;
    medir(state, [&] {
        c.aPantalla();
        fx.apply();
    });
}

// The frame's case with bloom on: the glow made, then added by the composer as it tone-maps.
void bloomAndComposer(benchmark::State& state) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXbloom bloom(c.objetivo, {c.w, c.h, 60, 32});
    FXSceneComposer fx(c.objetivo, {c.w, c.h, 32, 32}, &c.final);
    bloom.input = bloom.input2 = &c.escena;
    fx.sceneTexture = &c.escena;
    fx.overlayTexture = &c.overlay;
    medir(state, [&] {
        fx.glowTexture = bloom.applyGlow();
        c.aPantalla();
        fx.apply();
    });
}

void luminance(benchmark::State& state) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXHdr fx(c.objetivo, {c.w, c.h, 32, 32});
    medir(state, [&] {
        const SimpleTextureInterface* t[1] = {&c.escena};
        c.objetivo->bindTextures(t, 1);
        fx.apply();
    });
}

/// A depth image for the scene: normals facing the camera, distances from 0.5 m at the bottom to
/// 10 m at the top, so that depth of field and ambient occlusion have work everywhere.
std::unique_ptr<TexturaGL> profundidades(int w, int h) {
    std::vector<float> datos(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &datos[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = p[1] = 0.5f;
            p[2] = 1.0f;
            p[3] = 0.5f + 9.5f * static_cast<float>(y) / static_cast<float>(h) + ((x / 32 + y / 32) % 3 == 0 ? 0.3f : 0.0f);
        }
    auto t = std::make_unique<TexturaGL>();
    t->create(w, h, GL_RGBA16F, GL_RGBA, GL_FLOAT, datos.data());
    return t;
}

// Depth of field at the highest quality with both modes on, focused at 2 m with full blur: the
// whole effect, or (below) one of its four passes at a time, the whole effect run once before
// timing: the half-size image with each texel's blur, the blur across (the blur down costs the
// same) and the full-size composition over the sharp image.
template <typename Paso>
void pasoDeProfundidad(benchmark::State& state, Paso paso) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto profundidad = profundidades(c.w, c.h);
    FXDepthField fx(c.objetivo, {c.w, c.h, 60, 32}, true, true, 4, 1.0f);
    fx.setFocus(1.0, 2.0, 20.0, 2.0);
    fx.colorInput = &c.escena;
    fx.depthInput = profundidad.get();
    fx.apply();
    medir(state, [&] { paso(fx); });
}

void depthOfField(benchmark::State& state) {
    pasoDeProfundidad(state, [](FXDepthField& fx) { fx.apply(); });
}

void paseDeProfundidad(FXDepthField& fx, const TexturaGL& destino, const ShaderProgram& programa,
                       std::initializer_list<const SimpleTextureInterface*> entradas) {
    const SimpleTextureInterface* d[1] = {&destino};
    fx.target->bindTextures(d, 1);
    drawFullscreenPass(*fx.target, programa.getId(), entradas);
}

void depthOfFieldPrepare(benchmark::State& state) {
    pasoDeProfundidad(state, [](FXDepthField& fx) {
        paseDeProfundidad(fx, *fx.halfTexture, *fx.prepareProgram, {fx.colorInput, fx.depthInput});
    });
}

void depthOfFieldBlur(benchmark::State& state) {
    pasoDeProfundidad(state, [](FXDepthField& fx) {
        paseDeProfundidad(fx, *fx.passTexture, *fx.program, {fx.halfTexture.get()});
    });
}

void depthOfFieldCompose(benchmark::State& state) {
    pasoDeProfundidad(state, [](FXDepthField& fx) {
        paseDeProfundidad(fx, *fx.output, *fx.composeProgram, {fx.colorInput, fx.depthInput, fx.halfTexture.get()});
    });
}

// The antialiasing at its ultra preset over the scene's colour bands and spots.
void smaa(benchmark::State& state) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXSmaa fx(c.objetivo, {c.w, c.h, 60, 32}, 3);
    fx.input = &c.escena;
    medir(state, [&] { fx.apply(); });
}

// The antialiasing's three passes one at a time, each with the state its pass sets (the whole
// effect runs once before timing, so that each pass reads what it reads in the frame): the
// edges (clears included), the weights on the stencil's pixels (its clear included) and the
// blending.
template <typename Paso>
void pasoDeSmaa(benchmark::State& state, Paso paso) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    FXSmaa fx(c.objetivo, {c.w, c.h, 60, 32}, 3);
    fx.input = &c.escena;
    fx.apply();
    medir(state, [&] {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        paso(fx);
        glPopAttrib();
    });
}

void enlazarSmaa(FXSmaa& fx, const TexturaGL& t) {
    const SimpleTextureInterface* d[1] = {&t};
    fx.smaaTarget->bindTextures(d, 1);
}

void smaaEdges(benchmark::State& state) {
    pasoDeSmaa(state, [](FXSmaa& fx) {
        enlazarSmaa(fx, *fx.edgesTexture);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearStencil(0);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        drawFullscreenPass(*fx.smaaTarget, fx.programs[0]->getId(), {fx.input});
    });
}

void smaaWeights(benchmark::State& state) {
    pasoDeSmaa(state, [](FXSmaa& fx) {
        enlazarSmaa(fx, *fx.blendTexture);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        glStencilMask(0);
        drawFullscreenPass(*fx.smaaTarget, fx.programs[1]->getId(),
                           {fx.edgesTexture.get(), fx.areaTexture.get(), fx.searchTexture.get()});
    });
}

void smaaBlend(benchmark::State& state) {
    pasoDeSmaa(state, [](FXSmaa& fx) {
        // Into the blend texture's twin: the edges texture holds the edges the weights read.
        enlazarSmaa(fx, *fx.edgesTexture);
        drawFullscreenPass(*fx.smaaTarget, fx.programs[2]->getId(), {fx.input, fx.blendTexture.get()});
    });
}

// Ambient occlusion with its separable blur (mode 0) and its bilateral blur (mode 1).
void ssao(benchmark::State& state) {
    preparar();
    Cadena c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const auto normales = profundidades(c.w, c.h);
    FXssao fx(c.objetivo, {c.w, c.h, 32, 32});
    fx.normalInput = normales.get();
    fx.blurMode = static_cast<int>(state.range(2));
    medir(state, [&] { fx.apply(); });
}

void tamanos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height"})->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(bloom)->Apply(tamanos);
BENCHMARK(bloomBright)->Apply(tamanos);
BENCHMARK(bloomBlur)->Apply(tamanos);
BENCHMARK(bloomGlow)->Apply(tamanos);
BENCHMARK(bloomCombine)->Apply(tamanos);
BENCHMARK(composer)->Apply(tamanos);
BENCHMARK(bloomAndComposer)->Apply(tamanos);
BENCHMARK(luminance)->Apply(tamanos);
BENCHMARK(depthOfField)->Apply(tamanos);
BENCHMARK(depthOfFieldPrepare)->Apply(tamanos);
BENCHMARK(depthOfFieldBlur)->Apply(tamanos);
BENCHMARK(depthOfFieldCompose)->Apply(tamanos);
BENCHMARK(smaa)->Apply(tamanos);
BENCHMARK(smaaEdges)->Apply(tamanos);
BENCHMARK(smaaWeights)->Apply(tamanos);
BENCHMARK(smaaBlend)->Apply(tamanos);
BENCHMARK(ssao)
    ->ArgNames({"width", "height", "blurMode"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
