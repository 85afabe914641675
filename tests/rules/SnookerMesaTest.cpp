// Snooker table geometry: the colour spots, the D and the cue ball in hand, the rack for every
// number of reds, and the re-spotting of colours with its order of precedence.

#include <gtest/gtest.h>

#include <cmath>

#include "SnookerPrueba.h"
#include "physics/AreaSemiCirculo.h"
#include "rules/ReglasSnooker.h"

namespace {

using namespace tiros;

class SnookerMesa : public SnookerPrueba {
protected:
    void SetUp() override {
        SnookerPrueba::SetUp();
        bolas = juegoSnooker();
        iniciar(reglas, bolas);
    }
    ReglasSnooker reglas;
    RackBolas bolas;
};

bool cerca(const Vector3d& a, const Vector3d& b, double tol = 1e-9) { return (a - b).length() < tol; }

}  // namespace

TEST_F(SnookerMesa, SpotsAndTheHandZone) {
    const auto zona = reglas.getZonaBolaEnMano(Vector3d(W, L, 0.0));
    EXPECT_TRUE(cerca(zona[1], Vector3d(0.0, BY, 0.0)));
    EXPECT_TRUE(cerca(zona[2], Vector3d(0.0, 0.25 * L, 0.0)));
    EXPECT_TRUE(cerca(reglas.getPuntoColor(16), Vector3d(W / 6.0, BY, 0.0)));
    EXPECT_TRUE(cerca(reglas.getPuntoColor(17), Vector3d(-W / 6.0, BY, 0.0)));
    EXPECT_TRUE(cerca(reglas.getPuntoColor(18), Vector3d(0.0, BY, 0.0)));
    EXPECT_TRUE(cerca(reglas.getPuntoColor(19), Vector3d(0.0, 0.0, 0.0)));
    EXPECT_TRUE(cerca(reglas.getPuntoColor(20), Vector3d(0.0, 0.25 * L, 0.0)));
    EXPECT_TRUE(cerca(reglas.getPuntoColor(21), Vector3d(0.0, L / 2.0 - L / 11.0, 0.0)));
    for (int n : {0, 15, 22, -1}) {
        try {
            reglas.getPuntoColor(n);
            ADD_FAILURE() << n;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid snooker colour ball number");
        }
    }
    const auto d = reglas.crearD();
    EXPECT_EQ(d->datos(), (Area::Datos{0.0, BY, W / 6.0, 0.0}));
}

TEST_F(SnookerMesa, FifteenRedRack) {
    const double r = R + 1e-13;
    // The apex red behind the pink with a 0.1 mm gap; each row one ball more, towards the black.
    EXPECT_TRUE(cerca(bolas.balls[1].position, Vector3d(0.0, 0.25 * L + 2 * r + 1e-4, 0.0), 1e-12));
    const double paso = 2 * r * std::sin(std::numbers::pi / 3.0);
    EXPECT_TRUE(cerca(bolas.balls[2].position, Vector3d(-r, 0.25 * L + paso + 2 * r + 1e-4, 0.0), 1e-12));
    EXPECT_TRUE(cerca(bolas.balls[3].position, Vector3d(r, 0.25 * L + paso + 2 * r + 1e-4, 0.0), 1e-12));
    EXPECT_TRUE(cerca(bolas.balls[15].position, Vector3d(4 * r, 0.25 * L + 4 * paso + 2 * r + 1e-4, 0.0), 1e-12));
    for (int n = 1; n <= 15; ++n) {
        const Bola& b = bolas.balls[static_cast<std::size_t>(n)];
        EXPECT_TRUE(b.estaEnJuego()) << n;
        EXPECT_EQ(b.clusterMark, n == 13 ? -1 : 15) << n;
        EXPECT_EQ(b.placementArea(), nullptr);
    }
    for (int c = 16; c <= 21; ++c) {
        EXPECT_TRUE(cerca(bolas.balls[static_cast<std::size_t>(c)].position, reglas.getPuntoColor(c))) << c;
        EXPECT_EQ(bolas.balls[static_cast<std::size_t>(c)].clusterMark, 0);
    }
    // The cue ball in hand in the D at its first place.
    const Bola& blanca = bolas.balls[0];
    EXPECT_TRUE(cerca(blanca.position, Vector3d(4 * R, BY, 0.0)));
    ASSERT_NE(blanca.placementArea(), nullptr);
    EXPECT_EQ(blanca.placementArea()->tipo(), Area::SEMICIRCULO);
    EXPECT_TRUE(blanca.hasPlacementArea);
    EXPECT_EQ(reglas.estadoSnooker().blancaEnD, 1);
    // Break factors: two reds skewed, three shrunk; the others plain.
    for (int n : {12, 14}) {
        const Vector3d f = bolas.balls[static_cast<std::size_t>(n)].factors;
        EXPECT_GE(f.x, 1.2);
        EXPECT_LT(f.x, 1.8);
        EXPECT_GE(f.y, 0.3);
        EXPECT_LT(f.y, 0.6);
        EXPECT_EQ(f.z, 1.0);
    }
    for (int n : {4, 5, 6}) {
        const Vector3d f = bolas.balls[static_cast<std::size_t>(n)].factors;
        EXPECT_NEAR(f.x, f.y, 1e-15);
        EXPECT_GE(f.length(), 0.2 - 1e-12);
        EXPECT_LT(f.length(), 0.6);
    }
    EXPECT_EQ(bolas.balls[1].factors, Vector3d(1.0, 1.0, 1.0));
}

