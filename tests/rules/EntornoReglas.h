// Shared helpers of the rules tests: billiards events built by hand as the simulator writes
// them, ball sets numbered by index, the outcome of a scripted shot applied to the balls, ball
// placement and gap helpers, lookup of turn options, and the fixtures that install the
// repository's rules texts (or a scratch installation), the fake voice loader and seeded
// generators for each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "CargadorVozFalso.h"
#include "foundation/EventoTurno.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "support/JuegoBolas.h"
#include "support/TestSupport.h"

namespace tiros {

/// Playing area of a 9 ft pool table, metres.
constexpr double W = 1.27;
constexpr double L = 2.54;
/// sin 60 degrees: the row spacing of a rack is 2 r of it.
constexpr double kSeno60 = 0.8660254037844386;

// ---- events as the simulator writes them -------------------------------------------------------

/// The cue strike; the cue ball leaves with velocity `v` (m/s).
inline EventoTurno golpe(const Vector3d& v = Vector3d(0.0, 2.0, 0.0)) {
    EventoTurno e(EV_GOLPE_TACO, 0);
    const std::size_t o = EventoTurno::GolpeTaco::velocidadBola;
    e.escribir<double>(o, v.x);
    e.escribir<double>(o + 8, v.y);
    e.escribir<double>(o + 16, v.z);
    return e;
}

inline EventoTurno choque(std::int32_t a, std::int32_t b) {
    EventoTurno e(EV_CHOQUE_BOLAS, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b);
    return e;
}

/// Ball `bola` reaching cushion `numero`.
inline EventoTurno banda(std::int32_t bola, std::int32_t numero = 1) {
    EventoTurno e(EV_CHOQUE_BANDA, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBanda::bola, bola);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBanda::banda, numero);
    return e;
}

inline EventoTurno embocada(std::int32_t bola, std::int32_t tronera = 1) {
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

/// A ball crossing from grid row `filaAntes` to `filaDespues` (rows 0 to 3 lie behind the
/// head string).
inline EventoTurno cambioZona(std::int32_t indice, std::int32_t filaAntes, std::int32_t filaDespues) {
    EventoTurno e(EV_CAMBIO_ZONA, 0);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::filaAntes, filaAntes);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::filaDespues, filaDespues);
    e.escribir<std::int32_t>(EventoTurno::CambioZona::indiceBola, indice);
    return e;
}

/// Ball `arriba` jumping over ball `abajo`.
inline EventoTurno saltoSobre(std::int32_t arriba, std::int32_t abajo) {
    EventoTurno e(EV_BOLA_SOBRE_BOLA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba, arriba);
    e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaAbajo, abajo);
    return e;
}

/// The shot clock running out.
inline EventoTurno tiempoAgotado() { return EventoTurno(ReglasBillar::EV_TIEMPO_AGOTADO, 0); }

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

// ---- balls -------------------------------------------------------------------------------------

/// Ball sets numbered by index, ball 0 the cue ball.
using cuevora::test::juegoBolas;

/// Where a ball pocketed or driven off the table is kept, far from the cloth.
inline const Vector3d kFueraDeMesa(1000.0, 1000.0, 1000.0);

/// Applies a shot's outcome to the balls as the simulator leaves them: balls of the pocket
/// events pocketed (in their pocket), balls of the off-table events off the table, both moved
/// off the cloth. Events naming no ball of the set are left to the rule set.
inline void aplicarSalidas(const std::vector<EventoTurno>& eventos, RackBolas& bolas) {
    for (const EventoTurno& e : eventos) {
        if (e.tipo() != EV_BOLA_EMBOCADA && e.tipo() != EV_BOLA_FUERAMESA) continue;
        const auto n = e.leer<std::int32_t>(e.tipo() == EV_BOLA_EMBOCADA ? EventoTurno::BolaEmbocada::bola
                                                                          : EventoTurno::BolaFueraMesa::bola);
        if (n < 0 || static_cast<std::size_t>(n) >= bolas.balls.size()) continue;
        Bola& b = bolas.balls[static_cast<std::size_t>(n)];
        if (e.tipo() == EV_BOLA_EMBOCADA) {
            b.pocketed = true;
            b.pocketNumber = e.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
        } else {
            b.offTable = true;
        }
        b.position = kFueraDeMesa;
    }
}

// ---- turn options ------------------------------------------------------------------------------

/// The offered turn option of key `clave` of `reglas` (a rule set, const or not), or null.
template <class Reglas>
auto* opcionOfrecida(Reglas& reglas, std::uint8_t clave) {
    decltype(&reglas.opcionesTurnoActivas.front()) hallada = nullptr;
    for (auto& o : reglas.opcionesTurnoActivas)
        if (o.clave == clave) return &o;
    return hallada;
}

/// Whether turn option `clave` is offered for the coming shot.
inline bool ofrecida(const ReglasBillar& reglas, std::uint8_t clave) { return opcionOfrecida(reglas, clave) != nullptr; }

// ---- fixtures ----------------------------------------------------------------------------------

/// The rules texts of the repository, the fake voice loader and seeded generators; all undone
/// after each test.
class EntornoReglas : public ::testing::Test {
protected:
    void SetUp() override { instalar(cuevora::test::contentDir() / "bin"); }
    void TearDown() override {
        LocucionesReglas::instancia().instalarCargador(nullptr);
        carpeta.reset();
    }

    /// Points the work folder at the program folder `programa`, installs the fake voice loader
    /// and seeds the C generator and the rules generator.
    void instalar(const std::filesystem::path& programa) {
        carpeta.emplace(programa);
        LocucionesReglas::instancia().instalarCargador(voz);
        std::srand(7);
        utiles_random::rulesGenerator().reseed(1);
    }

    std::optional<cuevora::test::WorkFolderScope> carpeta;
    std::shared_ptr<CargadorVozFalso> voz = std::make_shared<CargadorVozFalso>();
};

/// A ball set on a pool table, with the repository's rules texts installed.
class MesaPool : public EntornoReglas {
protected:
    /// Puts ball `i` on the table at (x, y).
    void poner(std::size_t i, double x, double y) {
        Bola& b = bolas.balls.at(i);
        b.position = Vector3d(x, y, 0.0);
        b.pocketed = b.offTable = false;
        b.present = true;
    }

    /// Takes ball `i` off the table into a pocket (pocketed in an earlier shot).
    void quitar(std::size_t i) {
        Bola& b = bolas.balls.at(i);
        b.pocketed = true;
        b.position = kFueraDeMesa;
    }

    /// The smallest gap between ball `n` and any other ball on the table (negative: they
    /// overlap), metres.
    double holgura(std::size_t n) const {
        const Bola& b = bolas.balls.at(n);
        double menor = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            const Bola& otra = bolas.balls[i];
            if (i == n || !otra.estaEnJuego()) continue;
            menor = std::min(menor, (otra.position - b.position).length() - b.radius - otra.radius);
        }
        return menor;
    }

    RackBolas bolas;
};

}  // namespace tiros
