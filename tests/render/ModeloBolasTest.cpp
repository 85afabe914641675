// The ball set's graphics with the shipped ball model under Mesa's llvmpipe: two model loads per
// set, the other balls sharing ball 1's geometry, freed once; each ball's material with its
// pictures on units 0 to 2, an empty environment stage after them and its program's values; the
// pictures that fail left out; a draw that sends the neighbours only when there are some; and
// only the balls on the table drawn.
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "render/BilliardsBallsetGfx.h"
#include "scenegfx/Escena.h"
#include "scenegfx/Objeto3d.h"

#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

const char* kSnooker = "..\\data\\ballsets\\snooker_championship\\snooker_championship.bst";

/// The one object of ball graphic `g`'s scene.
Objeto3d& objeto(const BilliardsBallGfx& g) {
    auto* escena = dynamic_cast<Escena*>(g.getEscena());
    EXPECT_NE(escena, nullptr);
    EXPECT_EQ(escena->numListasLod(), 1);
    return *escena->listaLod(0)->entradas.front().objeto;
}

float uniformeFloat(GLuint programa, const char* nombre) {
    float v = -1.0f;
    glGetUniformfv(programa, glGetUniformLocation(programa, nombre), &v);
    return v;
}

class ModeloBolas : public GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {64, 64}; }
    void SetUp() override {
        GlTest::SetUp();
        instalarEscenasGraficas();
        trabajo = std::make_unique<WorkFolderScope>(carpetaTrabajo());
    }
    void TearDown() override {
        trabajo.reset();
        instalarFabricaEscenas({});
        GlTest::TearDown();
    }
    virtual std::filesystem::path carpetaTrabajo() { return contentDir() / "bin"; }
    std::unique_ptr<WorkFolderScope> trabajo;
};

TEST(LadoEntornoBola, HalvesFrom512PerQualityStepAndClampsTheQuality) {
    for (const auto& [calidad, lado] : {std::pair{4, 512}, std::pair{3, 256}, std::pair{2, 128}, std::pair{1, 64},
                                        std::pair{0, 32}, std::pair{-3, 32}, std::pair{9, 512}})
        EXPECT_EQ(ladoEntornoBola(calidad), lado) << calidad;
}

