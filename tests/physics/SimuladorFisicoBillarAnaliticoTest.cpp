// The event-driven stepper on the authored 9 ft pool table: runs that end at once, a lone ball's
// stop, the cue ball's contacts and cushions as events, object balls passing through each
// other, the observer's notice and stop, and balls that leave the square.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "foundation/RandomGeneratorUInt.h"
#include "physics/Bola.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/SimuladorFisicoBillarAnalitico.h"
#include "physics/Tapete.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::contentDir;
using cuevora::test::WorkFolderScope;

constexpr double kR = 0.028575;

class StepperTest : public ::testing::Test {
protected:
    // The cloth lies on the table when its physics loads: the cushions take their friction
    // from it.
    static void SetUpTestSuite() {
        WorkFolderScope trabajo{contentDir() / "bin"};
        mesa_ = std::make_unique<Mesa>("..\\data\\tables\\pool_9ft\\halvorsen_classic_9ft.mes");
        pano_.slide = 0.2;
        pano_.roll = 0.01;
        pano_.roll2 = 0.01;
        mesa_->tapete = &pano_;
        ASSERT_TRUE(mesa_->cargarFisica(kR));
    }
    static void TearDownTestSuite() { mesa_.reset(); }

    void SetUp() override {
        mesa_->tapete = &pano_;
        bolas_.balls.assign(4, Bola(kR));
        for (int i = 0; i < 4; ++i) {
            Bola& b = bolas_.balls[static_cast<std::size_t>(i)];
            b.number = i;
            b.position = {-0.4 + 0.25 * i, -0.9, 0.0};  // apart, at rest
        }
        stepper_ = SimuladorFisicoBillarAnalitico(&bolas_, mesa_.get());
    }
    void TearDown() override { mesa_->tapete = nullptr; }

    Bola& bola(int i) { return bolas_.balls[static_cast<std::size_t>(i)]; }
    static void rodar(Bola& b, const Vector3d& v) {
        b.velocity = v;
        b.spin = Vector3d(-v.y, v.x, 0.0) / b.radius;
    }
    double L() const { return mesa_->largo(); }
    double W() const { return mesa_->ancho(); }

    // An observer that records every event it is shown and answers `seguir` for notices.
    struct Registro {
        std::vector<EventoFisicas> vistos;
        bool seguirTrasAviso = true;
        SimuladorFisicoBillarAnalitico::Observador observador() {
            return [this](SimuladorFisicoBillarAnalitico&, const EventoFisicas& e) {
                vistos.push_back(e);
                return e.tipo != EventoFisicas::AVISO_CHOQUE || seguirTrasAviso;
            };
        }
        int contar(std::int32_t tipo) const {
            int n = 0;
            for (const EventoFisicas& e : vistos) n += e.tipo == tipo;
            return n;
        }
    };

    static std::unique_ptr<Mesa> mesa_;
    static Tapete pano_;
    RackBolas bolas_;
    SimuladorFisicoBillarAnalitico stepper_;
};

std::unique_ptr<Mesa> StepperTest::mesa_;
Tapete StepperTest::pano_;

TEST_F(StepperTest, ConTodasParadasTerminaEnSeguida) {
    Registro r;
    const auto obs = r.observador();
    std::vector<EventoTurno> eventos(3, EventoTurno(EV_DATOS_TACO, 0));
    const std::vector<Bola> antes = bolas_.balls;
    EXPECT_TRUE(stepper_.simularHastaReposo(&obs, &eventos));
    EXPECT_TRUE(r.vistos.empty());
    EXPECT_TRUE(eventos.empty());  // emptied, type-35 blocks freed
    for (std::size_t i = 0; i < antes.size(); ++i) EXPECT_EQ(bolas_.balls[i].position, antes[i].position);
    bool terminado = false;
    EXPECT_TRUE(stepper_.pasoEventos(5.0, terminado));
    EXPECT_TRUE(terminado);
    EXPECT_EQ(stepper_.observador, nullptr);
    EXPECT_EQ(stepper_.eventos, nullptr);
}

