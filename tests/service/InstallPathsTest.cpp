// The installation's paths from its settings file, and the operator's texts when it is broken.
#include "online/InstalacionPrueba.h"
#include "service/InstallPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

constexpr const char* kNotInstalled = "Cuevora is not correctly installed.";
constexpr const char* kNoFolder = "Cuevora installation directory not found.";

std::string loadError() {
    try {
        loadInstallPaths();
    } catch (const InstallPathsError& error) {
        return error.what();
    }
    return "";
}

TEST(InstallPaths, TheProgramsLieInTheWorkFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "bin");
    const std::string workDir = (dir.path() / "bin").string();
    InstalacionPrueba installation(dir.write("installation.json", R"({"WorkDir": ")" + workDir + R"("})"));
    const InstallPaths paths = loadInstallPaths();
    EXPECT_EQ(paths.workDir, workDir);
    EXPECT_EQ(paths.onlineClient, workDir + "/Cuevora Online");
    EXPECT_EQ(paths.updater, workDir + "/Cuevora Updater");
}

TEST(InstallPaths, ABrokenInstallationGivesItsText) {
    TempDir dir;
    dir.write("plain-file", "x");
    struct Case {
        const char* name;
        std::string settings;  // empty: no settings file
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no settings file", "", kNotInstalled},
        {"a file that is not JSON", "WorkDir=/opt", kNotInstalled},
        {"no WorkDir", R"({"Version": "1.10.0"})", kNotInstalled},
        {"a WorkDir that is a number", R"({"WorkDir": 7})", kNotInstalled},
        {"a WorkDir longer than its buffer", R"({"WorkDir": "/)" + std::string(259, 'a') + R"("})", kNotInstalled},
        {"an empty WorkDir", R"({"WorkDir": ""})", kNoFolder},
        {"a WorkDir that does not exist", R"({"WorkDir": ")" + (dir.path() / "gone").string() + R"("})", kNoFolder},
        {"a WorkDir that is a file", R"({"WorkDir": ")" + (dir.path() / "plain-file").string() + R"("})", kNoFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir.path() / "installation.json";
        std::filesystem::remove(file);
        if (!c.settings.empty()) dir.write("installation.json", c.settings);
        InstalacionPrueba installation(file);
        EXPECT_EQ(loadError(), c.error);
    }
}

TEST(InstallPaths, AtStartAFailureIsReportedOnceAndLeavesNoPaths) {
    TempDir dir;
    InstalacionPrueba installation(dir.path() / "installation.json");
    testing::internal::CaptureStdout();
    const std::optional<InstallPaths> paths = installPathsAtStart();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(paths);
    EXPECT_EQ(output, std::string(kNotInstalled) + " Programs cannot be started.\n");

    dir.write("installation.json", R"({"WorkDir": ")" + dir.path().string() + R"("})");
    ASSERT_TRUE(installPathsAtStart());
    EXPECT_EQ(installPathsAtStart()->workDir, dir.path().string());
}

}  // namespace
