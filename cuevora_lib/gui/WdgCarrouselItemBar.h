// A carrousel item that is a bar of segments, the first `litSegments` white and the rest grey:
// the items of the step bars.
#pragma once

#include "gui/WdgCarrouselItem.h"

class WdgCarrouselItemBar : public WdgCarrouselItem {
public:
    /// `lit` of `count` segments lit, `width` × `height` pixels.
    WdgCarrouselItemBar(int lit, int count, float width, float height);

    /// The segments, left to right across the item's width.
    void draw() override;
    void setAlpha(float alpha) override { barAlpha = alpha; }

    int litSegments = 0;
    int segmentCount = 0;
    float barAlpha = 1.0f;
};
