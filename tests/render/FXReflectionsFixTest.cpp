// The balls' reflection pre-pass under Mesa's llvmpipe: both textures written in one pass, read
// back texel by texel, with the forced program set while the balls draw and cleared after, and
// only the balls on the table drawn, each with its number.
#include "physics/Bola.h"
#include "render/BilliardsBallsetGfx.h"
#include "render/FXReflectionsFix.h"
#include "render/FrameBufferObject.h"
#include "render/TexturaGL.h"
#include "scene/ShaderGlobals.h"
#include "scene/ShaderProgram.h"

#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace cuevora::test;

namespace {

/// A ball graphic that notes, while it draws, the forced program and the ball number the pass
/// has sent.
class BolaEspia : public BilliardsBallGfx {
public:
    using BilliardsBallGfx::BilliardsBallGfx;
    void pintarInfoGeometrica(int pasada, int modo) override {
        GLint programa = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &programa);
        GLint numero = -99;
        glGetUniformiv(static_cast<GLuint>(programa), glGetUniformLocation(static_cast<GLuint>(programa), "ballNumber"), &numero);
        dibujos.push_back({forcedShaderProgram(), programa, numero});
        BilliardsBallGfx::pintarInfoGeometrica(pasada, modo);
    }
    std::vector<std::array<int, 3>> dibujos;
};

class JuegoEspia : public BilliardsBallsetGfx {
public:
    explicit JuegoEspia(const std::vector<Bola>& bolas) {
        for (const Bola& b : bolas) graficos_.push_back(std::make_unique<BolaEspia>(&b, std::vector<float>{}, ""));
    }
    BolaEspia& espia(std::size_t i) const { return static_cast<BolaEspia&>(*graficos_[i]); }
};

class ReflejosBolas : public GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {64, 64}; }
    void SetUp() override {
        GlTest::SetUp();
        trabajo_ = std::make_unique<WorkFolderScope>(contentDir() / "bin");
    }
    void TearDown() override {
        trabajo_.reset();
        GlTest::TearDown();
    }
    std::unique_ptr<WorkFolderScope> trabajo_;
};

std::array<float, 4> texel(const TexturaGL& t, int x, int y) {
    std::vector<float> v(static_cast<std::size_t>(t.width * t.height * 4));
    glBindTexture(GL_TEXTURE_2D, t.textureId);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, v.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const auto i = static_cast<std::size_t>((y * t.width + x) * 4);
    return {v[i], v[i + 1], v[i + 2], v[i + 3]};
}

TEST_F(ReflejosBolas, BothTexturesHoldTheBallsOnTheTableDrawnWithTheForcedProgram) {
    // Three balls in a row seen from 1 m straight above (orthographic, 0.6 m across): the
    // middle one is pocketed.
    std::vector<Bola> bolas(3, Bola(0.05));
    for (int i = 0; i < 3; ++i) {
        bolas[static_cast<std::size_t>(i)].number = i + 4;
        bolas[static_cast<std::size_t>(i)].position = {-0.2 + 0.2 * i, 0.0, 0.0};
    }
    bolas[1].pocketed = true;
    JuegoEspia juego(bolas);

    auto objetivo = std::make_shared<FrameBufferObject>(-1, 0, 0);
    FXReflectionsFix fx(objetivo, {60, 60, 32, 32});
    for (const auto& t : fx.textures) {
        ASSERT_EQ(t->width, 60);
        EXPECT_EQ(t->internalFormat, static_cast<unsigned>(GL_RGBA16F));
    }
    EXPECT_EQ(fx.apply(), nullptr);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.3, 0.3, -0.3, 0.3, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const std::array<float, 16> vista{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
    const std::array<float, 16> camara{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1};
    const std::array<float, 9> rotacion{1, 0, 0, 0, 1, 0, 0, 0, 1};
    fx.renderBallPass(vista, camara, rotacion, juego, nullptr);

    const int programa = fx.program->getId();
    EXPECT_EQ(juego.espia(0).dibujos, (std::vector<std::array<int, 3>>{{programa, programa, 4}}));
    EXPECT_TRUE(juego.espia(1).dibujos.empty());  // pocketed
    EXPECT_EQ(juego.espia(2).dibujos, (std::vector<std::array<int, 3>>{{programa, programa, 6}}));
    EXPECT_EQ(forcedShaderProgram(), -1);
    GLint enUso = -1, marco = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &enUso);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &marco);
    EXPECT_EQ(enUso, 0);
    EXPECT_EQ(marco, 0);

    // The balls' tops: eye distance, "affected", drawn; world position, number. Centres at
    // pixels 10, 30 and 50 of 60.
    const auto pos0 = texel(*fx.textures[1], 10, 30);
    EXPECT_NEAR(pos0[0], -0.2f, 0.02f);
    EXPECT_NEAR(pos0[2], 0.1f, 0.01f);  // the top of a ball resting at z 0 with radius 0.05
    EXPECT_FLOAT_EQ(pos0[3], 4.0f);
    const auto dist0 = texel(*fx.textures[0], 10, 30);
    EXPECT_NEAR(dist0[0], std::sqrt(0.2f * 0.2f + 0.9f * 0.9f), 0.01f);  // from the eye at (0, 0, 1)
    EXPECT_FLOAT_EQ(dist0[1], 0.0f);
    EXPECT_FLOAT_EQ(dist0[3], 1.0f);
    EXPECT_FLOAT_EQ(texel(*fx.textures[1], 50, 30)[3], 6.0f);
    // Nothing where the pocketed ball lies, nor in the corners.
    for (const auto& [x, y] : {std::pair{30, 30}, std::pair{0, 0}, std::pair{59, 59}}) {
        EXPECT_EQ(texel(*fx.textures[1], x, y), (std::array<float, 4>{0, 0, 0, 0})) << x << "," << y;
        EXPECT_EQ(texel(*fx.textures[0], x, y), (std::array<float, 4>{0, 0, 0, 0})) << x << "," << y;
    }

    fx.resize({40, 20, 32, 32});
    EXPECT_EQ(fx.textures[1]->width, 40);
    EXPECT_EQ(fx.textures[1]->height, 20);
    EXPECT_GT(fx.program->getId(), 0);
}

}  // namespace
