/*
 * Makes CEGUI widgets from a table of rules looked up by short type, and fits widgets to their
 * content. createChildWindow finds the rule, creates the window, applies properties, font, cursor
 * and the rule's extra step, then text, position and size, and attaches the result to its parent
 * last. The other creators go through it. The fitting functions measure rendered text or list
 * items and write a new size back, so font and content must be in place before they run.
 */
#include "gui/WidgetBuilder.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "foundation/FontSelector.h"
#include "gui/CeguiAdapter.h"

namespace {

// Least width of a push button fitted to its text, pixels.
constexpr float PUSH_BUTTON_MIN_WIDTH = 70.0f;
// Height of a builder button made without a height, pixels.
constexpr float BUTTON_DEFAULT_HEIGHT = 28.0f;
// Room under a combobox's items for its edit box, pixels.
constexpr float COMBOBOX_EXTRA_HEIGHT = 30.0f;
// Markup before a builder button's text: room on both sides.
constexpr const char* BUTTON_PADDING = "[padding='l:18 t:0 r:18 b:3']";

// The cast picks the CEGUI::String constructor that decodes UTF-8; the one for plain char would
// take each byte as a character of its own.
void setFontAlias(CEGUI::Window* window, const char* alias) {
    const std::string font = FontSelector::instance().getFont(alias);
    window->setFont(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(font.c_str())));
}

// Covers the window alone; setHandCursor adds its direct children.
void setOwnHandCursor(CEGUI::Window* window) { cegui07::setMouseCursor(window, SKIN_IMAGESET, HAND_CURSOR_IMAGE); }

// How one kind of widget is set up before its text, place and size.
struct WidgetRule {
    std::vector<std::string_view> shortTypes;
    std::vector<std::pair<const char*, const char*>> properties;
    const char* fontAlias = nullptr;
    bool handCursor = false;
    bool takesText = true;    // "Spinner" and "HorizontalScrollbar" take no text
    bool fitsWidth = false;   // "Button" and "TextButton": fitButtonWidth once made
    // Runs after the properties, font and cursor but before text, position and size; null when the
    // kind needs nothing more.
    void (*extra)(CEGUI::Window*) = nullptr;
};

// Built on the first call and kept until the program ends, so the pointers findRule returns stay
// valid. The rows are filled by position and omitted fields take their defaults: a field added
// anywhere but at the end of WidgetRule shifts the values in the rows.
const std::vector<WidgetRule>& widgetRules() {
    static const std::vector<WidgetRule> rules = {
        {{"DefaultWindow"}, {}},
        {{"TextButton"}, {}, "button", true, true, true},
        {{"StaticText"}, {{"BackgroundEnabled", "False"}, {"FrameEnabled", "False"}}},
        {{"StaticImage"}, {{"FrameEnabled", "False"}}},  // the text is its "Image" (below)
        {{"StaticTextChat"}, {{"BackgroundEnabled", "True"}, {"VertScrollbar", "True"}, {"FrameEnabled", "True"}}},
        {{"RadioButton"}, {}, "notosansdisplay_medium_11", true},
        {{"Editbox", "ChatEditbox"}, {}},
        {{"Button"}, {}, "button", true, true, true},
        {{"Spinner"}, {}, "notosansdisplay_medium_11", true, false},
        {{"HorizontalScrollbar"}, {}, nullptr, false, false, false,
         [](CEGUI::Window* w) { static_cast<CEGUI::Scrollbar*>(w)->setStepSize(0.01f); }},
        {{"Checkbox"}, {}, "notosansdisplay_medium_11", true},
        {{"Combobox", "ComboboxStyle2"}, {}, "notosansdisplay_medium_11", false, true, false,
         [](CEGUI::Window* w) {
             auto* combobox = static_cast<CEGUI::Combobox*>(w);
             combobox->setReadOnly(true);
             // Sorting means an item's index need not follow the order in which it was added.
             combobox->setSortingEnabled(true);
             // Lets the open list reach past the parent's edges instead of being cut off there.
             combobox->setClippedByParent(false);
             // The cursor has to reach the combobox's child widgets too, which is why this row
             // leaves handCursor false and calls the deeper function here.
             setHandCursor(w);
         }},
        {{"ScrollablePane"}, {}},
        {{"Listbox", "ChatUserListbox", "DrillsListbox"}, {}, nullptr, false, true, false,
         [](CEGUI::Window* w) { static_cast<CEGUI::Listbox*>(w)->setMultiselectEnabled(false); }},
        {{"OnlineMatchPlayersListbox"}, {}, nullptr, false, true, false,
         [](CEGUI::Window* w) { static_cast<CEGUI::Listbox*>(w)->setMultiselectEnabled(true); }},
        {{"FrameWindow"},
         {{"TitlebarEnabled", "False"}, {"FrameEnabled", "False"}, {"CloseButtonEnabled", "False"},
          {"RollUpEnabled", "False"}}},
        {{"ModernMessageBoxWindow", "ModernFrameWindow"},
         {{"TitlebarEnabled", "False"}, {"FrameEnabled", "True"}, {"CloseButtonEnabled", "False"}}},
        {{"MultiLineEditbox", "PopupMenu"}, {}},
        {{"MenuItem"}, {}, "SuiGeneris_10", true},
    };
    return rules;
}

// Matches the whole name, case included, and gives null for an unknown type.
const WidgetRule* findRule(std::string_view shortType) {
    for (const WidgetRule& rule : widgetRules()) {
        if (std::find(rule.shortTypes.begin(), rule.shortTypes.end(), shortType) != rule.shortTypes.end()) return &rule;
    }
    return nullptr;
}

}  // namespace

