// A content panel of a menu screen: a window inside its host screen that fills the area right
// of the menu column and below the header bar, and fades in (400 ms) and out (200 ms) as the
// host orders. The host shows a panel with `beginShow`, fades the others with `beginHide`, and
// each frame draws every visible panel and lets `stepFade` set its opacity (hiding the window
// when a fade-out has ended). A panel still fading out cannot be shown again until then.
// Graphics thread only.
#pragma once

#include <cstdint>

#include "foundation/FadeTimer.h"
#include "gui/GUIWindow.h"

class GUIPanel : public GUIWindow {
public:
    /// A hidden "DefaultWindow" panel in `host` (a CEGUI child, no parent GUIWindow), sized to
    /// the host's pixel size. `owner` is the creator's reference, not owned.
    GUIPanel(void* owner, CEGUI::Window* host);

    /// The CEGUI window's own visible flag (the host's visibility not counted).
    bool isVisible() override;
    /// (width − menuColumnWidth) × (height − menuHeaderHeight) pixels at (menuColumnWidth,
    /// menuHeaderHeight).
    void resize(int width, int height) override;
    /// The panel's OpenGL content, drawn by the host every frame while the panel is visible
    /// (under the host's screen projection). Nothing in the base.
    virtual void draw() {}

    /// Starts the fade-in and shows the window, unless it is shown or still fading out.
    void beginShow();
    /// Starts the fade-out ordered by the host.
    void beginHide();
    /// The host's per-frame step: the opacity follows the fade; a finished fade-out hides the
    /// window and ends the hiding.
    void stepFade();

    void* owner = nullptr;                 ///< the creator's reference; not owned
    std::intptr_t extra = 0;               ///< free for subclasses (menu screens keep the button)
    FadeTimer fade{1.0f, 0.0f, -1, 400, 200};
    bool hiding = false;                   ///< a fade-out ordered by the host is running
};
