// The match loading screen and the welcome screen on real CEGUI in a headless GL context: fades,
// quality levels, the shader's values, the status line, the tip's draw, fade and slide, the
// background at the picture's aspect (pixels read back), the cursor, the tip fonts by language;
// the welcome picture's size and place, the partners' texts, the notice line's year.
#include <CEGUI/CEGUI.h>
#include <FreeImage.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "app/Vista.h"
#include "foundation/FontSelector.h"
#include "foundation/LanguageFiles.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "scene/RenderQuality.h"
#include "scene/TextureStage.h"
#include "screens/PantallaCargandoPartido.h"
#include "screens/PantallaWelcome.h"
#include "support/RelojFalso.h"
#include "support/RendererVacio.h"

namespace {

namespace fs = std::filesystem;

// The colour the frames are cleared to.
const cuevora::test::Rgba8 GRIS{128, 128, 128, 255};

// Gives the screens their window size through the renderer held by `vista`. The default of 320 ×
// 240 is the size the pixel checks count on.
class RendererTamano : public cuevora::test::RendererVacio {
public:
    void getGraphicsConfig(GraphicsConfig& config) override {
        // The whole structure is reset first, so values the caller left in it cannot mix with the
        // size given here.
        config = GraphicsConfig{};
        config.current.width = ancho;
        config.current.height = alto;
    }
    int ancho = 320;
    int alto = 240;
};

// A PNG of `ancho` × `alto` whose colour at (x, y) from the top left is `color(x, y)`.
void escribirPng(const fs::path& archivo, int ancho, int alto, const std::function<std::array<std::uint8_t, 3>(int, int)>& color);

// Owns both screens and what they are built on. A test creates the screen it needs, moves time
// with its own RelojFalso, and reads the result from CEGUI windows, shader values or pixels.
class PantallasCargaTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        // The language is a global that decides which tips file is read, so each test starts from
        // English whatever ran before it.
        currentLanguage = "en";
        registrarTiposPropios();
        vista.renderer = &renderer;
    }
    void TearDown() override {
        // The screens are released while the GUI and the OpenGL context of GuiPrueba still exist,
        // because they hold windows and shader programs.
        carga.reset();
        bienvenida.reset();
        // The draw is a static function that tests replace with fixed numbers; restoring the
        // random one keeps a fixed draw from reaching the next test.
        PantallaCargandoPartido::sorteoConsejo = [] { return std::rand(); };
        GuiPrueba::TearDown();
    }
    // Shows `p` and runs its frames until `ms` after the show.
    void mostrarDurante(PantallaGUIAnimada& p, RelojFalso& reloj, int ms) {
        p.show(nullptr);
        // The clock jumps in one step and a single frame follows, so that frame sees all of `ms`
        // as elapsed.
        reloj.avanzar(ms);
        p.update();
    }
    float uniforme(const char* nombre) {
        const GLuint programa = static_cast<GLuint>(carga->frameMaterial.program.getId());
        // Starting at -1 makes a missing uniform visible: for a name the program lacks, OpenGL
        // writes nothing and the function returns -1, which none of the expected values equals.
        GLfloat valor = -1;
        glGetUniformfv(programa, glGetUniformLocation(programa, nombre), &valor);
        return valor;
    }
    // Clears the target and runs one frame of `p` (its own OpenGL drawing only).
    void cuadro(PantallaGUIAnimada& p) {
        // Half intensity reads back as 128, the value of GRIS, so a pixel the screen did not paint
        // can be recognised.
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        p.update();
        glFinish();
    }

    // Members are destroyed in reverse order, so the renderer and the view declared here outlive
    // the screens that hold pointers to them.
    RendererTamano renderer;
    Vista vista;
    std::unique_ptr<PantallaCargandoPartido> carga;
    std::unique_ptr<PantallaWelcome> bienvenida;
    cuevora::test::TempDir dir;
};

// ---- the loading screen -------------------------------------------------------------------

