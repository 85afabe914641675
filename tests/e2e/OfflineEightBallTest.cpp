// A match of 8 Ball between two players at one computer, as they play it: the player made in the
// profile editor on the way, the rules and the opening break chosen in the set-up, the break
// played with the mouse stroke, and shots played by both sides in turn until the game ends or
// ten shots were played, each one moving the balls until they stop. On the way the match is
// paused and resumed and the next shot plays; a ball in hand, when the rules give one, is taken
// back to aiming with its key. At the end the player leaves the match for the main menu and
// exits (a click beside the result's buttons on the way changes nothing): code 0, the player's
// profile and the settings files whole.
#include "e2e/support/OfflineGameTest.h"

namespace {

using namespace cuevora::e2e;

using OfflineEightBall = OfflineGameTest;

TEST_F(OfflineEightBall, BothSidesPlayUntilTheGameEndsOrTenShotsAndThePlayerLeaves) {
    const auto home = folder() / "home";
    ASSERT_TRUE(startOffline(home));
    ASSERT_TRUE(startEightBallMatch(home));

    int shots = 0;
    bool over = false;
    while (shots < 10 && !over) {
        SCOPED_TRACE("shot " + std::to_string(shots + 1));
        if (shots == 3) {
            // Paused and resumed before the shot: the shot plays as before.
            ASSERT_TRUE(openPauseMenu());
            ASSERT_TRUE(resumeMatch());
        }
        // A new direction for each shot, the breaker's straight ahead.
        ASSERT_TRUE(playShot(shots == 0 ? 0 : (shots % 2 == 0 ? 1 : -1), shots == 0 ? 1.0 : 0.5));
        ++shots;
        ASSERT_TRUE(waitForShotEnd());
        // The next turn: aiming, or the ball in hand (its key takes the player to aiming), or
        // the game's end with the match's result.
        if (seenWithin([](const ScreenShot& s) { return aimingShown(s) || resultShown(s); }, screenBound)) {
            over = resultShown(shot());
            if (!over) {
                ASSERT_TRUE(waitForAiming());
            }
            continue;
        }
        desktop().tap("o");
        ASSERT_TRUE(waitForAiming());
    }

    // Left by the player (confirmed) unless the game ended: the match's result, then the menu.
    if (!over) {
        ASSERT_TRUE(retireFromMatch());
    }
    ASSERT_TRUE(waitUntil("the match's result (its title band)", resultShown));
    // A click beside the result's buttons changes nothing: its Exit still leads to the menu.
    click(640, 120);
    ASSERT_TRUE(leaveResultForMainMenu());

    clickMainMenu(MainMenuButton::Exit);
    ASSERT_TRUE(waitForExitCode(0, 10s));
    const auto settings = ProgramUnderTest::settingsFolder(home);
    EXPECT_TRUE(wholeJsonFile(ProgramUnderTest::profilesFolder(home) / "Ace.ply"));
    for (const char* file : {"general.ini", "gfx.ini", "lastMatch.json"}) EXPECT_TRUE(wholeJsonFile(settings / file));
}

}  // namespace
