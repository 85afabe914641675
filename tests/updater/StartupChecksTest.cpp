/*
 * Checks the decisions made before the updater's window opens: whether the installation is
 * writable, whether the game is running and which version is installed. The checks reach the
 * system through the callbacks in StartupServices, which FakeSystem fills with settable answers
 * and recorded calls. The installed version is read from a temporary settings file that the test
 * fixture redirects to. runStartupChecks returns nothing when start-up may go on, 0 when it ends
 * on the way to an elevated copy, and 1 after an error box.
 */
#include "core/PathLimits.h"
#include "core/StartupChecks.h"
#include "core/UpdaterState.h"

#include "platform/InstallSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using cuevora::test::TempDir;

// Start-up services whose folders, process list and boxes the test sets and records.
struct FakeSystem {
    // A folder that is not listed counts as writable, so a test names just the ones it wants to be
    // read-only.
    std::map<std::filesystem::path, bool> writable;
    // With no value, the process list cannot be read; that differs from an empty list, which means
    // nothing is running.
    std::optional<std::vector<std::string>> programs = std::vector<std::string>{"bash", "Xorg"};
    std::vector<std::filesystem::path> elevatedStarts;
    std::vector<std::pair<std::string, std::string>> boxes;

    // The callbacks keep a pointer to this object, so it must stay alive and in place while they
    // are used. Answers are looked up at call time, so changes made after services() still count.
    StartupServices services() {
        StartupServices s;
        s.programFolder = "/opt/cuevora/bin";
        s.programPath = "/opt/cuevora/bin/cuevora-updater";
        s.folderWritable = [this](const std::filesystem::path& folder) {
            const auto it = writable.find(folder);
            return it == writable.end() || it->second;
        };
        s.startElevatedCopy = [this](const std::filesystem::path& program) {
            elevatedStarts.push_back(program);
            return true;
        };
        s.runningPrograms = [this](std::vector<std::string>& names) {
            if (!programs) return false;
            names = *programs;
            return true;
        };
        s.errorBox = [this](const std::string& caption, const std::string& text) { boxes.push_back({caption, text}); };
        return s;
    }
};

class StartupChecksTest : public ::testing::Test {
protected:
    // Redirects the settings before writing them, so a real installation on the machine is not
    // read. The valid version lets the other tests get past the last check.
    void SetUp() override {
        platform::setInstallSettingsPath(dir.path() / "installation.json");
        writeSettings(R"({"Version": "1.10.0"})");
    }
    // The path is held outside the fixture and would otherwise go on pointing into a temporary
    // folder that is deleted right after this.
    void TearDown() override { platform::setInstallSettingsPath({}); }
    void writeSettings(const std::string& json) { dir.write("installation.json", json); }

    TempDir dir;
    FakeSystem system;
    UpdaterState state;
};

// Both the program's folder and its parent, the installation, must be writable; one read-only
// folder is enough to ask for the elevated copy. This instance then ends with 0 and shows no box.
TEST_F(StartupChecksTest, ReadOnlyInstallationStartsAnElevatedCopyAndEnds) {
    struct Case {
        bool installationWritable;
        bool programFolderWritable;
        bool elevates;
    };
    for (const Case c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}, Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.installationWritable << c.programFolderWritable);
        FakeSystem fake;
        fake.writable["/opt/cuevora"] = c.installationWritable;
        fake.writable["/opt/cuevora/bin"] = c.programFolderWritable;
        const std::optional<int> exitCode = runStartupChecks(fake.services(), state);
        if (c.elevates) {
            EXPECT_EQ(exitCode, std::optional<int>(0));
            ASSERT_EQ(fake.elevatedStarts.size(), 1u);
            EXPECT_EQ(fake.elevatedStarts[0], "/opt/cuevora/bin/cuevora-updater");
        } else {
            EXPECT_EQ(exitCode, std::nullopt);
            EXPECT_TRUE(fake.elevatedStarts.empty());
        }
        EXPECT_TRUE(fake.boxes.empty());
    }
}

TEST_F(StartupChecksTest, AProgramPathLongerThanTheLimitStartsNoElevatedCopy) {
    for (const std::size_t length : {MAX_FULL_PATH, MAX_FULL_PATH + 1}) {
        FakeSystem fake;
        fake.writable["/opt/cuevora"] = false;
        StartupServices services = fake.services();
        // The prefix has 17 characters, so the whole path is exactly as long as asked. A path of
        // MAX_FULL_PATH still starts the copy and one character more does not, yet both end with
        // 0.
        services.programPath = "/opt/cuevora/bin/" + std::string(length - 17, 'u');
        EXPECT_EQ(runStartupChecks(services, state), std::optional<int>(0)) << length;
        EXPECT_EQ(fake.elevatedStarts.size(), length == MAX_FULL_PATH ? 1u : 0u) << length;
    }
}

