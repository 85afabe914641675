/*
 * Fills the row with formatted numbers in the constructor; setValue later finds an index from the
 * value's proportion of the range, without reading the item texts.
 */
#include "gui/WdgCarrouselDecimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/WdgCarrouselItemText.h"

namespace {

// The longest run of values a carrousel is given (a tiny step over a wide range).
constexpr int MOST_VALUES = 10000;

std::string formatted(double value, const std::string& suffix) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text + suffix;
}

}  // namespace

WdgCarrouselDecimal::WdgCarrouselDecimal(CEGUI::Window* parent, double step_, const std::string& suffix, double minimum,
                                         double maximum)
    : WdgCarrousel(parent, false), minValue(static_cast<int>(minimum)), maxValue(static_cast<int>(maximum)), step(step_) {
    autoRepeat = true;
    wrapOnButton = false;
    autoSize = true;
    mode = 0;
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
    // The negated comparison also catches NaN, for which step > 0 is false.
    if (!(step > 0) || !std::isfinite(step)) {
        if (minimum <= maximum) addItem(new WdgCarrouselItemText(formatted(minimum, suffix)));
        return;
    }
    int count = 0;
    // The count also ends the loop when the step is too small to change v.
    for (double v = minimum; v <= maximum && count < MOST_VALUES; v += step, ++count)
        addItem(new WdgCarrouselItemText(formatted(v, suffix)));
}

void WdgCarrouselDecimal::setValue(double value) {
    if (items.empty()) return;
    const int count = static_cast<int>(items.size());
    int index = 0;
    if (value <= minValue) {
        index = 0;
    } else if (value >= maxValue) {
        index = count - 1;
    } else {
        // Only values strictly between the bounds get here, so the divisor is not zero. From 0 to
        // 5 by 0.5 there are 11 items: 2.5 gives 11 × 2.5 / 5 = 5.5, so index 5, the item "2.5".
        index = static_cast<int>(std::trunc(count * (value - minValue) / (maxValue - minValue)));
    }
    moveTo(std::clamp(index, 0, count - 1), true);
}
