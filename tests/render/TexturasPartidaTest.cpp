// The venue's scoreboard screen painted under Mesa: the labels' places for both kinds of score,
// and the texts found in their boxes when the texture is read back.
#include "render/TexturasPartida.h"

#include "render/FrameBufferObject.h"
#include "scene/TextureStage.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using cuevora::test::contentDir;

TEST(MarcadorEtiquetas, ScoresWithGamesInBracketsOrTheGamesAlone) {
    const auto con = etiquetasMarcador(256.0f, 128.0f, 48.0f, 20.0f, true, {7, 103}, {1, 2});
    ASSERT_EQ(con.size(), 4u);
    const float y = (128.0f - 20.0f) / 2.0f + 30.0f;
    EXPECT_EQ(con[0].texto, "7");
    EXPECT_FLOAT_EQ(con[0].x, 2.0f);
    EXPECT_FLOAT_EQ(con[0].y, y);
    EXPECT_EQ(con[1].texto, "103");
    EXPECT_FLOAT_EQ(con[1].x, 256.0f - 2.0f - 48.0f);
    EXPECT_EQ(con[2].texto, "(1)");
    EXPECT_FLOAT_EQ(con[2].x, 48.0f + 12.0f);
    EXPECT_FLOAT_EQ(con[2].escala, 0.65f);
    EXPECT_EQ(con[3].texto, "(2)");
    EXPECT_FLOAT_EQ(con[3].x, 256.0f - 2.0f - 48.0f - 10.0f - 48.0f);
    const auto sin = etiquetasMarcador(256.0f, 128.0f, 48.0f, 20.0f, false, {7, 103}, {1, 2});
    ASSERT_EQ(sin.size(), 2u);
    EXPECT_EQ(sin[0].texto, "1");
    EXPECT_EQ(sin[1].texto, "2");
    EXPECT_FLOAT_EQ(sin[1].escala, 1.0f);
}

// A venue screen texture of `ancho` x `alto`, first grey, painted and read back.
class MarcadorPintado : public cuevora::test::GlTest {
protected:
    virtual std::array<int, 2> tamano() const { return {256, 128}; }
    void SetUp() override {
        GlTest::SetUp();
        ancho = tamano()[0];
        alto = tamano()[1];
        glGenTextures(1, &nombre);
        glBindTexture(GL_TEXTURE_2D, nombre);
        std::vector<unsigned char> gris(static_cast<std::size_t>(ancho * alto * 4), 90);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ancho, alto, 0, GL_RGBA, GL_UNSIGNED_BYTE, gris.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        textura.textureName = static_cast<int>(nombre);
        textura.width = ancho;
        textura.height = alto;
        objetivo = std::make_unique<FrameBufferObject>(-1, 0, 0);
    }
    void TearDown() override {
        glDeleteTextures(1, &nombre);
        objetivo->release();
        objetivo.reset();
        GlTest::TearDown();
    }
    // Texels in the box [x0, x1) x [y0, y1) of the texture (y up) whose channel `canal` is
    // above 128 (0: red, lit text; 3: alpha, anything drawn).
    int encendidos(int x0, int x1, int y0, int y1, int canal = 0) {
        std::vector<unsigned char> px(static_cast<std::size_t>(ancho * alto * 4));
        glBindTexture(GL_TEXTURE_2D, nombre);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (px[static_cast<std::size_t>((y * ancho + x) * 4 + canal)] > 128) ++n;
        return n;
    }

    cuevora::test::WorkFolderScope carpeta{contentDir() / "bin"};
    int ancho = 0, alto = 0;
    GLuint nombre = 0;
    TextureStage textura{1, TextureStage::kDiffuse, 1, "SCOREBOARD_TEX", -1, 1.0f};
    // Made once the context exists (the frame-buffer entry points are chosen at the first).
    std::unique_ptr<FrameBufferObject> objetivo;
};

TEST_F(MarcadorPintado, TheTextsLieInTheirBoxesAndNothingElseIsLeft) {
    paintScoreboard(textura, *objetivo, true, {88, 88}, {1, 2});
    // 28-point figures: "88" at the left and at the right, "(1)" and "(2)" smaller inside them.
    EXPECT_GT(encendidos(2, 40, 60, 128), 60);
    EXPECT_GT(encendidos(208, 254, 60, 128), 60);
    EXPECT_GT(encendidos(55, 100, 60, 128), 10);
    EXPECT_GT(encendidos(140, 190, 60, 128), 10);
    // Cleared around them: the old grey is gone and the middle and the bottom stay dark.
    EXPECT_EQ(encendidos(110, 135, 0, 128), 0);
    EXPECT_EQ(encendidos(0, 256, 0, 50), 0);
    GLint filtro = 0;
    glBindTexture(GL_TEXTURE_2D, nombre);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filtro);
    EXPECT_EQ(filtro, GL_LINEAR);

    // Without the points flag only the two games are shown big, no brackets.
    paintScoreboard(textura, *objetivo, false, {88, 88}, {1, 2});
    EXPECT_GT(encendidos(2, 40, 60, 128), 20);
    EXPECT_EQ(encendidos(55, 100, 60, 128), 0);
}

class JugadoresPintados : public MarcadorPintado {
protected:
    std::array<int, 2> tamano() const override { return {512, 256}; }
};

TEST_F(JugadoresPintados, NamesAndFlagsOnTheTwoRows) {
    // Rows at 256/2 - 51.2 - 36.1 = 40.7 and 256 - 51.2 - 36.1 = 168.7.
    paintPlayers(textura, *objetivo, {{"Ana Ruiz", "es"}, {"Bob Ruiz", "gb"}});
    EXPECT_GT(encendidos(86, 400, 41, 100), 300) << "first name";
    EXPECT_GT(encendidos(86, 400, 169, 228), 300) << "second name";
    EXPECT_GT(encendidos(2, 74, 29, 100, 3), 2000) << "first flag";
    EXPECT_GT(encendidos(2, 74, 157, 228, 3), 2000) << "second flag";
    // Left of the names and right of the flags nothing is drawn; the old grey is gone.
    EXPECT_EQ(encendidos(78, 84, 0, 256, 3), 0);
    EXPECT_EQ(encendidos(0, 512, 0, 20, 3), 0);

    // One competitor fills both rows; none leaves them empty.
    paintPlayers(textura, *objetivo, {{"Ana Ruiz", "es"}});
    EXPECT_NEAR(encendidos(86, 400, 41, 100), encendidos(86, 400, 169, 228), 30);
    paintPlayers(textura, *objetivo, {});
    EXPECT_EQ(encendidos(0, 512, 0, 256, 3), 0);
}

}  // namespace
