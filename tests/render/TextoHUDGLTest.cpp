// The rules' head-up texts drawn for real under Mesa: the factory's timed text in Noto Sans
// Display Bold, its fade, its measures, fonts and sizes that cannot be used; and a frame of the
// "Snooker Drills 1" set with the shipped snooker ball set read back: the points centred on
// "000" below the top of the screen in their colour, and the called ball's icon in its colour.
#include "render/TextoHUDGL.h"

#include "physics/RackBolas.h"
#include "render/DibujanteReglasGL.h"
#include "render/GameRulesHUDPoolBalls.h"
#include "render/CapturaFeedback.h"
#include "render/TextoTemporal.h"
#include "rules/ReglasDrills.h"
#include "rules/ReglasSnookerBaseDrill.h"
#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using cuevora::test::contentDir;
using cuevora::test::Rgba8;

constexpr const char* kBold = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Bold.ttf";

// The lit area of a region of the target: its bounds and its brightest red.
struct Luz {
    int izquierda = 1 << 30, derecha = -1, abajo = 1 << 30, arriba = -1;
    int maximo = 0;
    int pixeles = 0;
};

class TextoHUDGLTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {640, 360}; }
    void SetUp() override {
        GlTest::SetUp();
        cuevora::test::proyeccionPixeles(gl->width(), gl->height());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The blending of the renderer's 2D pass.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        uninstallTextoHUD();
        uninstallIconosHUD();
        ReglasBillar::setDibujante(nullptr);
        GameRulesHUDPoolBalls::releaseSharedNumberText();
        GlTest::TearDown();
    }
    // Pixels of (x, y, w, h) whose red is above `umbral`.
    Luz luz(int x, int y, int w, int h, int umbral = 40) const {
        gl->bindTarget();
        const std::vector<std::uint8_t> p = gl->readPixels(x, y, w, h);
        Luz l;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int r = p[static_cast<std::size_t>((j * w + i) * 4)];
                l.maximo = std::max(l.maximo, r);
                if (r <= umbral) continue;
                ++l.pixeles;
                l.izquierda = std::min(l.izquierda, x + i);
                l.derecha = std::max(l.derecha, x + i);
                l.abajo = std::min(l.abajo, y + j);
                l.arriba = std::max(l.arriba, y + j);
            }
        return l;
    }
    static TextoHUD::Formato formato(float puntos, const std::string& fuente = kBold) {
        TextoHUD::Formato f;
        f.fuente = fuente;
        f.puntos = puntos;
        f.fadeIn = 250;
        f.fadeOut = 200;
        f.color = {1.0f, 1.0f, 1.0f, 1.0f};
        f.x = 100.0f;
        f.y = 100.0f;
        return f;
    }

    cuevora::test::WorkFolderScope carpeta{contentDir() / "bin"};
    RelojFalso reloj{5000};
};

TEST_F(TextoHUDGLTest, TheFactorysTextFadesInAndIsDrawnInItsFontAndColour) {
    installTextoHUD();
    std::unique_ptr<TextoHUD> t = crearTextoHUD(formato(35.0f));
    ASSERT_NE(t, nullptr);
    auto* gltext = dynamic_cast<TextoHUDGL*>(t.get());
    ASSERT_NE(gltext, nullptr);
    EXPECT_EQ(gltext->puntos(), 35u);
    EXPECT_EQ(gltext->texto().fade().fadeIn, 250u);
    EXPECT_EQ(gltext->texto().fade().fadeOut, 200u);
    // Hidden until shown.
    EXPECT_FALSE(t->visible());
    const float ancho88 = t->ancho("88");
    EXPECT_GT(ancho88, 20.0f);
    EXPECT_GT(t->ancho("000"), ancho88);
    EXPECT_FLOAT_EQ(t->ancho(""), 0.0f);

    t->setTexto("88");
    t->mostrar();
    ASSERT_TRUE(t->visible());
    t->dibujar(-0.000195f);  // at the start of its fade-in: transparent
    EXPECT_EQ(luz(90, 90, 120, 60).pixeles, 0);
    reloj.avanzar(300);
    t->mostrar();  // shown again every frame: no second fade-in
    t->dibujar(-0.000195f);
    const Luz l = luz(90, 90, 120, 60);
    EXPECT_GT(l.maximo, 240);
    // From its left edge, on the baseline, as wide as "88" measures.
    EXPECT_NEAR(l.izquierda, 100, 4);
    EXPECT_NEAR(l.abajo, 100, 2);
    EXPECT_NEAR(l.derecha - l.izquierda + 1, ancho88, 4);
    EXPECT_GT(l.arriba - l.abajo, 20);
    // The model-view matrix is given back.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
}

