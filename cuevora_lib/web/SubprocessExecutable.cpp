/*
 * Finds a program that lies in the same folder as the running one. The link to the running program
 * is read, its last path part is replaced by the wanted file name, and the file is opened once to
 * see that it can be read. Each failure goes to fatalError, and the empty result after it matters
 * only if that call returns.
 */
#include "web/SubprocessExecutable.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "foundation/FatalError.h"
#include "platform/ProgramNames.h"

namespace web {

std::string findSubprocessExecutable(const std::string& programName) {
    return findSubprocessExecutable(programName, "/proc/self/exe");
}

std::string findSubprocessExecutable(const std::string& programName, const std::string& selfLink) {
    // The running program's own path; a path longer than the buffer counts as unreadable.
    std::vector<char> path(4096);
    errno = 0;
    const ssize_t length = ::readlink(selfLink.c_str(), path.data(), path.size());
    // readlink cuts a long path without an error and adds no closing zero. A full buffer may
    // therefore hold a cut path, so 4095 bytes is the longest accepted.
    if (length < 0 || static_cast<std::size_t>(length) >= path.size()) {
        fatalError("Error %d calling GetModuleFileName().", length < 0 ? errno : ENAMETOOLONG);
        return {};
    }
    const std::string own(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = own.rfind('/');
    // For "/opt/game/client" the folder is "/opt/game", to which a slash and the file name are
    // added. A link text without a slash gives no folder and so an empty result.
    const std::string result = slash == std::string::npos ? std::string() : own.substr(0, slash) + "/" + platform::programFile(programName);
    if (result.empty()) {
        fatalError("Path to executable '%s' not found.", programName.c_str());
        return {};
    }
    if (std::FILE* file = std::fopen(result.c_str(), "r")) {
        std::fclose(file);
        return result;
    }
    fatalError("Unable to find '%s' executable.", programName.c_str());
    return {};
}

}  // namespace web
