// Carrousel items drawn directly under an orthographic projection: text items (size, colour,
// font choice, centred drawing), bars (segments left to right), photos (picture size, missing
// picture), table photos (the table shader, or none when it does not build; the cloth colour as
// diffuse factor), cloth swatches, countries and player cards (avatar fallbacks, mirrored layout).
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/ElementoJuego.h"
#include "foundation/TextUtils.h"
#include "gui/WdgCarrouselItemBar.h"
#include "gui/WdgCarrouselItemPais.h"
#include "gui/WdgCarrouselItemPhoto.h"
#include "gui/WdgCarrouselItemPlayerProfile.h"
#include "gui/WdgCarrouselItemText.h"
#include "render/TextureAtlas.h"
#include "players/Jugador.h"
#include "scene/TextureStage.h"
#include "support/EntornoUsuario.h"
#include "support/GemeloCifrado.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

namespace {

// Fixture that draws items directly with OpenGL, without CEGUI. Items find their data through
// paths relative to the working folder, so the fixture sets that folder and some tests swap it for
// a temporary installation with chosen files left out.
class WdgCarrouselItemTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {320, 240}; }
    void SetUp() override {
        GlTest::SetUp();
        // The folder is a bin directory because the items ask for files such as
        // "..\data\gui\no_avatar.png", one level up from it.
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::sourceDir() / "bin");
    }
    void TearDown() override {
        carpeta.reset();
        GlTest::TearDown();
    }
    // Clears, sets the screen projection with the origin moved to (x, y), and draws `item`.
    void dibujarEn(WdgCarrouselItem& item, float x, float y) {
        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 320, 0, 240, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Items draw themselves about their own origin, so this translation puts the item's centre
        // at (x, y), counted from the bottom left.
        glTranslatef(x, y, 0);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        item.draw();
        glFinish();
    }
    // A picture of `ancho` × `alto` pixels in `rgb` written as PNG.
    std::string foto(int ancho, int alto, float r, float g, float b) {
        gl->bindTarget();
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The counter is raised before use, so each picture gets its own file (foto1.png,
        // foto2.png) and an earlier one is not overwritten while a test still uses it. The picture
        // is the cleared render target saved as it stands.
        const auto archivo = carpetaFotos.path() / ("foto" + std::to_string(++fotos) + ".png");
        EXPECT_TRUE(gl->savePng(archivo));
        (void)ancho, (void)alto;
        return archivo.string();
    }
    // The lit columns' extent of row `y`.
    std::pair<int, int> extension(int y, int umbral = 60) {
        // -1 stands for no lit column, so a dark row returns {-1, -1}. A column counts as lit when
        // one of its channels is above the threshold.
        int desde = -1, hasta = -1;
        for (int x = 0; x < 320; ++x) {
            const auto p = gl->pixel(x, y);
            if (p[0] > umbral || p[1] > umbral || p[2] > umbral) {
                if (desde < 0) desde = x;
                hasta = x;
            }
        }
        return {desde, hasta};
    }

    // Held by pointer so that a test can end the scope and start another one for a different
    // installation.
    std::unique_ptr<cuevora::test::WorkFolderScope> carpeta;
    cuevora::test::TempDir carpetaFotos;
    int fotos = 0;
};

