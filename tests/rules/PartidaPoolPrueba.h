// Scripted shots for the tests of the pool rule sets: builders of the simulator's events, and
// a fixture that starts a game of a rule set on a 9 ft table (or a 12 ft snooker table) with
// the repository's rules texts, then plays shots as event lists. Each shot applies its own
// outcome to the balls first (pocketed and off-table balls), as the simulator would leave
// them, and keeps the balls as they stood before it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CargadorVozFalso.h"
#include "foundation/EventoTurno.h"
#include "foundation/ProcessGenerators.h"
#include "physics/RackBolas.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "support/TestSupport.h"

namespace tiros {

inline EventoTurno contacto(std::int32_t a, std::int32_t b) {
    EventoTurno e(EV_CHOQUE_BOLAS, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b);
    return e;
}
inline EventoTurno banda(std::int32_t bola) {
    EventoTurno e(EV_CHOQUE_BANDA, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBanda::bola, bola);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBanda::banda, 1);
    return e;
}
inline EventoTurno embocada(std::int32_t bola, std::int32_t tronera) {
    EventoTurno e(EV_BOLA_EMBOCADA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, bola);
    e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, tronera);
    return e;
}
inline EventoTurno fuera(std::int32_t bola) {
    EventoTurno e(EV_BOLA_FUERAMESA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaFueraMesa::bola, bola);
    return e;
}
inline EventoTurno golpe() { return EventoTurno(EV_GOLPE_TACO, 0); }
inline EventoTurno zona(std::int32_t indice, std::int32_t filaAntes, std::int32_t filaDespues) {
    EventoTurno e(EV_CAMBIO_ZONA, 0);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::filaAntes, filaAntes);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::filaDespues, filaDespues);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::indiceBola, indice);
    return e;
}
inline EventoTurno sobre(std::int32_t arriba, std::int32_t abajo) {
    EventoTurno e(EV_BOLA_SOBRE_BOLA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba, arriba);
    e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaAbajo, abajo);
    return e;
}

}  // namespace tiros

/// A set of `n` standard balls numbered by index, all on the table at the origin.
inline RackBolas bolasPool(std::size_t n) {
    RackBolas bolas;
    bolas.balls.assign(n, Bola());
    for (std::size_t i = 0; i < n; ++i) bolas.balls[i].number = static_cast<std::int32_t>(i);
    bolas.cueBallIndex = 0;
    return bolas;
}

template <class R>
class PartidaPool : public ::testing::Test {
protected:
    static constexpr double W = 1.27;   // 9 ft pool table, metres
    static constexpr double L = 2.54;

    void SetUp() override {
        carpeta.emplace(cuevora::test::sourceDir() / "bin");
        LocucionesReglas::instancia().instalarCargador(voz);
        std::srand(7);
        utiles_random::rulesGenerator().reseed(1);
    }
    void TearDown() override {
        LocucionesReglas::instancia().instalarCargador(nullptr);
        carpeta.reset();
    }

    /// Starts a game: side `saca` breaks, on a table of `troneras` pockets and the given size.
    void empezar(R& reglas, std::int32_t troneras = 6, std::int32_t saca = 0, double ancho = W, double largo = L) {
        bolas = bolasPool(static_cast<std::size_t>(reglas.numBolas));
        reglas.iniciarPartida(bolas, troneras, false, saca, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, ancho,
                              largo);
    }

    /// Plays one shot: `antes` may arrange the balls before it, the events' pocketed and
    /// off-table balls are applied, then the rule set judges it.
    void tirar(R& reglas, std::vector<EventoTurno> eventos, const std::function<void(RackBolas&)>& despues = {}) {
        RackBolas antesDelTiro = bolas;
        eventos.insert(eventos.begin(), tiros::golpe());
        for (const EventoTurno& e : eventos) {
            if (e.tipo() == EV_BOLA_EMBOCADA) {
                Bola& b = bolas.balls.at(static_cast<std::size_t>(e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola)));
                b.pocketed = true;
                b.pocketNumber = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
            } else if (e.tipo() == EV_BOLA_FUERAMESA) {
                bolas.balls.at(static_cast<std::size_t>(e.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola))).offTable =
                    true;
            }
        }
        if (despues) despues(bolas);
        reglas.procesarTiro(eventos, bolas, antesDelTiro, antesDelTiro);
    }

    /// Chooses the offered turn option of key `clave` and plays the option's turn (no events).
    void elegirOpcion(R& reglas, std::uint8_t clave) {
        bool hallada = false;
        for (OpcionTurno& o : reglas.opcionesTurnoActivas) {
            if (o.clave == clave) {
                o.elegida = 1;
                hallada = true;
            }
        }
        ASSERT_TRUE(hallada) << "option " << int(clave) << " not offered";
        RackBolas antes = bolas;
        reglas.procesarTiro({}, bolas, antes, antes);
    }

    /// Whether the turn option of key `clave` is offered.
    static bool ofrecida(const R& reglas, std::uint8_t clave) {
        for (const OpcionTurno& o : reglas.opcionesTurnoActivas)
            if (o.clave == clave) return true;
        return false;
    }

    /// Puts ball `i` at (x, y) on the table.
    void poner(std::size_t i, double x, double y) {
        Bola& b = bolas.balls.at(i);
        b.position = Vector3d(x, y, 0.0);
        b.pocketed = b.offTable = false;
        b.present = true;
    }
    /// Takes ball `i` off the table into a pocket.
    void quitar(std::size_t i) {
        Bola& b = bolas.balls.at(i);
        b.pocketed = true;
        b.position = Vector3d(1000.0, 1000.0, 1000.0);
    }

    /// The rule set's serialised state record.
    static ByteVector bytesEstado(const ReglasBillar::ReglasEstadoData& estado) {
        ByteVector out;
        estado.serialize(out);
        return out;
    }

    RackBolas bolas;
    std::optional<cuevora::test::WorkFolderScope> carpeta;
    std::shared_ptr<CargadorVozFalso> voz = std::make_shared<CargadorVozFalso>();
};
