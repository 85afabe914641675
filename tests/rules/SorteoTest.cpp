#include <gtest/gtest.h>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"

namespace {

using tiros::L;
using tiros::W;

EventoTurno zona(std::int32_t antes, std::int32_t despues) {
    EventoTurno e(EV_CAMBIO_ZONA, 3);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::columnaAntes, antes);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::columnaDespues, despues);
    return e;
}

class Sorteo : public InstalacionReglas {
protected:
    void SetUp() override {
        InstalacionReglas::SetUp();
        reglas.iniciarPartida(bolas, 6, true, 2, {1, 1}, {0, 0}, 1, 0, false, nullptr, {}, W, L);
        reglas.registro.clear();
    }
    // One lag shot whose ball stops at y after `eventos` (good: two cushions).
    void lag(double y, std::vector<EventoTurno> eventos = {EventoTurno(EV_CHOQUE_BANDA, 1),
                                                           EventoTurno(EV_CHOQUE_BANDA, 2)}) {
        bolas.balls[bolas.cueBallIndex].position.y = y;
        RackBolas antes = bolas;
        reglas.procesarTiro(eventos, bolas, antes, antes);
    }
    const LagInfo& info() const { return reglas.estadoPrueba.sorteo; }

    ReglasPrueba reglas;
    RackBolas bolas = tiros::juegoBolas(16);
};

TEST_F(Sorteo, LagStartsWithTwoBallsBehindTheHeadString) {
    const auto [b0, b1] = info().bolaSorteo;
    EXPECT_NE(b0, b1);
    for (std::int32_t b : {b0, b1}) {
        EXPECT_GE(b, 1);
        EXPECT_LE(b, 15);
    }
    EXPECT_EQ(bolas.cueBallIndex, static_cast<std::uint32_t>(b0));
    for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
        const Bola& b = bolas.balls[i];
        if (static_cast<std::int32_t>(i) == b0 || static_cast<std::int32_t>(i) == b1) {
            EXPECT_TRUE(b.estaEnJuego());
            EXPECT_NEAR(b.position.x, (static_cast<std::int32_t>(i) == b0 ? 1 : -1) * W / 4, 1e-12);
            EXPECT_DOUBLE_EQ(b.position.y, -0.24999 * L);
        } else {
            EXPECT_TRUE(b.pocketed && b.offTable);
            EXPECT_EQ(b.position, Vector3d(1000, 1000, 1000));
        }
    }
    EXPECT_EQ(reglas.estadoPrueba.jugador, 0);
    EXPECT_EQ(info().faseSorteo, 0);
    EXPECT_EQ(reglas.textoEstado, "Lag for the break");
    EXPECT_TRUE(reglas.opcionesTurnoActivas.empty());  // no pass option before the lag
    EXPECT_TRUE(reglas.locuciones.vacia());             // no break announcement yet
}

TEST_F(Sorteo, NoRackAndNoBreakBeforeTheLag) {
    ReglasPrueba otra;
    otra.iniciarPartida(bolas, 6, true, 2, {1, 1}, {0, 0}, 1, 0, false, nullptr, {}, W, L);
    EXPECT_EQ(otra.registro, std::vector<std::string>{"reiniciarDatosTiro"});
}

TEST_F(Sorteo, VerdictOfOneLagShot) {
    const std::size_t b = bolas.cueBallIndex;
    const EventoTurno banda(EV_CHOQUE_BANDA, 1);
    struct Caso {
        std::vector<EventoTurno> eventos;
        double y;
        std::int32_t veredicto;
    };
    const std::vector<Caso> casos = {
        {{banda, banda}, -1.0, 0},
        {{banda}, -1.0, 0},
        {{banda, EventoTurno(EV_CHOQUE_BOLAS, 2), banda}, -1.0, 1},
        {{}, -1.0, 2},
        {{banda, banda, banda}, -1.0, 2},
        {{EventoTurno(EV_CHOQUE_BOLAS, 2)}, -1.0, 1},  // touching a ball comes first
        {{banda, EventoTurno(EV_BOLA_EMBOCADA, 2)}, -1.0, 3},
        {{banda, EventoTurno(EV_BOLA_FUERAMESA, 2)}, -1.0, 3},
        {{banda, zona(4, 3)}, -1.0, 3},
        {{banda, zona(3, 0)}, -1.0, 0},
        {{banda, zona(5, 7)}, -1.0, 0},
        {{banda}, -L / 2 + 0.028575 - 0.0021, 3},  // its edge beyond the head cushion line
        {{banda}, -L / 2 + 0.028575 - 0.0019, 0},
    };
    for (std::size_t i = 0; i < casos.size(); ++i) {
        bolas.balls[b].position.y = casos[i].y;
        EXPECT_EQ(reglas.veredictoSorteo(casos[i].eventos, bolas, b), casos[i].veredicto) << i;
    }
}

