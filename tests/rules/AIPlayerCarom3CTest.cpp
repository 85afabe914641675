// The carom computer opponent on the shipped 10 ft match table, carom cloth and tournament balls
// with the maple cue: its fixed stroke, and games of three-cushion played against itself through the
// carom rules on the shot simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PartidaIAPrueba.h"
#include "EntornoReglas.h"
#include "foundation/ProcessGenerators.h"
#include "rules/AIPlayerCarom3C.h"
#include "rules/ReglasCarambola.h"

namespace {

cuevora::test::ContenidoMesa& contenido() { return cuevora::test::contenidoCarambola(); }

class OpponentCarom : public tiros::EntornoReglas {};

}  // namespace

TEST_F(OpponentCarom, PlaysTheSameGentleStrokeFromWhereverTheCueBallLies) {
    ReglasCarambola reglas(ReglasCarambola::TRES_BANDAS);
    std::unique_ptr<AIPlayer> ia(reglas.crearJugadorIA("Bot", "p", {}, {}));
    ASSERT_NE(dynamic_cast<AIPlayerCarom3C*>(ia.get()), nullptr);
    EXPECT_EQ(ia->getReglas(), &reglas);

    RackBolas bolas = contenido().bolas;
    const double r = bolas.balls[0].radius;
    DatosApunteTiro anterior;
    bool primero = true;
    for (const auto& [blanca, indice] : {std::pair{Vector3d(0.1, -0.5, 0.0), 0u}, std::pair{Vector3d(-0.4, 0.9, 0.0), 1u},
                                         std::pair{Vector3d(0.6, 1.2, 0.0), 2u}}) {
        bolas.cueBallIndex = indice;
        bolas.balls[indice].position = blanca;
        DatosApunteTiro d;
        d.bandera = 7;
        ia->pensar(d, bolas, contenido().mesa, 0);
        EXPECT_DOUBLE_EQ(d.velocidad, 0.05);
        EXPECT_EQ(d.desvioX, 0.0);
        EXPECT_EQ(d.desvioY, 0.0);
        EXPECT_EQ(d.puntoApunte[0], blanca.x);
        EXPECT_EQ(d.puntoApunte[1], blanca.y);
        EXPECT_EQ(d.puntoApunte[2], r);
        EXPECT_EQ(d.direccion, 90.0);
        EXPECT_EQ(d.elevacion, 1.0);
        EXPECT_EQ(d.bandera, 0);
        if (!primero) {
            DatosApunteTiro sinPunto = d;
            std::copy(std::begin(anterior.puntoApunte), std::end(anterior.puntoApunte), sinPunto.puntoApunte);
            EXPECT_EQ(sinPunto, anterior);
            EXPECT_NE(d, anterior);
        }
        anterior = d;
        primero = false;
    }
}

// The stroke never makes a point, so a game cannot end on points: the test plays a fixed number
// of innings and then closes the game as the match does when a side concedes.
TEST_F(OpponentCarom, PlaysInningsAgainstItselfUntilTheGameIsClosed) {
    constexpr int kEntradas = 12;
    utiles_random::rulesGenerator().reseed(3);
    ReglasCarambola reglas(ReglasCarambola::TRES_BANDAS);
    RackBolas bolas = contenido().bolas;
    reglas.iniciarPartida(bolas, 0, false, 0, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, contenido().mesa.ancho(),
                          contenido().mesa.largo());
    std::unique_ptr<AIPlayer> ia(reglas.crearJugadorIA("Bot", "p", {}, {}));
    ia->setTaco(partida_ia::tacoDe(contenido()));
    auto sim = partida_ia::simuladorPartida(contenido().mesa, bolas);
    for (int i = 0; i < kEntradas; ++i) {
        SCOPED_TRACE(i);
        const std::int8_t lado = reglas.estado->jugador;
        const std::size_t blanca = bolas.cueBallIndex;
        EXPECT_EQ(blanca, reglas.getEstadoCarambola().bolaJugador[static_cast<std::size_t>(lado)]);
        const Vector3d antes = bolas.balls[blanca].position;
        ASSERT_NO_THROW(partida_ia::jugarTiroIA(*ia, reglas, bolas, contenido().mesa, *sim, 100 + i));
        // The cue ball crept a little along +y and the other side comes to the table.
        const Vector3d despues = bolas.balls[blanca].position;
        EXPECT_GT(despues.y, antes.y);
        EXPECT_LT(despues.y - antes.y, 0.05);
        EXPECT_NEAR(despues.x, antes.x, 0.005);
        EXPECT_NE(reglas.estado->jugador, lado);
        EXPECT_FALSE(reglas.estado->juegoTerminado);
    }
    EXPECT_EQ(reglas.getEstadoCarambola().resultado.puntos[0], 0);
    EXPECT_EQ(reglas.getEstadoCarambola().resultado.puntos[1], 0);
    reglas.concederJuego(reglas.estado->jugador);
    EXPECT_TRUE(reglas.estado->juegoTerminado);
}
