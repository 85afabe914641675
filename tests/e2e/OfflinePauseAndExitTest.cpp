// The offline program's pause menu and its way out, as a player takes them: Escape in a match
// opens the pause menu and Resume returns to the table, where the aim follows the mouse;
// retiring from the match leads to its result and from there back to the main menu, whose
// Settings open the options screen and whose Back returns; Exit ends the program with code 0
// within 10 s, its player's profile and its settings files whole.
#include "e2e/support/OfflineGameTest.h"

namespace {

using namespace cuevora::e2e;

// Inside the result box: the room behind it keeps moving (the camera drifts, the crowd lives).
constexpr Region resultBox{290, 460, 700, 230};
constexpr int resultExitX = 1175, resultExitY = 676;
// The options screen's Back, at the bottom left.
constexpr int optionsBackX = 117, optionsBackY = 629;

using OfflinePauseAndExit = OfflineGameTest;

TEST_F(OfflinePauseAndExit, ResumeAimsAgainAndRetireSettingsAndExitEndWithCode0) {
    const auto home = folder() / "home";
    ASSERT_TRUE(startOffline(home));
    ASSERT_TRUE(openMatchSetup(home, true));
    clickSetupNext();
    ASSERT_TRUE(waitForMatchStart());

    // Paused and resumed: the game takes the mouse again and the aim follows it.
    ASSERT_TRUE(openPauseMenu());
    ASSERT_TRUE(resumeMatch());
    ASSERT_TRUE(aim());

    // Retired from the match (confirmed): back at the main menu.
    ASSERT_TRUE(retireFromMatch());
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
