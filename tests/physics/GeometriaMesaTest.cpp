#include "physics/GeometriaMesa.h"

#include "GeometriaPrueba.h"
#include "physics/Bola.h"
#include "physics/ContactBasisCache.h"
#include "physics/ContactGeometry.h"
#include "support/ContenidoMesa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kR = 0.028575;
constexpr double kPi = 3.14159265358979323846;

// Stands for the cloth's surface; the geometry only carries the pointer.
TipoSuperficie* superficieTapete() {
    static char marcador;
    return reinterpret_cast<TipoSuperficie*>(&marcador);
}

class DeteccionContacto : public ::testing::Test {
protected:
    void SetUp() override {
        mesa.anadirTapete(superficieTapete());
        mesa.anadirBandas();
    }

    // A ball resting on the cloth at (x, y).
    Bola bolaEn(double x, double y) const {
        Bola b;
        b.position = {x, y, 0.0};
        b.onSurface = true;
        b.restingElement = mesa.tapeteCentro();
        return b;
    }

    GeometriaPrueba mesa;
};

TEST_F(DeteccionContacto, ABallAtRestInTheMiddleTouchesNothingAndKeepsResting) {
    mesa.construir();
    Bola b = bolaEn(0.0, 0.0);
    double t = -1.0;
    ContactoMesa c;
    c.elementId = 77;
    EXPECT_FALSE(mesa.detectarContacto(b, t, c, 0.001));
    EXPECT_TRUE(b.onSurface);
    EXPECT_EQ(t, -1.0);
    EXPECT_EQ(c.elementId, 77);  // left as it came in
}

TEST_F(DeteccionContacto, AFallingBallLandsOnTheClothPlane) {
    mesa.construir();
    Bola b;
    b.position = {0.1, 0.2, 0.0005};
    b.velocity = {0.0, 0.0, -1.0};
    double t = 0.0;
    ContactoMesa c;
    ASSERT_TRUE(mesa.detectarContacto(b, t, c, 0.001));
    EXPECT_DOUBLE_EQ(t, 0.0005);
    EXPECT_EQ(c.type, GeometriaMesa::TAPETE);
    EXPECT_FALSE(c.flag);
    EXPECT_EQ(c.element.surface, superficieTapete());
    EXPECT_EQ(c.element.normal().z, 1.0);
    // Not within this step.
    EXPECT_FALSE(mesa.detectarContacto(b, t, c, 0.0004));
}

TEST_F(DeteccionContacto, ABallReachesACushionOnlyWithinTheStep) {
    mesa.construir();
    // 1 cm from cushion 1, surface to surface, at 2 m/s.
    Bola b = bolaEn(GeometriaPrueba::kAncho / 2 - kR - 0.01, 0.3);
    b.velocity = {2.0, 0.0, 0.0};
    double t = 0.0;
    ContactoMesa c;
    EXPECT_FALSE(mesa.detectarContacto(b, t, c, 0.001));
    EXPECT_TRUE(b.onSurface);  // still on the cloth triangle under it
    ASSERT_TRUE(mesa.detectarContacto(b, t, c, 0.006));
    EXPECT_NEAR(t, 0.005, 1e-12);
    EXPECT_EQ(c.type, GeometriaMesa::BANDA);
    EXPECT_EQ(c.elementId, 1);
    EXPECT_FALSE(c.flag);
    EXPECT_NEAR(c.contactVector.x, -1.0, 1e-12);
}

// The search reaches as far as the ball travels within the step: at the speed limit and with
// the longest step the simulator accepts, a cushion several cells ahead is still met in time,
// straight on and at an angle.
TEST_F(DeteccionContacto, AFastBallMeetsACushionFartherAwayThanTheNeighbouringCells) {
    mesa.construir();
    constexpr double v = 13.88;
    for (double dt : {0.005, 0.01}) {
        for (double hueco : {0.04, 0.05, 0.06, 0.12}) {
            for (double angulo : {0.0, 40.0}) {
                if (hueco > v * dt * std::cos(angulo * kPi / 180)) continue;  // out of reach in this step
                const double a = angulo * kPi / 180;
                Bola b = bolaEn(GeometriaPrueba::kAncho / 2 - kR - hueco, -0.2);
                b.velocity = {v * std::cos(a), v * std::sin(a), 0.0};
                double t = 0.0;
                ContactoMesa c;
                ASSERT_TRUE(mesa.detectarContacto(b, t, c, dt)) << dt << " " << hueco << " " << angulo;
                EXPECT_NEAR(t, hueco / b.velocity.x, 1e-12) << dt << " " << hueco << " " << angulo;
                EXPECT_EQ(c.type, GeometriaMesa::BANDA);
                EXPECT_EQ(c.elementId, 1);
            }
        }
    }
}

