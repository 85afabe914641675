// The computer opponent of the carom games. It does not search: from wherever the cue ball
// lies it plays the same gentle stroke along +y.
#pragma once

#include <string>

#include "rules/AIPlayer.h"

class AIPlayerCarom3C : public AIPlayer {
public:
    /// Stroke speed, m/s.
    static constexpr double kVelocidad = 0.05;
    /// Aim direction, degrees (+y).
    static constexpr double kDireccion = 90.0;
    /// Cue elevation, degrees.
    static constexpr double kElevacion = 1.0;

    /// The opponent of the carom rules `reglas` (not owned; may be null); its player part as
    /// AIPlayer's.
    AIPlayerCarom3C(const std::string& nombre, const std::string& perfil, const ListaCatalogo<Porra>& porras,
                    const ListaCatalogo<Flecha>& flechas, ReglasBillar* reglas);

    /// The fixed stroke from the private cue ball's centre: 0.05 m/s along +y, no tip offset,
    /// 1 degree of elevation, flag 0.
    DatosApunteTiro elegirTiro() override;
};
