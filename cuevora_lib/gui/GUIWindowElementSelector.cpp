#include "gui/GUIWindowElementSelector.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

#include "foundation/ElementoJuego.h"
#include "foundation/FontSelector.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/CeguiGeometryBuffer.h"
#include "gui/CeguiWindowType.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/WdgButtonAnimated.h"
#include "gui/WdgCarrouselItemPhoto.h"
#include "gui/WidgetBuilder.h"
#include "platform/Paths.h"

namespace {

constexpr float BUTTON_WIDTH = 120.0f;
constexpr float BUTTON_HEIGHT = 30.0f;
constexpr float BUTTON_Y = -50.0f;
constexpr float ACCEPT_X = -145.0f;
constexpr float CANCEL_X = 25.0f;
constexpr float FILTER_SIZE = 150.0f;
constexpr const char* TEXT_COLOURS = "AAFFFFFF";
// Room the photos leave across the window (the maker column and margins), pixels.
constexpr float PHOTO_MARGIN = 220.0f;
// The maker column's distance from the left edge, pixels.
constexpr float MAKER_LEFT = 20.0f;

// The speciality filter's rows: text id and filter word.
struct Speciality {
    int text;
    const char* word;
};
constexpr Speciality SPECIALITIES[] = {{247, "all"}, {248, "play"}, {249, "break"}, {250, "jump"}};

// Whether the game path names a file that opens for reading.
bool opens(const std::string& path) {
    std::FILE* file = platform::openFile(std::string_view(path), "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The logo of the maker `key`: its brand folder's twin, the development folder's, or the
// placeholder; empty when none of them opens.
std::string logoPath(const std::string& key) {
    for (const std::string& path : {"..\\data\\brands\\" + key + "\\" + key + ".pngx",
                                    "..\\data\\brands\\_dev\\" + key + "\\" + key + ".pngx",
                                    std::string(GUIWindowElementSelector::noMakerPicture)})
        if (opens(path)) return path;
    return {};
}

CEGUI::String ceguiText(const std::string& utf8) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str())); }

}  // namespace

const CEGUI::String GUIWindowElementSelector::WidgetTypeName = "GUIWindowElementSelector";

