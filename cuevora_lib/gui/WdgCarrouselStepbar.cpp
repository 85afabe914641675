/*
 * Holds one bar per step as carrousel items and turns a pointer position into the item to show:
 * the offset becomes a fraction of the bar's width, and the fraction a step.
 */
#include "gui/WdgCarrouselStepbar.h"

#include <algorithm>
#include <cmath>

#include "gui/WdgCarrouselItemBar.h"

WdgCarrouselStepbar::WdgCarrouselStepbar(CEGUI::Window* parent, int steps)
    : WdgCarrousel(parent, false), stepCount(steps) {
    autoRepeat = true;
    wrapOnButton = false;
    autoSize = true;
    mode = 0;
    for (int i = 0; i <= steps; ++i) {
        auto* bar = new WdgCarrouselItemBar(i, steps, 100, 24);
        bar->barAlpha = 1.0f;
        addItem(bar);
    }
    // Dragging with the button down picks steps as clicks do.
    subscribe(window, cegui07::EventMouseMove, [this](const CEGUI::EventArgs& args) {
        if (dragging) handleClick(args);
        return true;
    });
}

void WdgCarrouselStepbar::setFraction(float fraction) {
    if (items.empty()) return;
    const int last = static_cast<int>(items.size()) - 1;
    // Truncation keeps the last step for the very end: with 4 steps, 0.99 gives 3 and only 1.0
    // gives 4.
    const float step = std::trunc(static_cast<float>(stepCount) * fraction);
    moveTo(static_cast<int>(std::clamp(step, 0.0f, static_cast<float>(last))), true);
}

void WdgCarrouselStepbar::onPointerOffset(float offset) {
    if (items.empty()) return;
    const float w = items.front()->size[0];
    if (w <= 0) return;
    // The offset counts from the centre: for a width of 100, -50 gives 0, 0 gives 0.5 and 50 gives
    // 1.
    setFraction(std::clamp((w / 2 + offset) / w, 0.0f, 1.0f));
}

bool WdgCarrouselStepbar::onMouseLeaves(const CEGUI::EventArgs&) {
    if (dragging) handleButtonUp();
    return true;
}
