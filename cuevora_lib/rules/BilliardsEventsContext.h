// What the snooker rules publish after every judged shot: the shot's events and the three ball
// sets it was judged on (after the shot, at the stroke, after the previous shot), shared with
// every subscriber of the snooker event emitter.
#pragma once

#include <vector>

#include "foundation/EventoTurno.h"
#include "physics/RackBolas.h"

struct BilliardsEventsContext {
    std::vector<EventoTurno> eventos;  ///< the shot's events, in time order
    RackBolas bolas;                   ///< the balls after the shot
    RackBolas bolasAlGolpe;            ///< the balls at the stroke
    RackBolas bolasAntes;              ///< the balls after the previous shot
};
