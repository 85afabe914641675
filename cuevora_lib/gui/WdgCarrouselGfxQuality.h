// A carrousel of the graphics quality levels (low to ultra), with a "custom" entry in front
// when the settings are not one of the levels. The level items come from one cache for the
// whole run, shared by every quality carrousel and never deleted by them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/WdgCarrousel.h"

class WdgCarrouselItemText;

class WdgCarrouselGfxQuality : public WdgCarrousel {
public:
    /// The levels (texts 82 … 86), after the custom entry (text 87) when `custom`.
    WdgCarrouselGfxQuality(CEGUI::Window* parent, bool custom);

    /// Moves (without notifying) to `level` (0 the lowest; −1 the custom entry when shown),
    /// within the items.
    void selectLevel(int level);
    /// Shows `text` in place of the first item (the cached item stays in the cache); no layout.
    void setFirstItemText(const std::string& text);

    /// The cached level items: text 87, then 82 … 86 (built on first use).
    static const std::vector<WdgCarrouselItemText*>& levelItems();

private:
    // Items made by setFirstItemText, deleted with the carrousel.
    std::vector<std::unique_ptr<WdgCarrouselItemText>> ownTexts_;
};
