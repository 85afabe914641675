// An X display for tests that open windows. On a desktop or under xvfb-run the display in
// DISPLAY is used as it stands; without one, a private Xvfb server (Mesa's software OpenGL
// through GLX) is started on a display number it picks itself, and it ends with the process.
#pragma once

#include <string>

#include <sys/types.h>

namespace cuevora::test {

/// A private Xvfb server (24-bit, GLX, no TCP) on a display number it picks itself. It is
/// stopped when the object dies, and killed by the kernel when the process that started it dies
/// some other way.
class XvfbServer {
public:
    /// Starts the server with one screen of `width` x `height` pixels and waits for it to accept
    /// clients (at most 2 min). Throws std::runtime_error when no server starts.
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// The server's display name (":N").
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

/// The X display tests draw on (":N"). When DISPLAY is unset or empty, starts Xvfb once per
/// process (1280x1024, 24-bit, GLX, no TCP), sets DISPLAY to it and waits for it to accept
/// clients (at most 2 min). Throws std::runtime_error when no server starts.
std::string ensureXDisplay();

}  // namespace cuevora::test
