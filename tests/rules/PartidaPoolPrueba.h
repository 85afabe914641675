// A fixture for the tests of the pool rule sets that starts a game of a rule set on a 9 ft
// table (or a 12 ft snooker table) with the repository's rules texts, then plays shots as event
// lists. Each shot applies its own outcome to the balls first (pocketed and off-table balls),
// as the simulator would leave them, and keeps the balls as they stood before it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EntornoReglas.h"
#include "foundation/EventoTurno.h"
#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

template <class R>
class PartidaPool : public tiros::MesaPool {
protected:
    /// Starts a game: side `saca` breaks, on a table of `troneras` pockets and the given size.
    void empezar(R& reglas, std::int32_t troneras = 6, std::int32_t saca = 0, double ancho = tiros::W,
                 double largo = tiros::L) {
        bolas = tiros::juegoBolas(static_cast<std::size_t>(reglas.numBolas));
        reglas.iniciarPartida(bolas, troneras, false, saca, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, ancho,
                              largo);
    }

    /// Plays one shot: the events' pocketed and off-table balls are applied, `despues` may
    /// then arrange the balls as the shot left them, and the rule set judges it.
    void tirar(R& reglas, std::vector<EventoTurno> eventos, const std::function<void(RackBolas&)>& despues = {}) {
        const RackBolas antesDelTiro = bolas;
        eventos.insert(eventos.begin(), tiros::golpe());
        tiros::aplicarSalidas(eventos, bolas);
        if (despues) despues(bolas);
        reglas.procesarTiro(eventos, bolas, antesDelTiro, antesDelTiro);
    }

    /// Chooses the offered turn option of key `clave` and plays the option's turn (no events).
    void elegirOpcion(R& reglas, std::uint8_t clave) {
        OpcionTurno* o = tiros::opcionOfrecida(reglas, clave);
        ASSERT_NE(o, nullptr) << "option " << int(clave) << " not offered";
        o->elegida = 1;
        const RackBolas antes = bolas;
        reglas.procesarTiro({}, bolas, antes, antes);
    }
};
