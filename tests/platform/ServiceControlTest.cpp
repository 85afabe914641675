/*
 * These tests run the platform helpers for service control, child processes and user folders on
 * Linux. The systemctl cases are pure text: argument vectors are compared whole and canned output
 * is parsed, so no service is touched. The child cases start real shells, and the folder cases
 * change environment variables through EntornoUsuario, then write a settings file under HOME and
 * read the answer again.
 */
#include "platform/ChildProcess.h"
#include "platform/ServiceControl.h"
#include "platform/UserFolders.h"

#include "support/EntornoUsuario.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::ServiceState;

TEST(ServiceControlTest, SystemctlArgumentVectors) {
    // The "--" before the unit ends the options, so a unit name starting with a dash would still
    // be taken as a name.
    EXPECT_EQ(platform::systemctlStateArguments("cuevora-service.service"),
              (std::vector<std::string>{"show", "-p", "LoadState,ActiveState", "--", "cuevora-service.service"}));
    EXPECT_EQ(platform::systemctlStopArguments("cuevora-service.service"),
              (std::vector<std::string>{"stop", "--no-block", "--", "cuevora-service.service"}));
    EXPECT_EQ(platform::systemctlStartArguments("cuevora-service.service"),
              (std::vector<std::string>{"start", "--no-block", "--", "cuevora-service.service"}));
}

TEST(ServiceControlTest, StatesAsSystemctlPrintsThem) {
    const std::pair<const char*, ServiceState> cases[] = {
        {"LoadState=not-found\nActiveState=inactive\n", ServiceState::NotInstalled},
        {"LoadState=loaded\nActiveState=active\n", ServiceState::Running},
        {"LoadState=loaded\nActiveState=inactive\n", ServiceState::Stopped},
        {"LoadState=loaded\nActiveState=failed\n", ServiceState::Stopped},
        {"LoadState=loaded\nActiveState=activating\n", ServiceState::Pending},
        {"LoadState=loaded\nActiveState=deactivating\n", ServiceState::Pending},
        {"LoadState=loaded\nActiveState=reloading\n", ServiceState::Pending},
        {"", ServiceState::Unknown},
    };
    for (const auto& [output, state] : cases) EXPECT_EQ(platform::parseSystemctlState(output), state) << output;
}

TEST(ChildProcessTest, ArgumentsArriveWholeAndTheExitCodeIsRead) {
    // After "-c" and its script, the next word "sh" becomes $0, so "$@" holds three arguments.
    // printf repeats its format for each, giving "a b|", "$HOME|" and "|"; the space, the literal
    // dollar and the empty argument all survive.
    const platform::ChildResult echo =
        platform::runChild("/bin/sh", {"-c", "printf '%s|' \"$@\"; exit 3", "sh", "a b", "$HOME", ""},
                           platform::ChildOutput::Capture);
    EXPECT_TRUE(echo.started);
    EXPECT_TRUE(echo.exited);
    EXPECT_EQ(echo.exitCode, 3);
    EXPECT_EQ(echo.output, "a b|$HOME||");
    EXPECT_FALSE(platform::runChild("/no/such/program", {}).started);
    // The shell kills itself with a signal, so it started but has no exit code of its own.
    const platform::ChildResult killed = platform::runChild("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_TRUE(killed.started);
    EXPECT_FALSE(killed.exited);
}

TEST(UserFoldersTest, TheDesktopFolder) {
    EntornoUsuario user;
    user.poner("PKEXEC_UID", "");
    user.poner("XDG_DESKTOP_DIR", "/somewhere/Desk");
    EXPECT_EQ(platform::desktopFolder(), "/somewhere/Desk");
    user.poner("XDG_DESKTOP_DIR", "");
    const std::filesystem::path home = std::getenv("HOME");
    EXPECT_EQ(platform::desktopFolder(), home / "Desktop");
    std::filesystem::create_directories(home / ".config");
    // The stream is a temporary closed at the end of this statement, so the text is on disk before
    // desktopFolder reads it.
    std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n";
    EXPECT_EQ(platform::desktopFolder(), home / "Escritorio");
    EXPECT_FALSE(platform::pkexecInvokingUser());
    user.poner("PKEXEC_UID", "12x");
    EXPECT_FALSE(platform::pkexecInvokingUser());
    user.poner("PKEXEC_UID", "1000");
    EXPECT_EQ(platform::pkexecInvokingUser(), 1000u);
}

}  // namespace
