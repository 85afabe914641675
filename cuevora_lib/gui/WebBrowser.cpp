#include "gui/WebBrowser.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/FatalError.h"
#include "foundation/RegistroPrograma.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "platform/ProgramNames.h"
#include "platform/SystemQuery.h"
#include "platform/WindowMessages.h"
#include "web/ChromiumEngine.h"
#include "web/SubprocessExecutable.h"
#include "webhelper/PageBridgeProtocol.h"

namespace {

// The installation's setting that names the development web server's host pages are told.
constexpr const char* WEB_SERVER_HOST_SETTING = "web_server_host";

std::string webServerHost() {
    const platform::InstallSetting setting = platform::readInstallSetting(WEB_SERVER_HOST_SETTING, 1024);
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText || setting.bytes.empty())
        return pagebridge::defaultWebServerHost;
    return setting.bytes;
}

}  // namespace

bool WebBrowserManager::startCef(const std::string& cachePath) {
    helperProgram = web::findSubprocessExecutable(platform::BROWSER_HELPER_PROGRAM);
    if (helperProgram.empty()) return false;
    const char* searchPath = std::getenv("PATH");
    const std::string chromium = web::findOnPath("chromium", searchPath ? searchPath : "");
    if (chromium.empty()) {
        fatalError("Unable to find 'chromium' executable.");
        return false;
    }
    web::ChromiumOptions options;
    options.userDataFolder = cachePath;
    options.locale = web::browserLocale(platform::userLocaleName());
    // The browser's sandbox refuses to run as root (as in CI); a player's browser keeps it.
    options.noSandbox = ::geteuid() == 0;
    auto started = std::make_shared<web::ChromiumEngine>();
    if (!started->start(chromium, options)) {
        anotarDiagnostico("Browser not started: " + started->lastError());
        return false;
    }
    // Every page's bridge comes from the helper, run in the client's work folder.
    started->pageBridge.program = helperProgram;
    started->pageBridge.workFolder = platform::workFolder().string();
    started->pageBridge.webServerHost = webServerHost();
    engine = std::move(started);
    return true;
}

void WebBrowserManager::dispatchQueuedMessages() {
    // A handler may open another browser: walk by index over a list that can grow.
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        std::shared_ptr<WebBrowser> browser = browsers[i];
        if (browser) browser->getClient().dispatchQueuedMessages();
    }
}

bool WebBrowserManager::closeNextBrowser() {
    if (browsers.empty()) {
        // Ends the browser process now, whoever else still holds the engine.
        if (engine) engine->stop();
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
