// The checks the updater makes before it shows anything: the rights to write the installation,
// no game program running, and the installed version. Each outside service is a function that
// tests replace.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct UpdaterState;

/// The services the start-up checks use; the defaults are the real ones.
struct StartupServices {
    /// The updater's own folder; the installation is its parent.
    std::filesystem::path programFolder;
    /// The updater's own absolute path, started again when rights are missing.
    std::filesystem::path programPath;
    std::function<bool(const std::filesystem::path&)> folderWritable;
    std::function<bool(const std::filesystem::path&)> startElevatedCopy;
    /// The program names of the running processes; false when they cannot be listed.
    std::function<bool(std::vector<std::string>&)> runningPrograms;
    /// An error box without owner, with its caption and text; returns when closed.
    std::function<void(const std::string& caption, const std::string& text)> errorBox;

    /// The real services (procfs, pkexec, the process's own path); `errorBox` is left empty.
    static StartupServices system();
};

/// The programs whose running blocks the updater, compared exactly.
inline const std::vector<std::string> GAME_PROGRAM_NAMES = {"Cuevora", "Cuevora Online", "Cuevora Online Standalone"};

/// True when the process may go on. When the installation folder or the program folder is not
/// writable, a copy is started through pkexec (whether that works or not; not at all when the
/// program's path is longer than MAX_FULL_PATH) and the answer is false: the process ends
/// with 0.
bool ensureAdministrator(const StartupServices& services);

/// True when a game program runs or the process list cannot be read.
bool isGameRunning(const StartupServices& services);

/// The installed version from the installation's settings ("Version"); throws
/// std::runtime_error with the text the player is shown.
std::string readInstalledVersion();

/// Runs the three checks in order and sets `state.installedVersion`. Returns the exit code
/// when the process must end (after the box the check showed), nothing to go on.
std::optional<int> runStartupChecks(const StartupServices& services, UpdaterState& state);
