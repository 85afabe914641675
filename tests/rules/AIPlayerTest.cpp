// The computer opponent's base: the geometry its choosers build on (ghost balls, mouth factors,
// clear paths, visible ranges), pocket candidates with their cut and mouth limits, the score and
// the stable ranking, the aim refinement against the real ball-ball contact, thinking on a
// private copy, and interruptions.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"
#include "physics/Bola.h"
#include "physics/ChoqueBolas.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "rules/AIPlayer.h"
#include "rules/ShotThinkingInterrupted.h"
#include "support/TestSupport.h"

namespace {

constexpr double kR = 0.028575;
constexpr double kPi = std::numbers::pi;

Vector3d enDireccion(double grados) { return {std::cos(grados * kPi / 180), std::sin(grados * kPi / 180), 0.0}; }

Bola bolaEn(int numero, double x, double y) {
    Bola b(kR);
    b.number = numero;
    b.position = {x, y, 0.0};
    return b;
}

// A ball set of `n` balls, every ball in play at the given places (the rest parked pocketed).
RackBolas juego(const std::vector<Vector3d>& posiciones) {
    RackBolas r;
    r.balls.clear();
    for (std::size_t i = 0; i < posiciones.size(); ++i) {
        r.balls.push_back(bolaEn(static_cast<int>(i), posiciones[i].x, posiciones[i].y));
    }
    r.cueBallIndex = 0;
    return r;
}

// A table known only by its pockets.
class MesaTroneras : public GeometriaMesa {
public:
    explicit MesaTroneras(std::vector<DescriptorTronera> d) { descriptores_ = std::move(d); }
};

// A pocket at (0, 1) facing down the table, 12 cm wide.
const GeometriaMesa::DescriptorTronera kTroneraArriba{{0, -1, 0}, {0, 1, 0}, 0.12};

// Exposes the private ball copy and lets a test plug in a chooser.
class AIPrueba : public AIPlayer {
public:
    AIPrueba() : AIPlayer("Bot", "perfil", {}, {}, nullptr) {}
    std::function<DatosApunteTiro(AIPrueba&)> elegir;
    DatosApunteTiro elegirTiro() override { return elegir ? elegir(*this) : AIPlayer::elegirTiro(); }
    RackBolas* privadas() { return bolasIA.get(); }
    std::int32_t nivel() const { return nivelIA; }
    Mesa* mesa() const { return mesaIA; }
};

}  // namespace

// ---- geometry ---------------------------------------------------------------------------------

