// The post-effect framework under Mesa's llvmpipe, read back texel by texel: the full-screen
// pass with its units, enable bits and programs, the separable blur with its uniforms and its
// cache of temporaries, bloom's textures, inputs, glow and result, the composer's tone mapping,
// overlay and added glow, the luminance reduction, a broken shader reported with its file, depth of field with
// its smoother and defines, ambient occlusion in its blur modes, and the morphological
// antialiasing with its tables, preset defines and stencil-limited second pass.
#include "render/FrameBufferObject.h"
#include "render/PostFX.h"
#include "render/SmoothingRecord.h"
#include "render/TexturaGL.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"

#include "ArbolShaders.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

using namespace cuevora::test;

namespace {

using Color = std::array<float, 4>;
const Color kNegro{0, 0, 0, 1}, kBlanco{1, 1, 1, 1};

/// A w x h texture whose left `corte` columns hold `izquierda` and the rest `derecha`.
std::unique_ptr<TexturaGL> mitades(int w, int h, GLenum interno, const Color& izquierda, const Color& derecha,
                                   int corte) {
    std::vector<float> datos;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color& c = x < corte ? izquierda : derecha;
            datos.insert(datos.end(), c.begin(), c.end());
        }
    auto t = std::make_unique<TexturaGL>();
    t->create(w, h, interno, GL_RGBA, GL_FLOAT, datos.data());
    return t;
}

std::unique_ptr<TexturaGL> solida(int w, int h, GLenum interno, const Color& c) { return mitades(w, h, interno, c, c, w); }

/// The texels of `t` as RGBA floats, rows bottom-up.
struct Lectura {
    int w = 0;
    std::vector<float> v;
    Color operator()(int x, int y) const {
        const auto i = static_cast<std::size_t>((y * w + x) * 4);
        return {v[i], v[i + 1], v[i + 2], v[i + 3]};
    }
};

Lectura leer(const SimpleTextureInterface& t) {
    Lectura l{t.getWidth(), std::vector<float>(static_cast<std::size_t>(t.getWidth() * t.getHeight() * 4))};
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t.getTextureId()));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, l.v.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return l;
}

GLint entero(GLenum que) {
    GLint v = -1;
    glGetIntegerv(que, &v);
    return v;
}

GLint enUnidad(int unidad) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unidad));
    const GLint t = entero(GL_TEXTURE_BINDING_2D);
    glActiveTexture(GL_TEXTURE0);
    return t;
}

GLint formatoInterno(const TexturaGL& t) {
    GLint f = 0;
    glBindTexture(GL_TEXTURE_2D, t.textureId);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &f);
    glBindTexture(GL_TEXTURE_2D, 0);
    return f;
}

float uniformFloat(const ShaderProgram& p, const char* nombre) {
    float v = -1.0f;
    glGetUniformfv(static_cast<GLuint>(p.getId()), glGetUniformLocation(static_cast<GLuint>(p.getId()), nombre), &v);
    return v;
}

GLint uniformEntero(const ShaderProgram& p, const char* nombre) {
    GLint v = -1;
    glGetUniformiv(static_cast<GLuint>(p.getId()), glGetUniformLocation(static_cast<GLuint>(p.getId()), nombre), &v);
    return v;
}

void esperarColor(const Color& c, const Color& esperado, float tolerancia, const std::string& que) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], esperado[k], tolerancia) << que << " channel " << k;
}

class Efectos : public GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {64, 64}; }
    void SetUp() override {
        GlTest::SetUp();
        trabajo_ = std::make_unique<WorkFolderScope>(contentDir() / "bin");
        loadBlurPrograms();
    }
    void TearDown() override {
        setForcedShaderProgram(-1);
        releaseBlurResources();
        trabajo_.reset();
        GlTest::TearDown();
    }
    static std::unique_ptr<ShaderProgram> programa(const char* archivo) {
        auto p = std::make_unique<ShaderProgram>();
        p->build(ShaderInfo(std::string("../data/common/shaders/") + archivo));
        return p;
    }

    std::unique_ptr<WorkFolderScope> trabajo_;
};

struct PaseMinimo : PostFX {
    using PostFX::PostFX;
    const SimpleTextureInterface* apply() override { return nullptr; }
};

