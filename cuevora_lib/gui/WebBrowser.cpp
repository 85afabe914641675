#include "gui/WebBrowser.h"

#include "platform/WindowMessages.h"

void WebBrowserManager::dispatchQueuedMessages() {
    // A handler may open another browser: walk by index over a list that can grow.
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        std::shared_ptr<WebBrowser> browser = browsers[i];
        if (browser) browser->getClient().dispatchQueuedMessages();
    }
}

bool WebBrowserManager::closeNextBrowser() {
    if (browsers.empty()) {
        engine.reset();
        return true;
    }
    if (!browsers.back() || browsers.back()->getClient().isClosed()) {
        browsers.pop_back();
        if (browsers.empty()) {
            // The next close request finds the list empty and ends the engine.
            platform::postCloseMessage();
            return false;
        }
    }
    if (WebBrowser* last = browsers.back().get()) {
        last->active = false;
        if (WebBrowserHost* host = last->getHost()) host->closeBrowser();
    }
    return false;
}
