#include "platform/SystemQuery.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

// An os-release value: plain, or between double or single quotes with backslash escapes.
std::string unquote(const std::string& value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return value;
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

}  // namespace

std::optional<KernelInfo> kernelInfo() {
    struct utsname names {};
    if (::uname(&names) != 0) return std::nullopt;
    return KernelInfo{names.sysname, names.release, names.version, names.machine};
}

std::string distributionNameFrom(const std::string& osReleasePath) {
    std::ifstream in(osReleasePath);
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) return unquote(line.substr(key.size()));
    }
    return {};
}

std::string distributionName() {
    std::string name = distributionNameFrom("/etc/os-release");
    if (name.empty()) name = distributionNameFrom("/usr/lib/os-release");
    return name;
}

std::uint64_t totalPhysicalMemory() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

std::string userLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace platform