TEST_F(StepperTest, BolaSolaRodandoSeParaConUnCambioDeMovimiento) {
    rodar(bola(1), {0.0, 0.4, 0.0});
    bola(1).position = {0.0, 0.0, 0.0};
    Registro r;
    const auto obs = r.observador();
    EXPECT_TRUE(stepper_.simularHastaReposo(&obs, nullptr));
    ASSERT_EQ(r.vistos.size(), 1u);
    EXPECT_EQ(r.vistos[0].tipo, EventoFisicas::CAMBIO_MOVIMIENTO);
    EXPECT_EQ(r.vistos[0].bola1, 1);
    EXPECT_NEAR(r.vistos[0].tiempo, 0.4 / 0.098, 1e-12);
    EXPECT_NEAR(bola(1).position.y, 0.4 * 0.4 / (2.0 * 0.098), 1e-12);
    EXPECT_FALSE(hayBolaEnMovimiento(stepper_));
}

TEST_F(StepperTest, BolaDeslizandoRuedaYLuegoSePara) {
    bola(0).position = {0.0, -0.5, 0.0};
    bola(0).velocity = {0.0, 0.5, 0.0};  // struck flat: slides first
    Registro r;
    const auto obs = r.observador();
    EXPECT_TRUE(stepper_.simularHastaReposo(&obs, nullptr));
    ASSERT_EQ(r.vistos.size(), 2u);
    EXPECT_NEAR(r.vistos[0].tiempo, 1.0 / (0.2 * 68.6), 1e-12);
    EXPECT_NEAR(r.vistos[1].tiempo, (2.5 / 7.0) / 0.098, 1e-9);
    EXPECT_EQ(bola(0).velocity, Vector3d());
}

// A ball a fraction of a micrometre above the cloth, as the shot simulator may leave one,
// rests on it: the cloth brakes it exactly as it brakes a ball at z = 0, where a ball in flight
// would glide on without friction.
TEST_F(StepperTest, UnaBolaApenasSobreElTapeteFrenaComoEnElTapete) {
    std::vector<Vector3d> finales;
    for (double z : {0.0, 2.7e-7, 1e-6, -3e-10}) {
        SetUp();
        bola(0).position = {0.0, -0.5, z};
        bola(0).velocity = {0.0, 0.2, 0.0};
        EXPECT_TRUE(stepper_.simularHastaReposo(nullptr, nullptr)) << z;
        finales.push_back(bola(0).position);
        EXPECT_NEAR(bola(0).position.y, -0.5 + 0.105, 0.01) << z;  // a little sliding, then rolling
    }
    for (const Vector3d& p : finales) {
        EXPECT_EQ(p.x, finales[0].x);
        EXPECT_EQ(p.y, finales[0].y);
    }
}

TEST_F(StepperTest, LaBlancaChocaYAnotaElContacto) {
    bola(0).position = {0.0, -0.6, 0.0};
    rodar(bola(0), {0.0, 2.0, 0.0});
    bola(2).position = {0.0, 0.0, 0.0};
    std::vector<EventoTurno> eventos(2, EventoTurno(EV_DATOS_TACO, 0));
    stepper_.avanzar(0.5, &eventos);
    ASSERT_EQ(eventos.size(), 1u);
    const EventoTurno& e = eventos[0];
    EXPECT_EQ(e.tipo(), EV_CHOQUE_BOLAS);
    EXPECT_EQ(e.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA), 0);
    EXPECT_EQ(e.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB), 2);
    EXPECT_EQ(e.leer<float>(EventoTurno::ChoqueBolas::radioMedio), static_cast<float>(kR));
    EXPECT_EQ(e.peso(), 1.0f);
    // The struck ball took most of the speed straight on; the cue ball kept a little and its roll.
    EXPECT_GT(bola(2).velocity.y, 1.0);
    EXPECT_LT(std::abs(bola(2).velocity.x), 0.05 * bola(2).velocity.y);
    EXPECT_LT(bola(0).velocity.y, 0.5 * bola(2).velocity.y);
    EXPECT_GT(bola(2).position.y - bola(0).position.y, 2.0 * kR);
    EXPECT_EQ(stepper_.eventos, nullptr);
}

TEST_F(StepperTest, LasBolasObjetoSeAtraviesan) {
    bola(1).position = {0.0, -0.3, 0.0};
    bola(2).position = {0.0, 0.3, 0.0};
    rodar(bola(1), {0.0, 0.5, 0.0});
    rodar(bola(2), {0.0, -0.5, 0.0});
    Registro r;
    const auto obs = r.observador();
    std::vector<EventoTurno> eventos;
    EXPECT_TRUE(stepper_.simularHastaReposo(&obs, &eventos));
    EXPECT_TRUE(eventos.empty());
    EXPECT_EQ(r.contar(EventoFisicas::CHOQUE_BOLAS), 0);
    EXPECT_EQ(r.contar(EventoFisicas::CAMBIO_MOVIMIENTO), 1);  // both stop at once
    // Each rolled its full distance through the other: 0.25 / (2 x 0.098) m.
    const double d = 0.25 / (2.0 * 0.098);
    EXPECT_NEAR(bola(1).position.y, -0.3 + d, 1e-12);
    EXPECT_NEAR(bola(2).position.y, 0.3 - d, 1e-12);
}

