/*
 * Keeps the chosen server location in step between the list, the shared state and the stored
 * setting. Both functions write `serverLocation` under its mutex, as a download may run meanwhile.
 */
#include "core/ServerLocations.h"

#include "core/UpdaterState.h"
#include "core/UpdaterView.h"

#include "platform/UserSettings.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* LOCATION_SETTING = "updates_server_location";
// The list held 255 characters of a selected entry.
constexpr std::size_t MAX_SELECTION = 255;

}  // namespace

void fillServerLocations(UpdaterView& view, UpdaterState& state) {
    std::string choice = SERVER_LOCATIONS.back();
    if (const auto stored = platform::readUserSetting(LOCATION_SETTING);
        stored && std::find(SERVER_LOCATIONS.begin(), SERVER_LOCATIONS.end(), *stored) != SERVER_LOCATIONS.end())
        choice = *stored;
    view.setLocations(SERVER_LOCATIONS, choice);
    // The lock is taken after the view call, so the window is never updated while the mutex is
    // held.
    std::lock_guard<std::mutex> lock(state.serverLocationMutex);
    state.serverLocation = choice;
}

void changeServerLocation(const std::string& selected, UpdaterState& state) {
    const std::string text = selected.substr(0, MAX_SELECTION);
    std::lock_guard<std::mutex> lock(state.serverLocationMutex);
    // Choosing the current location again does not restart a download.
    if (text != state.serverLocation) {
        state.serverLocation = text;
        state.restartDownload = true;
    }
    platform::writeUserSetting(LOCATION_SETTING, text);
}
