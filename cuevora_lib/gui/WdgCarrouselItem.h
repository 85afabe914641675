// What a carrousel shows: an item knows its size, the element it stands for, an identifying
// name and a text, and draws itself around the origin of the current model-view matrix (the
// carrousel has moved the origin to the item's centre and scaled it). The kinds (photos, cloth
// colours, texts, bars, countries, player cards) derive from this base.
#pragma once

#include <array>
#include <string>

class ElementoJuego;

class WdgCarrouselItem {
public:
    WdgCarrouselItem() = default;
    /// Deletes `data` (with its own type) when the item owns it.
    virtual ~WdgCarrouselItem();
    WdgCarrouselItem(const WdgCarrouselItem&) = delete;
    WdgCarrouselItem& operator=(const WdgCarrouselItem&) = delete;

    /// Stores the size (pixels).
    virtual void setSize(float width, float height, float depth);
    /// Draws the item centred on the origin, y up, one unit a pixel.
    virtual void draw() = 0;
    /// Stores the text.
    virtual void setText(const std::string& text);
    /// The item's text (type-to-select compares it).
    virtual std::string getText() const;
    /// Opacity of the next draw (0…1). Nothing in the base.
    virtual void setAlpha(float alpha);
    /// True when both items stand for the same, non-null element.
    bool sameData(const WdgCarrouselItem& other) const;

    std::array<float, 3> size{0, 0, 0};  ///< width, height, depth in pixels
    bool ownsData = false;               ///< `data` is deleted with the item
    ElementoJuego* data = nullptr;       ///< the element the item stands for; may be null
    std::string name;                    ///< identifying key (WdgCarrousel::selectByName)
    std::string text;                    ///< the text of kinds that keep the base text
};
