// The element selector: a modal, full-window picker of catalogue elements that have a maker and
// a speciality (the cue elements of a player's cue case). A vertical carrousel of maker logos,
// headed by an item that stands for all makers, runs down the left; a vertical carrousel of the
// chosen maker's element photos fills the rest; a speciality filter sits top left, the chosen
// element's identifying name top centre, accept and cancel at the bottom. Accepting tells the
// listeners, which read the chosen element from the element carrousel; accept and cancel both
// close the selector (modal state off, then the animated frame's fade-out).
//
// A CEGUI window type of the program ("GUIWindowElementSelector", skinned as
// "Felt9/GUIWindowElementSelector" with the frame window's look). It owns its two carrousels and
// the two geometry buffers that draw them in CEGUI's render queue; the elements, listeners and
// game types belong to the caller. Graphics thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUIFrameWindowAnimated.h"
#include "gui/WdgCarrousel.h"

class ElementoJuego;
class GeometryBufferWdgCarrousel;
class GUIWindowElementSelector;

namespace CEGUI {
class Combobox;
class RenderingContext;
class WindowEventArgs;
}  // namespace CEGUI

/// Told when the player accepts an element in a selector.
class GUIWindowElementSelectorListener {
public:
    virtual ~GUIWindowElementSelectorListener() = default;
    /// The player accepted; the element is the data of the selected item of the selector's
    /// element carrousel (null when it is empty).
    virtual void onElementAccepted(GUIWindowElementSelector* selector) = 0;
};

class GUIWindowElementSelector : public GUIFrameWindowAnimated, public WdgCarrouselListener {
public:
    /// The CEGUI window type name.
    static const CEGUI::String WidgetTypeName;
    /// The all-makers item's picture, the logo of a maker without one, the photo of an element
    /// without a preview (or whose preview does not load).
    static constexpr const char* allMakersPicture = "..\\Data\\common\\textures\\gui\\all_white.png";
    static constexpr const char* noMakerPicture = "..\\data\\common\\textures\\gui\\placeholders\\no_manufacturer_preview.png";
    static constexpr const char* noPreviewPicture = "..\\Data\\common\\textures\\gui\\placeholders\\no_cue_preview.png";

    /// Made by the window factory: buttons, texts, the speciality filter, both carrousels and
    /// their geometry buffers.
    GUIWindowElementSelector(const CEGUI::String& type, const CEGUI::String& name);
    /// Releases the carrousels and buffers when CEGUI has not done so (see onDestructionStarted).
    ~GUIWindowElementSelector() override;

    /// Fills both carrousels from `list` (kept sorted by identifier, not owned): the maker of
    /// `current` (when given and listed) and then `current` itself are selected. `types` is the
    /// game-type filter.
    void setElements(const std::vector<ElementoJuego*>& list, ElementoJuego* current, const std::vector<std::string>& types);
    /// Sizes and places the carrousels for the window's pixel size.
    void layout();
    /// Appends a listener (not owned; no check for duplicates).
    void addListener(GUIWindowElementSelectorListener* listener);
    /// A carrousel's selection changed: the maker carrousel refills the element carrousel, and
    /// the texts follow the element carrousel's selection.
    void onSelectionChanged(WdgCarrousel* carrousel) override;

    /// Tells every listener in order. True.
    bool accept();
    /// Leaves modal state and fades out. True.
    bool close();
    /// Refills both carrousels for the chosen speciality, from the all-makers item. True.
    bool onSpecialityChosen();

    /// True for "GUIWindowElementSelector" and for the names a frame window answers to
    /// ("FrameWindow", "Window"); not for the animated frame window's own name.
    bool testClassName(const std::string& className) const;
    /// The filter word of the speciality filter's selected row; "all" when none is selected.
    std::string specialityWord() const;
    /// Neighbours drawn on each side of the maker carrousel for a window `height` pixels high:
    /// 7 up to 700 pixels, one more per 75 pixels, at most 11.
    static int makerSideCount(float height);

    WdgCarrousel* elementCarrousel = nullptr;
    WdgCarrousel* makerCarrousel = nullptr;
    CEGUI::Window* acceptButton = nullptr;
    CEGUI::Window* cancelButton = nullptr;
    CEGUI::Combobox* specialityFilter = nullptr;
    CEGUI::Window* identifierText = nullptr;
    CEGUI::Window* descriptionText = nullptr;
    std::unique_ptr<GeometryBufferWdgCarrousel> elementBuffer;
    std::unique_ptr<GeometryBufferWdgCarrousel> makerBuffer;
    std::vector<std::string> gameTypes;
    std::vector<ElementoJuego*> elements;
    std::vector<GUIWindowElementSelectorListener*> listeners;

protected:
    /// Draws the window as CEGUI does, then queues the element and then the maker buffer.
    void drawSelf(const CEGUI::RenderingContext& ctx) override;
    /// The carrousels and buffers go before CEGUI destroys the child windows.
    void onDestructionStarted(CEGUI::WindowEventArgs& args) override;

private:
    void releaseCarrousels();
    bool passesGameTypes(const ElementoJuego& element) const;
    bool passesSpeciality(const ElementoJuego& element, const std::string& word) const;
    void fillMakers();
    // The maker item named `key` showing `picture`: taken back from the recent items, or made.
    WdgCarrouselItem* makerItem(const std::string& key, const std::string& picture);
    void fillElements(const std::string& makerKey);
    void applyMakerCount();

    // The picture each maker item was made from.
    std::map<const WdgCarrouselItem*, std::string> makerPictures;
    // The carrousels own their windows, children of this one: they go first.
    std::unique_ptr<WdgCarrousel> elementCarrouselOwned;
    std::unique_ptr<WdgCarrousel> makerCarrouselOwned;
};

/// Registers the window type "GUIWindowElementSelector" with CEGUI (once per CEGUI system).
void registerGUIWindowElementSelector();