TEST_F(DeteccionContacto, ABallOutsideTheGridTouchesNothing) {
    mesa.construir();
    Bola b = bolaEn(5.0, 0.0);
    b.velocity = {-2.0, 0.0, -0.5};
    double t = 0.0;
    ContactoMesa c;
    EXPECT_FALSE(mesa.detectarContacto(b, t, c, 0.001));
}

TEST_F(DeteccionContacto, ABallOffItsRestingTriangleNearTheRailsLeavesIt) {
    mesa.construir();
    Bola b = bolaEn(GeometriaPrueba::kAncho / 2 - 0.035, 0.0);
    // Rests on a triangle that lies somewhere else.
    b.restingElement.plane = TrianglePlane({-0.1, -0.1, 0}, {0.0, -0.1, 0}, {0.0, 0.0, 0});
    b.velocity = {0.0, 0.5, 0.0};
    double t = 0.0;
    ContactoMesa c;
    mesa.detectarContacto(b, t, c, 0.001);
    EXPECT_FALSE(b.onSurface);

    // Moving off the plane (upwards) leaves it too, near the rails and in the middle alike.
    for (const double x : {GeometriaPrueba::kAncho / 2 - 0.035, 0.0}) {
        Bola saltando = bolaEn(x, 0.0);
        saltando.velocity = {0.0, 0.5, 0.5};
        mesa.detectarContacto(saltando, t, c, 0.001);
        EXPECT_FALSE(saltando.onSurface) << x;
    }
}

TEST_F(DeteccionContacto, AnEdgeHitOfACushionIsResolvedAlongTheContactVector) {
    // An undercut cushion: the nose at 36 mm, the face sloping back 12 mm to the cloth, so the
    // ball meets the nose line above its equator.
    GeometriaPrueba undercut;
    undercut.anadirTapete(superficieTapete());
    const double x = GeometriaPrueba::kAncho / 2, h = GeometriaPrueba::kAltura, d = 0.012;
    const Vector3d cara(-h, 0.0, -d);
    undercut.anadirOrientado(GeometriaMesa::BANDA, {x, 0.5, h}, {x, -0.5, h}, {x + d, -0.5, 0.0}, cara, 1);
    undercut.anadirOrientado(GeometriaMesa::BANDA, {x, 0.5, h}, {x + d, -0.5, 0.0}, {x + d, 0.5, 0.0}, cara, 1);
    undercut.construir();
    Bola b;
    b.position = {x - kR - 0.005, 0.0, 0.0};
    b.velocity = {1.0, 0.0, 0.0};
    double t = 0.0;
    ContactoMesa c;
    ASSERT_TRUE(undercut.detectarContacto(b, t, c, 0.01));
    EXPECT_EQ(c.type, GeometriaMesa::BANDA);
    EXPECT_EQ(c.elementId, 1);
    EXPECT_TRUE(c.flag);
    EXPECT_LT(c.contactVector.z, -0.2);  // the nose pushes down on the ball
    const Vector3d n = c.element.normal();
    EXPECT_DOUBLE_EQ(n.x, c.contactVector.x);
    EXPECT_DOUBLE_EQ(n.z, c.contactVector.z);
    // The centre travels until it is one radius from the nose line.
    const double dz = h - kR, dx = std::sqrt(kR * kR - dz * dz);
    EXPECT_NEAR(t, kR + 0.005 - dx, 1e-9);
}

// A ball pressed against cushion 1 (a soft contact) moving onto a face turned `grados` from it.
struct ReglaAngulo {
    double grados;
    bool admitida;
};

