// The match manager as the rest of the program first meets it: it hands out its three faces,
// the shot controls, the replay controls and the game-state reader.
#pragma once

class GameStateReader;
class ReplayModeController;
class ShotController;

class BilliardsGameManager {
public:
    virtual ~BilliardsGameManager() = default;

    /// This manager seen as the shot controls.
    virtual ShotController* getShotController() = 0;
    /// This manager seen as the replay controls.
    virtual ReplayModeController* getReplayModeController() = 0;
    /// This manager seen as the game-state reader.
    virtual GameStateReader* getGameStateReader() = 0;

protected:
    BilliardsGameManager() = default;
    BilliardsGameManager(const BilliardsGameManager&) = default;
    BilliardsGameManager& operator=(const BilliardsGameManager&) = default;
};
