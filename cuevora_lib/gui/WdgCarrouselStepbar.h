// A carrousel that picks one of N + 1 steps, shown as a bar of N segments with as many lit as
// the step. Clicking or dragging across the bar picks the step under the pointer; arrows
// repeat while held and stop at the ends.
#pragma once

#include "gui/WdgCarrousel.h"

class WdgCarrouselStepbar : public WdgCarrousel {
public:
    /// A horizontal carrousel of the bars 0 … `steps` lit segments (100 × 24 pixels each).
    WdgCarrouselStepbar(CEGUI::Window* parent, int steps);

    /// Moves (without notifying) to step trunc(`stepCount` × `fraction`), within the items.
    void setFraction(float fraction);
    /// The step under the pointer: the fraction across the first item of `offset` pixels from
    /// the centre, within [0, 1]. Nothing on an empty bar.
    void onPointerOffset(float offset) override;
    /// Leaving the window while dragging ends the drag as releasing the button does.
    bool onMouseLeaves(const CEGUI::EventArgs& args) override;

    int stepCount;  ///< N, the bar's segments
};
