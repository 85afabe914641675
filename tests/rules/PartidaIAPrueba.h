// Computer opponents on the shipped content: a cue of the content's butt and shaft, the match's
// shot simulator, and one shot of a game played as the match plays it: the opponent thinks on
// the match's balls, its record is applied to a copy of its cue, the strike is computed, the
// shot simulator plays it on the match's balls and the rule set judges it.
#pragma once

#include <memory>
#include <vector>

#include "foundation/EventoTurno.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "physics/Bola.h"
#include "physics/DatosApunteTiro.h"
#include "physics/GolpeTaco.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/SimConfig.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "rules/AIPlayer.h"
#include "rules/ReglasBillar.h"
#include "support/ContenidoMesa.h"

namespace partida_ia {

/// A new cue of the content's butt and shaft.
inline std::shared_ptr<Taco> tacoDe(cuevora::test::ContenidoMesa& c) {
    return std::make_shared<Taco>(&c.porra, &c.flecha, 0.74, 0.003f);
}

/// The shot simulator of the match over `bolas` on `mesa`.
inline std::unique_ptr<SimuladorFisicoBillar> simuladorPartida(Mesa& mesa, RackBolas& bolas) {
    SimConfig config;
    config.numMarcos = 2;
    config.intervaloMs = 1;
    config.dt = 0.001;
    return std::make_unique<SimuladorFisicoBillar>(config, mesa, bolas, nullptr,
                                                   std::make_shared<utiles_random::RandomGeneratorPhysics>());
}

/// One shot of `ia` on the match's balls `bolas` (those of `sim`), judged by `reglas`; returns
/// the record it played.
inline DatosApunteTiro jugarTiroIA(AIPlayer& ia, ReglasBillar& reglas, RackBolas& bolas, Mesa& mesa,
                                   SimuladorFisicoBillar& sim, std::int32_t semilla) {
    DatosApunteTiro apunte;
    ia.pensar(apunte, bolas, mesa, 0);
    Taco taco(*ia.getTacoActual());
    const Bola& blanca = bolas.balls.at(bolas.cueBallIndex);
    taco.colocarEnBola(blanca);
    taco.aplicarApunte(apunte, mesa, bolas);
    ResultadoGolpe golpe;
    calcularGolpeTaco(blanca, taco, golpe, ia.getOpcionesGolpe());
    const RackBolas antes = bolas;
    std::vector<EventoTurno> eventos;
    sim.predecir(golpe, apunte, taco, semilla, &eventos);
    reglas.procesarTiro(eventos, bolas, antes, antes);
    return apunte;
}

}  // namespace partida_ia
