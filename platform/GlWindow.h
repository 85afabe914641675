// The game's main window with its OpenGL context, on SDL2: a framed window, a borderless window
// the size of the screen (no display change), or full screen with a display change. The context
// is a compatibility profile (FTGL and the GUI's renderer draw with the fixed pipeline) with a
// 16-bit depth buffer, double-buffered, without alpha or stencil.
//
// The main window reaches the system only through WindowSystem, so that tests can make one step
// fail and watch the window's failure path.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

enum class WindowStyle { Framed, Borderless, FullScreen };

/// A full-screen display mode: pixels, bits per pixel and refresh rate (Hz, 0 for any).
struct FullScreenMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t colourDepth = 32;
    std::int32_t frequency = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem();

    /// Starts the video system; false (with `error`) when no display can be reached.
    virtual bool start(std::string& error);
    /// The desktop's size in pixels; false when unknown.
    virtual bool screenSize(std::int32_t& width, std::int32_t& height);
    /// True when the display offers `mode`; the window then uses it in full screen.
    virtual bool chooseFullScreenMode(const FullScreenMode& mode);
    /// Creates the (hidden) window at (`x`, `y`) with a client area of `width` x `height`.
    virtual bool createWindow(const std::string& title, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, WindowStyle style, std::int32_t colourDepth);
    /// Creates the OpenGL context of the window.
    virtual bool createContext();
    /// Makes the context current on the calling thread.
    virtual bool makeCurrent();
    /// Deletes the context and the window (each when it exists).
    virtual void destroy();

    /// Changes the window's style; false when the display refused a full-screen change.
    virtual bool setStyle(WindowStyle style);
    /// Moves the window's client area to (`x`, `y`) and sizes it.
    virtual void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    virtual void setMinimumSize(std::int32_t width, std::int32_t height);
    virtual void setTitle(const std::string& title);
    /// Shows the window, raises it and gives it the keyboard focus.
    virtual void showAndFocus();
    /// True while the window has the keyboard focus (is the foreground window).
    virtual bool hasFocus();
    /// Asks the desktop to call attention to the window briefly.
    virtual void flash();
    virtual void swapBuffers();
    /// 1 to wait for the vertical retrace, 0 not to.
    virtual void setSwapInterval(int interval);
    virtual void showCursor(bool show);

    /// The SDL window, or null.
    SDL_Window* window() const { return window_; }
    bool hasContext() const { return context_ != nullptr; }

protected:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    FullScreenMode chosen_{};
    bool haveChosen_ = false;
};

}  // namespace platform
