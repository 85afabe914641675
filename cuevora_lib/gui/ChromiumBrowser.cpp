#include "gui/ChromiumBrowser.h"

#include <utility>

#include "platform/WindowMessages.h"
#include "web/ChromiumEngine.h"

struct ChromiumBrowser::Life {
    std::mutex mutex;
    std::string sessionId;
    std::atomic<bool> closed{false};

    // The page's target is gone (or the whole browser): closed once, for good.
    void close(bool browserGone) {
        {
            std::lock_guard lock(mutex);
            sessionId.clear();
        }
        if (closed.exchange(true)) return;
        // The shut-down waits for this page; a browser that went away on its own leaves the game
        // running instead.
        if (!browserGone) platform::postCloseMessage();
    }
};

ChromiumBrowser::ChromiumBrowser(std::shared_ptr<web::ChromiumEngine> engine, const std::string& url,
                                 std::chrono::milliseconds bound)
    : engine_(std::move(engine)), life_(std::make_shared<Life>()) {
    if (!engine_ || !engine_->engine().running()) {
        openError_ = "the browser is not running";
        life_->closed = true;
        return;
    }
    web::PageListener listener;
    listener.onClosed = [life = life_](bool browserGone) { life->close(browserGone); };
    const web::PageSession page = engine_->openPage(std::move(listener), bound);
    openError_ = page.error;
    if (!page.error.empty()) {
        life_->closed = true;
        return;
    }
    targetId_ = page.targetId;
    {
        std::lock_guard lock(life_->mutex);
        // Unless the page closed while it was being set up.
        if (!life_->closed) life_->sessionId = page.sessionId;
    }
    post("Page.navigate", web::jsonObject({{"url", url}}));
}

ChromiumBrowser::~ChromiumBrowser() {
    if (engine_ && !targetId_.empty()) engine_->forgetPage(targetId_);
}

std::string ChromiumBrowser::openError() const { return openError_; }

std::string ChromiumBrowser::targetId() const { return targetId_; }

std::string ChromiumBrowser::sessionId() const {
    std::lock_guard lock(life_->mutex);
    return life_->sessionId;
}

bool ChromiumBrowser::hidden() const { return hidden_; }

WebBrowserHost* ChromiumBrowser::getHost() { return hasBrowser() ? this : nullptr; }

void ChromiumBrowser::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    std::string params = web::jsonObject({});
    params.insert(params.size() - 1, R"("width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) +
                                         R"(,"deviceScaleFactor":1,"mobile":false)");
    post("Emulation.setDeviceMetricsOverride", params);
}

void ChromiumBrowser::wasHidden(bool hidden) { hidden_ = hidden; }

void ChromiumBrowser::executeJavaScript(const std::string& code) {
    post("Runtime.evaluate", web::jsonObject({{"expression", code}}));
}

void ChromiumBrowser::closeBrowser() {
    // Asked of the browser, not of the page's session; Target.targetDestroyed reports the end.
    if (hasBrowser()) engine_->engine().post("Target.closeTarget", web::jsonObject({{"targetId", targetId_}}));
}

bool ChromiumBrowser::hasBrowser() const { return !sessionId().empty(); }

bool ChromiumBrowser::isClosed() const { return life_->closed; }

void ChromiumBrowser::post(const char* method, const std::string& params) {
    const std::string session = sessionId();
    if (!session.empty()) engine_->engine().post(method, params, session);
}
