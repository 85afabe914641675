// A match of 8 Ball between two players at one computer, as they play it: the player made in the
// profile editor on the way, the rules and the opening break chosen in the set-up, the break
// played with the mouse stroke, and shots played by both sides in turn until the game ends or
// ten shots were played, each one moving the balls until they stop. On the way the match is
// paused and resumed and the next shot plays; a ball in hand, when the rules give one, is taken
// back to aiming with its key. At the end the player leaves the match for the main menu and
// exits: code 0, the player's profile and the settings files whole.
#include "e2e/support/OfflineGameTest.h"

namespace {

using namespace cuevora::e2e;

// The set-up's lists by their arrow buttons, and the entries chosen.
constexpr int rulesListX = 753, rulesListY = 340;
constexpr int eightBallEntry = 2;
constexpr int openingBreakX = 1098, openingBreakY = 340;
constexpr int playerOneBreaksEntry = 2;
// The pause menu: its title and Resume, Retire; the confirmation's Yes.
constexpr Region pauseTitle{505, 105, 220, 75};
constexpr int resumeX = 555, resumeY = 419;
constexpr int retireX = 548, retireY = 304;
constexpr int yesX = 795, yesY = 403;
// The result's white title band and its Exit.
constexpr Region resultBanner{300, 410, 680, 40};
constexpr int resultExitX = 1175, resultExitY = 676;

bool resultShown(const ScreenShot& s) {
    const MeanColour band = s.mean(resultBanner);
    return band.r > 200 && band.g > 200 && band.b > 200;
}

class OfflineEightBall : public OfflineGameTest {
protected:
    ::testing::AssertionResult openPauseMenu() {
        desktop().tap("Escape");
        return waitUntil("the pause menu (its title)",
                         [](const ScreenShot& s) { return s.brightPixels(pauseTitle) > 2000; });
    }
};

TEST_F(OfflineEightBall, BothSidesPlayUntilTheGameEndsOrTenShotsAndThePlayerLeaves) {
    const auto home = folder() / "home";
    ASSERT_TRUE(startOffline(home));
    ASSERT_TRUE(openMatchSetup(home, true));
    ASSERT_TRUE(chooseFromList(rulesListX, rulesListY, eightBallEntry));
    ASSERT_TRUE(chooseFromList(openingBreakX, openingBreakY, playerOneBreaksEntry));
    clickSetupNext();
    ASSERT_TRUE(waitForMatchStart());

    int shots = 0;
    bool over = false;
    while (shots < 10 && !over) {
        SCOPED_TRACE("shot " + std::to_string(shots + 1));
        if (shots == 3) {
            // Paused and resumed before the shot: the shot plays as before.
            ASSERT_TRUE(openPauseMenu());
            click(resumeX, resumeY);
            ASSERT_TRUE(waitForAiming());
        }
        // A new direction for each shot, the breaker's straight ahead.
        if (shots > 0) {
            ASSERT_TRUE(aim(shots % 2 == 0 ? 1 : -1));
        }
        ASSERT_TRUE(stroke(shots == 0 ? 1.0 : 0.5));
        ++shots;
        ASSERT_TRUE(waitForTableStill());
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

    if (!over) {
        // Left by the player (confirmed): the match's result follows.
        ASSERT_TRUE(openPauseMenu());
        click(retireX, retireY);
        const ScreenShot asked = shot();
        ASSERT_TRUE(waitForChange("the confirmation box", whole(), asked, 2000));
        ASSERT_TRUE(waitForStill("the confirmation box settled", whole()));
        click(yesX, yesY);
    }
    ASSERT_TRUE(waitUntil("the match's result (its title band)", resultShown));
    // Its Exit answers once the result has faded in (the room behind it stays alive).
    const auto deadline = std::chrono::steady_clock::now() + screenBound;
    do {
        click(resultExitX, resultExitY);
    } while (!seenWithin(mainMenuShown, 5s) && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(waitForMainMenu(0ms));
    ASSERT_TRUE(waitForStill("the main menu settled", whole()));

    clickMainMenu(MainMenuButton::Exit);
    ASSERT_TRUE(waitForExitCode(0, 10s));
    const auto settings = ProgramUnderTest::settingsFolder(home);
    EXPECT_TRUE(wholeJsonFile(ProgramUnderTest::profilesFolder(home) / "Ace.ply"));
    for (const char* file : {"general.ini", "gfx.ini", "lastMatch.json"}) EXPECT_TRUE(wholeJsonFile(settings / file));
}

}  // namespace
