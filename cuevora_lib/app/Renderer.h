// The renderer as the view, the input controllers and the screens see it. The OpenGL renderer
// and its main window implement it; everything here runs on the Graphics thread. The camera,
// HUD and in-game window operations the input controllers call do nothing (and answer false
// or 0) until the renderer implements them.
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

    // ---- what the input controllers call ----------------------------------------------------
    /// Restarts the HUD timers for the turn.
    virtual void refreshHudTimers() {}
    /// Moves the free camera by (`a`, `b`); `snap` while the right button is held.
    virtual void panCamera(float a, float b, bool snap) {}
    /// Rotates the camera up or down by `delta`.
    virtual void rotateCamera(float delta) {}
    /// Moves the camera towards or away from its target by `delta`.
    virtual void orbitCamera(float delta) {}
    /// Makes the camera follow the cue ball again.
    virtual void updateCameraFollow() {}
    /// Turns the camera sideways by `delta`.
    virtual void tiltCamera(float delta) {}
    /// Shows the pause screen.
    virtual void showPauseScreen() {}
    /// The HUD shows the shot power for a moment.
    virtual void showShotSensitivity() {}
    /// The HUD's players display for the current player.
    virtual void refreshHudPlayers() {}
    /// F12 (nothing).
    virtual void onF12Key() {}
    /// Opens the chat for typing.
    virtual void openChatInput() {}
    /// Shows the `indice`-th (1-based) in-game window, or hides all of them.
    virtual void showInGameWindow(bool mostrar, std::int32_t indice) {}
    /// Whether a camera transition runs.
    virtual bool isCameraAnimating() { return false; }
    /// Turns the free-camera control on or off.
    virtual void setCameraControl(bool activo, bool anterior) {}
    /// Whether the free-camera control is on.
    virtual bool getCameraControl() { return false; }
    /// Steps the turn player's shot-aid level; the new level.
    virtual std::int32_t cycleShotAidMode() { return 0; }
    /// Flips the turn player's shot-aid flag; the new flag.
    virtual bool toggleShotAid() { return false; }
    /// HUD scale up (`direccion` above 0) or down by one step, saved.
    virtual bool changeHudScale(float direccion) { return false; }
    /// Hands a mouse-wheel change to the GUI.
    virtual bool injectMouseWheel(float delta) { return false; }
    /// Moves the ball in hand by (`a`, `b`).
    virtual void moveBallInHand(float a, float b, bool ajustar) {}
    /// The HUD clock from the match engine's clock.
    virtual void updateHudShotClock() {}
    /// Toggles what the view does after the stroke (2 and 3); the new value.
    virtual std::int32_t toggleViewMode() { return 0; }
    /// Raises the camera to the panoramic view, or leaves it.
    virtual void setPanoramicView(bool activo, bool inmediato) {}
    /// Zooms back to the focus view, or leaves it.
    virtual void setFocusView(bool activo) {}
    /// The aim-marker flag.
    virtual void setAimCameraFlag(bool activo) {}
    /// The next camera move goes without follow easing.
    virtual void markCameraDirty() {}
    /// Changes the exposure by `delta`.
    virtual void adjustExposure(float delta) {}
    /// Changes the gamma by `delta`.
    virtual void adjustGamma(float delta) {}
    /// Changes the gray mix by `delta`.
    virtual void adjustGrayMix(float delta) {}
    /// Marks that the ball follow has started.
    virtual void markEventPending() {}
};
