// Scripted pool shots for the tests of the pool rule sets: the shipped rules texts, a 9 ft
// table and a set of sixteen standard balls; shots are lists of billiards events built by hand,
// played through procesarTiro with the ball set updated as the simulator would leave it
// (pocketed balls pocketed, balls off the table off it).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "EntornoReglas.h"
#include "foundation/EventoTurno.h"
#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"

namespace tiros {

/// Sixteen standard balls on the 9 ft table, side 0 breaking.
class InstalacionPool : public MesaPool {
protected:
    InstalacionPool() { bolas = juegoBolas(16); }

    /// Starts a game of `reglas` on the 9 ft table, side 0 breaking, no announcement.
    void empezar(ReglasBillar& reglas) {
        reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, W, L);
    }

    /// Plays one shot: marks the pocketed and off-table balls in the set as the simulator
    /// would, then has `reglas` judge the events.
    void jugar(ReglasBillar& reglas, const std::vector<EventoTurno>& eventos) {
        antes = bolas;
        aplicarSalidas(eventos, bolas);
        reglas.procesarTiro(eventos, bolas, antes, antes);
    }

    /// Chooses the offered turn option `clave`; a test choosing an option that is not offered
    /// fails.
    static void elegir(ReglasBillar& reglas, std::uint8_t clave) {
        OpcionTurno* o = opcionOfrecida(reglas, clave);
        ASSERT_NE(o, nullptr) << "turn option " << int(clave) << " not offered";
        o->elegida = 1;
    }

    RackBolas antes;
};

}  // namespace tiros