TEST_F(ModeloBolas, TheCueBallAndBallOneLoadTheModelTheOthersShareItsGeometryFreedOnce) {
    RackBolas juego(kSnooker);
    juego.setSuciedad(37);
    ASSERT_EQ(juego.balls.size(), 22u);
    BilliardsBallsetGfx bolas(juego);
    bolas.cargarGfx();
    const auto& g = bolas.graficos();

    // Two meshes: the cue ball's and ball 1's, which every later ball shares with its buffers.
    const Objeto3d& blanca = objeto(*g[0]);
    const Objeto3d& uno = objeto(*g[1]);
    ASSERT_NE(blanca.getMalla(), nullptr);
    ASSERT_NE(uno.getMalla(), nullptr);
    EXPECT_NE(blanca.getMalla(), uno.getMalla());
    ASSERT_TRUE(uno.buffersCreados());
    ASSERT_FALSE(uno.buffersCoordenadas().empty());
    const int coordenadas = uno.buffersCoordenadas()[0];
    EXPECT_GT(coordenadas, 0) << "the UV layer \"UVMap\" feeds the texture coordinates";
    std::vector<int> texturas;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const Objeto3d& o = objeto(*g[i]);
        EXPECT_EQ(g[i]->getNombre(), "bola" + std::to_string(i));
        EXPECT_TRUE(g[i]->gfxCargado());
        if (i >= 2) {
            EXPECT_EQ(o.getMalla(), uno.getMalla()) << i;
            EXPECT_EQ(o.buffersCoordenadas(), uno.buffersCoordenadas()) << i;
            EXPECT_EQ(o.material.program.getId(), uno.material.program.getId()) << i;
        }
        // Picture, dirt and relief on units 0 to 2, from the model's UV layer, and the empty
        // environment stage after them.
        const auto& etapas = o.material.getTextureStages();
        ASSERT_EQ(etapas.size(), 4u) << i;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(etapas[k]->unit, static_cast<int>(k) + 1) << i;
            EXPECT_EQ(etapas[k]->kind, TextureStage::kRefraction) << i;
            EXPECT_EQ(etapas[k]->uvLayerName, "UVMap") << i;
            EXPECT_NE(etapas[k]->textureName, -1) << i << " stage " << k;
            texturas.push_back(etapas[k]->textureName);
        }
        EXPECT_EQ(etapas[3]->unit, 4) << i;
        EXPECT_EQ(etapas[3]->kind, TextureStage::kReflection) << i;
        EXPECT_EQ(etapas[3]->textureName, -1) << i;
        EXPECT_EQ(o.material.reflectionCubeSize, 512) << i << ": the environment map at full texture quality";
    }
    // Each ball has its own picture; the reds share theirs.
    EXPECT_NE(objeto(*g[0]).material.getTextureStages()[0]->textureName,
              objeto(*g[1]).material.getTextureStages()[0]->textureName);

    // The cue ball's own program holds its values: the dirtiness, its cue-ball set's tiles and
    // its look.
    const auto programa = static_cast<GLuint>(blanca.material.program.getId());
    ASSERT_GT(programa, 0u);
    EXPECT_FLOAT_EQ(uniformeFloat(programa, "suciedad"), 0.37f);
    std::array<float, 2> tile{-1, -1};
    glGetUniformfv(programa, glGetUniformLocation(programa, "tile"), tile.data());
    EXPECT_FLOAT_EQ(tile[0], juego.getCueBallEnUso().tileX);
    EXPECT_FLOAT_EQ(tile[1], juego.getCueBallEnUso().tileY);
    EXPECT_FLOAT_EQ(uniformeFloat(programa, "reflBase"), g[0]->params.reflBase);
    EXPECT_FLOAT_EQ(uniformeFloat(programa, "reflFresnelPow"), g[0]->params.reflFresnelPow);
    EXPECT_FLOAT_EQ(uniformeFloat(programa, "irrPower"), g[0]->irradiationFactors[3]);
    EXPECT_GE(g[0]->ballPosLocation, 0);
    EXPECT_EQ(bolas.materialPrimero(), &blanca.material);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The release frees the shared buffers once, every picture and both programs.
    const int programaUno = uno.material.program.getId();
    bolas.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(coordenadas)));
    EXPECT_FALSE(glIsProgram(programa));
    EXPECT_FALSE(glIsProgram(static_cast<GLuint>(programaUno)));
    for (int t : std::set<int>(texturas.begin(), texturas.end())) EXPECT_FALSE(glIsTexture(static_cast<GLuint>(t))) << t;
    for (const auto& b : g) EXPECT_FALSE(b->gfxCargado());
}

