// The match's game-system events, carried by the typed emitter that every match is: the
// computer player's planning started and done. The match manager answers both with an empty
// task for the Graphics thread, so that the view notices the change on its next pass.
#pragma once

#include <cstdint>

namespace billiardsGame::eventsSystem {

enum class Event : std::int32_t {
    EVENTO_PLANIFICACION_INICIADA = 0,  ///< the computer player began planning its shot
    EVENTO_PLANIFICACION_HECHA = 1,     ///< the computer player's planning is done
};

}  // namespace billiardsGame::eventsSystem
