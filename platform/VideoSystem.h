// SDL2's video subsystem, started once for the process by whoever needs it first (the main
// window, the clipboard). Starting it also makes SDL2 turn SIGINT and SIGTERM into its quit
// event, so that Ctrl+C in a terminal or a logout ends the game the way closing its window does.
#pragma once

#include <string>

namespace platform {

/// Starts SDL2's video subsystem on a display unless it runs; true when it runs. Without a
/// display that can be reached (SDL2 would fall back to a driver that shows nothing) it does not
/// start, and `error` (when given) says why, naming the display. Call on the main thread.
bool startVideoSystem(std::string* error = nullptr);

/// The desktop's size in pixels (starting the video system when a display can be reached);
/// false when there is no display.
bool desktopSize(int& width, int& height);

/// Ends SDL2 (video and whatever else was started) and frees what it holds; a later
/// startVideoSystem starts it again.
void stopVideoSystem();

}  // namespace platform
