/*
 * Checks one run of the updater as the window shows it, along with the button, the server location
 * and the progress texts. runUpdate gets its fetch and apply work as functions, so the tests
 * replace both and need neither a network nor a real installation. The run passes its results on
 * through the shared UpdaterState and the view, and a recording view keeps what was shown for the
 * checks. The button's stage links the parts: a click during a run asks it to cancel, and the end
 * of a run moves the button to its closing stage.
 */
#include "RecordingView.h"

#include "core/Progress.h"
#include "core/ServerLocations.h"
#include "core/UpdateWorker.h"
#include "core/UpdaterState.h"

#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

class UpdateWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "bin");
        // Keeps the tests away from the settings of the user who runs them.
        platform::setUserSettingsPath(dir.path() / "user" / "settings.json");
        state.installedVersion = "1.10.0";
    }
    void TearDown() override { platform::setUserSettingsPath({}); }

    // Steps whose fetch answers `manifest` with `ok` and whose apply answers `applied`.
    UpdateSteps steps(bool ok = true, int applied = 0) {
        // Both functions capture the fixture, so the returned steps must not be used after the
        // test has ended.
        UpdateSteps s;
        // The manifest is filled in even when `ok` is false, so a failed run is decided by the
        // return value and not by an empty text.
        s.fetchManifest = [this, ok](const UpdaterState& st, std::string& out) {
            // Taken at the moment of the request, so it shows whether the channel was set in time.
            channelSeen = st.updateChannel;
            out = "<softwareUpdate/>";
            return ok;
        };
        s.applyManifest = [this, applied](UpdaterState& st, UpdaterView&, const std::string&) {
            ++applyCalls;
            // Raising the version is the apply step's work; the final text takes its number from
            // the state afterwards.
            if (applied > 0) st.installedVersion = "1.11.0";
            return applied;
        };
        return s;
    }

    TempDir dir;
    // Declared after `dir`, whose path it uses.
    WorkFolderScope work{dir.path() / "bin"};
    UpdaterState state;
    RecordingView view;
    std::string channelSeen;
    int applyCalls = 0;
};

TEST_F(UpdateWorkerTest, NothingToApplyShowsAlreadyUpdatedAndHidesTheProgress) {
    runUpdate(state, view, steps());
    EXPECT_EQ(view.textCalls.front(), std::make_pair(UpdaterControl::StepLine, std::string("Retrieving updating information...")));
    EXPECT_EQ(view.text(UpdaterControl::MessageArea), "Cuevora is already updated (1.10.0).");
    EXPECT_TRUE(view.visible.at(UpdaterControl::MessageArea));
    // `at` throws for a control whose visibility was not set, so each of these must have been
    // hidden explicitly.
    for (const UpdaterControl hidden : {UpdaterControl::FileBar, UpdaterControl::OverallBar, UpdaterControl::StepLine})
        EXPECT_FALSE(view.visible.at(hidden));
    EXPECT_EQ(view.text(UpdaterControl::Button), "Close");
    EXPECT_EQ(state.buttonStage, 2);
    EXPECT_TRUE(view.errorBoxes.empty());
}

TEST_F(UpdateWorkerTest, AppliedStepsFillTheBarsAndShowTheNewVersion) {
    runUpdate(state, view, steps(true, 2));
    // The replaced apply step does not touch the view, so the full bars and the title come from
    // runUpdate itself.
    EXPECT_EQ(view.bars.at(UpdaterControl::FileBar), 100);
    EXPECT_EQ(view.bars.at(UpdaterControl::OverallBar), 100);
    EXPECT_EQ(view.title, "100% - Cuevora Updater");
    EXPECT_EQ(view.text(UpdaterControl::StepLine), "Cuevora has been updated to 1.11.0 version.");
    EXPECT_EQ(view.text(UpdaterControl::Button), "Close");
    EXPECT_FALSE(view.hasText(UpdaterControl::MessageArea));
}

