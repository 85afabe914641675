// An X display for tests that open windows. On a desktop or under xvfb-run the display in
// DISPLAY is used as it stands; without one, a private Xvfb server (Mesa's software OpenGL
// through GLX) is started on a display number it picks itself, and it ends with the process.
#pragma once

#include <string>

namespace cuevora::test {

/// The X display tests draw on (":N"). When DISPLAY is unset or empty, starts Xvfb once per
/// process (1280x1024, 24-bit, GLX, no TCP), sets DISPLAY to it and waits for it to accept
/// clients (at most 20 s). Throws std::runtime_error when no server starts.
std::string ensureXDisplay();

}  // namespace cuevora::test
