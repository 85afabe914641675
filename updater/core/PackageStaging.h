// What a version step does with its packages and the system before installing: each package is
// put into the step's staging folder, unpacked by 7-Zip's console extractor or copied, and the
// shortcuts the step names are created or deleted on the player's desktop.
#pragma once

#include "core/UpdateManifest.h"

#include <string>

struct UpdateContext;

/// Unpacks the package into the staging folder when its action is "extract" (of numbered
/// volumes only the first, ".001"), else copies it there under its name (a failed copy is
/// passed over).
void stagePackageFile(UpdateContext& context, const DownloadEntry& entry, const std::string& stagingFolder);

/// The extractor as the installation's layout names it on a command line.
inline constexpr const char* EXTRACTOR_IN_TOOLS = "..\\tools\\7zr.exe";

/// The extractor's command line as the installation's layout writes it: the extractor, x, -y,
/// -o with the staging folder in double quotes, and the archive in double quotes.
std::string extractorCommandLine(const std::string& archive, const std::string& stagingFolder);

/// Runs the extractor on the archive (a game path) into the staging folder (a game path).
/// An archive holding an absolute path, a ".." component or a symbolic link is refused before
/// anything is unpacked, and so is a pair whose extractorCommandLine is longer than
/// MAX_COMMAND_LINE. Throws "Unable to create process." or "Unable to extract the package.".
void runExtractor(UpdateContext& context, const std::string& archive, const std::string& stagingFolder);

/// Creates or deletes the step's desktop shortcuts: `shortcut` children with `name`,
/// `pathFile` (relative to the installation), `pathShortcut` ("desktop" in any letter case;
/// any other folder is refused) and `action` (exactly "create" or "delete"; others do
/// nothing). Targets outside the installation, and targets or shortcut files whose absolute
/// path is longer than MAX_FULL_PATH, are refused. Failures are silent.
void applyShortcuts(UpdateContext& context, const tinyxml2::XMLElement& step);

/// The text of a desktop entry that starts `target` (absolute) in its own folder.
std::string desktopEntryText(const std::string& name, const std::string& target);