TEST_F(UpdateWorkerTest, CancelDuringTheRequestAppliesNothingAndLeavesNoFinalText) {
    UpdateSteps s = steps(true, 1);
    s.fetchManifest = [this](const UpdaterState&, std::string& out) {
        // The click is made from within the fetch, which puts it in the middle of the request
        // without a second thread.
        clickButton(state, view);  // the player cancels while the request runs
        EXPECT_EQ(view.text(UpdaterControl::Button), "Exit");
        EXPECT_EQ(state.buttonStage, 1);
        out = "<softwareUpdate/>";
        // The fetch still succeeds, so the request to cancel is the only reason left for not
        // applying.
        return true;
    };
    runUpdate(state, view, s);
    EXPECT_EQ(applyCalls, 0);
    EXPECT_EQ(state.buttonStage, 2);
    // The button keeps the "Exit" from the click; a run that ends normally would have set "Close".
    EXPECT_EQ(view.text(UpdaterControl::Button), "Exit");
    EXPECT_EQ(view.text(UpdaterControl::StepLine), "Retrieving updating information...");
    EXPECT_FALSE(view.hasText(UpdaterControl::MessageArea));
    // No control was shown or hidden, so a cancelled run leaves the window as it was at the
    // request.
    EXPECT_TRUE(view.visible.empty());
    EXPECT_TRUE(view.title.empty());
    EXPECT_TRUE(view.errorBoxes.empty());
}

TEST_F(UpdateWorkerTest, ErrorsEndInTheErrorBoxAndTheExitButton) {
    struct Case {
        UpdateSteps steps;
        std::string text;
    };
    UpdateSteps throwing = steps();
    // The fetch before it succeeds, so the exception leaves from the apply step, and its text must
    // reach the error box unchanged.
    throwing.applyManifest = [](UpdaterState&, UpdaterView&, const std::string&) -> int {
        throw std::runtime_error("No correct versions found.");
    };
    const Case cases[] = {{steps(false), "Error retrieving updating information."}, {throwing, "No correct versions found."}};
    for (const Case& c : cases) {
        // A new view and state for each case keep the first error out of the second one's list.
        RecordingView fresh;
        UpdaterState st;
        runUpdate(st, fresh, c.steps);
        EXPECT_EQ(fresh.errorBoxes, std::vector<std::string>{c.text});
        EXPECT_EQ(fresh.text(UpdaterControl::Button), "Exit");
        EXPECT_EQ(st.buttonStage, 2);
        EXPECT_EQ(fresh.closeCalls, 0);  // the window stays until the player closes it
    }
}

TEST_F(UpdateWorkerTest, TheChannelFileReachesTheRequest) {
    struct Case {
        std::optional<std::string> file;
        std::string channel;
    };
    // A missing file and an empty one both give no channel. A carriage return before the line feed
    // is dropped while the line feed stays, a zero byte ends the text, and 600 characters are cut
    // to 511. The explicit length 5 keeps the zero byte in the string, where a bare literal would
    // stop at it.
    const Case cases[] = {{std::nullopt, ""}, {"", ""}, {"beta\n", "beta\n"}, {"beta\r\n", "beta\n"},
                          {std::string("be\0ta", 5), "be"}, {std::string(600, 'x'), std::string(511, 'x')}};
    for (const Case& c : cases) {
        // Removes the previous case's file, so that the case without one really has none.
        std::filesystem::remove(dir.path() / "bin" / "_test");
        if (c.file) dir.write("bin/_test", *c.file);
        // The same state serves all the cases, so the channel has to be read anew at each run.
        runUpdate(state, view, steps());
        EXPECT_EQ(channelSeen, c.channel);
    }
}

TEST_F(UpdateWorkerTest, ButtonStages) {
    // Stage 0: Cancel asks to cancel and the window stays.
    clickButton(state, view);
    EXPECT_TRUE(state.cancelRequested);
    EXPECT_EQ(state.buttonStage, 1);
    EXPECT_EQ(view.text(UpdaterControl::Button), "Exit");
    EXPECT_EQ(view.closeCalls, 0);
    // Stage 1 and 2: the click closes.
    clickButton(state, view);
    EXPECT_EQ(view.closeCalls, 1);
    // Sets by hand the stage that a finished run leaves behind.
    state.buttonStage = 2;
    clickButton(state, view);
    EXPECT_EQ(view.closeCalls, 2);
}

