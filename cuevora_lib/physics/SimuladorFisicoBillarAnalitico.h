// The event-driven motion stepper: a fast, approximate predictor of ball motion for the
// computer opponents. Every ball follows closed-form paths on a flat rectangular table
// (constant deceleration while sliding and rolling) and the stepper jumps from one event to
// the next: a ball that starts rolling or stops, the cue ball meeting another ball (the root
// of a quartic), a ball meeting one of the four straight cushion lines (the root of a
// quadratic). Each event is resolved with the shot simulator's own responses. It leaves out
// pockets, jaws, the cushions' real shape, contacts between two object balls (they pass
// through each other) and flight beyond a straight line.
//
// It works on a ball set that its caller owns (a copy) and holds nothing between runs but its
// four fields; one stepper per thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/EventoTurno.h"
#include "foundation/Vector3d.h"
#include "physics/ContactoMesa.h"
#include "physics/MovimientoAnalitico.h"

class Bola;
class Mesa;
class RackBolas;

/// The next event of a run, as the stepper found it and as its observer sees it.
struct EventoFisicas {
    /// Kinds of event.
    enum Tipo : std::int32_t {
        CAMBIO_MOVIMIENTO = 0,  ///< a ball starts rolling or stops
        BANDA = 1,              ///< a ball meets a cushion line
        CHOQUE_BOLAS = 2,       ///< the cue ball meets another ball
        AVISO_CHOQUE = 3,       ///< notice to the observer before a ball-ball contact is resolved
    };

    std::int32_t tipo = CAMBIO_MOVIMIENTO;  ///< the kind (Tipo)
    double tiempo = 0.0;                    ///< seconds from the current instant of the run
    std::int32_t bola1 = -1;                ///< index in the ball set of the (first) ball
    std::int32_t bola2 = -1;                ///< index of the second ball (ball-ball contacts)
    Vector3d normal;                        ///< the cushion's inward normal (cushion events)
    std::int32_t banda = 0;                 ///< 2 for the cushions across y, 1 for those across x
    std::array<Vector3d, 3> esquinas{};     ///< three corners of the cushion face, metres
};

class SimuladorFisicoBillarAnalitico {
public:
    /// Called with the stepper and each resolved event (and the notice before a ball-ball
    /// contact); false ends the run.
    using Observador = std::function<bool(SimuladorFisicoBillarAnalitico&, const EventoFisicas&)>;

    /// The longest run, seconds: in effect until every ball rests.
    static constexpr double kTiempoHastaReposo = 10000.0;

    SimuladorFisicoBillarAnalitico() = default;
    /// A stepper over the ball set `bolas` on the table `mesa` (neither owned).
    SimuladorFisicoBillarAnalitico(RackBolas* bolas, const Mesa* mesa) : bolas(bolas), mesa(mesa) {}

    /// Moves the balls `tiempo` seconds event by event, appending the ball-ball contacts to
    /// `eventos` (emptied first) when given.
    void avanzar(double tiempo, std::vector<EventoTurno>* eventos);
    /// Moves the balls until every one rests or `observador` (when given) answers false;
    /// appends the ball-ball contacts to `eventos` (emptied first) when given. Returns false when
    /// the observer stopped the run. std::bad_function_call when the observer is empty.
    bool simularHastaReposo(const Observador* observador, std::vector<EventoTurno>* eventos);
    /// The run itself for up to `tiempo` seconds; `terminado` tells whether no ball moves any
    /// more. Returns false when the observer stopped it. Throws std::runtime_error when the
    /// stepper has no ball set or table, or the table has no physics loaded or no cloth.
    bool pasoEventos(double tiempo, bool& terminado);

    /// The cloth's coefficients as the closed-form motion uses them now.
    FriccionAnalitica friccion() const;

    std::vector<EventoTurno>* eventos = nullptr;  ///< where ball-ball contacts go, or null
    const Observador* observador = nullptr;        ///< the run's observer, or null
    RackBolas* bolas = nullptr;                    ///< the ball set moved (not owned)
    const Mesa* mesa = nullptr;                    ///< the table: playing area, cushions, cloth

private:
    // The four cushion lines of the table, as contacts ready for the cushion response.
    struct Bandas {
        std::array<ContactoMesa, 4> contactos;
        std::array<EventoFisicas, 4> eventos;
    };

    void comprobarPreparado() const;
    void prepararBandas(Bandas& bandas) const;
    void buscarCambiosMovimiento(const FriccionAnalitica& f, EventoFisicas& evento, bool& hay) const;
    void buscarChoquesBlanca(const FriccionAnalitica& f, EventoFisicas& evento, bool& hay) const;
    void buscarBandas(const FriccionAnalitica& f, const Bandas& bandas, EventoFisicas& evento, bool& hay) const;
    void avanzarTodas(const FriccionAnalitica& f, double t);
    void anotarChoque(const Bola& a, const Bola& b);
};

/// True when some ball of the stepper's set that is neither pocketed nor off the table has a
/// velocity or spin component that is not zero (NaN counts as moving).
bool hayBolaEnMovimiento(const SimuladorFisicoBillarAnalitico& stepper);

/// Moves one ball `t` seconds along its closed-form path on the stepper's cloth.
void avanzarBolaAnalitica(const SimuladorFisicoBillarAnalitico& stepper, double t, Bola& bola);