GUIWindowElementSelector::GUIWindowElementSelector(const CEGUI::String& type, const CEGUI::String& name)
    : GUIFrameWindowAnimated(type, name) {
    const std::string font = FontSelector::instance().getFont("SuiGeneris_16");
    const CEGUI::UDim buttonY(1.0f, BUTTON_Y);
    createChildWindow(acceptButton, "Felt9/TextButton", {CEGUI::UDim(0.5f, ACCEPT_X), buttonY}, this, "_1_",
                      pixels(BUTTON_WIDTH, BUTTON_HEIGHT));
    createChildWindow(cancelButton, "Felt9/TextButton", {CEGUI::UDim(0.5f, CANCEL_X), buttonY}, this, "_3_",
                      pixels(BUTTON_WIDTH, BUTTON_HEIGHT));
    // The builder fits a text button to its caption: these keep their size.
    for (CEGUI::Window* button : {acceptButton, cancelButton}) cegui07::setSize(button, pixels(BUTTON_WIDTH, BUTTON_HEIGHT));
    createChildWindow(identifierText, "Felt9/StaticText", pixels(0.0f, 10.0f), this, nullptr,
                      {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, 40.0f)});
    createChildWindow(descriptionText, "Felt9/StaticText", pixels(0.0f, 45.0f), this, nullptr,
                      {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, 30.0f)});
    descriptionText->hide();
    CEGUI::Window* filter = nullptr;
    createChildWindow(filter, "Felt9/Combobox", pixels(10.0f, 10.0f), this, nullptr, pixels(FILTER_SIZE, FILTER_SIZE));
    specialityFilter = static_cast<CEGUI::Combobox*>(filter);

    identifierText->setHorizontalAlignment(CEGUI::HA_CENTRE);
    cegui07::setProperty(identifierText, "HorzFormatting", "HorzCentred");
    if (!font.empty()) identifierText->setFont(ceguiText(font));
    identifierText->setAlpha(0.8f);
    cegui07::setProperty(identifierText, "TextColours", TEXT_COLOURS);
    descriptionText->setHorizontalAlignment(CEGUI::HA_CENTRE);
    cegui07::setProperty(descriptionText, "HorzFormatting", "HorzCentred");
    descriptionText->setAlpha(0.7f);
    cegui07::setProperty(descriptionText, "TextColours", TEXT_COLOURS);
    identifierText->setEnabled(false);
    descriptionText->setEnabled(false);

    acceptButton->subscribeEvent(CEGUI::Window::EventMouseClick, CEGUI::Event::Subscriber(&GUIWindowElementSelector::close, this));
    acceptButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUIWindowElementSelector::accept, this));
    cancelButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GUIWindowElementSelector::close, this));
    for (CEGUI::Window* button : {acceptButton, cancelButton}) {
        if (!font.empty()) button->setFont(ceguiText(font));
        cegui07::setProperty(button, "NormalTextColour", "AAFFFFFF");
        cegui07::setProperty(button, "HoverTextColour", "EEFFFFFF");
    }

    specialityFilter->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                     CEGUI::Event::Subscriber(&GUIWindowElementSelector::onSpecialityChosen, this));
    specialityFilter->setSortingEnabled(false);
    for (const Speciality& row : SPECIALITIES) {
        // The word lives as long as the program: the row keeps a pointer to it.
        auto* item = new MyListBoxTextItem(uiDictionary.getText(row.text), const_cast<char*>(row.word), false);
        specialityFilter->addItem(item);
    }
    specialityFilter->setItemSelectState(std::size_t{0}, true);
    specialityFilter->setText(specialityFilter->getListboxItemFromIndex(0)->getText());
    fitComboboxHeight(specialityFilter, 0.0f, 1000000.0f);

    const float height = getPixelSize().d_height;
    elementCarrouselOwned = std::make_unique<WdgCarrousel>(this, true);
    elementCarrousel = elementCarrouselOwned.get();
    elementCarrousel->setPosition(512.0f, -height / 2.0f, 0.0f);
    elementCarrousel->acceleration = 30.0f;
    elementCarrousel->rightCount = elementCarrousel->leftCount = 5.0f;
    elementCarrousel->layout();
    elementCarrousel->spacing = 20.0f;
    elementCarrousel->minScale = 1.0f;
    elementCarrousel->maxSideAlpha = 0.3f;

    makerCarrouselOwned = std::make_unique<WdgCarrousel>(this, true);
    makerCarrousel = makerCarrouselOwned.get();
    makerCarrousel->acceleration = 30.0f;
    makerCarrousel->rightCount = makerCarrousel->leftCount = 9.0f;
    makerCarrousel->layout();
    makerCarrousel->spacing = 30.0f;
    makerCarrousel->minScale = 0.97f;
    makerCarrousel->maxSideAlpha = 0.35f;
    for (WdgCarrousel* carrousel : {elementCarrousel, makerCarrousel}) {
        if (carrousel->prevButton) carrousel->prevButton->setVisible(false);
        if (carrousel->nextButton) carrousel->nextButton->setVisible(false);
    }
    makerCarrousel->addListener(this);
    elementCarrousel->addListener(this);

    elementBuffer = std::make_unique<GeometryBufferWdgCarrousel>(elementCarrousel);
    makerBuffer = std::make_unique<GeometryBufferWdgCarrousel>(makerCarrousel);
    subscribeEvent(CEGUI::Window::EventShown, CEGUI::Event::Subscriber([this](const CEGUI::EventArgs&) {
                       layout();
                       return true;
                   }));
    acceptButton->setAlwaysOnTop(true);
    cancelButton->setAlwaysOnTop(true);
}

GUIWindowElementSelector::~GUIWindowElementSelector() { releaseCarrousels(); }

void GUIWindowElementSelector::onDestructionStarted(CEGUI::WindowEventArgs& args) {
    // The carrousels' windows are children of this one: they go before CEGUI destroys the
    // children.
    releaseCarrousels();
    GUIFrameWindowAnimated::onDestructionStarted(args);
}

void GUIWindowElementSelector::releaseCarrousels() {
    // The buffers draw the carrousels: they go first.
    elementBuffer.reset();
    makerBuffer.reset();
    elementCarrousel = makerCarrousel = nullptr;
    elementCarrouselOwned.reset();
    makerCarrouselOwned.reset();
}

