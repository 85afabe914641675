// The computer opponent on the shipped content (9 ft pool table, tournament cloth, classic
// balls, a maple cue): its private simulator, and the aim refinement on the event-driven
// stepper, checked by playing the refined shot on the shot simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/EventoTurno.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "physics/Bola.h"
#include "physics/Flecha.h"
#include "physics/GolpeTaco.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "physics/Tapete.h"
#include "rules/AIPlayer.h"
#include "support/ContenidoMesa.h"
#include "support/TestSupport.h"

namespace {

using cuevora::test::contenidoPool;
using cuevora::test::rutaDatos;

// The classic set with only the cue ball and ball 1 on the table, at the given places.
RackBolas dosBolas(const Vector3d& blanca, const Vector3d& objeto) {
    RackBolas r = contenidoPool().bolas;
    for (Bola& b : r.balls) {
        b.present = false;
        b.position = Vector3d();
    }
    for (auto [n, p] : {std::pair{0, blanca}, std::pair{1, objeto}}) {
        Bola& b = r.balls[static_cast<std::size_t>(n)];
        b.present = true;
        b.position = p;
    }
    return r;
}

class AIExpuesta : public AIPlayer {
public:
    AIExpuesta() : AIPlayer("Bot", "perfil", {}, {}, nullptr) {
        setTaco(std::make_shared<Taco>(&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f));
    }
    std::function<DatosApunteTiro(AIExpuesta&)> elegir;
    DatosApunteTiro elegirTiro() override { return elegir ? elegir(*this) : AIPlayer::elegirTiro(); }
    SimuladorFisicoBillar* simulador() { return simuladorIA.get(); }
    RackBolas* privadas() { return bolasIA.get(); }
    std::int32_t nivel() const { return nivelIA; }
};

// The strike of `apunte` with a copy of `taco` at the cue ball of `bolas`, as the match makes it
// for a computer shot.
ResultadoGolpe golpeDe(const AIPlayer& ia, const DatosApunteTiro& apunte, const RackBolas& bolas, Taco& taco) {
    taco.colocarEnBola(bolas.balls[0]);
    taco.aplicarApunte(apunte, contenidoPool().mesa, bolas);
    ResultadoGolpe golpe;
    calcularGolpeTaco(bolas.balls[0], taco, golpe, ia.getOpcionesGolpe());
    return golpe;
}

}  // namespace

TEST(AIPlayerSimulador, SimuladorPrivadoSobreLaCopia) {
    AIExpuesta ia;
    RackBolas bolas = dosBolas({0, -0.5, 0}, {0, 0.2, 0});
    // A chooser that plays a straight shot on the private simulator.
    ia.elegir = [](AIExpuesta& yo) {
        DatosApunteTiro a;
        a.velocidad = 3.0;
        a.elevacion = 1.0;
        a.direccion = 90.0;
        Taco taco(*yo.getTacoActual());
        const ResultadoGolpe g = golpeDe(yo, a, *yo.privadas(), taco);
        std::vector<EventoTurno> eventos;
        yo.simulador()->predecir(g, a, taco, yo.nivel(), &eventos);
        EXPECT_FALSE(eventos.empty());
        return a;
    };
    DatosApunteTiro salida;
    ia.pensar(salida, bolas, contenidoPool().mesa, 11);
    SimuladorFisicoBillar* sim = ia.simulador();
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(&sim->getBolas(), ia.privadas());
    EXPECT_EQ(&sim->getMesa(), &contenidoPool().mesa);
    EXPECT_DOUBLE_EQ(sim->getDt(), 0.001);
    EXPECT_EQ(sim->getAnillo().getCount(), 2);
    EXPECT_EQ(sim->getAnillo().getIntervalo(), 1);
    ASSERT_NE(sim->getGenerador(), nullptr);
    // The shot moved the private balls only.
    EXPECT_EQ(bolas.balls[1].position, Vector3d(0, 0.2, 0));
    EXPECT_NE(ia.privadas()->balls[1].position, Vector3d(0, 0.2, 0));

    // Made once and kept for the next turns; a simulator for another ball set is separate.
    ia.pensar(salida, bolas, contenidoPool().mesa, 12);
    EXPECT_EQ(ia.simulador(), sim);
    RackBolas otra = bolas;
    const auto aparte = ia.crearSimulador(otra);
    EXPECT_EQ(&aparte->getBolas(), &otra);
    EXPECT_NE(aparte->getGenerador(), sim->getGenerador());

    // Another table: the opponent's simulator is made again, on it.
    Mesa otraMesa{rutaDatos("tables/pool_9ft/halvorsen_classic_9ft.mes")};
    otraMesa.tapete = &contenidoPool().tapete;
    otraMesa.cargarFisica(bolas.balls[1].radius);
    ia.pensar(salida, bolas, otraMesa, 13);
    ASSERT_NE(ia.simulador(), nullptr);
    EXPECT_EQ(&ia.simulador()->getMesa(), &otraMesa);
    EXPECT_EQ(&ia.simulador()->getBolas(), ia.privadas());
}

