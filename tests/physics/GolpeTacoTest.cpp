// The cue strike from gathered cue values: speed and spin of centre and off-centre hits, the
// speed limits, miscues, squirt, the vertical deflection and the cue-mass factor, the scatter,
// the chalk mark and the follow-through set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "foundation/RandomGeneratorPhysics.h"
#include "physics/GolpeTaco.h"

namespace {

constexpr double kR = 0.028575;
constexpr double kGrado = std::numbers::pi / 180.0;

ParametrosGolpe parametrosBase() {
    ParametrosGolpe p;
    p.radio = kR;
    p.masa = 0.16;
    p.elevacion = 5.0;
    p.direccion = 30.0;
    p.diametroPunta = 0.0125;
    p.dureza = 0.8;
    p.masaPunta = 0.05;
    p.masaTaco = 0.55;
    p.velocidadMaxima = velocidadMaximaTaco(50);
    return p;
}

ResultadoGolpe golpe(const ParametrosGolpe& p, double v, OpcionesGolpe o = {}) {
    ResultadoGolpe r;
    calcularGolpe(p, v, {0.0, 0.0}, o, r);
    return r;
}

double horizontal(const Vector3d& v) { return std::hypot(v.x, v.y); }

TEST(GolpeTacoTest, CorreccionPuntaReduceElDesvioHastaUnTope) {
    const double rt = 0.505 * 0.0125;
    const double f = 1.0 - kRadioCurvaturaPunta / kR;
    auto [x, y] = correccionPunta(kR, 0.01, -0.01, kRadioCurvaturaPunta, rt);
    EXPECT_DOUBLE_EQ(x, 0.01 * f);
    EXPECT_DOUBLE_EQ(y, -0.01 * f);
    // Far off centre the removed amount stops at 0.96 rt.
    std::tie(x, y) = correccionPunta(kR, 0.025, -0.025, kRadioCurvaturaPunta, rt);
    EXPECT_DOUBLE_EQ(x, 0.025 - 0.96 * rt);
    EXPECT_DOUBLE_EQ(y, -0.025 + 0.96 * rt);
    std::tie(x, y) = correccionPunta(kR, 0.0, 0.0, kRadioCurvaturaPunta, rt);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST(GolpeTacoTest, LimitesDeVelocidad) {
    EXPECT_DOUBLE_EQ(velocidadMaximaTaco(59), 59 * 13.88 / 100.0);
    EXPECT_DOUBLE_EQ(velocidadMaximaTaco(100), 13.88);
    const double maxima = velocidadMaximaTaco(50);
    EXPECT_DOUBLE_EQ(limitarVelocidadTaco(20.0, maxima), maxima);
    EXPECT_DOUBLE_EQ(limitarVelocidadTaco(0.001, maxima), 0.01);
    EXPECT_DOUBLE_EQ(limitarVelocidadTaco(3.0, maxima), 3.0);
    // The stroke limit compares 1.283697 v with the maximum.
    EXPECT_DOUBLE_EQ(limitarVelocidadGolpeTaco(6.0, maxima), maxima / kFactorVelocidadGolpe);
    EXPECT_DOUBLE_EQ(limitarVelocidadGolpeTaco(5.0, maxima), 5.0);
    EXPECT_DOUBLE_EQ(limitarVelocidadGolpeTaco(-1.0, maxima), 0.01 / kFactorVelocidadGolpe);
}

TEST(GolpeTacoTest, GolpeAlCentroSinEfecto) {
    const ParametrosGolpe p = parametrosBase();
    for (double h : {0.5, 0.8, 0.9}) {
        ParametrosGolpe q = p;
        q.dureza = h;
        const ResultadoGolpe r = golpe(q, 3.0);
        // e = h, V = 3 (1 + h) / (4/3) along the cue's axis.
        const double V = 3.0 * (1.0 + h) / (4.0 / 3.0);
        EXPECT_NEAR(r.velocidad.x, V * std::cos(5 * kGrado) * std::cos(30 * kGrado), 1e-6) << h;
        EXPECT_NEAR(r.velocidad.y, V * std::cos(5 * kGrado) * std::sin(30 * kGrado), 1e-6) << h;
        // A cue of 0.55 kg at 5 degrees keeps the full vertical part, times 1.1 for hard tips.
        EXPECT_NEAR(r.velocidad.z, -V * std::sin(5 * kGrado) * (h >= 0.8 ? 1.1 : 0.6), 1e-6) << h;
        EXPECT_EQ(r.velocidadAngular, Vector3d()) << h;
        EXPECT_EQ(r.fallo, 0) << h;
    }
}

TEST(GolpeTacoTest, VelocidadPorEncimaDelMaximoSeCorta) {
    const ParametrosGolpe p = parametrosBase();
    const ResultadoGolpe r = golpe(p, 30.0);
    const double V = p.velocidadMaxima / kFactorVelocidadGolpe * 1.8 / (4.0 / 3.0);
    EXPECT_NEAR(r.velocidad.length(), V * std::hypot(std::cos(5 * kGrado), 1.1 * std::sin(5 * kGrado)), 1e-5);
    // Without the model the stroke speed is the ball's, unlimited.
    OpcionesGolpe o;
    o.sinModelo = 1;
    EXPECT_NEAR(horizontal(golpe(p, 30.0, o).velocidad), 30.0 * std::cos(5 * kGrado), 1e-5);
}

TEST(GolpeTacoTest, EfectoArribaDaRodaduraHaciaDelante) {
    ParametrosGolpe p = parametrosBase();
    p.elevacion = 0.1;
    p.direccion = 0.0;
    p.desvioY = 0.3 * kR;
    OpcionesGolpe o;
    o.offsetDirecto = 1;
    const ResultadoGolpe r = golpe(p, 3.0, o);
    const double b = 0.3 * kR;
    const double F = 1.0 + 2.5 * 0.09;
    const double e = std::sqrt(0.91 - 3.0 * (1.0 - 0.91) * F);  // h = 0.8: Q = (h^2 + 3) / 4 = 0.91
    const double V = 3.0 * (1.0 + e) / (F + 1.0 / 3.0);
    // Spin about +y (forward roll for a shot along +x) of 2.5 V b / R^2.
    EXPECT_NEAR(r.velocidadAngular.y, 2.5 * V * b / (kR * kR), 1e-9);
    EXPECT_NEAR(std::abs(r.velocidadAngular.x) + std::abs(r.velocidadAngular.z), 0.0, 1e-9);
    // Struck above centre the ball is pushed into the cloth by the vertical deflection angle
    // (tip end mass x 5 against the ball); below centre it rises.
    const double y = -0.3;
    const double thetaV = std::atan(2.5 * y * std::sqrt(1 - y * y) / (0.16 / 0.25 + 1 + 2.5 * (1 - y * y)));
    const double inclinacion = std::atan(1.1 * std::tan(0.1 * kGrado));
    EXPECT_NEAR(r.velocidad.length(), V * std::hypot(std::cos(0.1 * kGrado), 1.1 * std::sin(0.1 * kGrado)), 1e-5);
    EXPECT_NEAR(std::atan2(-r.velocidad.z, horizontal(r.velocidad)), inclinacion - thetaV, 1e-6);
    p.desvioY = -0.3 * kR;
    EXPECT_GT(golpe(p, 3.0, o).velocidad.z, 0.0);
}

TEST(GolpeTacoTest, SquirtDesviaHaciaElLadoContrario) {
    ParametrosGolpe p = parametrosBase();
    p.elevacion = 0.1;
    p.direccion = 0.0;
    p.desvioX = 0.3 * kR;  // left of the shot
    OpcionesGolpe o;
    o.offsetDirecto = 1;
    const ResultadoGolpe sin = golpe(p, 3.0, o);
    o.squirt = 1;
    const ResultadoGolpe con = golpe(p, 3.0, o);
    const double x = -0.3;
    const double theta = std::atan(2.5 * x * std::sqrt(1 - x * x) / (0.16 / 0.05 + 1 + 2.5 * (1 - x * x)));
    EXPECT_NEAR(std::atan2(sin.velocidad.y, sin.velocidad.x), 0.0, 1e-7);
    EXPECT_NEAR(std::atan2(con.velocidad.y, con.velocidad.x), theta, 1e-7);
    EXPECT_LT(theta, 0.0);
    // Left side spin turns the ball clockwise seen from above.
    EXPECT_LT(con.velocidadAngular.z, 0.0);
    EXPECT_EQ(con.fallo, 0);
}

TEST(GolpeTacoTest, MasDeMedioRadioEsMiscue) {
    ParametrosGolpe p = parametrosBase();
    p.elevacion = 0.1;
    p.direccion = 0.0;
    p.desvioX = 0.6 * kR;
    OpcionesGolpe o;
    o.offsetDirecto = 1;
    const ResultadoGolpe r = golpe(p, 3.0, o);
    EXPECT_EQ(r.fallo, 1);
    const double F = 1.0 + 2.5 * 0.36;
    const double e = std::sqrt(std::max(0.91 - 3.0 * 0.09 * F, 0.0));
    const double V = 3.0 * (1.0 + e) / (F + 1.0 / 3.0);
    // The horizontal speed shrinks by 0.6 - 0.1 x 1.1 and the spin nearly vanishes.
    EXPECT_NEAR(horizontal(r.velocidad), V * std::cos(0.1 * kGrado) * 0.49, 1e-5);
    EXPECT_NEAR(r.velocidadAngular.length(), 0.01 * 2.5 * V * 0.6 * kR / (kR * kR), 1e-9);
    // A miscue always squirts, with the tip's mass multiplied by A = 28 + 0.1 x 2944.
    const double x = -0.6;
    const double A = 28.0 + 0.1 * 1472.0 / 0.5;
    const double theta = std::atan(2.5 * x * std::sqrt(1 - x * x) / (0.16 / (A * 0.05) + 1 + 2.5 * (1 - x * x)));
    EXPECT_NEAR(std::atan2(r.velocidad.y, r.velocidad.x), theta, 1e-6);
    // Below centre the rise is scaled by |oy| x 10 / R; above centre all of it by 0.75.
    p.desvioX = 0.0;
    p.desvioY = -0.6 * kR;
    const ResultadoGolpe abajo = golpe(p, 3.0, o);
    EXPECT_EQ(abajo.fallo, 1);
    EXPECT_GT(abajo.velocidad.z, 0.0);
    p.desvioY = 0.45 * kR;  // within half the radius: no miscue
    EXPECT_EQ(golpe(p, 3.0, o).fallo, 0);
}

TEST(GolpeTacoTest, PuntaBlandaMuyDescentradaDaVelocidadesFinitas) {
    ParametrosGolpe p = parametrosBase();
    p.dureza = 0.0;  // every off-centre hit leaves no real restitution
    p.desvioX = 0.3 * kR;
    p.desvioY = 0.2 * kR;
    OpcionesGolpe o;
    o.offsetDirecto = 1;
    o.squirt = 1;
    const ResultadoGolpe r = golpe(p, 3.0, o);
    EXPECT_TRUE(std::isfinite(r.velocidad.length()));
    EXPECT_TRUE(std::isfinite(r.velocidadAngular.length()));
    // The restitution is taken as 0: V = 3 / (F + 1/3).
    const double F = 1.0 + 2.5 * 0.13;
    EXPECT_NEAR(r.velocidadAngular.length(), 2.5 * (3.0 / (F + 1.0 / 3.0)) * std::sqrt(0.13) * kR / (kR * kR), 1e-9);
    // Offsets beyond the ball (only from bad records) still give finite numbers.
    p.desvioX = 2.0 * kR;
    const ResultadoGolpe lejos = golpe(p, 3.0, o);
    EXPECT_TRUE(std::isfinite(lejos.velocidad.length()));
    EXPECT_EQ(lejos.fallo, 1);
}

TEST(GolpeTacoTest, FactorVerticalDeLaMasaDelTaco) {
    ParametrosGolpe p = parametrosBase();
    p.elevacion = 80.0;
    p.masaTaco = 0.15;  // light cue: t = 1, the vertical part stays
    const double ligero = golpe(p, 3.0).velocidad.z;
    p.masaTaco = 0.5;  // t = 0.3, w = 1 - 0.7 x 35 / 45
    const double pesado = golpe(p, 3.0).velocidad.z;
    EXPECT_NEAR(pesado / ligero, 1.0 - 0.7 * 35.0 / 45.0, 1e-6);
    // Below 45 degrees nothing is taken off.
    p.elevacion = 20.0;
    const double bajo = golpe(p, 3.0).velocidad.z;
    p.masaTaco = 0.15;
    EXPECT_NEAR(golpe(p, 3.0).velocidad.z / bajo, 1.0, 1e-6);
}

TEST(GolpeTacoTest, DispersionSegunLaElevacion) {
    EXPECT_EQ(rangoDispersion(5.0), 0.0);
    EXPECT_EQ(rangoDispersion(10.0), 0.0);
    EXPECT_NEAR(rangoDispersion(27.5), 0.001, 1e-15);
    EXPECT_DOUBLE_EQ(rangoDispersion(45.0), 0.002);
    EXPECT_DOUBLE_EQ(rangoDispersion(80.0), 0.002);

    std::srand(12345);
    EXPECT_EQ(sortearDispersion(10.0), (std::pair<double, double>{0.0, 0.0}));
    // 15-bit draws keep the scatter within the range and spread over all of it.
    double menor = 1.0, mayor = -1.0;
    for (int i = 0; i < 2000; ++i) {
        const auto [x, y] = sortearDispersion(45.0);
        for (double v : {x, y}) {
            ASSERT_LE(std::abs(v), 0.002);
            menor = std::min(menor, v);
            mayor = std::max(mayor, v);
        }
    }
    EXPECT_LT(menor, -0.0019);
    EXPECT_GT(mayor, 0.0019);
}

TEST(GolpeTacoTest, LaDispersionMueveElPuntoDeContacto) {
    ParametrosGolpe p = parametrosBase();
    ResultadoGolpe r;
    calcularGolpe(p, 3.0, {0.0, 0.002}, OpcionesGolpe{}, r);
    EXPECT_GT(r.velocidadAngular.length(), 0.0);
    // With direct offsets the scatter is ignored.
    OpcionesGolpe o;
    o.offsetDirecto = 1;
    calcularGolpe(p, 3.0, {0.0, 0.002}, o, r);
    EXPECT_EQ(r.velocidadAngular, Vector3d());
}

Bola::Marca marcaDe(float fuerza) {
    Bola::Marca m;
    m.strength = fuerza;
    m.size = 0.001f;
    return m;
}

TEST(GolpeTacoTest, MarcaDeTizaConservaLasDiecinueveMasFuertes) {
    Bola bola;
    // 25 marks of strengths 0.01 .. 0.25 in a shuffled order.
    for (int i = 0; i < 25; ++i) bola.anadirMarca(marcaDe(0.01f * static_cast<float>((i * 7) % 25 + 1)));
    utiles_random::RandomGeneratorPhysics generador;
    generador.reseed(42);
    utiles_random::RandomGeneratorPhysics testigo;
    testigo.reseed(42);

    DatosMarcaGolpe datos;
    datos.direccion = 90.0;
    datos.diametroPunta = 0.0125;
    datos.dureza = 0.74;
    dejarMarcaGolpe(bola, datos, Vector3d(3.0, 4.0, 0.0), generador);

    ASSERT_EQ(bola.marks.size(), 20u);
    for (int i = 0; i < 19; ++i) EXPECT_FLOAT_EQ(bola.marks[i].strength, 0.01f * static_cast<float>(25 - i)) << i;
    const Bola::Marca& nueva = bola.marks.back();
    // f = (0.5 - 0.04 x 2.5) x 0.5 x 0.0125 = 0.0025; V = 5.
    EXPECT_FLOAT_EQ(nueva.size, 0.0025f);
    EXPECT_FLOAT_EQ(nueva.strength, static_cast<float>(5.0 * 0.99 / 11.0));
    EXPECT_EQ(nueva.shapeSeed, static_cast<std::int32_t>(100000.0 * testigo.draw()));
    EXPECT_EQ(generador.getDrawCount(), 1u);
    EXPECT_EQ(nueva.colour, (std::array<float, 3>{4.0f, 48.0f, 129.0f}));
    EXPECT_EQ(nueva.ballOrientation, bola.orientation);
    // A centre hit aimed at 90 degrees: the spot turned a quarter about z.
    EXPECT_NEAR(nueva.spotOrientation.w, std::cos(std::numbers::pi / 4.0), 1e-15);
    EXPECT_NEAR(nueva.spotOrientation.z, std::sin(std::numbers::pi / 4.0), 1e-15);

    // A fast stroke saturates; a tip too hard to hold chalk leaves a spot of size 0.
    Bola otra;
    datos.dureza = 1.0;
    dejarMarcaGolpe(otra, datos, Vector3d(0.0, 20.0, 0.0), generador);
    ASSERT_EQ(otra.marks.size(), 1u);
    EXPECT_EQ(otra.marks[0].size, 0.0f);
    EXPECT_FLOAT_EQ(otra.marks[0].strength, 0.99f);
}

TEST(GolpeTacoTest, SeguimientoDelTacoPorTramosDeVelocidad) {
    struct Caso {
        double v;
        double parada;
        double amplitud;
    };
    for (const Caso& c : {Caso{0.5, 0.5 / 25.0, 0.0015}, Caso{1.8, 0.125, 0.003}, Caso{3.0, 0.125, 0.003},
                          Caso{5.0, 0.125, 0.003}, Caso{6.0, 6.0 / 35.0, 0.006}, Caso{8.0, 8.0 / 35.0, 0.006},
                          Caso{8.5, 8.5 / 25.0, 0.006}, Caso{10.0, 0.4, 0.004}}) {
        const SeguimientoGolpe s = calcularSeguimientoGolpe(c.v, true);
        EXPECT_DOUBLE_EQ(s.posicionParada, c.parada) << c.v;
        EXPECT_DOUBLE_EQ(s.amplitud, c.amplitud) << c.v;
        EXPECT_DOUBLE_EQ(calcularSeguimientoGolpe(c.v, false).amplitud, c.amplitud * 0.5) << c.v;
        EXPECT_DOUBLE_EQ(s.fuerzaImpulso, 10.0 * std::log10((c.v + 0.2) * 10.0) + 2.0) << c.v;
        EXPECT_DOUBLE_EQ(s.velocidad, 0.52 * c.v) << c.v;
        EXPECT_EQ(s.pasadasPermitidas, 4);
        EXPECT_EQ(s.pasadasHechas, 0);
        EXPECT_EQ(s.posicionGiro, s.posicionParada);
    }
    // Braking starts half way for slow strokes and at 0.35 of the way for the fastest.
    EXPECT_DOUBLE_EQ(calcularSeguimientoGolpe(3.0, true).posicionFrenado, 0.0625);
    EXPECT_DOUBLE_EQ(calcularSeguimientoGolpe(10.0, true).posicionFrenado,
                     0.4 * (0.5 + (5.2 - 3.0) * (0.35 - 0.5) / 7.0));
    EXPECT_DOUBLE_EQ(calcularSeguimientoGolpe(40.0, true).posicionFrenado, 1.6 * 0.35);
}

}  // namespace
