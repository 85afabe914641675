// Ten-ball: balls 1 to 10 racked in a triangle with the 1 at the apex and the 10 in the
// middle of the third row; shots are called by default, and the 10 pocketed early goes back
// to the foot spot unless "MONEY_BALL_COMBINATION" lets it win. The rules the game shares
// with nine-ball live in ReglasRotationGeneral.
#pragma once

#include <string>
#include <vector>

#include "rules/ReglasRotationGeneral.h"

class Reglas10Ball : public ReglasRotationGeneral {
public:
    /// Balls of the set, the cue ball included.
    static constexpr std::int32_t TAMANO_RACK = 11;
    /// The money ball.
    static constexpr std::int32_t BOLA_DINERO = 10;

    /// Ten-ball ("10 Ball").
    Reglas10Ball();

    /// "MONEY_BALL_COMBINATION", then the rotation options; calls on by default, the two
    /// racking options not offered.
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override;
    /// The ten balls in the triangle at the foot spot (the 1 at the apex, the 10 in the middle
    /// of the third row, the others shuffled), the cue ball in hand at the head spot.
    void colocarBolas(RackBolas& bolas) override;
    /// The value of "MONEY_BALL_COMBINATION".
    bool bolaDineroPorCombinacion() const override;

    /// The option list of the game (the constructor hands it to the rule base).
    static std::vector<OpcionReglaBillar> descriptores();
};
