// Scripted pool shots for the tests of the pool rule sets: the shipped rules texts ("..\lang"
// of the repository), the fake voice loader, seeded generators, a 9 ft table and a set of
// sixteen standard balls; shots are lists of billiards events built by hand, played through
// procesarTiro with the ball set updated as the simulator would leave it (pocketed balls
// pocketed, balls off the table off it).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "CargadorVozFalso.h"
#include "ReglasPrueba.h"
#include "foundation/EventoTurno.h"
#include "foundation/ProcessGenerators.h"
#include "physics/RackBolas.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "support/TestSupport.h"

namespace tiros {

/// Playing area of a 9 ft pool table, metres.
constexpr double W = 1.27;
constexpr double L = 2.54;

inline EventoTurno golpe() { return EventoTurno(EV_GOLPE_TACO, 0); }

inline EventoTurno choque(std::int32_t a, std::int32_t b) {
    EventoTurno e(EV_CHOQUE_BOLAS, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b);
    return e;
}

inline EventoTurno banda(std::int32_t b) {
    EventoTurno e(EV_CHOQUE_BANDA, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBanda::bola, b);
    return e;
}

inline EventoTurno embocada(std::int32_t b, std::int32_t tronera) {
    EventoTurno e(EV_BOLA_EMBOCADA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::bola, b);
    e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, tronera);
    return e;
}

inline EventoTurno fuera(std::int32_t b) {
    EventoTurno e(EV_BOLA_FUERAMESA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaFueraMesa::bola, b);
    return e;
}

/// Events of `n` object balls (from `desde` on) reaching a cushion.
inline std::vector<EventoTurno> bandas(std::int32_t desde, std::int32_t n) {
    std::vector<EventoTurno> v;
    for (std::int32_t i = 0; i < n; ++i) v.push_back(banda(desde + i));
    return v;
}

/// Concatenates event lists.
inline std::vector<EventoTurno> unir(std::initializer_list<std::vector<EventoTurno>> partes) {
    std::vector<EventoTurno> todos;
    for (const auto& p : partes) todos.insert(todos.end(), p.begin(), p.end());
    return todos;
}

/// The rules texts of the repository, the fake voice loader and seeded generators.
class InstalacionPool : public ::testing::Test {
protected:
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

    /// Starts a game of `reglas` on the 9 ft table, side 0 breaking, no announcement.
    void empezar(ReglasBillar& reglas) {
        reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, W, L);
    }

    /// Plays one shot: marks the pocketed and off-table balls in the set as the simulator
    /// would, then has `reglas` judge the events.
    void jugar(ReglasBillar& reglas, const std::vector<EventoTurno>& eventos) {
        antes = bolas;
        for (const EventoTurno& e : eventos) {
            if (e.tipo() == EV_BOLA_EMBOCADA) {
                const auto b = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
                if (b >= 0 && b < static_cast<std::int32_t>(bolas.balls.size())) {
                    bolas.balls[static_cast<std::size_t>(b)].pocketed = true;
                    bolas.balls[static_cast<std::size_t>(b)].position = Vector3d(1000.0, 1000.0, 1000.0);
                }
            } else if (e.tipo() == EV_BOLA_FUERAMESA) {
                const auto b = e.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola);
                if (b >= 0 && b < static_cast<std::int32_t>(bolas.balls.size())) {
                    bolas.balls[static_cast<std::size_t>(b)].offTable = true;
                    bolas.balls[static_cast<std::size_t>(b)].position = Vector3d(1000.0, 1000.0, 1000.0);
                }
            }
        }
        reglas.procesarTiro(eventos, bolas, antes, antes);
    }

    /// Whether turn option `clave` is offered for the coming shot.
    static bool ofrecida(const ReglasBillar& reglas, std::uint8_t clave) {
        for (const OpcionTurno& o : reglas.opcionesTurnoActivas)
            if (o.clave == clave) return true;
        return false;
    }

    /// Chooses the offered turn option `clave`.
    static void elegir(ReglasBillar& reglas, std::uint8_t clave) {
        for (OpcionTurno& o : reglas.opcionesTurnoActivas)
            if (o.clave == clave) o.elegida = 1;
    }

    /// Puts ball `n` on the table at (x, y).
    void poner(std::int32_t n, double x, double y) {
        Bola& b = bolas.balls[static_cast<std::size_t>(n)];
        b.pocketed = b.offTable = false;
        b.position = Vector3d(x, y, 0.0);
    }

    /// Takes ball `n` off the table (pocketed in an earlier shot).
    void quitar(std::int32_t n) {
        Bola& b = bolas.balls[static_cast<std::size_t>(n)];
        b.pocketed = true;
        b.position = Vector3d(1000.0, 1000.0, 1000.0);
    }

    /// The smallest gap between ball `n` and any other ball on the table (negative: they
    /// overlap), metres.
    double holgura(std::int32_t n) const {
        const Bola& b = bolas.balls[static_cast<std::size_t>(n)];
        double menor = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            const Bola& otra = bolas.balls[i];
            if (static_cast<std::int32_t>(i) == n || !otra.estaEnJuego()) continue;
            menor = std::min(menor, (otra.position - b.position).length() - b.radius - otra.radius);
        }
        return menor;
    }

    std::optional<cuevora::test::WorkFolderScope> carpeta;
    std::shared_ptr<CargadorVozFalso> voz = std::make_shared<CargadorVozFalso>();
    RackBolas bolas = juegoDeBolas(16);
    RackBolas antes;
};

}  // namespace tiros
