// The main window with its OpenGL context: creation in the display mode of the settings (0 a
// framed window centred on the screen, 1 a borderless window the size of the screen, 2 full
// screen with a display change, asking to fall back to 1 when the display refuses the mode),
// tear-down after a failed creation with the reason shown, and the switch back to a framed
// window. The window procedure of this base takes only the messages every window handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/GraphicsConfig.h"
#include "platform/GlWindow.h"
#include "platform/WindowMessages.h"

class GUI_GLWINAPI {
public:
    /// A window object without window or context yet, reaching the system through `sistema`.
    explicit GUI_GLWINAPI(std::unique_ptr<platform::WindowSystem> sistema);
    /// Shows the mouse cursor again.
    virtual ~GUI_GLWINAPI();
    GUI_GLWINAPI(const GUI_GLWINAPI&) = delete;
    GUI_GLWINAPI& operator=(const GUI_GLWINAPI&) = delete;

    /// Handles one message of the window; 0 when handled.
    virtual std::int32_t windowProc(const platform::WindowMessage& mensaje);
    /// The player asks to close the window (nothing in the base).
    virtual void onClose() {}

    /// Creates the window titled "Cuevora" and a current GL context for `config` (its current
    /// block may change: mode 1 takes the screen size, a refused full screen falls back to 1).
    /// False, after showing why, when either cannot be had.
    bool createWindowAndContext(GraphicsConfig& config);
    /// Tears down what a failed creation made and shows `texto` ("Cuevora ERROR").
    void releaseWindowAndContext(const std::string& texto);
    /// Gives the display its own settings back and makes the window a framed one at the window
    /// position with the window block's size; the current mode becomes 0. False, after showing
    /// "Display settings aren't compatible with your display device", when the display refuses.
    bool restoreWindowedMode(GraphicsConfig& config);
    /// Changes the display to the full-screen block (the window takes it once it exists); true
    /// when the display accepted it.
    bool applyFullScreenMode(const DisplayBlock& bloque);

    platform::WindowSystem& sistema() { return *sistema_; }

    /// Set while the user drags or sizes the window.
    bool inSizeMove = false;
    /// The client area's screen position in window mode (x, y, and an unused 0).
    float posicion[3] = {0.0f, 0.0f, 0.0f};

protected:
    std::unique_ptr<platform::WindowSystem> sistema_;
    std::int32_t modoCreacion_ = 0;
};

/// The box text of a display change the display refused.
inline constexpr const char* TEXTO_PANTALLA_INCOMPATIBLE = "Display settings aren't compatible with your display device";
