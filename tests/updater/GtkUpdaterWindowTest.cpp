// The updater's GTK dialog on a private X display: a worker thread writes it through the view,
// the button cancels in stage 0 and closes the window in stage 2.
#include "gtk/GtkUpdaterWindow.h"

#include "core/Progress.h"
#include "core/ServerLocations.h"
#include "core/UpdateWorker.h"
#include "core/UpdaterState.h"

#include "platform/UserSettings.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs GTK's loop until `done` holds or a generous limit passes.
template <typename Condition>
bool pumpUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        if (!gtk_main_iteration_do(FALSE)) std::this_thread::sleep_for(5ms);
    }
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    return true;
}

TEST(GtkUpdaterWindowTest, ShowsTheWorkersTextsAndClosesOnTheButtonInStage2) {
    cuevora::test::ensureXDisplay();
    // No accessibility bus on a test display.
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    cuevora::test::TempDir dir;
    platform::setUserSettingsPath(dir.path() / "settings.json");
    ASSERT_TRUE(platform::writeUserSetting("updates_server_location", "Asia"));

    UpdaterState state;
    GtkUpdaterWindow window(state);
    fillServerLocations(window, state);
    clearStartTexts(window);
    window.show();
    EXPECT_FALSE(window.visible(UpdaterControl::MessageArea));
    EXPECT_EQ(window.text(UpdaterControl::Button), "Cancel");
    EXPECT_EQ(state.location(), "Asia");
    EXPECT_EQ(window.selectedLocation(), "Asia");
    EXPECT_FALSE(state.restartDownload);  // filling the list is not the player's choice

    // The player chooses another location: it is stored and a running download starts again.
    ASSERT_TRUE(window.chooseLocationForTest("America"));
    EXPECT_EQ(state.location(), "America");
    EXPECT_TRUE(state.restartDownload);
    EXPECT_EQ(platform::readUserSetting("updates_server_location"), std::optional<std::string>("America"));

    // The player cancels: the window stays and the button reads "Exit".
    window.clickButtonForTest();
    EXPECT_TRUE(state.cancelRequested);
    EXPECT_EQ(window.text(UpdaterControl::Button), "Exit");
    EXPECT_FALSE(window.closed());

    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        window.setText(UpdaterControl::StepLine, "Retrieving updating information...");
        window.setText(UpdaterControl::DetailLine, "bad \xff bytes");  // shown, not refused
        showProgress(window, 50, 200, true);
        window.setVisible(UpdaterControl::MessageArea, true);
        window.setText(UpdaterControl::MessageArea, "Cuevora is already updated (1.10.0).");
        state.buttonStage = 2;
        window.setText(UpdaterControl::Button, "Close");
        workerDone = true;
    });
    const bool finished = pumpUntil([&] { return workerDone.load(); });
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(window.text(UpdaterControl::StepLine), "Retrieving updating information...");
    EXPECT_EQ(window.text(UpdaterControl::DetailLine), "bad \xEF\xBF\xBD bytes");
    EXPECT_EQ(window.text(UpdaterControl::MessageArea), "Cuevora is already updated (1.10.0).");
    EXPECT_TRUE(window.visible(UpdaterControl::MessageArea));
    EXPECT_EQ(window.text(UpdaterControl::Button), "Close");
    if (::testing::Test::HasFailure()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        window.savePng((cuevora::test::testArtifactsDir() /
                        (std::string(info->test_suite_name()) + "." + info->name() + ".png")).string());
    }

    // Stage 2: the click closes the window and ends GTK's loop.
    g_idle_add(
        [](gpointer data) -> gboolean {
            static_cast<GtkUpdaterWindow*>(data)->clickButtonForTest();
            return G_SOURCE_REMOVE;
        },
        &window);
    const guint safety = g_timeout_add_seconds(
        120, [](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
    gtk_main();
    EXPECT_TRUE(window.closed());
    if (window.closed()) g_source_remove(safety);
    // Calls after the close return at once.
    std::thread late([&] { window.setText(UpdaterControl::StepLine, "late"); });
    late.join();
    platform::setUserSettingsPath({});
}

}  // namespace
