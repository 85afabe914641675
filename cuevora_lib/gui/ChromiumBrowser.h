// A browser of the game on the running Chromium: one page (its own target and session) that the
// window system holds as a WebBrowser. The page's life-span comes from the engine thread: when
// its target is destroyed the client is closed and the main window is asked to close again, so
// that the shut-down goes on; when the browser itself goes away the client is closed without
// that request, and the game keeps running with a transparent view. Pages the page opens
// (pop-ups) are targets of their own that the game does not hold: their end changes nothing here.
//
// The page is painted by the browser's screencast at the view's size on a transparent
// background; each frame is decoded on the engine thread, handed to the view and only then
// acknowledged, so the browser never runs ahead of the game. Pages reach the game through a
// binding: each report is a message (an action name and its texts) that is queued when a handler
// has that name and dispatched on the Graphics thread once per frame. The page's CSS cursor is
// reported the same way by a script of the client's own and applied on the Graphics thread.
// Commands to the page are posted, never awaited, so the Graphics thread does not wait on it.
//
// Every context of every frame runs the page bridge first: the game's facts, the web texts of
// the interface language and the functions through which the page reports. The helper program
// builds it when the browser is made. A page's request for another language runs the helper
// again on a thread of the browser's own: the calling context gets the new texts as a fresh
// object, later contexts get them from the replaced new-document script, and the main frame's
// "translatePage();" runs. Contexts made before keep the object they have. A frame's context
// that was made before the new-document script reached the page gets the current bridge when
// the browser reports the context's creation, unless it already has it.
//
// With a guard, the browser pauses every document request (of any frame) and every request to
// the local page host before it is sent: the URL policy lets a document go on or aborts it (a
// refused web address opens in the user's browser), and the local pages are answered from the
// installation. A document load that fails brings the local error page into its frame, and
// messages from frames the policy does not allow are dropped. A pop-up of the page is held
// before it loads; at its first document the policy lets it go on as a pop-up of its own (not
// drawn, its requests guarded like the page's) or closes it and loads its address in the frame
// that opened it, where it is judged as a navigation. A signed whitelist that the page hands
// over ("setAuthorizedUrls") goes to the policy.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/WebBrowser.h"
#include "web/PageBridgeHelper.h"
#include "web/BrowserInput.h"

namespace web {
struct AppAction;
struct BrowserEvent;
class LocalPageHost;
class UrlPolicy;
}  // namespace web

class BrowserView;
class PlatformTicketSource;
struct MessageBoxButton;

class ChromiumBrowser : public WebBrowser, public WebBrowserHost, public WebBrowserClient {
public:
    /// What the page may show, and the pages the client serves itself (each may be unset).
    struct Guard {
        std::shared_ptr<web::UrlPolicy> policy;
        std::shared_ptr<const web::LocalPageHost> localPages;
    };

    /// The page's report of the CSS cursor under the mouse (a name no game action has).
    static constexpr const char* cursorReport = "__cursor";

    /// Opens the page on `engine`, waiting at most `bound` for its set-up, paints it at
    /// `width` x `height` with its lower-left corner at `position` (window pixels from the
    /// lower left) and loads `url` in it. A page that cannot be opened leaves a closed browser
    /// without a host and a transparent view, on which every call does nothing.
    ChromiumBrowser(std::shared_ptr<web::ChromiumEngine> engine, const std::string& url, int width, int height,
                    const std::array<float, 3>& position, std::chrono::milliseconds bound, Guard guard = {});
    /// The same with the view at 1280 x 720 in the lower-left corner.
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
    /// The page's pixels and their drawing.
    BrowserView& view();
    /// Frames decoded and handed to the view, and those dropped (not decoded, wrong size, or
    /// after the page closed); every one of them was acknowledged.
    int framesAccepted() const;
    int framesDropped() const;
    /// The page messages waiting for the next dispatch, each with the URL of the frame that sent it.
    std::vector<web::AppAction> queuedMessages() const;
    /// The bridge that new contexts of the page get now.
    web::PageBridge pageBridge() const;
    /// Language changes the page asked for that have been carried out.
    int languageChanges() const;
    /// How the cursor is changed, on the Graphics thread (by default the GUI's cursor image of
    /// the skin's imageset).
    std::function<void(const std::string& image)> setCursorImage;

    /// Engine thread: one event of the page's session.
    void handlePageEvent(const web::BrowserEvent& event);

    // WebBrowser
    WebBrowserHost* getHost() override;
    WebBrowserClient& getClient() override { return *this; }
    void resize(int width, int height) override;
    void draw() override;
    void addMessageHandler(const std::string& action, WebMessageHandler handler) override;

    int mainFrameLoads() const override;
    /// Pop-ups of the page that have ended (closed by the game or by themselves), and those
    /// closed because the page went first. Each ending writes "Closing popup" (when the game
    /// did not ask for it already) and "Before closing popup" to the program's log.
    int popupsEnded() const;

    // WebBrowserHost
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void reloadPage() override;
    void wasHidden(bool hidden) override;
    void executeJavaScript(const std::string& code) override;
    void closeBrowser() override;
    void reload() override;
    void loadUrl(const std::string& url) override;
    /// Lays the page out at the zoom `level` (see zoomLevel); the zoom keys go on from it.
    void setZoomLevel(double level) override;

