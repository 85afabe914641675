// The embedded browser's guard on the real Chromium (Debian's chromium on PATH, a fresh profile
// folder, the site and a "foreign" site served by the test on 127.0.0.1 under two host names):
// refused documents of the page and of its iframes go to the user's browser (a stub "xdg-open"
// on PATH) and never reach their server, local pages come from a temporary installation, a
// missing local page brings the error page with the failed address, a signed whitelist handed
// over through the local page "/loadAllowedUrls" opens the foreign site and one handed over by the
// page's "setAuthorizedUrls" action replaces it; pop-ups stay pop-ups only for the local page
// host and otherwise load in the frame that opened them, where they are judged as navigations. A
// page whose first address is refused stays on the blank document made before the page bridge was
// added, and still gets the bridge.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/TextUtils.h"
#include "gui/ChromiumBrowser.h"
#include "gui/WebBrowser.h"
#include "support/CloseRequests.h"
#include "support/EntornoUsuario.h"
#include "support/Esperas.h"
#include "support/ListaBlancaFirmada.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "web/LocalPages.h"
#include "web/PageServer.h"
#include "web/UrlPolicy.h"
#include "webhelper/PageBridgeProtocol.h"

namespace {

using cuevora::test::closeRequests;
using cuevora::test::esperarQue;
using namespace std::chrono_literals;
constexpr auto bound = cuevora::test::plazoNavegador;
constexpr const char* localHost = "local.cuevora.invalid";

std::string portOf(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return url.substr(colon + 1, url.size() - colon - 2);
}

class ChromiumGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        closeRequests();
        // The user's browser is a script that writes down the address it is given.
        const auto launcher = tools.write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                                          (tools.path() / "opened.txt").string() + "'\n");
        ::chmod(launcher.c_str(), 0755);
        const char* path = std::getenv("PATH");
        environment.poner("PATH", tools.path().string() + ":" + (path ? path : "/usr/bin:/bin"));

        installation.write("Data/web/docs/index.html", "<html><body>local index</body></html>");
        installation.write("Data/web/docs/loadError.html", "<html><body>load error</body></html>");
        std::filesystem::create_directories(installation.path() / "bin");
        ASSERT_TRUE(manager.startCef(cache.path().string())) << "is chromium on PATH?";
    }
    void TearDown() override {
        for (int step = 0; step < 20 && !manager.closeNextBrowser(); ++step)
            esperarQue([&] { return manager.browsers.empty() || manager.browsers.back()->getClient().isClosed(); }, bound);
        if (manager.engine) manager.engine->stop();
        closeRequests();
    }

    std::shared_ptr<ChromiumBrowser> open(const std::string& siteHost, const std::string& url) {
        web::UrlPolicySettings settings;
        settings.localPageHost = localHost;
        settings.webSiteHost = siteHost;
        settings.whitelistKey = cuevora::test::claveListaBlanca();
        settings.publicKeyPem = cuevora::test::firmaSitio().clavePublicaPem();
        auto policy = std::make_shared<web::UrlPolicy>(settings);
        auto pages = std::make_shared<web::LocalPageHost>(
            localHost, installation.path() / "bin",
            [policy](const std::string& document) { policy->loadAuthorizedUrls(document); });
        auto browser = std::make_shared<ChromiumBrowser>(manager.engine, url, 320, 240, std::array<float, 3>{},
                                                         bound, ChromiumBrowser::Guard{policy, pages});
        manager.browsers.push_back(browser);
        return browser;
    }

    // The value of `expression` in the page, as JSON text ("" when it could not be evaluated).
    std::string evaluate(ChromiumBrowser& browser, const std::string& expression) {
        const web::CommandResult answer = manager.engine->engine().call(
            "Runtime.evaluate", R"({"returnByValue":true,"expression":)" + jsonString(expression) + "}",
            browser.sessionId(), bound);
        if (!answer.ok) return "";
        const std::size_t value = answer.result.find("\"value\":");
        return value == std::string::npos ? "" : answer.result.substr(value + 8);
    }
    static std::string jsonString(const std::string& text) {
        const std::string object = web::jsonObject({{"t", text}});
        return object.substr(5, object.size() - 6);
    }
    bool showsAddress(ChromiumBrowser& browser, const std::string& url) {
        return esperarQue([&] { return evaluate(browser, "location.href").find(jsonString(url)) == 0; }, bound);
    }
    std::string opened() { return cuevora::test::readFile(tools.path() / "opened.txt"); }

    // Runs `expression` in the page as a click of the player's would (pop-ups need one).
    void withGesture(ChromiumBrowser& browser, const std::string& expression) {
        const web::CommandResult answer = manager.engine->engine().call(
            "Runtime.evaluate", R"({"userGesture":true,"expression":)" + jsonString(expression) + "}",
            browser.sessionId(), 5000ms);
        EXPECT_TRUE(answer.ok) << answer.error;
    }
    // The pages that `browser`'s page opened and that are still open: their addresses and titles.
    std::vector<std::pair<std::string, std::string>> popupsOf(ChromiumBrowser& browser) {
        const web::CommandResult answer = manager.engine->engine().call("Target.getTargets", "{}", {}, 5000ms);
        std::vector<std::pair<std::string, std::string>> pages;
        rapidjson::Document targets;
        targets.Parse(answer.result.c_str(), answer.result.size());
        if (targets.HasParseError() || !targets.IsObject() || !targets.HasMember("targetInfos")) return pages;
        for (const auto& info : targets["targetInfos"].GetArray()) {
            if (!info.HasMember("openerId") || info["openerId"].GetString() != browser.targetId()) continue;
            pages.emplace_back(info["url"].GetString(), info["title"].GetString());
        }
        return pages;
    }
    // The whitelist document that allows addresses beginning with `url`, as the local page's
    // "data" wants it (base64, percent-encoded twice).
    static std::string allowing(const std::string& url) {
        return cuevora::test::listaBlancaFirmada(R"([{"type":"allow","url":")" + url + R"(","treatmentType":"start"}])");
    }
    static std::string whitelistRequest(const std::string& document) {
        std::string data = base64Encode(document.data(), document.size());
        std::erase(data, '\n');
        return std::string("http://") + localHost + "/loadAllowedUrls?data=" + urlEncode(urlEncode(data));
    }

    EntornoUsuario environment;
    cuevora::test::TempDir cache, tools, installation;
    WebBrowserManager manager;
};