TEST(AIPlayerSimulador, RefinadoEmbocaEnLaTroneraElegida) {
    struct Caso {
        Vector3d blanca;
        Vector3d objeto;
    } casos[] = {{{-0.2, -0.6, 0}, {0.25, 0.55, 0}}, {{0.3, 0.1, 0}, {-0.15, 0.7, 0}}, {{0.1, -0.9, 0}, {0.3, -0.2, 0}}};
    for (const Caso& c : casos) {
        AIExpuesta ia;
        RackBolas bolas = dosBolas(c.blanca, c.objeto);
        std::shared_ptr<const CandidatoTronera> elegido;
        AIPlayer::ResultadoRefinado res;
        double sinCorregir = 0.0;
        // The chooser: the best pocket of ball 1, a medium stun-free shot at its ghost ball,
        // refined for throw.
        ia.elegir = [&](AIExpuesta& yo) {
            const RackBolas& r = *yo.privadas();
            AIPlayer::ListaCandidatos lista;
            AIPlayer::generarCandidatosTronera(lista, r.balls[1], r, contenidoPool().mesa, &r.balls[0].position);
            EXPECT_FALSE(lista.empty());
            if (lista.empty()) return DatosApunteTiro{};
            elegido = lista.front();
            PlanTiroIA plan(lista.front());
            plan.apunte.velocidad = 2.5;
            plan.apunte.elevacion = 1.0;
            plan.apunte.puntoApunte[0] = r.balls[0].position.x;
            plan.apunte.puntoApunte[1] = r.balls[0].position.y;
            plan.apunte.puntoApunte[2] = r.balls[0].radius;
            plan.apunte.direccion = AIPlayer::anguloHacia(r.balls[0].position, plan.candidato->fantasma);
            sinCorregir = plan.apunte.direccion;
            res = yo.refinarGolpe(plan, r.balls[0], r.balls[1]);
            return plan.apunte;
        };
        DatosApunteTiro salida;
        ia.pensar(salida, bolas, contenidoPool().mesa, 5);
        ASSERT_NE(elegido, nullptr);
        EXPECT_TRUE(res.convergido);
        EXPECT_LE(res.pasadas, AIPlayer::kPasadasRefinado);
        EXPECT_GT(std::fabs(salida.direccion - sinCorregir), 1e-4);  // the throw was worth correcting

        // Played on the shot simulator, ball 1 drops in the chosen pocket.
        RackBolas mundo = bolas;
        SimuladorFisicoBillar sim(SimConfig{}, contenidoPool().mesa, mundo, nullptr,
                                  std::make_shared<utiles_random::RandomGeneratorPhysics>());
        Taco taco(*ia.getTacoActual());
        const ResultadoGolpe g = golpeDe(ia, salida, mundo, taco);
        std::vector<EventoTurno> eventos;
        sim.predecir(g, salida, taco, 5, &eventos);
        int tronera = 0;
        for (const EventoTurno& e : eventos)
            if (e.tipo() == EV_BOLA_EMBOCADA && e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola) == 1)
                tronera = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
        EXPECT_EQ(tronera, elegido->tronera) << c.objeto.x << " " << c.objeto.y;
    }
}

TEST(AIPlayerSimulador, RefinadoSinTacoNiMesa) {
    AIPlayer ia("Bot", "perfil", {}, {}, nullptr);
    Bola a, b;
    b.number = 1;
    auto c = std::make_shared<CandidatoTronera>();
    PlanTiroIA plan(c);
    EXPECT_THROW(ia.refinarGolpe(plan, a, b), std::runtime_error);
    ia.setTaco(std::make_shared<Taco>(&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f));
    EXPECT_THROW(ia.refinarGolpe(plan, a, b), std::runtime_error);
}
