// A browser that records what the window system asks of it: resizes, draws with their opacity,
// the page's hidden flag, scripts run, page messages dispatched, input forwarded and close
// requests, reloads, addresses loaded, zoom levels and whitelists. Its handlers are kept per
// action name and run by `enviar`, as the page's messages would run them. Its page exists once
// `conPagina` is set; it has closed once `cerrado` is set.
#pragma once

#include <map>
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
    void addMessageHandler(const std::string& action, WebMessageHandler handler) override {
        acciones.push_back(action);
        manejadores[action].push_back(std::move(handler));
    }
    // WebBrowserHost
    void wasHidden(bool hidden) override { oculta.push_back(hidden); }
    void executeJavaScript(const std::string& code) override { guiones.push_back(code); }
    void closeBrowser() override { ++cierresPedidos; }
    void reload() override { ++recargas; }
    void loadUrl(const std::string& url) override { direcciones.push_back(url); }
    void setZoomLevel(double level) override { zooms.push_back(level); }
    // WebBrowserClient
    bool hasBrowser() const override { return conPagina; }
    bool isClosed() const override { return cerrado; }
    void dispatchQueuedMessages() override { ++despachos; }
    void forwardInput(const platform::WindowMessage& message) override { entradas.push_back(message); }
    void loadAuthorizedUrls(const std::string& text) override { listasBlancas.push_back(text); }

    /// Runs the handlers of `action` with `arguments`, in registration order, as a page message
    /// does; false when none is registered.
    bool enviar(const std::string& action, const std::vector<std::string>& arguments) {
        const auto it = manejadores.find(action);
        if (it == manejadores.end()) return false;
        // A handler may register others: run those registered when the message arrived.
        const std::vector<WebMessageHandler> lista = it->second;
        for (const WebMessageHandler& handler : lista) handler(arguments);
        return true;
    }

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
    std::map<std::string, std::vector<WebMessageHandler>> manejadores;
    int recargas = 0;
    std::vector<std::string> direcciones;
    std::vector<double> zooms;
    std::vector<std::string> listasBlancas;
};

}  // namespace cuevora::test
