// Steps that several pool rule sets share with eight-ball and straight pool: the eight-ball
// table marks, the eight-ball end of a game, the cue ball in hand behind the head string for
// the break, and the player record with its pocketed balls and fouls cleared. One copy here,
// called by every rule set that plays them.
#pragma once

#include "players/RegistroJugador.h"

class RackBolas;
class ReglasBillar;

class PasosReglasPool {
public:
    PasosReglasPool() = delete;

    /// The eight-ball marks: the head string from (-W/2, -L/4) to (W/2, -L/4) and the long
    /// string from the foot cushion (0, L/2) to the foot spot (0, L/4).
    static void dibujarMarcas8Ball(ReglasBillar& reglas);

    /// The eight-ball end of a game: the side to shoot wins; its break-and-run flag is 1 when
    /// it won by pocketing the money ball in its only visit, else 0.
    static void finalizarJuego8Ball(ReglasBillar& reglas);

    /// The straight-pool break: the set's cue ball in hand behind the head string.
    static void prepararSaqueCocina(ReglasBillar& reglas, RackBolas& bolas);

    /// A copy of `registro` with its pocketed balls and fouls set to 0.
    static RegistroJugador registroBolasYFaltasACero(const RegistroJugador& registro);
};
