// Running with the rights an installation needs. Windows asked for an elevated copy through the
// shell's "runas"; here a copy is asked for only when the folders to be written are not
// writable, through pkexec (polkit), with an argument vector and the program's absolute path.
#pragma once

#include <filesystem>

namespace platform {

/// True when this process may create and replace files in `folder`.
bool folderWritable(const std::filesystem::path& folder);

/// Starts `program` (an absolute path) again through pkexec without arguments and without
/// waiting for it. False when pkexec cannot be started.
bool startElevatedCopy(const std::filesystem::path& program);

}  // namespace platform
