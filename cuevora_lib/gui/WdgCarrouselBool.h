// A two-state carrousel: the interface's "on" text in green (index 0, true) and "off" in red
// (index 1, false), without arrows, the other state shown faintly beside. A click on the shown
// state toggles it.
#pragma once

#include "gui/WdgCarrousel.h"

class WdgCarrouselBool : public WdgCarrousel {
public:
    /// The texts of ids 262 and 263.
    explicit WdgCarrouselBool(CEGUI::Window* parent);

    /// Moves (without notifying) to index 0 for true, 1 for false.
    void setValue(bool value);
};
