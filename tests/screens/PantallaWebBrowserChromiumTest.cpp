// The web screen over the real browser: Debian's chromium on PATH with a fresh profile folder, the
// site's pages served by the test on 127.0.0.1, the bar on CEGUI's OpenGL renderer under Xvfb.
// Each page defines the functions the game calls; each reports its call (with the page's path)
// through the page bridge. The bar's clicks go through CEGUI; the Graphics thread's frames are
// the screen's update followed by the dispatch of the page's messages.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/FontSelector.h"
#include "gui/ChromiumBrowser.h"
#include "gui/FontTable.h"
#include "gui/GUIWindow.h"
#include "gui/GuiPrueba.h"
#include "gui/WdgButtonFlash.h"
#include "screens/PantallaWebBrowser.h"
#include "support/CloseRequests.h"
#include "support/Esperas.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "web/PageServer.h"

namespace {

using namespace std::chrono_literals;
using Screen = PantallaWebBrowser;
using cuevora::test::closeRequests;

using cuevora::test::plazoNavegador;

// A page of the site as the game expects it. Asked who is logged in, it answers "login" with
// 12345; asked for the player's id, it sends its profile.
std::string paginaSitio(const std::string& cuerpo) {
    return "<!doctype html><html><body>" + cuerpo + R"(<script>
function report(name) { appActionF('called', name, location.pathname); }
function enableAppNavBar() { report('enableAppNavBar'); }
function getLoginStatus() { report('getLoginStatus'); appActionF('login', '12345'); }
function getUid() {
  report('getUid');
  appActionF('profileRetrieve', JSON.stringify({uid: 12345, pub_uid: 'p12345', nickname: 'Ann'}));
}
function disableWebNav() { report('disableWebNav'); }
report('loaded');
</script></body></html>)";
}

struct Llamada {
    std::string funcion;
    std::string pagina;
    bool operator==(const Llamada&) const = default;
};

class PantallaWebBrowserChromiumTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {640, 360}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        // The page bridge's helper runs in the work folder of a private installation.
        carpeta.reset();
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::contentDir() / "bin");
        FontSelector::instance().addAlias("khand_regular_14", "khand_regular_14", [] { return true; }, &ensureCeguiFont);
        cargarDiccionario("en", {{8, "Exit"}, {415, "Settings"}, {416, "Profile"}, {417, "Play offline"}});
        closeRequests();
        ASSERT_TRUE(manager.startCef(cache.path().string())) << "is chromium on PATH?";
        server = std::make_unique<cuevora::test::PageServer>(std::map<std::string, std::string>{
            {"/one.html", paginaSitio("one")}, {"/two.html", paginaSitio("two")}});
        options = std::make_unique<GUIWindow>(nullptr, "DefaultWindow");
    }
    void TearDown() override {
        screen.reset();
        options.reset();
        browser.reset();
        for (int step = 0; step < 20 && !manager.closeNextBrowser(); ++step)
            cuevora::test::esperarQue(
                [&] { return manager.browsers.empty() || manager.browsers.back()->getClient().isClosed(); },
                plazoNavegador);
        if (manager.engine) manager.engine->stop();
        closeRequests();
        server.reset();
        GuiPrueba::TearDown();
    }

    // The browser on the first page, its own handlers recording the page's calls and profile,
    // and the screen over it, shown (its browser activated as the window system would).
    Screen& abrir() {
        browser = std::make_shared<ChromiumBrowser>(manager.engine, server->url() + "one.html", 640, 316,
                                                    std::array<float, 3>{0.0f, 44.0f, 0.0f}, plazoNavegador);
        manager.browsers.push_back(browser);
        EXPECT_TRUE(browser->openError().empty()) << browser->openError();
        browser->addMessageHandler("called", [this](const std::vector<std::string>& arguments) {
            if (arguments.size() == 2) llamadas.push_back({arguments[0], arguments[1]});
        });
        browser->addMessageHandler("profileRetrieve", [this](const std::vector<std::string>& arguments) {
            perfiles.push_back(arguments.empty() ? std::string() : arguments[0]);
        });
        screen = std::make_unique<Screen>(nullptr, nullptr, ScreenSize{640, 360}, options.get(), nullptr,
                                          std::weak_ptr<WebBrowser>(browser));
        screen->mostrarNavegador = [this](bool show) { browser->active = show; };
        screen->show(nullptr);
        return *screen;
    }
    // Frames until `done` holds (false when the bound passes first).
    bool frames(const std::function<bool()>& done) {
        return cuevora::test::esperarQue(
            [&] {
                screen->update();
                browser->dispatchQueuedMessages();
                if (done()) return true;
                std::this_thread::sleep_for(5ms);
                return false;
            },
            plazoNavegador);
    }
    // Whether the page `pagina` has made the call `funcion` since `desde` calls were recorded.
    bool llamo(const std::string& funcion, const std::string& pagina, std::size_t desde = 0) const {
        return std::find(llamadas.begin() + static_cast<std::ptrdiff_t>(std::min(desde, llamadas.size())),
                         llamadas.end(), Llamada{funcion, pagina}) != llamadas.end();
    }
    // The path of the page now in the main frame, as the page reports it (empty when it does not
    // answer in time). A page restored from the back-forward cache runs no script of its own.
    std::string pagina() {
        const std::string marca = "where" + std::to_string(++marcas);
        std::string ruta;
        int vueltas = 0;
        frames([&] {
            // Asked again now and then: a call made while a document commits may be lost.
            if (vueltas++ % 100 == 0) browser->executeJavaScript("report('" + marca + "');");
            for (const Llamada& una : llamadas)
                if (una.funcion == marca) ruta = una.pagina;
            return !ruta.empty();
        });
        return ruta;
    }
    // Clicks button `number` of the bar through CEGUI.
    void pulsar(int number) { clic(screen->buttons.at(number)->button); }
    bool activo(int number) const { return screen->buttons.at(number)->enabled; }

    cuevora::test::TempDir cache;
    WebBrowserManager manager;
    std::unique_ptr<cuevora::test::PageServer> server;
    std::unique_ptr<GUIWindow> options;
    std::shared_ptr<ChromiumBrowser> browser;
    std::unique_ptr<Screen> screen;
    std::vector<Llamada> llamadas;
    std::vector<std::string> perfiles;
    int marcas = 0;
};

