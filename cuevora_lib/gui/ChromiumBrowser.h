// A browser of the game on the running Chromium: one page (its own target and session) that the
// window system holds as a WebBrowser. The page's life-span comes from the engine thread: when
// its target is destroyed the client is closed and the main window is asked to close again, so
// that the shut-down goes on; when the browser itself goes away the client is closed without
// that request, and the game keeps running with a transparent view. Commands to the page are
// posted, never awaited, so the Graphics thread does not wait on the browser.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "gui/WebBrowser.h"

class ChromiumBrowser : public WebBrowser, public WebBrowserHost, public WebBrowserClient {
public:
    /// Opens the page on `engine`, waiting at most `bound` for its set-up, and loads `url` in
    /// it. A page that cannot be opened leaves a closed browser without a host, on which every
    /// call does nothing.
    ChromiumBrowser(std::shared_ptr<web::ChromiumEngine> engine, const std::string& url,
                    std::chrono::milliseconds bound);
    ~ChromiumBrowser() override;

    /// Why the page could not be opened (empty when it was).
    std::string openError() const;
    /// The page's target ("" when it could not be opened).
    std::string targetId() const;
    /// The page's session ("" before it exists, and once it has closed).
    std::string sessionId() const;
    /// Whether the page was last told it is hidden.
    bool hidden() const;

    // WebBrowser
    WebBrowserHost* getHost() override;
    WebBrowserClient& getClient() override { return *this; }
    void resize(int width, int height) override;
    /// The page's frames are not drawn here yet: the view stays transparent.
    void draw() override {}
    /// Page messages are not carried here yet: the handlers are not called.
    void addMessageHandler(const std::string&, WebMessageHandler) override {}

    // WebBrowserHost
    void wasHidden(bool hidden) override;
    void executeJavaScript(const std::string& code) override;
    void closeBrowser() override;

    // WebBrowserClient
    bool hasBrowser() const override;
    bool isClosed() const override;
    void dispatchQueuedMessages() override {}
    void forwardInput(const platform::WindowMessage&) override {}

private:
    struct Life;
    // Posts `method` to the page's session; nothing once the page has closed.
    void post(const char* method, const std::string& params);

    std::shared_ptr<web::ChromiumEngine> engine_;
    // Shared with the engine thread's listener, which may outlive this object by a moment.
    std::shared_ptr<Life> life_;
    std::string targetId_, openError_;
    std::atomic<bool> hidden_{false};
};
