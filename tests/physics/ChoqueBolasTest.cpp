// Two balls meeting: the time of impact, the head-on restitution, throw and its friction law,
// the striker chosen by speed, and balls left nearly still.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics/BetaPhysics.h"
#include "physics/Bola.h"
#include "physics/ChoqueBolas.h"

namespace {

constexpr double R = 0.028575;

Bola bola(int numero, Vector3d pos, Vector3d vel = {}, Vector3d spin = {}) {
    Bola b;
    b.number = numero;
    b.position = pos;
    b.velocity = vel;
    b.spin = spin;
    return b;
}

// A cue ball at 1 m/s along +y meeting an object ball at rest, cut by `grados` degrees.
std::pair<Bola, Bola> corte(double grados, double velocidad = 1.0) {
    const double a = grados * std::numbers::pi / 180.0;
    Bola objeto = bola(1, {0, 0, 0});
    Bola blanca = bola(0, {-2 * R * std::sin(a), -2 * R * std::cos(a), 0}, {0, velocidad, 0});
    return {blanca, objeto};
}

double throwDe(Bola blanca, Bola objeto) {
    double angulo = -1.0;
    resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, &angulo);
    return angulo;
}

}  // namespace

TEST(TiempoImpacto, FollowsTheSmallerRootThatIsNotNegative) {
    struct Caso {
        const char* nombre;
        Vector3d pB, vA, vB;
        bool toca;
        double t;
    };
    const Caso casos[] = {
        {"head on", {0, 1, 0}, {0, 2, 0}, {0, 0, 0}, true, (1 - 2 * R) / 2},
        {"both moving towards each other", {0, 1, 0}, {0, 1, 0}, {0, -1, 0}, true, (1 - 2 * R) / 2},
        {"moving apart", {0, 1, 0}, {0, -1, 0}, {0, 0, 0}, false, 0},
        {"passing wide", {1, 1, 0}, {0, 2, 0}, {0, 0, 0}, false, 0},
        {"equal velocities", {0, 1, 0}, {0.3, 0.4, 0}, {0.3, 0.4, 0}, false, 0},
        {"both at rest", {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, false, 0},
        {"overlapping: the positive root", {0, R, 0}, {0, 1, 0}, {0, 0, 0}, true, 3 * R},
        {"touching and separating", {0, 2 * R, 0}, {0, -1, 0}, {0, 0, 0}, true, 0},
    };
    for (const Caso& c : casos) {
        double t = -1;
        EXPECT_EQ(tiempoImpacto(bola(0, {0, 0, 0}, c.vA), bola(1, c.pB, c.vB), t), c.toca) << c.nombre;
        if (c.toca) {
            EXPECT_NEAR(t, c.t, 1e-12) << c.nombre;
        }
    }
    double t = 7;
    EXPECT_FALSE(tiempoImpacto(bola(0, {0, 0, 0}, {std::nan(""), 0, 0}), bola(1, {0, 1, 0}), t));
    EXPECT_EQ(t, 7);
}

TEST(ResolverChoqueMultiple, HeadOnEqualMassesKeepTheRestitutionSplit) {
    auto [blanca, objeto] = corte(0.0, 2.0);
    EXPECT_TRUE(resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, nullptr));
    EXPECT_NEAR(objeto.velocity.y, 0.975 * 2.0, 1e-12);
    EXPECT_NEAR(blanca.velocity.y, 0.025 * 2.0, 1e-12);
    EXPECT_NEAR(objeto.velocity.x, 0.0, 1e-12);
    // A stun hit hands over no spin.
    EXPECT_NEAR(objeto.spin.length(), 0.0, 1e-12);
    EXPECT_NEAR(blanca.spin.length(), 0.0, 1e-12);
}

TEST(ResolverChoqueMultiple, ACutThrowsTheObjectBallOffTheLineOfCentres) {
    auto [blanca, objeto] = corte(30.0);
    double angulo = 0;
    resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, &angulo);
    // Line of centres from the cue ball to the object ball, and the object ball's direction.
    const Vector3d linea = (objeto.position - blanca.position).normalized();
    const double fuera = std::acos(objeto.velocity.normalized().dot(linea));
    EXPECT_GT(angulo, 0.5 * std::numbers::pi / 180);  // a few degrees of throw, as measured on real balls
    EXPECT_LT(angulo, 5.0 * std::numbers::pi / 180);
    EXPECT_NEAR(fuera, angulo, 1e-9);
    // Thrown towards the cue ball's direction of travel (+y side of the line of centres).
    EXPECT_GT(linea.cross(objeto.velocity).z, 0.0);
    // Momentum along the line of centres is that of the restitution law; friction adds spin.
    EXPECT_GT(objeto.spin.length(), 0.0);
}

