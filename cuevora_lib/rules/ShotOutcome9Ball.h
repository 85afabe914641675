// How one trial shot of the nine-ball computer opponent came out, as read from its events:
// whether the ball on dropped (and in the pocket ranked first for it), whether the cue ball or
// other balls were pocketed, whether the cue ball touched a wrong ball, and how good the next
// shot would be. Seven items, each with up to three values and a flag.
#pragma once

#include <cstdint>

struct ShotOutcome9Ball {
    /// One reading: values and a flag.
    struct Item {
        float valores[3] = {0.0f, 0.0f, 0.0f};  ///< the item's values
        std::int32_t bandera = 0;               ///< the item's flag (0 clear)
    };

    Item bolaNoEmbocada{{}, 1};      ///< set: the ball on was not pocketed
    Item troneraNoPrimera{{}, 1};    ///< set: the ball on did not drop into its first-ranked pocket
    Item otrasEmbocadas{{}, 0};      ///< set: another object ball was pocketed; value 0 counts them
    Item blancaEmbocada{{}, 0};      ///< set: the cue ball was pocketed
    Item sinSiguienteTiro{{}, 1};    ///< set: no next shot rated; values 0 and 1: angle value w, distance value p
    Item siguienteOculta{{}, 1};     ///< set: the next ball on cannot be hit directly
    Item contactosFalta{{}, 0};      ///< set: the cue ball touched a ball other than the ball on; value 0 counts them
};
