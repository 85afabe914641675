// Cuevora Updater: brings the installation to the newest version the web site offers. It runs
// with its own folder as the work folder, checks that it may write the installation and that
// no game runs, then shows its window while a worker thread asks the site which steps apply.
#include "core/ManifestRequest.h"
#include "core/ServerLocations.h"
#include "core/StartupChecks.h"
#include "core/UpdateManifest.h"
#include "core/UpdateWorker.h"
#include "core/UpdaterState.h"
#include "gtk/GtkUpdaterWindow.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <tinyxml2.h>

namespace {

// The steps whose "from" is the installed version. Installing them is not part of this program
// yet, so an applicable step is reported as an error rather than passed over as "already updated".
int applyManifest(UpdaterState& state, UpdaterView&, const std::string& text) {
    const ParsedManifest manifest = parseManifest(text);
    for (const tinyxml2::XMLElement* step = manifest.firstStep(); step; step = step->NextSiblingElement("versionUpdate")) {
        if (state.cancelRequested) return 0;
        if (readVersionPair(*step).from == state.installedVersion)
            throw std::runtime_error("This updater cannot install version steps yet.");
    }
    return 0;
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
    steps.applyManifest = applyManifest;
    std::thread([&state, &window, steps] { runUpdate(state, window, steps); }).detach();

    gtk_main();
    // The worker may still run; it ends with the process, as the window's closing asks.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