class ReglaAnguloBeta : public ::testing::TestWithParam<ReglaAngulo> {};

TEST_P(ReglaAnguloBeta, FacesMustTurn45To92DegreesFromTheCushionsPressed) {
    const double theta = GetParam().grados * kPi / 180.0;
    const Vector3d h(-std::cos(theta), -std::sin(theta), 0.0);  // the face's normal
    Bola b;
    b.position = {GeometriaPrueba::kAncho / 2 - kR, 0.0, 0.0};
    b.velocity = h.scaled(-1.0);
    const Vector3d centroBola = b.position.sum({0, 0, kR});

    GeometriaPrueba mesa;
    mesa.anadirPared(GeometriaMesa::BOCA, centroBola.difference(h.scaled(kR + 0.01)), h, 0.1);
    mesa.construir();

    ContactoBlando presion;
    const double x = GeometriaPrueba::kAncho / 2;
    presion.element.plane = TrianglePlane({x, 0.1, 0.0}, {x, -0.1, 0.0}, {x, 0.0, 0.1});
    contactBasisForNormal(presion.element, presion.element.plane.normal);
    presion.axis = {-1.0, 0.0, 0.0};
    b.tableContacts.push_back(presion);

    double t = 0.0;
    ContactoMesa c;
    c.elementId = 55;
    // Without the finer physics the face is met whatever its angle.
    ASSERT_TRUE(mesa.detectarContacto(b, t, c, 0.02, GeometriaMesa::kVelocidadMaxima, false));
    EXPECT_NEAR(t, 0.01, 1e-9);
    EXPECT_EQ(c.type, GeometriaMesa::BOCA);

    ContactoMesa c2;
    c2.elementId = 55;
    EXPECT_EQ(mesa.detectarContacto(b, t, c2, 0.02, GeometriaMesa::kVelocidadMaxima, true), GetParam().admitida);
    if (!GetParam().admitida) {
        EXPECT_EQ(c2.elementId, 55);  // restored
    }
}

INSTANTIATE_TEST_SUITE_P(Angulos, ReglaAnguloBeta,
                         ::testing::Values(ReglaAngulo{90.0, true}, ReglaAngulo{60.0, true}, ReglaAngulo{30.0, false},
                                           ReglaAngulo{100.0, false}));

TEST(DeteccionContactoBeta, RailTopsAreNotTestedBelowTheCushions) {
    GeometriaPrueba mesa;
    const double x = GeometriaPrueba::kAncho / 2 - 0.05;
    // A rail-top triangle standing in the ball's way (only its type matters here).
    mesa.anadirPared(GeometriaMesa::SUPERIOR_BANDA, {x, 0.0, kR}, {-1, 0, 0}, 0.1);
    mesa.construir();
    Bola b;
    b.position = {x - kR - 0.005, 0.0, 0.0};
    b.velocity = {1.0, 0.0, 0.0};
    double t = 0.0;
    ContactoMesa c;
    ASSERT_TRUE(mesa.detectarContacto(b, t, c, 0.01, GeometriaMesa::kVelocidadMaxima, false));
    EXPECT_EQ(c.type, GeometriaMesa::SUPERIOR_BANDA);
    EXPECT_FALSE(mesa.detectarContacto(b, t, c, 0.01, GeometriaMesa::kVelocidadMaxima, true));
    // A ball flying at the cushion height is tested against them.
    b.position.z = GeometriaPrueba::kAltura;
    EXPECT_TRUE(mesa.detectarContacto(b, t, c, 0.01, GeometriaMesa::kVelocidadMaxima, true));
}

// A ball pressed against cushion 1 (its soft contact centred at y = -0.1) moving onto a face
// turned 45 degrees from the cushion, centred at y = `y`.
class FrenteCandidato : public ::testing::TestWithParam<std::pair<double, bool>> {};

