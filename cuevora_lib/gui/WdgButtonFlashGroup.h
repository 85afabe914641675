// A column of flash buttons (a menu screen's menu): every button takes the group's button size
// and stands `gap` pixels under the one before, from the group's origin down, and is drawn by
// the group's per-frame update. The group owns its buttons.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "gui/GUIWidget.h"
#include "gui/WdgButtonFlash.h"

class WdgButtonFlashGroup : public GUIWidget {
public:
    /// Places, sizes and draws each button in order (the origin is `position`, pixels
    /// top-down in the buttons' parent window).
    void update() override;
    /// Appends a button the group then owns; returns it.
    WdgButtonFlash* add(std::unique_ptr<WdgButtonFlash> button);

    std::vector<std::unique_ptr<WdgButtonFlash>> buttons;  ///< top to bottom
    std::array<float, 3> buttonSize{0, 0, 0};              ///< width, height (pixels), third value
    float gap = 0;                                         ///< pixels between buttons
};
