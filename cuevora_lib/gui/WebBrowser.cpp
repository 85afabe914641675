#include "gui/WebBrowser.h"

void WebBrowserManager::dispatchQueuedMessages() {
    // A handler may open another browser: walk by index over a list that can grow.
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        std::shared_ptr<WebBrowser> browser = browsers[i];
        if (browser) browser->getClient().dispatchQueuedMessages();
    }
}

bool WebBrowserManager::closeNextBrowser() {
    // Browsers already closed leave first.
    while (!browsers.empty() && (!browsers.back() || !browsers.back()->active)) browsers.pop_back();
    if (browsers.empty()) {
        engine.reset();
        return true;
    }
    browsers.back()->active = false;
    browsers.pop_back();
    return false;
}
