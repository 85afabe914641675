// The updater program itself, copied into a temporary installation and started without a
// display: its start-up checks end it with their exit codes and texts before any window.
#include "support/Esperas.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using cuevora::test::TempDir;
namespace fs = std::filesystem;

// Starts `program` with `arguments` in `folder`, without DISPLAY, its standard error into
// `output`; the process id, or -1.
pid_t start(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output) {
    std::vector<std::string> texts = {program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0 && std::string(*entry).rfind("WAYLAND_DISPLAY=", 0) != 0)
            environment.push_back(*entry);
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty()) posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : child;
}

// The exit code of `child`, waited for up to a generous limit; -1 when it did not end normally.
int exitCode(pid_t child) {
    int status = 0;
    const bool ended = cuevora::test::esperarQue([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                                 std::chrono::minutes(2));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin);
        fs::copy_file(UPDATER_PROGRAM, updater);
    }

    // Runs the copied updater and returns its exit code; its error text goes to `errors`.
    int run() {
        const pid_t child = start(updater, {}, dir.path() / "errors.txt");
        if (child < 0) return -1;
        const int code = exitCode(child);
        errors = cuevora::test::readFile(dir.path() / "errors.txt");
        return code;
    }

    TempDir dir;
    fs::path bin = dir.path() / "install" / "bin";
    fs::path updater = bin / "Cuevora Updater";
    std::string errors;
};

// (A running game program is not started here: the process list is the whole machine's, and
// such a program would block every updater that other tests start meanwhile.)
TEST_F(UpdaterProgramTest, VersionFailuresEndItWithOneAndPassedChecksGoOn) {
    EXPECT_EQ(run(), 1);
    EXPECT_NE(errors.find("Cuevora is not correctly installed."), std::string::npos) << errors;

    std::ofstream(bin / "installation.json") << R"({"Version": ")" << std::string(64, '1') << R"("})";
    EXPECT_EQ(run(), 1);
    EXPECT_NE(errors.find("Error retrieving game version. Buffer too small."), std::string::npos) << errors;

    // The checks pass; without a display the program then ends with 0.
    std::ofstream(bin / "installation.json") << R"({"Version": "1.10.0"})";
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(errors.find("Error"), std::string::npos) << errors;
}

}  // namespace
