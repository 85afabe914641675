/*
 * Shows a pulsing reconnect message with an Exit button below it, for use as the content of the
 * shared message box. The constructor builds the widgets and then calls layout, which resize
 * repeats whenever the height changes. Calls to blink rewrite the message text with a new alpha,
 * measured from blinkStart, which the constructor sets and each finished pulse moves on. Exit
 * hides the box and clears the game's flag; it does not touch the connection itself.
 */
#include "gui/FormConnectionError.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>

#include "gui/ButtonFeedback.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIMessageBox.h"
#include "gui/WidgetBuilder.h"
#include "match/JuegoBillar.h"
#include "platform/Clock.h"

namespace {

// The padding tag at the end applies to what follows it, so the icon appended after this text gets
// 40 pixels of space above it.
constexpr const char* MESSAGE = "Connection lost. Reconnecting...\n[padding='l:0 t:40 r:0 b:0']";
constexpr const char* ICON = "[image='set:Felt9 image:ConnectionError']";
constexpr const char* MESSAGE_COLOURS = "tl:FF999999 tr:FF999999 bl:FF999999 br:FF999999";
constexpr float MESSAGE_Y = 100.0f;
constexpr float MESSAGE_HEIGHT = 250.0f;
// The pair of message and bar sits this far above the form's middle.
constexpr float ABOVE_MIDDLE = 30.0f;
constexpr float EXIT_WIDTH = 150.0f;
constexpr float EXIT_HEIGHT = 40.0f;
constexpr unsigned MIN_ALPHA = 100;
// Together with the minimum this reaches exactly 255, the largest value two hex digits hold.
constexpr unsigned ALPHA_RANGE = 155;

}  // namespace

FormConnectionError::FormConnectionError(Vista* view_, JuegoBillar* game_)
    : ConnectionErrorInterface(nullptr, "DefaultWindow"), game(game_), view(view_),
      blinkStart(static_cast<std::uint32_t>(platform::programClockMs())) {
    // The feedback runs on the still-empty window: the Exit button stays quiet.
    installButtonFeedback(window);

    buttonBar = cegui07::createWindow("GUIBotonera", "");
    cegui07::addChildWindow(window, buttonBar);
    // Keeps the form's opacity its own, whatever alpha the window holding it has.
    cegui07::setProperty(window, "InheritsAlpha", "False");
    buttonBar->setHorizontalAlignment(CEGUI::HA_CENTRE);

    createChildWindow(message, "Felt9/StaticText", pixels(0.0f, MESSAGE_Y), window, nullptr,
                      {CEGUI::UDim(0.9f, 0.0f), CEGUI::UDim(0.0f, MESSAGE_HEIGHT)});
    cegui07::setText(message, std::string(MESSAGE) + ICON);
    message->setHorizontalAlignment(CEGUI::HA_CENTRE);
    cegui07::setProperty(message, "HorzFormatting", "HorzCentred");
    // This grey shows only until the first blink, whose text begins with a colour tag that
    // overrides it.
    cegui07::setProperty(message, "TextColours", MESSAGE_COLOURS);

    CEGUI::Window* exit = nullptr;
    createChildWindow(exit, "Felt9/TextButton", pixels(10.0f, 0.0f), buttonBar, "Exit", pixels(EXIT_WIDTH, EXIT_HEIGHT));
    cegui07::setProperty(exit, "NormalTextColour", "FF888888");
    cegui07::setProperty(exit, "HoverTextColour", "FFFFFFFF");
    if (!fontSuiGeneris14.empty()) exit->setFont(fontSuiGeneris14);
    // The bar fits a button to its caption and font: the Exit button keeps its own size.
    cegui07::setSize(exit, pixels(EXIT_WIDTH, EXIT_HEIGHT));
    buttons.push_back(exit);
    cegui07::subscribeEvent(exit, cegui07::EventMouseClick, [this](const CEGUI::EventArgs&) { return onExit(); });

    cegui07::setSize(window, {CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(1.0f, 0.0f)});
    window->setHorizontalAlignment(CEGUI::HA_CENTRE);
    // Comes last because it reads the pixel sizes of the window, the message and the bar, which
    // must all be set by now.
    layout();
}

std::string FormConnectionError::messageText(unsigned alpha) {
    char tag[32];
    // Alpha 100 gives "[colour='64FFFFFF']". The cap keeps larger values to two digits; a third
    // would spoil the eight-digit colour.
    std::snprintf(tag, sizeof tag, "[colour='%02xFFFFFF']", std::min(alpha, 255u));
    return std::string(tag) + MESSAGE + ICON;
}

void FormConnectionError::blink(std::uint32_t now) {
    // Unsigned difference: right across the clock's wrap.
    const float t = static_cast<float>(now - blinkStart) / 1000.0f;
    float x = 0.0f;
    // A finished pulse restarts at the present frame, not at a multiple of a second, so a long
    // stall causes no catching up. That frame has x at 0 and shows the minimum alpha.
    if (t >= 1.0f)
        blinkStart = now;
    else
        x = t < 0.5f ? t : 1.0f - t;
    // The triangle peaks at 0.5, hence the doubling. At 250 ms x becomes 0.5 and alpha 177, at 500
    // ms 1.0 and 255, at 750 ms 177 again.
    x = std::clamp(2.0f * x, 0.0f, 1.0f);
    const auto alpha = static_cast<unsigned>(x * static_cast<float>(ALPHA_RANGE) + static_cast<float>(MIN_ALPHA));
    cegui07::setText(message, messageText(alpha));
}

void FormConnectionError::layout() {
    const float height = window->getPixelSize().d_height;
    const float messageHeight = message->getPixelSize().d_height;
    const float barHeight = buttonBar->getPixelSize().d_height;
    // In a window 768 high, a message of 250 and a bar of 40 give (768 - 290) / 2 - 30 = 209,
    // which puts the bar at 459.
    const float y = (height - (messageHeight + barHeight)) / 2.0f - ABOVE_MIDDLE;
    message->setYPosition(CEGUI::UDim(0.0f, y));
    buttonBar->setPosition(pixels(0.0f, y + messageHeight));
}

void FormConnectionError::resize(int width, int height) {
    ConnectionErrorInterface::resize(width, height);
    layout();
}

void FormConnectionError::show(GUIWindow* previousWindow) {
    beforeShow(previousWindow);
    // A null argument keeps the window remembered from an earlier show.
    if (previousWindow) previous = previousWindow;
    window->show();
    afterShow(previousWindow);
}

// Without a parent the form is not in the box and counts as hidden, even if its own visible flag
// is set.
bool FormConnectionError::isVisible() { return cegui07::getParent(window) && cegui07::isVisible(window, false); }

bool FormConnectionError::onExit() {
    // The box and the game are checked separately, so the flag is cleared even when there is no
    // shared box.
    if (GUIMessageBox* box = GUIMessageBox::shared()) box->hide();
    if (game) game->mantenerSesion.store(0);
    return true;
}
