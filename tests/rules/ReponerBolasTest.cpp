#include <gtest/gtest.h>

#include <cmath>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"

namespace {

using tiros::L;
using tiros::W;
constexpr double R = 0.028575;

class ReponerBolas : public InstalacionReglas {
protected:
    void SetUp() override {
        InstalacionReglas::SetUp();
        reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, W, L);
        // Every object ball off the table, the cue ball at the head spot.
        for (std::size_t i = 1; i < bolas.balls.size(); ++i) bolas.balls[i].pocketed = true;
    }
    Bola& bola(std::size_t i) { return bolas.balls[i]; }
    void enMesa(std::size_t i, double x, double y) {
        bola(i).pocketed = bola(i).offTable = false;
        bola(i).position = Vector3d(x, y, 0.0);
    }

    ReglasPrueba reglas;
    RackBolas bolas = tiros::juegoBolas(16);
};

TEST_F(ReponerBolas, FootStringRespotsTouchingTheBlockingBallTowardsTheFoot) {
    // Foot spot free.
    bola(5).offTable = true;
    bola(5).falling = true;
    reglas.reponerEnLineaPie(5, bolas);
    EXPECT_EQ(bola(5).position, Vector3d(0, L / 4, 0));
    EXPECT_TRUE(bola(5).estaEnJuego());
    EXPECT_FALSE(bola(5).falling);

    // Foot spot taken: touching it on the foot side.
    reglas.reponerEnLineaPie(6, bolas);
    EXPECT_DOUBLE_EQ(bola(6).position.y, L / 4 + 2 * R + 0.00001);

    // A ball slightly off the string blocks by the root of 4r² - x².
    bola(6).pocketed = true;
    enMesa(7, 0.01, L / 4 + 0.03);
    reglas.reponerEnLineaPie(6, bolas);
    EXPECT_NEAR(bola(6).position.y, L / 4 + 0.03 + std::sqrt(4 * R * R - 0.0001) + 0.00001, 1e-12);

    // Blocked up to the foot cushion: the search turns towards the head.
    for (std::size_t i = 1; i < bolas.balls.size(); ++i) bola(i).pocketed = true;
    const std::size_t cadena[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    for (std::size_t k = 0; k < std::size(cadena); ++k) enMesa(cadena[k], 0.0, L / 4 + 2 * k * (R + 0.00001));
    ASSERT_GT(L / 4 + 22 * (R + 0.00001), L / 2 - R);
    reglas.reponerEnLineaPie(11, bolas);
    EXPECT_DOUBLE_EQ(bola(11).position.y, L / 4 - 2 * R - 0.00001);
}

TEST_F(ReponerBolas, PuttingBackMovesRoundABallStayingOnTheTable) {
    enMesa(3, 0.2, 0.3);
    // A free point is taken as it is.
    bola(4).position = Vector3d(5, 5, 5);
    reglas.reponerBola(Vector3d(-0.2, 0.1, 0.0), reglas.zonaBolaEnMano, 4, bolas);
    EXPECT_EQ(bola(4).position, Vector3d(-0.2, 0.1, 0.0));
    EXPECT_TRUE(bola(4).estaEnJuego());

    // A point inside ball 3 ends touching it, 4e-12 clear.
    reglas.reponerBola(Vector3d(0.21, 0.3, 0.0), reglas.zonaBolaEnMano, 4, bolas);
    const double d = (bola(4).position - bola(3).position).length();
    EXPECT_NEAR(d, 2 * R + 4e-12, 1e-12);

    // Exactly on its centre: nudged, then round it.
    reglas.reponerBola(Vector3d(0.2, 0.3, 0.0), reglas.zonaBolaEnMano, 4, bolas);
    EXPECT_NEAR((bola(4).position - bola(3).position).length(), 2 * R + 4e-12, 1e-12);

    // Next to a side cushion the place found lies within half the table's width.
    enMesa(3, W / 2 - R - 0.001, 0.0);
    reglas.reponerBola(Vector3d(W / 2 - R - 0.001, 0.0, 0.0), reglas.zonaBolaEnMano, 4, bolas);
    EXPECT_LT(std::abs(bola(4).position.x), W / 2 - R);
    EXPECT_LT(std::abs(bola(4).position.y), L / 2 - R);
    EXPECT_NEAR((bola(4).position - bola(3).position).length(), 2 * R + 4e-12, 1e-12);
}

TEST_F(ReponerBolas, PuttingBackIntoAClusterOverlapsNoBall) {
    // A triangle of ten touching balls with its apex on the foot spot: a move round the apex
    // ball lands on the balls behind it, which must be looked at again.
    const double fila = 2 * R * std::sqrt(3.0) / 2;
    std::size_t n = 1;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j <= k; ++j) enMesa(n++, (2 * j - k) * R, L / 4 + k * fila);
    reglas.reponerBola(Vector3d(0.0, L / 4, 0.0), reglas.zonaBolaEnMano, 12, bolas);
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        if (i == 12 || !bola(i).estaEnJuego()) continue;
        EXPECT_GE((bola(12).position - bola(i).position).length(), 2 * R) << "ball " << i;
    }
}