TEST_F(Sorteo, WinnerBreaksAndMayPassTheBreak) {
    struct Caso {
        double y0;
        std::vector<EventoTurno> eventos0;
        double y1;
        std::vector<EventoTurno> eventos1;
        std::int8_t ganador;
    };
    const EventoTurno banda(EV_CHOQUE_BANDA, 1);
    const std::vector<Caso> casos = {
        {-1.0, {banda}, -1.1, {banda}, 1},
        {-1.1, {banda}, -1.0, {banda}, 0},
        {-1.0, {banda}, -1.0, {banda}, 1},  // equal positions go to side 1
        {-1.2, {}, -0.5, {banda}, 1},       // only side 1 lagged well
        {-0.5, {banda}, -1.2, {}, 0},       // only side 0 lagged well
    };
    for (const Caso& caso : casos) {
        SetUp();
        const std::int32_t lado1 = info().bolaSorteo[1];
        lag(caso.y0, caso.eventos0);
        EXPECT_EQ(info().faseSorteo, 1);
        EXPECT_EQ(reglas.estadoPrueba.jugador, 1);
        EXPECT_EQ(bolas.cueBallIndex, static_cast<std::uint32_t>(lado1));
        EXPECT_EQ(reglas.textoEstado, "Lag for the break");
        EXPECT_TRUE(reglas.locuciones.vacia());

        lag(caso.y1, caso.eventos1);
        EXPECT_EQ(info().faseSorteo, 2);
        EXPECT_EQ(reglas.estadoPrueba.jugador, caso.ganador);
        EXPECT_EQ(reglas.estadoPrueba.jugadorAnterior, caso.ganador);
        EXPECT_EQ(bolas.cueBallIndex, 0u);
        // Lag shots are not judged: the winner's break is racked and prepared.
        EXPECT_EQ(reglas.registro, (std::vector<std::string>{"colocarBolas", "prepararSaque"}));
        ASSERT_EQ(reglas.opcionesTurnoActivas.size(), 1u);
        EXPECT_EQ(reglas.opcionesTurnoActivas[0].clave, 0xF0);
        EXPECT_FALSE(reglas.locuciones.vacia());  // the break is announced
        EXPECT_EQ(reglas.textoEstado, "status " + std::to_string(caso.ganador));
        TearDown();
    }
}

TEST_F(Sorteo, TheBreakAfterTheLagIsJudged) {
    lag(-1.0);
    lag(-1.1);
    reglas.registro.clear();
    lag(0.0, {EventoTurno(EV_GOLPE_TACO, 1)});
    EXPECT_EQ(info().faseSorteo, 3);
    EXPECT_EQ(reglas.registro.back(), "evaluarTiro seguridad=0");
    lag(0.0, {EventoTurno(EV_GOLPE_TACO, 1)});
    EXPECT_EQ(info().faseSorteo, 3);
}

TEST_F(Sorteo, ALagBallThatTouchedAnotherWaitsAgainstTheFootCushion) {
    const std::int32_t lado0 = info().bolaSorteo[0];
    lag(-1.0, {EventoTurno(EV_CHOQUE_BANDA, 1), EventoTurno(EV_CHOQUE_BOLAS, 2)});
    EXPECT_EQ(info().veredictoSorteo[0], 1);
    const Bola& b = bolas.balls[static_cast<std::size_t>(lado0)];
    EXPECT_DOUBLE_EQ(b.position.y, L / 2 - b.radius - 0.001);
    EXPECT_DOUBLE_EQ(bolas.balls[bolas.cueBallIndex].position.y, -0.24999 * L);  // side 1 lags from the start
}

TEST_F(Sorteo, DoubleFailuresRepeatOnceThenTheBreakerIsDrawn) {
    lag(-1.0, {});
    lag(-1.0, {});
    EXPECT_EQ(info().faseSorteo, 0);
    EXPECT_EQ(info().repeticionesSorteo, 1);
    EXPECT_EQ(reglas.estadoPrueba.jugador, 0);
    EXPECT_EQ(bolas.cueBallIndex, static_cast<std::uint32_t>(info().bolaSorteo[0]));
    EXPECT_EQ(bolas.balls[bolas.cueBallIndex].position.y, -0.24999 * L);
    EXPECT_EQ(reglas.textoEstado, "Lag for the break");

    lag(-1.0, {});
    // On the second double failure the next draw of the rules' generator names the breaker.
    utiles_random::RandomGeneratorUInt copia = utiles_random::rulesGenerator();
    const auto esperado = static_cast<std::int8_t>(copia.draw() % 2);
    lag(-1.0, {});
    EXPECT_EQ(info().repeticionesSorteo, 2);
    EXPECT_EQ(info().faseSorteo, 2);
    EXPECT_EQ(reglas.estadoPrueba.jugador, esperado);
}

}  // namespace
