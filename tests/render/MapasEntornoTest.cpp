// Environment maps: the blur passes for gloss and dirt, the six faces' orientation, the cube
// cross whose neighbours meet their centre face at every edge, and whole maps rendered into a
// material's cube map, blurred or not. The scene is a box around the viewer whose walls are
// coloured by octant, so that every direction's colour is known.
#include "render/DoblesRenderer.h"
#include "render/FrameBufferObject.h"
#include "render/PostFX.h"
#include "render/PruebaRenderer.h"
#include "render/TexturaGL.h"
#include "scene/Material3D.h"
#include "scene/TextureStage.h"
#include "scene/Texturas.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace cuevora::test;

namespace {

using Dir = std::array<int, 3>;

/// The colour of the octant a direction points into: 0.9 on a positive axis, 0.2 on a negative.
std::array<float, 3> colorOctante(const std::array<double, 3>& d) {
    return {d[0] > 0 ? 0.9f : 0.2f, d[1] > 0 ? 0.9f : 0.2f, d[2] > 0 ? 0.9f : 0.2f};
}

/// How each face looks at the world (right, up and view of its picture), from the face
/// rotations: 1 turns -90 about x then 90 about z, 2 then 270 about z, 3 none, 4 180 about x,
/// 5 -90 about x, 6 then 180 about z.
struct Marco {
    Dir derecha, arriba, vista;
};
constexpr std::array<Marco, 6> kMarcos{{
    {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
}};

/// The world direction seen at (u, v) of face `cara`'s picture, both -1..1.
std::array<double, 3> direccion(int cara, double u, double v) {
    const Marco& m = kMarcos[static_cast<std::size_t>(cara - 1)];
    std::array<double, 3> d{};
    for (std::size_t i = 0; i < 3; ++i) d[i] = m.vista[i] + u * m.derecha[i] + v * m.arriba[i];
    return d;
}

/// A renderer whose table is the octant box around the origin, drawn unlit.
class OGLEntorno : public OGLPrueba {
public:
    using OGLPrueba::OGLPrueba;
    using OGL::objetivoFrame_;

protected:
    void dibujarMesaCara(const ListaLod*, bool, const Vector3d&, ContextoDibujo*) override {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glUseProgram(0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBegin(GL_QUADS);
        for (int eje = 0; eje < 3; ++eje)
            for (int s : {-1, 1})
                for (int qb : {-1, 1})
                    for (int qc : {-1, 1}) {
                        const int b = (eje + 1) % 3, c = (eje + 2) % 3;
                        std::array<double, 3> centro{};
                        centro[static_cast<std::size_t>(eje)] = s;
                        centro[static_cast<std::size_t>(b)] = qb;
                        centro[static_cast<std::size_t>(c)] = qc;
                        const auto color = colorOctante(centro);
                        glColor3f(color[0], color[1], color[2]);
                        const double esquinas[4][2] = {{0, 0}, {1.0 * qb, 0}, {1.0 * qb, 1.0 * qc}, {0, 1.0 * qc}};
                        for (const auto& e : esquinas) {
                            double p[3];
                            p[eje] = s;
                            p[b] = e[0];
                            p[c] = e[1];
                            glVertex3d(p[0], p[1], p[2]);
                        }
                    }
        glEnd();
        glPopAttrib();
    }
    ElementoJuegoGrafico* graficoEscenario() override { return nullptr; }
};

class MapasEntornoTest : public PruebaRenderer<OGLEntorno> {
protected:
    void SetUp() override {
        PruebaRenderer::SetUp();
        config.current.width = 64;
        config.current.height = 48;
        crearRenderer();
        renderer->initGraphics();
    }

    /// Pixel (x, y) of the bound read framebuffer as floats.
    static std::array<float, 4> leer(int x, int y) {
        std::array<float, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, p.data());
        return p;
    }
    /// Face `cara` (1 to 6) of a cube map, `lado` texels a side, as floats.
    static std::vector<float> caraCubo(int textura, int cara, int lado) {
        std::vector<float> t(static_cast<std::size_t>(lado * lado * 4));
        glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(textura));
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(cara - 1), 0, GL_RGBA, GL_FLOAT, t.data());
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return t;
    }
    /// A material with a reflection stage and cube faces of `lado` texels.
    static Material3D materialEspejo(int lado) {
        Material3D m;
        m.reflectionCubeSize = lado;
        m.addTextureStage(std::make_shared<TextureStage>(1, TextureStage::kReflection, 1, "envMap", -1, 1.0f));
        return m;
    }
    /// The six cube faces of the scene seen from the origin, `lado` texels a side, drawn through
    /// `objetivo` into `caras` as the map makes them (RGBA16F, no depth comparison; `cercano`
    /// samples them nearest instead of linear); `fuentes` points at them.
    void dibujarCaras(FrameBufferObject& objetivo, std::array<TexturaGL, 6>& caras,
                      std::array<const SimpleTextureInterface*, 6>& fuentes, int lado, bool cercano) {
        for (int g = 1; g <= 6; ++g) {
            TexturaGL& c = caras[static_cast<std::size_t>(g - 1)];
            c.create(lado, lado, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(c.getTextureId()));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
            if (cercano) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            fuentes[static_cast<std::size_t>(g - 1)] = &c;
            const SimpleTextureInterface* t[1] = {&c};
            objetivo.bindTextures(t, 1);
            setViewportPerspective(lado, lado, 90.0f, 0.01f);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            renderer->renderCubeFace(nullptr, {0.0, 0.0, 0.0}, g, 0x62u);
        }
    }
};