TEST_F(UpdateWorkerTest, StoredLocationSelectsTheList) {
    struct Case {
        std::optional<std::string> stored;
        std::string chosen;
    };
    // Only an exact name is taken: another case, a trailing blank, an empty text or no setting at
    // all falls back to Europe.
    const Case cases[] = {{"Asia", "Asia"}, {"America", "America"}, {"asia", "Europe"}, {"", "Europe"},
                          {std::nullopt, "Europe"}, {"Asia ", "Europe"}};
    for (const Case& c : cases) {
        // Starts each case without a settings file, so that the last one has nothing stored.
        std::filesystem::remove(platform::userSettingsPath());
        if (c.stored) {
            ASSERT_TRUE(platform::writeUserSetting("updates_server_location", *c.stored));
        }
        // Taken before the list is filled, to show that falling back to Europe does not store
        // Europe.
        const auto before = cuevora::test::readFile(platform::userSettingsPath());
        fillServerLocations(view, state);
        EXPECT_EQ(view.selectedLocation, c.chosen);
        EXPECT_EQ(view.locations, (std::vector<std::string>{"America", "Asia", "Europe"}));
        EXPECT_EQ(state.location(), c.chosen);
        EXPECT_EQ(cuevora::test::readFile(platform::userSettingsPath()), before);  // nothing written at start
    }
}

TEST_F(UpdateWorkerTest, ChangingTheLocationStoresItAndRestartsOnlyOnAChange) {
    // Sets the current location first, since a change is judged against it.
    fillServerLocations(view, state);
    ASSERT_EQ(state.location(), "Europe");
    changeServerLocation("Europe", state);
    EXPECT_FALSE(state.restartDownload);
    // Choosing the current location again still stores it, although it asks for no restart.
    EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::optional<std::string>("Europe"));
    changeServerLocation("Asia", state);
    EXPECT_TRUE(state.restartDownload);
    EXPECT_EQ(state.location(), "Asia");
    EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::optional<std::string>("Asia"));
}

TEST(UpdaterProgressTest, RemainingTimeTexts) {
    // The text has at most two units and drops the rest: 3725 seconds are 1 hour and 125 seconds,
    // so 2 minutes, and the last 5 seconds are left out. Hours come with their minutes even when
    // these are 0, each unit has its own singular, and negative times count as 0.
    const std::pair<std::int64_t, const char*> cases[] = {
        {3725, "1 hour 2 minutes"}, {59, "59 seconds"}, {60, "1 minute"}, {7200, "2 hours 0 minutes"},
        {0, "0 seconds"},           {1, "1 second"},    {3600, "1 hour 0 minutes"}, {3660, "1 hour 1 minute"},
        {-5, "0 seconds"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatRemainingTime(seconds), text) << seconds;
}

TEST(UpdaterProgressTest, BarAndTitle) {
    struct Case {
        std::uint32_t done;
        std::int32_t total;
        bool capAt99;
        int bar;
        std::string title;
    };
    // Percentages are rounded down: 199 of 200 is 99.5 and shows 99. The cap applies to the title
    // alone, so 200 of 200 fills the bar to 100 while the title stays at 99%. A total of zero or
    // less gives 0, and 400 of 200 stops at 100.
    const Case cases[] = {
        {50, 200, true, 25, "25% - Cuevora Updater"},   {200, 200, true, 100, "99% - Cuevora Updater"},
        {1, 1, false, 100, "100% - Cuevora Updater"},   {0, 0, true, 0, "0% - Cuevora Updater"},
        {10, -5, true, 0, "0% - Cuevora Updater"},      {400, 200, false, 100, "100% - Cuevora Updater"},
        {199, 200, false, 99, "99% - Cuevora Updater"},
    };
    for (const Case& c : cases) {
        RecordingView view;
        showProgress(view, c.done, c.total, c.capAt99);
        EXPECT_EQ(view.bars.at(UpdaterControl::OverallBar), c.bar) << c.done << "/" << c.total;
        EXPECT_EQ(view.title, c.title);
    }
}

}  // namespace