TEST_F(Efectos, TheFullscreenPassBindsItsUnitsRestoresItsStateAndUsesItsProgramUnlessForced) {
    auto rojo = solida(4, 4, GL_RGBA8, {1, 0, 0, 1});
    auto verde = solida(4, 4, GL_RGBA8, {0, 1, 0, 1});
    auto azul = solida(4, 4, GL_RGBA8, {0, 0, 1, 1});
    auto destino = solida(8, 8, GL_RGBA8, kNegro);
    FrameBufferObject objetivo(-1, 0, 0);
    const SimpleTextureInterface* d[1] = {destino.get()};
    objetivo.bindTextures(d, 1);

    // No program: the fixed pipeline draws unit 0's texture.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glViewport(0, 0, 64, 64);
    drawFullscreenPass(objetivo, -1, {rojo.get(), verde.get(), azul.get()});
    EXPECT_EQ(enUnidad(0), static_cast<GLint>(rojo->textureId));
    EXPECT_EQ(enUnidad(1), static_cast<GLint>(verde->textureId));
    EXPECT_EQ(enUnidad(2), static_cast<GLint>(azul->textureId));
    EXPECT_EQ(entero(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    std::array<GLint, 4> vista{};
    glGetIntegerv(GL_VIEWPORT, vista.data());
    EXPECT_EQ(vista, (std::array<GLint, 4>{0, 0, 64, 64}));
    EXPECT_EQ(entero(GL_CURRENT_PROGRAM), 0);
    glDisable(GL_TEXTURE_2D);
    Lectura l = leer(*destino);
    esperarColor(l(0, 0), {1, 0, 0, 1}, 0.01f, "fixed pipeline");
    esperarColor(l(7, 7), {1, 0, 0, 1}, 0.01f, "fixed pipeline, far corner");

    // Its own program, used for the pass only.
    auto copia = programa("frame.shd");
    drawFullscreenPass(objetivo, copia->getId(), {verde.get()});
    EXPECT_EQ(entero(GL_CURRENT_PROGRAM), 0);
    esperarColor(leer(*destino)(4, 4), {0, 1, 0, 1}, 0.01f, "own program");

    // A forced program draws instead and stays in use.
    auto forzado = programa("frame.shd");
    setForcedShaderProgram(forzado->getId());
    glUseProgram(static_cast<GLuint>(forzado->getId()));
    drawFullscreenPass(objetivo, copia->getId(), {azul.get()});
    EXPECT_EQ(entero(GL_CURRENT_PROGRAM), forzado->getId());
    esperarColor(leer(*destino)(4, 4), {0, 0, 1, 1}, 0.01f, "forced program");
    setForcedShaderProgram(-1);
    glUseProgram(0);

    PaseMinimo minimo(nullptr, {8, 8, 0, 0});
    EXPECT_TRUE(minimo.requiredExtensions().empty());
    FXbloom bloom(std::make_shared<FrameBufferObject>(-1, 0, 0), {8, 8, 60, 32});
    EXPECT_TRUE(bloom.requiredExtensions().empty());
}

// Textures are made with depth comparison on; the passes read through a sampler without it, so
// that a depth texture reads as its depths, and no sampler stays bound after the pass.
TEST_F(Efectos, TheFullscreenPassReadsDepthTexturesAsDepthsAndLeavesNoSamplerBound) {
    const std::vector<float> profundidades(16, 0.25f);
    TexturaGL profundidad;
    profundidad.create(4, 4, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, profundidades.data());
    auto verde = solida(4, 4, GL_RGBA8, {0, 1, 0, 1});
    auto destino = solida(8, 8, GL_RGBA8, kNegro);
    FrameBufferObject objetivo(-1, 0, 0);
    const SimpleTextureInterface* d[1] = {destino.get()};
    objetivo.bindTextures(d, 1);
    auto copia = programa("frame.shd");
    drawFullscreenPass(objetivo, copia->getId(), {&profundidad, verde.get()});
    for (int u = 0; u < 2; ++u) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        EXPECT_EQ(entero(GL_SAMPLER_BINDING), 0) << u;
    }
    glActiveTexture(GL_TEXTURE0);
    esperarColor(leer(*destino)(4, 4), {0.25f, 0.25f, 0.25f, 1}, 0.01f, "depth texture");
}

TEST_F(Efectos, TheBlurSpreadsAnEdgeWithItsSizesAsUniformsAndReusesTenTemporaries) {
    auto fuente = mitades(32, 16, GL_RGBA8, kBlanco, kNegro, 16);
    auto destino = solida(32, 16, GL_RGBA8, kNegro);
    blurTexture(*fuente, *destino);
    EXPECT_FLOAT_EQ(uniformFloat(horizontalBlurProgram(), "blur"), 32.0f);
    EXPECT_FLOAT_EQ(uniformFloat(verticalBlurProgram(), "blur"), 16.0f);
    EXPECT_EQ(uniformEntero(horizontalBlurProgram(), "colormap"), 0);
    EXPECT_EQ(uniformEntero(verticalBlurProgram(), "colormap"), 0);
    EXPECT_EQ(entero(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    const Lectura l = leer(*destino);
    for (int y : {0, 8, 15}) {
        EXPECT_NEAR(l(0, y)[0], 1.0f, 0.01f) << y;
        EXPECT_NEAR(l(31, y)[0], 0.0f, 0.01f) << y;
        for (int x : {15, 16}) {
            EXPECT_GT(l(x, y)[0], 0.1f) << x << "," << y;
            EXPECT_LT(l(x, y)[0], 0.9f) << x << "," << y;
        }
    }

    ASSERT_EQ(blurTemporaries().size(), 1u);
    const unsigned primero = blurTemporaries()[0]->textureId;
    auto otra = solida(8, 8, GL_RGBA8, kNegro);
    auto tercera = solida(16, 4, GL_RGBA8, kNegro);
    blurTexture(*fuente, *otra);
    blurTexture(*fuente, *tercera);
    blurTexture(*fuente, *destino);  // a known size: no new temporary
    ASSERT_EQ(blurTemporaries().size(), 3u);
    EXPECT_EQ(blurTemporaries()[0]->textureId, primero);
    auto flotante = solida(8, 8, GL_RGBA16F, kNegro);  // same size, another format: a new one
    blurTexture(*fuente, *flotante);
    EXPECT_EQ(blurTemporaries().size(), 4u);
    for (int lado = 2; lado < 9; ++lado) {
        auto t = solida(lado, 2, GL_RGBA8, kNegro);
        blurTexture(*fuente, *t);
    }
    ASSERT_EQ(blurTemporaries().size(), 10u);
    for (const auto& t : blurTemporaries()) EXPECT_FALSE(t->width == 32 && t->height == 16);
    EXPECT_EQ(blurTemporaries()[0]->width, 8);
    EXPECT_FALSE(glIsTexture(primero));
}

TEST_F(Efectos, BloomSizesItsTexturesAndAddsTheBlurredBrightPartsToItsInput) {
    auto objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    FXbloom bloom(objetivo, {1366, 768, 60, 32});
    const std::array<std::pair<const TexturaGL*, std::array<int, 2>>, 6> tamanos{{{bloom.brightTexture.get(), {683, 384}},
                                                                                 {bloom.blurredTexture.get(), {683, 384}},
                                                                                 {bloom.quarterTexture.get(), {341, 192}},
                                                                                 {bloom.eighthTexture.get(), {170, 96}},
                                                                                 {bloom.glowTexture.get(), {683, 384}},
                                                                                 {bloom.output.get(), {1366, 768}}}};
    for (const auto& [t, lados] : tamanos) {
        EXPECT_EQ(t->width, lados[0]);
        EXPECT_EQ(t->height, lados[1]);
    }
    EXPECT_EQ(formatoInterno(*bloom.brightTexture), GL_RGB8);
    EXPECT_EQ(formatoInterno(*bloom.glowTexture), GL_RGB8);
    EXPECT_EQ(formatoInterno(*bloom.output), GL_RGB16F);

    bloom.resize({64, 32, 60, 32});
    for (const TexturaGL* t : {bloom.quarterTexture.get(), bloom.eighthTexture.get()}) {
        const Lectura l = leer(*t);
        for (std::size_t i = 0; i < l.v.size(); i += 4) ASSERT_EQ(l.v[i] + l.v[i + 1] + l.v[i + 2], 0.0f) << i;
    }
    auto entrada = mitades(64, 32, GL_RGBA16F, kBlanco, kNegro, 32);
    auto entrada2 = mitades(64, 32, GL_RGBA16F, kBlanco, kNegro, 32);
    bloom.input = entrada.get();
    bloom.input2 = entrada2.get();
    glEnable(GL_BLEND);
    EXPECT_EQ(bloom.apply(), bloom.output.get());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The combine's two inputs stay on units 0 and 1: the input and the glow.
    EXPECT_EQ(enUnidad(0), static_cast<GLint>(entrada->textureId));
    EXPECT_EQ(enUnidad(1), static_cast<GLint>(bloom.glowTexture->textureId));

    // Bright pass, then its blur, the three sizes weighed into the glow, then the combine over
    // the input.
    const Lectura brillo = leer(*bloom.brightTexture), borroso = leer(*bloom.blurredTexture), salida = leer(*bloom.output);
    const Lectura resplandor = leer(*bloom.glowTexture);
    EXPECT_NEAR(resplandor(1, 8)[0], 1.0f, 0.03f);  // inside the bright half: all three levels
    EXPECT_LT(resplandor(30, 8)[0], 0.03f);         // far beyond it: none
    EXPECT_NEAR(brillo(2, 8)[0], 1.0f, 0.01f);
    EXPECT_NEAR(brillo(29, 8)[0], 0.0f, 0.01f);
    EXPECT_NEAR(brillo(16, 8)[0], 0.0f, 0.01f);  // the half-size edge is sharp
    EXPECT_GT(borroso(16, 8)[0], 0.05f);        // and the blur spreads it
    // Inside the bright half the whole glow (strength 1: half, quarter and eighth size together)
    // adds to the input; beyond its edge the glow fades, the wider levels reaching further.
    EXPECT_NEAR(salida(2, 16)[0], 1.0f + 1.0f, 0.05f);
    EXPECT_LT(salida(62, 16)[0], 0.05f);
    EXPECT_GT(salida(33, 16)[0], 0.02f);  // glow beyond the bright edge
    EXPECT_LT(salida(33, 16)[0], 1.0f);
    EXPECT_GT(salida(40, 16)[0], 0.02f);  // a quarter and an eighth of the size reach further
    EXPECT_LT(salida(40, 16)[0], salida(33, 16)[0]);
}

TEST_F(Efectos, TheComposerToneMapsTheSceneUnderTheOverlayOnUnitsZeroAndOne) {
    auto final = programa("finalFrame.shd");
    FXSceneComposer compositor(std::make_shared<FrameBufferObject>(-1, 0, 0), {64, 64, 32, 32}, final.get());
    const std::array<std::pair<const char*, float>, 4> iniciales{
        {{"exposure", 3.0f}, {"maxInputLevel", 0.8941176f}, {"gammaInv", 0.55f}, {"grayMix", 0.87f}}};
    for (const auto& [nombre, valor] : iniciales) EXPECT_EQ(uniformFloat(*final, nombre), valor) << nombre;

    auto escena = solida(64, 64, GL_RGBA16F, {0.5f, 0.5f, 0.5f, 1});
    auto capa = mitades(64, 64, GL_RGBA8, {0, 0, 0, 0}, {1, 0, 0, 1}, 32);
    compositor.sceneTexture = escena.get();
    compositor.overlayTexture = capa.get();
    const auto gris = [](const ToneParams& t) {
        const float e = (1.0f - std::exp(-0.5f * t.exposure)) / t.maxInputLevel;
        return std::pow(std::min(e, 1.0f), t.gammaInv) * 255.0f;
    };
    for (const ToneParams& t : {ToneParams{}, ToneParams{1.0f, 1.0f, 1.0f, 1.0f}}) {
        compositor.setToneParams(t);
        gl->bindTarget();
        compositor.apply();
        EXPECT_EQ(enUnidad(0), static_cast<GLint>(escena->textureId));
        EXPECT_EQ(enUnidad(1), static_cast<GLint>(capa->textureId));
        const Rgba8 izquierda = gl->pixel(10, 30), derecha = gl->pixel(50, 30);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(izquierda[static_cast<std::size_t>(k)], gris(t), 2.5f) << k;
        EXPECT_EQ(derecha, (Rgba8{255, 0, 0, 255}));
    }
}

// The frame adds bloom's glow in its final composition: with a glow texture the composer adds
// it (half size, filtered) to the scene at its strength before the tone curve, through its own
// build of the program, which takes the same tone values; without one it draws as before.
TEST_F(Efectos, TheComposerAddsTheGlowBeforeTheToneCurveAtItsStrength) {
    auto final = programa("finalFrame.shd");
    FXSceneComposer compositor(std::make_shared<FrameBufferObject>(-1, 0, 0), {64, 64, 32, 32}, final.get());
    auto escena = solida(64, 64, GL_RGBA16F, kNegro);
    auto capa = mitades(64, 64, GL_RGBA8, {0, 0, 0, 0}, {1, 0, 0, 1}, 32);
    // Glow on the lower half of the half-size texture only.
    std::vector<float> datos;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) datos.insert(datos.end(), {y < 16 ? 0.5f : 0.0f, y < 16 ? 0.5f : 0.0f, 0.0f, 1.0f});
    TexturaGL brillo;
    brillo.create(32, 32, GL_RGB8, GL_RGBA, GL_FLOAT, datos.data());
    compositor.sceneTexture = escena.get();
    compositor.overlayTexture = capa.get();
    const ToneParams tonos{1.0f, 1.0f, 1.0f, 1.0f};
    compositor.setToneParams(tonos);
    const auto tono = [](float x) { return (1.0f - std::exp(-x)) * 255.0f; };
    struct Caso {
        bool conBrillo;
        float fuerza;
        float esperado;  ///< red and green below, where the glow is
    };
    for (const Caso& c : {Caso{false, 1.0f, 0.0f}, Caso{true, 1.0f, tono(0.5f)}, Caso{true, 0.5f, tono(0.25f)},
                          Caso{true, 0.0f, 0.0f}}) {
        compositor.glowTexture = c.conBrillo ? &brillo : nullptr;
        compositor.glowStrength = c.fuerza;
        gl->bindTarget();
        compositor.apply();
        const Rgba8 abajo = gl->pixel(10, 10), arriba = gl->pixel(10, 50), capaEncima = gl->pixel(50, 10);
        EXPECT_NEAR(abajo[0], c.esperado, 2.5f) << c.conBrillo << " " << c.fuerza;
        EXPECT_NEAR(abajo[1], c.esperado, 2.5f) << c.conBrillo << " " << c.fuerza;
        EXPECT_EQ(abajo[2], 0) << c.conBrillo << " " << c.fuerza;
        EXPECT_EQ(arriba, (Rgba8{0, 0, 0, 255})) << c.conBrillo << " " << c.fuerza;  // no glow there
        EXPECT_EQ(capaEncima, (Rgba8{255, 0, 0, 255}));                             // the overlay over all
        if (c.conBrillo) EXPECT_EQ(enUnidad(2), static_cast<GLint>(brillo.textureId));
    }
    ASSERT_NE(compositor.glowProgram, nullptr);
    EXPECT_EQ(uniformFloat(*compositor.glowProgram, "exposure"), 1.0f);
    compositor.setToneParams(ToneParams{});
    EXPECT_EQ(uniformFloat(*compositor.glowProgram, "exposure"), 3.0f);
}

TEST_F(Efectos, TheLuminanceReductionBlitsTheFrameThenHalvesItDownToOneTexel) {
    auto objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    FXHdr hdr(objetivo, {40, 30, 32, 32});
    for (int i = 0; i < FXHdr::kNiveles; ++i) {
        EXPECT_EQ(hdr.levels[static_cast<std::size_t>(i)]->width, 512 >> i);
        EXPECT_EQ(hdr.levels[static_cast<std::size_t>(i)]->height, 512 >> i);
    }
    EXPECT_EQ(formatoInterno(*hdr.levels[0]), GL_RGBA16F);
    EXPECT_FLOAT_EQ(uniformFloat(*hdr.firstProgram, "frameSize"), 512.0f);

    struct Caso {
        int w, h;
        Color izquierda, derecha;
        float luminancia;
    };
    const float l = 0.2126f * 0.25f + 0.7152f * 0.5f + 0.0722f;
    for (const Caso& c : {Caso{40, 30, {0.25f, 0.5f, 1, 1}, {0.25f, 0.5f, 1, 1}, l}, Caso{40, 30, kBlanco, kNegro, 0.5f},
                          Caso{7, 5, {2, 2, 2, 1}, {2, 2, 2, 1}, 2.0f}}) {
        auto frame = mitades(c.w, c.h, GL_RGBA16F, c.izquierda, c.derecha, c.w / 2 + (c.w % 2));
        if (c.izquierda == c.derecha) frame = solida(c.w, c.h, GL_RGBA16F, c.izquierda);
        const SimpleTextureInterface* t[1] = {frame.get()};
        objetivo->bindTextures(t, 1);
        EXPECT_EQ(hdr.apply(), hdr.levels.back().get());
        const Lectura nivel512 = leer(*hdr.levels[0]);
        esperarColor(nivel512(20, 300), c.izquierda, 0.01f, "the blit, left");
        esperarColor(nivel512(500, 300), c.derecha, 0.01f, "the blit, right");
        EXPECT_NEAR(leer(*hdr.levels.back())(0, 0)[0], c.luminancia, 0.02f) << c.w;
    }
}

TEST_F(Efectos, AShaderThatFailsToBuildIsReportedWithItsFile) {
    TempDir raiz;
    const std::filesystem::path shaders = raiz.path() / "data/common/shaders";
    std::filesystem::create_directories(shaders);
    std::filesystem::create_directories(raiz.path() / "bin");
    std::filesystem::copy_file(sourceDir() / "data/common/shaders/pantalla.vert", shaders / "pantalla.vert");
    std::filesystem::copy_file(sourceDir() / "data/common/shaders/frameBright.shd", shaders / "frameBright.shd");
    std::ofstream(shaders / "frameBright.frag") << "void main() { this is not GLSL }\n";
    WorkFolderScope roto(raiz.path() / "bin");
    try {
        FXbloom bloom(std::make_shared<FrameBufferObject>(-1, 0, 0), {16, 16, 60, 32});
        ADD_FAILURE() << "built";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("frameBright.frag"), std::string::npos) << e.what();
    }
}

// ---- depth of field and its smoother ------------------------------------------------------------

bool hayDefineGlobal(const std::string& prefijo) {
    for (const ShaderDefine& d : globalShaderConstants())
        if (d.name.rfind(prefijo, 0) == 0) return true;
    return false;
}

TEST(FocusBlurSmoother, RisesWhileHeldThenFallsAndAJumpSendsItBackUp) {
    FocusBlurSmoother s = focusBlurSmoother();
    s.valor = 0.5;
    struct Paso {
        std::uint32_t t;
        double entrada;
        bool puedeBajar;
        double valor;
    };
    const std::vector<Paso> pasos{
        {100, 0, true, 0.65},    // still, within the 250 ms hold: rises at 1.5/s
        {200, 0, true, 0.8},
        {250, 0, true, 0.875},   // exactly 250 ms after the last movement: still rising
        {300, 0, true, 0.865},   // past the hold: falls at 0.2/s
        {300, 0, true, 0.865},   // the same time again: unchanged
        {5300, 0, true, 0.0},    // down to the minimum
        {5400, 10, true, 0.15},  // 100 units/s: moving, rises
        {5500, 11, true, 0.3},   // 10 units/s: still, but within the hold
        {5800, 11, true, 0.24},  // 400 ms after the movement: falls
        {6000, 11, false, 0.54}, // falling not allowed: rises
        {7000, 11, false, 1.0},  // up to the maximum
    };
    for (const Paso& p : pasos) EXPECT_NEAR(smoothingStep(s, p.t, p.entrada, p.puedeBajar), p.valor, 1e-9) << p.t;
    EXPECT_EQ(s.ultimoTiempo, 7000u);
    EXPECT_EQ(s.ultimoMovimiento, 5400u);
}

TEST_F(Efectos, DepthOfFieldStoresItsFocusAndSendsItsUniforms) {
    auto objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    FXDepthField dof(objetivo, {40, 20, 60, 32}, false, true, 7, 0.5f);
    EXPECT_EQ(dof.quality, 4);
    EXPECT_TRUE(dof.requiredExtensions().empty());
    EXPECT_FALSE(hayDefineGlobal("DOF_"));  // set only while the program built
    // The blur is worked out at half size, its texels' blur carried in alpha.
    for (const TexturaGL* mitad : {dof.halfTexture.get(), dof.passTexture.get()}) {
        EXPECT_EQ(mitad->width, 20);
        EXPECT_EQ(mitad->height, 10);
        EXPECT_EQ(formatoInterno(*mitad), GL_RGBA16F);
    }
    EXPECT_EQ(dof.output->width, 40);
    EXPECT_EQ(formatoInterno(*dof.output), GL_RGB16F);
    for (const ShaderProgram* p : {dof.prepareProgram.get(), dof.composeProgram.get()}) {
        EXPECT_EQ(uniformEntero(*p, "frame"), 0);
        EXPECT_EQ(uniformEntero(*p, "frame_depth"), 1);
        EXPECT_FLOAT_EQ(uniformFloat(*p, "depth_res_factor"), 0.5f);
    }
    EXPECT_EQ(uniformEntero(*dof.composeProgram, "frame_blur"), 2);
    EXPECT_EQ(uniformEntero(*dof.program, "frame"), 0);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.program, "escala"), 0.5f);
    // The depth is read at the screen's size, the blur steps over the smaller image.
    EXPECT_FLOAT_EQ(uniformFloat(*dof.prepareProgram, "foco"), 1.8f);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.prepareProgram, "scr_resX"), 40.0f);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.composeProgram, "scr_resY"), 20.0f);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.program, "scr_resX"), 20.0f);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.program, "scr_resY"), 10.0f);
    const int programa = dof.program->getId();
    dof.resize({48, 24, 60, 32});
    EXPECT_EQ(dof.program->getId(), programa);  // built once
    EXPECT_EQ(dof.output->width, 48);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.program, "scr_resX"), 24.0f);
    EXPECT_FLOAT_EQ(uniformFloat(*dof.composeProgram, "scr_resX"), 48.0f);

    EXPECT_FALSE(dof.focusSet);
    dof.setFocus(0.5, 1.2, 30.0, -0.3);
    EXPECT_TRUE(dof.focusSet);
    EXPECT_DOUBLE_EQ(dof.cameraDistance, 0.6);
    dof.setFocus(0.5, 1.2, 30.0, 2.0);
    EXPECT_DOUBLE_EQ(dof.cameraDistance, 2.0);
    const double factor = -0.5 * 0.6 * (6.0 / 2.0 + 0.2 * 30.0);
    EXPECT_DOUBLE_EQ(dof.factor(), factor);

    auto color = solida(48, 24, GL_RGBA8, kBlanco);
    auto profundidad = solida(48, 24, GL_RGBA16F, {0.5f, 0.5f, 1, 2});
    dof.colorInput = color.get();
    dof.depthInput = profundidad.get();
    EXPECT_EQ(dof.apply(), dof.output.get());
    for (const ShaderProgram* p : {dof.prepareProgram.get(), dof.composeProgram.get()}) {
        EXPECT_FLOAT_EQ(uniformFloat(*p, "factor"), static_cast<float>(factor));
        EXPECT_FLOAT_EQ(uniformFloat(*p, "foco"), 1.2f);
    }
    EXPECT_EQ(uniformEntero(*dof.program, "paso"), 1);
    dof.enabled = false;
    EXPECT_EQ(dof.apply(), nullptr);
}

