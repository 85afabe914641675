// A carrousel of whole numbers from a minimum to a maximum. The number items come from one
// cache for the whole run, shared by every integer carrousel: the cache grows to cover each
// new range and never shrinks, and the carrousels never delete its items.
#pragma once

#include "gui/WdgCarrousel.h"

class WdgCarrouselInt : public WdgCarrousel {
public:
    /// A horizontal carrousel of `minimum` … `maximum` ("%d"); nothing when maximum < minimum.
    WdgCarrouselInt(CEGUI::Window* parent, int minimum, int maximum);

    /// Moves (without notifying) to `value`; values outside select the first or last item.
    void setValue(int value);

    int minValue;
    int maxValue;

    /// The range the number cache covers (empty until the first integer carrousel).
    static int cacheMin();
    static int cacheMax();
    static std::size_t cacheSize();
};