TEST_F(PantallaWebBrowserChromiumTest, ThePageLearnsOfTheBarAndItsLoginDrivesProfile) {
    Screen& web = abrir();
    // Built without waiting: the page is told of the bar and asked who is logged in once it is
    // ready, and again after its load; its answer enables Profile.
    ASSERT_TRUE(frames([&] { return llamo("enableAppNavBar", "/one.html") && llamo("getLoginStatus", "/one.html"); }))
        << llamadas.size() << " calls";
    ASSERT_TRUE(frames([&] { return web.uid == 12345 && activo(Screen::profile); }));
    EXPECT_FALSE(activo(Screen::back)) << "the first page has nothing before it";
    EXPECT_FALSE(activo(Screen::forward));

    // Profile runs "getUid();" and the page answers with its profile.
    pulsar(Screen::profile);
    ASSERT_TRUE(frames([&] { return !perfiles.empty(); }));
    EXPECT_TRUE(llamo("getUid", "/one.html"));
    EXPECT_NE(perfiles.front().find("\"uid\":12345"), std::string::npos) << perfiles.front();

    // The page asks for its own navigation to go: the bar stays.
    browser->executeJavaScript("appActionF('disableWebNav');");
    ASSERT_TRUE(frames([&] { return llamo("disableWebNav", "/one.html"); }));
    EXPECT_TRUE(web.navBar->isVisible());
    for (auto& [number, button] : web.buttons) EXPECT_TRUE(button->visible) << number;

    // Logged out: Profile goes on the next frame, and clicking it asks nothing of the page.
    browser->executeJavaScript("appActionF('logout');");
    ASSERT_TRUE(frames([&] { return web.uid == 0 && !activo(Screen::profile); }));
    const std::size_t antes = llamadas.size();
    pulsar(Screen::profile);
    browser->executeJavaScript("report('marker');");
    ASSERT_TRUE(frames([&] { return llamo("marker", "/one.html", antes); }));
    EXPECT_FALSE(llamo("getUid", "/one.html", antes));

    // An inactive browser ignores Profile as well.
    web.uid = 7;
    browser->active = false;
    web.askProfile();
    browser->executeJavaScript("report('marker2');");
    ASSERT_TRUE(frames([&] { return llamo("marker2", "/one.html", antes); }));
    EXPECT_FALSE(llamo("getUid", "/one.html", antes));
}

TEST_F(PantallaWebBrowserChromiumTest, BackForwardAndReloadFollowThePagesHistory) {
    Screen& web = abrir();
    ASSERT_TRUE(frames([&] { return llamo("enableAppNavBar", "/one.html"); }));
    EXPECT_FALSE(activo(Screen::back));

    // One navigation enables Back; the new page is told of the bar.
    std::size_t desde = llamadas.size();
    browser->executeJavaScript("location.href = '/two.html';");
    ASSERT_TRUE(frames([&] {
        return llamo("enableAppNavBar", "/two.html", desde) && llamo("getLoginStatus", "/two.html", desde) &&
               activo(Screen::back);
    }));
    EXPECT_FALSE(activo(Screen::forward));

    // Back returns to the first page, where Forward is enabled and Back is not.
    pulsar(Screen::back);
    ASSERT_TRUE(frames([&] { return activo(Screen::forward) && !activo(Screen::back); }));
    EXPECT_EQ(pagina(), "/one.html");
    // Forward goes to the second page again.
    pulsar(Screen::forward);
    ASSERT_TRUE(frames([&] { return activo(Screen::back) && !activo(Screen::forward); }));
    EXPECT_EQ(pagina(), "/two.html");

    // Reload loads the same page again, which is told of the bar once more.
    desde = llamadas.size();
    const int loads = browser->mainFrameLoads();
    pulsar(Screen::reload);
    ASSERT_TRUE(frames([&] { return llamo("loaded", "/two.html", desde) && llamo("enableAppNavBar", "/two.html", desde); }));
    EXPECT_GT(browser->mainFrameLoads(), loads);
    EXPECT_FALSE(llamo("loaded", "/one.html", desde));

    // An inactive browser ignores Back, Forward and Reload.
    browser->active = false;
    desde = llamadas.size();
    web.goBack();
    web.reloadPage();
    for (int frame = 0; frame < 20; ++frame) frames([] { return true; });
    EXPECT_EQ(pagina(), "/two.html");
    EXPECT_FALSE(llamo("loaded", "/two.html", desde)) << "not reloaded";
    EXPECT_TRUE(activo(Screen::back));
}

}  // namespace
