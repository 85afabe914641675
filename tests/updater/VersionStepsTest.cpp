/*
 * Runs update manifests, built as text by the tests, against a temporary installation and checks
 * what ends up on disk, in the settings file, in the recorded view texts and in the service calls.
 * The fixture registers each package's bytes, and the manifest elements carry the size and md5
 * derived from those same bytes. The installed version lives in two places, the updater state and
 * the settings file, so a test that goes back to an earlier version must set both. Further tests
 * call the path check, the argument splitter and the deletion directly, cancel or close from
 * inside a view callback, and kill a forked updater halfway through a step.
 */
#include "UpdateFixture.h"

#include "core/UpdateWorker.h"
#include "core/VersionSteps.h"

#include "platform/InstallSettings.h"
#include "support/Esperas.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using cuevora::test::readFile;

// An installation at a version, with its settings file, and packages made by the test.
class VersionStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(settings()) << R"({"WorkDir": "/opt/cuevora", "Version": "1.9.0"})";
        platform::setInstallSettingsPath(settings());
        f.state.installedVersion = "1.9.0";
    }
    // The path is held outside the fixture and would otherwise still point into this test's folder
    // when the next test runs.
    void TearDown() override { platform::setInstallSettingsPath({}); }

    fs::path settings() const { return f.root() / "bin/installation.json"; }
    // Reads the version back from the settings file, not from `f.state`, so a check on it proves
    // that the step was written to disk.
    std::string version() const {
        const auto setting = platform::readInstallSetting("Version", 64);
        return setting.bytes;
    }

    /// A download element for an archive of `files`, served under `name`.
    std::string archive(const std::string& name, const std::map<std::string, std::string>& files) {
        // The prefixes keep the source tree and the finished archive apart: "a.7z" gives
        // "files-a.7z" and "built-a.7z". Both stay outside the installation, so they cannot
        // disturb the checks that the updates folder is empty.
        const fs::path built = sources.path() / ("built-" + name);
        pack(sources.path() / ("files-" + name), files, built);
        return download(name, readFile(built), "extract");
    }
    // Size and md5 come from the bytes being served, so the element verifies unless a test edits
    // its text afterwards. Values go in unescaped: a name holding a quote or an angle bracket
    // would break the manifest.
    std::string download(const std::string& name, const std::string& bytes, const std::string& action) {
        const DownloadEntry entry = f.entry(name, bytes, action);
        return "<download><file action='" + action + "' size='" + std::to_string(bytes.size()) + "'>" + name +
               "</file><check alg='md5'>" + entry.checks.at("md5") + "</check></download>";
    }
    static std::string step(const std::string& from, const std::string& to, const std::string& body) {
        return "<versionUpdate from='" + from + "' to='" + to + "'>" + body + "</versionUpdate>";
    }
    static std::string manifest(const std::string& steps) { return "<softwareUpdate>" + steps + "</softwareUpdate>"; }

    // Returns the text of the error, or "no error" when the manifest was applied, so that a
    // missing exception shows up as a plain mismatch in the comparison.
    std::string failure(const std::string& text) {
        try {
            applyUpdateManifest(f.context, text);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }

    // A stub program in bin/ that appends its arguments, one a line, to bin/<name>.log.
    void stubProgram(const std::string& name, int exitCode) {
        const fs::path program = f.root() / "bin" / name;
        // `$0` is the path the script was started by, which puts the log beside it. One line per
        // argument shows how they were split: "two three" on a single line was one argument.
        // Without arguments no log is made.
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"$0.log\"; done\nexit " << exitCode
                               << "\n";
        // A file made by a stream has no execute permission, so it has to be added before the
        // updater can start the script.
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }

    UpdateFixture f;
    cuevora::test::TempDir sources;
};

