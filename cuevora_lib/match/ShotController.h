// How the input controllers and the match screens act on the game in progress: aiming, the
// stroke, calls and ball placement. Implemented by the match manager; each operation checks
// that the client may act now.
#pragma once

class ShotController {
public:
    virtual ~ShotController() = default;

    /// A control changed; has no effect on the game.
    virtual void notificarCambio() = 0;

protected:
    ShotController() = default;
    ShotController(const ShotController&) = default;
    ShotController& operator=(const ShotController&) = default;
};
