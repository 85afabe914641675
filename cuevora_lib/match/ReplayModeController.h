// How the replay viewer and the controllers drive replay playback: a saved replay played as a
// session of its own, or the instant replay of the last shot during a live game. Implemented
// by the match manager.
#pragma once

class ReplayModeController {
public:
    virtual ~ReplayModeController() = default;

    /// True while the view shows a replay (the same answer as the game-state reader's).
    virtual bool esVistaReplay() const = 0;

protected:
    ReplayModeController() = default;
    ReplayModeController(const ReplayModeController&) = default;
    ReplayModeController& operator=(const ReplayModeController&) = default;
};
