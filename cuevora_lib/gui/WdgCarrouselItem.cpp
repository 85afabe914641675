#include "gui/WdgCarrouselItem.h"

#include "foundation/ElementoJuego.h"

WdgCarrouselItem::~WdgCarrouselItem() {
    if (ownsData) delete data;
}

void WdgCarrouselItem::setSize(float width, float height, float depth) { size = {width, height, depth}; }

void WdgCarrouselItem::setText(const std::string& t) { text = t; }

std::string WdgCarrouselItem::getText() const { return text; }

void WdgCarrouselItem::setAlpha(float) {}

bool WdgCarrouselItem::sameData(const WdgCarrouselItem& other) const {
    return data != nullptr && other.data != nullptr && data == other.data;
}
