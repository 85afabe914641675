// Nine-ball: balls 1 to 9 racked in a diamond with the 1 at the apex and the 9 in the centre;
// the 9 wins whenever it drops legally, also early on a combination, and by default on the
// break. The rack may be placed with a template (marks on the cloth, the break from the
// template). The rules the game shares with ten-ball live in ReglasRotationGeneral.
#pragma once

#include <string>
#include <vector>

#include "rules/ReglasRotationGeneral.h"

class Reglas9Ball : public ReglasRotationGeneral {
public:
    /// Balls of the set, the cue ball included.
    static constexpr std::int32_t TAMANO_RACK = 10;
    /// The money ball.
    static constexpr std::int32_t BOLA_DINERO = 9;
    /// The rack cluster solver the nine-ball rack hands the break contact to.
    static constexpr std::uint8_t ID_SOLVER_RACK = 1;

    /// Nine-ball under the display name `nombre` (the rules catalogue passes "9 Ball").
    explicit Reglas9Ball(const std::string& nombre = "9 Ball");

    /// "1_SPOT", "9_SPOT", then the rotation options; the money ball wins on the break and the
    /// three-ball break rule applies by default, "9_SPOT" is on.
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override;
    /// On the break with "RACKING_WITH_TEMPLATE": true, and `punto` receives the rack point.
    bool saqueConPlantilla(Vector3d& punto, double radio, double largo) override;
    /// True: a computer-controlled user of an online match plays as this game's opponent.
    bool flagReglasB() override;
    /// The nine-ball diamond at the foot spot (a template rack with "RACKING_WITH_TEMPLATE"),
    /// the cue ball in hand behind the head string or in the break box.
    void colocarBolas(RackBolas& bolas) override;
    /// The foot spot; with "9_SPOT" two rack rows towards the head, so that the 9 lies on it.
    Vector3d getPuntoRack(double radio, double largo) const override;
    /// True: the 9 wins on a combination.
    bool bolaDineroPorCombinacion() const override;
    /// The nine-ball computer opponent (AIPlayer9Ball) playing for these rules.
    AIPlayer* crearJugadorIA(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                             const ListaCatalogo<Flecha>& flechas) override;

    /// The option list of the game (the constructor hands it to the rule base).
    static std::vector<OpcionReglaBillar> descriptores();

protected:
    bool rackConPlantilla() const override;
};
