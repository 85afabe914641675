#include "platform/CrashHandler.h"

#include <boost/stacktrace.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kPathRoom = 4096;
constexpr std::size_t kMaxFrames = 128;
constexpr unsigned kLastStepSeconds = 5;

// Everything the handler uses is made before any crash: it cannot allocate.
char reportBase[kPathRoom];
char reportTitle[512];
void (*attachmentsStep)(const char*) = nullptr;
void (*lastStepFn)(const char*) = nullptr;
char mapsText[1 << 18];
const void* frames[kMaxFrames];
alignas(16) char alternateStack[1 << 18];
// The handlers found at installation (the default action, or a checker's), which get the
// signal once the report is written.
struct sigaction previousActions[kSignalCount];
bool previousSaved = false;
// Set when the process has begun its normal exit: the program's objects that its steps read
// (static and global ones) may be destroyed from then on.
volatile sig_atomic_t processExiting = 0;
std::atomic<long> crashingThread{0};
constexpr int kOtherThreadWaitSeconds = 60;

// A small text built in place, cut when full.
struct Line {
    char text[kPathRoom + 64];
    std::size_t size = 0;
    Line& add(std::string_view piece) {
        const std::size_t room = sizeof text - 1 - size;
        const std::size_t n = piece.size() < room ? piece.size() : room;
        std::memcpy(text + size, piece.data(), n);
        size += n;
        text[size] = '\0';
        return *this;
    }
    Line& number(std::uint64_t value, unsigned base = 10) {
        char digits[24];
        std::size_t n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0);
        if (base == 16) add("0x");
        while (n > 0) add(std::string_view(&digits[--n], 1));
        return *this;
    }
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Makes every folder of `path` that is missing, parents first.
void makeFolders(const char* path) {
    Line partial;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' && p != path) ::mkdir(partial.text, 0700);
        partial.add(std::string_view(p, 1));
    }
    ::mkdir(partial.text, 0700);
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// Reads /proc/self/maps into mapsText; its length.
std::size_t readMaps() {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t size = 0;
    while (size < sizeof mapsText - 1) {
        const ssize_t n = ::read(fd, mapsText + size, sizeof mapsText - 1 - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    mapsText[size] = '\0';
    return size;
}

std::uint64_t parseHex(const char*& p) {
    std::uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<std::uint64_t>(c - 'a' + 10);
        else return value;
    }
}

// One line of the maps: "start-end perms offset dev inode path".
struct Mapping {
    std::uint64_t start = 0, end = 0, offset = 0;
    bool executable = false;
    std::string_view path;
    std::string_view line;
};

bool nextMapping(const char*& p, const char* end, Mapping& m) {
    if (p >= end || *p == '\0') return false;
    const char* lineStart = p;
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    m = Mapping{};
    m.line = std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart));
    const char* q = lineStart;
    m.start = parseHex(q);
    if (*q == '-') ++q;
    m.end = parseHex(q);
    if (*q == ' ') ++q;
    m.executable = q + 2 < lineEnd && q[2] == 'x';
    while (q < lineEnd && *q != ' ') ++q;
    if (q < lineEnd) ++q;
    m.offset = parseHex(q);
    // The path begins after the inode, at the first '/' or '['.
    const char* path = q;
    while (path < lineEnd && *path != '/' && *path != '[') ++path;
    m.path = std::string_view(path, static_cast<std::size_t>(lineEnd - path));
    p = lineEnd < end ? lineEnd + 1 : lineEnd;
    return true;
}

