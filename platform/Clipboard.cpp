#include "platform/Clipboard.h"

#include "platform/VideoSystem.h"

#include <SDL2/SDL.h>

namespace platform {

bool readClipboardText(std::string& text) {
    if (!startVideoSystem() || SDL_HasClipboardText() != SDL_TRUE) return false;
    char* clip = SDL_GetClipboardText();
    if (!clip) return false;
    text = clip;
    SDL_free(clip);
    return true;
}

bool writeClipboardText(const std::string& text) {
    return startVideoSystem() && SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace platform
