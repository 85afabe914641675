#include "physics/ContactGeometry.h"

#include <gtest/gtest.h>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

// The triangle of most cases: on the cloth plane z = 0, facing up.
const Vector3d P0(-1, -1, 0), P1(1, -1, 0), P2(0, 1, 0), N(0, 0, 1);

struct Barrido {
    bool hallado;
    double distancia;
    Vector3d normal;
    bool borde;
};

Barrido barrer(const Vector3d& c, double r, const Vector3d& dir, bool bordes = true, const Vector3d& a = P0,
               const Vector3d& b = P1, const Vector3d& d = P2, const Vector3d& n = N) {
    Barrido s{};
    s.hallado = sphereTriangleContact(a, b, d, n, c, r, dir, s.distancia, &s.normal, s.borde, bordes);
    return s;
}

Vector3d puntoMasCercanoEnSegmento(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
    const Vector3d e = b - a;
    const double t = std::clamp((p - a).dot(e) / e.dot(e), 0.0, 1.0);
    return a + e * t;
}

// Nearest point of the triangle to p: the projection when it falls inside, else the nearest
// point of the three edges.
Vector3d puntoMasCercanoEnTriangulo(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c) {
    const Vector3d n = (b - a).cross(c - a).normalized();
    const Vector3d q = p - n * n.dot(p - a);
    const auto lado = [&](const Vector3d& u, const Vector3d& v) { return (v - u).cross(q - u).dot(n) >= 0; };
    if (lado(a, b) && lado(b, c) && lado(c, a)) return q;
    Vector3d mejor = puntoMasCercanoEnSegmento(p, a, b);
    for (const Vector3d& cand : {puntoMasCercanoEnSegmento(p, b, c), puntoMasCercanoEnSegmento(p, c, a)})
        if ((cand - p).length() < (mejor - p).length()) mejor = cand;
    return mejor;
}

}  // namespace

TEST(RotateAroundAxis, RotatesRightHandedInSinglePrecisionSteps) {
    Vector3d salida;
    const Vector3d r = rotateAroundAxis({1, 0, 0}, {0, 0, 1}, kPi / 2, salida);
    EXPECT_EQ(r, salida);
    EXPECT_NEAR(r.x, 0.0, 1e-7);
    EXPECT_NEAR(r.y, 1.0, 1e-7);
    EXPECT_NEAR(r.z, 0.0, 1e-7);
    const Vector3d s = rotateAroundAxis({0, 0, 1}, {0, 1, 0}, kPi / 2, salida);
    EXPECT_NEAR(s.x, 1.0, 1e-7);
    EXPECT_NEAR(s.z, 0.0, 1e-7);
    // The components enter as floats: a turn of 0 gives 0.1 rounded to single precision.
    const Vector3d t = rotateAroundAxis({0.1, 0.2, 0.3}, {1, 0, 0}, 0.0, salida);
    EXPECT_EQ(t, Vector3d(double(0.1f), double(0.2f), double(0.3f)));
}

// The cue strike turns its velocity with this rotation: every build must round every matrix
// element alike, or two clients (or a replay) built differently compute different strikes.
// These bits are those of the rounding as written, the same in debug, optimised and sanitizer
// builds.
TEST(RotateAroundAxis, GivesTheSameBitsInEveryBuild) {
    Vector3d salida;
    const Vector3d r = rotateAroundAxis({1.5, 2.25, -0.125}, {0.6, -0.8, 0.0}, 0.0123, salida);
    EXPECT_EQ(r.x, 0x1.80467ed4b3p+0);
    EXPECT_EQ(r.y, 0x1.201a6f4bd1p+1);
    EXPECT_EQ(r.z, -0x1.7f7e543p-4);
}

TEST(SphereTriangleContact, FaceContactAlongAnyApproach) {
    const Barrido recto = barrer({0, 0, 0.5}, 0.1, {0, 0, -1});
    EXPECT_TRUE(recto.hallado);
    EXPECT_NEAR(recto.distancia, 0.4, 1e-15);
    EXPECT_EQ(recto.normal, N);
    EXPECT_FALSE(recto.borde);
    // The direction's length does not matter.
    EXPECT_NEAR(barrer({0, 0, 0.5}, 0.1, {0, 0, -7}).distancia, 0.4, 1e-15);
    const Barrido oblicuo = barrer({0, 0, 0.5}, 0.1, {1, 0, -1});
    EXPECT_TRUE(oblicuo.hallado);
    EXPECT_NEAR(oblicuo.distancia, 0.4 * std::sqrt(2.0), 1e-14);
    EXPECT_FALSE(oblicuo.borde);
}

TEST(SphereTriangleContact, NoContactWhenParallelAwayOrBehind) {
    struct Caso {
        Vector3d c, dir;
    };
    const Caso casos[] = {
        {{0, 0, 0.5}, {1, 0, 0}},     // along the plane
        {{0, 0, 0.5}, {0, 0, 1}},     // away from the face
        {{0, 0, -0.5}, {0, 0, -1}},   // wholly behind, going further back
        {{0, 0, 0.5}, {0, 0, 0}},     // not moving
        {{5, 0, 0.5}, {0, 0, -1}},    // passes beside the triangle
    };
    for (const Caso& c : casos) {
        const Barrido s = barrer(c.c, 0.1, c.dir);
        EXPECT_FALSE(s.hallado);
        EXPECT_EQ(s.distancia, kSinContacto);
    }
}

