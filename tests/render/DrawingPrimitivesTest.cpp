// The immediate-mode shapes under Mesa's llvmpipe: the disc's fan, the band's corners and the
// tapered line's four bands captured through GL's feedback mode; the screen quad's saved state
// and its flipped texture read back as pixels; and GL calls off the Graphics thread.
#include "render/DrawingPrimitives.h"
#include "render/HiloGrafico.h"

#include "render/CapturaFeedback.h"
#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using cuevora::test::capturarPoligonos;
using cuevora::test::PoligonoCapturado;
using cuevora::test::proyeccionPixeles;
using cuevora::test::zModelo;

constexpr float kGrado = 3.14159265f / 180.0f;

class Primitivas : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        proyeccionPixeles(gl->width(), gl->height());
        glDisable(GL_CULL_FACE);
    }
};

void esperarVertice(const cuevora::test::VerticeCapturado& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
}

TEST_F(Primitivas, DiscDrawsOneTriangleForEveryWholeStepUpToItsFraction) {
    const auto entero = capturarPoligonos([] { drawDisc({64, 64, 0}, 20, 40, 1.0f); });
    const auto medio = capturarPoligonos([] { drawDisc({64, 64, 0}, 20, 40, 0.5f); });
    ASSERT_EQ(entero.size(), 20u);
    ASSERT_EQ(medio.size(), 10u);
    // The first triangle spans 90 to 108 degrees from the centre.
    const PoligonoCapturado& primero = medio.front();
    ASSERT_EQ(primero.size(), 3u);
    esperarVertice(primero[0], 64, 64);
    esperarVertice(primero[1], 64, 104);
    esperarVertice(primero[2], 64 + 40 * std::cos(108 * kGrado), 64 + 40 * std::sin(108 * kGrado));
    // The last of the half disc ends at 270 degrees.
    esperarVertice(medio.back()[2], 64, 24);
    // A disc of more segments than degrees still ends, and one of none draws nothing.
    EXPECT_EQ(capturarPoligonos([] { drawDisc({64, 64, 0}, 720, 40, 1.0f); }).size(), 360u);
    EXPECT_TRUE(capturarPoligonos([] { drawDisc({64, 64, 0}, 0, 40, 1.0f); }).empty());
}

