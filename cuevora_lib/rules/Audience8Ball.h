// The crowd of eight-ball. It gasps at a wrong first ball, the cue ball in a pocket and a ball
// off the table (the 8 most of all), applauds a called pot after a jump over a ball, gasps
// when a foul is called at the end of a turn, and applauds a break that pots balls, the more
// when the cue ball ends near the middle of the table.
#pragma once

#include <cstdint>
#include <memory>

#include "rules/AudienceBehaviour.h"
#include "rules/AudienceTurnStateJuego.h"

struct DatosBolasTurno;

class Audience8Ball : public AudienceBehaviour {
public:
    /// The eight-ball crowd's per-turn state (with a 16-bit value and a byte, both 0).
    class AudienceBehaviourTurnState8ball : public AudienceTurnStateJuego {};

    /// What the crowd reads of the eight-ball rule set beyond the rules interface: the open
    /// table and each player's group. The eight-ball rule set supplies it.
    class Estado8Ball {
    public:
        virtual ~Estado8Ball() = default;
        /// Whether the table is still open (no group chosen).
        virtual bool mesaAbierta() const = 0;
        /// The group of player `lado`: 0 balls 1 to 7, 1 balls 9 to 15.
        virtual std::int32_t grupoJugador(std::int32_t lado) const = 0;
    };

    /// Most applause for a break, and the speed and spin below which the balls count as at
    /// rest for it (m/s, rad/s).
    static constexpr std::int32_t MAX_NIVEL_SAQUE = 4;
    static constexpr double VELOCIDAD_REPOSO = 0.3;
    static constexpr double GIRO_REPOSO = 3.0;

    /// A crowd of `reglas` reading the eight-ball state `estado8` (both must outlive it).
    Audience8Ball(ReglasBillar* reglas, const Estado8Ball* estado8);
    /// A crowd of `reglas` reading the eight-ball state through `estado8`, which it keeps.
    Audience8Ball(ReglasBillar* reglas, std::unique_ptr<const Estado8Ball> estado8);
    ~Audience8Ball() override;

    /// First contacts, pots, balls off the table and jumps over balls.
    void reaccionar(const EventoTurno& evento) override;
    /// Resolves the ball-state event and observes its balls.
    void reaccionarDatos(const EventoTurno& evento) override;
    /// The end-of-turn surprise and the break applause.
    void observarBolas(const DatosBolasTurno& datos);

private:
    /// The level of the last applause when applause was raised in this turn, else 1.
    std::int32_t nivelSorpresa() const;

    AudienceBehaviourTurnState8ball estado8Ball;
    std::unique_ptr<const Estado8Ball> estado8Propio;
    const Estado8Ball* estado8;
};
