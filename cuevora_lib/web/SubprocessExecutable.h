// The programs that the online client starts lie next to it: their paths are taken from the
// folder of the running program, and a missing one ends the client through the fatal-error
// report, since the browser cannot start without it.
#pragma once

#include <string>

namespace web {

/// The full path of the program `programName` ("Cuevora WB", or a file name) in the folder of the
/// running program; its file is the one the program-name table gives ("cuevora-wb"). When that
/// folder cannot be read or the file cannot be opened for reading: fatalError with the reason
/// (naming the program as given), and an empty result should the installed reporter return.
std::string findSubprocessExecutable(const std::string& programName);

/// The same, with the running program's path read from the link `selfLink` (a test's stand-in
/// for /proc/self/exe).
std::string findSubprocessExecutable(const std::string& programName, const std::string& selfLink);

}  // namespace web