TEST_F(Primitivas, BandCornersLieAcrossItsDirectionWithAGradientFromStartToEnd) {
    const ColourRgba rojo{1, 0, 0, 1};
    const ColourRgba azul{0, 0, 1, 1};
    // Along +y: the normal (sin a, -cos a) is (1, 0).
    const auto tris = capturarPoligonos([&] { drawBand(&rojo, &azul, {30, 20}, {30, 100}, 0.5f, 20, 8); });
    ASSERT_EQ(tris.size(), 2u);
    esperarVertice(tris[0][0], 40, 20);
    esperarVertice(tris[0][1], 34, 100);
    esperarVertice(tris[0][2], 26, 100);
    esperarVertice(tris[1][0], 26, 100);
    esperarVertice(tris[1][1], 20, 20);
    esperarVertice(tris[1][2], 40, 20);
    EXPECT_FLOAT_EQ(tris[0][0].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(tris[0][1].colour[2], 1.0f);
    EXPECT_FLOAT_EQ(tris[1][1].colour[0], 1.0f);
    EXPECT_NEAR(zModelo(tris[0][0].z), 0.5f, 1e-5f);

    // Without colours the current colour is used throughout.
    glColor4f(0, 1, 0, 1);
    const auto sinColor = capturarPoligonos([] { drawBand(nullptr, nullptr, {30, 20}, {30, 100}, 0, 20, 8); });
    for (const auto& t : sinColor)
        for (const auto& v : t) EXPECT_FLOAT_EQ(v.colour[1], 1.0f);
}

TEST_F(Primitivas, TaperedLineDrawsShaftAndTipFillsOverTheirBorders) {
    const ColourRgba relleno{1, 0, 0, 1}, rellenoPunta{1, 1, 0, 1}, borde{0, 0, 1, 1}, bordePunta{0, 1, 1, 1};
    // Length 80 along +x, tip 30: the neck lies 50 from the start, where the width is t = 1 + 50 (4/10 - 1) / 80
    // = 0.625 of the start width.
    const auto tris = capturarPoligonos([&] {
        drawTaperedLine({20, 60, 0}, {100, 60, 0}, 10, 4, 30, 2, relleno, rellenoPunta, borde, bordePunta);
    });
    ASSERT_EQ(tris.size(), 8u);
    const float t = 0.625f;
    // Along +x the normal (sin a, -cos a) is (0, -1): "+ w n" lies below the centre line.
    struct Banda {
        float x0, x1, mitad0, mitad1, z;
    };
    const Banda bandas[4] = {
        {20, 70, 5, 5 * t, 0.003f},                         // shaft fill
        {20, 70, 7, 7 * t, 0.0025f},                        // shaft border: (10 + 2 x 2) wide
        {70, 100, 5 * t, 2, 0.003f},                        // tip fill
        {70, 100, 7 * t, (4 + 2 * 2 * 0.4f) / 2, 0.0025f},  // tip border: end width + 2 border x 4/10
    };
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        const PoligonoCapturado& uno = tris[static_cast<std::size_t>(2 * b)];
        esperarVertice(uno[0], bandas[b].x0, 60 - bandas[b].mitad0);
        esperarVertice(uno[1], bandas[b].x1, 60 - bandas[b].mitad1);
        esperarVertice(uno[2], bandas[b].x1, 60 + bandas[b].mitad1);
        EXPECT_NEAR(zModelo(uno[0].z), bandas[b].z, 2e-6f);
    }
    // Colours: the fill's tip runs from the fill colour to the fill tip colour, the border's from
    // the border colour to the border tip colour; the shafts are plain.
    EXPECT_FLOAT_EQ(tris[0][1].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(tris[2][1].colour[2], 1.0f);
    EXPECT_FLOAT_EQ(tris[4][0].colour[1], 0.0f);
    EXPECT_FLOAT_EQ(tris[4][1].colour[1], 1.0f);
    EXPECT_FLOAT_EQ(tris[6][0].colour[1], 0.0f);
    EXPECT_FLOAT_EQ(tris[6][1].colour[1], 1.0f);
}

TEST_F(Primitivas, TaperedLineShorterThanItsTipIsAllTip) {
    const ColourRgba c{1, 1, 1, 1};
    const auto tris = capturarPoligonos([&] { drawTaperedLine({20, 60, 0}, {40, 60, 0}, 10, 4, 30, 2, c, c, c, c); });
    ASSERT_EQ(tris.size(), 8u);
    // The shaft has no length: both its ends lie at the start.
    for (int i = 0; i < 4; ++i)
        for (const auto& v : tris[static_cast<std::size_t>(i)]) EXPECT_NEAR(v.x, 20, 1e-3f);
    // The tip runs from the start to the end.
    EXPECT_NEAR(tris[4][0].x, 20, 1e-3f);
    EXPECT_NEAR(tris[4][1].x, 40, 1e-3f);
    // t = clamp(1 + (20 - 30)(0.4 - 1)/20) = 1: the tip starts at the full start width.
    EXPECT_NEAR(tris[4][0].y, 55, 1e-3f);
}

TEST_F(Primitivas, ScreenQuadKeepsMatricesAndEnableBits) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glRotatef(30, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    glEnable(GL_DEPTH_TEST);
    std::array<float, 16> proyeccion{}, modelo{};
    glGetFloatv(GL_PROJECTION_MATRIX, proyeccion.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelo.data());

    // Depth testing is off while it draws: a quad behind a cleared depth of 0 still shows.
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glColor4f(0, 0, 1, 1);
    drawScreenQuad(64, 64, 1.0f, {0, 0, 0});
    EXPECT_EQ(gl->pixel(10, 10), (cuevora::test::Rgba8{0, 0, 255, 255}));

    std::array<float, 16> proyeccionDespues{}, modeloDespues{};
    glGetFloatv(GL_PROJECTION_MATRIX, proyeccionDespues.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modeloDespues.data());
    GLint modo = 0;
    glGetIntegerv(GL_MATRIX_MODE, &modo);
    EXPECT_EQ(proyeccionDespues, proyeccion);
    EXPECT_EQ(modeloDespues, modelo);
    EXPECT_EQ(modo, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
}

TEST_F(Primitivas, ScreenQuadFlipsItsTextureForANegativeSign) {
    // A texture of two rows: red below, green above.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    const GLuint tex = cuevora::test::texturaExacta(1, 2, texels);
    glEnable(GL_TEXTURE_2D);
    const float w = static_cast<float>(gl->width());
    const float h = static_cast<float>(gl->height());
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenQuad(w, h, 1.0f, {0, 0, 0});
    EXPECT_EQ(gl->pixel(10, 10), (cuevora::test::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(10, gl->height() - 10), (cuevora::test::Rgba8{0, 255, 0, 255}));
    drawScreenQuad(w, h, -1.0f, {0, 0, 0});
    EXPECT_EQ(gl->pixel(10, 10), (cuevora::test::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(gl->pixel(10, gl->height() - 10), (cuevora::test::Rgba8{255, 0, 0, 255}));
    // A half-size quad at the middle leaves the left half alone.
    glClear(GL_COLOR_BUFFER_BIT);
    drawScreenQuad(w / 2, h, 1.0f, {w / 2, 0, 0});
    EXPECT_EQ(gl->pixel(10, 10), (cuevora::test::Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(gl->pixel(gl->width() - 10, 10), (cuevora::test::Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &tex);
}

TEST(GraphicsThread, GlCallsWithoutACurrentContextEndTheProgramInCheckedBuilds) {
    if (!graphicsThreadChecksEnabled()) GTEST_SKIP() << "the optimised build does not check the thread";
    EXPECT_FALSE(onGraphicsThread());
    EXPECT_DEATH(drawDisc({0, 0, 0}, 4, 1, 1), "drawDisc called outside the Graphics thread");
}

}  // namespace
