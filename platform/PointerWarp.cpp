#include "platform/PointerWarp.h"

#include <SDL2/SDL.h>

namespace platform {

bool warpPointerToCentre(SDL_Window* window, int& x, int& y) {
    if (!window || SDL_GetRelativeMouseMode() == SDL_TRUE) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    x = width / 2;
    y = height / 2;
    SDL_WarpMouseInWindow(window, x, y);
    return true;
}

}  // namespace platform
