#include "platform/VideoSystem.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace platform {

namespace {
std::mutex videoMutex;
}  // namespace

bool startVideoSystem(std::string* error) {
    std::lock_guard<std::mutex> lock(videoMutex);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (error) *error = SDL_GetError();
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
