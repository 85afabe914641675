// The OpenGL renderer's part of the main window object. This is its start: it brings up GLEW on
// the window's context, keeps the graphics settings, sizes the viewport and draws frames with
// the GUI only (the window's background until the GUI draws). The scene, the post effects and
// the full renderer interface build on it.
#pragma once

#include <functional>

#include "app/GraphicsConfig.h"
#include "app/Renderer.h"

class ControlSonido_interface;
class JuegoBillar;
class Vista;

class OGL : public Renderer {
public:
    /// Starts the renderer on the current context: `intercambiar` shows a drawn frame (swaps the
    /// window's buffers), `bombear` runs pending window messages during long loads. Throws
    /// std::runtime_error when GLEW cannot start or the context lacks OpenGL 2.1 with frame-buffer
    /// objects.
    OGL(JuegoBillar* juego, Vista* vista, const GraphicsConfig& config, ControlSonido_interface* sonido,
        std::function<void()> intercambiar, std::function<void()> bombear);

    void pasteText(const std::string& text) override;
    std::string copySelectedText(bool cut) override;
    void resize(std::int32_t width, std::int32_t height, std::int32_t mode) override;
    void renderGuiOnlyFrame() override;
    void flashWindow() override {}
    bool applyDisplayMode() override { return false; }
    void getGraphicsConfig(GraphicsConfig& config) override { config = config_; }

    /// Writes "gfx.ini" whole from `config`; true when it was written. Shows nothing.
    static bool saveGraphicsSettings(const GraphicsConfig& config);

    /// Takes the queued billiards events and callables of the renderer (once per pass).
    void processQueuedEvents() {}

protected:
    JuegoBillar* juego_;
    Vista* vista_;
    GraphicsConfig config_;
    ControlSonido_interface* controlSonido_;
    std::function<void()> intercambiar_;
    std::function<void()> bombear_;
};
