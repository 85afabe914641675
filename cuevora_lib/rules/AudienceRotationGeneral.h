// The crowd of the rotation games (nine-ball, ten-ball). It follows the turns like every
// crowd and keeps a copy of the balls, but raises no reactions.
#pragma once

#include "physics/RackBolas.h"
#include "rules/AudienceBehaviour.h"
#include "rules/AudienceTurnStateJuego.h"

class AudienceRotationGeneral : public AudienceBehaviour {
public:
    /// The rotation crowd's per-turn state.
    class AudienceBehaviourTurnStateRotationGeneral : public AudienceTurnStateJuego {};

    /// A crowd of `reglas` with no events, a reset turn state and no ball copy.
    explicit AudienceRotationGeneral(ReglasBillar* reglas);
    ~AudienceRotationGeneral() override;

    /// Whether the ball copy holds the balls of the current shot (never, in these games).
    bool getBolasCopiadas() const { return bolasCopiadas; }

private:
    AudienceBehaviourTurnStateRotationGeneral estadoRotacion;
    RackBolas bolas;
    bool bolasCopiadas = false;
};
