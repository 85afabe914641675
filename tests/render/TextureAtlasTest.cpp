// Texture atlases: the description's rectangles and errors, its enciphered twin, a large atlas,
// and sub-images drawn from a 2 x 2 picture read back as pixels and captured as coordinates.
#include "render/TextureAtlas.h"

#include "render/CapturaFeedback.h"
#include "scene/Material3D.h"
#include "support/GemeloCifrado.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>
#include <string>

namespace {

using cuevora::test::TempDir;
using Bordes = std::array<float, 4>;

// Wraps cuerpo in the root element raiz. The closing tag is raiz up to its first space; with no
// attributes find gives npos and substr keeps the whole string, so "textureatlas" closes itself
// correctly.
std::string atlas(const std::string& cuerpo, const std::string& raiz = "textureatlas imagepath=\"flags.png\"") {
    const std::string nombre = raiz.substr(0, raiz.find(' '));
    return "<?xml version=\"1.0\"?>\n<" + raiz + ">" + cuerpo + "</" + nombre + ">";
}

TEST(TextureAtlasRead, StoresEachRectangleAsItsEdges) {
    TempDir dir;
    // Edges are left, bottom, right, top, with y counted downwards, so bottom is y + height: x 1,
    // y 2, width 3, height 4 give {1, 6, 4, 2}. A missing x and the non-numeric width "abc" both
    // count as 0, and elements of another name are skipped, which leaves three entries.
    const auto path = dir.write("a.xml", atlas(R"(
        <subtexture name="es" x="10" y="20" width="32" height="24"/>
        <other name="skip" x="1"/>
        <subtexture name="nox" y="5" width="8" height="4"/>
        <subtexture name="abc" x="3" y="0" width="abc" height="2"/>
        <subtexture name="es" x="1" y="2" width="3" height="4"/>)"));
    const TextureAtlas a(path.string());
    EXPECT_EQ(a.imagePath, "flags.png");
    ASSERT_EQ(a.subtextures.size(), 3u);
    EXPECT_EQ(a.subtextures.at("es"), (Bordes{1, 6, 4, 2}));  // the second "es" wins
    EXPECT_EQ(a.subtextures.at("nox"), (Bordes{0, 9, 8, 5}));
    EXPECT_EQ(a.subtextures.at("abc"), (Bordes{3, 2, 3, 0}));
}

TEST(TextureAtlasRead, FormatErrorsAndFilesThatGiveNothing) {
    TempDir dir;
    const struct {
        std::string texto;
        const char* error;
    } casos[] = {
        {atlas(R"(<subtexture name="a"/>)", "atlas imagepath=\"x.png\""), "Incorrect Xml format: no textureatlas found."},
        {atlas("", "textureatlas"), "Incorrect Xml format: no imagepath found."},
        {atlas("", "textureatlas imagepath=\"\""), "Incorrect Xml format: no imagepath found."},
        {atlas(R"(<subtexture name="a"/><subtexture x="1"/>)"), "Incorrect Xml format: no subtexture name found."},
    };
    // The constructor itself must throw, with exactly this message. In the last case a valid
    // subtexture comes first, so one nameless element is enough to reject the whole description.
    for (const auto& c : casos) {
        const auto path = dir.write("bad.xml", c.texto);
        try {
            TextureAtlas a(path.string());
            ADD_FAILURE() << "no error for " << c.texto;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // Unlike the format errors above, a missing file and XML that cannot be parsed do not throw:
    // they yield an empty atlas.
    EXPECT_TRUE(TextureAtlas((dir.path() / "missing.xml").string()).subtextures.empty());
    EXPECT_TRUE(TextureAtlas(dir.write("broken.xml", "<textureatlas imagepath=").string()).imagePath.empty());
}

TEST(TextureAtlasRead, ReadsTheEncipheredTwinAndLargeAtlases) {
    TempDir dir;
    // Only twin.xmlx is written, yet the atlas is asked for twin.xml, so its entry can come only
    // from the enciphered file.
    dir.write("twin.xmlx", cuevora::test::cifrarGemelo(atlas(R"(<subtexture name="zz" x="1" y="1" width="1" height="1"/>)")));
    const TextureAtlas gemelo((dir.path() / "twin.xml").string());
    EXPECT_EQ(gemelo.subtextures.at("zz"), (Bordes{1, 2, 2, 1}));

    std::string cuerpo;
    // Each entry's x equals its index, so the last one, 19999, must come back as {19999, 1, 20000,
    // 0}; a truncated or shifted read would show.
    for (int i = 0; i < 20000; ++i)
        cuerpo += "<subtexture name=\"n" + std::to_string(i) + "\" x=\"" + std::to_string(i) + "\" y=\"0\" width=\"1\" height=\"1\"/>";
    const TextureAtlas grande(dir.write("big.xml", atlas(cuerpo)).string());
    ASSERT_EQ(grande.subtextures.size(), 20000u);
    EXPECT_EQ(grande.subtextures.at("n19999"), (Bordes{19999, 1, 20000, 0}));
}

TEST(TextureAtlasRead, TheShippedFlagAtlasNamesItsPictureAndTheBlankFlag) {
    // The atlas path below is relative to the content's bin folder, so the scope must be in place
    // before the atlas is constructed.
    cuevora::test::WorkFolderScope scope(cuevora::test::contentDir() / "bin");
    const TextureAtlas flags("..\\data\\gui\\countries\\32.xml");
    EXPECT_FALSE(flags.imagePath.empty());
    EXPECT_TRUE(flags.subtextures.count("zz"));
    EXPECT_TRUE(flags.subtextures.count("es"));
}

class AtlasDibujo : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        cuevora::test::proyeccionPixeles(gl->width(), gl->height());
        // Rows bottom-up as GL stores them: red, green below; blue, white above.
        const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        tex = cuevora::test::texturaExacta(2, 2, texels);
        glEnable(GL_TEXTURE_2D);
        // The stage's size turns picture texels into texture coordinates: an edge at x = 1 of
        // width 2 becomes 0.5.
        auto stage = std::make_shared<TextureStage>(1, TextureStage::kDiffuse, 1, "colormap", -1, 1.0f);
        stage->width = 2;
        stage->height = 2;
        material.addTextureStage(stage);
        // The rectangles are held in atlasFlags once it is constructed, so dir may end with SetUp.
        TempDir dir;
        // Picture rows top-down: "tl" is the blue texel, "br" the green one.
        atlasFlags = TextureAtlas(dir.write("flags.xml", atlas(R"(
            <subtexture name="tl" x="0" y="0" width="1" height="1"/>
            <subtexture name="br" x="1" y="1" width="1" height="1"/>
            <subtexture name="out" x="3" y="-1" width="2" height="1"/>)")).string());
    }
    // The texture is deleted before the base TearDown, in the reverse order of SetUp.
    void TearDown() override {
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(1, &tex);
        GlTest::TearDown();
    }
    GLuint tex = 0;
    Material3D material;
    TextureAtlas atlasFlags;
};

TEST_F(AtlasDibujo, DrawsTheNamedSubImageWithTheTopEdgeUp) {
    glClear(GL_COLOR_BUFFER_BIT);
    // The arguments after the material are the side length, then the lower-left corner: this quad
    // covers 10 to 50 both ways, and the pixel read at (30, 30) is its centre.
    drawAtlasImage("tl", material, 40, 10, 10, 0, atlasFlags);
    drawAtlasImage("br", material, 40, 60, 10, 0, atlasFlags);
    // An unknown name still draws its quad instead of being skipped or throwing.
    drawAtlasImage("unknown", material, 40, 10, 60, 0, atlasFlags);
    EXPECT_EQ(gl->pixel(30, 30), (cuevora::test::Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(gl->pixel(80, 30), (cuevora::test::Rgba8{0, 255, 0, 255}));
    // An unknown name takes every coordinate at (0, 1): the top-left texel.
    EXPECT_EQ(gl->pixel(30, 80), (cuevora::test::Rgba8{0, 0, 255, 255}));
    // This pixel lies outside all three quads and must keep the cleared colour.
    EXPECT_EQ(gl->pixel(5, 5), (cuevora::test::Rgba8{0, 0, 0, 0}));
}

TEST_F(AtlasDibujo, RectanglesOutsideThePictureKeepTheirFormula) {
    // Feedback capture shows the coordinates themselves, which pixels could not tell apart once
    // they leave 0 to 1.
    const auto quads = cuevora::test::capturarPoligonos([&] { drawAtlasImage("out", material, 20, 10, 10, 0, atlasFlags); });
    // The quad may come back as two triangles: find each corner among their vertices.
    std::vector<cuevora::test::VerticeCapturado> vertices;
    for (const auto& p : quads) vertices.insert(vertices.end(), p.begin(), p.end());
    // left 3, bottom 0, right 5, top -1 of a 2 x 2 picture.
    const float esperado[4][4] = {{10, 30, 1.5f, 1.5f}, {10, 10, 1.5f, 1.0f}, {30, 10, 2.5f, 1.0f}, {30, 30, 2.5f, 1.5f}};
    // Horizontal coordinates are edge / 2, so 3 and 5 give 1.5 and 2.5; vertical ones are 1 - edge
    // / 2, so bottom 0 gives 1.0 and top -1 gives 1.5. Nothing is clamped to the picture.
    for (const auto& e : esperado) {
        SCOPED_TRACE(testing::Message() << e[0] << ", " << e[1]);
        // Corners are matched by position, so neither vertex order nor a corner repeated by two
        // triangles matters.
        const auto v = std::find_if(vertices.begin(), vertices.end(), [&](const auto& c) {
            return std::abs(c.x - e[0]) < 1e-3f && std::abs(c.y - e[1]) < 1e-3f;
        });
        // It must stop here when no corner matches, since v is dereferenced next.
        ASSERT_NE(v, vertices.end());
        EXPECT_NEAR(v->texture[0], e[2], 1e-5f);
        EXPECT_NEAR(v->texture[1], e[3], 1e-5f);
    }
}

}  // namespace
