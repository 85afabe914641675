// The nine-ball computer opponent on the shipped 9 ft table, tournament cloth, nine-ball set
// and maple cue: the break, the push at a hidden ball, the scoring of trials from their events,
// the draw-and-speed search, pockets in the stepper's trials, and whole racks played against
// itself through the nine-ball rules on the shot simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "PartidaIAPrueba.h"
#include "EntornoReglas.h"
#include "foundation/ProcessGenerators.h"
#include "rules/AIPlayer9Ball.h"
#include "rules/CandidatoTronera.h"
#include "rules/Reglas10Ball.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasCarambola.h"

using cuevora::test::ContenidoMesa;

namespace {

ContenidoMesa& contenido() { return cuevora::test::contenidoNueveBolas(); }

double radio() { return contenido().bolas.balls[0].radius; }

// The nine-ball set with only the listed balls on the table, at rest at the given places.
RackBolas situar(std::initializer_list<std::pair<int, Vector3d>> lista) {
    RackBolas r = contenido().bolas;
    for (Bola& b : r.balls) {
        b.present = false;
        b.position = Vector3d();
        b.velocity = b.spin = Vector3d();
    }
    for (const auto& [n, p] : lista) {
        Bola& b = r.balls.at(static_cast<std::size_t>(n));
        b.present = true;
        b.pocketed = b.offTable = false;
        b.position = p;
    }
    return r;
}

// The aim point of pocket k (1-based).
Vector3d tronera(int k) {
    const Vector3d c = contenido().mesa.descriptoresTronera().at(static_cast<std::size_t>(k - 1)).centro;
    return {c.x, c.y, 0.0};
}

// The point `d` metres from `desde` towards `hacia`.
Vector3d haciaPunto(const Vector3d& desde, const Vector3d& hacia, double d) {
    const Vector3d u = Vector3d(hacia.x - desde.x, hacia.y - desde.y, 0.0).normalized();
    return desde.sum(u.scaled(d));
}

EventoTurno embocada(std::int32_t bola, std::int32_t t) {
    EventoTurno e(EV_BOLA_EMBOCADA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, bola);
    e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, t);
    return e;
}
EventoTurno choque(std::int32_t a, std::int32_t b) {
    EventoTurno e(EV_CHOQUE_BOLAS, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b);
    return e;
}

// The opponent with its private balls and table open to the tests, and an optional scripted
// trial score in place of the stepper.
class IA9 : public AIPlayer9Ball {
public:
    explicit IA9(Reglas9Ball* reglas) : AIPlayer9Ball("Bot", "perfil", {}, {}, reglas) { setTaco(partida_ia::tacoDe(contenido())); }
    /// Thinks on `bolas` and returns the chosen record.
    DatosApunteTiro pensarEn(const RackBolas& bolas) {
        DatosApunteTiro salida;
        pensar(salida, bolas, contenido().mesa, 0);
        return salida;
    }
    void usarMesa() { mesaIA = &contenido().mesa; }
    void usarBolas(const RackBolas& bolas) { bolasIA = std::make_unique<RackBolas>(bolas); }
    RackBolas& privadas() { return *bolasIA; }

    std::function<float(const DatosApunteTiro&)> guion;  ///< scripted trial score, when set
    std::vector<DatosApunteTiro> ensayos;                 ///< every trial record, in order
    float evaluateShot(const RackBolas& bolas, const ResultadoGolpe& golpe, const DatosApunteTiro& apunte) override {
        ensayos.push_back(apunte);
        return guion ? guion(apunte) : AIPlayer9Ball::evaluateShot(bolas, golpe, apunte);
    }
};

class Opponent9 : public tiros::EntornoReglas {
protected:
    void SetUp() override {
        EntornoReglas::SetUp();
        utiles_random::aiGenerator().reseed(1);
        reglas.getEstadoRotacion().saque = 0;
        reglas.getEstadoRotacion().bolaObjetivo = 1;
    }
    Reglas9Ball reglas;
};

}  // namespace

// ---- the choice of shot -----------------------------------------------------------------------

