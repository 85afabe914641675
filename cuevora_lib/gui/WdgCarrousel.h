// The selector of the menu screens: a row (or column) of items drawn with OpenGL around the
// selected one, which stands in the middle between two arrow buttons; neighbours are drawn
// smaller and fainter. The row scrolls with an accelerated animation when the selection changes.
// The player moves the selection with the arrow buttons (repeating while held when `autoRepeat`
// is set), the wheel, the arrow keys, a click on an item, a drag of the row, or by typing the
// first letters of an item's text; every change the player makes is told to the listeners.
//
// The widget owns one "DefaultWindow" (its input and its screen rectangle) and draws itself in
// `update` under the screen projection (origin bottom left, one unit a pixel, depth test off).
// Three display modes: 0 shows the new item at once, 1 fades the old item out over the new one,
// 2 is the scrolling carrousel.
//
// Ownership: the carrousel owns its window, its two buttons and the items it is given, and
// deletes each item exactly once (with `clearItems(true)`, `release` or its destruction), also an
// item that dropped out of the list of recent items while still shown. Items given with
// `addSharedItem` (process-wide caches) are never deleted by the carrousel.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/CeguiAdapter.h"
#include "gui/GUIWidget.h"

class ElementoJuego;
class WdgButtonAnimated;
class WdgCarrousel;
class WdgCarrouselItem;

/// Hears the selection changes the player makes on a carrousel.
class WdgCarrouselListener {
public:
    virtual ~WdgCarrouselListener() = default;
    /// The selection of `carrousel` changed (or an arrow was pressed); empty by default.
    virtual void onSelectionChanged(WdgCarrousel* carrousel) { (void)carrousel; }
};

class WdgCarrousel : public GUIWidget {
public:
    /// Most entries of `ownedItems`.
    static constexpr std::size_t recentItemsLimit = 256;

    /// Creates the window (a child of `parent`) and the two arrow buttons; `vertical` runs the
    /// items from top to bottom.
    WdgCarrousel(CEGUI::Window* parent, bool vertical);
    /// Deletes the owned items, the buttons and the window (in that order).
    ~WdgCarrousel() override;

    /// Runs the arrow repeat and the scroll animation, then draws the items.
    void update() override;
    /// Deletes the items (`clearItems(true)`).
    void release() override;
    /// Places the window from `position`: x is its centre; y (bottom-up in the parent) is its
    /// top edge when horizontal and its centre when vertical.
    void applyPosition(float x, float y, float z) override;
    /// Sizes the window to `size` and places it again.
    void applySize(float width, float height, float depth) override;
    /// Shows or hides the buttons and the window.
    void applyVisible(bool visible) override;
    /// False only when the window exists and CEGUI reports it (or an ancestor) hidden.
    bool isVisible() const override;
    /// Enables or disables the buttons.
    void applyEnabled(bool enabled) override;

    /// Appends an item the carrousel then owns, and lays the widget out. Null is ignored.
    virtual void addItem(WdgCarrouselItem* item);
    /// Appends an item that belongs to someone else (a process-wide cache): never deleted here.
    void addSharedItem(WdgCarrouselItem* item);
    /// Called after a click with the pointer's signed distance from the centre along the
    /// scrolling axis; nothing in the base.
    virtual void onPointerOffset(float offset);
    /// Called when the pointer leaves the window; the base does nothing and returns true.
    virtual bool onMouseLeaves(const CEGUI::EventArgs& args);

    /// Moves to `index` (negative counts from the end) without notifying.
    void selectIndex(int index, bool animate);
    /// The next item (past the last only with `wrap`, to the first); notifies, also when the
    /// index stays. Without wrap on the last item nothing happens at all.
    void selectNext(bool wrap);
    /// The previous item (before the first only with `wrap`, to the last); notifies.
    void selectPrev(bool wrap);
    /// The first item named `name`; false (selection kept) when none. No notification.
    bool selectByName(const std::string& name, bool animate);
    /// The item of the element remembered for `key` (game types); false when nothing is
    /// remembered or no item matches. Animated, no notification.
    bool selectByKey(const std::vector<std::string>& key);

    /// Appends a listener (not owned; the same one twice is told twice).
    void addListener(WdgCarrouselListener* listener);
    /// Empties the row and resets the scroll; `deleteItems` deletes the owned items, otherwise
    /// they stay alive (and owned) for refilling.
    void clearItems(bool deleteItems);
    /// Takes the item at `index` out of the row (it stays owned); indexes outside are ignored.
    void removeItem(int index);
    /// Sizes the widget (when `autoSize`) and places the arrow buttons.
    void layout();
    /// Gives every item the size, lays out and moves to the selection again.
    void refreshItems(float width, float height, float depth);
    /// Hides both arrow buttons.
    void hideButtons();
    /// Sets the text colour (0…1) of the first item when it is a text item; nothing otherwise.
    void setFirstItemColour(float red, float green, float blue, float alpha);
    /// Distance between the two arrow buttons, pixels.
    float getButtonGap() const;
    /// Widens a horizontal carrousel so that its arrows stand `gap` pixels apart.
    void setButtonGap(float gap);