TEST_F(StepperTest, TirosAlAzarSinRechoquesYDentroDeLaMesa) {
    // Seeded random shots of the cue ball among 15 scattered balls: a pair that has just
    // collided is never collided again as it separates, and no ball leaves the cushion lines.
    utiles_random::RandomGeneratorUInt g;
    g.reseed(5);
    auto u = [&g](double a, double b) { return a + (b - a) * (g.draw() / 4294967296.0); };
    int contactos = 0;
    for (int tiro = 0; tiro < 300; ++tiro) {
        bolas_.balls.assign(16, Bola(kR));
        for (int i = 0; i < 16; ++i) {
            Bola& b = bola(i);
            b.number = i;
            b.position = {u(-0.55, 0.55), u(-1.2, 1.2), 0.0};
        }
        const double angulo = u(0.0, 2.0 * std::numbers::pi), rapidez = u(0.5, 6.5);
        bola(0).velocity = {rapidez * std::cos(angulo), rapidez * std::sin(angulo), 0.0};
        bola(0).spin = {u(-150.0, 150.0), u(-150.0, 150.0), u(-50.0, 50.0)};

        int anterior = -1;
        const SimuladorFisicoBillarAnalitico::Observador obs = [&](SimuladorFisicoBillarAnalitico&,
                                                                    const EventoFisicas& e) {
            if (e.tipo == EventoFisicas::CHOQUE_BOLAS) {
                ++contactos;
                EXPECT_FALSE(e.bola2 == anterior && e.tiempo < 1e-9) << tiro;
                anterior = e.bola2;
            } else if (e.tipo != EventoFisicas::AVISO_CHOQUE && e.tiempo > 1e-9) {
                anterior = -1;
            }
            return true;
        };
        EXPECT_TRUE(stepper_.simularHastaReposo(&obs, nullptr));
        EXPECT_FALSE(hayBolaEnMovimiento(stepper_));
        for (const Bola& b : bolas_.balls) {
            EXPECT_LE(std::abs(b.position.x), W() / 2 - kR + 1e-9) << tiro;
            EXPECT_LE(std::abs(b.position.y), L() / 2 - kR + 1e-9) << tiro;
        }
    }
    EXPECT_GT(contactos, 300);
}

TEST_F(StepperTest, ElObservadorPuedeParar_AntesDelChoque) {
    bola(0).position = {0.0, -0.6, 0.0};
    rodar(bola(0), {0.0, 2.0, 0.0});
    bola(2).position = {0.05, 0.0, 0.0};
    Registro r;
    r.seguirTrasAviso = false;
    const auto obs = r.observador();
    EXPECT_FALSE(stepper_.simularHastaReposo(&obs, nullptr));
    ASSERT_EQ(r.vistos.size(), 1u);
    const EventoFisicas& aviso = r.vistos[0];
    EXPECT_EQ(aviso.tipo, EventoFisicas::AVISO_CHOQUE);
    EXPECT_EQ(aviso.bola1, 0);
    EXPECT_EQ(aviso.bola2, 2);
    // Stopped just short of the contact with the motion it had: still rolling up, ball 2 still.
    const double hueco = (bola(2).position - bola(0).position).length() - 2.0 * kR;
    EXPECT_GT(hueco, 0.0);
    EXPECT_LT(hueco, 1e-6);
    EXPECT_GT(bola(0).velocity.y, 0.0);
    EXPECT_EQ(bola(2).velocity, Vector3d());
}

TEST_F(StepperTest, UnObservadorVacioEsUnError) {
    rodar(bola(1), {0.0, 0.4, 0.0});
    const SimuladorFisicoBillarAnalitico::Observador vacio;
    EXPECT_THROW(stepper_.simularHastaReposo(&vacio, nullptr), std::bad_function_call);
    EXPECT_EQ(stepper_.observador, nullptr);
}

