// The installation's settings: a small JSON file beside the programs ("installation.json" in the
// program folder) where the Windows build kept its machine-wide registry values ("WorkDir",
// "Version", "debug_online"). It belongs to whoever installs the game and is not written by the
// player. Every reader goes through readInstallSetting, which answers as a registry read does:
// the value's bytes, or why there are none.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

/// The outcome of one read of the installation's settings.
enum class InstallSettingStatus {
    Found,        ///< the value is in `bytes`
    NoFile,       ///< there is no settings file
    Missing,      ///< the file has no member of that name
    TooLarge,     ///< the value does not fit the reader's buffer
    Unreadable,   ///< the file cannot be read, is not a JSON object, or the value is no text or number
};

/// One value read from the installation's settings.
struct InstallSetting {
    InstallSettingStatus status = InstallSettingStatus::NoFile;
    /// The value's bytes: a text as its UTF-8 bytes (no terminating zero); a whole number from 0
    /// to 2^32 - 1 as 4 little-endian bytes, a larger one as 8 (as a registry DWORD or QWORD).
    std::string bytes;
    /// True when the value is a text (false for a number).
    bool isText = false;
};

/// The settings file the readers use: "installation.json" in the program folder until
/// setInstallSettingsPath.
std::filesystem::path installSettingsPath();

/// Makes `path` the installation's settings file (tests; an installation in another place).
void setInstallSettingsPath(const std::filesystem::path& path);

/// Reads the top-level member `name` of the installation's settings file. `bufferSize` is the
/// room the caller has for the value, a text's terminating zero included: a text of
/// `bufferSize` bytes or more, or a number wider than the buffer, is TooLarge.
InstallSetting readInstallSetting(const std::string& name, std::size_t bufferSize);

/// Sets the top-level member `name` of the installation's settings file to the text `value`,
/// keeping the other members. The file is written beside the old one and renamed over it, so a
/// reader sees the old or the new file, never a half-written one. NoFile when there is no
/// settings file (or it is no JSON object: Unreadable); Found when written; Unreadable when the
/// writing failed.
InstallSettingStatus writeInstallSetting(const std::string& name, const std::string& value);

}  // namespace platform
