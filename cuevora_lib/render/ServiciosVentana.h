// What the main window asks of the screens and of the embedded browser when the player closes
// it or when it calls the player's attention: the exit confirmation form and the browser
// manager. Their libraries install them; while none is installed, a close goes straight to the
// quit and no browser is open.
#pragma once

/// The exit confirmation form of a match.
class FormExitGame_interface {
public:
    virtual ~FormExitGame_interface() = default;
    /// Whether the form is up.
    virtual bool mostrado() const = 0;
    /// Marks the form as asked for by a window close and shows it as the content of the shared
    /// message box.
    virtual void mostrarPorCierre() = 0;
};

/// The manager of the embedded browsers (the web menu).
class WebBrowserManager_interface {
public:
    virtual ~WebBrowserManager_interface() = default;
    /// Starts closing the top browser; true when none remains (the browser is shut down). When
    /// the last one has closed, the manager asks the window to close again.
    virtual bool closeNextBrowser() = 0;
    /// Whether the web menu's browser still exists.
    virtual bool browserExists() const = 0;
    /// Whether the web screen is on screen.
    virtual bool webScreenVisible() const = 0;
};

/// Installs the exit form (null: none).
void instalarFormExitGame(FormExitGame_interface* formulario);
FormExitGame_interface* formExitGame();

/// Installs the browser manager (null: none).
void instalarWebBrowserManager(WebBrowserManager_interface* gestor);
WebBrowserManager_interface* webBrowserManager();
