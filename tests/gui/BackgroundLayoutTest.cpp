// The menu background: the menu description read once per run into the area records (and the
// buttons' style made from them), its errors and defaults, the title window, and the column,
// panel area and line as drawn (pixels read back).
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "gui/BackgroundLayout.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/SistemaVentanas.h"

namespace {

const char* const MENUS_A = R"({
  "areas": {
    "left": { "bgcolor": [1, 0, 0, 1], "color": [0, 0, 0, 1],
              "button": { "bgcolor": [0.1, 0.2, 0.3, 0.4], "colorNormal": [0.5, 0.5, 0.5, 1],
                          "colorHover": [0, 1, 0, 1],
                          "padding": { "top": 2, "right": 10, "bottom": 3, "left": 5 } } },
    "right": { "bgcolor": [0, 0, 1, 1] },
    "top": { "bgcolor": [0, 1] }
  },
  "lineColor": [0, 1, 0, 1]
})";

class BackgroundLayoutTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        raiz = cegui07::createWindow("DefaultWindow", "raiz");
        raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setGUISheet(raiz);
        // A private installation: bin/ as the work folder, data/gui/menus.json beside it.
        std::filesystem::create_directories(instalacion.path() / "bin");
        std::filesystem::create_directories(instalacion.path() / "data" / "gui");
        escribir(MENUS_A);
        carpeta.reset();
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(instalacion.path() / "bin");
        menuColoursLoaded = false;
    }
    void TearDown() override {
        menuColoursLoaded = false;
        GuiPrueba::TearDown();
    }
    void escribir(const std::string& texto) { instalacion.write("data/gui/menus.json", texto); }

    cuevora::test::TempDir instalacion;
    CEGUI::Window* raiz = nullptr;
};

TEST_F(BackgroundLayoutTest, TheFirstLayoutReadsTheMenuDescriptionOnce) {
    {
        BackgroundLayout primera("Match", raiz);
        EXPECT_TRUE(menuColoursLoaded);
        EXPECT_EQ(menuAreaLeft.bgcolor, (ColourRGBA{1, 0, 0, 1}));
        EXPECT_EQ(menuAreaRight.bgcolor, (ColourRGBA{0, 0, 1, 1}));
        EXPECT_EQ(menuLineColour, (ColourRGBA{0, 1, 0, 1}));
        EXPECT_EQ(menuAreaTop.bgcolor, (ColourRGBA{1, 1, 1, 1})) << "fewer than four numbers: opaque white";
        EXPECT_EQ(menuAreaRight.colorNormal, (ColourRGBA{1, 1, 1, 1})) << "missing: opaque white";
        EXPECT_FLOAT_EQ(menuAreaRight.paddingLeft, 0) << "a missing padding reads 0";
    }
    escribir(R"({"areas": {"left": {"bgcolor": [0, 0, 0, 1]}}})");
    BackgroundLayout segunda("Match", raiz);
    EXPECT_EQ(menuAreaLeft.bgcolor, (ColourRGBA{1, 0, 0, 1})) << "a changed file has no effect in the same run";
}

TEST_F(BackgroundLayoutTest, TheButtonStyleComesFromTheAreaRecord) {
    loadMenuColours();
    const ButtonStyle estilo = menuAreaLeft.buttonStyle();
    EXPECT_EQ(estilo.colours[ButtonStyle::normal], (ColourRGBA{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(estilo.colours[ButtonStyle::hover], (ColourRGBA{0, 1, 0, 1}));
    EXPECT_EQ(estilo.colours[ButtonStyle::pressed], (ColourRGBA{0, 1, 0, 1})) << "a copy of hover";
    EXPECT_EQ(estilo.colours[ButtonStyle::background], (ColourRGBA{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(estilo.paddingTop, 2);
    EXPECT_FLOAT_EQ(estilo.paddingRight, 10);
    EXPECT_FLOAT_EQ(estilo.paddingBottom, 3);
    EXPECT_FLOAT_EQ(estilo.paddingLeft, 5);
}

TEST_F(BackgroundLayoutTest, TheShippedDescriptionGivesEveryColourAndTheMenuPaddings) {
    loadMenuColours((cuevora::test::sourceDir() / "data" / "gui" / "menus.json").string());
    for (const MenuArea* area : {&menuAreaLeft, &menuAreaRight, &menuAreaTop}) {
        for (const ColourRGBA& c : {area->bgcolor, area->color, area->colorNormal, area->colorHover, area->buttonBgcolor})
            EXPECT_NE(c, (ColourRGBA{1, 1, 1, 1}));
    }
    EXPECT_NE(menuLineColour, (ColourRGBA{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(menuAreaLeft.paddingRight, 18);
}

TEST_F(BackgroundLayoutTest, AMissingOrBrokenDescriptionFailsTheFirstConstruction) {
    for (const bool existe : {false, true}) {
        if (existe) {
            escribir("{ not json");
        } else {
            std::filesystem::remove(instalacion.path() / "data" / "gui" / "menus.json");
        }
        try {
            BackgroundLayout fondo("Match", raiz);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Error parsing file ") + kMenusFile);
        }
        EXPECT_FALSE(menuColoursLoaded);
    }
    EXPECT_STREQ(kMenusFile, "..\\data\\gui\\menus.json");
}

TEST_F(BackgroundLayoutTest, DrawsTheColumnPanelAreaAndLineAndPlacesTheTitle) {
    FontSelector::instance().addAlias("SuiGeneris_64", "SuiGeneris_64", [] { return true; }, &ensureCeguiFont);
    const float columna = menuColumnWidth;
    menuColumnWidth = 100;
    {
        BackgroundLayout fondo("Match", raiz);
        ASSERT_NE(fondo.title, nullptr);
        EXPECT_EQ(cegui07::getText(fondo.title), "Match");
        EXPECT_EQ(cegui07::getProperty(fondo.title, "TextColours"), "tl:FFD5D5D5 tr:FFD5D5D5 bl:FFD5D5D5 br:FFD5D5D5");
        ASSERT_NE(fondo.title->getFont(), nullptr);
        EXPECT_EQ(fondo.title->getFont()->getName(), "SuiGeneris_64");
        EXPECT_EQ(cegui07::getParent(fondo.title), raiz);
        EXPECT_EQ(cegui07::getProperty(fondo.title, "FrameEnabled"), "false");

        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, ANCHO, 0, ALTO, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        fondo.draw();
        glFinish();
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "the enable bits are restored";
        EXPECT_EQ(gl->pixel(50, 150), (cuevora::test::Rgba8{255, 0, 0, 255})) << "the left column";
        EXPECT_EQ(gl->pixel(200, 150), (cuevora::test::Rgba8{0, 0, 255, 255})) << "the panel area";
        // The line: x 98 and 99, from H - 600 up to H - 200 (below the bottom on a 240-pixel display).
        EXPECT_EQ(gl->pixel(99, 20), (cuevora::test::Rgba8{0, 255, 0, 255}));
        EXPECT_EQ(gl->pixel(98, 39), (cuevora::test::Rgba8{0, 255, 0, 255}));
        EXPECT_EQ(gl->pixel(97, 20)[0], 255) << "two pixels wide";
        EXPECT_EQ(gl->pixel(99, 41)[0], 255) << "ends 200 pixels below the top";
        const CEGUI::Rectf titulo = fondo.title->getUnclippedOuterRect().get();
        EXPECT_FLOAT_EQ(titulo.left(), 20);
        EXPECT_FLOAT_EQ(titulo.top(), 10);
        EXPECT_FLOAT_EQ(titulo.getHeight(), 80);
    }
    menuColumnWidth = columna;
}

}  // namespace