TEST_F(SnookerMesa, RacksAreReproducibleFromTheSeed) {
    utiles_random::rulesGenerator().reseed(99);
    RackBolas a = juegoSnooker();
    reglas.colocarBolasSnooker(a, 15);
    utiles_random::rulesGenerator().reseed(99);
    RackBolas b = juegoSnooker();
    reglas.colocarBolasSnooker(b, 15);
    for (std::size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(a.balls[i].position, b.balls[i].position);
        EXPECT_EQ(a.balls[i].factors, b.balls[i].factors);
        EXPECT_EQ(a.balls[i].orientation.w, b.balls[i].orientation.w);
    }
}

TEST_F(SnookerMesa, RedCountsRackWholeRows) {
    struct Caso {
        int rojas;
        int enMesa;  // reds racked: whole rows
    };
    for (const Caso c : {Caso{10, 10}, Caso{6, 6}, Caso{3, 3}, Caso{1, 1}, Caso{0, 0}, Caso{7, 10}}) {
        RackBolas b = juegoSnooker();
        reglas.colocarBolasSnooker(b, c.rojas);
        int racked = 0;
        for (int n = 1; n <= 15; ++n) racked += b.balls[static_cast<std::size_t>(n)].estaEnJuego() ? 1 : 0;
        EXPECT_EQ(racked, c.enMesa) << c.rojas;
        for (int k = 16; k <= 21; ++k)
            EXPECT_TRUE(cerca(b.balls[static_cast<std::size_t>(k)].position, reglas.getPuntoColor(k))) << c.rojas;
        if (c.rojas == 6) {
            // Six reds: ball 1 shrunk in [0.05, 0.1); 5 squeezed along y; 4 and 6 skewed.
            EXPECT_LT(b.balls[1].factors.length(), 0.1);
            EXPECT_EQ(b.balls[5].factors.x, 1.0);
            EXPECT_GE(b.balls[5].factors.y, 0.55);
            EXPECT_GE(b.balls[4].factors.x, 1.25);
            EXPECT_EQ(b.balls[6].clusterMark, 6);
        }
    }
    RackBolas pequeno = juegoSnooker();
    pequeno.balls.resize(16);
    EXPECT_THROW(reglas.colocarBolasSnooker(pequeno, 15), std::runtime_error);
    RackBolas b = juegoSnooker();
    EXPECT_THROW(reglas.colocarBolasSnooker(b, 16), std::invalid_argument);
}

