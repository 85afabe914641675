#include "gui/WdgCarrouselGfxQuality.h"

#include <algorithm>

#include "foundation/UiLanguage.h"
#include "gui/WdgCarrouselItemText.h"

namespace {

// The custom entry's text, then the levels' from the lowest.
constexpr int LEVEL_TEXTS[] = {87, 82, 83, 84, 85, 86};

}  // namespace

const std::vector<WdgCarrouselItemText*>& WdgCarrouselGfxQuality::levelItems() {
    static std::vector<std::unique_ptr<WdgCarrouselItemText>> owned;
    static std::vector<WdgCarrouselItemText*> items;
    if (items.empty()) {
        for (int id : LEVEL_TEXTS) {
            owned.push_back(std::make_unique<WdgCarrouselItemText>(uiDictionary.getText(id)));
            items.push_back(owned.back().get());
        }
    }
    return items;
}

WdgCarrouselGfxQuality::WdgCarrouselGfxQuality(CEGUI::Window* parent, bool custom) : WdgCarrousel(parent, false) {
    wrapOnButton = false;
    autoSize = true;
    acceleration = 120.0f;
    const auto& levels = levelItems();
    for (std::size_t i = custom ? 0 : 1; i < levels.size(); ++i) addSharedItem(levels[i]);
}

void WdgCarrouselGfxQuality::selectLevel(int level) {
    if (items.empty()) return;
    const int index = items.size() == std::size(LEVEL_TEXTS) ? level + 1 : level;
    moveTo(std::clamp(index, 0, static_cast<int>(items.size()) - 1), true);
}

void WdgCarrouselGfxQuality::setFirstItemText(const std::string& text) {
    if (items.empty()) return;
    ownTexts_.push_back(std::make_unique<WdgCarrouselItemText>(text));
    markShared(ownTexts_.back().get());
    items.front() = ownTexts_.back().get();
}
