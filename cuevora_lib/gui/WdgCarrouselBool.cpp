/*
 * Builds a two-item row whose order carries the value, index 0 for true and 1 for false, and
 * toggles it on a click.
 */
#include "gui/WdgCarrouselBool.h"

#include "foundation/UiLanguage.h"
#include "gui/WdgCarrouselItemText.h"

namespace {

constexpr int TEXT_TRUE = 262;
constexpr int TEXT_FALSE = 263;

}  // namespace

WdgCarrouselBool::WdgCarrouselBool(CEGUI::Window* parent) : WdgCarrousel(parent, false) {
    acceleration = 120.0f;
    maxSideAlpha = 0.2f;
    autoSize = true;
    hideButtons();
    auto* yes = new WdgCarrouselItemText(uiDictionary.getText(TEXT_TRUE));
    yes->setColour(0, 0.8f, 0, 0.2f);
    addItem(yes);
    auto* no = new WdgCarrouselItemText(uiDictionary.getText(TEXT_FALSE));
    const auto& [r, g, b] = WdgCarrouselItemText::kOffColour;
    no->setColour(r, g, b, 0.2f);
    addItem(no);
    // After the base click (which selects the item under the pointer): toggle.
    subscribe(window, cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) {
        // Wrapping takes index 1 back to 0, so one call flips either state; unlike setValue, it
        // notifies the listeners.
        if (enabled && isEnabled()) selectNext(true);
        return true;
    });
}

void WdgCarrouselBool::setValue(bool value) {
    if (items.empty()) return;
    // The remainder keeps the index inside the row: with a single item, false gives 1 % 1 = 0.
    moveTo((value ? 0 : 1) % static_cast<int>(items.size()), true);
}