TEST_F(SnookerMesa, CueBallInTheDTakesTheFirstFreePlace) {
    // A ball on the first candidate: the 5 mm scan of the D's box finds the first free point.
    bolas.balls[16].position = Vector3d(4 * R, BY, 0.0);
    reglas.colocarBlancaEnD(bolas);
    const Bola& blanca = bolas.balls[0];
    const auto d = reglas.crearD();
    EXPECT_TRUE(d->contiene(blanca.position));
    EXPECT_FALSE(reglas.solapaOtraBola(bolas, 0, blanca.position));
    EXPECT_FALSE(cerca(blanca.position, Vector3d(4 * R, BY, 0.0)));
    // The scan goes x outer from the box's low x: the place lies at the D's left edge.
    EXPECT_LT(blanca.position.x, -W / 6.0 + 0.06);
    EXPECT_TRUE(blanca.hasPlacementArea);
}

TEST_F(SnookerMesa, ColourGoesToItsSpotOrTheHighestFreeOne) {
    // Own spot free.
    bolas.balls[19].position = Vector3d(0.5, 0.5, 0.0);
    EXPECT_TRUE(reglas.reponerColor(19, bolas, false));
    EXPECT_TRUE(cerca(bolas.balls[19].position, Vector3d()));

    // Blue spot covered: without fall-back nothing moves; with it, the black spot.
    bolas.balls[19].position = Vector3d(0.5, 0.5, 0.0);
    bolas.balls[3].position = Vector3d(0.01, 0.0, 0.0);
    EXPECT_FALSE(reglas.reponerColor(19, bolas, false));
    EXPECT_TRUE(cerca(bolas.balls[19].position, Vector3d(0.5, 0.5, 0.0)));
    bolas.balls[21].position = Vector3d(0.6, 0.9, 0.0);  // black off its spot
    EXPECT_FALSE(reglas.reponerColor(19, bolas, true));
    EXPECT_TRUE(cerca(bolas.balls[19].position, reglas.getPuntoColor(21)));
}

TEST_F(SnookerMesa, EverySpotCoveredPutsTheColourNearItsOwnSpot) {
    // Reds on every spot; the pink goes up the table from its spot until it clears them.
    int rojo = 1;
    for (int c = 16; c <= 21; ++c) bolas.balls[static_cast<std::size_t>(rojo++)].position = reglas.getPuntoColor(c);
    for (int n = rojo; n <= 15; ++n) bolas.balls[static_cast<std::size_t>(n)].pocketed = true;
    bolas.balls[20].position = Vector3d(-0.6, -0.3, 0.0);
    bolas.balls[20].pocketed = true;
    for (int c : {16, 17, 18, 19, 21}) bolas.balls[static_cast<std::size_t>(c)].pocketed = true;
    EXPECT_FALSE(reglas.reponerColor(20, bolas, true));
    const Bola& rosa = bolas.balls[20];
    EXPECT_FALSE(rosa.pocketed);
    EXPECT_DOUBLE_EQ(rosa.position.x, 0.0);
    // Touching the red on the pink spot, 0.011 mm clear, on the black's side.
    EXPECT_NEAR(rosa.position.y, 0.25 * L + 2 * R + 1.1e-5, 1e-9);
}

TEST_F(SnookerMesa, OccupiedSpotsIgnoreTheBallBeingPlacedAndBallsOffTheTable) {
    const Vector3d spot = reglas.getPuntoColor(20);
    bolas.balls[20].position = spot;
    EXPECT_FALSE(reglas.puntoOcupado(spot, 20, bolas));
    EXPECT_TRUE(reglas.puntoOcupado(spot, 21, bolas));
    bolas.balls[20].pocketed = true;
    EXPECT_FALSE(reglas.puntoOcupado(spot, 21, bolas));
    // Covered up to the two radii plus 0.1 mm.
    bolas.balls[20].pocketed = false;
    bolas.balls[20].position = spot + Vector3d(2 * R + 0.99e-4, 0.0, 0.0);
    EXPECT_TRUE(reglas.puntoOcupado(spot, 21, bolas));
    bolas.balls[20].position = spot + Vector3d(2 * R + 1.01e-4, 0.0, 0.0);
    EXPECT_FALSE(reglas.puntoOcupado(spot, 21, bolas));
}