void GUIWindowElementSelector::drawSelf(const CEGUI::RenderingContext& ctx) {
    GUIFrameWindowAnimated::drawSelf(ctx);
    // A window being destroyed has no buffers left.
    if (!ctx.surface) return;
    if (elementBuffer) ctx.surface->addGeometryBuffer(ctx.queue, *elementBuffer);
    if (makerBuffer) ctx.surface->addGeometryBuffer(ctx.queue, *makerBuffer);
}

bool GUIWindowElementSelector::testClassName(const std::string& className) const {
    return className == "GUIWindowElementSelector" || className == "FrameWindow" || className == "Window";
}

std::string GUIWindowElementSelector::specialityWord() const {
    const CEGUI::ListboxItem* row = specialityFilter ? specialityFilter->getSelectedItem() : nullptr;
    return row && row->getUserData() ? static_cast<const char*>(row->getUserData()) : "all";
}

bool GUIWindowElementSelector::passesGameTypes(const ElementoJuego& element) const {
    for (const std::string& type : gameTypes)
        if (element.admiteTipoJuego(type)) return true;
    return gameTypes.empty() || element.gameTypeMask == 0;
}

bool GUIWindowElementSelector::passesSpeciality(const ElementoJuego& element, const std::string& word) const {
    return word == "all" || element.getEspecialidad() == word;
}

void GUIWindowElementSelector::addListener(GUIWindowElementSelectorListener* listener) { listeners.push_back(listener); }

bool GUIWindowElementSelector::accept() {
    for (GUIWindowElementSelectorListener* listener : listeners) listener->onElementAccepted(this);
    return true;
}

bool GUIWindowElementSelector::close() {
    setModalState(false);
    fadeOutAndHide();
    return true;
}

bool GUIWindowElementSelector::onSpecialityChosen() {
    const std::vector<ElementoJuego*> copy = elements;
    const std::vector<std::string> types = gameTypes;
    setElements(copy, nullptr, types);
    return true;
}

void GUIWindowElementSelector::setElements(const std::vector<ElementoJuego*>& list, ElementoJuego* current,
                                           const std::vector<std::string>& types) {
    cegui07::setText(descriptionText, "");
    cegui07::setText(identifierText, "");
    gameTypes = types;
    elementCarrousel->clearItems(false);
    elements.clear();
    for (ElementoJuego* element : list)
        if (element) elements.push_back(element);
    std::stable_sort(elements.begin(), elements.end(),
                     [](const ElementoJuego* a, const ElementoJuego* b) { return a->getIdentificador() < b->getIdentificador(); });
    fillMakers();
    if (current) makerCarrousel->selectByName(toLower(current->getFabricante()), true);
    onSelectionChanged(makerCarrousel);
    if (current) {
        const auto& items = elementCarrousel->items;
        const auto found = std::find_if(items.begin(), items.end(), [current](const WdgCarrouselItem* item) { return item && item->data == current; });
        if (found != items.end()) elementCarrousel->selectIndex(static_cast<int>(found - items.begin()), true);
    }
    onSelectionChanged(elementCarrousel);
}

void GUIWindowElementSelector::fillMakers() {
    makerCarrousel->clearItems(false);
    const std::string word = specialityWord();
    std::set<std::string> makers;
    for (const ElementoJuego* element : elements)
        if (passesGameTypes(*element) && passesSpeciality(*element, word)) makers.insert(element->getFabricante());
    makerCarrousel->addItem(makerItem("", allMakersPicture));
    for (const std::string& maker : makers) {
        const std::string key = toLower(maker);
        const std::string logo = logoPath(key);
        if (logo.empty()) continue;
        try {
            makerCarrousel->addItem(makerItem(key, logo));
        } catch (const std::exception& error) {
            anotarDiagnostico(std::string("Logo of ") + key + " not loaded: " + std::string(error.what()));
        }
    }
    applyMakerCount();
}

