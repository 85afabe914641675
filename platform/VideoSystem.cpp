#include "platform/VideoSystem.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
std::mutex videoMutex;

// SDL's drivers that show nothing to anyone: SDL falls back to them when no display answers, and
// a window there is no window at all (nor has it the GLX the game draws with).
bool drawsNowhere(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Why no display was reached, for the player.
std::string noDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "No display is set (DISPLAY is empty).";
    return std::string("The display \"") + display + "\" cannot be reached.";
}

}  // namespace

bool startVideoSystem(std::string* error) {
    std::lock_guard<std::mutex> lock(videoMutex);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = noDisplayReason() + " " + SDL_GetError();
        return false;
    }
    if (!drawsNowhere(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = noDisplayReason();
    return false;
}

bool desktopSize(int& width, int& height) {
    if (!startVideoSystem()) return false;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

void stopVideoSystem() {
    std::lock_guard<std::mutex> lock(videoMutex);
    SDL_Quit();
}

}  // namespace platform