TEST_F(ReponerBolas, NoPlaceOrNoBallIsAnError) {
    enMesa(3, 0.0, 0.0);
    const ReglasBillar::ZonaBolaEnMano diminuta{Vector3d(2 * R, 2 * R, 0), Vector3d(), Vector3d()};
    try {
        reglas.reponerBola(Vector3d(0.0, 0.0, 0.0), diminuta, 4, bolas);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to position ball 4");
    }
    EXPECT_THROW(reglas.reponerBola(Vector3d(), reglas.zonaBolaEnMano, 16, bolas), std::out_of_range);
    EXPECT_THROW(reglas.reponerBola(Vector3d(), reglas.zonaBolaEnMano, -1, bolas), std::out_of_range);
    EXPECT_THROW(reglas.reponerEnLineaPie(99, bolas), std::out_of_range);
    EXPECT_THROW(reglas.solapaOtraBola(bolas, 16, Vector3d()), std::out_of_range);
}

TEST_F(ReponerBolas, OnlyTheCueBallsMarksFadeWhenPutBack) {
    Bola::Marca marca;
    marca.strength = 0.5f;
    bola(0).anadirMarca(marca);
    bola(2).anadirMarca(marca);
    bola(0).velocity = Vector3d(1, 0, 0);
    reglas.reponerBola(Vector3d(0.0, -0.6, 0.0), reglas.zonaBolaEnMano, 0, bolas);
    reglas.reponerBola(Vector3d(0.0, 0.6, 0.0), reglas.zonaBolaEnMano, 2, bolas);
    ASSERT_EQ(bola(0).marks.size(), 1u);
    EXPECT_FLOAT_EQ(bola(0).marks[0].strength, 0.5f * 0.15f);
    EXPECT_FLOAT_EQ(bola(2).marks[0].strength, 0.5f);
    EXPECT_EQ(bola(0).velocity, Vector3d());
}

TEST_F(ReponerBolas, RespotAtASpotKeepsTheGapAsked) {
    enMesa(3, 0.0, 0.5);
    reglas.reponerEnPunto(bolas, 0.01, 4, Vector3d(0.0, 0.5, 0.0), L);
    EXPECT_DOUBLE_EQ(bola(4).position.y, 0.5 + 2 * R + 0.01);
    // Towards -y when +y runs off the table.
    enMesa(5, 0.0, L / 2 - R - 0.001);
    reglas.reponerEnPunto(bolas, 0.0, 6, Vector3d(0.0, L / 2 - R - 0.001, 0.0), L);
    EXPECT_DOUBLE_EQ(bola(6).position.y, L / 2 - R - 0.001 - 2 * R);
    EXPECT_TRUE(bola(6).estaEnJuego());
}

TEST_F(ReponerBolas, OverlapCountsEveryOtherBallWhereverItIs) {
    enMesa(3, 0.0, 0.0);
    EXPECT_TRUE(reglas.solapaOtraBola(bolas, 4, Vector3d(2 * R + 0.000005, 0, 0)));
    EXPECT_FALSE(reglas.solapaOtraBola(bolas, 4, Vector3d(2 * R + 0.00002, 0, 0)));
    bola(3).pocketed = true;  // still counts
    EXPECT_TRUE(reglas.solapaOtraBola(bolas, 4, Vector3d(2 * R, 0, 0)));
}

TEST_F(ReponerBolas, RackResetNumbersParksAndTurnsEveryBall) {
    bola(7).velocity = Vector3d(1, 2, 3);
    bola(7).number = 33;
    utiles_random::RandomGeneratorUInt copia = utiles_random::rulesGenerator();
    reglas.reiniciarBolasRack(bolas);
    EXPECT_EQ(bola(7).number, 7);
    EXPECT_EQ(bola(7).position, Vector3d(140, 20, 20));
    EXPECT_EQ(bola(7).velocity, Vector3d());
    EXPECT_FALSE(bola(7).pocketed);
    // Three draws per ball, z first, mapped to [0, 1000).
    Bola esperada;
    const double z = copia.draw() / 4294967296.0 * 1000.0;
    const double y = copia.draw() / 4294967296.0 * 1000.0;
    const double x = copia.draw() / 4294967296.0 * 1000.0;
    esperada.setOrientacion(Vector3d(x, y, z));
    EXPECT_EQ(bola(0).orientation, esperada.orientation);
}

}  // namespace
