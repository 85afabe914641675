// Putting the mouse pointer back in the middle of the game's window after each relative motion
// report, so that the pointer never reaches the screen's edge while the player aims. In SDL2's
// relative mouse mode the pointer is hidden and held by SDL itself, and nothing is done.
#pragma once

struct SDL_Window;

namespace platform {

/// Warps the pointer to the centre of `window`'s client area and gives that centre (window
/// pixels) in `x`, `y`. Nothing (false) without a window or in relative mouse mode.
bool warpPointerToCentre(SDL_Window* window, int& x, int& y);

}  // namespace platform