TEST(SphereTriangleContact, ASphereCuttingThePlaneOnlyMeetsEdgesAndCorners) {
    // Over the middle of the triangle and already cutting its plane: the face is not tried.
    EXPECT_FALSE(barrer({0, 0, 0.05}, 0.1, {0, 0, -1}).hallado);
    // Beside the edge y = -1, cutting the plane, drifting towards the edge.
    const Vector3d c(0, -1.15, 0.0);
    const Vector3d dir = Vector3d(0, 1, -1e-3).normalized();
    const Barrido s = barrer(c, 0.1, dir);
    ASSERT_TRUE(s.hallado);
    EXPECT_TRUE(s.borde);
    // Tangent to the edge line there: (y + 1)^2 + z^2 = r^2 along the path.
    const Vector3d en = c + dir * s.distancia;
    EXPECT_NEAR(std::hypot(en.y + 1, en.z), 0.1, 1e-12);
    const Vector3d esperada = Vector3d(0, en.y + 1, en.z).normalized();
    EXPECT_NEAR(s.normal.y, esperada.y, 1e-9);
    EXPECT_NEAR(s.normal.z, esperada.z, 1e-9);
    // Without edge tests nothing is found.
    EXPECT_FALSE(barrer(c, 0.1, dir, false).hallado);
}

TEST(SphereTriangleContact, CornerContactIsAnEdgeContact) {
    // Straight down onto the corner P2 from just beyond it.
    const Barrido s = barrer({0, 1.05, 1}, 0.1, {0, 0, -1});
    ASSERT_TRUE(s.hallado);
    EXPECT_TRUE(s.borde);
    EXPECT_NEAR(s.distancia, 1 - std::sqrt(0.01 - 0.0025), 1e-12);
    EXPECT_NEAR(s.normal.y, 0.5, 1e-12);
    EXPECT_NEAR(s.normal.z, std::sqrt(0.75), 1e-12);
}

// Against an independent reckoning: the distance from the moving centre to the triangle is
// convex along the path, so the first touch is where it first falls to r.
TEST(SphereTriangleContact, FirstTouchAgreesWithTheDistanceToTheTriangle) {
    boost::random::mt19937 gen(7);
    boost::random::uniform_real_distribution<double> u(-1.0, 1.0);
    int contactos = 0, bordes = 0;
    for (int caso = 0; caso < 3000; ++caso) {
        const Vector3d a(u(gen), u(gen), 0.2 * u(gen)), b(u(gen), u(gen), 0.2 * u(gen)), c(u(gen), u(gen), 0.2 * u(gen));
        const Vector3d n0 = (b - a).cross(c - a);
        if (n0.length() < 0.05) continue;
        const Vector3d n = n0.normalized();
        const double r = 0.05 + 0.1 * (u(gen) + 1);
        // From in front of (or across) the plane, aimed near a point of the triangle.
        const double wa = 0.5 * (u(gen) + 1), wb = 0.5 * (u(gen) + 1);
        const Vector3d blanco = a + (b - a) * (1.2 * wa) + (c - a) * (1.2 * wb * (1 - wa)) - (b + c - a * 2) * 0.1;
        const Vector3d centro = blanco + n * (0.6 * u(gen) + 0.5) + Vector3d(u(gen), u(gen), u(gen)) * 0.8;
        const Vector3d dir = (blanco - centro) + Vector3d(u(gen), u(gen), u(gen)) * 0.3;
        if (dir.length() < 0.1) continue;
        const Vector3d d = dir.normalized();
        const auto distancia = [&](double t) {
            const Vector3d p = centro + d * t;
            return (puntoMasCercanoEnTriangulo(p, a, b, c) - p).length();
        };
        const double A = n.dot(centro - a);
        if (distancia(0) <= r || A < -r) continue;  // starts touching, or wholly behind

        Barrido s = barrer(centro, r, dir, true, a, b, c, n);
        // Reckon the first touch: the minimum of the convex distance, then the crossing before it.
        double lo = 0, hi = 10;
        for (int i = 0; i < 200; ++i) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (distancia(m1) < distancia(m2)) hi = m2;
            else lo = m1;
        }
        const double tMin = lo;
        const bool toca = d.dot(n) <= -1e-20 && distancia(tMin) < r - 1e-9;
        if (!toca) {
            if (distancia(tMin) > r + 1e-9) {
                EXPECT_FALSE(s.hallado) << caso;
            }
            continue;
        }
        double bajo = 0, alto = tMin;
        for (int i = 0; i < 200; ++i) {
            const double m = (bajo + alto) / 2;
            (distancia(m) > r ? bajo : alto) = m;
        }
        ASSERT_TRUE(s.hallado) << caso;
        EXPECT_NEAR(s.distancia, bajo, 1e-7) << caso;
        // The normal points from the touching point of the triangle to the centre.
        const Vector3d p = centro + d * s.distancia;
        const Vector3d esperada = (p - puntoMasCercanoEnTriangulo(p, a, b, c)).normalized();
        EXPECT_NEAR(s.normal.dot(esperada), 1.0, 1e-6) << caso;
        ++contactos;
        bordes += s.borde;
    }
    // The sample must exercise both kinds of contact.
    EXPECT_GT(contactos, 300);
    EXPECT_GT(bordes, 50);
    EXPECT_GT(contactos - bordes, 50);
}