TEST_F(Efectos, DepthOfFieldBlursOnlyWhatLiesAwayFromTheFocus) {
    auto objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    auto color = mitades(32, 8, GL_RGBA8, {1, 0, 0, 1}, {0, 0, 1, 1}, 16);
    struct Caso {
        const char* nombre;
        bool fijo;
        double mezcla;
        float profundidad;
        bool borroso;
    };
    const Caso casos[] = {
        {"on the focus", false, 1.0, 2.0f, false},
        {"far, blur amount 0", false, 0.0, 10.0f, false},
        {"far, full blur", false, 1.0, 10.0f, true},
        {"far, fixed", true, 0.0, 10.0f, true},
        {"on the focus, fixed", true, 0.0, 2.0f, false},
    };
    for (const Caso& c : casos) {
        FXDepthField dof(objetivo, {32, 8, 60, 32}, c.fijo, !c.fijo, 4, 1.0f);
        auto profundidad = solida(32, 8, GL_RGBA16F, {0.5f, 0.5f, 1, c.profundidad});
        dof.setFocus(c.mezcla, 2.0, 0.0, 2.0);
        dof.colorInput = color.get();
        dof.depthInput = profundidad.get();
        const Lectura l = leer(*dof.apply());
        esperarColor(l(0, 4), {1, 0, 0, 1}, 0.01f, c.nombre);
        esperarColor(l(31, 4), {0, 0, 1, 1}, 0.01f, c.nombre);
        if (c.borroso) {
            EXPECT_LT(l(15, 4)[0], 0.9f) << c.nombre;
            EXPECT_GT(l(15, 4)[2], 0.1f) << c.nombre;
        } else {
            esperarColor(l(15, 4), {1, 0, 0, 1}, 0.01f, c.nombre);
            esperarColor(l(16, 4), {0, 0, 1, 1}, 0.01f, c.nombre);
        }
    }
}