TEST_F(VersionStepsTest, ApplicableStepsAreChainedInOneRun) {
    std::ofstream(f.root() / "Data.old") << "old";
    const std::string first = step("1.9.0", "1.10.0", archive("a.7z", {{"Data/one.txt", "one"}, {"Data/sub/two.txt", "two"}}) +
                                                          download("notes.txt", "notes", "copy") + "<file>Data.old</file>");
    const std::string second = step("1.10.0", "1.11.0", archive("b.7z", {{"Data/one.txt", "uno"}}));
    const std::string unrelated = step("1.0.0", "1.1.0", "");
    // The two archives plus the 5 bytes of "notes".
    const std::int64_t packages = static_cast<std::int64_t>(fs::file_size(sources.path() / "built-a.7z") +
                                                            fs::file_size(sources.path() / "built-b.7z")) + 5;

    // The result counts applied steps. The unrelated one starts from 1.0.0, which is not
    // installed, and is passed over; 1.9.0 to 1.10.0 then makes 1.10.0 to 1.11.0 applicable.
    EXPECT_EQ(applyUpdateManifest(f.context, manifest(unrelated + first + second)), 2);
    EXPECT_EQ(f.state.installedVersion, "1.11.0");
    EXPECT_EQ(version(), "1.11.0");
    EXPECT_EQ(f.state.totalBytes, packages);
    EXPECT_EQ(readFile(f.root() / "Data/one.txt"), "uno");
    EXPECT_EQ(readFile(f.root() / "Data/sub/two.txt"), "two");
    EXPECT_EQ(readFile(f.root() / "notes.txt"), "notes");
    EXPECT_FALSE(fs::exists(f.root() / "Data.old"));
    // Writing the new version must keep the other settings in the file.
    EXPECT_EQ(readFile(settings()).find("/opt/cuevora") != std::string::npos, true);
    // Clean-up: no staging folder and no package is left.
    EXPECT_TRUE(fs::is_empty(f.updates()));
    EXPECT_EQ(f.view.text(UpdaterControl::StepLine), "Game updated to 1.11.0 version");
    EXPECT_EQ(f.view.text(UpdaterControl::DetailLine), "Done");

    // The same steps the other way round: one per run.
    f.state.installedVersion = "1.9.0";
    std::ofstream(settings()) << R"({"Version": "1.9.0"})";
    // Steps are tried once each in manifest order. At 1.9.0 the second step does not match yet,
    // then the first one applies, and the run does not go back. The next run starts at 1.10.0 and
    // takes the second.
    EXPECT_EQ(applyUpdateManifest(f.context, manifest(second + first)), 1);
    EXPECT_EQ(version(), "1.10.0");
    EXPECT_EQ(applyUpdateManifest(f.context, manifest(second + first)), 1);
    EXPECT_EQ(version(), "1.11.0");
}

TEST_F(VersionStepsTest, TheStepRunsItsPartsInOrderAndMayReplaceTheUpdater) {
    // The exit code 3 must not fail the step: a program that was started counts as run, whatever
    // it returns.
    stubProgram("tool", 3);
    std::ofstream(f.root() / "bin/Cuevora Updater") << "old updater";
    std::vector<std::string> order;
    f.service.current = platform::ServiceState::Running;
    int restarts = 0;
    f.context.startNewUpdater = [&] {
        ++restarts;
        return false;  // could not start: this process goes on
    };
    // The updater is packed under sub/ but has to land in bin/, while the service file stays where
    // the archive puts it. `bin\missing` does not exist, which is tolerated, unlike a file that
    // exists but cannot be started.
    const std::string first =
        step("1.9.0", "1.10.0",
             archive("u.7z", {{"sub/Cuevora Updater", "new updater"}, {"sub/Cuevora_service", "service"}}) +
                 "<exec args='one \"two three\"'>bin\\tool</exec><exec>bin\\missing</exec>");
    const std::string second = step("1.10.0", "1.11.0", archive("v.7z", {{"v.txt", "v"}}));
    EXPECT_EQ(applyUpdateManifest(f.context, manifest(first + second)), 2);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(readFile(f.root() / "bin/Cuevora Updater"), "new updater");
    EXPECT_EQ(readFile(f.root() / "bin/Cuevora Updater_old"), "old updater");
    EXPECT_EQ(readFile(f.root() / "sub/Cuevora_service"), "service");
    EXPECT_EQ(readFile(f.root() / "bin/tool.log"), "one\ntwo three\n");
    EXPECT_EQ(f.service.calls, (std::vector<std::string>{"stop", "start"}));
    EXPECT_EQ(version(), "1.11.0");

    std::vector<std::string> details;
    // Download progress is left out, so the comparison does not depend on how many such texts
    // there are.
    for (const auto& [control, text] : f.view.textCalls)
        if (control == UpdaterControl::DetailLine && text.find("downloading") == std::string::npos) details.push_back(text);
    const std::vector<std::string> expected = {
        "u.7z: checking integrity", "u.7z: extracting",     "Stopping Cuevora service", "bin\\tool: executing",
        "bin\\missing: executing",  "Installing update...", "Restarting Cuevora service", "Cleaning installation",
        "Done"};
    // Guards the range built below, which would run past the end of a shorter list. The texts of
    // the second step follow and are not compared.
    ASSERT_GE(details.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(details.begin(), details.begin() + expected.size()), expected);

    // The updater installed by the last step: no restart.
    restarts = 0;
    const std::string last = step("1.11.0", "1.12.0", archive("w.7z", {{"Cuevora Updater", "newest"}}));
    EXPECT_EQ(applyUpdateManifest(f.context, manifest(last)), 1);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(readFile(f.root() / "bin/Cuevora Updater"), "newest");
    // One earlier updater is kept: the "_old" copy from the first run has been overwritten.
    EXPECT_EQ(readFile(f.root() / "bin/Cuevora Updater_old"), "new updater");
}