TEST(TriangleBoxOverlap, SeparatingAxesOfEveryKind) {
    const Vector3d centro(0, 0, 0), mitad(1, 1, 1);
    struct Caso {
        const char* que;
        Vector3d a, b, c;
        bool solapa;
    };
    const Caso casos[] = {
        {"inside", {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0.2}, true},
        {"large, cutting through", {-10, -10, 0}, {10, -10, 0}, {0, 10, 0}, true},
        {"on the top face", {-0.5, -0.5, 1}, {0.5, -0.5, 1}, {0, 0.5, 1}, true},
        {"beyond x", {1.5, 0, 0}, {2, 1, 0}, {2, 0, 1}, false},
        {"plane misses the corner", {3.2, 0, 0}, {0, 3.2, 0}, {0, 0, 3.2}, false},
        {"plane cuts the corner", {2.8, 0, 0}, {0, 2.8, 0}, {0, 0, 2.8}, true},
        {"only an edge axis separates", {2.2, 0, 0}, {0, 2.2, 0}, {3, 3, 5}, false},
    };
    for (const Caso& c : casos) EXPECT_EQ(triangleBoxOverlap(centro, mitad, c.a, c.b, c.c), c.solapa) << c.que;
    // The box centre counts.
    EXPECT_FALSE(triangleBoxOverlap({10, 0, 0}, mitad, {-0.5, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0}));
    EXPECT_TRUE(triangleBoxOverlap({10, 0, 0}, mitad, {9.5, 0, 0}, {10.5, 0, 0}, {10, 0.5, 0}));
}

TEST(TriangleBoxOverlap, NeverMissesATriangleWithAPointInTheBox) {
    boost::random::mt19937 gen(11);
    boost::random::uniform_real_distribution<double> u(-2.0, 2.0);
    const Vector3d centro(0.1, -0.2, 0.3), mitad(0.5, 0.3, 0.4);
    int dentro = 0;
    for (int caso = 0; caso < 2000; ++caso) {
        const Vector3d a(u(gen), u(gen), u(gen)), b(u(gen), u(gen), u(gen)), c(u(gen), u(gen), u(gen));
        bool punto = false;
        for (int i = 0; i <= 20 && !punto; ++i)
            for (int j = 0; i + j <= 20 && !punto; ++j) {
                const Vector3d p = a + (b - a) * (i / 20.0) + (c - a) * (j / 20.0);
                const Vector3d q = p - centro;
                punto = std::fabs(q.x) <= mitad.x && std::fabs(q.y) <= mitad.y && std::fabs(q.z) <= mitad.z;
            }
        if (punto) {
            ++dentro;
            EXPECT_TRUE(triangleBoxOverlap(centro, mitad, a, b, c)) << caso;
        }
    }
    EXPECT_GT(dentro, 100);
}

TEST(IntersectRaySphere, ReportsOnlySpheresWhollyBehindTheOrigin) {
    const Vector3d D(1, 0, 0);
    // Ahead along D: false with -0.0.
    auto r = intersectRaySphere(D, 1.0, {0, 0, 0}, {5, 0, 0});
    EXPECT_FALSE(r.first);
    EXPECT_EQ(r.second, 0.0);
    EXPECT_TRUE(std::signbit(r.second));
    // Behind: the distance back to its near surface.
    r = intersectRaySphere(D, 1.0, {0, 0, 0}, {-5, 0, 0});
    EXPECT_TRUE(r.first);
    EXPECT_DOUBLE_EQ(r.second, 4.0);
    r = intersectRaySphere(D, 1.0, {0, 0.5, 0}, {-5, 0, 0});
    EXPECT_TRUE(r.first);
    EXPECT_NEAR(r.second, 5 - std::sqrt(0.75), 1e-15);
    // Around the origin, or missed: false.
    EXPECT_FALSE(intersectRaySphere(D, 1.0, {0, 0, 0}, {0.5, 0, 0}).first);
    EXPECT_FALSE(intersectRaySphere(D, 1.0, {0, 3, 0}, {-5, 0, 0}).first);
    // On its surface: behind (true, distance 0) or ahead (false).
    r = intersectRaySphere(D, 1.0, {0, 0, 0}, {-1, 0, 0});
    EXPECT_TRUE(r.first);
    EXPECT_EQ(r.second, 0.0);
    EXPECT_FALSE(intersectRaySphere(D, 1.0, {0, 0, 0}, {1, 0, 0}).first);
}
