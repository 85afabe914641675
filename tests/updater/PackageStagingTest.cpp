/*
 * Tests what happens to a downloaded update before it is installed: the local service is stopped
 * and restarted, package files are extracted or copied into the staging folder, and desktop
 * shortcuts are created or deleted. The tests build a small versionUpdate element with Step or
 * fill a DownloadEntry by hand, then call the step on the fixture's folders. Results are read back
 * from disk, from the calls the fake service received and from the recorded detail lines. Archives
 * are real ones made by pack(), so the extractor runs as a child process. The last test checks the
 * text of a desktop entry on its own.
 */
#include "UpdateFixture.h"

#include "core/PackageDownload.h"
#include "core/PackageStaging.h"
#include "core/ServiceSteps.h"

#include "platform/ChildProcess.h"
#include "support/EntornoUsuario.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using cuevora::test::readFile;
using platform::ServiceState;

// Written with backslashes and relative, as the updater passes it. The tests create the same
// folder as updates()/update_v1.0_v1.1, so they pass only if the code under test translates the
// path.
constexpr const char* STAGING = "..\\updates\\update_v1.0_v1.1";

// Keeps the parsed document together with its root element. The element points into the document,
// so a Step must outlive every use of it. If the root is not versionUpdate, element is null.
struct Step {
    explicit Step(const std::string& xml) {
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        element = document.FirstChildElement("versionUpdate");
    }
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLElement* element = nullptr;
};

// Reads textCalls rather than the last text, so order and repeats are kept. It does not take the
// view's lock and is meant for use after the step has returned.
std::vector<std::string> detailLines(const RecordingView& view) {
    std::vector<std::string> lines;
    for (const auto& [control, text] : view.textCalls)
        if (control == UpdaterControl::DetailLine) lines.push_back(text);
    return lines;
}

class ServiceStepTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(f.updates() / "update_v1.0_v1.1"); }
    UpdateFixture f;
};

TEST_F(ServiceStepTest, AStepThatAsksForItStopsAndRestartsTheService) {
    struct Case {
        const char* what;
        std::string command;
        std::string stagedFile;  // relative to the staging folder
        bool stops;
    };
    // The service is stopped either for the exact command or because the staging folder holds a
    // new service program, at any depth. That file name is matched with its capital letter, and
    // another command has no effect.
    const Case cases[] = {
        {"command", "local-service-restart", "", true},
        {"new service program", "", "sub/bin/Cuevora_service", true},
        {"lower-case program name", "", "cuevora_service", false},
        {"other command", "restart", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateFixture g;
        const fs::path staging = g.updates() / "update_v1.0_v1.1";
        if (!c.stagedFile.empty()) {
            fs::create_directories((staging / c.stagedFile).parent_path());
            std::ofstream(staging / c.stagedFile) << "x";
        } else {
            fs::create_directories(staging);
        }
        Step step("<versionUpdate from='1.0' to='1.1'>" +
                  (c.command.empty() ? std::string() : "<command>" + c.command + "</command>") + "</versionUpdate>");
        // Starts as true so that the rows without a stop prove that the function writes false
        // itself.
        bool stopped = true;
        stopLocalService(g.context, *step.element, STAGING, stopped);
        EXPECT_EQ(stopped, c.stops);
        if (!c.stops) {
            EXPECT_TRUE(g.service.calls.empty());
            EXPECT_TRUE(detailLines(g.view).empty());
            continue;
        }
        EXPECT_EQ(g.service.current, ServiceState::Stopped);
        EXPECT_TRUE(restartLocalService(g.context));
        EXPECT_EQ(g.service.calls, (std::vector<std::string>{"stop", "start"}));
        EXPECT_EQ(detailLines(g.view), (std::vector<std::string>{"Stopping Cuevora service", "Restarting Cuevora service"}));
        EXPECT_EQ(g.service.current, ServiceState::Running);
    }
}

TEST_F(ServiceStepTest, AMissingServiceCountsAsStoppedAndAStuckOneFails) {
    Step step("<versionUpdate from='1.0' to='1.1'><command>local-service-restart</command></versionUpdate>");
    f.service.current = ServiceState::NotInstalled;
    // Starts as false, so the function must set it: a service that is not installed counts as
    // stopped without any request being sent.
    bool stopped = false;
    stopLocalService(f.context, *step.element, STAGING, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(f.service.calls.empty());
    EXPECT_FALSE(queryServiceState(f.context));

    UpdateFixture g;
    fs::create_directories(g.updates() / "update_v1.0_v1.1");
    // The service stays pending after a stop request, so the step asks 30 times and then throws.
    // It also resets stopped, still true from the first part, to false, and it does not try to
    // start the service.
    g.service.afterStop = ServiceState::Pending;
    EXPECT_EQ(failureOf([&] { stopLocalService(g.context, *step.element, STAGING, stopped); }),
              "Unable to stop service 'Cuevora service'.");
    EXPECT_FALSE(stopped);
    EXPECT_EQ(std::count(g.service.calls.begin(), g.service.calls.end(), "stop"), 30);
    EXPECT_EQ(std::count(g.service.calls.begin(), g.service.calls.end(), "start"), 0);
    EXPECT_GT(g.waitedMs, 0);

    // A refusal (polkit said no) is retried as well, then fails the same way.
    UpdateFixture h;
    fs::create_directories(h.updates() / "update_v1.0_v1.1");
    h.service.stopAnswer = platform::ServiceRequest::AccessDenied;
    EXPECT_EQ(failureOf([&] { stopLocalService(h.context, *step.element, STAGING, stopped); }),
              "Unable to stop service 'Cuevora service'.");
}

TEST_F(ServiceStepTest, ARestartThatFailsThreeTimesIsReportedOnTheDetailLine) {
    f.service.current = ServiceState::Stopped;
    f.service.startAnswer = platform::ServiceRequest::Failed;
    // Unlike a failed stop, a failed restart does not throw: after three start requests it returns
    // false and leaves its message on the detail line.
    EXPECT_FALSE(restartLocalService(f.context));
    EXPECT_EQ(f.service.calls, (std::vector<std::string>{"start", "start", "start"}));
    EXPECT_EQ(f.view.text(UpdaterControl::DetailLine), "Unable to restart service 'Cuevora service'.");
}

class StagingTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(staging()); }
    fs::path staging() const { return f.updates() / "update_v1.0_v1.1"; }
    // A download entry as staging needs it: name, backslash path and action. Size and digests stay
    // unset because they are not checked at this stage.
    DownloadEntry local(const std::string& name, const std::string& action) {
        DownloadEntry entry;
        entry.name = name;
        entry.localPath = "..\\updates\\" + name;
        entry.action = action;
        return entry;
    }
    UpdateFixture f;
    cuevora::test::TempDir sources;
};