    /// The element remembered for `key`; an entry is made (null) when none matches. Keys that
    /// share a game type, or are equal, are the same key; entries are searched in the order made.
    ElementoJuego*& rememberedFor(const std::vector<std::string>& key);
    /// True when the two keys count as the same remembered key.
    static bool sameKey(const std::vector<std::string>& a, const std::vector<std::string>& b);

    /// Item length along the scrolling axis (the first item's), 0 without items.
    float itemLength() const;
    /// Item size across the scrolling axis, 0 without items.
    float itemCross() const;
    /// Distance between neighbouring item positions: item length + spacing.
    float step() const { return itemLength() + spacing; }

    CEGUI::Window* window = nullptr;                 ///< the widget's own "DefaultWindow"
    std::vector<WdgCarrouselItem*> items;            ///< shown items, in display order
    std::list<WdgCarrouselItem*> ownedItems;         ///< items added recently, most recent first
    int selected = 0;                                ///< index of the selected item
    int lastCentre = 0;                              ///< item drawn in the middle last frame
    bool animating = false;                          ///< a scroll animation runs
    std::uint32_t animStart = 0;                     ///< program clock at its start, ms
    bool dragging = false;                           ///< a mouse button is down in the window
    float scrollPos = 0;                             ///< pixels
    float prevScrollPos = 0;                         ///< pixels, previous animation step
    float targetPos = 0;                             ///< pixels, the selected item's position
    float startPos = 0;                              ///< pixels, when the animation started
    std::unique_ptr<WdgButtonAnimated> prevButton;   ///< arrow before the middle item
    std::unique_ptr<WdgButtonAnimated> nextButton;   ///< arrow after the middle item
    float buttonGap = 0;                             ///< smallest distance between the arrows
    std::vector<WdgCarrouselListener*> listeners;    ///< told in the order added; not owned
    float minScale = 0.2f;                           ///< scale one item length from the middle
    float spacing = 12.0f;                           ///< pixels between neighbouring items
    float rightCount = 1.0f;                         ///< neighbours drawn after the middle
    float leftCount = 1.0f;                          ///< neighbours drawn before the middle
    bool autoSize = true;                            ///< `layout` sizes the widget
    bool vertical = false;                           ///< items run top to bottom
    float acceleration = 40.0f;                      ///< hundreds of pixels per second squared
    std::uint32_t pressTime = 0;                     ///< last arrow press or repeat, ms
    bool nextHeld = false;                           ///< the next arrow is held down
    bool prevHeld = false;                           ///< the previous arrow is held down
    bool autoRepeat = false;                         ///< held arrows repeat
    bool wrapOnButton = true;                        ///< arrow presses wrap around the ends
    float maxSideAlpha = 1.0f;                       ///< opacity of a neighbour next to the middle
    int mode = 2;                                    ///< 0 instant, 1 fade, 2 carrousel
    std::uint32_t lastKeyTime = 0;                   ///< last typed character, ms
    std::ostringstream typed;                        ///< characters typed for type-to-select
    /// The element last chosen for a list of game types.
    std::vector<std::pair<std::vector<std::string>, ElementoJuego*>> rememberedSelection;

protected:
    /// Tells every listener, in order.
    void notifyListeners();
    /// Moves to `index` as every selection does: normalised, animated when shown and asked.
    void moveTo(int index, bool animate);
    /// The base click: the item under the pointer, the offset hook, then the listeners.
    bool handleClick(const CEGUI::EventArgs& args);
    /// The base mouse-button-up on the window: stops a drag and settles on the selection.
    bool handleButtonUp();

    /// Counts `item` among the items the carrousel never deletes (someone else owns it).
    void markShared(const WdgCarrouselItem* item) { sharedItems_.insert(item); }

    /// Subscribes `handler` to the window's event (kept until the carrousel goes).
    void subscribe(CEGUI::Window* target, const char* event, std::function<bool(const CEGUI::EventArgs&)> handler);

private:
    bool inputEnabled() const { return enabled && isEnabled(); }
    void stepAnimation(std::uint32_t now);
    void drawItems(float baseAlpha);
    void drawItem(WdgCarrouselItem* item, float x, float z, float scale, float alpha);
    bool isShared(const WdgCarrouselItem* item) const { return sharedItems_.count(item) != 0; }
    bool isRecorded(const WdgCarrouselItem* item) const;
    // Keeps an item that left the list of recent items owned when it leaves the row.
    void keepOwned(WdgCarrouselItem* item);

    bool onWheel(const CEGUI::EventArgs& args);
    bool onKeyDown(const CEGUI::EventArgs& args);
    bool onCharacter(const CEGUI::EventArgs& args);
    bool onDrag(const CEGUI::EventArgs& args);

    std::unordered_set<const WdgCarrouselItem*> sharedItems_;
    std::vector<cegui07::EventConnection> connections_;
    // Middle index and offset of the current frame.
    int middle_ = 0;
    float offset_ = 0;
};
