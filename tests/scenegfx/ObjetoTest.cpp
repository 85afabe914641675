// Drawable objects: world bounds, frustum planes and culling, face order, tangents, the dynamic
// object's orientation, the buffers a program asks for, a drawn triangle read back, and meshes
// with indices outside their lists.
#include "EscenaPrueba.h"

#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "scenegfx/ObjetoDinamico.h"
#include "scenegfx/Objeto3d.h"
#include "scenegfx/PlanosFrustum.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace cuevora::test;

// Each call builds a new mesh, so an object that reorders its faces while preparing its buffers
// leaves the other objects of the test alone.
std::shared_ptr<Malla3D> mallaDe(const GmtObj& m) { return std::make_shared<Malla3D>(m); }

TEST(Objeto3dLimites, AScaleOfTheTransformScalesTheWorldSphere) {
    Objeto3d o(mallaDe(triangulo("t")));
    const auto& e = o.esferaEnvolvente();
    // The triangle spans 0 to 2 in x and y, so its centre is (1, 1) and the farthest corner lies
    // sqrt(1 + 1) away.
    EXPECT_FLOAT_EQ(e.radio, std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(o.centro()[0], 1.0f);
    EXPECT_FLOAT_EQ(o.centro()[1], 1.0f);

    // Column-major: x is stretched by 3 and the last four values move z by 5. The centre (1, 1, 0)
    // goes to (3, 1, 5), and the radius takes the whole factor 3 although y and z keep their
    // scale, so the sphere still encloses the stretched mesh.
    o.setMatriz({3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1});
    EXPECT_FLOAT_EQ(o.esferaEnvolvente().radio, 3.0f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(o.esferaEnvolvente().centro[0], 3.0f);
    EXPECT_FLOAT_EQ(o.centro()[0], 3.0f);
    EXPECT_FLOAT_EQ(o.centro()[2], 5.0f);
}

// A symmetric perspective projection (as gluPerspective makes it), column-major.
std::array<float, 16> perspectiva(float fovY, float aspecto, float n, float f) {
    // The cotangent of half the vertical angle: 60 degrees gives 1 / tan(30°), about 1.732.
    const float c = 1.0f / std::tan(fovY * 0.5f * static_cast<float>(M_PI) / 180.0f);
    // `n` and `f` must differ and `aspecto` must not be 0, as both are divided by. The -1 puts -z
    // into w, so points in front of the eye have negative z and positive w.
    return {c / aspecto, 0, 0, 0, 0, c, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
}

// Positive on the inner side of the plane. It is a true distance only while the plane's normal has
// length 1, which the test below checks for each plane.
float valor(const PlanoFrustum& p, float x, float y, float z) { return p[0] * x + p[1] * y + p[2] * z + p[3]; }

TEST(PlanosFrustumTest, PlanesComeRightLeftBottomTopFarNear) {
    // With an identity model-view matrix the planes come out in eye space, looking along -z.
    const std::array<float, 16> identidad = GmtObj::kIdentidad;
    const auto proyeccion = perspectiva(60.0f, 1.5f, 1.0f, 100.0f);
    const PlanosFrustum p = extractFrustumPlanes(identidad.data(), proyeccion.data());
    EXPECT_LT(p[0][0], 0.0f);  // right: inside lies towards -x
    EXPECT_GT(p[1][0], 0.0f);
    // The view is symmetric about x = 0, so the right and left planes mirror each other: opposite
    // x, equal z.
    EXPECT_FLOAT_EQ(p[0][0], -p[1][0]);
    EXPECT_FLOAT_EQ(p[0][2], p[1][2]);
    EXPECT_GT(p[2][1], 0.0f);  // bottom
    EXPECT_LT(p[3][1], 0.0f);  // top
    EXPECT_NEAR(p[4][2], 1.0f, 1e-5);  // far: (0, 0, 1, f)
    EXPECT_NEAR(p[4][3], 100.0f, 1e-3);
    EXPECT_NEAR(p[5][2], -1.0f, 1e-5);  // near: (0, 0, -1, -n)
    EXPECT_NEAR(p[5][3], -1.0f, 1e-5);
    // The point (0, 0, -5) lies between near 1 and far 100, so it must be inside all the planes:
    // the far plane gives -5 + 100 = 95, the near one 5 - 1 = 4.
    for (const PlanoFrustum& plano : p) {
        EXPECT_NEAR(plano[0] * plano[0] + plano[1] * plano[1] + plano[2] * plano[2], 1.0f, 1e-5);
        EXPECT_GT(valor(plano, 0, 0, -5), 0.0f);
    }
    // A point behind the eye fails the near plane: -5 - 1 = -6.
    EXPECT_LT(valor(p[5], 0, 0, 5), 0.0f);
}

TEST(Objeto3dTangentes, TangentsFollowTheTextureMappingAndVanishWhenDegenerate) {
    Malla3D malla(triangulo("t"));
    auto t = Objeto3d::calcularTangentes(malla, malla.caras[0]);
    for (const auto& tk : t) {
        EXPECT_FLOAT_EQ(tk[0], 1.0f);
        EXPECT_FLOAT_EQ(tk[1], 0.0f);
        EXPECT_FLOAT_EQ(tk[2], 0.0f);
    }
    // A copy of the face whose normals lie along the tangent (1, 0, 0). No part of that tangent is
    // perpendicular to them, so the result must be the zero vector and not a division by zero.
    GmtObj::Cara paralela = malla.caras[0];
    paralela.normales = {{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}};
    t = Objeto3d::calcularTangentes(malla, paralela);
    EXPECT_EQ(t[0], (Objeto3d::Punto{0, 0, 0}));
    // Without texture coordinates there is no direction to follow, and the tangent is zero again.
    GmtObj::Cara sinTextura = malla.caras[0];
    sinTextura.carasTextura.clear();
    EXPECT_EQ(Objeto3d::calcularTangentes(malla, sinTextura)[1], (Objeto3d::Punto{0, 0, 0}));
}

TEST(ObjetoDinamicoTest, OrientationFromARotationVector) {
    ObjetoDinamico o(nullptr);
    // The vector's direction is the axis and its length the angle. The quaternion has w first:
    // half a turn about z gives (cos 90°, 0, 0, sin 90°) = (0, 0, 0, 1).
    o.orientar({0, 0, M_PI});
    EXPECT_NEAR(o.rotacion[0], 0.0, 1e-12);
    EXPECT_NEAR(o.rotacion[3], 1.0, 1e-12);
    EXPECT_EQ(o.rotacion[1], 0.0);
    // A zero vector has no axis to normalise, so it must give the identity exactly.
    o.orientar({0, 0, 0});
    EXPECT_EQ(o.rotacion, (std::array<double, 4>{1, 0, 0, 0}));
}

// The tests that create buffers, build programs or draw use this fixture for its GL context, and
// release their objects before it ends.
class ObjetoGl : public EscenaGlTest {
protected:
    // Two faces whose corners lie at squared distance 1 and 9 from the origin, in `orden`.
    static GmtObj dosCaras(bool cercaPrimero) {
        GmtObj m;
        m.vertices = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
        GmtObj::Cara cerca, lejos;
        cerca.vertices = {0, 1, 2};
        lejos.vertices = {3, 4, 5};
        m.caras = cercaPrimero ? std::vector<GmtObj::Cara>{cerca, lejos} : std::vector<GmtObj::Cara>{lejos, cerca};
        return m;
    }
};

TEST_F(ObjetoGl, TransparentFacesFarthestFirstOpaqueNearestFirst) {
    // Both objects start in the opposite of the expected order, so the checks pass only if the
    // faces are really sorted. Vertex 3 belongs to the far face, vertex 0 to the near one.
    Objeto3d transparente(mallaDe(dosCaras(true)));
    // Set before the buffers are prepared, because that step picks the sort direction from it.
    transparente.material.transparent = true;
    ASSERT_TRUE(transparente.prepararBuffers());
    EXPECT_EQ(transparente.getMalla()->caras[0].vertices[0], 3);
    EXPECT_EQ(transparente.numVertices(), 6);

    Objeto3d opaco(mallaDe(dosCaras(false)));
    ASSERT_TRUE(opaco.prepararBuffers());
    EXPECT_EQ(opaco.getMalla()->caras[0].vertices[0], 0);
    EXPECT_EQ(opaco.bufferPesos(), -1);  // no vertex groups, no joint buffers
    EXPECT_EQ(opaco.bufferArticulaciones(), -1);
    transparente.liberar();
    opaco.liberar();
}

TEST_F(ObjetoGl, TextureCoordinateSetsFollowTheProgramsSamplers) {
    dir.write("p.vert", "void main() { gl_Position = ftransform(); }\n");
    dir.write("p.frag", "uniform sampler2D mapa;\nvoid main() { gl_FragColor = texture2D(mapa, vec2(0.5)); }\n");
    const std::string shd = dir.write("p.shd",
                                      "<shader name='p'><vertex file='p.vert'/><fragment file='p.frag'>"
                                      "<tstage name='mapa' type='sampler2D' uvLayer='2'/></fragment></shader>")
                                .string();
    GmtObj m = triangulo("t", {}, "", {0, 0, 0}, "uno");
    GmtObj::CapaUV segunda = m.capasUV[0];
    segunda.nombre = "dos";
    segunda.canal = 2;
    m.capasUV.push_back(segunda);
    // A face holds one index triple per texture layer, so the second layer needs its own.
    m.caras[0].carasTextura.push_back({0, 1, 2});
    m.gruposVertice[1] = {{0, 0.5f, std::make_shared<const std::string>("hueso")}};

    Objeto3d o(mallaDe(m));
    ASSERT_TRUE(o.material.program.build(ShaderInfo(shd)));
    auto etapa = std::make_shared<TextureStage>(1, TextureStage::kDiffuse, 1, "mapa", -1, 1.0f);
    // Ties the stage to the second layer by name; the names must match exactly.
    etapa->uvLayerName = "dos";
    o.material.addTextureStage(etapa);
    o.gruposVertice = m.gruposVertice;
    ASSERT_TRUE(o.prepararBuffers());
    ASSERT_EQ(o.buffersCoordenadas().size(), 2u);
    // The only sampler reads layer 2, which is entry 1. Entry 0 keeps its place with -1, so
    // positions still match layer numbers.
    EXPECT_EQ(o.buffersCoordenadas()[0], -1);
    EXPECT_GT(o.buffersCoordenadas()[1], 0);
    EXPECT_NE(o.bufferPesos(), -1);  // weights 0: no skeleton is shipped
    EXPECT_NE(o.bufferArticulaciones(), -1);
    // The name is kept before the release so that GL itself can be asked whether the buffer is
    // gone.
    const int buffer = o.buffersCoordenadas()[1];
    o.liberar();
    EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(buffer)));
    EXPECT_EQ(o.material.program.getId(), 0);
}

TEST_F(ObjetoGl, ADrawnTriangleCoversItsPixels) {
    Objeto3d o(mallaDe(triangulo("t")));
    // With identity matrices the view spans -1 to 1, so the triangle fills its upper right quarter
    // and the other three keep the clear colour.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Lighting could change the white and a depth test could drop pixels, so both are off.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    o.dibujar(nullptr);
    // The triangle covers x > 0, y > 0, x + y < 2 of the view.
    EXPECT_EQ(gl->pixel(96, 96), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(gl->pixel(120, 70), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(gl->pixel(32, 32), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(32, 96), (Rgba8{0, 0, 0, 255}));
    o.liberar();
}

TEST_F(ObjetoGl, IndicesOutsideTheirListsAreRejectedNotRead) {
    struct Caso {
        const char* nombre;
        void (*romper)(GmtObj&);
    };
    const Caso casos[] = {
        {"vertex", [](GmtObj& m) { m.caras[0].vertices[2] = 3; }},
        {"negative vertex", [](GmtObj& m) { m.caras[0].vertices[0] = -1; }},
        {"texture face", [](GmtObj& m) { m.caras[0].carasTextura[0][1] = 7; }},
        {"texture layer", [](GmtObj& m) { m.caras[0].carasTextura.push_back({0, 0, 0}); }},
        {"vertex group", [](GmtObj& m) { m.gruposVertice[5] = {{0, 1.0f, std::make_shared<const std::string>("x")}}; }},
    };
    for (const Caso& c : casos) {
        GmtObj m = triangulo("t");
        c.romper(m);
        Objeto3d o(mallaDe(m));
        o.gruposVertice = m.gruposVertice;
        EXPECT_FALSE(o.prepararBuffers()) << c.nombre;
        o.dibujar(nullptr);  // skipped
        EXPECT_FALSE(o.buffersCreados()) << c.nombre;
    }
}

}  // namespace
