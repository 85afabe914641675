// What keeps a version step inside the installation and within its length limits: version texts
// that name folders, symbolic links met while deleting, and paths or command lines longer
// than the limits the installation's layout was made for.
#include "UpdateFixture.h"

#include "core/PackageStaging.h"
#include "core/PathLimits.h"
#include "core/VersionSteps.h"

#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "support/EntornoUsuario.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using cuevora::test::readFile;

// The stored setting and the in-memory state both start at 1.9.0, so a manifest from 1.9.0 applies
// and a refused step shows by both keeping that value.
class StepConfinementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is handed over.
        std::ofstream(settings()) << R"({"Version": "1.9.0"})";
        platform::setInstallSettingsPath(settings());
        f.state.installedVersion = "1.9.0";
    }
    // The path set in SetUp belongs to this test's own installation, so it is cleared again for
    // whatever test runs next.
    void TearDown() override { platform::setInstallSettingsPath({}); }

    fs::path settings() const { return f.root() / "bin/installation.json"; }
    // Reads the version back from the file, not from f.state, so that a test can check the two
    // separately.
    std::string version() const { return platform::readInstallSetting("Version", 64).bytes; }
    /// The folder that holds the installation: what a step must never reach.
    fs::path outside() const { return f.root().parent_path(); }

    /// A manifest of one step with one copied package.
    std::string manifest(const std::string& from, const std::string& to) {
        // This also puts the package on the server, so the step can really be downloaded; the size
        // 7 below is the byte count of "package".
        const DownloadEntry entry = f.entry("p.txt", "package");
        // The versions go into the attributes unescaped: slashes and backslashes pass through the
        // XML unchanged, but a single quote would end the attribute.
        return "<softwareUpdate><versionUpdate from='" + from + "' to='" + to +
               "'><download><file action='copy' size='7'>p.txt</file><check alg='md5'>" + entry.checks.at("md5") +
               "</check></download></versionUpdate></softwareUpdate>";
    }

    UpdateFixture f;
    // Holds what must lie apart from the installation: the files to be packed and the desktop
    // folder.
    cuevora::test::TempDir sources;
};

TEST(VersionTextTest, OnlyDigitGroupsJoinedBySingleDots) {
    // The two runs of sevens fix the length limit: 63 characters pass and 64 do not, though both
    // are nothing but digits.
    const std::pair<std::string, bool> cases[] = {
        {"1", true},          {"1.10.0", true},    {"10.0.0.1", true}, {std::string(63, '7'), true},
        {"", false},          {".", false},        {"1.", false},      {".1", false},
        {"1..0", false},      {"1.a", false},      {"1/0", false},     {"1\\0", false},
        {" 1.0", false},      {"1.0\n", false},    {"..", false},      {std::string(64, '7'), false},
        {"1/../../../X", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isVersionText(text), valid) << text;
}

TEST_F(StepConfinementTest, AStepWhoseVersionNamesAFolderIsRefusedBeforeAnythingIsDone) {
    // With "1/../../../X" the staging folder would be updates/update_v1.9.0_v1/../../../X: the
    // first ".." leads back to updates, the second to the installation and the third out of it, to
    // the X made below.
    for (const std::string to : {"1/../../../X", "1\\..\\..\\..\\X", "../X", "1.10.0/x", ""}) {
        SCOPED_TRACE(to);
        // X exists beforehand with a file of its own, so that emptying it, downloading into it or
        // installing from it would each leave a trace.
        fs::create_directories(outside() / "X");
        std::ofstream(outside() / "X/own.txt") << "own";
        // The refused text closes the message as it was given; for the empty version the message
        // ends after the colon and the blank.
        EXPECT_EQ(failureOf([&] { applyUpdateManifest(f.context, manifest("1.9.0", to)); }),
                  "Invalid version in the update information: " + to);
        EXPECT_EQ(readFile(outside() / "X/own.txt"), "own");
        EXPECT_FALSE(fs::exists(outside() / "X/p.txt"));
        // Had X been taken for the staging folder, its content would have been installed here.
        EXPECT_FALSE(fs::exists(f.root() / "own.txt"));
        EXPECT_EQ(version(), "1.9.0");
        EXPECT_EQ(f.state.installedVersion, "1.9.0");
        // An empty updates folder shows that the refusal came before any download.
        EXPECT_TRUE(fs::is_empty(f.updates()));
    }
    // A step that does not apply is passed over whatever it names.
    EXPECT_EQ(applyUpdateManifest(f.context, manifest("1.0.0", "../X")), 0);
    // The installed version must itself be a version text for a step to start from it.
    f.state.installedVersion = "1/..";
    // The state was set to the same text so that the step does apply; otherwise it would be passed
    // over and `from` would not be examined.
    EXPECT_EQ(failureOf([&] { applyUpdateManifest(f.context, manifest("1/..", "1.10.0")); }),
              "Invalid version in the update information: 1/..");
    f.state.installedVersion = "1.9.0";
    // The same kind of manifest with proper versions is applied and counted, so the refusals above
    // come from the version text and not from the package or the server.
    EXPECT_EQ(applyUpdateManifest(f.context, manifest("1.9.0", "1.10.0")), 1);
    EXPECT_EQ(version(), "1.10.0");
    EXPECT_EQ(readFile(f.root() / "p.txt"), "package");
}

TEST_F(StepConfinementTest, DeletingNeverFollowsASymbolicLink) {
    // Outside: a folder and a file that links inside the installation lead to.
    fs::create_directories(outside() / "X/deep");
    std::ofstream(outside() / "X/deep/x.txt") << "x";
    std::ofstream(outside() / "lone.txt") << "lone";
    // Inside: a folder kept by the step, reached through a link from the deleted one.
    fs::create_directories(f.root() / "Keep");
    std::ofstream(f.root() / "Keep/k.txt") << "k";
    fs::create_directories(f.root() / "Data/sub");
    std::ofstream(f.root() / "Data/sub/a.txt") << "a";
    // The links cover different cases: a folder outside, a folder inside that must stay, a single
    // file, a target that does not exist, and a link that is itself on the deletion list.
    fs::create_directory_symlink(outside() / "X", f.root() / "Data/cache");
    fs::create_directory_symlink(f.root() / "Keep", f.root() / "Data/alias");
    fs::create_symlink(outside() / "lone.txt", f.root() / "Data/file-link");
    fs::create_symlink(outside() / "missing", f.root() / "Data/dangling");
    fs::create_directory_symlink(outside() / "X", f.root() / "Direct");

    // The regex rules' listing names the links as files and goes into none of them.
    const std::vector<std::string> listed = listInstallationFiles("..");
    for (const char* link : {"..\\Data\\cache", "..\\Data\\alias", "..\\Data\\file-link", "..\\Data\\dangling", "..\\Direct"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), link), listed.end()) << link;
    // x.txt is reachable only through Data/cache and Direct, so its name in the listing would mean
    // that a link had been entered.
    for (const std::string& path : listed) EXPECT_EQ(path.find("x.txt"), std::string::npos) << path;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "..\\Keep\\k.txt"), 1);

    // Data is a real folder with links inside it, while Direct is a link itself; both have to go
    // without touching what the links lead to.
    deleteListedFiles(f.context, "..", {"..\\Data", "..\\Direct"});
    // symlink_status looks at the entry itself. A plain exists would follow a link and report one
    // with a missing target as already gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.root() / "Data")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.root() / "Direct")));
    EXPECT_EQ(readFile(outside() / "X/deep/x.txt"), "x");
    EXPECT_EQ(readFile(outside() / "lone.txt"), "lone");
    EXPECT_EQ(readFile(f.root() / "Keep/k.txt"), "k");
    EXPECT_TRUE(fs::exists(f.root() / "bin"));
}