TEST_F(WdgCarrouselItemTest, TextItemsAreFortyWiderThanTheirTextAtLeast26HighAndDrawnCentred) {
    // An empty text has no width, so only the 40 pixel margin and the minimum height of 26 remain.
    WdgCarrouselItemText vacio("");
    EXPECT_FLOAT_EQ(vacio.size[0], 40);
    EXPECT_FLOAT_EQ(vacio.size[1], 26);
    WdgCarrouselItemText texto("Snooker");
    ASSERT_NE(texto.label.getFont(), nullptr) << "the Latin font loads";
    const TextDimensions d = texto.label.getDimensions();
    EXPECT_GT(d[0], 40);
    EXPECT_FLOAT_EQ(texto.size[0], d[0] + 40);
    EXPECT_FLOAT_EQ(texto.size[1], std::max(d[1], 26.0f));
    EXPECT_EQ(texto.getText(), "Snooker");
    const auto& estado = texto.label.state;
    EXPECT_FLOAT_EQ(estado[TextGL::kRed], WdgCarrouselItemText::kColour);
    EXPECT_FLOAT_EQ(estado[TextGL::kAlpha], 1.0f);
    // The label is shifted by minus half its own size, without the margin, which centres the
    // letters on the item's origin.
    EXPECT_FLOAT_EQ(estado[TextGL::kX], -d[0] / 2);
    EXPECT_FLOAT_EQ(estado[TextGL::kY], -d[1] / 2);
    texto.setAlpha(0.4f);
    EXPECT_FLOAT_EQ(texto.label.state[TextGL::kAlpha], 0.4f);
    // An accented letter takes the CJK font even in English; plain texts share the Latin one.
    EXPECT_EQ(WdgCarrouselItemText::fontFor("Espa\xC3\xB1" "a"), WdgCarrouselItemText::fontFor("\xE6\x97\xA5"));
    // The literal is split before the final "a" because a hexadecimal escape takes as many hex
    // digits as follow; "\xB1a" would be read as a single, too large character.
    EXPECT_NE(WdgCarrouselItemText::fontFor("Espa\xC3\xB1" "a"), texto.label.getFont());
    EXPECT_EQ(WdgCarrouselItemText::fontFor("Pool"), texto.label.getFont());

    // Drawn in white about (160, 120): the lit columns are centred on 160.
    texto.setColour(1, 1, 1, 1);
    dibujarEn(texto, 160, 120);
    // The start values lie outside the picture on the opposite sides, so the first lit row
    // replaces both. If no row is lit, hasta stays at -1 and the assertion below stops the test.
    int desde = 320, hasta = -1;
    for (int y = 100; y < 140; ++y) {
        const auto [a, b] = extension(y);
        if (a >= 0) desde = std::min(desde, a), hasta = std::max(hasta, b);
    }
    ASSERT_GE(hasta, 0) << "the text is drawn";
    EXPECT_NEAR((desde + hasta) / 2.0, 160, 4);
    EXPECT_NEAR(hasta - desde, d[0], 6);
}

TEST_F(WdgCarrouselItemTest, BarsDrawTheirSegmentsLeftToRight) {
    // None, one and all of the four segments lit cover both ends of the range as well as a mixed
    // bar.
    for (const int encendidos : {0, 1, 4}) {
        WdgCarrouselItemBar barra(encendidos, 4, 100, 24);
        EXPECT_FLOAT_EQ(barra.size[0], 100);
        dibujarEn(barra, 160, 120);
        for (int k = 0; k < 4; ++k) {
            // A bar 100 wide centred on 160 starts at x 110 and its segments are 25 wide. The
            // added 12 samples the middle of each, for example 110 + 25 + 12 = 147 for segment 1.
            const auto p = gl->pixel(110 + 25 * k + 12, 120);
            if (k < encendidos) {
                EXPECT_NEAR(p[0], 0.9 * 255, 2) << "segment " << k << " lit";
            } else {
                // Unlit segments are grey 0.3 at half opacity over black: 0.3 x 0.5 x 255 is about
                // 38.
                EXPECT_NEAR(p[0], 0.3 * 0.5 * 255, 2) << "segment " << k << " grey";
            }
        }
        EXPECT_EQ(gl->pixel(108, 120)[0], 0) << "nothing left of the bar";
        // 24 pixels about y 120 reach from 108 to 132, so row 134 is just above the bar.
        EXPECT_EQ(gl->pixel(160, 134)[0], 0) << "24 pixels high";
    }
    WdgCarrouselItemBar barra(2, 4, 100, 24);
    barra.setAlpha(0.5f);
    dibujarEn(barra, 160, 120);
    // Column 112 lies in the first, lit segment: 0.9 at opacity 0.5 over black gives 0.45, about
    // 115.
    EXPECT_NEAR(gl->pixel(112, 120)[0], 0.45 * 255, 2);
}

TEST_F(WdgCarrouselItemTest, PhotosTakeTheirPicturesSizeAndFailWithoutAPicture) {
    const std::string ruta = foto(320, 240, 1, 0, 0);
    WdgCarrouselItemPhoto item(ruta);
    EXPECT_FLOAT_EQ(item.size[0], 320);
    EXPECT_FLOAT_EQ(item.size[1], 240);
    EXPECT_GT(item.material.program.getId(), 0);
    item.setAlpha(0.25f);
    EXPECT_FLOAT_EQ(item.material.opacity, 0.25f);
    // Opacity goes back to 1 because the item is drawn next and its red must come out nearly full.
    item.setAlpha(1);
    item.setSize(40, 20, 0);
    dibujarEn(item, 160, 120);
    EXPECT_GT(gl->pixel(160, 120)[0], 200);
    // At 40 pixels wide about 160 the photo ends at x 180, so 185 must be black even though the
    // picture itself is 320 wide.
    EXPECT_EQ(gl->pixel(185, 120)[0], 0) << "drawn at its size";
    // The constructor has to throw, so ADD_FAILURE is reached only if an item without a picture
    // could be made.
    try {
        WdgCarrouselItemPhoto falta((carpetaFotos.path() / "none.png").string());
        ADD_FAILURE() << "made without a picture";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Texture stage 0 not found.");
    }
}