void createChildWindow(CEGUI::Window*& out, const std::string& type, const CEGUI::UVector2& position,
                       CEGUI::Window* parent, const char* text, const CEGUI::UVector2& size) {
    const std::size_t slash = type.rfind('/');
    // A type without a slash is looked up whole.
    const std::string shortType = slash == std::string::npos ? type : type.substr(slash + 1);
    const WidgetRule* rule = findRule(shortType);
    if (!rule) throw std::runtime_error("Type " + type + " not rocognized.");

    out = cegui07::createWindow(type, "");
    CEGUI::Window* window = out;
    std::string shownText = text ? text : "";
    CEGUI::UVector2 windowSize = size;

    for (const auto& [name, value] : rule->properties) cegui07::setProperty(window, name, value);
    // For an image the text names the picture. The rule leaves takesText on, so the same string is
    // also set as the window's text further down.
    if (shortType == "StaticImage" && text) cegui07::setProperty(window, "Image", shownText);
    if (shortType == "Button") {
        // The padding is part of the rendered text, so fitButtonWidth measures it and the button
        // gets its side room. An empty text is padded too; a null one is not.
        if (text) shownText = BUTTON_PADDING + shownText;
        // Only a height with both scale and offset at zero counts as not given, as when
        // createPlainChildWindow passes (0, 0).
        if (windowSize.d_y.d_scale == 0.0f && windowSize.d_y.d_offset == 0.0f)
            windowSize.d_y.d_offset = BUTTON_DEFAULT_HEIGHT;
    }
    if (rule->fontAlias) setFontAlias(window, rule->fontAlias);
    if (rule->handCursor) setOwnHandCursor(window);
    if (rule->extra) rule->extra(window);

    if (rule->takesText && text) cegui07::setText(window, shownText);
    window->setPosition(position);
    cegui07::setSize(window, windowSize);
    // Must follow the font, text and size, because it measures the text and replaces the width
    // just set: a button asked to be 200 wide whose text measures 90 ends up 90 wide.
    if (rule->fitsWidth) fitButtonWidth(CEGUI::WindowEventArgs(window));
    if (parent) cegui07::addChildWindow(parent, window);
}

void createPlainChildWindow(CEGUI::Window*& out, const std::string& type, CEGUI::Window* parent, const char* text) {
    createChildWindow(out, type, pixels(0, 0), parent, text, pixels(0, 0));
}

CEGUI::Window* createModalFrame(CEGUI::Window* parent, float height) {
    CEGUI::Window* shade = nullptr;
    createChildWindow(shade, "Felt9/FrameWindow", pixels(0, 0), parent, nullptr,
                      {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(1.0f, 0.0f)});
    CEGUI::Window* frame = nullptr;
    createChildWindow(frame, "Felt9/ModernMessageBoxWindow", pixels(0, 0), shade, nullptr,
                      {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, height)});
    cegui07::setProperty(frame, "FrameEnabled", "True");
    cegui07::setProperty(frame, "SizingEnabled", "False");
    // With centre alignment the position (0, 0) is an offset from the centred place, so the frame
    // sits exactly in the middle of the shade.
    frame->setHorizontalAlignment(CEGUI::HA_CENTRE);
    frame->setVerticalAlignment(CEGUI::VA_CENTRE);
    return frame;
}

// Serves both as an event handler and as a direct call from createChildWindow. An event without a
// window changes nothing but still counts as handled.
bool fitButtonWidth(const CEGUI::EventArgs& args) {
    CEGUI::Window* window = cegui07::eventWindow(args);
    if (!window) return true;
    float width = cegui07::renderedTextExtent(window).width;
    // A push button whose text measures 50 becomes 70 wide, while one measuring 120 keeps 120.
    if (cegui07::testClassName(window, "PushButton")) width = std::max(width, PUSH_BUTTON_MIN_WIDTH);
    CEGUI::UVector2 size = cegui07::getSize(window);
    size.d_x = CEGUI::UDim(0.0f, width);
    cegui07::setSize(window, size);
    return true;
}

void fitWindowHeightToText(CEGUI::Window* window) {
    const cegui07::TextExtent text = cegui07::renderedTextExtent(window);
    CEGUI::UVector2 size = cegui07::getSize(window);
    // Takes each line to be as high as the first: 3 lines with a first line of 16 give 48.
    size.d_y = CEGUI::UDim(0.0f, static_cast<float>(text.lines) * text.firstLineHeight);
    cegui07::setSize(window, size);
}

void fitComboboxHeight(CEGUI::Combobox* combobox, float minHeight, float maxHeight) {
    const std::size_t items = combobox->getItemCount();
    if (items == 0) return;
    // The first item stands for all of them; index 0 exists because an empty list has already
    // returned.
    const float itemHeight = combobox->getListboxItemFromIndex(0)->getPixelSize().d_height;
    const float wanted = static_cast<float>(items + 1) * itemHeight + COMBOBOX_EXTRA_HEIGHT;
    // The minimum is tested first and beats the maximum. Five items of 20 want 6 × 20 + 30 = 150:
    // a maximum of 120 gives 120, but a minimum of 200 gives 200 whatever the maximum.
    const float height = minHeight > wanted ? minHeight : std::min(maxHeight, wanted);
    combobox->setHeight(CEGUI::UDim(0.0f, height));
    combobox->getDropList()->setHeight(CEGUI::UDim(0.0f, height));
}

void setHandCursor(CEGUI::Window* window) {
    setOwnHandCursor(window);
    for (std::size_t i = 0; i < window->getChildCount(); ++i) setOwnHandCursor(window->getChildAtIdx(i));
}

std::string imageMarkup(const std::string& name) { return std::string("[image='set:") + SKIN_IMAGESET + " image:" + name + "']"; }
