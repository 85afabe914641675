// The crash handler, where the Windows build had a vendor's crash reporter: a handler of the
// signals that end a process at a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) that writes a
// text report into a folder of its own, then hands the signal to the handler it replaced
// (normally the default action: the process dies of the signal). The report
// ("report.txt") holds the signal, the call stack with every frame's module and offset (Boost.
// Stacktrace), and the executable modules with their addresses; the program adds its own files
// beside it. The next start sends what it finds (the error report's upload).
//
// Everything the handler does first keeps to async-signal-safe calls (no allocation, no lock):
// the report is complete even when the fault hit inside the allocator. A last step the program
// may give (which may lock or allocate) runs under a 5-second alarm, so that a dead lock there
// cannot keep a crashed process alive. The handler runs on an alternate stack on the thread that
// installed it, so that a stack overflow there is reported too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

struct CrashHandlerSettings {
    /// Reports go to folder/"<seconds since 1970>-<process id>"/; made when a crash needs it.
    std::filesystem::path folder;
    /// The first line of every report ("Cuevora 1.10.4 crash report").
    std::string title;
    /// Writes the program's attachments into the report's folder; async-signal-safe calls only
    /// (crashWriteFile, crashCopyFile). May be null.
    void (*attachments)(const char* reportFolder) = nullptr;
    /// The last step, which may lock or allocate; run under the alarm. May be null.
    void (*lastStep)(const char* reportFolder) = nullptr;
};

/// Installs the handler for the fault signals (replacing the present one); false when it cannot
/// be installed. A second call replaces the settings. Once the process has begun its normal exit
/// (main returned or exit was called), a fault is still reported, without the program's
/// attachments and last step: the objects they read may already be destroyed.
bool installCrashHandler(const CrashHandlerSettings& settings);

/// Async-signal-safe: writes the pieces one after the other as folder/name; false on failure.
bool crashWriteFile(const char* folder, const char* name, std::initializer_list<std::string_view> pieces);

/// Async-signal-safe: copies the file at `source` to folder/name; false when it cannot be read
/// or written.
bool crashCopyFile(const char* folder, const char* name, const char* source);

}  // namespace platform