TEST_F(PantallasCargaTest, LoadingScreenFadesSetsQualityAndTheShaderValuesAndShowsTheStatus) {
    carga = std::make_unique<PantallaCargandoPartido>(&vista, nullptr);
    EXPECT_EQ(carga->fadeOutMs, 300u);
    EXPECT_EQ(carga->fadeInMs, 400u);
    ASSERT_NE(carga->frameMaterial.program.getId(), 0);
    EXPECT_FLOAT_EQ(uniforme("PORCEN_FALLOFF"), 0.1f);
    EXPECT_FLOAT_EQ(uniforme("osq"), 0.0f);

    // Starting from zero everywhere proves that each value checked below was set by
    // setBackgroundImage, not left from the defaults.
    renderQuality() = RenderQuality{.shaderQuality = 0, .textureQuality = 0, .maxLights = 0, .maxLightsPerObject = 0,
                                    .shadowTextureQuality = 0, .reflectionTextureQuality = 0, .anisotropy = 0};
    // A file that does not exist raises no error: the quality levels are still set, and the
    // material simply has no texture stage.
    carga->setBackgroundImage((dir.path() / "missing.png").string());
    const RenderQuality& q = renderQuality();
    EXPECT_EQ((std::vector<int>{q.shaderQuality, q.textureQuality, q.maxLights, q.maxLightsPerObject,
                                q.shadowTextureQuality, q.reflectionTextureQuality, q.anisotropy}),
              (std::vector<int>{4, 4, 8, 4, 4, 4, 4}));
    EXPECT_TRUE(carga->frameMaterial.getTextureStages().empty());

    // Without a picture the background is black.
    RelojFalso reloj(10000);
    // One second is well past the fade-in of 400 ms, so the background is opaque and none of the
    // grey it is drawn over shows through.
    mostrarDurante(*carga, reloj, 1000);
    cuadro(*carga);
    EXPECT_EQ(pixelArriba(ANCHO / 2, ALTO / 2), (cuevora::test::Rgba8{0, 0, 0, 255}));

    // The renderer's text (with its "...") and the progress, which the shader gets each frame.
    carga->setProgress("Loading the table...", 40.0f);
    EXPECT_EQ(cegui07::getText(carga->statusText), "Loading the table...");
    escribirPng(dir.path() / "fondo.png", 8, 8, [](int, int) { return std::array<std::uint8_t, 3>{200, 200, 200}; });
    carga->setBackgroundImage((dir.path() / "fondo.png").string());
    // One stage is expected after the failed load and this one, so the missing picture left
    // nothing behind in the material.
    ASSERT_EQ(carga->frameMaterial.getTextureStages().size(), 1u);
    cuadro(*carga);
    // The percentage is divided by 100, so 40 becomes 0.4. A frame has to run between setProgress
    // and this read, because the shader gets the value while drawing.
    EXPECT_FLOAT_EQ(uniforme("perc"), 0.4f);
    carga->setProgress("Ready...", 100.0f);
    cuadro(*carga);
    EXPECT_FLOAT_EQ(uniforme("perc"), 1.0f);
}

