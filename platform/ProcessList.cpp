#include "platform/ProcessList.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view deletedMark = " (deleted)";

bool isProcessId(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string lastPart(std::string path) {
    if (path.size() >= deletedMark.size() && path.ends_with(deletedMark)) path.resize(path.size() - deletedMark.size());
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first element of the NUL-separated command line; empty for kernel threads and zombies.
std::string firstCommandLineElement(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string first;
    std::getline(in, first, '\0');
    return first;
}

}  // namespace

bool runningProgramNames(std::vector<std::string>& names, const fs::path& procRoot) {
    std::error_code error;
    fs::directory_iterator it(procRoot, error);
    if (error) return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string id = it->path().filename().string();
        if (!isProcessId(id)) continue;
        std::error_code linkError;
        std::string program = fs::read_symlink(it->path() / "exe", linkError).string();
        if (linkError || program.empty()) program = firstCommandLineElement(it->path() / "cmdline");
        if (program.empty()) continue;
        const std::string name = lastPart(program);
        if (!name.empty()) names.push_back(name);
    }
    return true;
}

}  // namespace platform