TEST_F(ChromiumGuardTest, RefusedDocumentsGoOutsideAndLocalPagesAndErrorsComeFromTheInstallation) {
    cuevora::test::PageServer foreign;
    const std::string foreignUrl = "http://localhost:" + portOf(foreign.url()) + "/";
    cuevora::test::PageServer site(std::map<std::string, std::string>{
        {"/home.html", "<html><body>home</body></html>"},
        {"/frame.html", "<html><body><iframe src=\"" + foreignUrl + "\"></iframe></body></html>"}});
    const std::string siteHost = "127.0.0.1:" + portOf(site.url());
    auto browser = open(siteHost, site.url() + "home.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(showsAddress(*browser, site.url() + "home.html"));

    // The page goes to another site: cancelled, handed to the user's browser, never requested.
    browser->executeJavaScript("location.href = " + jsonString(foreignUrl) + ";");
    ASSERT_TRUE(esperarQue([&] { return opened() == foreignUrl + "\n"; }, bound)) << opened();
    EXPECT_TRUE(showsAddress(*browser, site.url() + "home.html"));

    // An iframe of the site's page loads another site: the same.
    browser->executeJavaScript("location.href = " + jsonString(site.url() + "frame.html") + ";");
    ASSERT_TRUE(showsAddress(*browser, site.url() + "frame.html"));
    ASSERT_TRUE(esperarQue([&] { return opened() == foreignUrl + "\n" + foreignUrl + "\n"; }, bound)) << opened();
    EXPECT_FALSE(foreign.seen());

    // A local page is answered from the installation.
    const std::string index = std::string("http://") + localHost + "/index.html";
    browser->executeJavaScript("location.href = " + jsonString(index) + ";");
    ASSERT_TRUE(showsAddress(*browser, index));
    EXPECT_TRUE(esperarQue([&] { return evaluate(*browser, "document.body.textContent") == "\"local index\"}}"; }, bound))
        << evaluate(*browser, "document.body.textContent");

    // A local page that does not exist fails, and the error page shows in its place.
    const std::string missing = std::string("http://") + localHost + "/missing.html";
    browser->executeJavaScript("location.href = " + jsonString(missing) + ";");
    ASSERT_TRUE(showsAddress(*browser, std::string("http://") + localHost + "/loadError.html?url=" + urlEncode(missing)))
        << evaluate(*browser, "location.href");
    EXPECT_EQ(opened(), foreignUrl + "\n" + foreignUrl + "\n");
}

TEST_F(ChromiumGuardTest, ASignedWhitelistFromTheLocalPageOpensTheForeignSiteInside) {
    cuevora::test::PageServer foreign;
    const std::string foreignUrl = "http://localhost:" + portOf(foreign.url()) + "/";
    cuevora::test::PageServer site(std::map<std::string, std::string>{{"/home.html", "<html><body>home</body></html>"}});
    auto browser = open("127.0.0.1:" + portOf(site.url()), site.url() + "home.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(showsAddress(*browser, site.url() + "home.html"));

    const std::string request = whitelistRequest(allowing(foreignUrl));
    // The page hands the whitelist over as a picture request, and then goes to the foreign site.
    browser->executeJavaScript("var i = new Image(); i.onload = i.onerror = function () { location.href = " +
                               jsonString(foreignUrl) + "; }; i.src = " + jsonString(request) + ";");
    ASSERT_TRUE(showsAddress(*browser, foreignUrl)) << evaluate(*browser, "location.href");
    EXPECT_TRUE(foreign.seen());
    EXPECT_EQ(opened(), "");
}

TEST_F(ChromiumGuardTest, APageWhoseFirstAddressIsRefusedKeepsItsFirstDocumentWithTheBridge) {
    cuevora::test::PageServer foreign;
    const std::string foreignUrl = "http://localhost:" + portOf(foreign.url()) + "/";
    cuevora::test::PageServer site;
    auto browser = open("127.0.0.1:" + portOf(site.url()), foreignUrl);
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(esperarQue([&] { return opened() == foreignUrl + "\n"; }, bound)) << opened();
    // The blank document existed before the bridge's new-document script: its context gets the
    // bridge when the browser reports it, with every name in order.
    const std::string names =
        "Object.keys(window).filter(function (k) { return ['appBrowser', 'softwareVersion', 'useWebNavBar', "
        "'gamingPlatform', 'appWebServer', 'dictionary', 'appActionF', 'changeLanguage_hnd'].indexOf(k) >= 0; })"
        ".concat([location.href, typeof appActionF, typeof changeLanguage_hnd, typeof dictionary]).join(' ')";
    const std::string expected = "\"appBrowser softwareVersion useWebNavBar gamingPlatform appWebServer dictionary "
                                 "appActionF changeLanguage_hnd about:blank function function object\"}}";
    EXPECT_TRUE(esperarQue([&] { return evaluate(*browser, names) == expected; }, bound)) << evaluate(*browser, names);
    EXPECT_FALSE(foreign.seen());
}

TEST_F(ChromiumGuardTest, AWhitelistFromThePagesActionReplacesTheOneFromTheLocalPage) {
    cuevora::test::PageServer first, second;
    const std::string firstUrl = "http://localhost:" + portOf(first.url()) + "/";
    const std::string secondUrl = "http://localhost:" + portOf(second.url()) + "/";
    cuevora::test::PageServer site(std::map<std::string, std::string>{{"/home.html", "<html><body>home</body></html>"}});
    auto browser = open("127.0.0.1:" + portOf(site.url()), site.url() + "home.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(showsAddress(*browser, site.url() + "home.html"));
    int handed = 0;
    browser->addMessageHandler("setAuthorizedUrls", [&](const std::vector<std::string>& arguments) {
        ++handed;
        if (!arguments.empty()) browser->getClient().loadAuthorizedUrls(arguments[0]);
    });

    // The first whitelist, through the local page, allows the first site.
    browser->executeJavaScript("var i = new Image(); i.onload = i.onerror = function () { window.handedOver = 1; }; "
                               "i.src = " + jsonString(whitelistRequest(allowing(firstUrl))) + ";");
    ASSERT_TRUE(esperarQue([&] { return evaluate(*browser, "window.handedOver").find("1") == 0; }, bound));
    // The second, through the page's action, allows only the second site (sent again until the
    // frame's dispatch has run its handler).
    const std::string action = std::string("window[") + jsonString(pagebridge::bindingName) +
                               "](JSON.stringify({name: 'setAuthorizedUrls', args: [" +
                               jsonString(allowing(secondUrl)) + "]}));";
    ASSERT_TRUE(esperarQue(
        [&] {
            if (handed == 0) browser->executeJavaScript(action);
            std::this_thread::sleep_for(50ms);
            browser->dispatchQueuedMessages();
            return handed > 0;
        },
        bound));

    browser->executeJavaScript("location.href = " + jsonString(firstUrl) + ";");
    ASSERT_TRUE(esperarQue([&] { return opened() == firstUrl + "\n"; }, bound)) << opened();
    EXPECT_FALSE(first.seen());
    browser->executeJavaScript("location.href = " + jsonString(secondUrl) + ";");
    ASSERT_TRUE(showsAddress(*browser, secondUrl)) << evaluate(*browser, "location.href");
    EXPECT_TRUE(second.seen());
    EXPECT_EQ(opened(), firstUrl + "\n");
}

TEST_F(ChromiumGuardTest, PopupsStayPopupsOnlyForTheLocalPageHostAndOtherwiseLoadInTheFrameThatOpenedThem) {
    installation.write("Data/web/docs/help.html", "<html><head><title>local help</title></head><body>help</body></html>");
    cuevora::test::PageServer foreign;
    const std::string foreignUrl = "http://localhost:" + portOf(foreign.url()) + "/";
    cuevora::test::PageServer site(std::map<std::string, std::string>{
        {"/home.html", "<html><body>home</body></html>"},
        {"/other.html", "<html><body>other</body></html>"},
        {"/frame.html", "<html><body><iframe src=\"/inner.html\"></iframe></body></html>"},
        {"/inner.html", "<html><body><script>function openIt(u) { window.open(u); }</script></body></html>"}});
    auto browser = open("127.0.0.1:" + portOf(site.url()), site.url() + "home.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(showsAddress(*browser, site.url() + "home.html"));

    // A page of the site is no pop-up of the allowpop list: it loads in the page instead.
    withGesture(*browser, "window.open(" + jsonString(site.url() + "other.html") + ");");
    ASSERT_TRUE(showsAddress(*browser, site.url() + "other.html")) << evaluate(*browser, "location.href");
    EXPECT_TRUE(esperarQue([&] { return popupsOf(*browser).empty(); }, bound));

    // Another site: then judged as a navigation of the page, so cancelled and opened outside.
    withGesture(*browser, "window.open(" + jsonString(foreignUrl) + ");");
    ASSERT_TRUE(esperarQue([&] { return opened() == foreignUrl + "\n"; }, bound)) << opened();
    EXPECT_TRUE(showsAddress(*browser, site.url() + "other.html"));
    EXPECT_TRUE(esperarQue([&] { return popupsOf(*browser).empty(); }, bound));
    EXPECT_FALSE(foreign.seen());

    // A pop-up of an iframe loads in that iframe.
    browser->executeJavaScript("location.href = " + jsonString(site.url() + "frame.html") + ";");
    ASSERT_TRUE(showsAddress(*browser, site.url() + "frame.html"));
    ASSERT_TRUE(esperarQue([&] { return evaluate(*browser, "typeof frames[0].openIt").find("function") != std::string::npos; },
                           bound));
    withGesture(*browser, "frames[0].openIt(" + jsonString(site.url() + "other.html?in-frame") + ");");
    EXPECT_TRUE(esperarQue(
        [&] { return evaluate(*browser, "frames[0].location.href").find(jsonString(site.url() + "other.html?in-frame")) == 0; },
        bound))
        << evaluate(*browser, "frames[0].location.href");
    EXPECT_TRUE(showsAddress(*browser, site.url() + "frame.html"));

    // A local page stays a pop-up of its own, answered from the installation.
    const std::string help = std::string("http://") + localHost + "/help.html";
    withGesture(*browser, "window.open(" + jsonString(help) + ");");
    const std::vector<std::pair<std::string, std::string>> helpPopup{{help, "local help"}};
    EXPECT_TRUE(esperarQue([&] { return popupsOf(*browser) == helpPopup; }, bound)) << popupsOf(*browser).size();
    EXPECT_TRUE(showsAddress(*browser, site.url() + "frame.html"));
    EXPECT_EQ(opened(), foreignUrl + "\n");
}

}  // namespace