void writeReport(int fd, int signal, const siginfo_t* info) {
    Line line;
    line.add(reportTitle).add("\nSignal: ").number(static_cast<std::uint64_t>(signal)).add(" (").add(signalName(signal));
    line.add(")\nCode: ").number(static_cast<std::uint64_t>(static_cast<std::uint32_t>(info ? info->si_code : 0)));
    line.add("\nAddress: ").number(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16);
    line.add("\nThread: ").number(static_cast<std::uint64_t>(::syscall(SYS_gettid))).add("\n\nStack:\n");
    writeAll(fd, std::string_view(line.text, line.size));

    const std::size_t stored = boost::stacktrace::safe_dump_to(0, frames, sizeof frames);
    const std::size_t count = stored > 0 ? stored - 1 : 0;
    const std::size_t mapsSize = readMaps();
    const char* mapsEnd = mapsText + mapsSize;
    for (std::size_t i = 0; i < count && frames[i]; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        Line frame;
        frame.add("#").number(i).add(" ").number(address, 16);
        const char* p = mapsText;
        Mapping m;
        while (nextMapping(p, mapsEnd, m)) {
            if (address >= m.start && address < m.end) {
                frame.add(" ").add(m.path.empty() ? std::string_view("[anonymous]") : m.path);
                frame.add(" +").number(address - m.start + m.offset, 16);
                break;
            }
        }
        frame.add("\n");
        writeAll(fd, std::string_view(frame.text, frame.size));
    }
    writeAll(fd, "\nModules:\n");
    const char* p = mapsText;
    Mapping m;
    while (nextMapping(p, mapsEnd, m)) {
        if (!m.executable) continue;
        writeAll(fd, m.line);
        writeAll(fd, "\n");
    }
}

void onCrash(int signal, siginfo_t* info, void*) {
    const long self = static_cast<long>(::syscall(SYS_gettid));
    long none = 0;
    const bool first = crashingThread.compare_exchange_strong(none, self);
    if (!first && none != self) {
        // Another thread is writing its report: the process ends when that one re-raises.
        for (int i = 0; i < kOtherThreadWaitSeconds; ++i) {
            timespec second{1, 0};
            ::nanosleep(&second, nullptr);
        }
    }
    if (first) {
        const int savedErrno = errno;
        Line folder;
        folder.add(reportBase).add("/");
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        folder.number(static_cast<std::uint64_t>(now.tv_sec)).add("-").number(static_cast<std::uint64_t>(::getpid()));
        makeFolders(folder.text);
        Line reportPath;
        reportPath.add(folder.text).add("/report.txt");
        const int fd = ::open(reportPath.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeReport(fd, signal, info);
            ::close(fd);
            // A fault while the process exits (a checker's abort at the end, a thread outliving
            // main) leaves the program's own files out: what they are written from is gone.
            if (attachmentsStep && !processExiting) attachmentsStep(folder.text);
            if (lastStepFn && !processExiting) {
                ::alarm(kLastStepSeconds);
                lastStepFn(folder.text);
                ::alarm(0);
            }
        }
        errno = savedErrno;
    }
    // Hand the signal on to the handler found at installation (normally the default action,
    // which ends the process): a fault comes again when this handler returns, and a raised
    // signal is raised once more.
    bool restored = false;
    for (std::size_t i = 0; i < kSignalCount && previousSaved; ++i)
        if (kSignals[i] == signal) restored = ::sigaction(signal, &previousActions[i], nullptr) == 0;
    if (!restored) ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

bool installCrashHandler(const CrashHandlerSettings& settings) {
    const std::string base = settings.folder.string();
    if (base.empty() || base.size() >= sizeof reportBase) return false;
    std::memcpy(reportBase, base.c_str(), base.size() + 1);
    const std::size_t titleSize = std::min(settings.title.size(), sizeof reportTitle - 1);
    std::memcpy(reportTitle, settings.title.data(), titleSize);
    reportTitle[titleSize] = '\0';
    attachmentsStep = settings.attachments;
    lastStepFn = settings.lastStep;
    // Unwinding once now loads what the unwinder needs, so that the handler does not.
    const void* warmUp[4];
    boost::stacktrace::safe_dump_to(0, warmUp, sizeof warmUp);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    if (::sigaltstack(&stack, nullptr) != 0) return false;
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction previous {};
        if (::sigaction(kSignals[i], &action, &previous) != 0) return false;
        // A second installation keeps the handlers found by the first.
        if (!previousSaved || previous.sa_sigaction != onCrash) previousActions[i] = previous;
    }
    if (!previousSaved) std::atexit([] { processExiting = 1; });
    previousSaved = true;
    return true;
}

bool crashWriteFile(const char* folder, const char* name, std::initializer_list<std::string_view> pieces) {
    Line path;
    path.add(folder).add("/").add(name);
    const int fd = ::open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    for (std::string_view piece : pieces) writeAll(fd, piece);
    return ::close(fd) == 0;
}

bool crashCopyFile(const char* folder, const char* name, const char* source) {
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    Line path;
    path.add(folder).add("/").add(name);
    const int out = ::open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        writeAll(out, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    ::close(in);
    return ::close(out) == 0 && ok;
}

}  // namespace platform
