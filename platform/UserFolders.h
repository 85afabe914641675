// The user's own folders, where Windows has its known folders: documents, local application
// data and roaming application data, taken from the XDG base-directory settings. The game
// puts its own "Cuevora" folders inside them.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

/// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents; empty when there is
/// no home folder.
std::filesystem::path documentsFolder();

/// The local application-data folder: $XDG_DATA_HOME, else ~/.local/share; empty when there
/// is no home folder.
std::filesystem::path localAppDataFolder();

/// The roaming application-data folder: $XDG_CONFIG_HOME, else ~/.config; empty when there is
/// no home folder.
std::filesystem::path roamingAppDataFolder();

/// The user id of the user who started this program through pkexec (PKEXEC_UID), if any.
std::optional<unsigned> pkexecInvokingUser();

/// The desktop folder of the user the program acts for: the user who started it through pkexec
/// when there is one, else the current user. $XDG_DESKTOP_DIR (current user only), else the
/// XDG_DESKTOP_DIR line of the user's "user-dirs.dirs", else ~/Desktop; empty when there is no
/// home folder. Not created.
std::filesystem::path desktopFolder();

}  // namespace platform