TEST_F(WdgCarrouselItemTest, TablePhotosAreTintedByTheClothColourOrDrawnPlainWithoutTheirShader) {
    ElementoJuego mesa("Mesa", {"pool"});
    const std::string ruta = foto(320, 240, 0, 1, 0);
    WdgCarrouselItemTablePhoto item(ruta, &mesa);
    EXPECT_EQ(item.data, &mesa);
    // The table element is a local object of the test, so the item must not own it; deleting it
    // would free stack memory.
    EXPECT_FALSE(item.ownsData);
    EXPECT_FLOAT_EQ(item.size[0], 320);
    EXPECT_GT(item.material.program.getId(), 0) << "the table shader builds";
    item.setClothColour(0, 0, 1);
    EXPECT_EQ(item.material.diffuse, (std::array<double, 3>{0, 0, 1}));
    item.setSize(40, 20, 0);
    dibujarEn(item, 160, 120);
    const auto p = gl->pixel(160, 120);
    // The photo is pure green, so blue in the result can only come from the cloth colour passed to
    // the shader as the diffuse factor.
    EXPECT_GT(p[2], 100) << "the green cloth takes the blue cloth colour";
    EXPECT_LT(p[1], 40);

    // Without the shader (an installation that has none) the photo is drawn plain.
    cuevora::test::TempDir otra;
    std::filesystem::create_directories(otra.path() / "bin");
    // The old scope is ended first. A direct assignment would build the new scope before
    // destroying the old one, so the two would overlap and end in the wrong order.
    carpeta.reset();
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(otra.path() / "bin");
    WdgCarrouselItemTablePhoto sinShader(ruta, &mesa);
    // An id of 0 or less means there is no usable program. The constructor accepts that and draw
    // falls back to the plain picture, unlike a missing picture, which makes a photo item throw.
    EXPECT_LE(sinShader.material.program.getId(), 0);
    sinShader.setSize(40, 20, 0);
    dibujarEn(sinShader, 160, 120);
    EXPECT_GT(gl->pixel(160, 120)[1], 200) << "drawn untinted";
}

TEST_F(WdgCarrouselItemTest, ClothSwatchesCopyTheirColourIntoTheMaterialWhenDrawn) {
    const std::string ruta = foto(320, 240, 1, 1, 1);
    WdgCarrouselItemPhoto preparada(ruta);
    // Allocated with new because the swatch takes it over, as ownsData shows; the test must not
    // delete it too.
    auto* color = new ElementoJuego("Azul", {});
    {
        WdgCarrouselItemClothColor muestra(preparada.material, {0.0f, 0.5f, 1.0f}, color);
        EXPECT_TRUE(muestra.ownsData);
        EXPECT_FLOAT_EQ(muestra.size[0], 320);
        muestra.setSize(40, 20, 0);
        dibujarEn(muestra, 160, 120);
        EXPECT_EQ(muestra.material.diffuse, (std::array<double, 3>{0.0, 0.5, 1.0}));
        // The picture is white, so the pixel shows the diffuse factor itself: 0, 0.5 x 255 = 127.5
        // and 255.
        const auto p = gl->pixel(160, 120);
        EXPECT_EQ(p[0], 0);
        EXPECT_NEAR(p[1], 128, 2);
        EXPECT_EQ(p[2], 255);
    }
    // The prepared material keeps its picture and program after the swatch is gone.
    EXPECT_NO_THROW(preparada.material.getTextureStage(0));
    EXPECT_GT(preparada.material.getTextureStage(0).textureName, 0);
}

}  // namespace

namespace {

TEST_F(WdgCarrouselItemTest, CountriesShowTheirAtlasFlagAndShareOneMaterial) {
    // First in an installation whose atlas picture is missing: the first country item fails.
    cuevora::test::TempDir sinBandera;
    std::filesystem::create_directories(sinBandera.path() / "bin");
    std::filesystem::create_directories(sinBandera.path() / "data" / "gui" / "countries");
    // Only the XML is copied, so the table of flag rectangles can be read and the failure comes
    // from the missing picture alone.
    std::filesystem::copy_file(cuevora::test::sourceDir() / "data" / "gui" / "countries" / "32.xml",
                               sinBandera.path() / "data" / "gui" / "countries" / "32.xml");
    carpeta.reset();
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(sinBandera.path() / "bin");
    try {
        WdgCarrouselItemPais pais("ES", "Spain");
        ADD_FAILURE() << "made without the flags picture";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Texture image ..\\data\\gui//countries//flags32.png not found");
    }
    carpeta.reset();
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::sourceDir() / "bin");

