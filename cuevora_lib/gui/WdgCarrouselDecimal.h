// A carrousel of decimal numbers from a minimum to a maximum by a step, each shown with one
// decimal and a suffix ("0.5 s").
#pragma once

#include <string>

#include "gui/WdgCarrousel.h"

class WdgCarrouselDecimal : public WdgCarrousel {
public:
    /// One item per value minimum, minimum + step, … while at most maximum (the step summed in
    /// double precision), formatted "%.1f" + `suffix`. A step that is not a positive finite
    /// number gives the minimum alone.
    WdgCarrouselDecimal(CEGUI::Window* parent, double step, const std::string& suffix, double minimum, double maximum);

    /// Moves (without notifying): the first item at or below `minValue`, the last at or above
    /// `maxValue`, else trunc(count × (value − minValue) / (maxValue − minValue)).
    void setValue(double value);

    int minValue;  ///< the range, truncated
    int maxValue;
    double step;
};
