#include "platform/MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex hookMutex;
MessageBoxHook installedHook;

Uint32 sdlFlags(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
        case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
        case MessageBoxIcon::Information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

MessageBoxAnswer closedAnswer(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
}

MessageBoxAnswer showWithSdl(const MessageBoxRequest& request) {
    const std::string caption = request.caption.empty() ? "Cuevora" : request.caption;
    SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                static_cast<int>(MessageBoxAnswer::Ok), "OK"};
    SDL_MessageBoxButtonData yesNo[2] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::No), "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::Yes), "Yes"},
    };
    SDL_MessageBoxData data{};
    data.flags = sdlFlags(request.icon);
    data.title = caption.c_str();
    data.message = request.text.c_str();
    if (request.buttons == MessageBoxButtons::YesNo) {
        data.numbuttons = 2;
        data.buttons = yesNo;
    } else {
        data.numbuttons = 1;
        data.buttons = &ok;
    }
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), request.text.c_str());
        return closedAnswer(request.buttons);
    }
    if (pressed < 0) return closedAnswer(request.buttons);
    return static_cast<MessageBoxAnswer>(pressed);
}

}  // namespace

MessageBoxAnswer showMessageBox(const MessageBoxRequest& request) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = installedHook;
    }
    return hook ? hook(request) : showWithSdl(request);
}

void releasePointerForBox() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (SDL_Window* grabbed = SDL_GetGrabbedWindow()) SDL_SetWindowGrab(grabbed, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    MessageBoxHook previous = std::move(installedHook);
    installedHook = std::move(hook);
    return previous;
}

}  // namespace platform