TEST_F(Opponent9, BreaksAtTheBallOnWithAJitterOfHalfADegreeAndOneOfFiveSpeeds) {
    const std::set<double> velocidades{4.4704, 4.91744, 5.36448, 5.81152, 6.25856};
    reglas.getEstadoRotacion().saque = 1;
    const RackBolas bolas = situar({{0, {0.2, -0.7, 0}}, {1, {0.0, 0.5, 0}}, {2, {0.03, 0.55, 0}}});
    const double recta = AIPlayer::anguloHacia(bolas.balls[0].position, bolas.balls[1].position);
    IA9 ia(&reglas);
    std::set<double> vistas;
    for (std::uint32_t semilla = 1; semilla <= 40; ++semilla) {
        utiles_random::aiGenerator().reseed(semilla);
        const DatosApunteTiro r = ia.pensarEn(bolas);
        EXPECT_LE(std::fabs(r.direccion - recta), 0.5);
        EXPECT_EQ(velocidades.count(std::round(r.velocidad * 1e5) / 1e5), 1u) << r.velocidad;
        vistas.insert(std::round(r.velocidad * 1e5) / 1e5);
        EXPECT_DOUBLE_EQ(r.elevacion, 0.5);
        EXPECT_DOUBLE_EQ(r.puntoApunte[0], 0.2);
        EXPECT_DOUBLE_EQ(r.puntoApunte[1], -0.7);
        EXPECT_DOUBLE_EQ(r.puntoApunte[2], radio());
        EXPECT_EQ(r.desvioX, 0.0);
        EXPECT_EQ(r.desvioY, 0.0);
    }
    EXPECT_EQ(vistas, velocidades);
    EXPECT_TRUE(ia.ensayos.empty());
}

TEST_F(Opponent9, PushesGentlyAlongXWhenTheBallOnIsHidden) {
    // Ball 2 sits halfway between the cue ball and the 1 and covers it entirely.
    const RackBolas bolas = situar({{0, {0.1, -0.8, 0}}, {1, {0.1, 0.8, 0}}, {2, {0.1, 0.0, 0}}});
    IA9 ia(&reglas);
    const DatosApunteTiro r = ia.pensarEn(bolas);
    EXPECT_DOUBLE_EQ(r.velocidad, 0.22352);
    EXPECT_EQ(r.direccion, 0.0);
    EXPECT_DOUBLE_EQ(r.elevacion, 0.5);
    EXPECT_DOUBLE_EQ(r.puntoApunte[0], 0.1);
    EXPECT_DOUBLE_EQ(r.puntoApunte[1], -0.8);
    EXPECT_DOUBLE_EQ(r.puntoApunte[2], radio());
    EXPECT_TRUE(ia.ensayos.empty());
}

TEST_F(Opponent9, WithoutAPocketPlaysTheMiddleOfTheVisiblePartOfTheBallOn) {
    // The 1 frozen to the middle of the foot cushion, with balls 3 and 4 on the same cushion
    // between it and the corners, can go to no pocket; ball 2 hides one side of it.
    const double r = radio();
    const double y = contenido().mesa.largo() / 2.0 - r;
    const Vector3d uno(0.0, y, 0.0);
    const Vector3d blanca(0.0, 0.0, 0.0);
    const RackBolas bolas =
        situar({{0, blanca}, {1, uno}, {2, {-2.2 * r, y - 0.6, 0}}, {3, {-0.3, y, 0}}, {4, {0.3, y, 0}}});
    IA9 ia(&reglas);
    AIPlayer::ListaCandidatos lista;
    AIPlayer::generarCandidatosTronera(lista, bolas.balls[1], bolas, contenido().mesa, &blanca);
    ASSERT_TRUE(lista.empty());
    float ventana[2];
    ASSERT_TRUE(AIPlayer::rangoAnguloBola(bolas.balls[0], bolas.balls[1], bolas.balls, ventana));
    ASSERT_GT(std::fabs(ventana[0] + ventana[1]), 0.001f);  // the window leans to one side
    const DatosApunteTiro d = ia.pensarEn(bolas);
    const double esperada = 90.0 + (static_cast<double>(ventana[0]) + ventana[1]) / 2.0 * 180.0 / std::numbers::pi;
    EXPECT_NEAR(d.direccion, esperada, 1e-9);
    EXPECT_DOUBLE_EQ(d.velocidad, 1.78816);
    EXPECT_DOUBLE_EQ(d.elevacion, 0.5);
    EXPECT_TRUE(ia.ensayos.empty());
}