TEST_F(StagingTest, OnlyTheFirstVolumeIsExtractedAndOtherActionsCopy) {
    // Volumes of 100k hold 102400 bytes, so 300000 bytes that hardly compress need three of them.
    // The ASSERT confirms it; with fewer volumes the loop below would not test the later ones.
    pack(sources.path(), {{"Data/a.txt", packageBytes(300000, 1)}, {"b.txt", "bee"}}, f.updates() / "pkg.7z",
         {"-v100k"});
    ASSERT_TRUE(fs::exists(f.updates() / "pkg.7z.003"));
    // The extractor finds the later volumes by itself when given the first. The second and third
    // are therefore passed over without even a detail line, which the single line expected below
    // shows.
    for (const char* name : {"pkg.7z.001", "pkg.7z.002", "pkg.7z.003"}) stagePackageFile(f.context, local(name, "extract"), STAGING);
    EXPECT_EQ(readFile(staging() / "Data/a.txt"), packageBytes(300000, 1));
    EXPECT_EQ(readFile(staging() / "b.txt"), "bee");
    EXPECT_EQ(detailLines(f.view), (std::vector<std::string>{"pkg.7z.001: extracting"}));

    // The action as the manifest writes it, in any letter case.
    pack(sources.path(), {{"c.txt", "sea"}}, f.updates() / "more.7z");
    Step step("<versionUpdate from='1.0' to='1.1'><download><file action='Extract'>more.7z</file>"
              "<check alg='md5'>0</check></download></versionUpdate>");
    // The entry's digest of 0 matches nothing, yet extraction succeeds, since verification belongs
    // to the download. at(0) throws if the manifest gave no entry.
    stagePackageFile(f.context, readDownloads("..", step.element->FirstChildElement("download")).at(0), STAGING);
    EXPECT_EQ(readFile(staging() / "c.txt"), "sea");

    // The action decides, not the file's extension: "Extracted" is not "extract", so this .7z is
    // copied as it is.
    std::ofstream(f.updates() / "notes.7z") << "plain";
    stagePackageFile(f.context, local("notes.7z", "Extracted"), STAGING);
    EXPECT_EQ(readFile(staging() / "notes.7z"), "plain");
    EXPECT_EQ(f.view.text(UpdaterControl::DetailLine), "notes.7z: copying");
    stagePackageFile(f.context, local("missing.bin", "copy"), STAGING);  // a failed copy is passed over
    EXPECT_FALSE(fs::exists(staging() / "missing.bin"));
}

