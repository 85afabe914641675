// The camera maths against what the GL and GLU build on Mesa (look-at, rotations, products, both
// kinds of view matrix), the basis view, degenerate input without NaN, and the camera tour's
// stop choice and drift under a seeded generator.
#include "foundation/RandomGeneratorUInt.h"
#include "render/Camara.h"
#include "render/CameraTour.h"

#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace {

// The GL calls take degrees while rotateMatrix and rotatePointAboutAxis take radians, so shared
// angles are multiplied by this on one side of each comparison: 30 degrees becomes about 0.5236.
constexpr float kGrad = std::numbers::pi_v<float> / 180.0f;

// Reads back the top of the modelview stack. GL writes the 16 floats column by column, the layout
// the tests index Matrix4f with, so no transpose is needed before comparing.
Matrix4f matrizGl() {
    Matrix4f m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

// Uses EXPECT rather than ASSERT so that one run lists each element that differs. The tolerance is
// absolute, so callers whose matrices hold larger entries pass a looser one.
void esperarIgual(const Matrix4f& a, const Matrix4f& b, const char* que, float tolerancia = 2e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerancia) << que << " element " << i;
}

void esperarFinita(const Matrix4f& m, const char* que) {
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << que << " element " << i;
}

/// A matrix with no special structure, column-major.
Matrix4f cualquiera(float s) {
    Matrix4f m;
    // Entries stay within -2 to 2 and repeat exactly for the same s. With no zeros or symmetry to
    // hide behind, a transposed matrix or swapped factors would show up in the comparison.
    for (int i = 0; i < 16; ++i) m[i] = std::sin(s + static_cast<float>(i) * 0.7f) * 2.0f;
    return m;
}

class CameraMaths : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // matrizGl reads the modelview matrix whatever mode is selected, while glLoadIdentity,
        // glRotatef and the like change the selected one. Without this mode the two could refer to
        // different matrices. The base set-up goes first because GL calls need a current context.
        glMatrixMode(GL_MODELVIEW);
    }
};

TEST_F(CameraMaths, LookAtRotationAndProductEqualWhatGlAndGluBuild) {
    struct Mirada {
        Vec3f eye, target, up;
    };
    // The up vectors are deliberately neither all unit length nor perpendicular to the line of
    // sight; gluLookAt normalises and re-orthogonalises, so lookAtMatrix has to match that.
    const Mirada miradas[] = {{{1, 2, 3}, {0, 0, 0}, {0, 0, 1}},
                              {{-2, 0.5f, 1}, {0.3f, 0.4f, 0.7f}, {0, 0, 1}},
                              {{0, 0, 5}, {0, 1, 0}, {0, 1, 1}},
                              {{3, -1, 0.2f}, {1, 1, 1}, {0, 0, 2}}};
    for (const Mirada& m : miradas) {
        glLoadIdentity();
        gluLookAt(m.eye[0], m.eye[1], m.eye[2], m.target[0], m.target[1], m.target[2], m.up[0], m.up[1], m.up[2]);
        esperarIgual(lookAtMatrix(m.eye, m.target, m.up), matrizGl(), "lookAt");
    }

    struct Giro {
        float grados;
        Vec3f axis;
    };
    // Two axes, {1, 2, 3} and {-0.5, 0.2, 0}, are not unit length. glRotatef normalises its axis,
    // so equality here also requires rotateMatrix to do so.
    const Giro giros[] = {{30, {1, 0, 0}}, {-75, {0, 1, 0}}, {200, {0, 0, 1}}, {47, {1, 2, 3}}, {-120, {-0.5f, 0.2f, 0}}};
    const Matrix4f base = cualquiera(0.3f);
    for (const Giro& g : giros) {
        glLoadMatrixf(base.data());
        // glRotatef multiplies on the right, giving base times rotation. Starting from a general
        // base instead of the identity pins down that order for rotateMatrix as well.
        glRotatef(g.grados, g.axis[0], g.axis[1], g.axis[2]);
        esperarIgual(rotateMatrix(base, g.grados * kGrad, g.axis), matrizGl(), "rotate", 1e-4f);
        // The rotated point is the rotation's matrix applied to it.
        const Matrix4f r = rotateMatrix(Matrix4f(), g.grados * kGrad, g.axis);
        const Vec3f p{0.4f, -1.5f, 2.0f};
        const Vec3f q = rotatePointAboutAxis(p, g.grados * kGrad, g.axis);
        // Row k of a column-major matrix sits at k, 4 + k and 8 + k. The translation terms are
        // left out because r is a pure rotation.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(q[k], r[k] * p[0] + r[4 + k] * p[1] + r[8 + k] * p[2], 1e-5f) << g.grados;
    }

    const Matrix4f a = cualquiera(1.1f), b = cualquiera(2.9f);
    glLoadMatrixf(a.data());
    glMultMatrixf(b.data());
    esperarIgual(multiplyMatrix4(a, b), matrizGl(), "product", 1e-4f);
    // Column-major: a translation times a point-free matrix keeps the translation in 12..14.
    Matrix4f t;
    t[12] = 1.0f;
    t[13] = 2.0f;
    t[14] = 3.0f;
    Matrix4f escala;
    escala[0] = escala[5] = escala[10] = 2.0f;
    // Both factors start from a default Matrix4f, which serves as the identity. The order matters:
    // translation times scale keeps 1, 2, 3, whereas scale times translation would give 2, 4, 6.
    const Matrix4f ts = multiplyMatrix4(t, escala);
    EXPECT_EQ(ts[12], 1.0f);
    EXPECT_EQ(ts[13], 2.0f);
    EXPECT_EQ(ts[14], 3.0f);
    EXPECT_EQ(ts[0], 2.0f);
}