    // WebBrowserClient
    bool hasBrowser() const override;
    bool isClosed() const override;
    void dispatchQueuedMessages() override;
    /// The player's mouse and keys for the page: the page's own events are posted to it; F5
    /// reloads it, the zoom keys and Ctrl with the wheel scale it, the mouse's extra buttons go
    /// back and forward in its history. Dropped once the page has closed.
    void forwardInput(const platform::WindowMessage& message) override;
    /// Hands the whitelist document to the guard's policy (nothing without one).
    void loadAuthorizedUrls(const std::string& text) override;

    /// The page's zoom level (0 its own size): the page is laid out 1.2^level times smaller and
    /// drawn that much larger, so its frames keep the view's size.
    double zoomLevel() const { return input_.zoomLevel(); }

    /// How a page's dialog (alert, confirm, prompt, leave-page) is shown, on the Graphics thread:
    /// its text and buttons, each of which answers it (by default the game's shared message
    /// box). Dialogs are shown one at a time, in the order the page opened them.
    std::function<void(const std::string& text, const std::vector<MessageBoxButton>& buttons)> showDialog;
    /// Dialogs of the page answered so far.
    int dialogsAnswered() const;

    /// The platform login: with a ticket source, each frame's dispatch polls it and loads the web
    /// site's login address with a ready ticket (none by default: the game has no source).
    std::shared_ptr<PlatformTicketSource> ticketSource;
    /// The web site's host, for the login address.
    std::string webSiteHost = "www.cuevora.com";
    /// Whether a software update is pending (no login then); none: never.
    std::function<bool()> updatePending;
    /// Graphics thread, after the queued messages: one step of the platform login.
    void checkSteamLogin();
    /// Requests re-made since the last ready ticket.
    int loginRetries() const { return loginRetries_; }

    /// Where the view's lower-left corner is drawn.
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    /// The game window's drawing height, which places the view in the window's input (whose
    /// rows count from the top); 0 while unknown: the view's top then lies at the window's top.
    int windowHeight = 0;

private:
    struct Life;
    // A page's request for the texts of `language`, from the context `contextId`.
    struct LanguageChange {
        std::string language;
        long long contextId = 0;
    };
    // Whether the page has a policy or local pages, and the requests it then pauses.
    bool guarded() const;
    std::string interception() const;
    // Engine thread: the guard's answers to a request paused in `session` and to a failed
    // document load.
    void judgePausedRequest(const std::string& session, const std::string& requestId, const std::string& url,
                            const std::string& referrer, const std::string& frameId, bool document);
    void documentLoadFailed(const std::string& requestId, const std::string& errorText);
    // Engine thread: a pop-up of the page held before it loads (its session, target and the frame
    // that opened it), and a request it paused: its first document decides whether it stays a
    // pop-up or loads in the opener's frame instead.
    void popupAttached(const std::string& session, const std::string& targetId, const std::string& openerFrameId);
    // Engine thread: the pop-up's frame is about to navigate to `url`. An address whose document
    // the browser does not request (about:blank, data:, …) is judged here, since no request of
    // it is ever paused.
    void popupNavigationRequested(const std::string& session, const std::string& url, const std::string& frameId);
    // Whether the guard's policy sends a pop-up to `url` to the frame that opened it instead.
    bool popupGoesToOpener(const std::string& url) const;
    void popupRequestPaused(const std::string& session, const std::string& requestId, const std::string& url,
                            const std::string& referrer, const std::string& frameId, bool document);
    // Posts `method` to the page's session; nothing once the page has closed.
    void post(const char* method, const std::string& params);
    // Asks for the main frame's history again (after a navigation); kept on its answer.
    void refreshHistory();
    // Goes `step` entries back (-1) or forward (+1) in the page's history as last reported, when
    // there is one (never back to the blank page the browser starts on).
    void goInHistory(int step);
    // Installs `bridge` as the script of every new document, in place of the one before.
    void installBridge(const web::PageBridge& bridge);
    // The language changes' thread: one helper run at a time, in the order asked.
    void changeLanguages();
    // Lays the page out at the view's size and the zoom level.
    void applyMetrics();

    std::shared_ptr<web::ChromiumEngine> engine_;
    // Shared with the engine thread's listener, which may outlive this object by a moment.
    std::shared_ptr<Life> life_;
    std::string targetId_, openError_;
    std::atomic<bool> hidden_{false};
    // The bridge's settings and the current bridge (the lock also guards its script's id).
    web::PageBridgeSettings bridgeSettings_;
    mutable std::mutex bridgeMutex_;
    web::PageBridge bridge_;
    std::string bridgeScriptId_;
    std::atomic<int> languageChanges_{0};
    std::mutex changesMutex_;
    std::condition_variable changesWake_;
    std::deque<LanguageChange> changes_;
    bool stopping_ = false;
    std::thread changer_;
    // Graphics thread only.
    int loginRetries_ = 0;
    web::BrowserInput input_;
    int viewWidth_ = 0, viewHeight_ = 0;
};
