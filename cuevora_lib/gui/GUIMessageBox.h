// The GUI's one modal message box, shared by every screen. It shows a centred text with a row of
// buttons, or an embedded window (a panel or small form) in place of the text, over whichever
// screen the user sees: on show it hangs itself under the top-level ancestor of the current
// window, fades in and takes the keyboard and mouse (CEGUI's modal state); a click on a button
// hides it and then runs that button's callback, so a callback may open it again.
//
// The box is made once, by the first animated screen, through the factory that
// installGUIMessageBox installs; the show forms below act on that shared box.
// Graphics thread only.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/PantallaGUIAnimada.h"

namespace CEGUI {
class EventArgs;
class Font;
class Window;
}  // namespace CEGUI

/// A button of the box: its callback and its caption (UTF-8, shown as it stands: callers pass
/// texts already translated).
struct MessageBoxButton {
    std::function<void()> callback;
    std::string caption;
};

class GUIMessageBox : public PantallaGUIAnimada {
public:
    /// Builds the box (hidden) as a full-size "DefaultWindow" under `parent` (may be null).
    GUIMessageBox(Vista* view, JuegoBillar* game, GUIWindow* parent);

    // ---- show forms on the shared box: each hides the box first, so an open box is replaced;
    // ---- without a shared box they write the text to standard error and do nothing else.

    /// The text with one button "OK" that only closes the box; the options stay as they were.
    static void showText(const std::string& text);
    /// The text with the given buttons, after applying `options`.
    static void showButtons(const std::string& text, const std::vector<MessageBoxButton>& buttonList,
                            const boost::property_tree::ptree& options);
    /// `contentWindow` (may be null) in place of text and buttons, after applying `options`.
    static void showContent(GUIWindow* contentWindow, const boost::property_tree::ptree& options);
    /// The text with the buttons of texts 256 (answer(true)) and 257 (answer(false)).
    static void showYesNo(std::function<void(bool)> answer, const std::string& text);
    /// The text with one button of text 2 that runs `callback`.
    static void showTextWithCallback(const std::string& text, std::function<void()> callback);
    /// The shared box; null until it is made.
    static GUIMessageBox* shared();

    /// Takes out the content window, shows the button bar and sets the text in the box's
    /// font, or in the font of "default_complex_font" when the text has a byte of 128 or more.
    void setText(const std::string& utf8);
    /// Replaces the buttons (an empty list gives the one button "OK", which only closes).
    void setButtons(const std::vector<MessageBoxButton>& buttonList);
    /// Destroys every button.
    void clearButtons();
    /// Reads the boolean "background" (true when absent): without background only the text and
    /// the buttons are drawn.
    void applyOptions(const boost::property_tree::ptree& options);

    /// Leaves the modal state, leaves the host window at once and fades out.
    void hide() override;
    /// The fade step, and the content's step while content is embedded.
    bool update() override;
    /// Nothing: the box follows its host window.
    void resize(int width, int height) override {}
    /// Moves under the current top-level window, shows the content, goes modal.
    void onShow(GUIWindow* previousWindow) override;
    /// The frame's alpha follows the box's, times frameAlphaFactor.
    void afterUpdate() override;

    GUIWindow* content = nullptr;              ///< the embedded window (not owned), or null
    CEGUI::Window* frame = nullptr;            ///< the visible box
    CEGUI::Window* text = nullptr;             ///< the message
    const CEGUI::Font* defaultFont = nullptr;  ///< the message's font when the box was built
    CEGUI::Window* buttonBar = nullptr;        ///< a "GUIBotonera" inside the frame
    float frameAlphaFactor = 1.0f;             ///< the frame's alpha over the box's alpha
    /// The buttons now in the bar, in bar order, with their callbacks.
    std::vector<std::pair<std::function<void()>, CEGUI::Window*>> buttons;

private:
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onKeyDown(const CEGUI::EventArgs& args);
    // Adds one button at bar place `index`.
    void addButton(std::size_t index, const MessageBoxButton& button);
};

/// Makes the shared message box a GUIMessageBox: installs its factory for the first animated
/// screen to call.
void installGUIMessageBox();