constexpr int kLado = 16;

}  // namespace

TEST(PasadasMapaEntorno, BlurPassesFollowTheGlossAndTheBallSetsDirt) {
    const struct {
        double brillo;
        std::int32_t pasadas;
    } porBrillo[] = {{1.0, 0}, {0.5, 10}, {0.0, 20}, {0.96, 0}, {0.04, 19}, {1.5, 0}, {-0.2, 20},
                     {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : porBrillo) EXPECT_EQ(OGL::blurPassesForGloss(c.brillo), c.pasadas) << c.brillo;
    const struct {
        std::int32_t suciedad;
        std::int32_t pasadas;
    } porSuciedad[] = {{0, 1}, {10, 1}, {20, 3}, {30, 9}, {1000, 20}, {-5, 1}};
    for (const auto& c : porSuciedad) EXPECT_EQ(OGL::blurPassesForDirt(c.suciedad), c.pasadas) << c.suciedad;
}

TEST(PasadasMapaEntorno, EveryFaceOfTheCrossKnowsItsNeighboursAndHowTheyAreTurned) {
    const struct {
        int cara;
        std::array<std::int32_t, 4> vecinas, giros;
    } casos[] = {{1, {4, 6, 3, 5}, {3, 0, 1, 0}}, {2, {4, 5, 3, 6}, {1, 0, 3, 0}}, {3, {5, 1, 6, 2}, {0, 3, 2, 1}},
                 {4, {6, 1, 5, 2}, {2, 1, 0, 3}}, {5, {4, 1, 3, 2}, {0, 0, 0, 0}}, {6, {4, 2, 3, 1}, {2, 0, 2, 0}}};
    for (const auto& c : casos) {
        const OGL::DisposicionCara d = OGL::cubeCrossFaceLayout(c.cara);
        EXPECT_EQ(d.vecinas, c.vecinas) << c.cara;
        EXPECT_EQ(d.giros, c.giros) << c.cara;
    }
    using C = std::array<std::array<float, 2>, 4>;
    EXPECT_EQ(OGL::coordenadasGiradas(0), (C{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}));
    EXPECT_EQ(OGL::coordenadasGiradas(1), (C{{{0, 1}, {0, 0}, {1, 0}, {1, 1}}}));
    EXPECT_EQ(OGL::coordenadasGiradas(2), (C{{{1, 1}, {0, 1}, {0, 0}, {1, 0}}}));
    EXPECT_EQ(OGL::coordenadasGiradas(-1), OGL::coordenadasGiradas(3));
}

TEST_F(MapasEntornoTest, EachFaceLooksWhereItsRotationPointsIt) {
    TexturaGL cara;
    cara.create(32, 32, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
    FrameBufferObject objetivo(-1, 0, 0);
    const SimpleTextureInterface* t[1] = {&cara};
    for (int g = 1; g <= 6; ++g) {
        objetivo.bindTextures(t, 1);
        setViewportPerspective(32, 32, 90.0f, 0.01f);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->renderCubeFace(nullptr, {0.0, 0.0, 0.0}, g, 0x62u);
        for (const auto& q : {std::array<int, 2>{8, 8}, {24, 8}, {24, 24}, {8, 24}}) {
            const auto esperado = colorOctante(direccion(g, q[0] < 16 ? -0.5 : 0.5, q[1] < 16 ? -0.5 : 0.5));
            const auto p = leer(q[0], q[1]);
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(p[i], esperado[i], 0.02) << "face " << g << " at " << q[0] << "," << q[1];
        }
    }
    objetivo.unbind();
    objetivo.release();
}

TEST_F(MapasEntornoTest, TheCrossShowsEachNeighbourTurnedSoThatItsEdgeMeetsTheCentreFace) {
    std::array<TexturaGL, 6> caras;
    std::array<const SimpleTextureInterface*, 6> fuentes{};
    FrameBufferObject objetivo(-1, 0, 0);
    dibujarCaras(objetivo, caras, fuentes, kLado, true);
    TexturaGL cruz;
    cruz.create(3 * kLado, 3 * kLado, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
    const SimpleTextureInterface* t[1] = {&cruz};
    // Along each edge of the centre cell, a quarter and three quarters of the way, the texel
    // just inside the centre and the one just across in the neighbour's cell: the same octant.
    const int a = kLado, z = 2 * kLado - 1;
    const int q1 = kLado + kLado / 4, q3 = kLado + 3 * kLado / 4;
    const std::array<std::array<int, 4>, 8> pares{{{q1, z, q1, z + 1},
                                                   {q3, z, q3, z + 1},
                                                   {z, q1, z + 1, q1},
                                                   {z, q3, z + 1, q3},
                                                   {q1, a, q1, a - 1},
                                                   {q3, a, q3, a - 1},
                                                   {a, q1, a - 1, q1},
                                                   {a, q3, a - 1, q3}}};
    for (int o = 1; o <= 6; ++o) {
        objetivo.bindTextures(t, 1);
        renderer->blurCubeFaces(fuentes, o, kLado);
        // The centre cell is the face itself.
        const auto centro = leer(kLado + 2, kLado + 2);
        const auto esperado = colorOctante(direccion(o, -0.5, -0.5));
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(centro[i], esperado[i], 0.02) << o;
        for (const auto& p : pares) {
            const auto dentro = leer(p[0], p[1]);
            const auto fuera = leer(p[2], p[3]);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(dentro[i], fuera[i], 0.02) << "face " << o << " across " << p[0] << "," << p[1] << " / "
                                                       << p[2] << "," << p[3];
        }
        // The corner cells stay black.
        EXPECT_EQ(leer(2, 2)[0], 0.0f) << o;
    }
    objetivo.unbind();
    objetivo.release();
}

TEST_F(MapasEntornoTest, AnUnblurredMapHoldsTheSixFacesAndTheWindowsViewComesBack) {
    Material3D espejo = materialEspejo(kLado);
    ASSERT_TRUE(renderer->renderEnvironmentMap(nullptr, espejo, {0.0, 0.0, 0.0}, 0x42u, 0));
    EXPECT_EQ(renderer->quadsDifuminadoUltimoMapa(), 0);
    const int mapa = espejo.getTextureStages().front()->textureName;
    ASSERT_NE(mapa, -1);
    for (int g = 1; g <= 6; ++g) {
        const auto cara = caraCubo(mapa, g, kLado);
        for (const auto& q : {std::array<int, 2>{4, 4}, {12, 4}, {12, 12}, {4, 12}}) {
            const auto esperado = colorOctante(direccion(g, q[0] < 8 ? -0.5 : 0.5, q[1] < 8 ? -0.5 : 0.5));
            const std::size_t k = static_cast<std::size_t>((q[1] * kLado + q[0]) * 4);
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(cara[k + i], esperado[i], 0.02) << "face " << g;
        }
    }
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[2], 64);
    EXPECT_EQ(v[3], 48);
    textureCacheRelease(mapa);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MapasEntornoTest, ADullMaterialsMapIsBlurredTwicePerPassAcrossTheFaceEdges) {
    Material3D espejo = materialEspejo(kLado);
    ASSERT_TRUE(renderer->renderEnvironmentMap(nullptr, espejo, {0.0, 0.0, 0.0}, 0x42u, OGL::blurPassesForGloss(0.5)));
    EXPECT_EQ(renderer->quadsDifuminadoUltimoMapa(), 6 * 20);
    const int mapa = espejo.getTextureStages().front()->textureName;
    // Each face is blurred together with its turned neighbours: along a cube edge the two faces
    // meeting there agree, which they do only when the neighbours met the face in the cross.
    // Face 5 (looking along +y) and face 1 (+x) share the edge x = y, at face 5's right and
    // face 1's left.
    const auto cinco = caraCubo(mapa, 5, kLado);
    const auto uno = caraCubo(mapa, 1, kLado);
    for (int fila : {5, 10}) {
        const std::size_t k5 = static_cast<std::size_t>((fila * kLado + kLado - 1) * 4);
        const std::size_t k1 = static_cast<std::size_t>((fila * kLado + 0) * 4);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(cinco[k5 + i], uno[k1 + i], 0.05) << fila;
    }
    // Face 1's top edge meets face 4 (looking up), which the cross turns a quarter round: the
    // upper row of face 1 agrees with face 4's right column.
    const auto cuatro = caraCubo(mapa, 4, kLado);
    for (int col : {5, 10}) {
        // Face 1 at (u, top) looks at (1, -u, 1); face 4 sees (1, -v', 1) at its right edge,
        // with v' = u, i.e. row `col`.
        const std::size_t k1 = static_cast<std::size_t>(((kLado - 1) * kLado + col) * 4);
        const std::size_t k4 = static_cast<std::size_t>((col * kLado + kLado - 1) * 4);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(uno[k1 + i], cuatro[k4 + i], 0.05) << col;
    }
    // The blur mixed the octants: a quadrant's centre is no longer its own pure colour.
    const std::size_t centro = static_cast<std::size_t>((4 * kLado + 4) * 4);
    const auto puro = colorOctante(direccion(1, -0.5, -0.5));
    float diferencia = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) diferencia += std::fabs(uno[centro + i] - puro[i]);
    EXPECT_GT(diferencia, 0.02f);
    for (float x : uno) EXPECT_TRUE(std::isfinite(x));
    textureCacheRelease(mapa);
}

TEST_F(MapasEntornoTest, ABlurReachingLessThanAFaceGivesTheMapOfTheWholeCross) {
    // The map blurs each face in a cross cut to the blur's reach; the reference here blurs it
    // in the whole 3 x 3 cross, as the same passes over the same texels.
    constexpr int lado = 48;
    const std::int32_t pasadas = OGL::blurPassesForGloss(0.85);
    ASSERT_EQ(pasadas, 3) << "a margin of 8 texels, well inside the neighbours";
    Material3D espejo = materialEspejo(lado);
    ASSERT_TRUE(renderer->renderEnvironmentMap(nullptr, espejo, {0.0, 0.0, 0.0}, 0x42u, pasadas));
    const int mapa = espejo.getTextureStages().front()->textureName;

    FrameBufferObject objetivo(-1, 0, 0);
    std::array<TexturaGL, 6> caras;
    std::array<const SimpleTextureInterface*, 6> fuentes{};
    dibujarCaras(objetivo, caras, fuentes, lado, false);
    const GLuint programas[2] = {static_cast<GLuint>(verticalBlurProgram().getId()),
                                 static_cast<GLuint>(horizontalBlurProgram().getId())};
    for (GLuint p : programas) {
        glUseProgram(p);
        glUniform1f(glGetUniformLocation(p, "blur"), static_cast<float>(3 * lado));
    }
    glUseProgram(0);
    std::array<TexturaGL, 2> cruces;
    for (TexturaGL& c : cruces) {
        c.create(3 * lado, 3 * lado, GL_RGBA16F, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(c.getTextureId()));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    float mayor = 0.0f;
    for (int o = 1; o <= 6; ++o) {
        const SimpleTextureInterface* a[1] = {&cruces[0]};
        objetivo.bindTextures(a, 1);
        renderer->blurCubeFaces(fuentes, o, lado);
        std::size_t escrita = 0;
        for (int k = 0; k < 2 * pasadas; ++k) {
            const SimpleTextureInterface* d[1] = {&cruces[1 - escrita]};
            objetivo.bindTextures(d, 1);
            drawFullscreenPass(3 * lado, 3 * lado, static_cast<int>(programas[k % 2]), {&cruces[escrita]});
            escrita = 1 - escrita;
        }
        const SimpleTextureInterface* leida[1] = {&cruces[escrita]};
        objetivo.bindTextures(leida, 1);
        std::vector<float> esperada(static_cast<std::size_t>(lado * lado * 4));
        glReadPixels(lado, lado, lado, lado, GL_RGBA, GL_FLOAT, esperada.data());
        const std::vector<float> cara = caraCubo(mapa, o, lado);
        for (std::size_t i = 0; i < cara.size(); ++i) mayor = std::max(mayor, std::fabs(cara[i] - esperada[i]));
    }
    EXPECT_LT(mayor, 1.0f / 512.0f) << "largest difference from the whole cross's blur";
    objetivo.soltarColores();
    objetivo.unbind();
    objetivo.release();
    textureCacheRelease(mapa);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MapasEntornoTest, AMapLeavesNoTemporaryHeldByTheFrameTarget) {
    // The faces and crosses are deleted after the map; a framebuffer still holding one would
    // keep its texels (here 6 faces and 2 crosses of RGBA16F) for the rest of the match.
    Material3D espejo = materialEspejo(kLado);
    ASSERT_TRUE(renderer->renderEnvironmentMap(nullptr, espejo, {0.0, 0.0, 0.0}, 0x42u, OGL::blurPassesForGloss(0.5)));
    ASSERT_TRUE(renderer->objetivoFrame_);
    ASSERT_GE(renderer->objetivoFrame_->sizeCache.size(), 2u) << "faces and crosses";
    GLint previo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previo);
    for (const FrameBufferObject::SizeEntry& e : renderer->objetivoFrame_->sizeCache) {
        glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
        GLint nombre = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &nombre);
        EXPECT_EQ(nombre, 0) << e.width << " x " << e.height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previo));
    textureCacheRelease(espejo.getTextureStages().front()->textureName);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MapasEntornoTest, NoMapWithoutAReflectionStageOrWithAnEmptyFace) {
    Material3D mate;
    EXPECT_FALSE(renderer->renderEnvironmentMap(nullptr, mate, {0.0, 0.0, 0.0}, 0, 0));
    Material3D vacio = materialEspejo(0);
    EXPECT_FALSE(renderer->renderEnvironmentMap(nullptr, vacio, {0.0, 0.0, 0.0}, 0, 3));
    EXPECT_EQ(vacio.getTextureStages().front()->textureName, -1);
}
