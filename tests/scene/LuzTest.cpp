// Lights: the spot's cone values and colour in the per-light arrays, its place in OpenGL's light
// state, and the reach test of a triangle.
#include "scene/Luz.h"
#include "scene/ShaderGlobals.h"

#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <memory>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class LucesGl : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        setShaderLights({});
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        setShaderLights({});
        GlTest::TearDown();
    }
};

TEST_F(LucesGl, ADefaultSpotStoresTheCosinesOfItsCone) {
    Spotlight luz("foco");
    luz.aplicar(0, kIdentity);
    const ShaderLightStaging& s = shaderLightStaging();
    ASSERT_EQ(s.spotInner.size(), 1u);
    EXPECT_FLOAT_EQ(s.spotInner[0], -1.0f);
    EXPECT_NEAR(s.spotOuter[0], std::cos(1.1 * std::numbers::pi), 1e-5);
    EXPECT_NEAR(s.spotOuter[0], -0.951f, 1e-3);
}

TEST_F(LucesGl, AplicarGrowsTheArraysButWritesTheDirectionOnlyWhereItFits) {
    Spotlight luz("foco");
    luz.intensidad = 0.5f;
    luz.color = {1.0f, 0.8f, 0.6f, 1.0f};
    luz.aplicar(3, kIdentity);
    const ShaderLightStaging& s = shaderLightStaging();
    ASSERT_EQ(s.diffuse.size(), 16u);
    EXPECT_EQ(s.spotInner.size(), 4u);
    EXPECT_EQ(s.spotOuter.size(), 4u);
    EXPECT_TRUE(s.direction.empty());
    EXPECT_FLOAT_EQ(s.diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(s.spotInner[2], 0.0f);
    EXPECT_FLOAT_EQ(s.diffuse[12], 0.5f);
    EXPECT_FLOAT_EQ(s.diffuse[13], 0.4f);
    EXPECT_FLOAT_EQ(s.diffuse[14], 0.3f);
    EXPECT_FLOAT_EQ(s.diffuse[15], 1.0f);

    // With four lights in the list the direction array holds light 3: the axis turned by the
    // view (a quarter turn about z takes (1, 0, 0) to (0, 1, 0)).
    setShaderLights({std::make_shared<Spotlight>("a"), std::make_shared<Spotlight>("b"),
                     std::make_shared<Spotlight>("c"), std::make_shared<Spotlight>("d")});
    const float quarterTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    luz.setDireccion(1, 0, 0);
    luz.aplicar(3, quarterTurn);
    ASSERT_EQ(shaderLightStaging().direction.size(), 12u);
    EXPECT_NEAR(shaderLightStaging().direction[9], 0.0f, 1e-6);
    EXPECT_NEAR(shaderLightStaging().direction[10], 1.0f, 1e-6);
    EXPECT_NEAR(shaderLightStaging().direction[11], 0.0f, 1e-6);
}

TEST_F(LucesGl, TheFixedLightSitsAtTheOriginOfTheLightsMatrix) {
    Spotlight luz("foco");
    luz.matriz[12] = 1.0f;
    luz.matriz[13] = 2.0f;
    luz.matriz[14] = 3.0f;
    luz.setDireccion(0, 1, 0);
    glPushMatrix();
    luz.aplicar(2, kIdentity);
    glPopMatrix();
    GLfloat position[4] = {};
    GLfloat direction[4] = {};
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    glGetLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, direction);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[1], 2.0f);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    EXPECT_FLOAT_EQ(direction[1], 1.0f);
    // Lights past OpenGL's fixed ones only fill the arrays.
    luz.aplicar(9, kIdentity);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(shaderLightStaging().spotInner.size(), 10u);
}

TEST(Luces, TheReachTestFindsAVertexAnEdgeOrTheAxisInTheCone) {
    Spotlight foco("foco");  // apex at the origin, axis (0, 0, -1)
    foco.corte = 30.0f;
    foco.factorApertura = 1.0f;  // half-angle 30 degrees: radius 2.89 at 5 m
    struct Case {
        const char* what;
        Vector3d a, b, c;
        bool reaches;
    };
    const Case cases[] = {
        {"a vertex on the axis", {0, 0, -5}, {10, 10, -5}, {10, 11, -5}, true},
        {"an edge across the cone", {-10, 1, -5}, {10, 1, -5}, {0, 20, -5}, true},
        {"the axis through a large triangle", {-100, -100, -5}, {100, -100, -5}, {0, 100, -5}, true},
        {"a triangle off to the side", {20, 20, -5}, {30, 20, -5}, {20, 30, -5}, false},
        {"an edge that passes outside", {-10, 4, -5}, {10, 4, -5}, {0, 20, -5}, false},
        {"a triangle behind the light", {-100, -100, 5}, {100, -100, 5}, {0, 100, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(foco.alcanzaTriangulo(c.a, c.b, c.c, 0.01), c.reaches) << c.what;

    // Wider than a half-space: half-angle 120 degrees reaches 100 degrees off the axis, not 150.
    foco.corte = 60.0f;
    foco.factorApertura = 2.0f;
    const double off100 = 100.0 * std::numbers::pi / 180.0, off150 = 150.0 * std::numbers::pi / 180.0;
    const Vector3d at100(std::sin(off100), 0, -std::cos(off100)), at150(std::sin(off150), 0, -std::cos(off150));
    EXPECT_TRUE(foco.alcanzaTriangulo(at100, at100 + Vector3d(0, 0.1, 0), at100 + Vector3d(0.1, 0, 0), 0.01));
    EXPECT_FALSE(foco.alcanzaTriangulo(at150, at150 + Vector3d(0, 0.1, 0), at150 + Vector3d(0.1, 0, 0), 0.01));
    // A light without a cone (the default 180 degrees) reaches everything.
    const Spotlight sinCono("omni");
    EXPECT_TRUE(sinCono.alcanzaTriangulo({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, 0.01));

    const Luz& base = foco;
    EXPECT_TRUE(base.activa());
}

}  // namespace