    // This item is made after the failed attempt, so that attempt must leave nothing in the shared
    // material that would stop a later load.
    WdgCarrouselItemPais espana("ES", "Spain");
    EXPECT_EQ(espana.name, "es");
    EXPECT_EQ(espana.getText(), "Spain");
    EXPECT_FLOAT_EQ(espana.size[0], 100);
    EXPECT_FLOAT_EQ(espana.size[1], 32);
    const TextureStage& atlas = WdgCarrouselItemPais::sharedMaterial().getTextureStage(0);
    const auto W = static_cast<float>(atlas.width);
    const auto H = static_cast<float>(atlas.height);
    WdgCarrouselItemPais francia("fr", "France");
    // The atlas lists each flag as two corners in pixels counted from the top, whereas texture
    // coordinates run upwards from the bottom, hence H - b. In an atlas 512 high, a corner at 32
    // becomes 480 / 512 = 0.9375.
    const auto& [a, b, c, d] = itemFlagsAtlas().subtextures.at("fr");
    EXPECT_FLOAT_EQ(francia.flagRect[0], a / W);
    EXPECT_FLOAT_EQ(francia.flagRect[1], (H - b) / H);
    EXPECT_FLOAT_EQ(francia.flagRect[2], c / W);
    EXPECT_FLOAT_EQ(francia.flagRect[3], (H - d) / H);
    EXPECT_GT(francia.flagRect[2], francia.flagRect[0]);
    WdgCarrouselItemPais ninguno("xx", "Nowhere");
    // A code the atlas does not list gives an empty rectangle, not an exception, and the item can
    // still be made.
    EXPECT_EQ(ninguno.flagRect, (std::array<float, 4>{0, 0, 0, 0}));

    // One material: an item's alpha is the shared opacity until the next item sets its own.
    espana.setAlpha(0.3f);
    EXPECT_FLOAT_EQ(WdgCarrouselItemPais::sharedMaterial().opacity, 0.3f);
    // The name text keeps its own alpha, so setAlpha has to set both the shared material and the
    // item's label.
    EXPECT_FLOAT_EQ(espana.nameItem->label.state[TextGL::kAlpha], 0.3f);
    francia.setAlpha(1.0f);
    EXPECT_FLOAT_EQ(WdgCarrouselItemPais::sharedMaterial().opacity, 1.0f);
    dibujarEn(francia, 160, 120);
    // The item is 100 wide about 160, so it starts at 110 and its 32 pixel flag ends at 142. Light
    // beyond that column must be the name.
    EXPECT_GT(extension(120, 20).second, 142) << "name drawn right of the flag";
    const auto bandera = gl->pixel(126, 120);
    EXPECT_GT(bandera[0] + bandera[1] + bandera[2], 100) << "the flag at the item's left edge";
    EXPECT_EQ(gl->pixel(105, 120)[0], 0);
}