TEST_F(StepperTest, BandaRebotaComoEvento) {
    bola(1).position = {0.1, 0.8, 0.0};
    rodar(bola(1), {0.0, 2.0, 0.0});
    Registro r;
    const auto obs = r.observador();
    stepper_.simularHastaReposo(&obs, nullptr);
    ASSERT_GE(r.contar(EventoFisicas::BANDA), 1);
    const EventoFisicas* banda = nullptr;
    for (const EventoFisicas& e : r.vistos)
        if (e.tipo == EventoFisicas::BANDA && !banda) banda = &e;
    EXPECT_EQ(banda->bola1, 1);
    EXPECT_EQ(banda->normal, Vector3d(0.0, -1.0, 0.0));
    EXPECT_EQ(banda->banda, 2);
    EXPECT_EQ(banda->esquinas[0], Vector3d(-W() / 2, L() / 2, -0.01));
    EXPECT_EQ(banda->esquinas[1], Vector3d(W() / 2, L() / 2, 0.07));
    // The ball came back off the cushion and rests on the table.
    EXPECT_LT(bola(1).position.y, L() / 2 - kR);
    EXPECT_LT(bola(1).position.y, 0.8 + 0.5);
    EXPECT_EQ(bola(1).position.z, 0.0);
}

TEST_F(StepperTest, UnaBolaConVelocidadVerticalOcultaLasBandasDeLasSiguientes) {
    // Ball 2 rises off the cloth; ball 3, after it in the set, then meets no cushion, runs off
    // the square and is stopped where it left it.
    bola(2).velocity = {0.0, 0.0, 0.5};
    bola(3).position = {0.0, 1.0, 0.0};
    rodar(bola(3), {0.0, 5.0, 0.0});
    stepper_.avanzar(1.0, nullptr);
    EXPECT_GT(bola(3).position.y, 2.0);
    EXPECT_EQ(bola(3).velocity, Vector3d());
    EXPECT_TRUE(bola(3).atRest);
    // Before it in the set the same ball does not hide it.
    SetUp();
    bola(1).position = {0.0, 1.0, 0.0};
    rodar(bola(1), {0.0, 5.0, 0.0});
    bola(2).velocity = {0.0, 0.0, 0.5};
    stepper_.avanzar(1.0, nullptr);
    EXPECT_LT(bola(1).position.y, L() / 2 - kR);
}

TEST_F(StepperTest, UnEventoInmediatoSeResuelveSinSaltarseLosDemas) {
    // Ball 1 creeps so slowly that it stops within 1e-50 s; the run still resolves the cue
    // ball's contact that follows.
    rodar(bola(1), {0.0, 1e-300, 0.0});
    bola(0).position = {0.0, -0.6, 0.0};
    rodar(bola(0), {0.0, 2.0, 0.0});
    bola(2).position = {0.0, 0.0, 0.0};
    std::vector<EventoTurno> eventos;
    stepper_.avanzar(0.5, &eventos);
    EXPECT_EQ(eventos.size(), 1u);
    EXPECT_GT(bola(2).velocity.y, 1.0);
    EXPECT_EQ(bola(1).velocity, Vector3d());
}

TEST_F(StepperTest, DosBandasALaVezDejanLasBolasEnLaMesa) {
    // Two balls meet opposite cushions at the same instant: the second is then resolved a hair
    // later, from the very line, and both stay on the table.
    bola(1).position = {0.0, 0.9, 0.0};
    bola(2).position = {0.0, -0.9, 0.0};
    rodar(bola(1), {0.0, 1.0, 0.0});
    rodar(bola(2), {0.0, -1.0, 0.0});
    Registro r;
    const auto obs = r.observador();
    EXPECT_TRUE(stepper_.simularHastaReposo(&obs, nullptr));
    EXPECT_GE(r.contar(EventoFisicas::BANDA), 2);
    for (int i : {1, 2}) {
        EXPECT_LE(std::abs(bola(i).position.y), L() / 2 - kR) << i;
        EXPECT_EQ(bola(i).velocity, Vector3d()) << i;
    }
}

TEST_F(StepperTest, SinMesaNiBolasEsUnError) {
    SimuladorFisicoBillarAnalitico vacio;
    bool terminado = false;
    EXPECT_THROW(vacio.pasoEventos(1.0, terminado), std::runtime_error);
    mesa_->tapete = nullptr;
    EXPECT_THROW(stepper_.pasoEventos(1.0, terminado), std::runtime_error);
}

}  // namespace