TEST_F(VersionStepsTest, ErrorsLeaveTheStepForTheNextRun) {
    // A program that cannot be started, after the service was stopped: the service runs again.
    std::ofstream(f.root() / "bin/noexec") << "#!/bin/sh\n";
    fs::permissions(f.root() / "bin/noexec", fs::perms::owner_read | fs::perms::owner_write);
    const std::string broken = step("1.9.0", "1.10.0",
                                    archive("a.7z", {{"a.txt", "a"}}) + "<command>local-service-restart</command>"
                                                                        "<exec>bin\\noexec</exec>");
    // The service was already stopped when the error was thrown, so the "start" in the calls shows
    // that it is brought back on the failure path too.
    EXPECT_EQ(failure(manifest(broken)), "Unable to create process.");
    EXPECT_EQ(f.service.calls, (std::vector<std::string>{"stop", "start"}));
    EXPECT_EQ(version(), "1.9.0");
    EXPECT_TRUE(fs::exists(f.updates() / "a.7z"));
    EXPECT_TRUE(fs::exists(f.updates() / "update_v1.9.0_v1.10.0"));

    // The next run reuses the package and the staging folder.
    fs::permissions(f.root() / "bin/noexec", fs::perms::owner_all);
    // The count below must cover the repeated run alone.
    f.server.clearRequests();
    EXPECT_EQ(applyUpdateManifest(f.context, manifest(broken)), 1);
    EXPECT_EQ(f.server.requests().size(), 1u);  // HEAD only: the package was complete
    EXPECT_EQ(version(), "1.10.0");

    // A file where a folder must go.
    std::ofstream(f.root() / "Blocked") << "x";
    f.state.installedVersion = "1.10.0";
    // The archive needs Blocked as a folder, but a plain file has that name.
    EXPECT_EQ(failure(manifest(step("1.10.0", "1.11.0", archive("b.7z", {{"Blocked/in.txt", "in"}})))),
              "Unable to create directory. (" + std::to_string(ENOTDIR) + "): ..\\Blocked");
    // A failed download shows its text in the message area.
    f.state.installedVersion = "1.10.0";
    std::string bad = step("1.10.0", "1.11.0", download("c.bin", "c", "copy"));
    // The replaced text has the same 8 characters. The server still sends one byte with a matching
    // md5, so the wrong size alone makes every attempt fail until the retries run out.
    bad.replace(bad.find("size='1'"), 8, "size='0'");
    EXPECT_EQ(failure(manifest(bad)), "File verification failed. Maximum number of retries reached.");
    EXPECT_EQ(f.view.text(UpdaterControl::MessageArea), "File verification failed. Maximum number of retries reached.");
    EXPECT_TRUE(f.view.visible.at(UpdaterControl::MessageArea));
    EXPECT_FALSE(f.view.visible.at(UpdaterControl::FileBar));
}