TEST(ResolverChoqueMultiple, DirtAndTheFrozenLawRaiseTheFriction) {
    auto [blanca, objeto] = corte(30.0);
    const double limpio = throwDe(blanca, objeto);
    blanca.dirt = objeto.dirt = 100.0f;
    EXPECT_GT(throwDe(blanca, objeto), limpio);
    blanca.dirt = objeto.dirt = 0.0f;
    double helado = 0;
    auto [b2, o2] = corte(30.0);
    resolverChoqueMultiple(b2, o2, b2.mass, o2.mass, true, &helado);
    EXPECT_GT(helado, limpio);
}

TEST(ResolverChoqueMultiple, TheFasterBallIsTheStrikerWhicheverComesFirst) {
    auto [blanca, objeto] = corte(20.0);
    blanca.spin = {3, -2, 5};
    Bola a1 = blanca, b1 = objeto, a2 = blanca, b2 = objeto;
    resolverChoqueMultiple(a1, b1, a1.mass, b1.mass, false, nullptr);
    resolverChoqueMultiple(b2, a2, b2.mass, a2.mass, false, nullptr);
    EXPECT_EQ(a1.velocity, a2.velocity);
    EXPECT_EQ(b1.velocity, b2.velocity);
    EXPECT_EQ(a1.spin, a2.spin);
    EXPECT_EQ(b1.spin, b2.spin);
}

TEST(ResolverChoqueMultiple, AHeavierEffectiveMassSendsTheStrikerBack) {
    auto [blanca, objeto] = corte(0.0, 2.0);
    resolverChoqueMultiple(blanca, objeto, blanca.mass, 1.65 * objeto.mass, false, nullptr);
    EXPECT_LT(blanca.velocity.y, 0.0);
    // The struck ball's own speed is computed with its real mass.
    EXPECT_NEAR(objeto.velocity.y, 1.95 * 0.16 * 2.0 / 0.32, 1e-12);
}

TEST(ResolverChoqueMultiple, TwoNearlyStillBallsStopOnTheCloth) {
    auto [blanca, objeto] = corte(0.0, 0.012);
    blanca.position.z = objeto.position.z = 1e-5;
    resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, nullptr);
    for (const Bola* b : {&blanca, &objeto}) {
        EXPECT_EQ(b->velocity, Vector3d());
        EXPECT_EQ(b->spin, Vector3d());
        EXPECT_EQ(b->position.z, 0.0);
    }
    // Faster than the threshold: both keep moving.
    auto [b2, o2] = corte(0.0, 1.0);
    resolverChoqueMultiple(b2, o2, b2.mass, o2.mass, false, nullptr);
    EXPECT_NE(o2.velocity, Vector3d());
}

TEST(ResolverChoqueMultiple, BallsAtOnePointAreLeftAlone) {
    Bola a = bola(0, {0.1, 0.2, 0}, {1, 0, 0});
    Bola b = bola(1, {0.1, 0.2, 0});
    double angulo = 0;
    resolverChoqueMultiple(a, b, a.mass, b.mass, false, &angulo);
    EXPECT_EQ(a.velocity, Vector3d(1, 0, 0));
    EXPECT_EQ(b.velocity, Vector3d());
    EXPECT_TRUE(std::isnan(angulo));
}

// ---- ball-ball friction: throw and spin transfer ------------------------------------------------