TEST_F(StepConfinementTest, AFolderWhoseFullPathIsTooLongIsRefusedWithTheBuildText) {
    const std::string staging = "..\\updates\\update_v1.9.0_v1.10.0";
    // Names that bring the new folder's absolute path to the limit and one past it.
    const std::string base = (platform::absolutePath("..") / "").string();
    // The length is spread over two folder names because file systems also limit the length of a
    // single name.
    const std::string first(120, 'a');
    for (const std::size_t total : {MAX_FULL_PATH, MAX_FULL_PATH + 1}) {
        SCOPED_TRACE(total);
        // The 1 is the separator between the two names, so base + 120 + 1 + second comes to
        // exactly `total`. The letter differs so that each pass has a folder of its own.
        const std::string second(total - base.size() - first.size() - 1, total == MAX_FULL_PATH ? 'b' : 'c');
        ASSERT_EQ((base + first + "/" + second).size(), total);
        // The staged folder's own path is longer than the installed one, by updates and the
        // staging folder's name, yet the first pass succeeds: the limit is held against the
        // destination.
        fs::create_directories(f.updates() / "update_v1.9.0_v1.10.0" / first / second);
        bool replaced = false;
        const std::string failure = failureOf([&] { installPackageFiles(f.context, "..", staging, replaced); });
        if (total == MAX_FULL_PATH) {
            EXPECT_EQ(failure, "no error");
            EXPECT_TRUE(fs::is_directory(f.root() / first / second));
        } else {
            // The message gives the path relative to the work folder with backslashes, not the
            // absolute path that was too long.
            EXPECT_EQ(failure, "Unable to build full path: ..\\" + first + "\\" + second);
            // Only the inner folder is checked, because the outer one is already there from the
            // first pass.
            EXPECT_FALSE(fs::exists(f.root() / first / second));
        }
        // Without this the second pass would find the first pass's folder in the staging area and
        // install it again.
        fs::remove_all(f.updates() / "update_v1.9.0_v1.10.0");
    }
}

