// Chromium for the game: its command line, locale and user agent, and the real browser (Debian's
// chromium on PATH, a fresh profile folder) driven over its pipe to a page that the test serves
// on 127.0.0.1, where the request shows the user agent and language the browser was given.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/Esperas.h"
#include "support/TestSupport.h"
#include "web/KilledClient.h"
#include "web/BrowserEngine.h"
#include "web/Chromium.h"

namespace {

using namespace std::chrono_literals;

TEST(Chromium, BrowserLocaleFromTheUsersLocaleName) {
    const std::pair<const char*, const char*> cases[] = {
        {"es_ES.UTF-8", "es_ES"}, {"pt_BR", "pt_BR"}, {"de_DE@euro", "de_DE"}, {"", "en_US"},
        {"C", "en_US"},           {"C.UTF-8", "en_US"}, {"POSIX", "en_US"},
    };
    for (const auto& [name, locale] : cases) EXPECT_EQ(web::browserLocale(name), locale) << name;
}

TEST(Chromium, CommandLineKeepsTheSandboxUnlessAskedAndNamesTheLanguage) {
    web::ChromiumOptions options{"/tmp/profile", "es_ES", false};
    const auto arguments = web::chromiumArguments(options);
    auto has = [&](const std::vector<std::string>& list, const std::string& argument) {
        return std::find(list.begin(), list.end(), argument) != list.end();
    };
    for (const char* argument : {"--headless", "--disable-gpu", "--remote-debugging-pipe", "--user-data-dir=/tmp/profile",
                                 "--lang=es-ES", "--disable-features=TouchpadAndWheelScrollLatching,AsyncWheelEvents"})
        EXPECT_TRUE(has(arguments, argument)) << argument;
    EXPECT_FALSE(has(arguments, "--no-sandbox"));
    options.noSandbox = true;
    EXPECT_TRUE(has(web::chromiumArguments(options), "--no-sandbox"));
}

TEST(Chromium, UserAgentNamesTheRunningVersionAndTheGame) {
    const std::string base = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) ";
    struct Case {
        std::string defaultAgent, product, expected;
    } cases[] = {
        {base + "HeadlessChrome/156.0.0.0 Safari/537.36", "HeadlessChrome/156.0.8078.149",
         base + "Chrome/156.0.8078.149 cuevora_app/1.10.4 Safari/537.36"},
        {base + "Chrome/156.0.0.0 Safari/537.36", "Chrome/156.0.8078.149",
         base + "Chrome/156.0.8078.149 cuevora_app/1.10.4 Safari/537.36"},
        {"Agent/1", "Chrome/1.2.3.4", "Agent/1 Chrome/1.2.3.4 cuevora_app/1.10.4"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::gameUserAgent(c.defaultAgent, c.product), c.expected);
}

// chromium on PATH, as the client looks it up.
std::string chromiumOnPath() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto candidate = std::filesystem::path(folder) / "chromium";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// A page server on 127.0.0.1 that records the headers of the requests for "/".
class PageServer {
public:
    PageServer() {
        server_.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            userAgent_ = request.get_header_value("User-Agent");
            acceptLanguage_ = request.get_header_value("Accept-Language");
            response.set_content("<html><body>page</body></html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    bool seen() {
        std::lock_guard lock(mutex_);
        return !userAgent_.empty();
    }
    std::pair<std::string, std::string> headers() {
        std::lock_guard lock(mutex_);
        return {userAgent_, acceptLanguage_};
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string userAgent_, acceptLanguage_;
};

TEST(ChromiumBrowser, PageRequestCarriesTheGamesUserAgentAndLanguage) {
    const std::string chromium = chromiumOnPath();
    ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH (scripts/install-deps.sh installs it)";
    cuevora::test::TempDir profile;
    PageServer server;
    const std::string locale = web::browserLocale("es_ES.UTF-8");

    web::BrowserEngine engine({}, {});
    // The sandbox refuses to run as root, as the tests do in CI.
    const web::ChromiumOptions options{profile.path().string(), locale, ::geteuid() == 0};
    ASSERT_TRUE(engine.start({chromium, web::chromiumArguments(options)})) << engine.lastError();
    const auto bound = 30000ms;
    const web::CommandResult version = engine.call("Browser.getVersion", "{}", {}, bound);
    ASSERT_TRUE(version.ok) << version.error;
    const std::string product = web::jsonMember(version.result, "product");
    const std::string agent = web::gameUserAgent(web::jsonMember(version.result, "userAgent"), product);

    const web::PageSession page = web::openPage(engine, bound);
    ASSERT_TRUE(page.error.empty()) << page.error;
    const std::string override =
        R"({"userAgent":")" + agent + R"(","acceptLanguage":")" + locale + R"("})";
    ASSERT_TRUE(engine.call("Emulation.setUserAgentOverride", override, page.sessionId, bound).ok);
    const web::CommandResult navigated =
        engine.call("Page.navigate", R"({"url":")" + server.url() + R"("})", page.sessionId, bound);
    ASSERT_TRUE(navigated.ok) << navigated.error;
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return server.seen(); }, bound));

    const auto [userAgent, acceptLanguage] = server.headers();
    const std::string expected = "Chrome/" + product.substr(product.find('/') + 1) + " cuevora_app/1.10.4";
    EXPECT_NE(userAgent.find(expected), std::string::npos) << userAgent;
    EXPECT_EQ(acceptLanguage, "es_ES");

    const pid_t pid = engine.processId();
    // The browser ends by itself once its pipe closes.
    EXPECT_EQ(engine.stop(bound), web::StopOutcome::Closed);
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH);
}

TEST(ChromiumBrowser, AClientKilledTakesItsBrowserAlong) {
    const std::string chromium = chromiumOnPath();
    ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH (scripts/install-deps.sh installs it)";
    cuevora::test::TempDir profile;
    const web::ChromiumOptions options{profile.path().string(), "en_US", ::geteuid() == 0};
    cuevora::test::expectBrowserEndsWithKilledClient(chromium, web::chromiumArguments(options), 30000ms);
}

}  // namespace
