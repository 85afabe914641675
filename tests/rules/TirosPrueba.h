// Scripted shots for the rules tests: billiards events built by hand (contacts, cushions,
// pots, balls off the table, zone changes), a ball set numbered by index, and a match harness
// that starts a game of a rule set on a 9 ft table with the repository's own rules texts and
// plays shots: each shot's pots and balls off the table are applied to the balls (as the
// simulator leaves them) before the rule set judges the shot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CargadorVozFalso.h"
#include "foundation/EventoTurno.h"
#include "foundation/ProcessGenerators.h"
#include "physics/Bola.h"
#include "physics/DatosApunteTiro.h"
#include "physics/RackBolas.h"
#include "rules/LocucionesReglas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"
#include "support/TestSupport.h"

namespace tiros {

constexpr double kAncho = 1.27;  // 9 ft table, metres
constexpr double kLargo = 2.54;

inline EventoTurno golpe() { return EventoTurno(EV_GOLPE_TACO, 0); }

inline EventoTurno choque(std::int32_t a, std::int32_t b) {
    EventoTurno e(EV_CHOQUE_BOLAS, 0);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaA, a);
    e.escribir<std::int32_t>(EventoTurno::ChoqueBolas::bolaB, b);
    return e;
}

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

inline EventoTurno saltoSobre(std::int32_t arriba, std::int32_t abajo) {
    EventoTurno e(EV_BOLA_SOBRE_BOLA, 0);
    e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba, arriba);
    e.escribir<std::int32_t>(EventoTurno::BolaSobreBola::bolaAbajo, abajo);
    return e;
}

/// `n` standard balls numbered by index, on the table.
inline RackBolas juegoBolas(std::size_t n) {
    RackBolas bolas;
    bolas.balls.assign(n, Bola());
    for (std::size_t i = 0; i < n; ++i) bolas.balls[i].number = static_cast<std::int32_t>(i);
    bolas.cueBallIndex = 0;
    return bolas;
}

/// The rules texts of the repository, the fake voice loader and seeded generators.
class EntornoReglas : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta.emplace(cuevora::test::sourceDir() / "bin");
        LocucionesReglas::instancia().instalarCargador(voz);
        utiles_random::rulesGenerator().reseed(1);
    }
    void TearDown() override {
        LocucionesReglas::instancia().instalarCargador(nullptr);
        carpeta.reset();
    }

    std::optional<cuevora::test::WorkFolderScope> carpeta;
    std::shared_ptr<CargadorVozFalso> voz = std::make_shared<CargadorVozFalso>();
};

/// A game of rule set R on a ball set of `numBolas` balls.
template <class R>
class Partida {
public:
    template <class... Args>
    explicit Partida(std::size_t numBolas, Args&&... args)
        : reglas(std::forward<Args>(args)...), bolas(juegoBolas(numBolas)) {}

    /// Starts a game: side `saca` breaks (break mode 0 or 1), one game per set unless told.
    void empezar(std::int32_t saca = 0, std::int32_t juegosPorSet = 1) {
        reglas.iniciarPartida(bolas, 6, false, saca, {0, 0}, {0.0f, 0.0f}, juegosPorSet, 0, true, nullptr, {},
                              kAncho, kLargo);
    }

    /// Plays one shot: `mover` (when given) moves the balls to where the shot leaves them, the
    /// pots and balls off the table of `eventos` are applied to the balls, then the rule set
    /// judges the shot (a cue strike is put in front).
    void jugar(std::vector<EventoTurno> eventos, const std::function<void(RackBolas&)>& mover = {}) {
        const RackBolas antes = bolas;
        if (mover) mover(bolas);
        for (const EventoTurno& e : eventos) {
            if (e.tipo() == EV_BOLA_EMBOCADA) {
                Bola& b = bolas.balls.at(static_cast<std::size_t>(e.leer<std::int32_t>(16)));
                b.pocketed = true;
                b.position = Vector3d(5.0, 5.0, -0.3);
            } else if (e.tipo() == EV_BOLA_FUERAMESA) {
                Bola& b = bolas.balls.at(static_cast<std::size_t>(e.leer<std::int32_t>(16)));
                b.offTable = true;
                b.position = Vector3d(5.0, 5.0, -1.0);
            }
        }
        eventos.insert(eventos.begin(), golpe());
        reglas.procesarTiro(eventos, bolas, antes, antes);
    }

    /// Chooses the offered turn option `clave` (as the player's pick does).
    void elegir(std::uint8_t clave) {
        for (OpcionTurno& o : reglas.opcionesTurnoActivas)
            if (o.clave == clave) {
                ASSERT_TRUE(reglas.procesarComando(o.numero - 1, true));
                o.elegida = 1;
                return;
            }
        FAIL() << "turn option " << int(clave) << " not offered";
    }

    /// Whether turn option `clave` is offered for the coming shot.
    bool ofrecida(std::uint8_t clave) const {
        for (const OpcionTurno& o : reglas.opcionesTurnoActivas)
            if (o.clave == clave) return true;
        return false;
    }

    /// Sets the value of option `clave`.
    void opcion(const std::string& clave, std::int32_t valor) {
        reglas.valoresOpciones[static_cast<std::size_t>(reglas.buscarOpcion(clave))] = valor;
    }

    ReglasBillar::ReglasEstadoData& estado() { return *reglas.estado; }
    std::int32_t jugador() { return reglas.estado->jugador; }
    RegistroJugador& registro(std::size_t lado) { return reglas.estado->resultado.registros.at(lado); }
    Bola& bola(std::size_t i) { return bolas.balls.at(i); }

    R reglas;
    RackBolas bolas;
};

}  // namespace tiros

#include "rules/DibujanteReglas.h"

namespace tiros {

/// A drawing interface that records the batches of triangles the rules draw; installed for
/// its lifetime.
class DibujanteGrabador : public DibujanteReglas {
public:
    DibujanteGrabador() { ReglasBillar::setDibujante(this); }
    ~DibujanteGrabador() override { ReglasBillar::setDibujante(nullptr); }
    void estadoMarcas(const Color*) override {}
    void triangulos(const std::vector<Vector3d>& v) override { lotes.push_back(v); }
    void quadTexturizado(const std::array<Vector3d, 4>&, const std::array<std::array<float, 2>, 4>&) override {}
    void drawArrow(const Color*, const Color*, float, float, float, float, float, float, float) override {}
    float altoPantalla() const override { return 768.0f; }

    /// Batches of 6 vertices (lines) and of 108 (discs, whose first vertex is the centre).
    std::vector<std::vector<Vector3d>> lineas() const { return de(6); }
    std::vector<std::vector<Vector3d>> discos() const { return de(108); }

    std::vector<std::vector<Vector3d>> lotes;

private:
    std::vector<std::vector<Vector3d>> de(std::size_t n) const {
        std::vector<std::vector<Vector3d>> r;
        for (const auto& l : lotes)
            if (l.size() == n) r.push_back(l);
        return r;
    }
};

}  // namespace tiros
