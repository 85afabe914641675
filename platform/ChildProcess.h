// Running another program and waiting for it: started with posix_spawn from an argument vector
// (never through a shell), with the caller's environment and work folder, its input from
// /dev/null and its output shown, dropped or collected.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// What happens to a child's standard output (its error output is always inherited).
enum class ChildOutput { Inherit, Discard, Capture };

/// How a child ended.
struct ChildResult {
    /// False when the program could not be started.
    bool started = false;
    /// True when it ended through exit (not a signal); `exitCode` is then valid.
    bool exited = false;
    int exitCode = -1;
    /// Its standard output with ChildOutput::Capture.
    std::string output;
};

/// Starts `program` (a path; no search of PATH) with `arguments` after its own name and waits
/// for it to end, without a time limit.
ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                     ChildOutput output = ChildOutput::Inherit);

}  // namespace platform
