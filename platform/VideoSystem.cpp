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

void stopVideoSystem() {
    std::lock_guard<std::mutex> lock(videoMutex);
    SDL_Quit();
}

}  // namespace platform