TEST_F(ModeloBolas, ADrawSendsTheNeighboursOnlyWhenThereAreSomeAndOnlyBallsOnTheTableAreDrawn) {
    RackBolas juego(kSnooker);
    for (Bola& b : juego.balls) {
        b.position = {5.0, 5.0, 0.0};  // out of the picture
        b.pocketed = false;
        b.offTable = false;
        b.present = true;
    }
    // Ball 3 at the left of the view, ball 4 at the right but pocketed.
    juego.balls[3].position = {-0.05, 0.0, -0.028575};
    juego.balls[4].position = {0.05, 0.0, -0.028575};
    juego.balls[4].pocketed = true;
    BilliardsBallsetGfx bolas(juego);
    bolas.cargarGfx();
    BilliardsBallGfx& tres = *bolas.graficos()[3];
    const auto programa = static_cast<GLuint>(objeto(tres).material.program.getId());
    ASSERT_GT(programa, 0u);
    const GLint colores = glGetUniformLocation(programa, "surroundingBallsColors");
    const GLint pesos = glGetUniformLocation(programa, "mulSurroundColor");
    ASSERT_NE(colores, -1);
    ASSERT_NE(pesos, -1);
    glUseProgram(programa);
    glUniform3f(colores, 0.25f, 0.25f, 0.25f);
    glUseProgram(0);

    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.1, 0.1, -0.1, 0.1, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // No neighbours: the arrays keep what they held.
    tres.vecinos.numEntradas = 0;
    bolas.drawBalls(nullptr);
    std::array<float, 3> color{};
    glGetUniformfv(programa, colores, color.data());
    EXPECT_EQ(color, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
    EXPECT_TRUE(tres.uniformsSet);

    // Ball 3 is drawn where it lies; the pocketed ball 4 is not.
    const auto pixel = [&](int x, int y) { return gl->pixel(x, y); };
    const auto p3 = pixel(16, 32), p4 = pixel(48, 32);
    EXPECT_GT(int(p3[0]) + p3[1] + p3[2], 0) << "ball 3 is drawn";
    EXPECT_EQ(int(p4[0]) + p4[1] + p4[2], 0) << "the pocketed ball is not";

    // Two neighbours: both entries of each array are sent.
    tres.vecinos.numEntradas = 2;
    tres.vecinos.colores[0] = {1.0f, 0.0f, 0.0f};
    tres.vecinos.colores[1] = {0.0f, 1.0f, 0.0f};
    tres.vecinos.pesos = {0.5f, 0.75f};
    tres.vecinos.direcciones[0] = {1.0f, 0.0f, 0.0f};
    tres.pintar(nullptr);
    std::array<float, 6> dos{};
    glGetUniformfv(programa, colores, dos.data());
    glGetUniformfv(programa, glGetUniformLocation(programa, "surroundingBallsColors[1]"), dos.data() + 3);
    EXPECT_EQ(dos, (std::array<float, 6>{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}));
    std::array<float, 2> mul{};
    glGetUniformfv(programa, pesos, mul.data());
    glGetUniformfv(programa, glGetUniformLocation(programa, "mulSurroundColor[1]"), mul.data() + 1);
    EXPECT_EQ(mul, (std::array<float, 2>{0.5f, 0.75f}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    bolas.release();
}

/// A content folder without the dirt and relief pictures.
class ModeloBolasSinFotos : public ModeloBolas {
protected:
    std::filesystem::path carpetaTrabajo() override {
        namespace fs = std::filesystem;
        const fs::path origen = contentDir();
        for (const char* carpeta : {"bin", "data/common/textures"}) fs::create_directories(copia.path() / carpeta);
        for (const char* carpeta : {"data/common/models", "data/common/shaders", "data/common/surfaces", "data/ballsets"})
            fs::copy(origen / carpeta, copia.path() / carpeta, fs::copy_options::recursive);
        return copia.path() / "bin";
    }
    TempDir copia;
};

TEST_F(ModeloBolasSinFotos, APictureThatFailsLeavesItsStageOut) {
    RackBolas juego(kSnooker);
    BilliardsBallsetGfx bolas(juego);
    bolas.cargarGfx();
    for (const auto& g : bolas.graficos()) {
        // The ball's picture on unit 0, the relief (a fourth sampler) missing as well, the
        // environment stage after the picture.
        const auto& etapas = objeto(*g).material.getTextureStages();
        ASSERT_EQ(etapas.size(), 2u);
        EXPECT_EQ(etapas[0]->unit, 1);
        EXPECT_NE(etapas[0]->textureName, -1);
        EXPECT_EQ(etapas[1]->unit, 4);
        EXPECT_EQ(etapas[1]->kind, TextureStage::kReflection);
    }
    // No chalk picture either: no chalk stage, so no mark is drawn.
    EXPECT_TRUE(recursosTiza().getTextureStages().empty());
    bolas.release();
}

}  // namespace