TEST_F(CameraMaths, BothViewMatricesAreTheGlProductsOfTheirParameters) {
    CameraHandlingParamsCircular c(35.0f, 20.0f, 2.5f, 12.0f, {0.3f, -0.2f, 0.8f}, {0, 0, 1});
    c.setOffset({0.05f, -0.1f, 0.2f});
    c.updateViewMatrix();
    glLoadIdentity();
    // Each GL call multiplies on the right, so a world point meets the look-at first, then the
    // roll about x, and the offset last. The offset is therefore a shift in view space, unaffected
    // by the orbit angles.
    glTranslatef(0.05f, -0.1f, 0.2f);
    glRotatef(-12.0f, 1, 0, 0);
    // The eye is taken from the object after its update, so this comparison covers how the matrix
    // is composed, not how the position follows from the angles.
    const Vec3f& e = c.position;
    gluLookAt(e[0], e[1], e[2], 0.3, -0.2, 0.8, 0, 0, 1);
    esperarIgual(c.viewMatrix, matrizGl(), "orbit");

    CameraHandlingParamsYPR y({1.0f, -2.0f, 1.5f}, 65.0f, -20.0f, 8.0f);
    y.updateViewMatrix();
    glLoadIdentity();
    // The extra 90 degrees turns the world's z axis into the view's y axis at zero pitch. With a
    // pitch of -20 the rotation about x is -70 degrees, and at -90 it vanishes, leaving a view
    // straight down z.
    glRotatef(-(-20.0f + 90.0f), 1, 0, 0);
    glRotatef(8.0f, 0, 1, 0);
    glRotatef(65.0f, 0, 0, 1);
    glTranslatef(-1.0f, 2.0f, -1.5f);
    esperarIgual(y.viewMatrix, matrizGl(), "yaw-pitch-roll");
}

TEST(CameraBasis, TheViewFromDirectionsIsTheInverseOfItsBasisAndValid) {
    CameraHandlingParamsYPR y({1.0f, 2.0f, 0.5f}, 0, 0, 0);
    const float r = std::sqrt(0.5f);
    const Vec3f forward{r, r, 0}, up{0, 0, 1};
    y.setViewFromDirections(forward, up);
    EXPECT_TRUE(y.viewMatrixValid);
    Matrix4f base;  // columns s, up, -forward, position
    // This is forward cross up: (r, r, 0) x (0, 0, 1) = (r, -r, 0). It is unit length because
    // forward is.
    const Vec3f s{r, -r, 0};
    for (int k = 0; k < 3; ++k) {
        base[k] = s[k];
        base[4 + k] = up[k];
        base[8 + k] = -forward[k];
        base[12 + k] = y.position[k];
    }
    // The basis maps camera space to world space and the view maps back, so their product must be
    // the identity. This checks the rotation and the translation together without needing GL.
    esperarIgual(multiplyMatrix4(y.viewMatrix, base), Matrix4f(), "view x basis");
    y.setYaw(10.0f);  // a later setter overwrites the view
    EXPECT_FALSE(y.viewMatrixValid);
}

