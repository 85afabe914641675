// The renderer as the view, the input controllers and the screens see it. The OpenGL renderer
// and its main window implement it; everything here runs on the Graphics thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/GraphicsConfig.h"

class Renderer {
public:
    /// One pass of the main loop's frame step: whether to draw a frame, and whether the window
    /// asked the program to quit.
    using PasoFrame = std::function<void(bool render, bool quit)>;

    virtual ~Renderer() = default;

    /// Pastes `text` into the focused edit box of the GUI, replacing its selection.
    virtual void pasteText(const std::string& text) = 0;
    /// The selected text of the focused edit box of the GUI, removed from it when `cut`.
    virtual std::string copySelectedText(bool cut) = 0;
    /// The window's client area is now `width` x `height` pixels in display `mode`.
    virtual void resize(std::int32_t width, std::int32_t height, std::int32_t mode) = 0;
    /// Draws a frame with the GUI only (no scene).
    virtual void renderGuiOnlyFrame() = 0;
    /// Calls the player's attention to the window (when it is not in front).
    virtual void flashWindow() = 0;
    /// Applies the display mode of the current display block; false when the display refused it.
    virtual bool applyDisplayMode() = 0;
    /// One pass of the main loop: takes at most one window message, then runs `paso`.
    virtual void pumpMessageStep(const PasoFrame& paso) = 0;
    /// Copies the renderer's graphics settings into `config`.
    virtual void getGraphicsConfig(GraphicsConfig& config) = 0;
};
