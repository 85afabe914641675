// The player's own settings where the Windows build kept per-user registry values (the update
// server location): a small JSON object of texts, "settings.json" in the user's Cuevora
// configuration folder. Reads answer as a registry read does: the text, or nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

/// The file the readers use: "Cuevora/settings.json" in the roaming application-data folder
/// until setUserSettingsPath.
std::filesystem::path userSettingsPath();

/// Makes `path` the per-user settings file (tests).
void setUserSettingsPath(const std::filesystem::path& path);

/// The text of the top-level member `name`; nothing when the file, the member or a text value
/// is missing, or the file is not a JSON object.
std::optional<std::string> readUserSetting(const std::string& name);

/// Sets member `name` to `value`, keeping the other members (a damaged file is replaced), and
/// writes the file through a temporary file and a rename. False when it cannot be written.
bool writeUserSetting(const std::string& name, const std::string& value);

}  // namespace platform
