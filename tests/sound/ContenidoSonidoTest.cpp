// The sound controller on the shipped content: with the engine's loaders installed, the shipped
// surfaces carry their collision sounds, and a shot simulated on the nine-foot table with the
// classic pool balls gives cushion events whose sound is one of the cushion's, and the one the
// controller plays.
#include "ControlPrueba.h"
#include "SourceProbes.h"

#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RegistroSonidos.h"
#include "physics/DatosApunteTiro.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimConfig.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "support/ContenidoMesa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace cuevora::test;

TEST(ContenidoSonido, ACushionOfTheShippedTableSoundsWithItsOwnSound) {
    ContenidoMesa& pool = contenidoPool();
    const TipoSuperficie::GrupoSonidos& banda = pool.mesa.superficieBanda().sounds.at(0);
    ASSERT_EQ(banda.size(), 4u) << "cushion_hit_1 to 4";
    for (const auto& sonido : banda) {
        ASSERT_NE(sonido, nullptr);
        EXPECT_TRUE(sonido->hasSource());
    }

    // The cue ball from the centre straight at the +y cushion.
    RackBolas bolas = pool.bolas;
    for (Bola& b : bolas.balls) b.present = false;
    Bola& blanca = bolas.balls[0];
    blanca.present = true;
    blanca.pocketed = blanca.offTable = blanca.falling = false;
    blanca.position = {0.0, 0.0, 0.0};
    auto generador = std::make_shared<utiles_random::RandomGeneratorPhysics>();
    SimuladorFisicoBillar sim(SimConfig{}, pool.mesa, bolas, nullptr, generador);
    Taco taco(&pool.porra, &pool.flecha, 0.74, 0.003f);
    ResultadoGolpe golpe;
    golpe.velocidad = {0.0, 1.5, 0.0};
    DatosApunteTiro apunte;
    apunte.velocidad = 1.5;
    apunte.direccion = 90.0;
    apunte.elevacion = 1.0;
    apunte.puntoApunte[2] = blanca.radius;
    taco.strokeVelocity = apunte.velocidad;
    std::vector<EventoTurno> eventos;
    sim.predecir(golpe, apunte, taco, 7, &eventos);

    std::vector<EventoTurno> bandas;
    std::copy_if(eventos.begin(), eventos.end(), std::back_inserter(bandas), [](const EventoTurno& e) {
        return e.tipo() == EV_CHOQUE_BANDA && e.leer<std::uint8_t>(EventoTurno::ChoqueBanda::esJaw) == 0;
    });
    ASSERT_FALSE(bandas.empty());

    const auto v = volumenesPlenos();
    ControlSonido control(v.data(), std::make_shared<RelojPasos>());
    std::uint32_t t = 50000;
    for (const EventoTurno& e : bandas) {
        const auto sonido = sonidoDeHandle(e.leer<std::uint32_t>(EventoTurno::ChoqueBanda::sonido));
        ASSERT_NE(sonido, nullptr);
        EXPECT_NE(std::find(banda.begin(), banda.end(), sonido), banda.end()) << "one of the cushion's sounds";
        sonido->stop();

        t += 100;
        reabrirLimitadores(control.limitadores, t);
        control.playEventSound(e, t);
        EXPECT_TRUE(sourcePlaying(*sonido)) << "the cushion's own sound plays";
        const double energia = e.leer<double>(EventoTurno::ChoqueBanda::energia);
        EXPECT_FLOAT_EQ(ultimaGanancia(*sonido), static_cast<float>(std::log(5 * energia + 1) * 62));
        for (const auto& copia : control.cushionLowCopies()) EXPECT_FALSE(sourcePlaying(*copia));
    }
}

}  // namespace
