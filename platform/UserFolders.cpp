#include "platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {
namespace fs = std::filesystem;
namespace {

fs::path homeOfUser(uid_t user) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    return {};
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME in the environment (started by a service): the password database knows it.
    return homeOfUser(::getuid());
}

// The XDG_DESKTOP_DIR line of a user-dirs.dirs file: "$HOME/..." or an absolute path, quoted.
fs::path desktopFromUserDirs(const fs::path& file, const fs::path& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t end = line.find('"', key.size());
        if (end == std::string::npos) continue;
        const std::string value = line.substr(key.size(), end - key.size());
        if (value.rfind("$HOME/", 0) == 0) return home / value.substr(6);
        if (value == "$HOME") return home;
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

// The XDG setting when it holds an absolute path (the XDG rules ignore relative ones), else
// the fallback under the home folder.
fs::path xdgFolder(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    fs::path home = homeFolder();
    return home.empty() ? fs::path() : home / underHome;
}

}  // namespace

fs::path documentsFolder() { return xdgFolder("XDG_DOCUMENTS_DIR", "Documents"); }

fs::path localAppDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

fs::path roamingAppDataFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::optional<unsigned> pkexecInvokingUser() {
    const char* text = std::getenv("PKEXEC_UID");
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long user = std::strtoul(text, &end, 10);
    if (*end != '\0' || user > 0xFFFFFFFEul) return std::nullopt;
    return static_cast<unsigned>(user);
}

fs::path desktopFolder() {
    if (const auto user = pkexecInvokingUser()) {
        // Elevated: the invoking user's own desktop, never root's.
        const fs::path home = homeOfUser(*user);
        if (home.empty()) return {};
        const fs::path listed = desktopFromUserDirs(home / ".config/user-dirs.dirs", home);
        return listed.empty() ? home / "Desktop" : listed;
    }
    if (const char* value = std::getenv("XDG_DESKTOP_DIR"); value && *value == '/') return value;
    const fs::path home = homeFolder();
    if (home.empty()) return {};
    const fs::path listed = desktopFromUserDirs(roamingAppDataFolder() / "user-dirs.dirs", home);
    return listed.empty() ? home / "Desktop" : listed;
}

}  // namespace platform