namespace {

// A cue ball along +y at `v` cut by `grados` into a resting object ball, with topspin `roll`
// (surface speed of the spin over v: 1 is natural roll, -1 draw) and side spin `side` (surface
// speed over v, positive anticlockwise seen from above).
std::pair<Bola, Bola> golpe(double grados, double v, double roll, double side) {
    auto par = corte(grados, v);
    par.first.spin = {-roll * v / R, 0, side * v / R};
    return par;
}

// The same shot seen in a mirror across the plane x = 0: positions and velocities change the
// sign of x; the spin, an axial vector, changes the signs of y and z.
Bola espejo(Bola b) {
    b.position.x = -b.position.x;
    b.velocity.x = -b.velocity.x;
    b.spin.y = -b.spin.y;
    b.spin.z = -b.spin.z;
    return b;
}

double energia(const Bola& b) {
    return 0.5 * b.mass * b.velocity.dot(b.velocity) + 0.2 * b.mass * b.radius * b.radius * b.spin.dot(b.spin);
}

double grados(double radianes) { return radianes * 180.0 / std::numbers::pi; }

// Alciatore's throw model (technical proof A.14) for these balls' friction law: the angle of
// throw of a cut of phi at speed v with topspin and side spin ratios; side spin that turns the
// cue ball's surface the way the cut slides it (gearing) is negative here.
double throwMedido(double v, double phiGrados, double roll, double sideGearing) {
    const double phi = phiGrados * std::numbers::pi / 180.0;
    const double tang = v * std::sin(phi) + sideGearing * v;
    const double vert = roll * v * std::cos(phi);
    const double vrel = std::hypot(tang, vert);
    const double mu = 0.009951 + 0.108 * std::exp(-1.088 * vrel);
    return grados(std::atan(std::min(mu * v * std::cos(phi) / vrel, 1.0 / 7.0) * tang / (v * std::cos(phi))));
}

}  // namespace

// Throw against the measured model: cut-induced throw of natural roll and stun shots, throw of
// side spin on straight shots, none with gearing side spin and none head-on with follow.
TEST(ResolverChoqueMultiple, ThrowFollowsTheMeasuredModel) {
    struct Caso {
        const char* nombre;
        double v, corte, roll, side, esperado;
    };
    const Caso casos[] = {
        {"natural roll, 30 degree cut", 0.447, 30, 1, 0, throwMedido(0.447, 30, 1, 0)},
        {"natural roll, 30 degree cut, other side", 0.447, -30, 1, 0, throwMedido(0.447, 30, 1, 0)},
        {"natural roll, 45 degree cut", 0.447, 45, 1, 0, throwMedido(0.447, 45, 1, 0)},
        {"natural roll, 30 degree cut at 3 m/s", 3.0, 30, 1, 0, throwMedido(3.0, 30, 1, 0)},
        {"stun, 30 degree cut", 0.447, 30, 0, 0, throwMedido(0.447, 30, 0, 0)},
        {"stun, straight, 50% side", 0.447, 0, 0, 0.625, throwMedido(0.447, 0, 0, 0.625)},
        {"stun, straight, 100% side", 0.447, 0, 0, -1.25, throwMedido(0.447, 0, 0, 1.25)},
        {"stun, 30 degree cut, gearing side", 0.447, 30, 0, -0.5, 0.0},
        {"follow, straight", 1.0, 0, 1, 0, 0.0},
        {"draw, straight", 1.0, 0, -1, 0, 0.0},
    };
    for (const Caso& c : casos) {
        auto [blanca, objeto] = golpe(c.corte, c.v, c.roll, c.side);
        double angulo = -1;
        resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, &angulo);
        EXPECT_NEAR(grados(angulo), c.esperado, 0.05 * c.esperado + 0.05) << c.nombre;
    }
    // About 5 degrees at 50% side, 2.2 degrees for the natural roll 30 degree cut.
    EXPECT_NEAR(throwMedido(0.447, 0, 0, 0.625), 5.1, 0.1);
    EXPECT_NEAR(throwMedido(0.447, 30, 1, 0), 2.2, 0.1);

    // Head-on with follow the object ball leaves straight along the line of centres.
    auto [blanca, objeto] = golpe(0, 1.0, 1, 0);
    resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, nullptr);
    EXPECT_NEAR(objeto.velocity.x, 0.0, 1e-12);
    EXPECT_NEAR(blanca.velocity.x, 0.0, 1e-12);
}

// A shot and its mirror image give mirror results, whatever the cut, spin and speed.
TEST(ResolverChoqueMultiple, AMirroredShotGivesTheMirroredResult) {
    for (double c : {0.0, 12.0, 28.0, 55.0})
        for (double roll : {-1.0, 0.0, 0.5, 1.0})
            for (double side : {-1.0, 0.0, 0.4})
                for (double v : {0.3, 2.0}) {
                    auto [blanca, objeto] = golpe(c, v, roll, side);
                    Bola b2 = espejo(blanca), o2 = espejo(objeto);
                    double a1 = 0, a2 = 0;
                    resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, &a1);
                    resolverChoqueMultiple(b2, o2, b2.mass, o2.mass, false, &a2);
                    const std::string caso = "cut " + std::to_string(c) + " roll " + std::to_string(roll) + " side " +
                                             std::to_string(side) + " v " + std::to_string(v);
                    for (auto [x, y] : {std::pair{espejo(blanca), b2}, std::pair{espejo(objeto), o2}}) {
                        EXPECT_NEAR((x.velocity - y.velocity).length(), 0.0, 1e-12) << caso;
                        EXPECT_NEAR((x.spin - y.spin).length(), 0.0, 1e-9) << caso;
                    }
                    if (!std::isnan(a1)) {
                        EXPECT_NEAR(a1, a2, 1e-12) << caso;
                    }
                }
}

