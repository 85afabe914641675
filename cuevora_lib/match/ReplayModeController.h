// How the replay viewer and the controllers drive replay playback: a saved replay played as a
// session of its own, or the instant replay of the last shot during a live game. Implemented
// by the match manager.
#pragma once

#include <cstdint>

class ReplayCursor;

class ReplayModeController {
public:
    virtual ~ReplayModeController() = default;

    /// True while the view shows a replay (the same answer as the game-state reader's).
    virtual bool esVistaReplay() const = 0;
    /// The replay viewer is left: ends the viewing of a replay session; nothing in a live one.
    virtual void avanzarReplay() = 0;
    /// The cursor over the replay shown.
    virtual ReplayCursor& getCursorReplay() = 0;
    /// Starts (1, or -1 when none is shown: the live match's last shot) or stops (0, or -1
    /// while shown) the instant replay; whether it changed anything.
    virtual bool irATiro(std::int32_t tiro) = 0;

protected:
    ReplayModeController() = default;
    ReplayModeController(const ReplayModeController&) = default;
    ReplayModeController& operator=(const ReplayModeController&) = default;
};
