#include "foundation/FatalError.h"

#include "foundation/TextUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex reporterMutex;
FatalErrorReporter installedReporter;
FatalErrorReporter installedWideReporter;

void reportToStandardError(const std::string& message) {
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void report(const std::string& message, bool wide) {
    FatalErrorReporter reporter;
    {
        std::lock_guard<std::mutex> lock(reporterMutex);
        reporter = wide && installedWideReporter ? installedWideReporter : installedReporter;
    }
    if (reporter)
        reporter(message);
    else
        reportToStandardError(message);
}

}  // namespace

FatalErrorReporter installFatalErrorReporter(FatalErrorReporter reporter) {
    std::lock_guard<std::mutex> lock(reporterMutex);
    FatalErrorReporter previous = std::move(installedReporter);
    installedReporter = std::move(reporter);
    installedWideReporter = nullptr;
    return previous;
}

void installWideFatalErrorReporter(FatalErrorReporter reporter) {
    std::lock_guard<std::mutex> lock(reporterMutex);
    installedWideReporter = std::move(reporter);
}

void fatalError(const char* format, ...) {
    char buffer[FATAL_MESSAGE_MAX + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    report(written < 0 ? std::string(format) : std::string(buffer), false);
}

void fatalErrorW(const std::wstring& message) { report(wideToUtf8(message), true); }
