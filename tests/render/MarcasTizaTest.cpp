// The chalk marks on the balls: the frame a mark takes from the chalk strip, the rotation it
// follows as the ball turns, and the quad drawn for it under Mesa's llvmpipe (its place just
// outside the ball, its frame, its colour); and the layout of the pocketed-ball tray.
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "render/BilliardsBallsetGfx.h"

#include "CapturaFeedback.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace cuevora::test;

namespace {

constexpr double kRadio = 0.028575;

/// A quarter turn about y, the rotation that brings a mark from -x to +z.
const Quaternion kCuartoY(std::cos(M_PI / 4.0), 0.0, std::sin(M_PI / 4.0), 0.0);

Quaternion rotacionZ(double angulo) { return {std::cos(angulo / 2.0), 0.0, 0.0, std::sin(angulo / 2.0)}; }

void esperarCuaternion(const Quaternion& q, const Quaternion& e, const char* que) {
    EXPECT_NEAR(q.w, e.w, 1e-12) << que;
    EXPECT_NEAR(q.x, e.x, 1e-12) << que;
    EXPECT_NEAR(q.y, e.y, 1e-12) << que;
    EXPECT_NEAR(q.z, e.z, 1e-12) << que;
}

TEST(MarcasTiza, AMarkTakesItsFrameOfTheStripByItsSeed) {
    struct Caso {
        int ancho, alto, frame;
        std::optional<MarcoTiza> esperado;
    };
    const std::vector<Caso> casos = {
        {256, 64, 0, MarcoTiza{4, 0.0f, 0.25f}},   {256, 64, 6, MarcoTiza{4, 0.5f, 0.25f}},
        {256, 64, -1, MarcoTiza{4, 0.75f, 0.25f}}, {64, 64, 5, MarcoTiza{1, 0.0f, 1.0f}},
        {200, 64, 4, MarcoTiza{3, 0.32f, 0.32f}},  {256, 0, 1, std::nullopt},
        {32, 64, 0, std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto marco = marcoTiza(c.ancho, c.alto, c.frame);
        ASSERT_EQ(marco.has_value(), c.esperado.has_value()) << c.ancho << "x" << c.alto;
        if (!marco) continue;
        EXPECT_EQ(marco->frames, c.esperado->frames) << c.ancho << "x" << c.alto << " frame " << c.frame;
        EXPECT_FLOAT_EQ(marco->u, c.esperado->u) << c.ancho << "x" << c.alto << " frame " << c.frame;
        EXPECT_FLOAT_EQ(marco->w, c.esperado->w) << c.ancho << "x" << c.alto << " frame " << c.frame;
    }
}

TEST(MarcasTiza, AMarkTurnsWithTheBallFromWhereItWasMade) {
    Bola::Marca marca;
    marca.spotOrientation = kCuartoY;
    marca.ballOrientation = rotacionZ(0.3);
    // The ball has not turned since: the mark keeps its contact rotation.
    esperarCuaternion(rotacionMarca(rotacionZ(0.3), marca), kCuartoY, "unturned");
    // The ball turned a further half turn about z: so did the mark.
    esperarCuaternion(rotacionMarca(rotacionZ(0.3 + M_PI), marca), rotacionZ(M_PI).multiply(kCuartoY), "turned");
    // The mark-time orientation's conjugate is divided by its squared length: its inverse.
    marca.ballOrientation = {2.0, 0.0, 0.0, 0.0};
    esperarCuaternion(rotacionMarca(Quaternion(), marca), Quaternion(0.5, 0.0, 0.0, 0.0).multiply(kCuartoY), "scaled");
    // One read without an orientation (all zero) stays where it was made.
    marca.ballOrientation = {0.0, 0.0, 0.0, 0.0};
    esperarCuaternion(rotacionMarca(rotacionZ(1.0), marca), kCuartoY, "without orientation");
}

/// A GL context whose work folder holds the shipped content (chalk picture and program), the
/// chalk resources loaded, and a pixel-free projection: x and y from -0.05 to 0.05 metres across
/// the window, z from -0.1 to 0.1 metres mapped onto the depth range (depth = 0.5 - 5 z).
class MarcasTizaGl : public GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {64, 64}; }
    void SetUp() override {
        GlTest::SetUp();
        trabajo = std::make_unique<WorkFolderScope>(contentDir() / "bin");
        cargarRecursosTiza();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.05, 0.05, -0.05, 0.05, -0.1, 0.1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        liberarRecursosTiza();
        trabajo.reset();
        GlTest::TearDown();
    }
    std::unique_ptr<WorkFolderScope> trabajo;
};

