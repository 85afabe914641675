// The small image button beside a carrousel's middle item: a "Felt9/ImageButton" that rests at
// opacity 0.3, brightens to 0.8 within 500 ms of the pointer entering and dims back within
// 500 ms of it leaving (a fade timer drives the window's alpha in `update`).
#pragma once

#include <string>

#include "foundation/FadeTimer.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWidget.h"

class WdgButtonAnimated : public GUIWidget {
public:
    /// Creates the 20 × 22 button with `image` ("set:S image:I") for all four states as a
    /// child of `parent`.
    WdgButtonAnimated(const std::string& image, CEGUI::Window* parent);
    /// Destroys the button's window.
    ~WdgButtonAnimated() override;

    /// The window's alpha follows the fade timer.
    void update() override;
    void applyVisible(bool visible) override;
    void applyEnabled(bool enabled) override;

    CEGUI::Window* button = nullptr;  ///< the "Felt9/ImageButton" window; null when CEGUI made none
    FadeTimer fade{0.8f, 0.3f, -1, 500, 500};

private:
    cegui07::EventConnection enters_;
    cegui07::EventConnection leaves_;
    cegui07::EventConnection gone_;
};
