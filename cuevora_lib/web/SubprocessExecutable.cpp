#include "web/SubprocessExecutable.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "foundation/FatalError.h"

namespace web {

std::string findSubprocessExecutable(const std::string& fileName) {
    return findSubprocessExecutable(fileName, "/proc/self/exe");
}

std::string findSubprocessExecutable(const std::string& fileName, const std::string& selfLink) {
    // The running program's own path; a path longer than the buffer counts as unreadable.
    std::vector<char> path(4096);
    errno = 0;
    const ssize_t length = ::readlink(selfLink.c_str(), path.data(), path.size());
    if (length < 0 || static_cast<std::size_t>(length) >= path.size()) {
        fatalError("Error %d calling GetModuleFileName().", length < 0 ? errno : ENAMETOOLONG);
        return {};
    }
    const std::string own(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = own.rfind('/');
    const std::string result = slash == std::string::npos ? std::string() : own.substr(0, slash) + "/" + fileName;
    if (result.empty()) {
        fatalError("Path to executable '%s' not found.", fileName.c_str());
        return {};
    }
    if (std::FILE* file = std::fopen(result.c_str(), "r")) {
        std::fclose(file);
        return result;
    }
    fatalError("Unable to find '%s' executable.", fileName.c_str());
    return {};
}

}  // namespace web
