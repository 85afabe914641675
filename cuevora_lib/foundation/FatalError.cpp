#include "foundation/FatalError.h"

#include "foundation/TextUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex reporterMutex;
FatalErrorReporter installedReporter;

void reportToStandardError(const std::string& message) {
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void report(const std::string& message) {
    FatalErrorReporter reporter;
    {
        std::lock_guard<std::mutex> lock(reporterMutex);
        reporter = installedReporter;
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
    return previous;
}

void fatalError(const char* format, ...) {
    char buffer[FATAL_MESSAGE_MAX + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    report(written < 0 ? std::string(format) : std::string(buffer));
}

void fatalErrorW(const std::wstring& message) { report(wideToUtf8(message)); }
