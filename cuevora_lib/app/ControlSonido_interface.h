// What the view asks of the game's sound controller each frame. The controller is a billiards
// event listener: events queue on it as they fall due, and the frame step drains the queue and
// plays each event. Some event kinds would stack into noise when many arrive within a few
// milliseconds (a rack breaking, balls bouncing), so each of six kinds has a rate limiter: the
// controller plays such an event only while its limiter allows, and then closes it; the frame
// step opens it again once enough time has passed (reabrirLimitadores).
#pragma once

#include <cstdint>

#include "foundation/EscuchaEventosBillar.h"

class EventoTurno;
class SoundSystem_interface;

/// One rate limiter: when its kind last played, and whether it may play now.
struct LimitadorSonido {
    std::uint32_t ultimo = 0;  ///< frame time of the last sound of the kind, ms
    bool permitido = true;
};

/// The six limiters, by the billiards event kinds they guard.
struct LimitadoresSonido {
    LimitadorSonido choqueOEmbocada;  ///< types 0 and 2: ball contact, pocketed ball
    LimitadorSonido boteSuperficie;   ///< type 27: a bounce on a flat table element
    LimitadorSonido boteTapete;       ///< type 4: a bounce on the cloth
    LimitadorSonido banda;            ///< type 1: cushion
    LimitadorSonido golpeTaco;        ///< type 5: cue strike
    LimitadorSonido choqueFuerte;     ///< type 0 with a second parameter above 1
};

/// Opens each limiter whose gap has passed at frame time `t` (ms), comparing by unsigned
/// difference so that a last time ahead of `t` (the clock wrapped) opens it too. Never closes one.
void reabrirLimitadores(LimitadoresSonido& limitadores, std::uint32_t t);

class ControlSonido_interface : public EscuchaEventosBillar {
public:
    /// Plays the sound of one queued event at frame time `t` (ms) on `motor`, consulting and
    /// closing its limiter first.
    virtual void playEventSound(const EventoTurno& evento, std::uint32_t t, SoundSystem_interface& motor) = 0;

    /// The controller's limiters; the frame step reopens them.
    LimitadoresSonido limitadores;
};
