// The form shown while the online client has lost its connection to the game server and keeps
// trying to reconnect: a pulsing "Connection lost. Reconnecting..." with an icon, and an "Exit"
// button that closes the box and stops the attempts. The window system shows it as the content
// of the shared message box, without the box's background, and calls its blink every frame.
// Graphics thread only; the keep-reconnecting flag it clears is read by the session's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/PantallasPartido.h"

namespace CEGUI {
class Window;
}  // namespace CEGUI

class JuegoBillar;
class Vista;

class FormConnectionError : public ConnectionErrorInterface {
public:
    /// Builds the form (hidden): the message, and below it a bar with the "Exit" button.
    FormConnectionError(Vista* view, JuegoBillar* game);

    /// The pulse at program clock `now` (ms): the message's alpha rises from 100 to 255 and
    /// falls back once a second.
    void blink(std::uint32_t now) override;
    /// The base's resize, then the message and the bar placed again in the new height.
    void resize(int width, int height) override;
    /// Shown inside the box: its window is shown where the box holds it (never as the sheet).
    void show(GUIWindow* previousWindow) override;
    /// Shown while its window and every ancestor are.
    bool isVisible() override;

    /// Hides the shared message box and clears the game's keep-reconnecting flag. True.
    bool onExit();

    /// The message text with the alpha `alpha` (0 to 255) as its colour tag.
    static std::string messageText(unsigned alpha);

    JuegoBillar* game;
    Vista* view;
    /// The form's buttons: "Exit".
    std::vector<CEGUI::Window*> buttons;
    /// The pulsing text.
    CEGUI::Window* message = nullptr;
    /// The bar holding the buttons.
    CEGUI::Window* buttonBar = nullptr;
    /// Program clock (ms) when the current one-second pulse began.
    std::uint32_t blinkStart = 0;

private:
    // Centres the message and the bar below it in the form's height.
    void layout();
};
