// Ctrl+C in the terminal (SIGINT) or a logout (SIGTERM) while a match is played: the offline
// program ends in order within a few seconds with exit code 0, and the player's profile and the
// settings files are whole afterwards.
#include "e2e/support/OfflineGameTest.h"

#include <csignal>

#include "support/Esperas.h"
#include "support/TestSupport.h"

namespace {

using namespace cuevora::e2e;

class OfflineSignals : public OfflineGameTest {};

TEST_F(OfflineSignals, SigintOrSigtermInAMatchEndTheProgramWithCode0AndLoseNothing) {
    const auto home = folder() / "home";
    const auto profile = ProgramUnderTest::profilesFolder(home) / "Ace.ply";
    const auto settings = ProgramUnderTest::settingsFolder(home);
    bool newPlayer = true;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        ASSERT_TRUE(startOffline(home));
        ASSERT_TRUE(openMatchSetup(home, newPlayer));
        newPlayer = false;
        clickSetupNext();
        ASSERT_TRUE(waitForMatchStart());
        ASSERT_TRUE(aim());

        // The player goes on moving the mouse: the end must not wait for the input to stop.
        {
            Desktop hand(display());
            cuevora::test::HiloRepetido moving([&] { hand.moveBy(2, 0); }, 10ms);
            program().signal(signal);
            ASSERT_TRUE(waitForExitCode(0, 5s * endSlowdown));
        }
        EXPECT_TRUE(wholeJsonFile(profile));
        EXPECT_NE(cuevora::test::readFile(profile).find("\"nickname\": \"Ace\""), std::string::npos);
        for (const char* file : {"general.ini", "gfx.ini", "lastMatch.json"}) EXPECT_TRUE(wholeJsonFile(settings / file));
    }
}

}  // namespace