TEST_P(FrenteCandidato, FacesMustTurnTowardsTheCushionsPressed) {
    const double x = GeometriaPrueba::kAncho / 2;
    const Vector3d h = Vector3d(-1.0, -1.0, 0.0).normalized();
    const Vector3d centroCara(x - 0.015, GetParam().first, kR);
    GeometriaPrueba mesa;
    mesa.anadirPared(GeometriaMesa::BOCA, centroCara, h, 0.1);
    mesa.construir();
    Bola b;
    b.position = centroCara.sum(h.scaled(kR + 0.005)).difference({0, 0, kR});
    b.velocity = h.scaled(-1.0);
    double t = 0.0;
    ContactoMesa c;
    ASSERT_TRUE(mesa.detectarContacto(b, t, c, 0.01));  // nothing pressed yet
    EXPECT_NEAR(t, 0.005, 1e-12);

    ContactoBlando presion;
    presion.element.plane = TrianglePlane({x, 0.0, 0.0}, {x, -0.2, 0.0}, {x, -0.1, 0.1});
    presion.axis = {-1.0, 0.0, 0.0};
    b.tableContacts.push_back(presion);
    EXPECT_EQ(mesa.detectarContacto(b, t, c, 0.01), GetParam().second);
}

// In front of the pressed cushion the faces turn towards it (a pocket mouth); behind it they
// turn away.
INSTANTIATE_TEST_SUITE_P(Lados, FrenteCandidato,
                         ::testing::Values(std::make_pair(0.05, true), std::make_pair(-0.25, false)));

TEST(GeometriaMesa, PocketDescriptorsByNumber) {
    GeometriaPrueba mesa;
    EXPECT_EQ(mesa.getTronera(1).diametro, 0.0);
    EXPECT_EQ(mesa.getTronera(3).centro.x, 0.0);
    std::vector<GeometriaMesa::DescriptorTronera> d(6);
    for (int i = 0; i < 6; ++i) d[static_cast<std::size_t>(i)].diametro = 0.1 + i;
    mesa.setDescriptores(d);
    EXPECT_EQ(mesa.getTronera(1).diametro, 0.1);
    EXPECT_EQ(mesa.getTronera(6).diametro, 5.1);
    EXPECT_EQ(mesa.getTronera(7).diametro, 5.1);
    EXPECT_EQ(mesa.getTronera(0).diametro, 0.0);
    EXPECT_EQ(mesa.getTronera(-3).diametro, 0.0);
}

TEST(GeometriaMesa, BorderIntersectionByQuadrant) {
    GeometriaPrueba mesa;
    struct Caso {
        float angulo, px, py;
        double x, y;
    };
    const double mw = GeometriaPrueba::kAncho / 2, ml = GeometriaPrueba::kLargo / 2;
    const double t80 = std::tan(80.0f * 3.1415927f / 180.0f);
    for (const Caso& k : {Caso{0.0f, 0.1f, 0.2f, -mw, 0.2f},
                          Caso{45.0f, 0.0f, 0.0f, -mw, -mw},
                          Caso{225.0f, 0.0f, 0.0f, mw, mw},
                          Caso{-135.0f, 0.0f, 0.0f, mw, mw},      // the same angle, negative
                          Caso{585.0f, 0.0f, 0.0f, mw, mw},       // and beyond a turn
                          Caso{80.0f, 0.0f, 1.2f, (-ml - 1.2f) / t80, -ml},
                          Caso{300.0f, 0.0f, 0.0f, -mw, -mw * std::tan(300.0f * 3.1415927f / 180.0f)}}) {
        const Vector3d p = mesa.interseccionBorde(k.angulo, k.px, k.py);
        EXPECT_NEAR(p.x, k.x, 1e-5) << k.angulo;
        EXPECT_NEAR(p.y, k.y, 1e-5) << k.angulo;
        EXPECT_EQ(p.z, 0.0);
    }
}