// ---- pockets in the trials ----------------------------------------------------------------------

TEST_F(Opponent9, TrialsDropBallsThatReachACushionInsideAPocketMouth) {
    const auto& troneras = contenido().mesa.descriptoresTronera();
    ASSERT_EQ(troneras.size(), 6u);
    for (int k = 1; k <= 6; ++k) {
        // A ball rolled from the middle of the table at the pocket's aim point drops there.
        RackBolas bolas = situar({{0, {0.0, 0.0, 0.0}}});
        const Vector3d inicio = tronera(k).scaled(0.5);
        bolas.balls[0].position = inicio;
        bolas.balls[0].velocity = Vector3d(tronera(k).x - inicio.x, tronera(k).y - inicio.y, 0.0).normalized().scaled(2.0);
        bolas.balls[0].atRest = false;
        std::vector<EventoTurno> eventos;
        AIPlayer9Ball::avanzarConTroneras(bolas, contenido().mesa, 8.0, eventos);
        ASSERT_EQ(eventos.size(), 1u) << "pocket " << k;
        EXPECT_EQ(eventos[0].tipo(), EV_BOLA_EMBOCADA);
        EXPECT_EQ(eventos[0].leer<std::int32_t>(EventoTurno::BolaEmbocada::bola), 0);
        EXPECT_EQ(eventos[0].leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera), k);
        EXPECT_TRUE(bolas.balls[0].pocketed);
        EXPECT_EQ(bolas.balls[0].pocketNumber, k);
    }
    // A ball sent at the middle of a short cushion comes back and stays on the table.
    RackBolas bolas = situar({{0, {0.2, 0.0, 0.0}}});
    bolas.balls[0].velocity = Vector3d(0.0, 2.0, 0.0);
    bolas.balls[0].atRest = false;
    std::vector<EventoTurno> eventos;
    AIPlayer9Ball::avanzarConTroneras(bolas, contenido().mesa, 8.0, eventos);
    EXPECT_TRUE(eventos.empty());
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
    EXPECT_LT(bolas.balls[0].position.y, contenido().mesa.largo() / 2.0);
}

// ---- scoring ----------------------------------------------------------------------------------

namespace {

// A position for scoring: the ball on `on` a foot from pocket `k` with the cue ball straight
// behind it, so that pocket k is the one ranked first for it.
struct Escena {
    int k;
    Vector3d on;
    Vector3d blanca;
};

Escena escena(int k) {
    const Vector3d centro(0.0, 0.0, 0.0);
    const Vector3d on = haciaPunto(tronera(k), centro, 0.3);
    return {k, on, haciaPunto(on, centro, 0.6)};
}

}  // namespace

