// The crowd of the snooker games. It keeps the positions of the balls at the start of each
// shot, applauds a pot of the kind of ball that was on (a red when a red was called, a colour
// of the called value) the more the longer the pot, and gasps when the cue ball goes in,
// after which nothing more is applauded in that shot.
#pragma once

#include <cstdint>

#include "physics/RackBolas.h"
#include "rules/AudienceBehaviour.h"
#include "rules/AudienceTurnStateJuego.h"

struct DatosBolasTurno;

class AudienceSnooker : public AudienceBehaviour {
public:
    /// The snooker crowd's per-turn state.
    class AudienceBehaviourTurnStateSnooker : public AudienceTurnStateJuego {};

    /// A crowd of `reglas` (a snooker rule set; its called ball decides what is applauded)
    /// with no events, a reset turn state and no ball copy.
    explicit AudienceSnooker(ReglasBillar* reglas);
    ~AudienceSnooker() override;

    /// A cue strike forgets the copied positions; a pot draws surprise (the cue ball) or
    /// applause (a ball of the called ball's kind).
    void reaccionar(const EventoTurno& evento) override;
    /// Resolves the ball-state event and observes its balls.
    void reaccionarDatos(const EventoTurno& evento) override;
    /// Copies the ball set at the first ball-state event after the cue strike.
    void observarBolas(const DatosBolasTurno& datos);

    /// Kind of ball number `b`: 0 the cue ball, 1 a red (1 to 15), the value 2 to 7 of a
    /// colour (16 to 21); -1 for any other number.
    static std::int32_t categoria(std::int32_t b);
    /// Applause level of a pot from `distancia` metres: (d - 1.5) * 4 / 1.5 + 1, cut towards
    /// zero (1 from 1.5 m, 3 from 2.25 m, 5 from 3 m; 0 or less below 1.125 m).
    static std::int32_t nivelAplauso(double distancia);

    /// The balls as the current shot began (valid while getBolasCopiadas).
    const RackBolas& getBolas() const { return bolas; }
    bool getBolasCopiadas() const { return bolasCopiadas; }

private:
    AudienceBehaviourTurnStateSnooker estadoSnooker;
    RackBolas bolas;
    bool bolasCopiadas = false;
};