TEST(GeometriaMesa, BuildingMovesEveryTriangleIntoOnePool) {
    GeometriaPrueba mesa;
    mesa.anadirTapete(superficieTapete());
    mesa.anadirBandas();
    mesa.anadir(GeometriaMesa::BOCA, {0.6, 1.2, 0}, {0.62, 1.22, 0}, {0.6, 1.2, 0.03});
    mesa.anadir(GeometriaMesa::SUPERIOR_BANDA, {0.7, 0, 0.04}, {0.8, 0, 0.04}, {0.8, 0.1, 0.04});
    mesa.construir();
    const auto& pool = mesa.elementos();
    ASSERT_EQ(pool.size(), 12u);
    // Cushions first (no pockets here), then jaws, cloth, rail tops.
    EXPECT_EQ(mesa.bandas()[0][0], &pool[0]);
    EXPECT_EQ(mesa.bandas()[3][1], &pool[7]);
    EXPECT_EQ(mesa.bocas()[0], &pool[8]);
    EXPECT_EQ(mesa.elementosTapete()[0], &pool[9]);
    EXPECT_EQ(mesa.superioresBanda()[0], &pool[11]);
    for (const auto& e : pool) EXPECT_NE(e.basis, nullptr);
    EXPECT_EQ(mesa.rejilla().nx(), 32);

    mesa.vaciar();
    EXPECT_TRUE(mesa.elementos().empty());
    EXPECT_TRUE(mesa.bandas().empty());
    EXPECT_TRUE(mesa.elementosTapete().empty());
    EXPECT_EQ(mesa.rejilla().nx(), 0);
}

// The search walks the list each grid cell keeps of its neighbourhood's distinct triangles:
// for balls near the rails, pockets and jaws of the shipped pool table, moving every way at up
// to the speed limit, it finds the contact (and its time, to the bit) that testing every
// triangle of the table finds.
TEST(GeometriaMesa, TheNeighbourhoodSearchFindsTheEarliestContactOfEveryTriangle) {
    cuevora::test::ContenidoMesa& c = cuevora::test::contenidoPool();
    const Mesa& mesa = c.mesa;
    const double r = c.bolas.balls.at(1).radius;
    const double X = mesa.ancho() / 2.0, Y = mesa.largo() / 2.0;
    const auto& bordes = mesa.bordesTapete();
    utiles_random::RandomGeneratorUInt g;
    g.reseed(26);
    int contactos = 0;
    for (int i = 0; i < 4000; ++i) {
        // Within 4.3 cm of a long or a short rail (where more than the cloth is searched), or
        // beyond it over the pockets, a little above the cloth.
        double x = randomInRange(g, X - 0.043, X + 0.03) * (i % 2 == 0 ? 1.0 : -1.0);
        double y = randomInRange(g, -Y - 0.03, Y + 0.03);
        if (i % 4 >= 2) {
            y = randomInRange(g, Y - 0.043, Y + 0.03) * (i % 8 >= 4 ? 1.0 : -1.0);
            x = randomInRange(g, -X - 0.03, X + 0.03);
        }
        const double a = randomInRange(g, 0.0, 2.0 * kPi);
        const double v = randomInRange(g, 0.3, 13.8);
        Bola b = c.bolas.balls.at(1);
        b.position = {x, y, randomInRange(g, 0.0, 0.02)};
        b.velocity = {v * std::cos(a), v * std::sin(a), randomInRange(g, -0.5, 0.5)};
        b.onSurface = false;
        b.tableContacts.clear();
        double t = -1.0;
        ContactoMesa contacto;
        const bool hallado = mesa.detectarContacto(b, t, contacto, 0.001);

        const double rapidez = b.velocity.length();
        const Vector3d centro(b.position.x, b.position.y, b.position.z + r);
        double mejor = 0.001;
        bool referencia = false;
        for (const ElementoFisicoMesa& e : mesa.elementos()) {
            const TrianglePlane& p = e.plane;
            double s = 0.0;
            Vector3d normal;
            bool borde = false;
            if (!sphereTriangleContact(p.p0, p.p1, p.p2, p.normal, centro, r, b.velocity, s, &normal, borde, true)) continue;
            // An edge of a cloth border met from below is the cushion's to answer.
            if (borde && normal.z < 0.0 && std::find(bordes.begin(), bordes.end(), &e) != bordes.end()) continue;
            if (s / rapidez < mejor) {
                mejor = s / rapidez;
                referencia = true;
            }
        }
        ASSERT_EQ(hallado, referencia) << "ball " << i << " at " << x << ", " << y;
        if (!referencia) continue;
        ++contactos;
        EXPECT_EQ(t, mejor) << "ball " << i << " at " << x << ", " << y;
    }
    EXPECT_GT(contactos, 400);
}

}  // namespace
