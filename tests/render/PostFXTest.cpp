// The post-effect framework under Mesa's llvmpipe, read back texel by texel: the full-screen
// pass with its units, enable bits and programs, the separable blur with its uniforms and its
// cache of temporaries, bloom's textures, inputs and result, the composer's tone mapping and
// overlay, the luminance reduction, and a broken shader reported with its file.
#include "render/FrameBufferObject.h"
#include "render/PostFX.h"
#include "render/TexturaGL.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"

#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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
    const std::array<std::pair<const TexturaGL*, std::array<int, 2>>, 5> tamanos{{{bloom.brightTexture.get(), {683, 384}},
                                                                                 {bloom.blurredTexture.get(), {683, 384}},
                                                                                 {bloom.quarterTexture.get(), {341, 192}},
                                                                                 {bloom.eighthTexture.get(), {170, 96}},
                                                                                 {bloom.output.get(), {1366, 768}}}};
    for (const auto& [t, lados] : tamanos) {
        EXPECT_EQ(t->width, lados[0]);
        EXPECT_EQ(t->height, lados[1]);
    }
    EXPECT_EQ(formatoInterno(*bloom.brightTexture), GL_RGB8);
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
    // The combine's five inputs stay on units 0 to 4, in order.
    const std::array<const TexturaGL*, 5> unidades{entrada.get(), entrada2.get(), bloom.blurredTexture.get(),
                                                   bloom.quarterTexture.get(), bloom.eighthTexture.get()};
    for (int u = 0; u < 5; ++u) EXPECT_EQ(enUnidad(u), static_cast<GLint>(unidades[static_cast<std::size_t>(u)]->textureId)) << u;

    // Bright pass, then its blur, then the combine over the input.
    const Lectura brillo = leer(*bloom.brightTexture), borroso = leer(*bloom.blurredTexture), salida = leer(*bloom.output);
    EXPECT_NEAR(brillo(2, 8)[0], 1.0f, 0.01f);
    EXPECT_NEAR(brillo(29, 8)[0], 0.0f, 0.01f);
    EXPECT_NEAR(brillo(16, 8)[0], 0.0f, 0.01f);  // the half-size edge is sharp
    EXPECT_GT(borroso(16, 8)[0], 0.05f);        // and the blur spreads it
    EXPECT_NEAR(salida(2, 16)[0], 1.0f + 0.6f, 0.02f);
    EXPECT_NEAR(salida(62, 16)[0], 0.0f, 0.01f);
    EXPECT_GT(salida(33, 16)[0], 0.02f);  // glow beyond the bright edge
    EXPECT_LT(salida(33, 16)[0], 0.6f);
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

}  // namespace
