#include "platform/Elevation.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace platform {

bool folderWritable(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool startElevatedCopy(const std::filesystem::path& program) {
    std::string pkexec = "pkexec";
    std::string target = program.string();
    char* argv[] = {pkexec.data(), target.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "pkexec", nullptr, nullptr, argv, environ) != 0) return false;
    // The copy runs on its own; this process ends at once and the child is reparented.
    return true;
}

}  // namespace platform