TEST_F(VersionStepsTest, CancelDuringTheThirdOfFivePackagesStagesNothing) {
    std::string body;
    for (int i = 1; i <= 5; ++i)
        body += download("p" + std::to_string(i) + ".bin", packageBytes(300000, static_cast<unsigned>(i)), "copy");
    class CancellingView : public RecordingView {
    public:
        UpdaterState* state = nullptr;
        void setText(UpdaterControl control, const std::string& text) override {
            RecordingView::setText(control, text);
            // The view is called from within the run, so the cancel falls inside the third
            // download without threads or timing. `state` must be set before the run starts.
            if (text.rfind("p3.bin: downloading ", 0) == 0) state->cancelRequested = true;
        }
    } view;
    view.state = &f.state;
    UpdateContext context{f.state, view, f.context.site, f.service, f.context.sleepMs};
    // A cancel is not an error: the run returns 0 applied steps. Finished and begun packages stay,
    // and staging has not started because it waits for all packages.
    EXPECT_EQ(applyUpdateManifest(context, manifest(step("1.9.0", "1.10.0", body))), 0);
    EXPECT_TRUE(fs::exists(f.updates() / "p1.bin"));
    EXPECT_TRUE(fs::exists(f.updates() / "p3.bin"));
    EXPECT_FALSE(fs::exists(f.updates() / "p4.bin"));
    EXPECT_FALSE(fs::exists(f.updates() / "update_v1.9.0_v1.10.0"));
    EXPECT_EQ(version(), "1.9.0");
}

TEST_F(VersionStepsTest, DeletionsStayInsideTheInstallation) {
    fs::create_directories(f.root() / "Old/deep");
    std::ofstream(f.root() / "Old/deep/a.txt") << "a";
    std::ofstream(f.root() / "Old/b.txt") << "b";
    std::ofstream(sources.path() / "outside.txt") << "keep";
    fs::create_symlink(sources.path(), f.root() / "link");
    // In order: a path that does not exist, a folder deleted with its contents, a way out through
    // a link, an absolute path, a climb above the installation, and the installation folder
    // itself. Just the second may remove anything.
    const std::vector<std::string> paths = {"..\\Missing", "..\\Old", "..\\link\\outside.txt",
                                            (sources.path() / "outside.txt").string(), "..\\..\\x", ".."};
    deleteListedFiles(f.context, "..", paths);
    EXPECT_FALSE(fs::exists(f.root() / "Old"));
    EXPECT_TRUE(fs::exists(sources.path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(f.root() / "bin"));
}

TEST(VersionStepsPathsTest, WithinFolderAndArguments) {
    cuevora::test::TempDir dir;
    fs::create_directories(dir.path() / "install/bin");
    fs::create_directories(dir.path() / "other");
    fs::create_symlink(dir.path() / "other", dir.path() / "install/out");
    cuevora::test::WorkFolderScope work(dir.path() / "install/bin");
    // With install/bin as the work folder, ".." is the installation. A path need not exist to be
    // inside, the folder does not count as within itself, and `..\Data\..\..\x` climbs out after
    // entering. The link `out` leads to a folder elsewhere, so it and what lies under it are
    // outside.
    const std::pair<std::string, bool> cases[] = {
        {"..\\Data\\x", true},   {"..\\bin", true},      {"..", false},          {"..\\..\\x", false},
        {"..\\Data\\..\\..\\x", false}, {"/etc/passwd", false}, {"..\\out\\x", false}, {"..\\out", false},
    };
    for (const auto& [path, inside] : cases) EXPECT_EQ(isWithinFolder("..", path), inside) << path;

    EXPECT_EQ(splitArguments(""), std::vector<std::string>{});
    // Runs of spaces separate without making empty arguments, a quoted empty string does make one,
    // and quotes inside a word join it: `d"e f"` becomes "de f".
    EXPECT_EQ(splitArguments("  a  \"b c\" \"\" d\"e f\""), (std::vector<std::string>{"a", "b c", "", "de f"}));
    // The name depends on the two versions alone, which lets a later run find the folder an
    // interrupted one left.
    EXPECT_EQ(stagingFolderOf({"1.9.0", "1.10.0"}), "..\\updates\\update_v1.9.0_v1.10.0");
}

}  // namespace

