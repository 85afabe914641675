// A match harness for the rules tests that starts a game of a rule set on a 9 ft table and
// plays shots: each shot's pots and balls off the table are applied to the balls (as the
// simulator leaves them) before the rule set judges the shot; and a drawing interface that
// records what the rules draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EntornoReglas.h"
#include "foundation/EventoTurno.h"
#include "physics/Bola.h"
#include "physics/DatosApunteTiro.h"
#include "physics/RackBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

namespace tiros {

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
                              W, L);
    }

    /// Plays one shot: `mover` (when given) moves the balls to where the shot leaves them, the
    /// pots and balls off the table of `eventos` are applied to the balls, then the rule set
    /// judges the shot (a cue strike is put in front).
    void jugar(std::vector<EventoTurno> eventos, const std::function<void(RackBolas&)>& mover = {}) {
        const RackBolas antes = bolas;
        if (mover) mover(bolas);
        aplicarSalidas(eventos, bolas);
        eventos.insert(eventos.begin(), golpe());
        reglas.procesarTiro(eventos, bolas, antes, antes);
    }

    /// Chooses the offered turn option `clave` (as the player's pick does).
    void elegir(std::uint8_t clave) {
        OpcionTurno* o = opcionOfrecida(reglas, clave);
        ASSERT_NE(o, nullptr) << "turn option " << int(clave) << " not offered";
        ASSERT_TRUE(reglas.procesarComando(o->numero - 1, true));
        o->elegida = 1;
    }

    /// Whether turn option `clave` is offered for the coming shot.
    bool ofrecida(std::uint8_t clave) const { return tiros::ofrecida(reglas, clave); }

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
