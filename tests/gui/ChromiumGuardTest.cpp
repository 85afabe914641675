// The embedded browser's guard on the real Chromium (Debian's chromium on PATH, a fresh profile
// folder, the site and a "foreign" site served by the test on 127.0.0.1 under two host names):
// refused documents of the page and of its iframes go to the user's browser (a stub "xdg-open"
// on PATH) and never reach their server, local pages come from a temporary installation, a
// missing local page brings the error page with the failed address, and a signed whitelist
// handed over through the local page "/loadAllowedUrls" opens the foreign site. A page whose
// first address is refused stays on the blank document made before the page bridge was added,
// and still gets the bridge.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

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

    const std::string document = cuevora::test::listaBlancaFirmada(
        R"([{"type":"allow","url":")" + foreignUrl + R"(","treatmentType":"start"}])");
    std::string data = base64Encode(document.data(), document.size());
    std::erase(data, '\n');
    const std::string request =
        std::string("http://") + localHost + "/loadAllowedUrls?data=" + urlEncode(urlEncode(data));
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

}  // namespace
