#include "support/XDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Mesa, GLX, SDL and the libraries SDL's video start-up loads (libdbus) keep a few allocations
// for the life of the process (driver tables, the display connection's caches); the leak checker
// of sanitizer builds is told to leave them. Defined here, beside the display every such test
// uses, so that tests without a GL context get it too. CEGUI's Expat module does not free its
// parser when a handler throws on a broken file (a layout naming an unknown window type).
// GTK's text drawing (Pango over fontconfig and cairo) keeps its font caches the same way.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libX11.so\n"
           "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libexpat.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n";
}

namespace cuevora::test {
namespace {

// Reads the display number Xvfb writes to the pipe once it accepts clients.
std::string readDisplayNumber(int fd, pid_t child) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waitFor{fd, POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            char c = 0;
            const ssize_t got = ::read(fd, &c, 1);
            if (got <= 0) break;  // Xvfb closed the pipe without a number: it failed
            if (c == '\n') return number;
            number.push_back(c);
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) break;
    }
    return {};
}

// The server the tests of this process draw on when no display was set.
std::unique_ptr<XvfbServer> server;
std::mutex serverMutex;

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot start Xvfb");
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        const std::string fd = std::to_string(pipeFds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 "-noreset", "+extension", "GLX", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    const std::string number = readDisplayNumber(pipeFds[0], child);
    ::close(pipeFds[0]);
    if (number.empty()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    pid_ = child;
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
}

std::string ensureXDisplay() {
    std::lock_guard lock(serverMutex);
    if (const char* display = std::getenv("DISPLAY"); display && *display) return display;
    server = std::make_unique<XvfbServer>(1280, 1024);
    ::setenv("DISPLAY", server->display().c_str(), 1);
    return server->display();
}

}  // namespace cuevora::test
