// The programs that run on this machine, read from procfs where Windows enumerates process ids
// and module names. A process's program name is the last part of its executable link ("exe"),
// else of the first element of its command line, with the " (deleted)" mark of a replaced file
// removed. "comm" is not used: the kernel cuts it to 15 characters.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// The program names of every process under `procRoot` whose entries can be read; processes
/// that end or deny access while they are read are skipped. False when `procRoot` itself
/// cannot be listed.
bool runningProgramNames(std::vector<std::string>& names, const std::filesystem::path& procRoot = "/proc");

}  // namespace platform
