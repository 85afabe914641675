// The embedded web browser as the window system sees it: a page drawn into a texture over the
// game, a client that queues the page's messages and takes the game window's input, and a
// manager that owns every browser and the browser engine's process. The engine behind these
// interfaces lives in the web library; tests use a fake that records what it is asked.
// Graphics thread only: input is handed to the client directly, which sends it on its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct WindowMessage;
}  // namespace platform

namespace web {
class ChromiumEngine;
}  // namespace web

/// The engine's page once it exists.
class WebBrowserHost {
public:
    virtual ~WebBrowserHost() = default;
    /// Moves the main frame to the entry before (after) the current one of its history; nothing
    /// at either end.
    virtual void goBack() {}
    virtual void goForward() {}
    /// Whether the main frame's history has an entry before (after) the current one.
    virtual bool canGoBack() const { return false; }
    virtual bool canGoForward() const { return false; }
    /// Loads the main frame's current address again.
    virtual void reloadPage() {}

    /// Tells the page whether it is hidden (hidden pages stop drawing and animating).
    virtual void wasHidden(bool hidden) = 0;
    /// Runs `code` in the page's main frame.
    virtual void executeJavaScript(const std::string& code) = 0;
    /// Asks the engine to close the page, without forcing it; the client reports when it has.
    virtual void closeBrowser() = 0;
    /// Loads the page's current address again.
    virtual void reload() {}
    /// Loads `url` into the page's main frame.
    virtual void loadUrl(const std::string& /*url*/) {}
    /// The page's zoom level (0 is 100 %; each step is a factor of 1.2).
    virtual void setZoomLevel(double /*level*/) {}
};

/// A page message's handler: the message's arguments as texts.
using WebMessageHandler = std::function<void(const std::vector<std::string>& arguments)>;

/// The browser's client: the page's messages and the input sent to the page.
class WebBrowserClient {
public:
    virtual ~WebBrowserClient() = default;
    /// Whether the engine's page exists (input goes nowhere before).
    virtual bool hasBrowser() const = 0;
    /// Set once the engine has closed the page (or the engine is gone).
    virtual bool isClosed() const = 0;
    /// Runs the handlers of every page message queued since the last call, in arrival order.
    virtual void dispatchQueuedMessages() = 0;
    /// Turns one game-window message into the page's mouse or key event and sends it.
    virtual void forwardInput(const platform::WindowMessage& message) = 0;
    /// Replaces the addresses the page may open with those of the signed list `text`.
    virtual void loadAuthorizedUrls(const std::string& /*text*/) {}
};

class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    /// The page, or null before the engine has made it.
    virtual WebBrowserHost* getHost() = 0;
    /// True once the page exists (getHost gives it).
    bool isReady() { return getHost() != nullptr; }
    virtual WebBrowserClient& getClient() = 0;
    /// The page view's new size in pixels.
    virtual void resize(int width, int height) = 0;
    /// Uploads new pixels of the page and draws it with `opacity`.
    virtual void draw() = 0;
    /// Adds `handler` for the page messages named `action`.
    virtual void addMessageHandler(const std::string& action, WebMessageHandler handler) = 0;
    /// How many loads of a document in the main frame have finished.
    virtual int mainFrameLoads() const { return 0; }

    /// Cleared when the browser is to be closed.
    bool active = true;
    /// The page's opacity, 0..1 (the window system fades it in).
    float opacity = 1.0f;
};

/// Every browser of the game, and the process that owns the engine (kept alive with them).
class WebBrowserManager {
public:
    /// The browsers, the newest last.
    std::vector<std::shared_ptr<WebBrowser>> browsers;
    /// The engine (its browser process); none until the engine starts.
    std::shared_ptr<web::ChromiumEngine> engine;
    /// The helper program's path, found when the engine starts.
    std::string helperProgram;

    /// Starts the engine once, on the Graphics thread, before the first browser: finds the helper
    /// program beside the client and chromium on PATH (a missing one ends the client through the
    /// fatal-error report), then starts the browser with its profile in `cachePath` and the
    /// user's locale. False when the browser could not be started or did not answer; nothing
    /// is then kept.
    bool startCef(const std::string& cachePath);
    /// Runs the queued page messages of every browser, in list order.
    void dispatchQueuedMessages();
    /// One step of the shut-down, on each close request of the main window: with no browser
    /// left, ends the engine's browser process, releases the engine and returns true. Otherwise a newest browser that has closed
    /// leaves the list (the last one to leave asks the main window to close again); the newest
    /// remaining is asked to close, again on every call until it has; false.
    bool closeNextBrowser();
};