// No impact creates energy: restitution and friction only ever take it away.
TEST(ResolverChoqueMultiple, NoImpactGainsEnergy) {
    for (double c : {-60.0, -30.0, -8.0, 0.0, 8.0, 30.0, 60.0, 80.0})
        for (double roll : {-1.5, -1.0, 0.0, 0.5, 1.0, 2.0})
            for (double side : {-1.25, -0.6, 0.0, 0.6, 1.25})
                for (double v : {0.1, 0.447, 1.0, 4.0, 10.0}) {
                    auto [blanca, objeto] = golpe(c, v, roll, side);
                    const double antes = energia(blanca) + energia(objeto);
                    resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, nullptr);
                    EXPECT_LE(energia(blanca) + energia(objeto), antes * (1.0 + 1e-12))
                        << "cut " << c << " roll " << roll << " side " << side << " v " << v;
                }
}

// The cue ball of a natural roll cut leaves at about 34 degrees from its line at 28 degrees
// of cut (the 30 degree rule), on either side alike.
TEST(ResolverChoqueMultiple, ANaturalRollCutSendsTheCueBallAlongTheThirtyDegreeRule) {
    for (double c : {28.0, -28.0}) {
        auto [blanca, objeto] = golpe(c, 0.6, 1, 0);
        resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, nullptr);
        // Once the cloth has turned its slide into roll the cue ball runs along 5/7 v + 2/7 r w x z.
        const Vector3d rodadura = Vector3d(blanca.spin.y, -blanca.spin.x, 0) * R;
        const Vector3d final = (Vector3d(blanca.velocity.x, blanca.velocity.y, 0) * 5.0 + rodadura * 2.0) / 7.0;
        EXPECT_NEAR(std::fabs(grados(std::atan2(final.x, final.y))), 34.0, 2.0) << c;
        EXPECT_LT(final.x * c, 0.0) << c;  // away from the object ball's side
    }
}

// The offline program's two response values: with both at 0.95 nothing changes; a lower
// restitution leaves a straight stun hit's object ball slower, a larger throw multiplier
// lowers the friction the cut reads (the law falls with the sliding speed).
TEST(ResolverChoqueMultiple, TheOfflineResponseValuesEnterTheNormalAndTangentialTerms) {
    struct Restaurar {
        ~Restaurar() {
            setBallCfRestitution(RESPUESTA_BOLAS_INICIAL);
            setCutThrowMult(RESPUESTA_BOLAS_INICIAL);
        }
    } restaurar;
    EXPECT_EQ(ballCfRestitution(), 0.95);
    EXPECT_EQ(cutThrowMult(), 0.95);

    const auto recto = [] {
        auto [blanca, objeto] = corte(0.0, 2.0);
        resolverChoqueMultiple(blanca, objeto, blanca.mass, objeto.mass, false, nullptr);
        return std::pair{blanca.velocity, objeto.velocity};
    };
    const auto [blanca95, objeto95] = recto();
    setBallCfRestitution(0.95);
    setCutThrowMult(0.95);
    EXPECT_EQ(recto().second.y, objeto95.y);  // set to the same value: bit for bit
    EXPECT_EQ(recto().first.y, blanca95.y);

    setBallCfRestitution(0.8);
    const auto [blanca80, objeto80] = recto();
    EXPECT_LT(objeto80.y, objeto95.y);
    EXPECT_NEAR(objeto80.y, 2.0 * (1 + 0.8) / 2, 1e-9);
    EXPECT_NEAR(blanca80.y, 2.0 * (1 - 0.8) / 2, 1e-9);
    setBallCfRestitution(0.95);

    const double throw95 = throwDe(corte(30.0).first, corte(30.0).second);
    setCutThrowMult(10.0);
    const double throw10 = throwDe(corte(30.0).first, corte(30.0).second);
    EXPECT_LT(throw10, throw95);
    EXPECT_GT(throw10, 0.0);
}
