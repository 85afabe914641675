#include "gui/GUIMessageBox.h"

#include <CEGUI/CEGUI.h>

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "foundation/FontSelector.h"
#include "foundation/RegistroPrograma.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/WidgetBuilder.h"

namespace {

// Geometry of the box, pixels.
constexpr float FRAME_HEIGHT = 140.0f;
constexpr float TEXT_Y = -30.0f;
constexpr float TEXT_HEIGHT = 40.0f;
constexpr float BAR_X = 200.0f;
constexpr float BAR_Y = -10.0f;
// How much the shade dims the screen behind the box.
constexpr float SHADE_ALPHA = 0.9f;
// Fades, ms, and the fade-in curve's parameters.
constexpr std::uint32_t BOX_FADE_OUT_MS = 200;
constexpr std::uint32_t BOX_FADE_IN_MS = 600;
constexpr float FADE_IN_A = 1.095f;
constexpr float FADE_IN_B = 10.0f;
// Dictionary texts of the yes, no and callback buttons.
constexpr int TEXT_YES = 256;
constexpr int TEXT_NO = 257;
constexpr int TEXT_CALLBACK_BUTTON = 2;

const char* trueFalse(bool value) { return value ? "True" : "False"; }

bool hasNonAscii(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

// The shared box, when it exists; a show form without one reports its text.
GUIMessageBox* sharedBoxFor(const std::string& text) {
    GUIMessageBox* box = GUIMessageBox::shared();
    if (!box) anotarDiagnostico(std::string("Message box not created; not shown: ") + text);
    return box;
}

}  // namespace

GUIMessageBox::GUIMessageBox(Vista* view_, JuegoBillar* game_, GUIWindow* parentWindow)
    : PantallaGUIAnimada(view_, game_, parentWindow, "DefaultWindow") {
    isOverlay = true;
    fadeOutMs = BOX_FADE_OUT_MS;
    fadeInMs = BOX_FADE_IN_MS;
    fadeInCurve = reciprocalEaseOut(FADE_IN_A, FADE_IN_B);

    frame = createModalFrame(window, FRAME_HEIGHT);
    cegui07::getParent(frame)->setAlpha(SHADE_ALPHA);
    frame->setInheritsAlpha(false);

    buttonBar = cegui07::createWindow("GUIBotonera", "");
    cegui07::addChildWindow(frame, buttonBar);
    buttonBar->setVerticalAlignment(CEGUI::VA_BOTTOM);
    buttonBar->setHorizontalAlignment(CEGUI::HA_CENTRE);
    buttonBar->setPosition(pixels(BAR_X, BAR_Y));
    cegui07::setSize(buttonBar, pixels(0, 0));
    window->setAlwaysOnTop(true);

    createChildWindow(text, "Felt9/StaticText", pixels(0, TEXT_Y), frame, nullptr,
                      {CEGUI::UDim(0.95f, 0.0f), CEGUI::UDim(0.0f, TEXT_HEIGHT)});
    text->setHorizontalAlignment(CEGUI::HA_CENTRE);
    text->setVerticalAlignment(CEGUI::VA_CENTRE);
    cegui07::setProperty(text, "HorzFormatting", "HorzCentred");
    defaultFont = text->getFont();

    setButtons({});
    cegui07::subscribeEvent(window, cegui07::EventKeyDown, [this](const CEGUI::EventArgs& args) { return onKeyDown(args); });
}

GUIMessageBox* GUIMessageBox::shared() { return dynamic_cast<GUIMessageBox*>(sharedMessageBox()); }

void GUIMessageBox::setText(const std::string& utf8) {
    if (content) {
        cegui07::removeChildWindow(frame, content->getWindow());
        content = nullptr;
    }
    buttonBar->show();
    if (hasNonAscii(utf8)) {
        const std::string font = FontSelector::instance().getFont(COMPLEX_FONT_ALIAS);
        if (!font.empty()) text->setFont(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(font.c_str())));
    } else {
        text->setFont(defaultFont);
    }
    cegui07::setText(text, utf8);
}

void GUIMessageBox::clearButtons() {
    std::vector<std::pair<std::function<void()>, CEGUI::Window*>> gone;
    gone.swap(buttons);
    for (auto& [callback, button] : gone) cegui07::destroyWindow(button);
}

void GUIMessageBox::addButton(std::size_t index, const MessageBoxButton& button) {
    CEGUI::Window* created = nullptr;
    createChildWindow(created, "Felt9/Button", pixels(static_cast<float>(index), 0), buttonBar,
                      button.caption.c_str(), pixels(0, 0));
    buttons.emplace_back(button.callback, created);
    cegui07::subscribeEvent(created, cegui07::EventMouseClick,
                            [this](const CEGUI::EventArgs& args) { return onButtonClicked(args); });
}

