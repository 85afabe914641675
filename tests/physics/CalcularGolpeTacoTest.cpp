// The cue strike read from a real cue: the values it gathers (elevation, tip, masses, speed
// limit), the stroke speed from the mouse samples (newest estimate, curve fit, response
// curve), the scatter switch, the chalk mark on the set's cue ball and the follow-through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/RandomGeneratorPhysics.h"
#include "physics/DatosApunteTiro.h"
#include "physics/Flecha.h"
#include "physics/MedicionGolpe.h"
#include "physics/GolpeTaco.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Taco.h"

namespace {

constexpr double kR = 0.028575;
constexpr double kGrado = std::numbers::pi / 180.0;

// A two-piece pool cue of power 59/60 (mean 59.5 truncates to 59) and a one-piece snooker cue.
struct Tacos {
    Flecha flecha;
    Porra porra;
    Porra unaPieza;
    Tacos() {
        flecha.tipDiameter = 0.013f;
        flecha.endMass = 0.045;
        flecha.mass = 0.12f;
        flecha.power = 59;
        porra.buttMass = 0.4;
        porra.buttPower = 60;
        porra.buttStiffness = 1.0;
        porra.gameTypes = {"pool"};
        porra.gameTypeMask = 1;
        unaPieza = porra;
        unaPieza.ownShaft = true;
        unaPieza.tipDiameter = 0.0095f;
        unaPieza.endMass = 0.04;
        unaPieza.mass = 0.1f;
        unaPieza.power = 60;
        unaPieza.hasTip = true;
        unaPieza.tipHardness = 0.84;
        unaPieza.gameTypes = {"snooker"};
        unaPieza.gameTypeMask = 2;
    }
};

Bola blanca() { return Bola(kR, 0.16); }

TEST(CalcularGolpeTacoTest, ReuneLosValoresDelTaco) {
    Tacos t;
    Taco taco(&t.porra, &t.flecha, 0.74, 0.01f);
    taco.direction = 40.0;
    taco.userElevation = 3.0;
    taco.autoLift = 1.5;
    taco.breakLift = 0.5;
    taco.tipOffsetX = 0.004;
    taco.tipOffsetY = 0.002;
    taco.tipHeightCorrection = 0.001;
    taco.shotSpeed = 3.0;
    OpcionesGolpe o;
    o.velocidadApuntada = 1;
    o.squirt = 1;
    ResultadoGolpe r;
    calcularGolpeTaco(blanca(), taco, r, o);

    ParametrosGolpe p;
    p.radio = kR;
    p.masa = 0.16;
    p.elevacion = 5.0;
    p.direccion = 40.0;
    p.desvioX = 0.004;
    p.desvioY = 0.003;
    p.diametroPunta = 0.013f;
    p.dureza = 0.74;
    p.masaPunta = 0.045;
    p.masaTaco = 0.4 + static_cast<double>(0.12f);
    p.velocidadMaxima = 59 * 13.88 / 100.0;
    ResultadoGolpe esperado;
    calcularGolpe(p, 3.0, {0.0, 0.0}, o, esperado);
    EXPECT_EQ(r.velocidad, esperado.velocidad);
    EXPECT_EQ(r.velocidadAngular, esperado.velocidadAngular);
    EXPECT_EQ(r.fallo, esperado.fallo);

    // A one-piece cue: its own tip, and the butt's mass already holds the shaft.
    Taco snooker(&t.unaPieza, nullptr, 0.74, 0.01f);
    snooker.shotSpeed = 3.0;
    snooker.direction = 0.0;
    calcularGolpeTaco(blanca(), snooker, r, o);
    p = ParametrosGolpe{};
    p.elevacion = 0.1;
    p.diametroPunta = 0.0095f;
    p.dureza = 0.84;
    p.masaPunta = 0.04;
    p.masaTaco = t.unaPieza.getMasa();
    p.velocidadMaxima = 60 * 13.88 / 100.0;
    calcularGolpe(p, 3.0, {0.0, 0.0}, o, esperado);
    EXPECT_EQ(r.velocidad, esperado.velocidad);
    // A centre hit: V = 3 (1 + 0.84) / (4/3) along the cue.
    EXPECT_NEAR(std::hypot(r.velocidad.x, r.velocidad.y), 3.0 * 1.84 * 0.75 * std::cos(0.1 * kGrado), 1e-5);
}

TEST(CalcularGolpeTacoTest, VelocidadMedidaDeLasMuestras) {
    Tacos t;
    Taco taco(&t.porra, &t.flecha, 0.74, 0.01f);
    // No stroke: at most one sample measures 0 (the ball still gets the least speed).
    EXPECT_EQ(velocidadGolpeMedida(taco, false), 0.0);
    taco.anadirMuestraGolpe(1000, 10.0);
    EXPECT_EQ(velocidadGolpeMedida(taco, false), 0.0);

    // A steady push: 10 counts every 2 ms.
    for (std::uint32_t ms = 1002; ms <= 1050; ms += 2) taco.anadirMuestraGolpe(ms, 10.0);
    const double constante = taco.factorGolpe() * 10.0 / 0.002;
    EXPECT_NEAR(velocidadGolpeMedida(taco, false), constante, 1e-9);
    EXPECT_NEAR(velocidadGolpeMedida(taco, true), constante, 1e-9);
    // The response curve: v (linear - v quadratic).
    taco.responseCurve[0] = 0.1;
    taco.responseCurve[1] = 0.9;
    EXPECT_NEAR(velocidadGolpeMedida(taco, false), (0.9 - 0.1 * constante) * constante, 1e-9);

    // A last burst: the newest estimate alone, or smoothed by the fit over the older ones.
    taco.responseCurve[0] = 0.0;
    taco.responseCurve[1] = 1.0;
    for (std::uint32_t ms = 1052; ms <= 1060; ms += 2) taco.anadirMuestraGolpe(ms, 30.0);
    const double reciente = velocidadGolpeMedida(taco, false);
    const double ajustada = velocidadGolpeMedida(taco, true);
    EXPECT_NEAR(reciente, 3.0 * constante, 1e-9);
    EXPECT_LT(ajustada, reciente);
    EXPECT_GT(ajustada, constante);

    // The strike takes the measured speed when the aimed one is not asked for.
    OpcionesGolpe o;
    ResultadoGolpe r;
    calcularGolpeTaco(blanca(), taco, r, o);
    EXPECT_NEAR(r.velocidad.length(), reciente * 1.74 * 0.75, 1e-5);
}

TEST(CalcularGolpeTacoTest, ElAjustePasaPorLaTablaDeGolpeConSusUltimosPuntos) {
    Tacos t;
    Taco taco(&t.porra, &t.flecha, 0.74, 0.01f);
    taco.sampleWindow = 1000;
    taco.estimateInterval = 1;
    // One sample a millisecond: a steady push, but ten times faster in its first 560 ms. The 500
    // estimates reach back to 501 ms; the table keeps the newest 375, all of the steady push.
    for (std::uint32_t ms = 0; ms <= 1000; ++ms) taco.anadirMuestraGolpe(ms, ms <= 560 ? 100.0 : 10.0);
    const double constante = taco.factorGolpe() * 10.0 / 0.001;
    EXPECT_NEAR(velocidadGolpeMedida(taco, true), constante, 1e-6 * constante);
    EXPECT_EQ(cueStrikeTable.front().tiempo, 0.0);
    EXPECT_NEAR(cueStrikeTable.front().velocidad, constante, 1e-9);
    EXPECT_EQ(cueStrikeTable.back().tiempo, -374.0);
    EXPECT_NEAR(cueStrikeTable.back().velocidad, constante, 1e-9);
    // Without the fit the newest estimate is taken; the table is left as it was.
    cueStrikeTable.back() = {};
    EXPECT_NEAR(velocidadGolpeMedida(taco, false), constante, 1e-9);
    EXPECT_EQ(cueStrikeTable.back().tiempo, 0.0);
}

TEST(CalcularGolpeTacoTest, DispersionSoloCuandoSePideYConElevacion) {
    Tacos t;
    Taco taco(&t.porra, &t.flecha, 0.74, 0.01f);
    taco.shotSpeed = 3.0;
    taco.userElevation = 50.0;
    OpcionesGolpe o;
    o.velocidadApuntada = 1;
    ResultadoGolpe sin, con1, con2;
    calcularGolpeTaco(blanca(), taco, sin, o);
    o.dispersion = 1;
    std::srand(99);
    calcularGolpeTaco(blanca(), taco, con1, o);
    std::srand(99);
    calcularGolpeTaco(blanca(), taco, con2, o);
    EXPECT_NE(con1.velocidadAngular, sin.velocidadAngular);
    EXPECT_EQ(con1.velocidadAngular, con2.velocidadAngular);
    // Below 10 degrees the scatter is nothing.
    taco.userElevation = 8.0;
    o.dispersion = 0;
    calcularGolpeTaco(blanca(), taco, sin, o);
    o.dispersion = 1;
    calcularGolpeTaco(blanca(), taco, con1, o);
    EXPECT_EQ(con1.velocidad, sin.velocidad);
}

TEST(CalcularGolpeTacoTest, SinFlechaEsUnError) {
    Tacos t;
    Taco taco(&t.porra, nullptr, 0.74, 0.01f);
    ResultadoGolpe r;
    EXPECT_THROW(calcularGolpeTaco(blanca(), taco, r, OpcionesGolpe{}), std::runtime_error);
}

TEST(CalcularGolpeTacoTest, MarcaEnLaBlancaDelJuego) {
    Tacos t;
    Taco taco(&t.porra, &t.flecha, 0.74, 0.01f);
    RackBolas bolas;
    bolas.balls.assign(3, Bola(kR, 0.16));
    bolas.cueBallIndex = 2;
    DatosApunteTiro apunte;
    apunte.direccion = 90.0;
    utiles_random::RandomGeneratorPhysics g;
    golpeTaco(bolas, apunte, taco, Vector3d(0.0, 5.0, 0.0), g);
    EXPECT_TRUE(bolas.balls[0].marks.empty());
    ASSERT_EQ(bolas.balls[2].marks.size(), 1u);
    // Tip diameter 0.013 and hardness 0.74: f = 0.4 x 0.5 x 0.013, size V f / 5 = f.
    EXPECT_FLOAT_EQ(bolas.balls[2].marks[0].size, static_cast<float>(0.4 * 0.5 * static_cast<double>(0.013f)));
    EXPECT_EQ(g.getDrawCount(), 1u);
}

TEST(CalcularGolpeTacoTest, SeguimientoEnElTaco) {
    Tacos t;
    Taco pool(&t.porra, &t.flecha, 0.74, 0.01f);
    pool.strokeVelocity = 6.0;
    prepararSeguimientoGolpe(pool);
    EXPECT_DOUBLE_EQ(pool.stopPosition, 6.0 / 35.0);
    EXPECT_DOUBLE_EQ(pool.turnAroundPosition, 6.0 / 35.0);
    EXPECT_DOUBLE_EQ(pool.swingAmplitude, 0.006);
    EXPECT_DOUBLE_EQ(pool.strokeVelocity, 0.52 * 6.0);
    EXPECT_DOUBLE_EQ(pool.driveForce, 10.0 * std::log10(62.0) + 2.0);
    EXPECT_EQ(pool.swingsAllowed, 4);
    EXPECT_EQ(pool.swingsDone, 0);
    Taco snooker(&t.unaPieza, nullptr, 0.74, 0.01f);
    snooker.strokeVelocity = 6.0;
    prepararSeguimientoGolpe(snooker);
    EXPECT_DOUBLE_EQ(snooker.swingAmplitude, 0.003);
}

}  // namespace
