// Where the installation the service starts programs from lies: the work folder named by the
// installation's settings ("WorkDir"), and the online client and the updater inside it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

struct InstallPaths {
    /// The installation folder; the programs run with it as their working folder.
    std::string workDir;
    /// workDir + "/Cuevora Online".
    std::string onlineClient;
    /// workDir + "/Cuevora Updater".
    std::string updater;
};

/// The installation is missing or broken; what() is the text for the operator.
class InstallPathsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The installation's paths. Throws InstallPathsError "Cuevora is not correctly installed."
/// when the settings file or its "WorkDir" text cannot be read, and "Cuevora installation
/// directory not found." when "WorkDir" is not a folder.
InstallPaths loadInstallPaths();

/// loadInstallPaths for the service's start: on failure its text goes to standard output (once,
/// here) and the answer is nothing, so that the service keeps answering and its launches fail.
std::optional<InstallPaths> installPathsAtStart();
