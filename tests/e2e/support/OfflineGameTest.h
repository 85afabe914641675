// The offline program's screens as a player meets them in its 1280 x 720 window (the size a
// fresh home's settings give it): where their buttons lie, how each screen is told from the
// others by its colours, and the steps a player takes through them - the main menu, a new player
// in the profile editor, the match set-up, the match itself (aiming, the mouse stroke, waiting
// for the balls to stop). Cases of the offline program derive from OfflineGameTest.
#pragma once

#include <filesystem>
#include <string>

#include "e2e/support/E2eTest.h"

namespace cuevora::e2e {

/// Buttons of the main menu, top to bottom.
enum class MainMenuButton { Play, Multiplayer, Profiles, Replays, Settings, Exit };

/// The table's part of the match screen: everything between the ball strip at the top and the
/// help line at the bottom.
inline constexpr Region tableArea{0, 80, 1280, 610};

/// The plan view's playing surface (inside the cushions), where the balls lie.
inline constexpr Region planCloth{200, 130, 880, 460};

/// Where a ball is seen: the middle of the 15 x 15 square holding most pixels of its colour.
struct Spot {
    int x = 0;
    int y = 0;
    int pixels = 0;  ///< pixels of the ball's colour in the square
};
/// The whitest round spot of `area`: the cue ball seen from above (the stripes are white only
/// in part).
Spot cueBallSeen(const ScreenShot& s, const Region& area);
/// The blackest round spot of `area`: the 8 seen from above.
Spot eightBallSeen(const ScreenShot& s, const Region& area);

/// The player in turn aims: the cue stands behind the cue ball in the middle of the view and the
/// help line offers its hint.
bool aimingShown(const ScreenShot& s);
/// The main menu is up: its logo's red bar at the top right.
bool mainMenuShown(const ScreenShot& s);
/// A menu screen with a title (the players screen, the profile editor, the set-up, the
/// options) is up: its big light title at the top left, and no main menu.
bool titledScreenShown(const ScreenShot& s);
/// The match's result is up: its white title band.
bool resultShown(const ScreenShot& s);

class OfflineGameTest : public E2eTest {
protected:
    /// Starts the offline program with `home` (and `environment` added to its variables) and
    /// waits for its main menu.
    ::testing::AssertionResult startOffline(const std::filesystem::path& home,
                                            const std::vector<std::pair<std::string, std::string>>& environment = {});

    /// Waits for the main menu (its logo's red bar at the top right).
    ::testing::AssertionResult waitForMainMenu(std::chrono::milliseconds bound = loadBound);
    /// Clicks a button of the main menu (placed by the menu's own layout for the window's height).
    void clickMainMenu(MainMenuButton button);
    /// Waits until a menu screen with a title (the profile editor, the match set-up, the options)
    /// has faded in over the main menu and settled.
    ::testing::AssertionResult waitForTitledScreen(const std::string& what);

    /// In the profile editor of a new player: types the three names and saves; waits for the
    /// profile file `nickname`.ply.
    ::testing::AssertionResult createPlayer(const std::filesystem::path& home, const std::string& name,
                                            const std::string& surname, const std::string& nickname);
    /// From the main menu to the match set-up: Play, and with `newPlayer` the profile editor of a
    /// first player (Ana Perez, "Ace") on the way.
    ::testing::AssertionResult openMatchSetup(const std::filesystem::path& home, bool newPlayer);
    /// Waits for the match set-up (its "VS" between the two players).
    ::testing::AssertionResult waitForMatchSetup();
    /// Opens the set-up's drop-down list at (x, y) and picks its entry `index` (0 the first).
    ::testing::AssertionResult chooseFromList(int x, int y, int index);
    /// The set-up's Next (or Play) button.
    void clickSetupNext();
    /// From the main menu into a match of 8 Ball that player 1 breaks, the first player made on
    /// the way: the set-up's rules and opening break chosen, the introduction clicked past, the
    /// breaker aiming.
    ::testing::AssertionResult startEightBallMatch(const std::filesystem::path& home);

    /// Waits until the match has loaded and its introduction is up (with `introduction`; a game
    /// may open without one), then clicks past it and waits for the first turn's table view to
    /// settle.
    ::testing::AssertionResult waitForMatchStart(bool introduction = true);
    /// Waits until the player in turn aims (the cue behind the cue ball, the help line's hint) and
    /// the view has settled.
    ::testing::AssertionResult waitForAiming(std::chrono::milliseconds bound = screenBound);
    /// Moves the mouse sideways in small steps until the view follows (the aim turns): the first
    /// reports of a turn only switch the mouse to relative motion.
    ::testing::AssertionResult aim(int direction = 1);
    /// The default controls' stroke: holds S, draws the cue back by moving the mouse down until
    /// the cue is seen to move, pushes it through by moving the mouse up fast, and releases S;
    /// waits (at most `bound`) until the table moves. `strength` scales the forward motion (1 a
    /// firm shot).
    ::testing::AssertionResult stroke(double strength = 1.0, std::chrono::milliseconds bound = screenBound);
    /// A shot as a player plays it: turns the aim (`direction` 1 or -1; 0 keeps the aim for the
    /// first stroke) and strokes. A cue raised over a ball lying right behind the cue ball may
    /// strike nothing; then the player turns further and strokes again, up to three times.
    ::testing::AssertionResult playShot(int direction, double strength);
    /// The shot at a set speed, which the pace of the mouse and the load of the machine do not
    /// change: with Ctrl held the mouse sets the speed (to the least, then `steps` steps up of
    /// about 0.017 m/s each; with `steps` < 0 to the cue's most), and Space plays the shot where
    /// the cue points. Waits until the table moves.
    ::testing::AssertionResult playSetSpeedShot(int steps);
    /// Escape in a match: the pause menu (its title) is up.
    ::testing::AssertionResult openPauseMenu();
    /// The pause menu's Resume: the player in turn aims again.
    ::testing::AssertionResult resumeMatch();
    /// The player leaves the match: the pause menu's Retire, confirmed; the match's result is up.
    ::testing::AssertionResult retireFromMatch();
    /// The result's Exit (it answers once the result has faded in): the main menu, settled.
    ::testing::AssertionResult leaveResultForMainMenu();
    /// True when `file` holds a whole JSON object (a settings file, a player's profile).
    static ::testing::AssertionResult wholeJsonFile(const std::filesystem::path& file);

    /// Drags the cue ball of the plan view (seen at `ball`) to (toX, toY) with the left button
    /// held, as a hand does; true when it is seen within `tolerance` pixels of there (a ball not
    /// in hand stays put).
    bool dragCueBall(const Spot& ball, int toX, int toY, int tolerance = 20);

    /// Waits until the table has been still for a second (the balls stopped, the camera settled).
    ::testing::AssertionResult waitForTableStill(ScreenShot* still = nullptr);
    /// Waits for a shot's end: the table still, or the match's result shown (when a shot ends
    /// the game the camera may go on moving behind the result).
    ::testing::AssertionResult waitForShotEnd();
};

}  // namespace cuevora::e2e