TEST_F(StepConfinementTest, CommandLinesLongerThanTheLimitStartNothing) {
    // A step's program: "..\bin\tool" + a blank + its arguments.
    const fs::path program = f.root() / "bin/tool";
    // The script writes its first argument to a log beside itself, so the log shows both that it
    // ran and what it was given.
    std::ofstream(program) << "#!/bin/sh\necho \"$1\" >> \"$0.log\"\n";
    fs::permissions(program, fs::perms::owner_all);
    const std::string prefix = "..\\bin\\tool ";
    for (const std::size_t length : {MAX_COMMAND_LINE, MAX_COMMAND_LINE + 1}) {
        SCOPED_TRACE(length);
        // The blank at the end of the prefix counts towards the length. The arguments hold no
        // blank, so they reach the script as one $1.
        const std::string args(length - prefix.size(), 'x');
        // Removes the first pass's log; otherwise its presence would hide that the second pass
        // started nothing.
        fs::remove(f.root() / "bin/tool.log");
        const std::string failure = failureOf([&] { runExecs(f.context, "..", {{"bin\\tool", args}}); });
        if (length == MAX_COMMAND_LINE) {
            EXPECT_EQ(failure, "no error");
            EXPECT_EQ(readFile(f.root() / "bin/tool.log"), args + "\n");
        } else {
            EXPECT_EQ(failure, "Unable to create process.");
            EXPECT_FALSE(fs::exists(f.root() / "bin/tool.log"));
        }
    }

    // The extractor's: ..\tools\7zr.exe x -y -o"<staging>" "<archive>".
    const std::string staging = "..\\updates\\update_v1.9.0_v1.10.0";
    fs::create_directories(f.updates() / "update_v1.9.0_v1.10.0");
    for (const std::size_t length : {MAX_COMMAND_LINE, MAX_COMMAND_LINE + 1}) {
        SCOPED_TRACE(length);
        // Built with the folder alone, the command line is everything but the archive's name,
        // which later goes in before the closing quote.
        const std::string fixed = extractorCommandLine("..\\updates\\", staging);
        ASSERT_EQ(fixed, "..\\tools\\7zr.exe x -y -o\"" + staging + "\" \"..\\updates\\\"");
        // The 3 is the length of ".7z", so the fixed part and the whole name add up to `length`.
        const std::string name = std::string(length - fixed.size() - 3, length == MAX_COMMAND_LINE ? 'g' : 'h') + ".7z";
        // The packed file is named after the archive's first letter, so g.txt or h.txt tells which
        // archive was unpacked.
        pack(sources.path() / name.substr(0, 1), {{name.substr(0, 1) + ".txt", "in"}}, f.updates() / name);
        const std::string failure = failureOf([&] { runExtractor(f.context, "..\\updates\\" + name, staging); });
        // Confirms the arithmetic on the real command line, so that the two passes lie exactly at
        // the limit and one past it.
        ASSERT_EQ(extractorCommandLine("..\\updates\\" + name, staging).size(), length);
        if (length == MAX_COMMAND_LINE) {
            EXPECT_EQ(failure, "no error");
            EXPECT_EQ(readFile(f.updates() / "update_v1.9.0_v1.10.0/g.txt"), "in");
        } else {
            EXPECT_EQ(failure, "Unable to create process.");
            EXPECT_FALSE(fs::exists(f.updates() / "update_v1.9.0_v1.10.0/h.txt"));
        }
    }
}

TEST_F(StepConfinementTest, AShortcutToATargetWhosePathIsTooLongIsNotMade) {
    EntornoUsuario user;
    const fs::path desktop = sources.path() / "Escritorio";
    fs::create_directories(desktop);
    // Sends the shortcut to a folder of the test instead of the real desktop.
    user.poner("XDG_DESKTOP_DIR", desktop.string());
    user.poner("PKEXEC_UID", "");
    // Links in the temporary folder's path are resolved first, since they would change the length
    // being counted.
    const std::string base = fs::weakly_canonical(f.root()).string() + "/";
    for (const std::size_t total : {MAX_FULL_PATH, MAX_FULL_PATH + 1}) {
        SCOPED_TRACE(total);
        // The 4 is the length of "bin/". No such file is created, so the shortcut depends on the
        // length of the path and not on its target being there.
        const std::string target = "bin/" + std::string(total - base.size() - 4, 't');
        ASSERT_EQ((base + target).size(), total);
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(("<versionUpdate from='1.0' to='1.1'><shortcut name='Cuevora' pathFile='" + target +
                                  "' pathShortcut='desktop' action='create'/></versionUpdate>")
                                     .c_str()),
                  tinyxml2::XML_SUCCESS);
        // Called without failureOf: a target that is too long leaves the shortcut out but raises
        // nothing, and an exception here would fail the test.
        applyShortcuts(f.context, *document.FirstChildElement("versionUpdate"));
        EXPECT_EQ(fs::exists(desktop / "Cuevora.desktop"), total == MAX_FULL_PATH);
        // Clears the first pass's shortcut so that the second pass can show that none is made.
        fs::remove(desktop / "Cuevora.desktop");
    }
}

}  // namespace