void GUIMessageBox::setButtons(const std::vector<MessageBoxButton>& buttonList) {
    clearButtons();
    buttonBar->show();
    for (std::size_t i = 0; i < buttonList.size(); ++i) addButton(i, buttonList[i]);
    if (buttonList.empty()) addButton(0, MessageBoxButton{[] {}, "OK"});
}

void GUIMessageBox::applyOptions(const boost::property_tree::ptree& options) {
    const bool background = options.get_optional<bool>("background").value_or(true);
    cegui07::setProperty(text, "InheritsAlpha", trueFalse(background));
    cegui07::setProperty(buttonBar, "InheritsAlpha", trueFalse(background));
    cegui07::setProperty(frame, "FrameEnabled", trueFalse(background));
    frameAlphaFactor = background ? 1.0f : 0.0f;
}

bool GUIMessageBox::onButtonClicked(const CEGUI::EventArgs& args) {
    CEGUI::Window* clicked = cegui07::eventWindow(args);
    const auto found = std::find_if(buttons.begin(), buttons.end(), [clicked](const auto& b) { return b.second == clicked; });
    // A copy: the callback may open the box again, which destroys this button and its entry.
    const std::function<void()> callback = found != buttons.end() ? found->first : nullptr;
    hide();
    if (found == buttons.end()) return true;
    // Nothing may unwind through CEGUI's event dispatch: a failing callback is reported here.
    try {
        callback();
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Message box button failed: ") + std::string(error.what()));
    } catch (...) {
        anotarDiagnostico("Message box button failed with an unknown exception");
    }
    return true;
}

bool GUIMessageBox::onKeyDown(const CEGUI::EventArgs& args) {
    if (!content) return true;
    const auto* keyArgs = dynamic_cast<const CEGUI::KeyEventArgs*>(&args);
    if (!keyArgs) return true;
    CEGUI::KeyEventArgs again = *keyArgs;
    content->getWindow()->fireEvent(CEGUI::Window::EventKeyDown, again, "");
    return true;
}

void GUIMessageBox::onShow(GUIWindow*) {
    hostUnderCurrentTopLevel(this);
    if (content) {
        content->show(nullptr);
    } else {
        cegui07::setSize(frame, {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, FRAME_HEIGHT)});
    }
    window->setModalState(true);
    frame->setWidth(CEGUI::UDim(1.0f, 0.0f));
}

void GUIMessageBox::hide() {
    window->setModalState(false);
    if (GUIWindow* host = getParent()) host->removeChild(this);
    PantallaGUIAnimada::hide();
}

bool GUIMessageBox::update() {
    const bool result = PantallaGUIAnimada::update();
    if (content) return content->update() && result;
    return result;
}

void GUIMessageBox::afterUpdate() { frame->setAlpha(window->getAlpha() * frameAlphaFactor); }

void GUIMessageBox::showText(const std::string& message) {
    GUIMessageBox* box = sharedBoxFor(message);
    if (!box) return;
    box->hide();
    box->setText(message);
    box->setButtons({});
    if (!box->isVisible()) box->show(nullptr);
}

void GUIMessageBox::showButtons(const std::string& message, const std::vector<MessageBoxButton>& buttonList,
                                const boost::property_tree::ptree& options) {
    GUIMessageBox* box = sharedBoxFor(message);
    if (!box) return;
    box->hide();
    box->applyOptions(options);
    box->setText(message);
    box->setButtons(buttonList);
    if (!box->isVisible()) box->show(nullptr);
}

void GUIMessageBox::showContent(GUIWindow* contentWindow, const boost::property_tree::ptree& options) {
    GUIMessageBox* box = sharedBoxFor("(a window)");
    if (!box) return;
    box->hide();
    box->applyOptions(options);
    box->clearButtons();
    box->setText("");
    if (contentWindow) {
        cegui07::addChildWindow(box->frame, contentWindow->getWindow());
        box->content = contentWindow;
        box->frame->setWidth(CEGUI::UDim(1.0f, 0.0f));
        box->frame->setHeight(contentWindow->getWindow()->getHeight());
        box->buttonBar->hide();
    }
    if (!box->isVisible()) box->show(nullptr);
}

void GUIMessageBox::showYesNo(std::function<void(bool)> answer, const std::string& message) {
    const std::vector<MessageBoxButton> yesNo = {
        {[answer] { answer(true); }, uiDictionary.getText(TEXT_YES)},
        {[answer] { answer(false); }, uiDictionary.getText(TEXT_NO)},
    };
    showButtons(message, yesNo, boost::property_tree::ptree());
}

void GUIMessageBox::showTextWithCallback(const std::string& message, std::function<void()> callback) {
    showButtons(message, {{std::move(callback), uiDictionary.getText(TEXT_CALLBACK_BUTTON)}},
                boost::property_tree::ptree());
}

void installGUIMessageBox() {
    installMessageBoxFactory([](Vista* view, JuegoBillar* game, GUIWindow* parent) -> GUIWindow* {
        return new GUIMessageBox(view, game, parent);
    });
}