TEST_F(Efectos, DepthOfFieldBuildsItsProgramWithTheQualityAndModeDefines) {
    // A program that shows which defines it was built with: red the quality (0 .. 1), green
    // fixed, blue dynamic.
    ArbolShaders arbol({}, {{"depthField.frag", R"(
void main() {
    float q = -1.0;
#if defined(DOF_MIN_QUALITY)
    q = 0.0;
#elif defined(DOF_LOW_QUALITY)
    q = 0.25;
#elif defined(DOF_MEDIUM_QUALITY)
    q = 0.5;
#elif defined(DOF_HIGH_QUALITY)
    q = 0.75;
#elif defined(DOF_MAX_QUALITY)
    q = 1.0;
#endif
    float f = 0.0;
    float d = 0.0;
#ifdef DOF_FIXED
    f = 1.0;
#endif
#ifdef DOF_DYNAMIC
    d = 1.0;
#endif
    gl_FragColor = vec4(q, f, d, 1.0);
}
)"}});
    struct Caso {
        int calidad;
        bool fijo, dinamico;
        Color color;
    };
    const Caso casos[] = {{1, true, false, {0.25f, 1, 0, 1}}, {7, false, true, {1, 0, 1, 1}},
                          {-1, true, true, {0, 1, 1, 1}}, {2, false, false, {0.5f, 0, 0, 1}}, {3, false, true, {0.75f, 0, 1, 1}}};
    for (const Caso& c : casos) {
        FXDepthField dof(std::make_shared<FrameBufferObject>(-1, 0, 0), {4, 4, 60, 32}, c.fijo, c.dinamico, c.calidad, 1.0f);
        EXPECT_FALSE(hayDefineGlobal("DOF_")) << c.calidad;
        esperarColor(leer(*dof.apply())(1, 1), c.color, 0.01f, "quality " + std::to_string(c.calidad));
    }
}

// ---- ambient occlusion ------------------------------------------------------------------------------

TEST_F(Efectos, AmbientOcclusionRunsAtHalfSizeAndDarkensTheFarSideOfADepthStep) {
    auto objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    FXssao ssao(objetivo, {128, 64, 32, 32});
    ASSERT_TRUE(ssao.enabled);
    for (const TexturaGL* t : {ssao.rawAo.get(), ssao.blurTemp.get(), ssao.blurredAo.get()}) {
        EXPECT_EQ(t->width, 64);
        EXPECT_EQ(t->height, 32);
        EXPECT_EQ(formatoInterno(*t), GL_RGB8);
    }
    EXPECT_EQ(uniformEntero(*ssao.ssaoProgram, "normalMap"), 0);
    EXPECT_EQ(uniformEntero(*ssao.ssaoProgram, "rnm"), 1);
    for (const ShaderProgram* p : {ssao.bilateralX.get(), ssao.bilateralY.get()}) {
        EXPECT_EQ(uniformEntero(*p, "normalMap"), 0);
        EXPECT_EQ(uniformEntero(*p, "AOMap"), 1);
        std::array<float, 2> inversa{};
        glGetUniformfv(static_cast<GLuint>(p->getId()), glGetUniformLocation(static_cast<GLuint>(p->getId()), "g_InvResolutionFull"),
                       inversa.data());
        EXPECT_FLOAT_EQ(inversa[0], 1.0f / 64.0f);
        EXPECT_FLOAT_EQ(inversa[1], 1.0f / 32.0f);
    }
    EXPECT_FLOAT_EQ(uniformFloat(*ssao.blurH, "blur"), 32.0f);
    EXPECT_FLOAT_EQ(uniformFloat(*ssao.blurV, "blur"), 16.0f);
    EXPECT_EQ(uniformEntero(*ssao.blurH, "colormap"), 0);

    // Facing the camera: the left half 1.8 m away, the right half 2 m, just behind it.
    auto normales = mitades(128, 64, GL_RGBA16F, {0.5f, 0.5f, 1, 1.8f}, {0.5f, 0.5f, 1, 2.0f}, 64);
    ssao.normalInput = normales.get();
    ssao.blurMode = 2;
    EXPECT_EQ(ssao.apply(), ssao.rawAo.get());
    const Lectura crudo = leer(*ssao.rawAo);
    EXPECT_LT(crudo(32, 16)[0], 0.95f);  // beside the nearer half
    for (int x : {0, 10, 31, 50, 63}) EXPECT_NEAR(crudo(x, 16)[0], 1.0f, 0.01f) << x;

    ssao.blurMode = 0;
    EXPECT_EQ(ssao.apply(), ssao.blurredAo.get());
    const Lectura separable = leer(*ssao.blurredAo);
    EXPECT_LT(separable(32, 16)[0], 0.99f);
    EXPECT_NEAR(separable(2, 16)[0], 1.0f, 0.01f);
    ssao.blurMode = 1;
    EXPECT_EQ(ssao.apply(), ssao.blurredAo.get());
    const Lectura bilateral = leer(*ssao.blurredAo);
    EXPECT_LT(bilateral(32, 16)[0], 0.99f);
    EXPECT_NEAR(bilateral(31, 16)[0], 1.0f, 0.02f);  // the nearer side keeps no occlusion
    EXPECT_EQ(entero(GL_DRAW_FRAMEBUFFER_BINDING), 0);

    ssao.enabled = false;
    EXPECT_EQ(ssao.apply(), nullptr);
}

TEST_F(Efectos, AmbientOcclusionWithoutItsNoiseStaysOff) {
    ArbolShaders arbol({"noiseSSAO.bmp"}, {});
    FXssao ssao(std::make_shared<FrameBufferObject>(-1, 0, 0), {16, 16, 32, 32});
    EXPECT_FALSE(ssao.enabled);
    EXPECT_EQ(ssao.apply(), nullptr);
}

// ---- morphological antialiasing -----------------------------------------------------------------

std::array<GLint, 4> swizzle(const TexturaGL& t) {
    std::array<GLint, 4> m{};
    glBindTexture(GL_TEXTURE_2D, t.textureId);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, m.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return m;
}

std::array<float, 4> metricas(const ShaderProgram& p) {
    std::array<float, 4> v{};
    glGetUniformfv(static_cast<GLuint>(p.getId()), glGetUniformLocation(static_cast<GLuint>(p.getId()), "SMAA_RT_METRICS"), v.data());
    return v;
}

TEST_F(Efectos, SmaaMakesItsTablesAndTexturesAndSendsTheTargetMetrics) {
    FXSmaa smaa(std::make_shared<FrameBufferObject>(-1, 0, 0), {40, 20, 60, 32}, 2);
    EXPECT_EQ(smaa.requiredExtensions(), std::vector<std::string>{"EXT_texture_swizzle"});
    EXPECT_FALSE(hayDefineGlobal("SMAA_"));
    EXPECT_EQ(smaa.searchTexture->width, 64);
    EXPECT_EQ(smaa.searchTexture->height, 16);
    EXPECT_EQ(formatoInterno(*smaa.searchTexture), GL_R8);
    EXPECT_EQ(smaa.areaTexture->width, 160);
    EXPECT_EQ(smaa.areaTexture->height, 560);
    EXPECT_EQ(formatoInterno(*smaa.areaTexture), GL_RG8);
    EXPECT_EQ(swizzle(*smaa.searchTexture), (std::array<GLint, 4>{GL_RED, GL_RED, GL_RED, GL_ONE}));
    EXPECT_EQ(swizzle(*smaa.areaTexture), (std::array<GLint, 4>{GL_RED, GL_GREEN, GL_ZERO, GL_ONE}));
    EXPECT_EQ(swizzle(*smaa.blendTexture), (std::array<GLint, 4>{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}));
    // The search table reads through its swizzle as grey: a run of 3 is 96 / 255 in every channel.
    const std::vector<float> busqueda = [&] {
        std::vector<float> v(64 * 16 * 4);
        glBindTexture(GL_TEXTURE_2D, smaa.searchTexture->textureId);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, v.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return v;
    }();
    EXPECT_NEAR(busqueda[(6 * 64 + 7) * 4], 96.0f / 255.0f, 1e-3f);

    smaa.resize({50, 30, 60, 32});
    // The weights and the blending read up to the image's far borders, which they take from the
    // metrics (the edges only look left and down, clamped at 0).
    for (const auto& p : {smaa.programs[1].get(), smaa.programs[2].get()})
        EXPECT_EQ(metricas(*p), (std::array<float, 4>{1.0f / 50.0f, 1.0f / 30.0f, 50.0f, 30.0f}));
    for (const TexturaGL* t : {smaa.edgesTexture.get(), smaa.blendTexture.get()}) {
        EXPECT_EQ(t->width, 50);
        EXPECT_EQ(t->height, 30);
        EXPECT_EQ(formatoInterno(*t), GL_RGBA8);
    }
}

TEST_F(Efectos, SmaaBuildsItsProgramsWithThePresetDefine) {
    // The last pass shows which preset it was built with in red.
    ArbolShaders arbol({}, {{"smaa3.frag", R"(
uniform vec4 SMAA_RT_METRICS;
void main() {
    float v = 0.0;
#if defined(SMAA_PRESET_LOW)
    v = 0.25;
#elif defined(SMAA_PRESET_MEDIUM)
    v = 0.5;
#elif defined(SMAA_PRESET_HIGH)
    v = 0.75;
#elif defined(SMAA_PRESET_ULTRA)
    v = 1.0;
#endif
    gl_FragColor = vec4(v, SMAA_RT_METRICS.z / 255.0, 0.0, 1.0);
}
)"}});
    auto entrada = solida(8, 8, GL_RGBA8, kNegro);
    const std::pair<int, float> casos[] = {{7, 1.0f}, {-1, 0.25f}, {0, 0.25f}, {1, 0.5f}, {2, 0.75f}, {3, 1.0f}};
    for (const auto& [preset, rojo] : casos) {
        FXSmaa smaa(std::make_shared<FrameBufferObject>(-1, 0, 0), {8, 8, 60, 32}, preset);
        EXPECT_EQ(smaa.preset, preset);
        EXPECT_FALSE(hayDefineGlobal("SMAA_"));
        smaa.input = entrada.get();
        esperarColor(leer(*smaa.apply())(3, 3), {rojo, 8.0f / 255.0f, 0, 1}, 0.01f, "preset " + std::to_string(preset));
    }
}

/// The image's brightness steps of at least `umbral` to the left or below, as pass 1 marks them.
std::vector<int> mascaraBordes(const std::vector<float>& rgba, int w, int h, float umbral) {
    const auto brillo = [&](int x, int y) {
        const auto i = static_cast<std::size_t>((y * w + x) * 4);
        return 0.2126f * rgba[i] + 0.7152f * rgba[i + 1] + 0.0722f * rgba[i + 2];
    };
    std::vector<int> m(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m[static_cast<std::size_t>(y * w + x)] = (x > 0 && std::fabs(brillo(x, y) - brillo(x - 1, y)) >= umbral) ||
                                                     (y > 0 && std::fabs(brillo(x, y) - brillo(x, y - 1)) >= umbral);
    return m;
}

TEST_F(Efectos, SmaaWeighsOnlyTheEdgePixelsItsFirstPassMarkedAndSoftensAStaircase) {
    constexpr int kLado = 32;
    struct Caso {
        const char* nombre;
        std::function<bool(int, int)> blanco;
        bool suaviza;
    };
    const Caso casos[] = {
        {"one straight edge", [](int x, int) { return x >= 16; }, false},
        {"a staircase", [](int x, int y) { return x >= 8 + y / 4; }, true},
        // Across the first and last columns: the passes read neighbours clamped into the image.
        {"a staircase from side to side", [](int x, int y) { return y >= 8 + x / 4; }, true},
    };
    for (const Caso& c : casos) {
        std::vector<float> rgba;
        for (int y = 0; y < kLado; ++y)
            for (int x = 0; x < kLado; ++x) {
                const float v = c.blanco(x, y) ? 1.0f : 0.0f;
                rgba.insert(rgba.end(), {v, v, v, 1.0f});
            }
        TexturaGL entrada;
        entrada.create(kLado, kLado, GL_RGBA8, GL_RGBA, GL_FLOAT, rgba.data());
        FXSmaa smaa(std::make_shared<FrameBufferObject>(-1, 0, 0), {kLado, kLado, 60, 32}, 3);
        smaa.input = &entrada;
        ASSERT_EQ(smaa.apply(), smaa.edgesTexture.get());

        // The stencil the first pass left: exactly the edge pixels.
        const SimpleTextureInterface* d[1] = {smaa.edgesTexture.get()};
        smaa.smaaTarget->bindTextures(d, 1);
        std::vector<std::uint8_t> stencil(kLado * kLado, 9);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kLado, kLado, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        smaa.smaaTarget->unbind();
        const std::vector<int> bordes = mascaraBordes(rgba, kLado, kLado, 0.5f);
        const Lectura pesos = leer(*smaa.blendTexture);
        const Lectura salida = leer(*smaa.edgesTexture);
        int conPeso = 0, mezclados = 0;
        for (int y = 0; y < kLado; ++y)
            for (int x = 0; x < kLado; ++x) {
                const auto i = static_cast<std::size_t>(y * kLado + x);
                ASSERT_EQ(stencil[i], bordes[i]) << c.nombre << " " << x << "," << y;
                const Color p = pesos(x, y);
                const bool pesa = p[0] + p[1] + p[2] + p[3] > 0.0f;
                if (pesa) ++conPeso;
                EXPECT_TRUE(!pesa || bordes[i]) << c.nombre << " weight off the edges at " << x << "," << y;
                const float v = salida(x, y)[0], original = rgba[i * 4];
                if (std::fabs(v - original) > 0.02f) ++mezclados;
                if (v > 0.05f && v < 0.95f) EXPECT_TRUE(c.suaviza) << c.nombre << " " << x << "," << y;
            }
        if (c.suaviza) {
            EXPECT_GT(conPeso, 0) << c.nombre;
            EXPECT_GT(mezclados, 4) << c.nombre;
        } else {
            EXPECT_EQ(mezclados, 0) << c.nombre;
        }
        // Away from the edges the image is untouched.
        esperarColor(salida(0, 0), {0, 0, 0, 1}, 0.001f, c.nombre);
        esperarColor(salida(31, 31), {1, 1, 1, 1}, 0.001f, c.nombre);
    }
}

}  // namespace
