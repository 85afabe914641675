// The rules' head-up ball icons drawn for real under Mesa: the numbered strip icons and their
// shared ball-number text, the unnumbered icons, a missing picture, and the existing rule sets
// (eight-ball, blackball and snooker with the shipped ball sets) drawn through the renderer's
// drawing interface with the pixels read back.
#include "render/DibujanteReglasGL.h"
#include "render/GameRulesHUDPoolBalls.h"
#include "render/ReceptorOverlaySnooker.h"

#include "physics/RackBolas.h"
#include "render/CapturaFeedback.h"
#include "render/TextGL.h"
#include "rules/Reglas8Ball.h"
#include "rules/ReglasBlackball.h"
#include "rules/ReglasSnooker.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using cuevora::test::contentDir;
using cuevora::test::Rgba8;

class IconosBola : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {640, 360}; }
    void SetUp() override {
        GlTest::SetUp();
        cuevora::test::proyeccionPixeles(gl->width(), gl->height());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The blending of the renderer's 2D pass.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        installIconosHUD();
        ReglasBillar::setDibujante(&dibujante);
    }
    void TearDown() override {
        ReglasBillar::setDibujante(nullptr);
        uninstallIconosHUD();
        // The shared number text's font belongs to this test's context.
        GameRulesHUDPoolBalls::releaseSharedNumberText();
        GlTest::TearDown();
    }
    Rgba8 px(float x, float y) const {
        gl->bindTarget();
        return gl->pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The pixel is `colour` x `factor` (0..1 components) within 0.1.
    static void parecido(const Rgba8& p, const std::array<float, 4>& colour, float factor) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[static_cast<std::size_t>(c)] / 255.0, colour[static_cast<std::size_t>(c)] * factor, 0.1)
                << "channel " << c;
    }

    cuevora::test::WorkFolderScope carpeta{contentDir() / "bin"};
    DibujanteReglasGL dibujante;
};

TEST_F(IconosBola, NumberFontFollowsTheScaleAndIsReusedAtTheSameSize) {
    GameRulesHUDPoolBalls a(1.0f);
    EXPECT_TRUE(a.solid.textured());
    EXPECT_TRUE(a.striped.textured());
    TextGL* texto = GameRulesHUDPoolBalls::sharedNumberText();
    ASSERT_NE(texto, nullptr);
    ASSERT_NE(texto->getFont(), nullptr);
    EXPECT_EQ(GameRulesHUDPoolBalls::sharedNumberSize(), 11u);
    // trunc(11 x 1.09) is still 11: the same text and font stay.
    GameRulesHUDPoolBalls b(1.09f);
    EXPECT_EQ(GameRulesHUDPoolBalls::sharedNumberText(), texto);
    GameRulesHUDPoolBalls c(2.0f);
    EXPECT_NE(GameRulesHUDPoolBalls::sharedNumberText(), texto);
    EXPECT_EQ(GameRulesHUDPoolBalls::sharedNumberSize(), 22u);
    // A scale of 0 or below gives no font; the icons still draw, the numbers do not.
    for (float escala : {0.0f, -1.0f, 0.05f}) {
        GameRulesHUDPoolBalls d(escala);
        EXPECT_EQ(GameRulesHUDPoolBalls::sharedNumberSize(), 0u);
        ASSERT_NE(GameRulesHUDPoolBalls::sharedNumberText(), nullptr);
        EXPECT_EQ(GameRulesHUDPoolBalls::sharedNumberText()->getFont(), nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        d.dibujarBola(3, 100.0f, 100.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.85f}, 20.0f);
    }
    parecido(px(100.0f + 11.0f, 100.0f), {1.0f, 0.0f, 0.0f, 1.0f}, 0.85f);
}

