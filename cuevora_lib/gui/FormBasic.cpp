/*
 * Builds a modal form whose accept and cancel buttons run caller-supplied callbacks, and turns the
 * outcome of each into either closing or staying open. The constructor hangs the bar and the
 * message line in the frame and subscribes the two click handlers. A click runs its callback under
 * a catch-all, and only a normal return reaches hide, which ends the modal state that onShow
 * began. The callbacks must not destroy the form, because the handlers go on using it afterwards.
 */
#include "gui/FormBasic.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/RegistroPrograma.h"
#include "gui/CeguiAdapter.h"
#include "gui/WidgetBuilder.h"

namespace {

// Geometry of the form, pixels.
constexpr float FRAME_HEIGHT = 140.0f;
// With this room, a child 200 pixels high gives a frame of 300.
constexpr float FRAME_ROOM_BELOW_CONTENT = 100.0f;
constexpr float BAR_X = 150.0f;
constexpr float BAR_Y = -10.0f;
constexpr float BAR_HEIGHT = 50.0f;
constexpr float LINE_Y = -50.0f;
constexpr float LINE_HEIGHT = 30.0f;
// Fades, ms, and the fade-in curve's parameters.
constexpr std::uint32_t FORM_FADE_OUT_MS = 200;
constexpr std::uint32_t FORM_FADE_IN_MS = 2000;
constexpr float FADE_IN_A = 1.02f;
constexpr float FADE_IN_B = 50.0f;

// The accept and cancel captions (text ids) of each button set.
const std::pair<std::string, std::string>& captions(int buttonSet) {
    static const std::map<int, std::pair<std::string, std::string>> table = {
        {0, {"_256_", "_257_"}},
        {1, {"_1_", "_93_"}},
        {2, {"", "_2_"}},
    };
    const auto found = table.find(buttonSet);
    if (found == table.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

// Goes to the diagnostic log only; the user sees nothing of it in the form.
void reportFailure(const char* what, const char* message) {
    anotarDiagnostico(std::string("Form ") + std::string(what) + " failed: " + std::string(message));
}

}  // namespace

FormBasic::FormBasic(Vista* view_, JuegoBillar* game_, int buttonSet, std::function<void()> accept,
                     std::function<void()> cancel)
    : PantallaGUIAnimada(view_, game_, nullptr, "DefaultWindow"), onAccept(std::move(accept)), onCancel(std::move(cancel)) {
    const std::pair<std::string, std::string>& caption = captions(buttonSet);
    isOverlay = true;
    fadeOutMs = FORM_FADE_OUT_MS;
    fadeInMs = FORM_FADE_IN_MS;
    fadeInCurve = reciprocalEaseOut(FADE_IN_A, FADE_IN_B);

    frame = createModalFrame(window, FRAME_HEIGHT);

    CEGUI::Window* bar = cegui07::createWindow("GUIBotonera", "");
    // The bar is added before the handler below exists, so it does not set the frame's height.
    cegui07::addChildWindow(frame, bar);
    // The frame is as high as the child added last, with room below it for the line and bar.
    cegui07::subscribeEvent(frame, cegui07::EventChildAdded, [this](const CEGUI::EventArgs& args) {
        // The child's height is read once, at the moment it is added. A widget resized later
        // leaves the frame as it was, so it should have its final height before it goes in.
        if (CEGUI::Window* child = cegui07::eventChild(args))
            frame->setHeight(CEGUI::UDim(0.0f, child->getPixelSize().d_height + FRAME_ROOM_BELOW_CONTENT));
        return true;
    });
    bar->setVerticalAlignment(CEGUI::VA_BOTTOM);
    bar->setHorizontalAlignment(CEGUI::HA_CENTRE);
    bar->setPosition(pixels(BAR_X, BAR_Y));
    // This height is provisional: the bar takes the size of its row of buttons as soon as one is
    // added.
    cegui07::setSize(bar, pixels(0, BAR_HEIGHT));

    createChildWindow(messageLine, "Felt9/StaticText", pixels(0, LINE_Y), frame, nullptr,
                      {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(0.0f, LINE_HEIGHT)});
    messageLine->setHorizontalAlignment(CEGUI::HA_CENTRE);
    messageLine->setVerticalAlignment(CEGUI::VA_BOTTOM);
    cegui07::setProperty(messageLine, "HorzFormatting", "HorzCentred");
    cegui07::setProperty(messageLine, "TextColours", "EEEE0000");

    CEGUI::Window* acceptButton = nullptr;
    createChildWindow(acceptButton, "Felt9/Button", pixels(0, 0), bar, caption.first.c_str(), pixels(0, 0));
    cegui07::subscribeEvent(acceptButton, cegui07::EventMouseClick,
                            [this](const CEGUI::EventArgs& args) { return onAcceptClicked(args); });
    CEGUI::Window* cancelButton = nullptr;
    createChildWindow(cancelButton, "Felt9/Button", pixels(0, 0), bar, caption.second.c_str(), pixels(0, 0));
    cegui07::subscribeEvent(cancelButton, cegui07::EventMouseClick,
                            [this](const CEGUI::EventArgs& args) { return onCancelClicked(args); });
}

bool FormBasic::onAcceptClicked(const CEGUI::EventArgs&) {
    // Clears the error of an earlier attempt, so the line never shows a stale message while the
    // callback runs.
    cegui07::setText(messageLine, "");
    // Nothing may unwind through CEGUI's event dispatch. A standard exception is the user's
    // error and shows in the line; anything else is reported and leaves the form open.
    try {
        onAccept();
    } catch (const std::bad_function_call& error) {
        // An empty onAccept throws this. It derives from std::exception, so it has to be caught
        // first or it would appear as the user's error.
        reportFailure("accept", error.what());
        return true;
    } catch (const std::exception& error) {
        // Escaped so that square brackets in the message show as text and are not parsed as CEGUI
        // tags.
        cegui07::setText(messageLine, cegui07::escapeMarkup(error.what()));
        return false;
    } catch (...) {
        reportFailure("accept", "unknown exception");
        return true;
    }
    hide();
    return true;
}

bool FormBasic::onCancelClicked(const CEGUI::EventArgs&) {
    try {
        // Unlike accept, no failure here is shown in the line. A throwing callback, or an empty
        // one, is logged and the form stays open.
        onCancel();
    } catch (const std::exception& error) {
        reportFailure("cancel", error.what());
        return true;
    } catch (...) {
        reportFailure("cancel", "unknown exception");
        return true;
    }
    cegui07::setText(messageLine, "");
    hide();
    return true;
}

void FormBasic::onShow(GUIWindow*) {
    // When the form is already the current window it keeps its host; hanging it under the current
    // top level could then mean hanging it under itself.
    if (currentWindow != this) hostUnderCurrentTopLevel(this);
    window->setModalState(true);
}

void FormBasic::hide() {
    // Modality is released before the fade begins, so the windows behind get input again without
    // waiting for it to end.
    window->setModalState(false);
    PantallaGUIAnimada::hide();
}
