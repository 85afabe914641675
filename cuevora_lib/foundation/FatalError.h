// The one entry for errors the game cannot go on after (a broken installation, an unwritable
// settings folder, a window that cannot be made). Any library may call it; the program installs
// the reporter that shows the message, offers the report and ends the process. Without an
// installed reporter the message goes to the standard error stream and the process ends with
// exit code 1.
#pragma once

#include <functional>
#include <string>

/// Reports one fatal message (UTF-8) and ends the process. It returns only when it is already
/// reporting another message (a second thread failing at the same time).
using FatalErrorReporter = std::function<void(const std::string& message)>;

/// Installs `reporter` for both forms (fatalError and fatalErrorW); an empty one puts the
/// standard-error reporter back. Returns the previous reporter of fatalError.
FatalErrorReporter installFatalErrorReporter(FatalErrorReporter reporter);

/// Installs a reporter of fatalErrorW's own, which is given the wide message as UTF-8; until
/// one is installed (and after installFatalErrorReporter) fatalErrorW uses fatalError's.
void installWideFatalErrorReporter(FatalErrorReporter reporter);

/// Longest message, in bytes; longer formatted messages are cut.
inline constexpr std::size_t FATAL_MESSAGE_MAX = 1023;

/// Formats the message printf-style (cut to FATAL_MESSAGE_MAX bytes) and hands it to the
/// reporter.
void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The same for a wide message, which is not a format.
void fatalErrorW(const std::wstring& message);