TEST_F(IconosBola, SolidStripedAndUnnumberedPicturesTintedByTheirColour) {
    GameRulesHUDPoolBalls tira(1.0f);
    IconosBolaLisa lisa;
    const float h = 40.0f;
    const std::array<float, 4> rojo{1.0f, 0.0f, 0.0f, 1.0f}, verde{0.0f, 1.0f, 0.0f, 1.0f}, azul{0.0f, 0.0f, 1.0f, 1.0f};
    tira.dibujarBola(3, 100.0f, 100.0f, 0.0f, rojo, h);
    tira.dibujarBola(11, 250.0f, 100.0f, 0.0f, verde, h);
    tira.dibujarBola(5, 400.0f, 100.0f, 0.0f, {0.0f, 0.0f, 1.0f, 0.1f}, h);
    lisa.dibujarBola(7, 550.0f, 100.0f, 0.0f, azul, h);
    lisa.dibujarBola(7, 550.0f, 250.0f, 0.0f, {1.0f, 1.0f, 0.0f, 0.5f}, h);

    // Solid: tinted beside the number disc, white inside it above the digit.
    parecido(px(100.0f + 0.55f * h, 100.0f), rojo, 1.0f);
    parecido(px(100.0f, 100.0f + 0.4f * h), {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
    // Striped: the band beside the disc is tinted, the cap above it white.
    parecido(px(250.0f + 0.55f * h, 100.0f), verde, 1.0f);
    const Rgba8 tapa = px(250.0f, 100.0f + 0.62f * h);
    EXPECT_GT(tapa[0], 180);
    EXPECT_GT(tapa[2], 180);
    // A ball down: its colour at alpha 0.1.
    parecido(px(400.0f + 0.55f * h, 100.0f), {0.0f, 0.0f, 1.0f, 1.0f}, 0.1f);
    // Unnumbered: tinted all over, at the colour's alpha.
    parecido(px(550.0f, 100.0f), azul, 1.0f);
    parecido(px(550.0f, 250.0f), {1.0f, 1.0f, 0.0f, 1.0f}, 0.5f);
    // Outside the round outline nothing is drawn.
    parecido(px(550.0f + 0.95f * h, 100.0f + 0.95f * h), {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
}

TEST_F(IconosBola, NumbersAreCentredDarkAndFadedForBallsDown) {
    GameRulesHUDPoolBalls tira(2.0f);
    TextGL* texto = GameRulesHUDPoolBalls::sharedNumberText();
    ASSERT_NE(texto, nullptr);
    struct Caso {
        std::int32_t bola;
        float alfa, alfaNumero, corrimiento;
    } casos[] = {{1, 0.85f, 0.9f, 0.2f}, {7, 0.85f, 0.9f, 0.0f}, {12, 0.1f, 0.3f, 0.0f}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bola);
        tira.dibujarBola(c.bola, 300.0f, 180.0f, 0.0f, {0.5f, 0.5f, 0.5f, c.alfa}, 28.0f);
        const TextDimensions d = texto->getDimensions();
        EXPECT_EQ(texto->getText(), std::to_string(c.bola));
        EXPECT_FLOAT_EQ(texto->state[TextGL::kX], 300.0f - d[0] / 2.0f - c.corrimiento * d[0]);
        EXPECT_FLOAT_EQ(texto->state[TextGL::kY], 180.0f - d[1] / 2.0f);
        EXPECT_FLOAT_EQ(texto->state[TextGL::kRed], 0.15f);
        EXPECT_FLOAT_EQ(texto->state[TextGL::kAlpha], c.alfaNumero);
    }
    // The digits darken the white disc at the centre.
    glClear(GL_COLOR_BUFFER_BIT);
    tira.dibujarBola(8, 300.0f, 180.0f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}, 28.0f);
    int oscuros = 0;
    const std::vector<std::uint8_t> disco = gl->readPixels(290, 170, 20, 20);
    for (std::size_t i = 0; i < disco.size(); i += 4)
        if (disco[i] < 128 && disco[i + 1] < 128) ++oscuros;
    EXPECT_GT(oscuros, 5);
}

TEST_F(IconosBola, AMissingPictureDrawsTheIconUntexturedInItsColour) {
    MaterialBolaHUD material("..\\data\\gui/hud/balls/missing_ball.png");
    EXPECT_FALSE(material.textured());
    material.draw(100.0f, 100.0f, 0.0f, {0.0f, 1.0f, 0.0f, 1.0f}, 20.0f);
    // A square, to its corners.
    parecido(px(100.0f + 18.0f, 100.0f + 18.0f), {0.0f, 1.0f, 0.0f, 1.0f}, 1.0f);
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
}

// The shipped pool set's colours: each ball's first colour.
std::array<float, 4> primerColor(const RackBolas& juego, int bola) { return juego.colours.at(bola).front(); }

TEST_F(IconosBola, EightBallAndBlackballStripsWithTheShippedPoolSet) {
    RackBolas juego("..\\data\\ballsets\\pool_classic\\pool_classic.bst");
    ASSERT_EQ(juego.balls.size(), 16u);
    juego.balls[3].pocketed = true;
    juego.balls[12].offTable = true;

    // At scale 1.2 the sixteen slots just fit the 640 pixels.
    Reglas8Ball ocho("8 Ball", "pool", true);
    ocho.escalaHUD = 1.2f;
    ocho.hudMargen = 4.0f;
    ocho.hudAncho = 640.0f;
    ocho.setMapaReglas(juego.colours);
    ocho.cargarGfx(false, {});
    ocho.setContextoGrafico(&juego);
    ocho.dibujarOverlayReglas();
    const auto tira = ocho.tiraHUD(640.0f, 360.0f);
    ASSERT_EQ(tira.iconos.size(), 15u);
    for (const auto& i : tira.iconos) {
        SCOPED_TRACE(i.bola);
        const bool abajo = i.bola == 3 || i.bola == 12;
        // Beside the number disc the ball's colour shows (faded for balls down); above it the
        // solids keep their colour and the stripes show their white cap.
        parecido(px(i.x + 0.58f * i.mitad, i.y), primerColor(juego, i.bola), abajo ? 0.1f : 0.85f);
        if (!abajo) {
            const Rgba8 arriba = px(i.x, i.y + 0.75f * i.mitad);
            if (i.bola > 8) {
                EXPECT_GT(std::min({arriba[0], arriba[1], arriba[2]}), 120);
            } else {
                parecido(arriba, primerColor(juego, i.bola), 0.85f * 0.83f);
            }
        }
    }
    ocho.descargarGfx();

    glClear(GL_COLOR_BUFFER_BIT);
    ReglasBlackball blackball;
    blackball.escalaHUD = 1.2f;
    blackball.hudMargen = 4.0f;
    blackball.hudAncho = 640.0f;
    blackball.setMapaReglas(juego.colours);
    blackball.cargarGfx(false, {});
    blackball.setContextoGrafico(&juego);
    blackball.dibujarOverlayReglas();
    const auto o = blackball.overlay(640.0f, 360.0f);
    ASSERT_EQ(o.iconos.size(), 15u);
    for (const auto& i : o.iconos) {
        SCOPED_TRACE(i.bola);
        // No number: the centre takes the ball's colour too.
        parecido(px(i.x, i.y), primerColor(juego, i.bola), i.color[3]);
    }
    blackball.descargarGfx();
}

TEST_F(IconosBola, SnookerBreakOfTwoRedsShowsTheRedIconItsCountAndTheDifference) {
    RackBolas juego("..\\data\\ballsets\\snooker_championship\\snooker_championship.bst");
    ReglasSnooker reglas;
    reglas.cambiarEscalaHUD(2.0f);
    reglas.setMapaReglas(juego.colours);
    auto& e = reglas.estadoSnooker();
    e.jugador = 0;
    e.bolasTacada[0] = {2, 0, 0, 0, 0, 0, 0};
    ReceptorOverlaySnooker receptor;
    receptor.instalarEn(reglas);
    reglas.dibujarOverlayReglas();
    EXPECT_EQ(receptor.textSize, 26);

    const OverlaySnooker o = reglas.calcularOverlay(reglas.getLimiteHUD() + reglas.hudMargen);
    ASSERT_EQ(o.iconos.size(), 1u);
    const auto& rojo = o.iconos[0];
    EXPECT_EQ(rojo.cuenta, "2");
    // The red beside the count, and the light count over it.
    parecido(px(rojo.x + 0.75f * rojo.mitad, rojo.y), primerColor(juego, 1), 0.85f);
    int claros = 0;
    const std::vector<std::uint8_t> centro =
        gl->readPixels(static_cast<int>(rojo.x) - 8, static_cast<int>(rojo.y) - 10, 16, 20);
    for (std::size_t i = 0; i < centro.size(); i += 4)
        if (centro[i + 1] > 150 && centro[i + 2] > 150) ++claros;
    EXPECT_GT(claros, 5);
    // "Difference: ..." is written to the right of its start.
    ASSERT_FALSE(o.textos.empty());
    EXPECT_EQ(o.textos[0].texto.rfind("Difference: ", 0), 0u);
    int texto = 0;
    const std::vector<std::uint8_t> linea =
        gl->readPixels(static_cast<int>(o.textos[0].x), static_cast<int>(o.textos[0].y), 150, 26);
    for (std::size_t i = 0; i < linea.size(); i += 4)
        if (linea[i] > 120) ++texto;
    EXPECT_GT(texto, 40);
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ((std::array<float, 4>{colour[0], colour[1], colour[2], colour[3]}),
              (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    reglas.setSumideroOverlay({});
}

}  // namespace