TEST_F(Opponent9, ScoresThePartsCasesFromTheEvents) {
    const double r = radio();
    const double grado = std::numbers::pi / 180.0;
    const Escena e = escena(3);
    IA9 ia(&reglas);
    ia.usarMesa();
    {
        RackBolas b = situar({{0, e.blanca}, {9, e.on}});
        AIPlayer::ListaCandidatos lista;
        AIPlayer::generarCandidatosTronera(lista, b.balls[9], b, contenido().mesa, &e.blanca);
        ASSERT_FALSE(lista.empty());
        ASSERT_EQ(lista.front()->tronera, e.k);
    }
    ResultadoGolpe golpe;
    golpe.velocidad = Vector3d(0.0, 2.0, 0.0);
    DatosApunteTiro apunte;
    apunte.bandera = 1;

    struct Caso {
        const char* nombre;
        int on;                          // the ball on (the money ball is 9)
        std::vector<EventoTurno> eventos;
        bool falla;
        double hueco;                    // gap to the next ball, metres (0: no next ball)
        double desvioX, desvioY;         // tip offsets over r
        std::uint8_t bandera;
        float esperada;
    };
    // The shot scores 50 - 6.25 |v| + w + p + 100 (80 after a wrong contact) + draw + side;
    // w = 70 for the next shot at 175 degrees, p = 100 at a gap of 0.3 m.
    const std::vector<Caso> casos = {
        {"money ball in the first-ranked pocket", 9, {choque(0, 9), embocada(9, e.k)}, false, 0.3, 0, 0, 1, 500.0f},
        {"money ball and cue ball", 9, {choque(0, 9), embocada(9, e.k), embocada(0, 1)}, false, 0.3, 0, 0, 1, 0.0f},
        {"money ball in another pocket", 9, {choque(0, 9), embocada(9, 6)}, false, 0.3, 0, 0, 1, 0.0f},
        {"nothing pocketed", 9, {choque(0, 9)}, false, 0.3, 0, 0, 1, 0.0f},
        {"failed strike", 9, {}, true, 0.3, 0, 0, 1, -100.0f},
        {"ball on, next shot at 0.3 m", 1, {choque(0, 1), embocada(1, e.k)}, false, 0.3, 0, 0, 1, 307.5f},
        {"ball on after a wrong contact", 1, {choque(0, 3), choque(0, 1), embocada(1, e.k)}, false, 0.3, 0, 0, 1,
         287.5f},
        {"draw term and side term count with flag 0", 1, {choque(0, 1), embocada(1, e.k)}, false, 0.3, 0.2, -0.2, 0,
         307.5f - 15.0f - 30.0f},
        {"gap under 0.02 m rates no next shot", 1, {choque(0, 1), embocada(1, e.k)}, false, 0.015, 0, 0, 1, 60.0f},
        {"gap of 2 m rates no next shot", 1, {choque(0, 1), embocada(1, e.k)}, false, 2.0, 0, 0, 1, 60.0f},
        {"no next shot after a wrong contact", 1, {choque(0, 3), embocada(1, e.k)}, false, 0.015, 0, 0, 1, 50.0f},
        {"another ball pocketed", 1, {choque(0, 1), embocada(1, e.k), embocada(3, 6)}, false, 0.3, 0, 0, 1, 0.0f},
        {"cue ball pocketed", 1, {choque(0, 1), embocada(1, e.k), embocada(0, 1)}, false, 0.3, 0, 0, 1, 0.0f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        reglas.getEstadoRotacion().bolaObjetivo = static_cast<std::uint8_t>(c.on);
        const RackBolas antes = situar({{0, e.blanca}, {c.on, e.on}, {3, {-0.5, -0.6, 0}}});
        // After the shot: the ball on gone, the next ball (2) 0.4 m from pocket 6 and the cue ball
        // at the given gap from it, 5 degrees off the line from the pocket through it (a next
        // shot at 175 degrees: w = 70, the most an angle gives).
        const Vector3d n = haciaPunto(tronera(6), Vector3d(), 0.4);
        const Vector3d u = Vector3d(n.x - tronera(6).x, n.y - tronera(6).y, 0.0).normalized().rotatedAboutZ(5.0 * grado);
        RackBolas despues = situar({{0, n.sum(u.scaled(2.0 * r + c.hueco))}, {2, n}, {3, {-0.5, -0.6, 0}}});
        for (const EventoTurno& ev : c.eventos)
            if (ev.tipo() == EV_BOLA_EMBOCADA) {
                Bola& b = despues.balls.at(static_cast<std::size_t>(ev.leer<std::int32_t>(16)));
                b.present = true;
                b.pocketed = true;
            }
        ResultadoGolpe g = golpe;
        g.fallo = c.falla ? 1 : 0;
        DatosApunteTiro a = apunte;
        a.bandera = c.bandera;
        a.desvioX = c.desvioX * r;
        a.desvioY = c.desvioY * r;
        EXPECT_NEAR(ia.scoreOutcome(g, a, despues, antes, c.eventos), c.esperada, 1e-3);
    }
}

TEST_F(Opponent9, RatesTheNextShotByItsAngleAndGap) {
    const double grado = std::numbers::pi / 180.0;
    struct Caso {
        double grados;
        bool dinero;
        double w;
    };
    for (const Caso& c : {Caso{127, false, -14.0 / 3.0}, Caso{127, true, 4.0}, Caso{125, true, 0.0},
                          Caso{175, true, 100.0}, Caso{130, false, 0.0}, Caso{175, false, 70.0},
                          Caso{177.5, false, 35.0}, Caso{180, false, 0.0}})
        EXPECT_NEAR(AIPlayer9Ball::valorAnguloSiguiente(c.grados * grado, c.dinero), c.w, 1e-9) << c.grados;
    for (auto [hueco, p] : {std::pair{0.3, 100.0}, {0.05, 0.0}, {0.2, 60.0}, {1.5, 0.0}, {0.9, 50.0}})
        EXPECT_NEAR(AIPlayer9Ball::valorDistanciaSiguiente(hueco), p, 1e-9) << hueco;

    // Read from a position: a straight next shot at 0.3 m gives w = 0 and p = 100.
    IA9 ia(&reglas);
    ia.usarMesa();
    const double r = radio();
    const Vector3d n = haciaPunto(tronera(6), Vector3d(), 0.4);
    const Vector3d blanca = haciaPunto(n, Vector3d(), 2.0 * r + 0.3);
    const RackBolas antes = situar({{0, {0.0, 0.0, 0}}, {1, {0.3, 0.3, 0}}, {2, n}});
    RackBolas despues = situar({{0, blanca}, {2, n}});
    ShotOutcome9Ball o;
    ia.collectOutcome(o, despues, antes, {});
    EXPECT_EQ(o.siguienteOculta.bandera, 0);
    EXPECT_EQ(o.sinSiguienteTiro.bandera, 0);
    EXPECT_NEAR(o.sinSiguienteTiro.valores[0], 0.0, 1e-3);
    EXPECT_NEAR(o.sinSiguienteTiro.valores[1], 100.0, 1e-3);
    EXPECT_EQ(o.bolaNoEmbocada.bandera, 1);
    EXPECT_EQ(o.troneraNoPrimera.bandera, 1);
}

TEST_F(Opponent9, ATrialThatPotsTheMoneyBallOnTheStepperScores500) {
    const Escena e = escena(1);
    reglas.getEstadoRotacion().bolaObjetivo = 9;
    IA9 ia(&reglas);
    ia.usarMesa();
    const RackBolas bolas = situar({{0, e.blanca}, {9, e.on}});
    ia.usarBolas(bolas);
    // A firm stroke with draw: the 9 drops and the cue ball comes back.
    DatosApunteTiro apunte;
    apunte.velocidad = 1.5;
    apunte.desvioY = -0.4 * radio();
    apunte.direccion = AIPlayer::anguloHacia(e.blanca, e.on);
    apunte.puntoApunte[0] = e.blanca.x;
    apunte.puntoApunte[1] = e.blanca.y;
    apunte.puntoApunte[2] = radio();
    apunte.bandera = 1;
    Taco taco(*ia.getTacoActual());
    taco.colocarEnBola(bolas.balls[0]);
    taco.aplicarApunte(apunte, contenido().mesa, bolas);
    ResultadoGolpe golpe;
    calcularGolpeTaco(bolas.balls[0], taco, golpe, ia.getOpcionesGolpe());
    EXPECT_FLOAT_EQ(ia.AIPlayer9Ball::evaluateShot(bolas, golpe, apunte), 500.0f);
    RackBolas copia = bolas;
    copia.balls[0].velocity = Vector3d(golpe.velocidad.x, golpe.velocidad.y, 0.0);
    copia.balls[0].spin = golpe.velocidadAngular;
    copia.balls[0].atRest = false;
    std::vector<EventoTurno> eventos;
    AIPlayer9Ball::avanzarConTroneras(copia, contenido().mesa, 8.0, eventos);
    EXPECT_TRUE(copia.balls[9].pocketed);
    EXPECT_EQ(copia.balls[9].pocketNumber, e.k);
    EXPECT_TRUE(copia.balls[0].estaEnJuego());
    golpe.fallo = 1;
    EXPECT_FLOAT_EQ(ia.AIPlayer9Ball::evaluateShot(bolas, golpe, apunte), -100.0f);
}

TEST(Opponent9Stroke, DrawStrokeSpeedFollowsTheDistanceAndTheDraw) {
    const double mu = 0.2, r = 0.028575;
    const DatosApunteTiro f = AIPlayer9Ball::drawStroke9Ball({0, 0, 0}, {0, 1.0, 0}, r, -0.5, mu);
    EXPECT_DOUBLE_EQ(f.velocidad, 1.2 * std::sqrt(1.0 * 98 * mu * 9.8 / (24 + 25 - 6.25)));
    EXPECT_DOUBLE_EQ(f.desvioY, -0.5 * r);
    EXPECT_EQ(f.desvioX, 0.0);
    EXPECT_EQ(f.direccion, 0.0);
    EXPECT_EQ(f.bandera, 0);
    EXPECT_EQ(AIPlayer9Ball::drawStroke9Ball({0, 0, 0}, {0, 1.0, 0}, r, -0.5, 0.0).velocidad, 0.0);
    EXPECT_EQ(AIPlayer9Ball::drawStroke9Ball({0, 0, 0}, {0, 1.0, 0}, r, -0.5, -1.0).velocidad, 0.0);
}

// ---- the search --------------------------------------------------------------------------------

namespace {

// The phase-A record of draw step k for the position of `ia`'s private balls and candidate c.
double velocidadFaseA(IA9& ia, const CandidatoTronera& c, int k) {
    const Bola& b = ia.privadas().balls[0];
    return AIPlayer9Ball::drawStroke9Ball(b.position, c.fantasma, b.radius, (10 - k) * -0.05,
                                          contenido().mesa.tapete->slide)
        .velocidad;
}

int pasoDeDraw(const DatosApunteTiro& a) { return 10 - static_cast<int>(std::lround(-a.desvioY / radio() / 0.05)); }

}  // namespace

TEST_F(Opponent9, SearchesDrawThenSpeedOnlyAbove200) {
    const Escena e = escena(3);
    const RackBolas bolas = situar({{0, e.blanca}, {1, e.on}});
    CandidatoTronera c;
    c.tronera = e.k;
    c.fantasma = haciaPunto(e.on, e.blanca, 2.0 * radio());
    const double d = AIPlayer::anguloHacia(e.blanca, c.fantasma);

    struct Caso {
        const char* nombre;
        std::function<float(int k, double razon)> puntuacion;  // by draw step and speed ratio
        int k;            // draw step of the result
        double razon;     // its speed over phase A's speed
        std::size_t ensayos;
    };
    const std::vector<Caso> casos = {
        {"nothing above 200: the first draw step, as phase A found it", [](int, double) { return 150.0f; }, 0, 1.0,
         8},
        {"the best step below 200 stays as it is", [](int k, double) { return k == 5 ? 190.0f : 100.0f; }, 5, 1.0,
         8},
        {"harder three times", [](int k, double q) {
             return k == 2 ? static_cast<float>(300.0 - 50.0 * std::fabs(std::log(q) - 3 * std::log(1.05))) : 100.0f;
         },
         2, std::pow(1.05, 3), 8 + 4 + 1},
        {"softer twice", [](int k, double q) {
             return k == 6 ? static_cast<float>(300.0 - 50.0 * std::fabs(std::log(q) - 2 * std::log(0.95))) : 100.0f;
         },
         6, std::pow(0.95, 2), 8 + 1 + 3},
        {"a score that keeps rising is cut off", [](int k, double q) { return static_cast<float>(k == 0 ? 200 + q : 0); },
         0, std::pow(1.05, AIPlayer9Ball::kMaxVariaciones), 8 + AIPlayer9Ball::kMaxVariaciones + 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        IA9 ia(&reglas);
        ia.usarMesa();
        ia.usarBolas(bolas);
        ia.guion = [&](const DatosApunteTiro& a) {
            const int k = pasoDeDraw(a);
            return caso.puntuacion(k, a.velocidad / velocidadFaseA(ia, c, k));
        };
        const DatosApunteTiro r = ia.refineShot(d, 1, c);
        EXPECT_EQ(ia.ensayos.size(), caso.ensayos);
        EXPECT_EQ(pasoDeDraw(r), caso.k);
        EXPECT_NEAR(r.velocidad / velocidadFaseA(ia, c, caso.k), caso.razon, 1e-9);
        EXPECT_DOUBLE_EQ(r.desvioY, -(10 - caso.k) * 0.05 * radio());
        EXPECT_EQ(r.desvioX, 0.0);
        EXPECT_EQ(r.direccion, d);
        EXPECT_EQ(r.elevacion, 0.0);
        EXPECT_EQ(r.bandera, 1);
        EXPECT_DOUBLE_EQ(r.puntoApunte[0], e.blanca.x);
        EXPECT_DOUBLE_EQ(r.puntoApunte[1], e.blanca.y);
        EXPECT_DOUBLE_EQ(r.puntoApunte[2], radio());
        for (std::size_t i = 0; i < 8 && i < ia.ensayos.size(); ++i) EXPECT_EQ(pasoDeDraw(ia.ensayos[i]), static_cast<int>(i));
    }
}

TEST_F(Opponent9, PotsAStraightBallOnOnTheShotSimulator) {
    const Escena e = escena(3);
    RackBolas bolas = situar({{0, e.blanca}, {1, e.on}, {2, {0.3, -0.8, 0}}});
    IA9 ia(&reglas);
    const DatosApunteTiro r = ia.pensarEn(bolas);
    ASSERT_FALSE(ia.ensayos.empty());
    EXPECT_EQ(r.bandera, 1);
    EXPECT_LE(r.desvioY, -0.15 * radio() + 1e-12);
    EXPECT_NEAR(r.direccion, AIPlayer::anguloHacia(e.blanca, e.on), 0.5);
    // The private balls are at rest on the cloth and the match's balls untouched.
    EXPECT_EQ(bolas.balls[1].position, e.on);

    auto sim = partida_ia::simuladorPartida(contenido().mesa, bolas);
    Taco taco(*ia.getTacoActual());
    taco.colocarEnBola(bolas.balls[0]);
    taco.aplicarApunte(r, contenido().mesa, bolas);
    ResultadoGolpe golpe;
    calcularGolpeTaco(bolas.balls[0], taco, golpe, ia.getOpcionesGolpe());
    std::vector<EventoTurno> eventos;
    sim->predecir(golpe, r, taco, 5, &eventos);
    EXPECT_TRUE(bolas.balls[1].pocketed);
    EXPECT_EQ(bolas.balls[1].pocketNumber, e.k);
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
}

// ---- the opponent in the rules ----------------------------------------------------------------

TEST_F(Opponent9, RuleSetsCreateTheirOpponents) {
    std::unique_ptr<AIPlayer> nueve(reglas.crearJugadorIA("Bot", "p", {}, {}));
    EXPECT_NE(dynamic_cast<AIPlayer9Ball*>(nueve.get()), nullptr);
    EXPECT_EQ(nueve->getReglas(), &reglas);
    Reglas10Ball diez;
    std::unique_ptr<AIPlayer> generico(diez.crearJugadorIA("Bot", "p", {}, {}));
    EXPECT_EQ(dynamic_cast<AIPlayer9Ball*>(generico.get()), nullptr);
}

TEST_F(Opponent9, PlaysWholeRacksAgainstItself) {
    constexpr int kTirosMaximos = 150;
    for (std::uint32_t semilla : {1u, 2u}) {
        SCOPED_TRACE(semilla);
        utiles_random::rulesGenerator().reseed(semilla);
        utiles_random::aiGenerator().reseed(semilla);
        Reglas9Ball nueve;
        RackBolas bolas = contenido().bolas;
        nueve.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {},
                             contenido().mesa.ancho(), contenido().mesa.largo());
        std::unique_ptr<AIPlayer> ia(nueve.crearJugadorIA("Bot", "p", {}, {}));
        ia->setTaco(partida_ia::tacoDe(contenido()));
        auto sim = partida_ia::simuladorPartida(contenido().mesa, bolas);
        int tiros = 0;
        while (!nueve.estado->juegoTerminado && tiros < kTirosMaximos) {
            ASSERT_NO_THROW(partida_ia::jugarTiroIA(*ia, nueve, bolas, contenido().mesa, *sim,
                                                    static_cast<std::int32_t>(semilla * 1000 + tiros)));
            ++tiros;
        }
        EXPECT_TRUE(nueve.estado->juegoTerminado) << tiros << " shots";
        EXPECT_NE(nueve.estado->resultado.ganador, -1);
        int embocadas = 0;
        for (std::size_t i = 1; i < bolas.balls.size(); ++i) embocadas += bolas.balls[i].pocketed ? 1 : 0;
        std::cout << "rack " << semilla << ": " << tiros << " shots, " << embocadas << " balls down, side "
                  << nueve.estado->resultado.ganador << " won\n";
    }
}
