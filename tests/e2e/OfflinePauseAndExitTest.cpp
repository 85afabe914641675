// The offline program's pause menu and its way out, as a player takes them: Escape in a match
// opens the pause menu and Resume returns to the table, where the aim follows the mouse;
// retiring from the match leads to its result and from there back to the main menu, whose
// Settings open the options screen and whose Back returns; Exit ends the program with code 0
// within 10 s, its player's profile and its settings files whole.
#include "e2e/support/OfflineGameTest.h"

namespace {

using namespace cuevora::e2e;

// The pause menu over the table: its big title and its buttons.
constexpr Region pauseTitle{505, 105, 220, 75};
constexpr int resumeX = 555, resumeY = 419;
constexpr int retireX = 548, retireY = 304;
// The confirmation box's Yes.
constexpr int yesX = 795, yesY = 403;
// The match's result: its white title band, and its Exit at the bottom right.
constexpr Region resultBanner{300, 410, 680, 40};
// Inside the result box: the room behind it keeps moving (the camera drifts, the crowd lives).
constexpr Region resultBox{290, 460, 700, 230};
constexpr int resultExitX = 1175, resultExitY = 676;
// The options screen's Back, at the bottom left.
constexpr int optionsBackX = 117, optionsBackY = 629;

class OfflinePauseAndExit : public OfflineGameTest {
protected:
    ::testing::AssertionResult openPauseMenu() {
        desktop().tap("Escape");
        return waitUntil("the pause menu (its title)",
                         [](const ScreenShot& s) { return s.brightPixels(pauseTitle) > 2000; });
    }
};

TEST_F(OfflinePauseAndExit, ResumeAimsAgainAndRetireSettingsAndExitEndWithCode0) {
    const auto home = folder() / "home";
    ASSERT_TRUE(startOffline(home));
    ASSERT_TRUE(openMatchSetup(home, true));
    clickSetupNext();
    ASSERT_TRUE(waitForMatchStart());

    // Paused and resumed: the game takes the mouse again and the aim follows it.
    ASSERT_TRUE(openPauseMenu());
    click(resumeX, resumeY);
    ASSERT_TRUE(waitForAiming());
    ASSERT_TRUE(aim());

    // Retired from the match (confirmed): back at the main menu.
    ASSERT_TRUE(openPauseMenu());
    click(retireX, retireY);
    const ScreenShot asked = shot();
    ASSERT_TRUE(waitForChange("the confirmation box", whole(), asked, 2000));
    ASSERT_TRUE(waitForStill("the confirmation box settled", whole()));
    click(yesX, yesY);
    ASSERT_TRUE(waitUntil("the match's result (its title band)", [](const ScreenShot& s) {
        const MeanColour band = s.mean(resultBanner);
        return band.r > 200 && band.g > 200 && band.b > 200;
    }));
    ASSERT_TRUE(waitForStill("the result settled", resultBox));
    click(resultExitX, resultExitY);
    ASSERT_TRUE(waitForMainMenu());
    ASSERT_TRUE(waitForStill("the main menu settled", whole()));

    // The options screen and back.
    clickMainMenu(MainMenuButton::Settings);
    ASSERT_TRUE(waitForTitledScreen("the options screen"));
    click(optionsBackX, optionsBackY);
    ASSERT_TRUE(waitForMainMenu());
    ASSERT_TRUE(waitForStill("the main menu settled", whole()));

    clickMainMenu(MainMenuButton::Exit);
    ASSERT_TRUE(waitForExitCode(0, 10s));
    const auto settings = ProgramUnderTest::settingsFolder(home);
    EXPECT_TRUE(wholeJsonFile(ProgramUnderTest::profilesFolder(home) / "Ace.ply"));
    for (const char* file : {"general.ini", "gfx.ini"}) EXPECT_TRUE(wholeJsonFile(settings / file));
}

}  // namespace