TEST(AIPlayerGeometria, DireccionesFantasmaYFraccion) {
    EXPECT_DOUBLE_EQ(AIPlayer::anguloHacia({0, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(AIPlayer::anguloHacia({1, 1, 0}, {1, 0, 0}), 270.0);
    EXPECT_DOUBLE_EQ(AIPlayer::anguloHacia({0.3, 0.2, 0}, {0.3, 0.2, 0.5}), 0.0);  // same point in the plane

    const Bola o = bolaEn(1, 0, 0.5);
    const Vector3d g = AIPlayer::posicionBolaFantasma(o, {0, 1, 0});
    EXPECT_NEAR(g.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(g.y, 0.5 - 2 * kR);
    const Vector3d g2 = AIPlayer::posicionBolaFantasma(o, {1, 1.5, 0});  // along the diagonal
    EXPECT_NEAR(g2.x, -2 * kR / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(g2.y, 0.5 - 2 * kR / std::sqrt(2.0), 1e-15);

    // From (0, 0) to a ball at (0, 1): full, half ball to the right and to the left.
    const Bola blanca = bolaEn(0, 0, 0);
    const Bola obj = bolaEn(1, 0, 1);
    EXPECT_DOUBLE_EQ(AIPlayer::anguloParaFraccion(blanca, obj, 1.0), 90.0);
    const double media = std::atan2(1.0, kR) * 180 / kPi;
    EXPECT_NEAR(AIPlayer::anguloParaFraccion(blanca, obj, 0.5), media, 1e-12);
    EXPECT_NEAR(AIPlayer::anguloParaFraccion(blanca, obj, -0.5), 180 - media, 1e-12);
}

TEST(AIPlayerGeometria, FactorBoca) {
    const Bola b = bolaEn(1, 0, 0.5);
    struct Caso {
        Vector3d encara;
        double esperado;
    } casos[] = {
        {{0, -1, 0}, 0.12 / (2 * kR)},                        // facing the ball straight on
        {{0, 1, 0}, 0.12 / (2 * kR)},                         // facing away: the same opening
        {enDireccion(-30), std::cos(kPi / 3) * 0.12 / (2 * kR)},  // seen 60 degrees off its facing
        {{1, 0, 0}, 0.0},                                     // seen edge on
    };
    for (const Caso& c : casos) {
        EXPECT_NEAR(AIPlayer::factorBoca(b, {c.encara, {0, 1, 0}, 0.12}), c.esperado, 1e-12) << c.encara.x;
    }
}

TEST(AIPlayerGeometria, CaminoLibre) {
    const Vector3d desde{0, 0, 0}, hasta{0, 1, 0};
    struct Caso {
        const char* que;
        Vector3d otra;
        bool libre;
    } casos[] = {
        {"on the line", {0, 0.5, 0}, false},
        {"beside the line, within two radii", {1.9 * kR, 0.5, 0}, false},
        {"beside the line, beyond two radii", {2.1 * kR, 0.5, 0}, true},
        {"beyond the end on the line", {0, 1.2, 0}, false},
        {"behind the start", {0, -0.3, 0}, true},
        {"touching the start ahead of it", {kR, 1.9 * kR, 0}, false},
    };
    for (const Caso& c : casos) {
        const std::vector<Bola> bolas{bolaEn(0, 0, 0), bolaEn(5, c.otra.x, c.otra.y)};
        EXPECT_EQ(AIPlayer::caminoLibre(bolas, {0}, desde, hasta), c.libre) << c.que;
    }
    // Excluded, pocketed and absent balls never block.
    std::vector<Bola> bolas{bolaEn(0, 0, 0), bolaEn(5, 0, 0.5)};
    EXPECT_TRUE(AIPlayer::caminoLibre(bolas, {0, 5}, desde, hasta));
    bolas[1].pocketed = true;
    EXPECT_TRUE(AIPlayer::caminoLibre(bolas, {0}, desde, hasta));
}

TEST(AIPlayerGeometria, PrimeraBolaYRangoVisible) {
    const Bola blanca = bolaEn(0, 0, 0);
    std::vector<Bola> bolas{blanca, bolaEn(1, 0, 1), bolaEn(2, 0, 0.6)};
    EXPECT_EQ(AIPlayer::primeraBolaEnDireccion(blanca, bolas, {0, 1, 0}), 2);
    EXPECT_EQ(AIPlayer::primeraBolaEnDireccion(blanca, bolas, {0, -1, 0}), -1);

    // Ball 1 hidden behind ball 2: no direction reaches it first.
    float rango[2] = {7, 7};
    EXPECT_FALSE(AIPlayer::rangoAnguloBola(blanca, bolas[1], bolas, rango));
    EXPECT_EQ(rango[0], 7.0f);

    // In the open: the sampled range runs from -a to the last sample below a.
    bolas[2].position = {0.5, 0.5, 0};
    ASSERT_TRUE(AIPlayer::rangoAnguloBola(blanca, bolas[1], bolas, rango));
    const double a = 0.99 * std::atan(2 * kR / 1.0);
    EXPECT_FLOAT_EQ(rango[0], static_cast<float>(-a));
    EXPECT_FLOAT_EQ(rango[1], static_cast<float>(-a + 2 * a * 999 / 1000));

    // Half covered on the right (+x): only directions turned left of the line (positive
    // offsets) reach it, up to the last sample; covered on the left, the mirror image.
    const float ultimo = static_cast<float>(-a + 2 * a * 999 / 1000);
    bolas[2].position = {1.2 * kR, 0.6, 0};
    ASSERT_TRUE(AIPlayer::rangoAnguloBola(blanca, bolas[1], bolas, rango));
    EXPECT_GT(rango[0], 0.0f);
    EXPECT_FLOAT_EQ(rango[1], ultimo);
    bolas[2].position = {-1.2 * kR, 0.6, 0};
    float espejo[2];
    ASSERT_TRUE(AIPlayer::rangoAnguloBola(blanca, bolas[1], bolas, espejo));
    EXPECT_FLOAT_EQ(espejo[0], static_cast<float>(-a));
    EXPECT_LT(espejo[1], 0.0f);
    EXPECT_NEAR(espejo[1] - espejo[0], rango[1] - rango[0], 4 * a / 1000);
}

// ---- candidates, score and ranking ------------------------------------------------------------

TEST(AIPlayerCandidatos, LimitesDeCorteBocaYCamino) {
    const MesaTroneras mesa({kTroneraArriba});
    const Vector3d o{0, 0.5, 0};
    // The cue ball 0.4 m from the object ball, at `grados` from the pocket's direction.
    auto blancaA = [&](double grados) { return o.sum(enDireccion(90 + grados).scaled(0.4)); };
    struct Caso {
        const char* que;
        double angulo;
        bool candidato;
    } casos[] = {{"straight", 180, true}, {"cut of 87 degrees", 93, true}, {"cut of 89 degrees", 91, false},
                 {"cut of 88.0001 degrees", 91.9999, false}, {"cue ball beyond the pocket side", 60, false}};
    for (const Caso& c : casos) {
        const Vector3d b = blancaA(c.angulo);
        RackBolas r = juego({b, o});
        AIPlayer::ListaCandidatos lista;
        AIPlayer::generarCandidatosTronera(lista, r.balls[1], r, mesa, &b);
        ASSERT_EQ(lista.size(), c.candidato ? 1u : 0u) << c.que;
        if (!c.candidato) continue;
        EXPECT_EQ(lista[0]->tronera, 1);
        EXPECT_NEAR(lista[0]->anguloCorte, c.angulo * kPi / 180, 1e-9) << c.que;
        EXPECT_NEAR(lista[0]->distanciaTronera, 0.5, 1e-12);
        EXPECT_NEAR(lista[0]->fantasma.y, 0.5 - 2 * kR, 1e-12);
        EXPECT_NEAR(lista[0]->factorBoca, 0.12 / (2 * kR), 1e-12);
        EXPECT_EQ(lista[0]->puntoTronera, Vector3d(0, 1, 0));
    }

    // No cue-ball position (ball in hand): any cut, scored as straight.
    {
        RackBolas r = juego({{0, 0.9, 0}, o});
        AIPlayer::ListaCandidatos lista;
        AIPlayer::generarCandidatosTronera(lista, r.balls[1], r, mesa, nullptr);
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_DOUBLE_EQ(lista[0]->anguloCorte, kPi);
    }
    // A mouth seen too much from the side, a ball in the way, and the cue ball in the way
    // (which does not count).
    const Vector3d b = blancaA(180);
    auto cuenta = [&](const GeometriaMesa& m, RackBolas r) {
        AIPlayer::ListaCandidatos lista;
        AIPlayer::generarCandidatosTronera(lista, r.balls[1], r, m, &b);
        return lista.size();
    };
    // |cos 60| x 0.12 / 0.05715 = 1.05: below 1.2.
    EXPECT_EQ(cuenta(MesaTroneras({{enDireccion(-30), {0, 1, 0}, 0.12}}), juego({b, o})), 0u);
    EXPECT_EQ(cuenta(mesa, juego({b, o, {0.01, 0.8, 0}})), 0u);
    RackBolas blancaDelante = juego({{0, 0.8, 0}, o});
    EXPECT_EQ(cuenta(mesa, blancaDelante), 1u);
}

TEST(AIPlayerCandidatos, Puntuacion) {
    auto candidato = [](int tronera, double corte, double boca, double distancia) {
        CandidatoTronera c;
        c.tronera = tronera;
        c.anguloCorte = kPi - corte;
        c.factorBoca = boca;
        c.distanciaTronera = distancia;
        return c;
    };
    const double nulo = AIPlayer::kCorteNulo;
    struct Caso {
        CandidatoTronera c;
        float esperado;
    } casos[] = {
        {candidato(1, 0, 2.0, 1.0), 50 + 80 + 400},
        {candidato(2, 0, 2.0, 1.0), 50 + 80 + 400 + 100},
        {candidato(5, nulo, 1.5, 0.5), 100 + 60 + 0 + 100},  // an 87-degree cut: nothing for straightness
        {candidato(3, nulo / 2, 1.1, 2.0), 25 + 44 + 200},    // between 1.05 and 1.2: scored normally
        {candidato(4, 1.6, 1.2, 1.0), 50 + 48 + 0},           // thinner than 87 degrees: no negative term
        {candidato(6, 0, 1.04, 1.0), -100},
    };
    for (const Caso& c : casos) EXPECT_NEAR(AIPlayer::puntuarCandidato(c.c), c.esperado, 1e-3) << c.c.tronera;
}

TEST(AIPlayerCandidatos, OrdenEstable) {
    auto con = [](int tronera, double boca) {
        auto c = std::make_shared<CandidatoTronera>();
        c->tronera = tronera;
        c->anguloCorte = kPi;
        c->factorBoca = boca;
        c->distanciaTronera = 1.0;
        return c;
    };
    AIPlayer::ListaCandidatos lista;
    AIPlayer::insertarCandidato(con(1, 2.0), lista);  // into an empty list
    AIPlayer::insertarCandidato(con(3, 1.5), lista);  // lower: after
    AIPlayer::insertarCandidato(con(4, 2.0), lista);  // equal to the first: after it
    AIPlayer::insertarCandidato(con(6, 3.0), lista);  // higher than all: first
    AIPlayer::insertarCandidato(con(7, 1.5), lista);  // equal to the last: at the end
    std::vector<int> orden;
    for (const auto& c : lista) orden.push_back(c->tronera);
    EXPECT_EQ(orden, (std::vector<int>{6, 1, 4, 3, 7}));

    // A six-pocket table: every candidate found, best first.
    const double x = 0.635, y = 1.27;
    const MesaTroneras mesa({{{-1, -1, 0}, {x, y, 0}, 0.115},
                             {{-1, 0, 0}, {x, 0, 0}, 0.13},
                             {{-1, 1, 0}, {x, -y, 0}, 0.115},
                             {{1, 1, 0}, {-x, -y, 0}, 0.115},
                             {{1, 0, 0}, {-x, 0, 0}, 0.13},
                             {{1, -1, 0}, {-x, y, 0}, 0.115}});
    RackBolas r = juego({{0, -0.6, 0}, {0.1, 0.3, 0}});
    AIPlayer::ListaCandidatos todos;
    AIPlayer::generarCandidatosTronera(todos, r.balls[1], r, mesa, &r.balls[0].position);
    ASSERT_GE(todos.size(), 2u);
    for (std::size_t i = 1; i < todos.size(); ++i)
        EXPECT_GE(AIPlayer::puntuarCandidato(*todos[i - 1]), AIPlayer::puntuarCandidato(*todos[i]));
}

// ---- aim refinement ---------------------------------------------------------------------------

namespace {

// A rolling cue ball at `blanca` sent at 2 m/s towards the ghost point of a pocket at (0, 1)
// for an object ball at (0, 0.5); its state at contact is taken as its state now.
struct Refinado {
    Bola blanca;
    Bola objeto = bolaEn(1, 0, 0.5);
    PlanTiroIA plan;
    Vector3d v, w;

    explicit Refinado(const Vector3d& posicionBlanca) : blanca(bolaEn(0, posicionBlanca.x, posicionBlanca.y)) {
        auto c = std::make_shared<CandidatoTronera>();
        c->tronera = 1;
        c->puntoTronera = {0, 1, 0};
        c->fantasma = AIPlayer::posicionBolaFantasma(objeto, c->puntoTronera);
        plan = PlanTiroIA(c);
        v = c->fantasma.difference(blanca.position).normalized().scaled(2.0);
        Bola b = blanca;
        b.velocity = v;
        w = b.setSpinRodadura(1.0);
    }

    // The object ball's direction when the cue ball arrives at `g`, and the miss in radians.
    double fallo(const Vector3d& g) const {
        Bola b = blanca, o = objeto;
        b.position = g;
        b.velocity = v;
        b.spin = w;
        resolverChoqueMultiple(b, o, b.mass, o.mass, false, nullptr);
        return std::atan2(o.velocity.x, o.velocity.y);  // 0 along +y, towards the pocket
    }
};

}  // namespace

TEST(AIPlayerRefinado, CorteCorregidoPorElEfectoDelContacto) {
    for (double corte : {20.0, -35.0, 50.0}) {
        Refinado r(Vector3d(0, 0.5, 0).sum(enDireccion(-90 + corte).scaled(0.6)));
        const double sinCorregir = r.fallo(r.plan.candidato->fantasma);
        EXPECT_GT(std::fabs(sinCorregir), 1e-3) << corte;  // the throw is worth correcting

        AIPrueba ia;
        const AIPlayer::ResultadoRefinado res = ia.refinarDesdeContacto(r.plan, r.blanca, r.objeto, r.v, r.w);
        EXPECT_TRUE(res.convergido) << corte;
        EXPECT_LE(res.pasadas, AIPlayer::kPasadasRefinado);
        EXPECT_LE(std::fabs(res.error), AIPlayer::kToleranciaRefinado);
        // Played again at the refined ghost point, the object ball goes to the pocket.
        EXPECT_LT(std::fabs(r.fallo(r.plan.fantasma)), 1.5e-6) << corte;
        EXPECT_NEAR(std::hypot(r.plan.fantasma.x, r.plan.fantasma.y - 0.5), 2 * kR, 1e-12);
        EXPECT_DOUBLE_EQ(r.plan.apunte.direccion, AIPlayer::anguloHacia(r.blanca.position, r.plan.fantasma));
    }
}

TEST(AIPlayerRefinado, TiroRectoSinCorreccion) {
    // A stun shot straight at the pocket: nothing to correct.
    Refinado r({0, -0.2, 0});
    r.w = Vector3d();
    AIPrueba ia;
    const AIPlayer::ResultadoRefinado res = ia.refinarDesdeContacto(r.plan, r.blanca, r.objeto, r.v, r.w);
    EXPECT_TRUE(res.convergido);
    EXPECT_EQ(res.pasadas, 1);
    EXPECT_EQ(r.plan.fantasma, r.plan.candidato->fantasma);
    EXPECT_DOUBLE_EQ(r.plan.apunte.direccion, 90.0);

    PlanTiroIA vacio;
    EXPECT_THROW(ia.refinarDesdeContacto(vacio, r.blanca, r.objeto, r.v, r.w), std::invalid_argument);
    // Simulating the stroke needs the opponent's cue.
    EXPECT_THROW(ia.refinarGolpe(r.plan, r.blanca, r.objeto), std::runtime_error);
}

// ---- thinking and interruptions ---------------------------------------------------------------

class AIPlayerPensar : public ::testing::Test {
protected:
    cuevora::test::WorkFolderScope trabajo{cuevora::test::contentDir() / "bin"};
    Mesa mesa{"..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes"};
    RackBolas bolas = juego({{0, -0.6, 0}, {0.1, 0.3, 0}, {-0.2, 0.4, 0}, {0.3, 0.8, 0}});
    AIPrueba ia;
};

TEST_F(AIPlayerPensar, CopiaPrivadaYTiroElegido) {
    bolas.balls[3].pocketed = true;
    DatosApunteTiro elegido;
    elegido.velocidad = 3.5;
    elegido.desvioX = 0.004;
    elegido.desvioY = -0.006;
    elegido.puntoApunte[0] = 0.1;
    elegido.puntoApunte[1] = -0.6;
    elegido.puntoApunte[2] = kR;
    elegido.direccion = 81.0;
    elegido.elevacion = 2.5;
    elegido.bandera = 1;
    elegido.relleno[0] = 9;
    ia.elegir = [&](AIPrueba& yo) {
        // The chooser works on its own copy: it may take balls off and move them.
        yo.privadas()->balls[1].pocketed = true;
        yo.privadas()->balls[2].position = {0.5, 0.5, 0};
        return elegido;
    };
    DatosApunteTiro salida;
    salida.relleno[0] = 4;
    ia.pensar(salida, bolas, mesa, 3);

    EXPECT_EQ(ia.nivel(), 3);
    EXPECT_EQ(ia.mesa(), &mesa);
    DatosApunteTiro esperado = elegido;
    esperado.relleno[0] = 4;  // the caller's padding is left alone
    EXPECT_EQ(salida, esperado);
    // The match's balls are untouched; the private balls in play are back in play, the ball
    // that was already pocketed stays so.
    EXPECT_FALSE(bolas.balls[1].pocketed);
    EXPECT_EQ(bolas.balls[2].position, Vector3d(-0.2, 0.4, 0));
    EXPECT_TRUE(ia.privadas()->balls[1].estaEnJuego());
    EXPECT_TRUE(ia.privadas()->balls[3].pocketed);

    // The base chooser gives an all-zero shot; the opponent's strike switches.
    AIPrueba base;
    DatosApunteTiro cero;
    base.pensar(cero, bolas, mesa, 0);
    EXPECT_EQ(cero, DatosApunteTiro{});
    const OpcionesGolpe o = base.getOpcionesGolpe();
    EXPECT_EQ((std::array<int, 6>{o.squirt, o.velocidadApuntada, o.ajustarCurva, o.offsetDirecto, o.sinModelo,
                                  o.dispersion}),
              (std::array<int, 6>{1, 1, 0, 1, 1, 0}));
}

TEST_F(AIPlayerPensar, InterrupcionInformadaUnaSolaVez) {
    EXPECT_FALSE(ia.comprobarInterrupcion());
    ia.interrumpir();
    ia.interrumpir();
    EXPECT_TRUE(ia.comprobarInterrupcion());
    EXPECT_FALSE(ia.comprobarInterrupcion());

    // A stale request is dropped when thinking starts; one made while the chooser searches is
    // seen exactly once.
    ia.interrumpir();
    std::atomic<bool> buscando{false};
    int vistas = 0;
    bool inicial = true;
    ia.elegir = [&](AIPrueba& yo) {
        inicial = yo.comprobarInterrupcion();
        buscando = true;
        while (!yo.comprobarInterrupcion()) std::this_thread::yield();
        ++vistas;
        for (int i = 0; i < 100; ++i) vistas += yo.comprobarInterrupcion() ? 1 : 0;
        DatosApunteTiro d;
        d.velocidad = 1.0;
        return d;
    };
    std::thread otro([&] {
        while (!buscando) std::this_thread::yield();
        ia.interrumpir();
    });
    DatosApunteTiro salida;
    ia.pensar(salida, bolas, mesa, 0);
    otro.join();
    EXPECT_FALSE(inicial);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(salida.velocidad, 1.0);
}

TEST_F(AIPlayerPensar, RefinadoInterrumpidoPasaAlLlamador) {
    Refinado r(Vector3d(0.3, 0.0, 0));
    ia.elegir = [&](AIPrueba& yo) {
        yo.privadas()->balls[2].pocketed = true;
        yo.interrumpir();
        yo.refinarDesdeContacto(r.plan, r.blanca, r.objeto, r.v, r.w);
        return DatosApunteTiro{};
    };
    DatosApunteTiro salida;
    salida.velocidad = 5.0;
    EXPECT_THROW(ia.pensar(salida, bolas, mesa, 0), ShotThinkingInterrupted);
    EXPECT_EQ(salida.velocidad, 5.0);
    EXPECT_TRUE(ia.privadas()->balls[2].estaEnJuego());
    EXPECT_FALSE(ia.comprobarInterrupcion());  // the request was used up by the throw
}

class AIPlayerReglas : public InstalacionReglas {};

TEST_F(AIPlayerReglas, ReglasCreanElOponenteGenerico) {
    ReglasPrueba reglas;
    const std::unique_ptr<AIPlayer> ia(reglas.crearJugadorIA("Bot", "perfil.ply", {}, {}));
    ASSERT_NE(ia, nullptr);
    EXPECT_EQ(ia->getNombre(), "Bot");
    EXPECT_EQ(ia->getPerfil(), "perfil.ply");
    EXPECT_EQ(ia->getReglas(), &reglas);
}
