// Opening a link in the user's browser, where Windows had ShellExecute: the desktop's own
// "xdg-open", found on PATH and started with an argument vector (never through a shell), so
// that nothing in the address is read as a command.
#pragma once

#include <string>

namespace platform {

/// Starts "xdg-open" with `address` as its one argument and returns without waiting for it
/// (a thread of its own reaps it). False when it cannot be started or the address is empty.
bool openLink(const std::string& address);

}  // namespace platform
