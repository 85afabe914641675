// A browser that records what the window system asks of it: resizes, draws with their opacity,
// the page's hidden flag, scripts run, page messages dispatched, input forwarded and close
// requests. Its page exists once `conPagina` is set; it has closed once `cerrado` is set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/WebBrowser.h"
#include "platform/WindowMessages.h"

namespace cuevora::test {

class NavegadorFalso : public WebBrowser, public WebBrowserHost, public WebBrowserClient {
public:
    // WebBrowser
    WebBrowserHost* getHost() override { return conPagina ? this : nullptr; }
    WebBrowserClient& getClient() override { return *this; }
    void resize(int width, int height) override { tamanos.emplace_back(width, height); }
    void draw() override { dibujos.push_back(opacity); }
    void addMessageHandler(const std::string& action, WebMessageHandler) override { acciones.push_back(action); }
    // WebBrowserHost
    void wasHidden(bool hidden) override { oculta.push_back(hidden); }
    void executeJavaScript(const std::string& code) override { guiones.push_back(code); }
    void closeBrowser() override { ++cierresPedidos; }
    // WebBrowserClient
    bool hasBrowser() const override { return conPagina; }
    bool isClosed() const override { return cerrado; }
    void dispatchQueuedMessages() override { ++despachos; }
    void forwardInput(const platform::WindowMessage& message) override { entradas.push_back(message); }

    bool conPagina = true;
    std::vector<std::pair<int, int>> tamanos;
    std::vector<float> dibujos;
    std::vector<std::string> acciones;
    std::vector<bool> oculta;
    std::vector<std::string> guiones;
    int despachos = 0;
    int cierresPedidos = 0;
    bool cerrado = false;
    std::vector<platform::WindowMessage> entradas;
};

}  // namespace cuevora::test