TEST_F(PantallasCargaTest, TheTipIsDrawnInPairsFadesInAndSlidesLeftByScreenSize) {
    carga = std::make_unique<PantallaCargandoPartido>(&vista, nullptr);  // the ten English tips
    // Titles have even numbers and each body follows its title. The draw is rounded down to the
    // title, so 7 gives texts 6 and 7, and 4 gives 4 and 5.
    for (const auto& [r, titulo, cuerpo] : {std::tuple{7, 6, 7}, std::tuple{4, 4, 5}}) {
        // The lambda is stored in a static function that outlives this turn of the loop, so it
        // takes its own copy of the number.
        PantallaCargandoPartido::sorteoConsejo = [r = r] { return r; };
        carga->onShow(nullptr);
        EXPECT_EQ(cegui07::getText(carga->tipTitle), carga->tips.getText(titulo)) << r;
        EXPECT_EQ(cegui07::getText(carga->tipBody), carga->tips.getText(cuerpo)) << r;
    }

    // `margen` is the tip's left offset before it slides, and `abajo` its distance from the bottom
    // edge, both in pixels.
    struct Caso {
        int ancho, alto;
        float margen, abajo;
    };
    // The last two sizes expect the same margins, so the margins stop growing by 1300 × 756.
    for (const Caso& c : {Caso{780, 560, 50, 65}, Caso{1300, 756, 150, 75}, Caso{2000, 1200, 150, 75}}) {
        carga->resize(c.ancho, c.alto);
        carga->onFrame(0.0f);  // the fade-in begins
        EXPECT_EQ(carga->tipTitle->getAlpha(), 0.0f);
        EXPECT_EQ(carga->tipBody->getAlpha(), 0.0f);
        EXPECT_FLOAT_EQ(carga->tipBody->getPosition().d_x.d_offset, c.margen) << c.ancho;
        // The argument counts time in fade-ins of 400 ms, so 1350 / 400 = 3.375 stands for 1.35
        // seconds, by which time both the fade and the slide have finished.
        carga->onFrame(1350.0f / 400.0f);  // 1.35 s later
        EXPECT_FLOAT_EQ(carga->tipTitle->getAlpha(), 1.0f);
        EXPECT_FLOAT_EQ(carga->tipBody->getAlpha(), 1.0f);
        // The slide covers 15 pixels to the left, from 50 to 35 on the small screen and from 150
        // to 135 on the others.
        EXPECT_FLOAT_EQ(carga->tipBody->getPosition().d_x.d_offset, c.margen - 15) << c.ancho;
        EXPECT_FLOAT_EQ(carga->tipTitle->getPosition().d_x.d_offset, c.margen - 15) << c.ancho;
        EXPECT_FLOAT_EQ(carga->tipBody->getPosition().d_y.d_offset, -c.abajo) << c.alto;
        // The title sits 10 pixels above the body, whatever the body's height. With a body 40 high
        // and 65 below it, the offset is -65 - 40 - 10 = -115.
        EXPECT_FLOAT_EQ(carga->tipTitle->getPosition().d_y.d_offset,
                        -c.abajo - carga->tipBody->getPixelSize().d_height - 10) << c.alto;
    }
}