TEST_F(StagingTest, BadArchivesAreRefused) {
    std::ofstream(f.updates() / "broken.7z", std::ios::binary) << packageBytes(200);
    EXPECT_EQ(failureOf([&] { stagePackageFile(f.context, local("broken.7z", "extract"), STAGING); }),
              "Unable to extract the package.");

    // Damaged data behind a sound listing: the extractor itself ends with 2.
    pack(sources.path(), {{"d.bin", packageBytes(100000, 7)}}, f.updates() / "damaged.7z", {"-mx0"});
    {
        // Opening for both reading and writing keeps the existing content; output alone would
        // truncate the archive. The block closes the stream, so the change is on disk before
        // extraction.
        std::fstream damaged(f.updates() / "damaged.7z", std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(5000);
        damaged.write("broken", 6);
    }
    EXPECT_EQ(failureOf([&] { stagePackageFile(f.context, local("damaged.7z", "extract"), STAGING); }),
              "Unable to extract the package.");

    // A symbolic link that leads out of the installation is never unpacked.
    fs::create_directories(sources.path() / "l");
    fs::create_symlink("/etc", sources.path() / "l/out");
    // -snl stores the link itself instead of the file it points to. The whole archive is refused,
    // so the harmless in.txt next to the link is not unpacked either.
    pack(sources.path() / "l", {{"in.txt", "in"}}, f.updates() / "links.7z", {"-snl", "out"});
    EXPECT_EQ(failureOf([&] { stagePackageFile(f.context, local("links.7z", "extract"), STAGING); }),
              "Unable to extract the package.");
    EXPECT_FALSE(fs::exists(staging() / "in.txt"));

    // Comes last because it replaces the extractor for the rest of the test. The archive is sound
    // here, so the different message comes from the process that cannot start.
    f.context.extractor = (sources.path() / "no-such-7zr").string();
    pack(sources.path(), {{"c.txt", "c"}}, f.updates() / "fine.7z");
    EXPECT_EQ(failureOf([&] { stagePackageFile(f.context, local("fine.7z", "extract"), STAGING); }),
              "Unable to create process.");
}

TEST_F(StagingTest, ShortcutsAreMadeOnlyOnTheDesktopForInstalledTargets) {
    EntornoUsuario user;
    const fs::path desktop = sources.path() / "Escritorio";
    fs::create_directories(desktop);
    // Points the desktop at a temporary folder, so the user's real one is not touched. Its name
    // differs from "Desktop", which shows that pathShortcut is a keyword and not a folder name.
    user.poner("XDG_DESKTOP_DIR", desktop.string());
    user.poner("PKEXEC_UID", "");
    fs::create_directories(f.root() / "bin");
    std::ofstream(f.root() / "bin/game run") << "x";
    const auto step = [&](const std::string& folder, const std::string& action, const std::string& target) {
        Step s("<versionUpdate from='1.0' to='1.1'><shortcut name='Cuevora' pathFile='" + target + "' pathShortcut='" +
               folder + "' action='" + action + "'/></versionUpdate>");
        applyShortcuts(f.context, *s.element);
    };
    const fs::path file = desktop / "Cuevora.desktop";
    // The action is compared with its letter case, so "Create" does nothing, while the folder
    // keyword is also accepted as "DESKTOP" further down.
    step("Desktop", "Create", "bin/game run");
    EXPECT_FALSE(fs::exists(file));
    // Neither a folder other than the desktop nor a target that leads out of the installation
    // gives a shortcut.
    step(sources.path().string(), "create", "bin/game run");
    step("desktop", "create", "../outside");
    EXPECT_TRUE(fs::is_empty(desktop));
    EXPECT_FALSE(fs::exists(sources.path() / "Cuevora.desktop"));

    step("Desktop", "create", "bin/game run");
    // The entry holds the resolved path, so the expected text is resolved too; otherwise a
    // symbolic link in the temporary path would make them differ.
    const std::string target = fs::weakly_canonical(f.root() / "bin/game run").string();
    EXPECT_EQ(readFile(file), "[Desktop Entry]\nType=Application\nName=Cuevora\nExec=\"" + target + "\"\nPath=" +
                                  fs::path(target).parent_path().string() + "\n");
    step("DESKTOP", "delete", "bin/game run");
    EXPECT_FALSE(fs::exists(file));
}

TEST(DesktopEntryTest, ExecQuotesWhatTheRulesReserve) {
    // Exec is escaped twice, first as a quoted argument and then as a string value. A quote
    // becomes \" and then \\", and a single backslash ends up as four. A percent sign is doubled
    // because it would start a field code. Name goes through the string rule alone, so its
    // backslash is merely doubled.
    EXPECT_EQ(desktopEntryText("A\\B", "/opt/a \"b\" $c `d` 50%\\e"),
              "[Desktop Entry]\nType=Application\nName=A\\\\B\nExec=\"/opt/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\` 50%%\\\\\\\\e\"\n"
              "Path=/opt\n");
}

}  // namespace