TEST(CameraBasis, DegenerateAxesAndVerticalViewsGiveNoNaN) {
    const Matrix4f m = cualquiera(0.5f);
    esperarFinita(rotateMatrix(m, 1.0f, {0, 0, 0}), "zero axis");
    // Exact equality, not a tolerance: a zero axis must leave the input untouched.
    EXPECT_EQ(rotateMatrix(m, 1.0f, {0, 0, 0}), m);
    const Vec3f p = rotatePointAboutAxis({1, 2, 3}, 0.7f, {0, 0, 0});
    EXPECT_EQ(p, (Vec3f{1, 2, 3}));
    // Here the viewing direction has zero length. In the next two cases it is parallel to up, so
    // their cross product is zero. Normalising either without a guard would divide zero by zero.
    esperarFinita(lookAtMatrix({1, 1, 1}, {1, 1, 1}, {0, 0, 1}), "eye on target");
    esperarFinita(lookAtMatrix({0, 0, 0}, {0, 0, 3}, {0, 0, 1}), "target straight above");
    esperarFinita(lookAtMatrix({0, 0, 0}, {0, 0, -3}, {0, 0, 1}), "target straight below");
    esperarFinita(lookAtMatrix({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), "zero up");
    // The plan view: an orbit eye straight above its target.
    CameraHandlingParamsCircular arriba(0.0f, 90.0f, 3.0f, 0.0f, {0, 0, 0}, {0, 0, 1});
    // At 90 degrees elevation the line of sight is practically parallel to up, so this reaches the
    // vertical case through the orbit parameters rather than by calling lookAtMatrix directly.
    arriba.updateViewMatrix();
    esperarFinita(arriba.viewMatrix, "orbit from above");
    CameraHandlingParamsYPR y({0, 0, 0}, 0, 0, 0);
    y.setViewFromDirections({0, 0, 0}, {0, 0, 0});  // no basis: the view stays as it was
    esperarFinita(y.viewMatrix, "no basis");
}

// ---- the camera tour ---------------------------------------------------------------------------

struct Gira {
    std::vector<CameraTourEntry> entradas;
    // Indices of the current and previous stop. advanceCameraTour takes them by reference and
    // updates them, so they carry the tour's state from one step to the next.
    std::int32_t actual = 0, anterior = 0;
    utiles_random::RandomGeneratorUInt generador;

    // Builds stops one unit apart along x, with a different yaw and z velocity each. camera and
    // start are separate objects, so moving the live camera leaves the start pose intact. At least
    // one stop is required, since the first entry is written after the loop.
    explicit Gira(int paradas, std::uint32_t semilla) {
        generador.reseed(semilla);
        for (int i = 0; i < paradas; ++i) {
            const CameraHandlingParamsYPR p({static_cast<float>(i), 0.0f, 1.0f}, 30.0f * i, -10.0f, 0.0f);
            CameraTourEntry e;
            e.camera = std::make_shared<Camara>(p, nullptr, false);
            e.start = std::make_shared<Camara>(p, nullptr, false);
            e.duration = 2.0f;
            e.velocity = {0.1f, -0.2f, 0.05f * static_cast<float>(i + 1)};
            entradas.push_back(e);
        }
        // Times are in milliseconds while duration is in seconds, so the first stop runs from 1000
        // to 3000.
        entradas[0].startTime = 1000;
    }
    void paso(std::uint32_t ahora) { advanceCameraTour(entradas, actual, anterior, generador, ahora); }
};

TEST(CameraTour, OneStopRestartsTwoAlternateAndMoreAvoidTheLastTwo) {
    for (const std::uint32_t semilla : {1u, 7u, 12345u}) {
        Gira una(1, semilla);
        una.paso(3000);
        EXPECT_EQ(una.actual, 0);
        EXPECT_EQ(una.entradas[0].startTime, 3000u);

        Gira dos(2, semilla);
        std::uint32_t ahora = 1000;
        for (int cambio = 0; cambio < 8; ++cambio) {
            // The step equals the 2 second duration exactly, so each call lands on the boundary
            // and must switch; this also fixes that reaching the duration counts as the end.
            ahora += 2000;
            dos.paso(ahora);
            EXPECT_EQ(dos.actual, (cambio + 1) % 2) << semilla;
            EXPECT_EQ(dos.anterior, cambio % 2) << semilla;
        }

        // With three stops, avoiding the last two leaves a single candidate once the tour is under
        // way; with five, three remain and the generator has a real choice.
        for (const int n : {3, 5}) {
            Gira varias(n, semilla);
            std::set<std::int32_t> vistas;
            ahora = 1000;
            for (int cambio = 0; cambio < 40; ++cambio) {
                const std::int32_t antes = varias.actual, previa = varias.anterior;
                ahora += 2000;
                varias.paso(ahora);
                EXPECT_NE(varias.actual, antes);
                // At the first change both indices are still 0, so there is no distinct earlier
                // stop to check.
                if (cambio > 0) {
                    EXPECT_NE(varias.actual, previa);
                }
                EXPECT_EQ(varias.anterior, antes);
                vistas.insert(varias.actual);
            }
            EXPECT_EQ(vistas.size(), static_cast<std::size_t>(n)) << "every stop comes up";
        }
    }
}

TEST(CameraTour, BetweenSwitchesTheLiveCameraSlidesFromItsStartPose) {
    Gira g(3, 99);
    g.actual = 7;  // out of range: clamped, then the last stop drifts
    g.entradas[2].startTime = 1000;
    g.paso(2500);
    ASSERT_EQ(g.actual, 2);
    const CameraHandlingParamsYPR* p = g.entradas[2].camera->ypr();
    ASSERT_NE(p, nullptr);
    // Start position plus velocity times elapsed seconds: stop 2 starts at (2, 0, 1), and 1.5 s at
    // (0.1, -0.2, 0.15) brings it to (2.15, -0.3, 1.225).
    const Vec3f esperada{2.0f + 1.5f * 0.1f, -1.5f * 0.2f, 1.0f + 1.5f * 0.15f};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->position[k], esperada[k], 1e-6f);
    // The move clears the flag, so the matrix has to be rebuilt before the new position shows in
    // it.
    EXPECT_FALSE(p->viewMatrixValid);
    EXPECT_FLOAT_EQ(p->getYaw(), 60.0f);  // the angles stay: it slides
    EXPECT_FLOAT_EQ(p->getPitch(), -10.0f);
    // A switch poses the new stop's camera from its start and moves nothing on that frame.
    g.entradas[0].camera->params().position = {9, 9, 9};
    // Stop 2 started at 1000, so at 3000 its 2 seconds are used up and this step switches instead
    // of drifting.
    g.paso(3000);
    ASSERT_NE(g.actual, 2);
    const Camara& nueva = *g.entradas[static_cast<std::size_t>(g.actual)].camera;
    EXPECT_EQ(nueva.params().position, g.entradas[static_cast<std::size_t>(g.actual)].start->params().position);

    // An orbit stop re-derives its angles from the moved eye.
    std::vector<CameraTourEntry> orbita(1);
    const CameraHandlingParamsCircular c(0.0f, 0.0f, 2.0f, 0.0f, {0, 0, 0}, {0, 0, 1});
    orbita[0].camera = std::make_shared<Camara>(c, nullptr, false);
    orbita[0].start = std::make_shared<Camara>(c, nullptr, false);
    orbita[0].duration = 10.0f;
    orbita[0].velocity = {0.0f, 2.0f, 0.0f};
    std::int32_t actual = 0, anterior = 0;
    advanceCameraTour(orbita, actual, anterior, g.generador, 1000);
    // After 1 s the eye, 2 units from its target, has slid 2 units at right angles to that arm, so
    // the azimuth is atan(2 / 2) = 45 degrees. The 10 second duration keeps the step from being a
    // switch.
    EXPECT_NEAR(orbita[0].camera->circular()->getAzimuth(), 45.0f, 1e-4f);

    // In an empty list even index 0 is out of range, so clamping the index cannot help and the
    // call must return before reading an entry.
    std::vector<CameraTourEntry> vacia;
    advanceCameraTour(vacia, actual, anterior, g.generador, 5000);  // nothing to do
}

}  // namespace
