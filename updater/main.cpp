// Cuevora Updater: brings the installation to the newest version the web site offers. It runs
// with its own folder as the work folder, checks that it may write the installation and that
// no game runs, then shows its window while a worker thread fetches the manifest and applies its steps.
#include "core/ManifestRequest.h"
#include "core/PathLimits.h"
#include "core/ServerLocations.h"
#include "core/StartupChecks.h"
#include "core/UpdateManifest.h"
#include "core/UpdateWorker.h"
#include "core/UpdateContext.h"
#include "core/UpdaterState.h"
#include "core/VersionSteps.h"
#include "gtk/GtkUpdaterWindow.h"
#include "platform/ServiceControl.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// The program's own file, read at start: once a new updater has been moved into place, the
// process's link to its file follows the old one to its new name.
std::string ownProgramPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// Starts the new updater and ends this process; false when it cannot be started.
bool startUpdater(const std::string& program) {
    if (program.empty() || !fitsFullPath(program)) return false;
    pid_t child = 0;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool haveDisplay = gtk_init_check(&argc, &argv);
    UpdaterState state;
    StartupServices services = StartupServices::system();
    services.errorBox = showStandaloneErrorBox;
    if (const auto exitCode = runStartupChecks(services, state)) return *exitCode;
    if (!haveDisplay) {
        std::fputs("Cuevora Updater: no display to show its window on\n", stderr);
        return 0;
    }

    GtkUpdaterWindow window(state);
    fillServerLocations(window, state);
    clearStartTexts(window);
    window.show();

    UpdateSteps steps;
    const UpdateSite site = updateSiteFromInstallation();
    steps.fetchManifest = [site](const UpdaterState& s, std::string& out) {
        return fetchUpdateManifest(site, s.updateChannel, out);
    };
    const std::string program = ownProgramPath();
    steps.applyManifest = [site, program](UpdaterState& s, UpdaterView& view, const std::string& text) {
        const auto service = platform::systemServiceController();
        UpdateContext context{s, view, site, *service, sleepMilliseconds};
        context.startNewUpdater = [program] { return startUpdater(program); };
        return applyUpdateManifest(context, text);
    };
    std::thread([&state, &window, steps] { runUpdate(state, window, steps); }).detach();

    gtk_main();
    // The worker may still run; it ends with the process, as the window's closing asks.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