TEST_F(MarcasTizaGl, AMarkIsDrawnJustOutsideTheBallInItsFrameAndColour) {
    ASSERT_FALSE(recursosTiza().getTextureStages().empty());
    ASSERT_EQ(recursosTiza().getTextureStages().front()->width, 256);
    ASSERT_EQ(recursosTiza().getTextureStages().front()->height, 64);
    ASSERT_GT(recursosTiza().program.getId(), 0);

    // The ball's centre at the origin; its one mark turned from -x to +z, facing the viewer.
    Bola bola(kRadio);
    bola.position = {0.0, 0.0, -kRadio};
    bola.orientation = Quaternion();
    Bola::Marca marca;
    marca.size = 0.01f;
    marca.strength = 1.0f;
    marca.spotOrientation = kCuartoY;
    marca.shapeSeed = 6;
    marca.colour = {255.0f, 0.0f, 0.0f};
    bola.marks.push_back(marca);
    BilliardsBallGfx grafico(&bola, {}, "");

    // One quad (GL hands it back as two triangles).
    std::vector<VerticeCapturado> vertices;
    for (const PoligonoCapturado& p : capturarPoligonos([&] { grafico.drawChalkMarks(nullptr); }))
        vertices.insert(vertices.end(), p.begin(), p.end());
    ASSERT_EQ(vertices.size(), 6u);
    float minX = 1e9f, maxX = -1e9f, minU = 1e9f, maxU = -1e9f;
    for (const VerticeCapturado& v : vertices) {
        // Every corner lies radius + 0.000005 out, in front of the ball's surface.
        EXPECT_NEAR((0.5 - v.z) / 5.0, kRadio + 0.000005, 2e-7);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minU = std::min(minU, v.texture[0]);
        maxU = std::max(maxU, v.texture[0]);
    }
    // A square of twice the mark's size (0.02 m of the window's 0.1 m is 12.8 pixels), centred.
    EXPECT_NEAR(maxX - minX, 12.8f, 0.01f);
    EXPECT_NEAR((maxX + minX) / 2.0f, 32.0f, 0.01f);
    // Frame 6 of the four-frame strip is frame 2.
    EXPECT_FLOAT_EQ(minU, 0.5f);
    EXPECT_FLOAT_EQ(maxU, 0.75f);

    // Drawn for real over black, the spot's middle shows in the mark's colour.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    grafico.drawChalkMarks(nullptr);
    unsigned char pixel[4] = {};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_GT(pixel[0], 100);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    GLint programa = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programa);
    EXPECT_EQ(programa, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MarcasTizaGl, EachOfSeveralMarksOnABallKeepsItsOwnColourAndStrength) {
    ASSERT_GT(recursosTiza().program.getId(), 0);
    Bola bola(kRadio);
    bola.position = {0.0, 0.0, -kRadio};
    bola.orientation = Quaternion();
    // A red mark facing the viewer at the window's centre, then a half-strength green one turned
    // half a radian about x, below it (about 8.8 pixels down), and a blue one as far above.
    const auto girarX = [](double a) { return Quaternion(std::cos(a / 2.0), std::sin(a / 2.0), 0.0, 0.0); };
    const auto marca = [](float fuerza, const Quaternion& giro, std::array<float, 3> color) {
        return Bola::Marca{0.004f, fuerza, giro, Quaternion(), 6, color};
    };
    bola.marks.push_back(marca(1.0f, kCuartoY, {255.0f, 0.0f, 0.0f}));
    bola.marks.push_back(marca(0.5f, girarX(0.5).multiply(kCuartoY), {0.0f, 255.0f, 0.0f}));
    bola.marks.push_back(marca(1.0f, girarX(-0.5).multiply(kCuartoY), {0.0f, 0.0f, 255.0f}));
    BilliardsBallGfx grafico(&bola, {}, "");

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    grafico.drawChalkMarks(nullptr);
    const auto leer = [](int y) {
        std::array<unsigned char, 4> p{};
        glReadPixels(32, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    const auto rojo = leer(32), verde = leer(23), azul = leer(41);
    EXPECT_GT(rojo[0], 100);
    EXPECT_EQ(rojo[1], 0);
    EXPECT_EQ(rojo[2], 0);
    EXPECT_EQ(verde[0], 0);
    EXPECT_GT(verde[1], 30);
    EXPECT_EQ(verde[2], 0);
    EXPECT_EQ(azul[0], 0);
    EXPECT_EQ(azul[1], 0);
    EXPECT_GT(azul[2], 100);
    // Half the strength shows about half as bright as the full-strength marks.
    EXPECT_LT(verde[1], rojo[0] * 3 / 4);
    // The state the marks found is back: no program, no blending, no alpha test.
    GLint programa = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programa);
    EXPECT_EQ(programa, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MarcasTizaGl, UntilTheFirstMarkABallWithoutMarksDrawsTheChalkStateOnceAndNothingShows) {
    ASSERT_GT(recursosTiza().program.getId(), 0);
    Bola bola(kRadio);
    bola.position = {0.0, 0.0, -kRadio};
    BilliardsBallGfx grafico(&bola, {}, "");
    GLuint consulta = 0;
    glGenQueries(1, &consulta);
    // The primitives one call of the marks hands to the rasteriser, and whether any pixel shows.
    const auto dibujar = [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBeginQuery(GL_PRIMITIVES_GENERATED, consulta);
        grafico.drawChalkMarks(nullptr);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitivas = 0;
        glGetQueryObjectuiv(consulta, GL_QUERY_RESULT, &primitivas);
        std::vector<unsigned char> pixeles(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixeles.data());
        const bool negro = std::all_of(pixeles.begin(), pixeles.end(), [](unsigned char c) { return c == 0; });
        return std::pair{primitivas, negro};
    };
    for (int carga = 0; carga < 2; ++carga) {
        const auto primera = dibujar();
        EXPECT_GT(primera.first, 0u) << "load " << carga << ": the chalk state is drawn once";
        EXPECT_TRUE(primera.second) << "load " << carga << ": and shows nothing";
        const auto segunda = dibujar();
        EXPECT_EQ(segunda.first, 0u) << "load " << carga << ": then a ball without marks draws nothing";
        EXPECT_TRUE(segunda.second);
        cargarRecursosTiza();
    }
    glDeleteQueries(1, &consulta);
    GLint programa = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programa);
    EXPECT_EQ(programa, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MarcasTizaGl, WithoutTheChalkPictureNothingIsDrawn) {
    Bola bola(kRadio);
    BilliardsBallGfx grafico(&bola, {}, "");
    bola.marks.push_back(Bola::Marca{0.01f, 1.0f, kCuartoY, Quaternion(), 0, {255.0f, 255.0f, 255.0f}});
    TempDir vacia;
    std::filesystem::create_directories(vacia.path() / "bin");
    WorkFolderScope sinContenido(vacia.path() / "bin");
    cargarRecursosTiza();
    EXPECT_TRUE(recursosTiza().getTextureStages().empty());
    EXPECT_TRUE(capturarPoligonos([&] { grafico.drawChalkMarks(nullptr); }).empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(BandejaBolas, PocketedBallsLineUpBesideTheTableTurnedAQuarterAboutY) {
    RackBolas juego;
    juego.balls.assign(7, Bola(kRadio));
    for (std::size_t i = 0; i < juego.balls.size(); ++i) juego.balls[i].number = static_cast<std::int32_t>(i);
    juego.balls[1].pocketed = true;
    juego.balls[2].pocketed = true;
    juego.balls[2].present = false;  // not in this game: no tray
    juego.balls[3].offTable = true;
    juego.balls[3].position = {9.0, 9.0, 9.0};
    juego.balls[5].pocketed = true;
    juego.balls[6].pocketed = true;
    juego.balls[6].radius = 0.026;
    const Bola original = juego.balls[1];

    const double ancho = 1.0, largo = 2.0, altura = 0.04;
    const double paso = 2.0 * kRadio + 0.015;
    const auto bandeja = bandejaBolas(juego, 3, ancho, largo, altura);
    struct Esperado {
        std::size_t indice;
        Vector3d posicion;
    };
    const std::vector<Esperado> esperados = {
        {1, {0.635, 7 * paso + 0.5, 0.07}},
        {3, {9.0, 9.0, 9.0}},  // the held ball keeps its place but counts
        {5, {0.635, 5 * paso + 0.5, 0.07}},
        {6, {0.635, 4 * (2 * 0.026 + 0.015) + 0.5, 0.07}},
    };
    ASSERT_EQ(bandeja.size(), esperados.size());
    for (std::size_t k = 0; k < esperados.size(); ++k) {
        const Bola& b = bandeja[k].bola;
        EXPECT_EQ(bandeja[k].indice, esperados[k].indice);
        EXPECT_NEAR(b.position.x, esperados[k].posicion.x, 1e-12) << k;
        EXPECT_NEAR(b.position.y, esperados[k].posicion.y, 1e-12) << k;
        EXPECT_NEAR(b.position.z, esperados[k].posicion.z, 1e-12) << k;
        esperarCuaternion(b.orientation, kCuartoY, "tray orientation");
        EXPECT_TRUE(b.estaEnJuego()) << "the copy is drawable";
    }
    // The match's balls are left as they were.
    EXPECT_TRUE(juego.balls[1].pocketed);
    EXPECT_EQ(juego.balls[1].position.y, original.position.y);
    EXPECT_EQ(juego.balls[1].orientation, original.orientation);

    // Nothing pocketed: an empty tray.
    RackBolas enMesa;
    enMesa.balls.assign(3, Bola(kRadio));
    EXPECT_TRUE(bandejaBolas(enMesa, -1, ancho, largo, altura).empty());
}

}  // namespace
