// The online client's web screen: the browser's page covers the window (the window system draws
// it) above a native bar, 44 pixels high along the bottom edge, with eight buttons and the brand
// logo. Buttons 0 to 3 (back, forward, reload, home) are 40 x 44 images at the left; buttons 4 to
// 7 (profile, settings, offline play, exit) carry an image and a text and are laid out from the
// right edge as wide as their captions; the logo sits in the middle while the text buttons leave
// it room. The page tells the screen who is logged in ("login", "logout") and may ask it to tell
// the page to hide its own navigation ("disableWebNav"). Graphics thread only: construction never
// waits for the browser; "enableAppNavBar();" and "getLoginStatus();" go to the page once it is
// ready and again after each load of the main frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/ButtonStyle.h"
#include "gui/CeguiAdapter.h"
#include "gui/PantallaGUI.h"

class SistemaVentanas;
class WdgButtonFlash;
class WebBrowser;

class PantallaWebBrowser : public PantallaGUI {
public:
    /// The bar's height in pixels.
    static constexpr int barHeight = 44;
    /// The image buttons' width, and what a text button adds to its caption's width.
    static constexpr int imageButtonWidth = 40;
    static constexpr int captionMargin = 36;
    /// The logo's width.
    static constexpr int logoWidth = 210;
    /// The buttons: back, forward, reload, home, profile, settings, offline play, exit.
    enum Button { back = 0, forward, reload, home, profile, settings, offline, exitGame, buttonCount };

    /// The screen of `size` pixels; `optionsScreen` is what Settings opens, `windowSystem` the
    /// window system that built it, `browser` its browser (empty without the web interface).
    PantallaWebBrowser(Vista* view, JuegoBillar* game, ScreenSize size, GUIWindow* optionsScreen,
                       SistemaVentanas* windowSystem, std::weak_ptr<WebBrowser> browser);
    ~PantallaWebBrowser() override;

    /// Activates the browser, then shows the screen.
    void show(GUIWindow* previous) override;
    /// Only deactivates the browser; the screen goes when another one becomes the GUI sheet.
    void hide() override;
    /// Profile follows the login, Back and Forward the page's history; the page's first (or
    /// next) load is answered with the two scripts; then the bar and its buttons are drawn. A
    /// browser the window system has made since (the screen's own having gone) is taken first.
    bool update() override;
    /// Lays the bar out for a window of `width` x `height` pixels.
    void resize(int width, int height) override;

    /// The style every button of the bar takes (the text buttons with no bottom padding).
    static ButtonStyle navigationStyle();
    /// A button's caption: its image, and for the text buttons the text id after it.
    static std::string caption(Button button);
    /// The login id a "login" message carries: its leading decimal digits (after blanks and a
    /// sign), as atol reads them; 0 when there are none or the number is beyond a long.
    static long loginId(const std::vector<std::string>& arguments);

    // The clicks.
    void goBack();
    void goForward();
    void reloadPage();
    void goHome();
    void askProfile();
    void openSettings();
    void playOffline();
    void exitClient();

    /// The window system's calls: the browser's activation (the screen's show and hide) and
    /// the site's start page; those of `windowSystem` when one is given. Without one, only the
    /// browser's `active` flag is set and Home does nothing.
    std::function<void(bool show)> mostrarNavegador;
    std::function<void()> irAInicio;
    /// Starts the program at a path (an argument vector, no shell); whether it started.
    std::function<bool(const std::string& path)> startProgram;
    /// The main window's close request.
    std::function<void()> closeMainWindow;

    GUIWindow* optionsScreen = nullptr;
    SistemaVentanas* windowSystem = nullptr;
    CEGUI::Window* navBar = nullptr;
    CEGUI::Window* logo = nullptr;
    std::map<int, std::unique_ptr<WdgButtonFlash>> buttons;
    std::weak_ptr<WebBrowser> browser;
    /// The logged-in player's id from the page; 0 while nobody is.
    long uid = 0;

private:
    // Registers the handlers of "login", "logout" and "disableWebNav" on `page`.
    void registerPageMessages(WebBrowser& page);
    // Takes the window system's current browser when it has made one other than this screen's.
    void followWindowSystemsBrowser();
    // The browser when it is active and its page exists (the navigation buttons need both).
    std::shared_ptr<WebBrowser> liveBrowser() const;
    void runInPage(const std::string& code) const;
    void drawBarBackground() const;

    int width_ = 0;
    int height_ = 0;
    bool announced_ = false;
    int loadsSeen_ = 0;
    std::vector<cegui07::EventConnection> connections_;
};