WdgCarrouselItem* GUIWindowElementSelector::makerItem(const std::string& key, const std::string& picture) {
    // A maker item of an earlier fill that is still among the carrousel's recent items and not
    // shown yet in this fill is taken back: a refill loads no picture again. Every item of the
    // maker carrousel is made here, so each one has its picture noted.
    const std::vector<WdgCarrouselItem*>& shown = makerCarrousel->items;
    for (WdgCarrouselItem* owned : makerCarrousel->ownedItems) {
        if (!owned || owned->name != key || std::find(shown.begin(), shown.end(), owned) != shown.end()) continue;
        const auto noted = makerPictures.find(owned);
        if (noted != makerPictures.end() && noted->second == picture) return owned;
    }
    auto* item = new WdgCarrouselItemPhoto(picture);
    item->name = key;
    makerPictures[item] = picture;
    return item;
}

void GUIWindowElementSelector::fillElements(const std::string& makerKey) {
    elementCarrousel->clearItems(false);
    const std::string word = specialityWord();
    const std::string maker = toLower(makerKey);
    const float width = getPixelSize().d_width - PHOTO_MARGIN;
    for (ElementoJuego* element : elements) {
        if (!maker.empty() && toLower(element->getFabricante()) != maker) continue;
        if (!passesGameTypes(*element) || !passesSpeciality(*element, word)) continue;
        WdgCarrouselItem* item = nullptr;
        for (WdgCarrouselItem* owned : elementCarrousel->ownedItems)
            if (owned && owned->data == element) {
                item = owned;
                break;
            }
        if (!item) {
            std::string preview = element->getRutaPreview();
            if (preview.empty()) preview = noPreviewPicture;
            // A preview that does not load shows the placeholder; the fill goes on.
            for (const std::string& path : {preview, std::string(noPreviewPicture)}) {
                try {
                    item = new WdgCarrouselItemPhoto(path);
                    break;
                } catch (const std::exception& error) {
                    anotarDiagnostico(std::string("Preview ") + path + " not loaded: " + std::string(error.what()));
                }
            }
            if (!item) continue;
            item->data = element;
        }
        const float w = item->size[0];
        const float h = item->size[1];
        if (w > 0.0f) item->setSize(width, h * width / w, 0.0f);
        elementCarrousel->addItem(item);
    }
}

int GUIWindowElementSelector::makerSideCount(float height) {
    float n = (height - 700.0f) * 4.0f / 300.0f + 7.0f;
    n = n < 7.0f ? 7.0f : std::min(11.0f, n);
    return static_cast<int>(n);
}

void GUIWindowElementSelector::applyMakerCount() {
    const auto n = static_cast<float>(makerSideCount(getPixelSize().d_height));
    makerCarrousel->rightCount = makerCarrousel->leftCount = n;
    makerCarrousel->layout();
}

void GUIWindowElementSelector::onSelectionChanged(WdgCarrousel* carrousel) {
    if (carrousel == makerCarrousel && !makerCarrousel->items.empty()) {
        const auto index = static_cast<std::size_t>(makerCarrousel->selected);
        if (index < makerCarrousel->items.size() && makerCarrousel->items[index])
            fillElements(makerCarrousel->items[index]->name);
    }
    const auto index = static_cast<std::size_t>(elementCarrousel->selected);
    if (index >= elementCarrousel->items.size() || !elementCarrousel->items[index]) return;
    const ElementoJuego* element = elementCarrousel->items[index]->data;
    if (!element) return;
    // Element texts are shown as they stand, never read as markup.
    cegui07::setText(identifierText, cegui07::escapeMarkup(element->getIdentificador()));
    cegui07::setText(descriptionText, cegui07::escapeMarkup(element->textoTraducido()));
}

void GUIWindowElementSelector::layout() {
    const CEGUI::Sizef size = getPixelSize();
    applyMakerCount();
    const float b = makerCarrousel->size[0] + 2.0f;
    makerCarrousel->setPosition(b / 2.0f + MAKER_LEFT, size.d_height / 2.0f, 0.0f);
    elementCarrousel->setPosition((size.d_width - b) / 2.0f + b, size.d_height / 2.0f, 0.0f);
    if (!elementCarrousel->items.empty() && elementCarrousel->items.front()) {
        const std::array<float, 3> first = elementCarrousel->items.front()->size;
        const float width = size.d_width - PHOTO_MARGIN;
        if (first[0] > 0.0f) elementCarrousel->refreshItems(width, width * first[1] / first[0], 0.0f);
    }
}

void registerGUIWindowElementSelector() { cegui07::registerWindowType<GUIWindowElementSelector>(); }