TEST_F(PantallasCargaTest, TheBackgroundCoversTheScreenAtThePicturesAspect) {
    // Four bands across the picture's long side: only the middle two show on the screen.
    const std::array<std::array<std::uint8_t, 3>, 4> bandas{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};
    // Each band is 16 pixels deep, so y / 16 gives its index from 0 to 3, from red at the top to
    // yellow at the bottom.
    escribirPng(dir.path() / "alto.png", 16, 64, [&](int, int y) { return bandas[static_cast<std::size_t>(y / 16)]; });
    escribirPng(dir.path() / "ancho.png", 64, 16, [&](int x, int) { return bandas[static_cast<std::size_t>(x / 16)]; });
    carga = std::make_unique<PantallaCargandoPartido>(&vista, nullptr);
    carga->setProgress("", 100.0f);  // the picture fully shown
    RelojFalso reloj(10000);

    // A portrait picture on the landscape screen: full width, cut at the top and bottom.
    carga->setBackgroundImage((dir.path() / "alto.png").string());
    mostrarDurante(*carga, reloj, 1000);
    cuadro(*carga);
    // At 320 wide the picture is 1280 high with bands of 320. Centred, the screen shows rows 520
    // to 760, which start in the green band and pass into the blue one at 640.
    EXPECT_EQ(pixelArriba(2, 2), (cuevora::test::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(pixelArriba(ANCHO - 3, 2), (cuevora::test::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(pixelArriba(2, ALTO - 3), (cuevora::test::Rgba8{0, 0, 255, 255}));

    // A landscape picture on a narrower screen: full height, cut at the sides.
    carga->setBackgroundImage((dir.path() / "ancho.png").string());
    cuadro(*carga);
    // At 240 high the picture is 960 wide with bands of 240. The screen shows columns 320 to 640,
    // so green lies on the left and blue begins at 480.
    EXPECT_EQ(pixelArriba(2, 2), (cuevora::test::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(pixelArriba(2, ALTO - 3), (cuevora::test::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(pixelArriba(ANCHO - 3, ALTO - 3), (cuevora::test::Rgba8{0, 0, 255, 255}));

    // Extreme aspects keep finite sizes.
    for (const float k : {4000.0f, 1.0f / 4000.0f, 0.0f}) {
        // An aspect of 0 is included because a size found by dividing by it would be infinite. The
        // exact size is not fixed here, only that it is finite.
        const auto [w, h] = loadingQuadSize(1280, 720, k);
        EXPECT_TRUE(std::isfinite(w) && std::isfinite(h)) << k;
    }
}

TEST_F(PantallasCargaTest, TheCursorHidesWhileTheLoadingScreenIsShown) {
    carga = std::make_unique<PantallaCargandoPartido>(&vista, nullptr);
    RelojFalso reloj(10000);
    cegui07::setMouseCursorVisible(true);
    carga->show(nullptr);
    EXPECT_FALSE(cegui07::isMouseCursorVisible());
    // Showing the cursor again by hand proves that each frame hides it, not only the call to
    // show().
    cegui07::setMouseCursorVisible(true);
    reloj.avanzar(100);
    carga->update();
    EXPECT_FALSE(cegui07::isMouseCursorVisible());
    carga->hide();
    // The fade-out lasts 300 ms: at 150 the screen is still visible and keeps the cursor hidden,
    // and at 150 + 200 = 350 it is gone and gives the cursor back.
    reloj.avanzar(150);
    carga->update();  // still fading out
    EXPECT_FALSE(cegui07::isMouseCursorVisible());
    reloj.avanzar(200);
    carga->update();
    EXPECT_FALSE(carga->isOnScreen());
    EXPECT_TRUE(cegui07::isMouseCursorVisible());
}

TEST_F(PantallasCargaTest, MissingOrEmptyTipsFailOrKeepTheTexts) {
    // An installation of the test's own: its tips folder empty, then with an empty dictionary.
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "lang" / "tips");
    // The installation is found from the working folder, with `lang` beside `bin`, so changing
    // into the temporary `bin` hides the real tips. The scope object restores the folder when the
    // test ends.
    cuevora::test::WorkFolderScope aqui(dir.path() / "bin");
    try {
        PantallaCargandoPartido sinConsejos(&vista, nullptr);
        FAIL() << "no error without a tips file";
    } catch (const std::runtime_error& error) {
        // rfind from position 0 tests for a prefix; the rest of the message varies with the
        // temporary folder.
        EXPECT_EQ(std::string(error.what()).rfind("Language file required not found in ", 0), 0u) << error.what();
    }
    // An empty dictionary is still a valid file, so the constructor succeeds this time and only
    // the texts are missing.
    std::ofstream(dir.path() / "lang" / "tips" / "en.lng") << "{}";
    carga = std::make_unique<PantallaCargandoPartido>(&vista, nullptr);
    PantallaCargandoPartido::sorteoConsejo = [] { return 3; };
    carga->onShow(nullptr);
    // There is no tip to draw, so onShow leaves both windows with the text they already had
    // instead of blanking them.
    EXPECT_EQ(cegui07::getText(carga->tipTitle), "txtAdviceTitle");
    EXPECT_EQ(cegui07::getText(carga->tipBody), "txtAdviceBody");
}

TEST(AdviceFonts, EachLanguageGetsItsTipFonts) {
    FontSelector selector;
    // The loader does nothing, so the test checks only the choice of names and needs neither font
    // files nor a GUI.
    registerAdviceFonts(selector, [](const std::string&, const std::string&) {});
    const std::map<std::string, std::pair<std::string, std::string>> esperado = {
        {"ru", {"notosansdisplay_regular_25", "notosansdisplay_regular_12"}},
        {"zh-hk", {"notosanstc_regular_22", "notosanstc_regular_12"}},
        {"ja", {"notosanscjk_regular_22", "notosanscjk_regular_12"}},
        {"ko", {"notosanscjk_regular_22", "notosanscjk_regular_12"}},
        {"zh-cn", {"notosanscjk_regular_22", "notosanscjk_regular_12"}},
        {"en", {"advice_title", "advice_body"}},
        {"es", {"advice_title", "advice_body"}},
    };
    for (const auto& [idioma, fuentes] : esperado) {
        // The aliases look at the language when a font is asked for, not when they are registered,
        // so one selector serves the whole loop.
        currentLanguage = idioma;
        EXPECT_EQ(selector.getFont("advice_title"), fuentes.first) << idioma;
        EXPECT_EQ(selector.getFont("advice_body"), fuentes.second) << idioma;
    }
    // The global goes back to English, since this test has no fixture to restore it.
    currentLanguage = "en";
}

// ---- the welcome screen -------------------------------------------------------------------

TEST(WelcomeLayout, ThePictureLeavesRoomForTheTextsAndThePartnersNarrowOnWideScreens) {
    // The texts take 150 pixels: 1080 - 150 = 930 high, and 930 × 16 / 9 = 1653.3 wide, which
    // still fits into 1920.
    const WelcomePicture p = welcomePicture(1920, 1080, 16, 9);
    EXPECT_FLOAT_EQ(p.height, 930);
    EXPECT_NEAR(p.width, 1653.3f, 0.1f);
    EXPECT_FLOAT_EQ(p.raise, 100);
    // At 930 high this picture would be about 3307 wide, so the width decides instead: 1920 × 9 /
    // 32 = 540. That already leaves room for the texts, and the picture is not raised.
    const WelcomePicture ancho = welcomePicture(1920, 1080, 32, 9);  // full width
    EXPECT_FLOAT_EQ(ancho.width, 1920);
    EXPECT_FLOAT_EQ(ancho.height, 540);
    EXPECT_FLOAT_EQ(ancho.raise, 0);
    const WelcomePicture extremo = welcomePicture(1920, 1080, 1, 4000);
    EXPECT_TRUE(std::isfinite(extremo.width) && std::isfinite(extremo.height));
    // A picture without a size must give a width of 0, since the ratio 0 / 0 is not a number.
    EXPECT_FLOAT_EQ(welcomePicture(1920, 1080, 0, 0).width, 0);

    // The share is 0.85 up to 784 pixels and 0.62 from 1000 on, with a straight line between: 892
    // is the midpoint, so (0.85 + 0.62) / 2 = 0.735.
    for (const auto& [ancho, f] : {std::pair{640.0f, 0.85f}, std::pair{784.0f, 0.85f}, std::pair{892.0f, 0.735f},
                                   std::pair{1000.0f, 0.62f}, std::pair{1920.0f, 0.62f}})
        EXPECT_NEAR(welcomePartnersWidth(ancho), f, 1e-5f) << ancho;
}

TEST_F(PantallasCargaTest, WelcomeScreenDrawsThePictureAboveItsTextsAtTheScreensAlpha) {
    // The aliases come before the screen, because its texts contain the font names they resolve
    // to.
    registerFontAliases(FontSelector::instance(), &ensureCeguiFont);
    bienvenida = std::make_unique<PantallaWelcome>(&vista, nullptr);
    EXPECT_EQ(bienvenida->fadeInMs, 400u);
    EXPECT_EQ(bienvenida->fadeOutMs, 400u);

    // The notice line with this year; the partners' texts with the fonts of their aliases.
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    EXPECT_NE(cegui07::getText(bienvenida->noticeLine).find(std::to_string(local.tm_year + 1900)), std::string::npos);
    EXPECT_EQ(cegui07::getText(bienvenida->partnersNotice).rfind(
                  "[font='" + FontSelector::instance().getFont("SuiGeneris_8") + "']", 0), 0u);
    EXPECT_EQ(cegui07::getText(bienvenida->partnersHeading),
              "[font='" + FontSelector::instance().getFont("SuiGeneris_12") + "']Official partners");
    EXPECT_FLOAT_EQ(bienvenida->partnersNotice->getSize().d_width.d_scale, 0.85f);  // 320 wide
    bienvenida->resize(1200, 800);
    EXPECT_FLOAT_EQ(bienvenida->partnersNotice->getSize().d_width.d_scale, 0.62f);
    EXPECT_FLOAT_EQ(bienvenida->partnersHeading->getSize().d_width.d_scale, 0.62f);
    EXPECT_FLOAT_EQ(bienvenida->partnersHeading->getPixelSize().d_height, 25.0f);
    // Back to the size of the render target, so the pixels read below match the layout: 240 - 150
    // = 90 high and 90 × 16 / 9 = 160 wide.
    bienvenida->resize(ANCHO, ALTO);

    // On 320 × 240 the 16:9 picture is 160 × 90, raised by 100: the top middle of the screen.
    ASSERT_FALSE(bienvenida->pictureMaterial.getTextureStages().empty());
    RelojFalso reloj(10000);
    bienvenida->show(nullptr);
    reloj.avanzar(200);
    cuadro(*bienvenida);
    // The picture is drawn with OpenGL directly and CEGUI's alpha does not reach it, so the screen
    // has to copy the window's alpha into the material each frame. At 200 of 400 ms both are near
    // 0.5.
    EXPECT_FLOAT_EQ(bienvenida->pictureMaterial.opacity, bienvenida->getWindow()->getAlpha());
    EXPECT_NEAR(bienvenida->pictureMaterial.opacity, 0.5f, 0.01f);
    reloj.avanzar(1000);
    cuadro(*bienvenida);
    EXPECT_FLOAT_EQ(bienvenida->pictureMaterial.opacity, 1.0f);
    const cuevora::test::Rgba8 cesped = pixelArriba(ANCHO / 2, 20);  // the picture's cloth
    // The cloth is only required to be clearly greener than red, by more than 40, so filtering or
    // a small change in the picture does not fail the test.
    EXPECT_GT(cesped[1], cesped[0] + 40) << int(cesped[0]) << " " << int(cesped[1]) << " " << int(cesped[2]);
    // The picture is 160 wide in the middle of 320, from 80 to 240, so column 20 lies outside it
    // and must keep the clear colour.
    EXPECT_EQ(pixelArriba(20, 20), GRIS);  // beside it
    EXPECT_EQ(pixelArriba(ANCHO / 2, ALTO - 30), GRIS);  // below it
}

TEST_F(PantallasCargaTest, WithoutItsPictureTheWelcomeScreenKeepsOnlyItsTexts) {
    fs::create_directories(dir.path() / "bin");
    // The picture is not in this empty folder. Unlike the loading screen's tips, it is optional,
    // and the constructor must not throw.
    cuevora::test::WorkFolderScope aqui(dir.path() / "bin");
    registerFontAliases(FontSelector::instance(), &ensureCeguiFont);
    bienvenida = std::make_unique<PantallaWelcome>(&vista, nullptr);
    EXPECT_TRUE(bienvenida->pictureMaterial.getTextureStages().empty());
    RelojFalso reloj(10000);
    mostrarDurante(*bienvenida, reloj, 1000);
    cuadro(*bienvenida);
    // The clear colour remains where the picture would be, so the welcome screen paints no black
    // background of its own as the loading screen does.
    EXPECT_EQ(pixelArriba(ANCHO / 2, 20), GRIS);
}

void escribirPng(const fs::path& archivo, int ancho, int alto, const std::function<std::array<std::uint8_t, 3>(int, int)>& color) {
    FIBITMAP* imagen = FreeImage_Allocate(ancho, alto, 24);
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) {
            const auto [r, g, b] = color(x, y);
            // RGBQUAD lists blue first, so red and blue change places here; the last byte is
            // unused in a 24-bit picture.
            RGBQUAD c{b, g, r, 0};
            FreeImage_SetPixelColor(imagen, static_cast<unsigned>(x), static_cast<unsigned>(alto - 1 - y), &c);  // rows from the bottom
        }
    // PNG keeps the colours exactly, which lets the tests compare pixels without a tolerance.
    FreeImage_Save(FIF_PNG, imagen, archivo.string().c_str(), 0);
    // FreeImage bitmaps are not released on their own; the file is complete by now, so the memory
    // can go.
    FreeImage_Unload(imagen);
}

}  // namespace