TEST_F(StartupChecksTest, RunningGameBlocksWithItsBox) {
    struct Case {
        std::optional<std::vector<std::string>> programs;
        bool blocks;
    };
    // Names are compared whole and with their letter case, so a shortened "Cuevora Onl" or one
    // ending in ".exe" does not block. A list that cannot be read is treated as if the game were
    // running.
    const Case cases[] = {
        {std::vector<std::string>{"bash", "Cuevora Online"}, true},
        {std::vector<std::string>{"Cuevora"}, true},
        {std::vector<std::string>{"Cuevora Online Standalone"}, true},
        {std::vector<std::string>{"cuevora", "CUEVORA ONLINE", "Cuevora Online.exe", "Cuevora Onl"}, false},
        {std::vector<std::string>{}, false},
        {std::nullopt, true},  // the process list cannot be read
    };
    for (const Case& c : cases) {
        FakeSystem fake;
        fake.programs = c.programs;
        SCOPED_TRACE(c.programs ? testing::PrintToString(*c.programs) : "unreadable");
        // Asking is silent: the box count of 1 below comes from runStartupChecks alone, although
        // both calls use the same fake.
        EXPECT_EQ(isGameRunning(fake.services()), c.blocks);
        const std::optional<int> exitCode = runStartupChecks(fake.services(), state);
        if (c.blocks) {
            EXPECT_EQ(exitCode, std::optional<int>(1));
            ASSERT_EQ(fake.boxes.size(), 1u);
            EXPECT_EQ(fake.boxes[0].first, "Error");
            EXPECT_EQ(fake.boxes[0].second, "Cuevora Updater cannot run while the game is running");
        } else {
            EXPECT_EQ(exitCode, std::nullopt);
            EXPECT_TRUE(fake.boxes.empty());
        }
    }
}

TEST_F(StartupChecksTest, InstalledVersionAndItsFailureTexts) {
    struct Case {
        std::optional<std::string> settings;  // nothing: no settings file
        std::string version;                  // when it reads
        std::string failure;                  // when it fails
    };
    // The longest version that is accepted. The row that appends another 9 makes it 64 characters
    // and gets the message about the buffer.
    const std::string longest(63, '9');
    // A missing file and one that is not JSON give the same text. A readable file without
    // "Version" has its own.
    const Case cases[] = {
        {R"({"Version": "1.10.0"})", "1.10.0", ""},
        {R"({"Version": ")" + longest + R"("})", longest, ""},
        {std::nullopt, "", "Cuevora is not correctly installed."},
        {"not json", "", "Cuevora is not correctly installed."},
        {R"({"Version": ")" + longest + R"(9"})", "", "Error retrieving game version. Buffer too small."},
        {R"({"WorkDir": "/opt"})", "", "Error retrieving game version. Registry value not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.value_or("(no file)"));
        // SetUp and the previous row leave a settings file behind; without removing it, the row
        // with no file would read that one.
        std::filesystem::remove(dir.path() / "installation.json");
        if (c.settings) writeSettings(*c.settings);
        FakeSystem fake;
        // A new state for each row, so a version left by an earlier row cannot pass for this
        // one's.
        UpdaterState fresh;
        const std::optional<int> exitCode = runStartupChecks(fake.services(), fresh);
        if (c.failure.empty()) {
            EXPECT_EQ(exitCode, std::nullopt);
            EXPECT_EQ(fresh.installedVersion, c.version);
        } else {
            EXPECT_EQ(exitCode, std::optional<int>(1));
            ASSERT_EQ(fake.boxes.size(), 1u);
            EXPECT_EQ(fake.boxes[0], std::make_pair(std::string("Error"), c.failure));
        }
    }
}

TEST_F(StartupChecksTest, ChecksRunInOrderAndStopAtTheFirstThatEnds) {
    // Not writable and a game running: the elevated copy is asked for, no box is shown.
    system.writable["/opt/cuevora"] = false;
    // Both later checks could fail here too, but the first one ends the run, so the result is 0
    // and not 1.
    system.programs = std::vector<std::string>{"Cuevora"};
    EXPECT_EQ(runStartupChecks(system.services(), state), std::optional<int>(0));
    EXPECT_TRUE(system.boxes.empty());
    // A game running and no version: only the game's box.
    system.writable.clear();
    // With the list of folders cleared, they all count as writable again, while the game from the
    // first part is still listed as running. Exactly one box shows that the version check, which
    // would add its own, is not reached.
    std::filesystem::remove(dir.path() / "installation.json");
    EXPECT_EQ(runStartupChecks(system.services(), state), std::optional<int>(1));
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].second, "Cuevora Updater cannot run while the game is running");
}

}  // namespace