TEST_F(WdgCarrouselItemTest, PlayerCardsFallBackThroughTheAvatarPlaceholdersAndMirrorEachOther) {
    EntornoUsuario usuario;  // the avatar folder lies in the test's own account
    Jugador ana("Ana", "Ruiz", "ana", 0, "es", "", false, 0, 0, false);
    ana.setNationality("es");
    const std::string propia = wideToUtf8(ana.rutaAvatar());
    const std::string placeholder = "..\\data\\gui\\no_avatar.png";

    // The avatar: the player's own picture, then the placeholder, then its enciphered twin.
    EXPECT_EQ(WdgCarrouselItemPlayerProfile::avatarPicture(propia), placeholder);
    // The avatar folder may not exist yet in the test's own account, and copy_file does not create
    // folders.
    std::filesystem::create_directories(std::filesystem::path(propia).parent_path());
    std::filesystem::copy_file(cuevora::test::sourceDir() / "data" / "gui" / "no_avatar.png", propia);
    EXPECT_EQ(WdgCarrouselItemPlayerProfile::avatarPicture(propia), propia);
    // The player's own picture is removed so that the next calls have to fall back to what the
    // installation offers.
    std::filesystem::remove(propia);
    cuevora::test::TempDir instalacion;
    std::filesystem::create_directories(instalacion.path() / "bin");
    std::filesystem::create_directories(instalacion.path() / "data" / "gui");
    // The flags are copied but the placeholder is not, so a card can still load its flag while no
    // avatar is found.
    std::filesystem::copy(cuevora::test::sourceDir() / "data" / "gui" / "countries",
                          instalacion.path() / "data" / "gui" / "countries");
    carpeta.reset();
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(instalacion.path() / "bin");
    EXPECT_EQ(WdgCarrouselItemPlayerProfile::avatarPicture(propia), "");
    {
        WdgCarrouselItemPlayerProfile sinAvatar(&ana, false);
        // -1 marks an avatar without a texture. The card is built all the same and its flag is
        // loaded.
        EXPECT_EQ(sinAvatar.avatar->textureName, -1);
        EXPECT_GT(sinAvatar.flag->textureName, 0);
    }
    // The stream is a temporary destroyed at the end of this statement, so the file is flushed and
    // closed before avatarPicture looks for it.
    std::ofstream(instalacion.path() / "data" / "gui" / "no_avatar.pngx", std::ios::binary)
        << cuevora::test::cifrarGemelo(cuevora::test::readFile(cuevora::test::sourceDir() / "data" / "gui" / "no_avatar.png"));
    EXPECT_EQ(WdgCarrouselItemPlayerProfile::avatarPicture(propia), placeholder + "x");
    {
        WdgCarrouselItemPlayerProfile gemelo(&ana, false);
        EXPECT_GT(gemelo.avatar->textureName, 0) << "the twin is read through the decoder";
        EXPECT_EQ(gemelo.avatar->width, 64);
    }
    carpeta.reset();
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::sourceDir() / "bin");

    // Size, data and flag; a nationality that is no two-letter code shows the blank flag.
    WdgCarrouselItemPlayerProfile izquierda(&ana, false);
    WdgCarrouselItemPlayerProfile derecha(&ana, true);
    EXPECT_EQ(izquierda.data, &ana);
    EXPECT_FLOAT_EQ(izquierda.size[0], izquierda.nameItem->size[0] + 72);
    EXPECT_FLOAT_EQ(izquierda.size[1], 64);
    const float W = static_cast<float>(izquierda.flag->width), H = static_cast<float>(izquierda.flag->height);
    EXPECT_EQ(izquierda.flagRect, flagTextureRect("es", W, H));
    Jugador sinPais("Bo", "", "bo", 0, "en", "", false, 0, 0, false);
    sinPais.setNationality("ESP");
    WdgCarrouselItemPlayerProfile blanco(&sinPais, false);
    // A three-letter code is replaced by "zz", which has a real rectangle in the atlas. A country
    // item with an unknown code gets zeros instead.
    EXPECT_EQ(blanco.flagRect, flagTextureRect("zz", W, H));
    EXPECT_NE(blanco.flagRect, (std::array<float, 4>{0, 0, 0, 0}));

    // One card laid out from its left edge, the mirrored one from its right edge: at the same
    // centre every row's lit extent of one is the other's mirrored about the centre.
    izquierda.setAlpha(1.0f);
    const int cx = 160;
    std::vector<std::pair<int, int>> filas;
    dibujarEn(izquierda, static_cast<float>(cx), 120);
    // The extents of the first card are stored now because drawing the second one clears the
    // target.
    for (int y : {140, 100, 150}) filas.push_back(extension(y, 20));
    dibujarEn(derecha, static_cast<float>(cx), 120);
    const float w = izquierda.size[0];
    int k = 0;
    for (int y : {140, 100, 150}) {
        SCOPED_TRACE(y);
        const auto [desde, hasta] = filas[static_cast<std::size_t>(k++)];
        ASSERT_GE(desde, 0);
        const auto [desdeM, hastaM] = extension(y, 20);
        // Column x mirrors to 319 - x: the centre line runs between columns 159 and 160, hence the
        // -1. A row lit from 60 to 200 must come back lit from 119 to 259.
        EXPECT_NEAR(desdeM, 2 * cx - 1 - hasta, 1);
        EXPECT_NEAR(hastaM, 2 * cx - 1 - desde, 1);
    }
    // Avatar from 4 pixels inside the left edge, the flag 68 pixels further on.
    EXPECT_NEAR(filas[0].first, cx - w / 2 + 4, 1);
    // The flag starts 68 pixels after the avatar and is 32 wide, so this row's light ends 68 + 32
    // = 100 pixels after the avatar's left edge.
    EXPECT_NEAR(filas[0].second, cx - w / 2 + 4 + 100, 1);
}

}  // namespace
