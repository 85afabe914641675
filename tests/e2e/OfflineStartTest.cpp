// The offline program's start as a player meets it when something is missing: without a display
// it says that no window can be opened there and ends with code 1, offering no crash report.
#include "e2e/support/E2eTest.h"

#include <sys/wait.h>

namespace {

using namespace cuevora::e2e;

class OfflineStart : public E2eTest {};

TEST_F(OfflineStart, WithoutADisplayThePlayerIsToldSoAndNoCrashIsReported) {
    for (const std::string display : {std::string(), std::string(":6543")}) {
        SCOPED_TRACE(display.empty() ? "no DISPLAY" : "DISPLAY " + display);
        ProgramUnderTest programa(OFFLINE_PROGRAM, folder() / "start.log");
        programa.start(display, folder() / "home");
        const std::optional<int> estado = programa.waitForExit(loadBound);
        ASSERT_TRUE(estado) << "still running without a display";
        EXPECT_TRUE(WIFEXITED(*estado) && WEXITSTATUS(*estado) == 1) << describeStatus(estado);
        const std::string salida = programa.output();
        EXPECT_NE(salida.find("No window can be opened on the display."), std::string::npos) << salida;
        EXPECT_EQ(salida.find("Send this information"), std::string::npos) << salida;
        EXPECT_EQ(salida.find("exception"), std::string::npos) << salida;
        std::filesystem::remove(folder() / "start.log");
    }
}

}  // namespace