namespace {

// A power cut in the middle of a step's installation, played by killing an updater process
// while the step's program runs: the next run repeats the step and ends at its version.
TEST_F(VersionStepsTest, AnUpdaterKilledWhileInstallingIsRepeatedByTheNextRun) {
    const fs::path marker = f.root() / "running.pid";
    const fs::path hold = f.root() / "hold";
    std::ofstream(hold) << "";
    // While "hold" exists the program reports its process and waits to be killed.
    const fs::path program = f.root() / "bin/pause";
    // The process id is written to a ".part" file and then renamed, so the test never reads a
    // half-written marker. `exec` keeps the shell's process id for the sleep, so killing that id
    // ends it.
    std::ofstream(program) << "#!/bin/sh\nif [ -e '" << hold.string() << "' ]; then echo $$ > '" << marker.string()
                           << ".part' && mv '" << marker.string() << ".part' '" << marker.string()
                           << "'; exec sleep 600; fi\n";
    fs::permissions(program, fs::perms::owner_all);
    const std::string text = manifest(step("1.9.0", "1.10.0", archive("a.7z", {{"Data/new.txt", "new"}}) +
                                                                  "<exec>bin\\pause</exec>"));
    // The child works on its own copy of the fixture: its changes to `f.state` do not reach this
    // process, which still holds 1.9.0 for the repeated run.
    const pid_t updater = ::fork();
    ASSERT_GE(updater, 0);
    if (updater == 0) {
        try {
            applyUpdateManifest(f.context, text);
        } catch (...) {
        }
        // Leaves without destructors or exit handlers, so the child neither cleans up the
        // fixture's folders nor goes on with the remaining tests.
        std::_Exit(0);
    }
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return fs::exists(marker); }, std::chrono::seconds(120)));
    // The updater is killed before its program; the other way round it could see the program end
    // and complete the step.
    const pid_t paused = static_cast<pid_t>(std::stol(readFile(marker)));
    ::kill(updater, SIGKILL);
    ::kill(paused, SIGKILL);
    int status = 0;
    ::waitpid(updater, &status, 0);
    // The files are in place but the version is not, since it is recorded after the step's
    // programs have run. That order is what makes the step repeat.
    EXPECT_EQ(version(), "1.9.0");
    EXPECT_EQ(readFile(f.root() / "Data/new.txt"), "new");  // installed before the cut

    // Without this file the program exits at once and the repeated step can finish.
    fs::remove(hold);
    EXPECT_EQ(applyUpdateManifest(f.context, text), 1);
    EXPECT_EQ(version(), "1.10.0");
    EXPECT_TRUE(fs::is_empty(f.updates()));
    // A leftover such as a temporary copy with a suffix of its own would show here as an
    // unexpected extension.
    for (const auto& entry : fs::directory_iterator(f.root() / "bin"))
        EXPECT_EQ(entry.path().extension(), entry.path().filename() == "installation.json" ? ".json" : "") << entry.path();
}

}  // namespace

namespace {

// A close asked while a step installs waits for the step's end; outside it, it is at once.
TEST_F(VersionStepsTest, ClosingWaitsForTheInstallationOfAStep) {
    class ClosingView : public RecordingView {
    public:
        UpdaterState* state = nullptr;
        // Starts at -1, so that 0 proves the installing text was seen and no close happened then.
        int closesWhileInstalling = -1;
        void setText(UpdaterControl control, const std::string& text) override {
            RecordingView::setText(control, text);
            if (text != "Installing update...") return;
            // Asked twice on purpose: both requests must end in a single close once the step is
            // done.
            requestClose(*state, *this);
            requestClose(*state, *this);
            closesWhileInstalling = closeCalls;
        }
    } view;
    view.state = &f.state;
    UpdateContext context{f.state, view, f.context.site, f.service, f.context.sleepMs};
    EXPECT_EQ(applyUpdateManifest(context, manifest(step("1.9.0", "1.10.0", archive("a.7z", {{"a.txt", "a"}})))), 1);
    EXPECT_EQ(view.closesWhileInstalling, 0);
    EXPECT_EQ(view.closeCalls, 1);
    EXPECT_EQ(view.text(UpdaterControl::DetailLine), "Done");
    requestClose(f.state, view);
    EXPECT_EQ(view.closeCalls, 2);
}

}  // namespace
