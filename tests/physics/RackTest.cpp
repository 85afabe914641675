// Racking from a seeded rules generator: the shuffle with fixed positions, the triangle, the
// eight-ball, blackball, nine-ball and ten-ball racks, parked balls and small sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <boost/random/mersenne_twister.hpp>

#include "foundation/RandomGeneratorUInt.h"
#include "physics/AreaRectangulo.h"
#include "physics/RackBolas.h"
#include "support/JuegoBolas.h"

namespace {

using cuevora::test::juegoBolas;
using Orden = RackBolas::Orden;
constexpr double kLargo = 2.54;  // 9 ft table
constexpr double kRadio = 0.028575;
constexpr double kSeno60 = 0.8660254037844386;

utiles_random::RandomGeneratorUInt generador(std::uint32_t semilla) {
    utiles_random::RandomGeneratorUInt g;
    g.reseed(semilla);
    return g;
}

bool esPermutacion(const Orden& o) {
    Orden ordenado = o;
    std::sort(ordenado.begin(), ordenado.end());
    for (std::size_t i = 0; i < ordenado.size(); ++i)
        if (ordenado[i] != static_cast<int>(i)) return false;
    return true;
}

void expectCerca(const Vector3d& a, const Vector3d& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// No two balls of the rack overlap, and neighbours touch.
void expectSinSolapes(const RackBolas& r, const std::vector<int>& indices) {
    for (std::size_t a = 0; a < indices.size(); ++a)
        for (std::size_t b = a + 1; b < indices.size(); ++b) {
            const Vector3d d = r.balls[indices[a]].position - r.balls[indices[b]].position;
            EXPECT_GE(d.length(), 2 * kRadio - 1e-12) << indices[a] << " " << indices[b];
        }
}

TEST(RackTest, ShuffleIsSeededAndKeepsFixedPositions) {
    Orden base(16);
    for (int i = 0; i < 16; ++i) base[i] = i;
    // Every position fixed: always the identity.
    RackBolas::MapaFijo todos;
    for (int i = 0; i < 16; ++i) todos[i] = i;
    for (std::uint32_t semilla : {1u, 2u, 77u}) {
        auto g = generador(semilla);
        Orden o = base;
        RackBolas::barajar(o, todos, g);
        EXPECT_EQ(o, base);
        EXPECT_EQ(g.getDrawCount(), 15u);  // one draw per swap, fixed or not
    }
    // Fixed entries hold, the rest is a permutation, and a seed repeats its order.
    auto g1 = generador(4242), g2 = generador(4242), g3 = generador(4243);
    Orden a = base, b = base, c = base;
    const RackBolas::MapaFijo fijos{{0, 0}, {1, 1}, {8, 5}};
    RackBolas::barajar(a, fijos, g1);
    RackBolas::barajar(b, fijos, g2);
    RackBolas::barajar(c, fijos, g3);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const Orden& o : {a, c}) {
        EXPECT_TRUE(esPermutacion(o));
        EXPECT_EQ(o[0], 0);
        EXPECT_EQ(o[1], 1);
        EXPECT_EQ(o[5], 8);
    }
    // Over the full range the rules' generator hands out the raw output of Boost's mt19937, and
    // the shuffle swaps entry n - 1 with entry draw mod n: both sides of an online match repeat
    // this sequence.
    auto semilla = generador(12345);
    boost::random::mt19937 motor(12345u);
    Orden p = base, q = base;
    RackBolas::barajar(p, {}, semilla);
    for (std::size_t n = q.size(); n >= 2; --n) std::swap(q[n - 1], q[motor() % n]);
    EXPECT_EQ(p, q);
    EXPECT_EQ(p, (Orden{4, 1, 7, 8, 9, 14, 12, 5, 15, 11, 10, 0, 13, 3, 6, 2}));

    Orden malo = base;
    auto g = generador(1);
    EXPECT_THROW(RackBolas::barajar(malo, {{3, 16}}, g), std::runtime_error);
    EXPECT_THROW(RackBolas::barajar(malo, {{99, 1}}, g), std::runtime_error);
}

TEST(RackTest, ResetRack) {
    RackBolas r = juegoBolas(16);
    for (Bola& b : r.balls) {
        b.pocketed = b.falling = b.offTable = true;
        b.rackGroup = 3;
        b.clusterMark = -1;
    }
    const Orden o = r.reiniciarRack(11);
    EXPECT_EQ(o, (Orden{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int i = 0; i < 16; ++i) {
        const Bola& b = r.balls[i];
        if (i < 11) {
            EXPECT_FALSE(b.pocketed || b.falling || b.offTable);
            EXPECT_EQ(b.rackGroup, 0);
            EXPECT_EQ(b.clusterMark, i == 0 ? 0 : 4);
        } else {
            EXPECT_TRUE(b.pocketed);  // beyond n: untouched
        }
    }
    EXPECT_THROW(juegoBolas(10).reiniciarRack(16), std::runtime_error);
}

TEST(RackTest, EightBallTriangle) {
    RackBolas r = juegoBolas(16);
    AreaRectangulo zona(0, 0, 1, 1);
    r.balls[5].hasPlacementArea = true;
    r.balls[5].setPlacementArea(&zona);
    auto g = generador(99);
    const Orden o = r.colocarEnPlantilla({{1, 1}, {8, 5}, {9, 11}}, kLargo, g);
    ASSERT_EQ(o.size(), 16u);
    EXPECT_TRUE(esPermutacion(o));
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 1);
    EXPECT_EQ(o[5], 8);
    EXPECT_EQ(o[11], 9);
    // Rows of 1 to 5 behind the apex at the foot spot, balls 2r (+2e-15) apart.
    const double d = kRadio + 1e-15;
    int p = 1;
    for (int fila = 0; fila < 5; ++fila)
        for (int j = 0; j <= fila; ++j, ++p) {
            const Bola& b = r.balls[o[p]];
            expectCerca(b.position, {j * 2 * d - fila * d, kLargo * 0.25 + fila * 2 * d * kSeno60, 0});
            EXPECT_FALSE(b.pocketed || b.offTable);
            EXPECT_EQ(b.clusterMark, 4);
            EXPECT_EQ(b.rackGroup, 0);
            EXPECT_FALSE(b.hasPlacementArea);
            EXPECT_EQ(b.placementArea(), nullptr);
        }
    expectSinSolapes(r, {o.begin() + 1, o.end()});
    EXPECT_EQ(r.balls[0].clusterMark, 0);
    // The same seed racks the same way.
    RackBolas otra = juegoBolas(16);
    auto g2 = generador(99);
    EXPECT_EQ(otra.colocarEnPlantilla({{1, 1}, {8, 5}, {9, 11}}, kLargo, g2), o);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(otra.balls[i].position, r.balls[i].position);
    // A map that fixes the cue ball elsewhere still leaves it at entry 0.
    auto g3 = generador(5);
    EXPECT_EQ(juegoBolas(16).colocarEnPlantilla({{0, 3}}, kLargo, g3)[0], 0);
    auto g4 = generador(5);
    EXPECT_THROW(juegoBolas(10).colocarEnPlantilla({}, kLargo, g4), std::runtime_error);
}

TEST(RackTest, BlackballPattern) {
    RackBolas r = juegoBolas(16);
    r.balls[12].present = false;
    auto g = generador(3);
    r.colocarEnPlantillaBlackball(kLargo, g);
    // Rack positions 1 to 15 hold these balls.
    const Orden esperado{0, 1, 2, 9, 10, 8, 3, 4, 11, 5, 12, 13, 6, 14, 15, 7};
    const double d = kRadio + 1e-15;
    const double atras = -2.0 * (2.0 * kRadio * kSeno60);
    int p = 1;
    for (int fila = 0; fila < 5; ++fila)
        for (int j = 0; j <= fila; ++j, ++p) {
            const int bola = esperado[p];
            const double y = kLargo * 0.25 + fila * 2 * d * kSeno60 + (bola == 12 ? 0.0 : atras);  // 12 is absent
            expectCerca(r.balls[bola].position, {j * 2 * d - fila * d, y, 0});
        }
    // The black in the centre of the third row lies on the foot spot.
    EXPECT_NEAR(r.balls[8].position.x, 0.0, 1e-15);
    EXPECT_NEAR(r.balls[8].position.y, kLargo * 0.25, 1e-12);
    expectCerca(r.balls[0].position, {0, -0.375 * kLargo, 0});
}

TEST(RackTest, NineBallDiamond) {
    for (bool plantilla : {false, true}) {
        SCOPED_TRACE(plantilla);
        for (std::uint32_t semilla : {1u, 8u, 1234u}) {
            RackBolas r = juegoBolas(16);
            AreaRectangulo saque(-0.6, -1.27, 1.2, 0.635);
            auto g = generador(semilla);
            r.colocarEnPlantilla9Ball(kLargo, g, plantilla, 1, &saque);
            const double rr = kRadio + 1e-13;
            const double atras = plantilla ? -2.0 * (2.0 * rr * kSeno60) : 0.0;
            const Vector3d apice{0, kLargo * 0.25 + atras, 0};
            // The 1 at the apex and the 9 in the centre, whatever the shuffle.
            expectCerca(r.balls[1].position, apice + posicionRackTriangulo(1, rr));
            expectCerca(r.balls[9].position, apice + posicionRackTriangulo(5, rr));
            // With the template the 9 sits on the foot spot, without it the 1 does.
            EXPECT_NEAR((plantilla ? r.balls[9] : r.balls[1]).position.y, kLargo * 0.25, 1e-12);
            // Balls 1 to 9 fill the nine positions of the diamond.
            std::set<std::pair<long, long>> ocupadas;
            for (int i = 1; i <= 9; ++i) {
                const Bola& b = r.balls[i];
                ocupadas.insert({std::lround(b.position.x * 1e6), std::lround((b.position.y - apice.y) * 1e6)});
                EXPECT_FALSE(b.pocketed || b.falling || b.offTable);
                EXPECT_FALSE(b.hasPlacementArea);
            }
            std::set<std::pair<long, long>> diamante;
            for (int p = 1; p <= 9; ++p) {
                const Vector3d v = posicionRackTriangulo(p, rr);
                diamante.insert({std::lround(v.x * 1e6), std::lround(v.y * 1e6)});
            }
            EXPECT_EQ(ocupadas, diamante);
            expectSinSolapes(r, {1, 2, 3, 4, 5, 6, 7, 8, 9});
            // Parked balls, the cue ball in hand, the damped 9 and the solver marks.
            for (int i = 10; i < 16; ++i) {
                EXPECT_TRUE(r.balls[i].pocketed);
                EXPECT_EQ(r.balls[i].position, (Vector3d{1000, 1000, 1000}));
            }
            expectCerca(r.balls[0].position, {0, -0.25 * kLargo, 0});
            EXPECT_EQ(r.balls[0].placementArea(), &saque);
            EXPECT_TRUE(r.balls[0].hasPlacementArea);
            EXPECT_EQ(r.balls[9].factors, (Vector3d{0.2, 0.2, 0.2}));
            EXPECT_EQ(r.balls[1].rackGroup, 1);
            EXPECT_EQ(r.balls[1].clusterMark, 9);
            int marcadas = 0, alas = 0;
            for (int i = 2; i <= 8; ++i) {
                const Bola& b = r.balls[i];
                if (b.rackGroup == 1) {
                    ++marcadas;  // the back ball
                    EXPECT_NEAR(b.position.y, apice.y + posicionRackTriangulo(9, rr).y, 1e-12);
                }
                EXPECT_EQ(b.clusterMark, 9);
                if (b.factors != Vector3d{1, 1, 1}) {
                    ++alas;  // the wings of the third row
                    EXPECT_NEAR(b.position.y, apice.y + posicionRackTriangulo(4, rr).y, 1e-12);
                    if (plantilla) {
                        EXPECT_EQ(b.factors.x, 1.0);
                        EXPECT_GE(b.factors.y, 0.7);
                        EXPECT_LT(b.factors.y, 0.92);
                    } else {
                        EXPECT_GE(b.factors.x, 0.15);
                        EXPECT_LT(b.factors.x, 0.3);
                        EXPECT_GE(b.factors.y, 1.5);
                        EXPECT_LT(b.factors.y, 1.75);
                    }
                    EXPECT_EQ(b.factors.z, 1.0);
                }
            }
            EXPECT_EQ(marcadas, 1);
            EXPECT_EQ(alas, 2);
            // Nine shuffle draws and four (hand rack) or two (template) factor draws.
            EXPECT_EQ(g.getDrawCount(), 9u + (plantilla ? 2u : 4u));
        }
    }
}

TEST(RackTest, NineBallSetOfTenParksNothingAndSmallerSetsAreRefused) {
    RackBolas r = juegoBolas(10);
    auto g = generador(7);
    r.colocarEnPlantilla9Ball(kLargo, g, false, 1, nullptr);
    for (const Bola& b : r.balls) EXPECT_FALSE(b.pocketed);
    EXPECT_FALSE(r.balls[0].hasPlacementArea);
    RackBolas pequeno = juegoBolas(9);
    EXPECT_THROW(pequeno.colocarEnPlantilla9Ball(kLargo, g, false, 1, nullptr), std::runtime_error);
}

// The ten-ball rack as the rule set builds it from these pieces: eleven balls, the 1 at the apex,
// the 10 in the centre of the third row, the ten object balls in the triangle, the 10 damped.
TEST(RackTest, TenBallRack) {
    RackBolas r = juegoBolas(16);
    auto g = generador(2024);
    RackBolas::Orden o = r.reiniciarRack(11);
    RackBolas::barajar(o, {{0, 0}, {1, 1}, {10, 5}}, g);
    r.situarBolas(o, 10, {0, kLargo * 0.25, 0}, g);
    setTripleCoefficient(r.balls[10], 0.2);
    EXPECT_EQ(o[1], 1);
    EXPECT_EQ(o[5], 10);
    expectCerca(r.balls[1].position, {0, kLargo * 0.25, 0}, 1e-15);
    expectCerca(r.balls[10].position, {0, kLargo * 0.25 + 2 * 2 * (kRadio + 1e-15) * kSeno60, 0});
    for (int i = 1; i <= 10; ++i) EXPECT_FALSE(r.balls[i].pocketed);
    for (int i = 11; i < 16; ++i) {
        EXPECT_TRUE(r.balls[i].pocketed);  // parked
        EXPECT_EQ(r.balls[i].position, (Vector3d{1000, 1000, 1000}));
    }
    expectSinSolapes(r, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(r.balls[10].factors, (Vector3d{0.2, 0.2, 0.2}));
    EXPECT_EQ(g.getDrawCount(), 10u + 2u * 10u);  // shuffle, then two jitter draws per placed ball
    EXPECT_THROW(r.situarBolas(o, 11, {0, 0, 0}, g), std::runtime_error);  // the order has 11 entries
}

TEST(RackTest, DiamondOffsets) {
    const double r = 0.03, d = 0.06, h = d * kSeno60;
    const std::vector<Vector3d> esperado{{0, 0, 0},  {-r, h, 0},     {r, h, 0},      {-d, 2 * h, 0}, {0, 2 * h, 0},
                                         {d, 2 * h, 0}, {-r, 3 * h, 0}, {r, 3 * h, 0}, {0, 4 * h, 0}};
    for (int p = 1; p <= 9; ++p) expectCerca(posicionRackTriangulo(p, r), esperado[p - 1]);
    EXPECT_EQ(posicionRackTriangulo(0, r), Vector3d{});
    EXPECT_EQ(posicionRackTriangulo(10, r), Vector3d{});
}

}  // namespace
