// What the running Linux system says about itself: the kernel (uname), the distribution
// (os-release), the physical memory (sysinfo) and the user's locale. Used for the system
// description of error reports and of the online login, and for the languages of the game and
// its browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// The running kernel as uname reports it.
struct KernelInfo {
    /// Kernel name, "Linux".
    std::string name;
    /// Kernel release, "6.1.0-18-amd64".
    std::string release;
    /// Kernel build text.
    std::string version;
    /// Hardware name, "x86_64".
    std::string machine;
};

/// The kernel's uname fields; nothing when uname fails.
std::optional<KernelInfo> kernelInfo();

/// PRETTY_NAME of /etc/os-release (or /usr/lib/os-release), unquoted; "" when neither has it.
std::string distributionName();

/// PRETTY_NAME read from the given os-release file; "" when it has none or cannot be read.
std::string distributionNameFrom(const std::string& osReleasePath);

/// Total physical memory in bytes; 0 when unknown.
std::uint64_t totalPhysicalMemory();

/// The user's locale name: the first non-empty of LC_ALL, LC_MESSAGES and LANG; "" when none.
std::string userLocaleName();

}  // namespace platform
