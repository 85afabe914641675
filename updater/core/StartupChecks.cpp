/*
 * Decides whether the updater may go on: it needs write access, no running game and a readable
 * installed version. runStartupChecks runs these in order and stops at the first that fails. The
 * system is reached mostly through the functions in StartupServices, which system() fills with the
 * platform's own, so other ones can be put in their place.
 */
#include "core/StartupChecks.h"

#include "core/PathLimits.h"
#include "core/UpdaterState.h"

#include "platform/Elevation.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "platform/ProcessList.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace {

// The registry value the Windows build read had room for 63 characters and its zero.
constexpr std::size_t VERSION_BUFFER = 64;

}  // namespace

StartupServices StartupServices::system() {
    StartupServices services;
    services.programFolder = platform::programFolder();
    std::error_code error;
    // With an error code the call does not throw; on failure the path is empty, and
    // ensureAdministrator then starts no copy.
    services.programPath = std::filesystem::read_symlink("/proc/self/exe", error);
    services.folderWritable = platform::folderWritable;
    services.startElevatedCopy = platform::startElevatedCopy;
    services.runningPrograms = [](std::vector<std::string>& names) { return platform::runningProgramNames(names); };
    return services;
}

// Both the installation and the program folder must be writable. False means this process should
// end, whether or not an elevated copy was started.
bool ensureAdministrator(const StartupServices& services) {
    const std::filesystem::path installation = services.programFolder.parent_path();
    if (services.folderWritable(installation) && services.folderWritable(services.programFolder)) return true;
    // The program's own path is taken as the original took it, into a buffer of MAX_FULL_PATH.
    if (!services.programPath.empty() && fitsFullPath(services.programPath.string()))
        services.startElevatedCopy(services.programPath);
    return false;
}

bool isGameRunning(const StartupServices& services) {
    std::vector<std::string> names;
    // When the programs cannot be listed, the game is assumed to be running, so the update does
    // not start on a guess.
    if (!services.runningPrograms(names)) return true;
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return std::find(GAME_PROGRAM_NAMES.begin(), GAME_PROGRAM_NAMES.end(), name) != GAME_PROGRAM_NAMES.end();
    });
}

std::string readInstalledVersion() {
    const platform::InstallSetting setting = platform::readInstallSetting("Version", VERSION_BUFFER);
    switch (setting.status) {
    case platform::InstallSettingStatus::Found: break;
    case platform::InstallSettingStatus::TooLarge:
        throw std::runtime_error("Error retrieving game version. Buffer too small.");
    case platform::InstallSettingStatus::Missing:
        throw std::runtime_error("Error retrieving game version. Registry value not found.");
    case platform::InstallSettingStatus::NoFile:
    case platform::InstallSettingStatus::Unreadable:
        throw std::runtime_error("Cuevora is not correctly installed.");
    }
    // The value may carry a closing zero: "1.2" followed by a zero gives "1.2". Without one, find
    // returns npos and the whole text is kept.
    return setting.bytes.substr(0, setting.bytes.find('\0'));
}

// An empty result means carry on; a number is the exit code. Missing write access gives 0 without
// a message, as an elevated copy may be taking over.
std::optional<int> runStartupChecks(const StartupServices& services, UpdaterState& state) {
    if (!ensureAdministrator(services)) return 0;
    if (isGameRunning(services)) {
        services.errorBox("Error", "Cuevora Updater cannot run while the game is running");
        return 1;
    }
    try {
        state.installedVersion = readInstalledVersion();
    } catch (const std::runtime_error& error) {
        services.errorBox("Error", error.what());
        return 1;
    }
    return std::nullopt;
}