TEST_F(TextoHUDGLTest, FontsAndSizesThatCannotBeUsedGiveATextThatDrawsNothing) {
    const struct {
        const char* nombre;
        TextoHUD::Formato f;
    } casos[] = {
            {"size 0", formato(0.0f)},
            {"size below one point", formato(0.9f)},
            {"negative size", formato(-35.0f)},
            {"NaN", formato(std::numeric_limits<float>::quiet_NaN())},
            {"infinite", formato(std::numeric_limits<float>::infinity())},
            {"4096 points", formato(4096.0f)},
            {"missing font", formato(35.0f, "../datafiles/fonts/NotoSansDisplay/Missing-Bold.ttf")},
            {"a picture as font", formato(35.0f, "..\\data\\gui/hud/balls/ball_nonumber.png")},
            {"no font named", formato(35.0f, "")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TextoHUDGL t(c.f);
        EXPECT_EQ(t.puntos(), 0u);
        EXPECT_FLOAT_EQ(t.ancho("000"), 0.0f);
        t.setTexto("88");
        t.mostrar();
        reloj.avanzar(300);
        t.dibujar(0.0f);
        EXPECT_EQ(luz(0, 0, 640, 360).pixeles, 0);
    }
    // Without the factory the rules get no text.
    uninstallTextoHUD();
    EXPECT_EQ(crearTextoHUD(formato(35.0f)), nullptr);
}

TEST_F(TextoHUDGLTest, ASnookerDrillFrameShowsThePointsAndTheCalledBallsIcon) {
    installTextoHUD();
    installIconosHUD();
    DibujanteReglasGL dibujante;
    ReglasBillar::setDibujante(&dibujante);
    const cuevora::test::ContenidoMesa& c = cuevora::test::contenidoSnooker();
    RackBolas bolas = c.bolas;
    ReglasDrillsSnooker set;
    set.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, c.mesa.ancho(), c.mesa.largo());
    // The renderer hands the rules the ball set's colours, sets the HUD scale and loads them.
    set.setMapaReglas(bolas.colours);
    set.escalaHUD = 1.0f;
    ASSERT_TRUE(set.cargarGfx(false, {}));
    auto* drill = dynamic_cast<ReglasSnookerBaseDrill*>(set.getReglasActivas());
    ASSERT_NE(drill, nullptr);
    ASSERT_NE(drill->textoPuntos(), nullptr);
    const float ancho000 = drill->textoPuntos()->ancho("000");
    const float ancho0 = drill->textoPuntos()->ancho("0");
    ASSERT_GT(ancho000, 0.0f);

    ASSERT_TRUE(set.nominarBola(3));
    set.dibujarOverlayReglas();  // the points fade in
    reloj.avanzar(300);
    glClear(GL_COLOR_BUFFER_BIT);
    set.dibujarOverlayReglas();

    // "0" from the left edge of a centred "000", its baseline 50 pixels below the top, in
    // (0.8, 0.8, 0.8) at alpha 0.65 over black.
    const float izquierda = (640.0f - ancho000) * 0.5f;
    const Luz l = luz(200, 280, 240, 80);
    ASSERT_GT(l.pixeles, 20);
    EXPECT_NEAR(l.izquierda, izquierda, 4.0f);
    EXPECT_NEAR(l.derecha - l.izquierda + 1, ancho0, 4.0f);
    EXPECT_NEAR(l.abajo, 360 - 50, 2);
    EXPECT_NEAR(l.maximo, 0.8 * 0.65 * 255.0, 12.0);

    // The red's icon at (8 + 16.8, H - 117), 16.8 to each side, tinted by the set's red.
    const std::array<float, 4> rojo = bolas.colours.at(3).front();
    gl->bindTarget();
    const Rgba8 p = gl->pixel(25, 360 - 117);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[static_cast<std::size_t>(k)] / 255.0, rojo[static_cast<std::size_t>(k)], 0.12) << "channel " << k;
    // Outside its square nothing is drawn.
    EXPECT_EQ(luz(45, 200, 40, 20).pixeles, 0);

    // With no ball called the points stay and the icon goes.
    glClear(GL_COLOR_BUFFER_BIT);
    drill->estado->bolaNominada = -1;
    set.dibujarOverlayReglas();
    EXPECT_GT(luz(200, 280, 240, 80).pixeles, 20);
    EXPECT_EQ(luz(0, 220, 60, 50, 10).pixeles, 0);
    ASSERT_TRUE(set.descargarGfx());
}

}  // namespace
