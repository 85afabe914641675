// Applying a manifest: the steps whose "from" is the installed version are chained in document
// order. Each downloads its packages, stages them, deletes what it lists, stops the local
// service when asked, moves the new files into place (the updater's own program included),
// runs its programs, records the new version in the installation's settings and starts the
// service again. Nothing is rolled back after an error; the next run repeats the step.
#pragma once

#include "core/UpdateManifest.h"

#include <cstddef>
#include <string>
#include <vector>

struct UpdateContext;

/// The updater's program file, as packages name it, and where the running one is moved.
inline constexpr const char* UPDATER_PROGRAM_NAME = "Cuevora Updater";
inline constexpr const char* UPDATER_OLD_NAME = "Cuevora Updater_old";

/// Applies the manifest's steps and returns how many were applied.
int applyUpdateManifest(UpdateContext& context, const std::string& text);

/// Applies one step when its "from" is the installed version; true when applied. Sets
/// `replacedSelf` when it installed a new updater program. A step that applies but whose
/// versions are not version texts (isVersionText) raises an error before anything is done.
bool applyVersionUpdate(UpdateContext& context, const tinyxml2::XMLElement& step, bool& replacedSelf);

/// The longest version text a step may name: the installed version is read back into 64 bytes.
inline constexpr std::size_t MAX_VERSION_LENGTH = 63;

/// "..\updates\update_v" + from + "_v" + to.
std::string stagingFolderOf(const VersionPair& versions);

/// "..\updates", where the packages and the staging folders lie.
std::string updatesFolder();

/// True for a version text as the web site writes them: groups of digits joined by single dots
/// ("1.10.0"), at most MAX_VERSION_LENGTH characters.
bool isVersionText(const std::string& text);

/// Creates the staging folder (and the updates folder above it) and stages each package.
void makeStagingDirectory(UpdateContext& context, const std::vector<DownloadEntry>& downloads,
                          const std::string& stagingFolder);

/// Deletes the listed files and folders that lie inside the base folder. Symbolic links are
/// removed themselves and never followed.
void deleteListedFiles(UpdateContext& context, const std::string& baseFolder, const std::vector<std::string>& paths);

/// Moves everything in the staging folder to the same place below the base folder.
void installPackageFiles(UpdateContext& context, const std::string& baseFolder, const std::string& stagingFolder,
                         bool& replacedSelf);

/// Runs the step's programs that lie inside the base folder, one after the other.
void runExecs(UpdateContext& context, const std::string& baseFolder, const std::vector<ExecEntry>& execs);

/// Removes the staging folder and the step's packages; failures are ignored.
void removeStagingDirectory(const std::string& stagingFolder, const std::vector<DownloadEntry>& downloads);

/// True when `path` lies strictly inside `folder` (game paths), after ".." and symbolic links
/// of both are resolved.
bool isWithinFolder(const std::string& folder, const std::string& path);

/// A program's argument text split at blanks, double quotes grouping (the quotes dropped).
std::vector<std::string> splitArguments(const std::string& text);
