#include "gui/WdgCarrouselInt.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "gui/WdgCarrouselItemText.h"

namespace {

// The number items, consecutive from `first`; alive for the whole run.
struct NumberCache {
    std::deque<std::unique_ptr<WdgCarrouselItemText>> items;
    int first = 0;
    int last() const { return first + static_cast<int>(items.size()) - 1; }
};

NumberCache& numberCache() {
    static NumberCache cache;
    return cache;
}

std::unique_ptr<WdgCarrouselItemText> numberItem(int value) {
    return std::make_unique<WdgCarrouselItemText>(std::to_string(value));
}

// Makes the cache cover a … b.
void cover(int a, int b) {
    NumberCache& cache = numberCache();
    if (cache.items.empty()) {
        for (int v = a; v <= b; ++v) cache.items.push_back(numberItem(v));
        cache.first = a;
        return;
    }
    for (int v = cache.first - 1; v >= a; --v) {
        cache.items.push_front(numberItem(v));
        cache.first = v;
    }
    for (int v = cache.last() + 1; v <= b; ++v) cache.items.push_back(numberItem(v));
}

}  // namespace

WdgCarrouselInt::WdgCarrouselInt(CEGUI::Window* parent, int minimum, int maximum)
    : WdgCarrousel(parent, false), minValue(minimum), maxValue(maximum) {
    autoRepeat = true;
    wrapOnButton = false;
    autoSize = true;
    mode = 0;
    if (maximum < minimum) return;
    cover(minimum, maximum);
    NumberCache& cache = numberCache();
    for (int v = minimum; v <= maximum; ++v) addSharedItem(cache.items[static_cast<std::size_t>(v - cache.first)].get());
}

void WdgCarrouselInt::setValue(int value) {
    if (items.empty()) return;
    const long long index = static_cast<long long>(value) - minValue;
    moveTo(static_cast<int>(std::clamp<long long>(index, 0, static_cast<long long>(items.size()) - 1)), true);
}

int WdgCarrouselInt::cacheMin() { return numberCache().first; }
int WdgCarrouselInt::cacheMax() { return numberCache().last(); }
std::size_t WdgCarrouselInt::cacheSize() { return numberCache().items.size(); }
