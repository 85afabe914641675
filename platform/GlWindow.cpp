#include "platform/GlWindow.h"

#include "platform/VideoSystem.h"

#include <SDL2/SDL.h>

namespace platform {
namespace {

int bitsPerPixel(const SDL_DisplayMode& mode) { return SDL_BITSPERPIXEL(mode.format); }

Uint32 styleFlags(WindowStyle style) {
    switch (style) {
        case WindowStyle::Framed: return SDL_WINDOW_RESIZABLE;
        case WindowStyle::Borderless: return SDL_WINDOW_BORDERLESS;
        case WindowStyle::FullScreen: return SDL_WINDOW_FULLSCREEN;
    }
    return 0;
}

}  // namespace

WindowSystem::~WindowSystem() { destroy(); }

bool WindowSystem::start(std::string& error) {
    // A window close goes to the game's own close handling (which may ask first), not
    // straight to a quit; SIGINT and SIGTERM still arrive as quits.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    return startVideoSystem(&error);
}

bool WindowSystem::screenSize(std::int32_t& width, std::int32_t& height) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool WindowSystem::chooseFullScreenMode(const FullScreenMode& wanted) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        if (mode.w != wanted.width || mode.h != wanted.height) continue;
        if (wanted.frequency != 0 && mode.refresh_rate != 0 && mode.refresh_rate != wanted.frequency) continue;
        // X servers report 24 bits for the 32-bit modes of other systems.
        if (wanted.colourDepth > 16 ? bitsPerPixel(mode) < 24 : bitsPerPixel(mode) > 16) continue;
        chosen_ = wanted;
        chosen_.frequency = mode.refresh_rate;
        haveChosen_ = true;
        return true;
    }
    return false;
}

bool WindowSystem::createWindow(const std::string& title, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height, WindowStyle style, std::int32_t colourDepth) {
    const int channel = colourDepth <= 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colourDepth <= 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    window_ = SDL_CreateWindow(title.c_str(), x, y, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | styleFlags(style));
    if (!window_) return false;
    if (style == WindowStyle::FullScreen && haveChosen_) {
        SDL_DisplayMode mode{};
        SDL_DisplayMode want{};
        want.w = chosen_.width;
        want.h = chosen_.height;
        want.refresh_rate = chosen_.frequency;
        if (SDL_GetClosestDisplayMode(0, &want, &mode)) SDL_SetWindowDisplayMode(window_, &mode);
    }
    return true;
}

bool WindowSystem::createContext() {
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    return context_ != nullptr;
}

bool WindowSystem::makeCurrent() { return window_ && context_ && SDL_GL_MakeCurrent(window_, context_) == 0; }

void WindowSystem::destroy() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

bool WindowSystem::setStyle(WindowStyle style) {
    if (!window_) return false;
    if (style == WindowStyle::FullScreen) {
        if (haveChosen_) {
            SDL_DisplayMode want{};
            SDL_DisplayMode mode{};
            want.w = chosen_.width;
            want.h = chosen_.height;
            want.refresh_rate = chosen_.frequency;
            if (SDL_GetClosestDisplayMode(0, &want, &mode)) SDL_SetWindowDisplayMode(window_, &mode);
        }
        return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    }
    // Leaving full screen gives the display its own mode back.
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
    SDL_SetWindowBordered(window_, style == WindowStyle::Framed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window_, style == WindowStyle::Framed ? SDL_TRUE : SDL_FALSE);
    return true;
}

void WindowSystem::place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (!window_) return;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, x, y);
}

void WindowSystem::setMinimumSize(std::int32_t width, std::int32_t height) {
    if (window_) SDL_SetWindowMinimumSize(window_, width, height);
}

void WindowSystem::setTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void WindowSystem::showAndFocus() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

bool WindowSystem::hasFocus() { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void WindowSystem::flash() {
    if (window_) SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
}

void WindowSystem::swapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void WindowSystem::setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void WindowSystem::showCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace platform
