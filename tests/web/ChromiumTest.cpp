// Chromium for the game: its command line, locale and user agent, and the real browser (Debian's
// chromium on PATH, a fresh profile folder) driven over its pipe to a page that the test serves
// on 127.0.0.1, where the request shows the user agent and language the browser was given.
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
#include "web/BrowserEngine.h"
#include "web/Chromium.h"
#include "web/ChromiumEngine.h"
#include "web/KilledClient.h"
#include "web/PageServer.h"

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
    EXPECT_TRUE(has(arguments, "--host-resolver-rules=MAP local.cuevora.invalid ~NOTFOUND"));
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

TEST(Chromium, HelperProgramGetsTheBrowserSwitchesTheVersionAndTheLanguage) {
    const std::vector<std::string> expected = {
        "--disable-gpu",          "--disable-gpu-compositing",
        "--disable-features=TouchpadAndWheelScrollLatching,AsyncWheelEvents",
        "--type=bridge",          "--software-version=1.10.4",
        "--language=es",
    };
    EXPECT_EQ(web::helperArguments("es"), expected);
}

TEST(Chromium, ProgramsAreFoundOnThePathInOrderWhenExecutable) {
    cuevora::test::TempDir folders;
    for (const char* folder : {"a", "b", "c"}) std::filesystem::create_directories(folders.path() / folder);
    folders.write("a/chromium", "not executable");
    folders.write("b/chromium", "#!/bin/sh\n");
    folders.write("c/chromium", "#!/bin/sh\n");
    for (const char* folder : {"b", "c"})
        std::filesystem::permissions(folders.path() / folder / "chromium", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    const std::string a = (folders.path() / "a").string(), b = (folders.path() / "b").string(),
                      c = (folders.path() / "c").string();
    EXPECT_EQ(web::findOnPath("chromium", a + "::" + b + ":" + c), b + "/chromium");
    EXPECT_EQ(web::findOnPath("chromium", c + ":" + b), c + "/chromium");
    EXPECT_EQ(web::findOnPath("chromium", a), "");
    EXPECT_EQ(web::findOnPath("chromium", ""), "");
}

// chromium on PATH, as the client looks it up.
std::string chromiumOnPath() {
    const char* path = std::getenv("PATH");
    return web::findOnPath("chromium", path ? path : "");
}

TEST(ChromiumBrowser, PageRequestCarriesTheGamesUserAgentAndLanguage) {
    const std::string chromium = chromiumOnPath();
    ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH (scripts/install-deps.sh installs it)";
    cuevora::test::TempDir profile;
    cuevora::test::PageServer server;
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

// What the engine's pages hear, on the engine thread.
struct PageHearing {
    std::mutex mutex;
    std::vector<std::string> events;
    int closed = 0;
    bool browserGone = false;

    web::PageListener listener() {
        return {[this](const web::BrowserEvent& event) {
                    std::lock_guard lock(mutex);
                    events.push_back(event.method);
                },
                [this](bool gone) {
                    std::lock_guard lock(mutex);
                    ++closed;
                    browserGone = gone;
                }};
    }
    int closedCount() {
        std::lock_guard lock(mutex);
        return closed;
    }
    bool heard(const std::string& method) {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), method) != events.end();
    }
};

TEST(ChromiumEngine, PagesHearTheirEventsAndTheirEndAndTheLocalPageHostNeverResolves) {
    const std::string chromium = chromiumOnPath();
    ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH (scripts/install-deps.sh installs it)";
    cuevora::test::TempDir profile;
    const auto bound = 30000ms;
    web::ChromiumEngine engine;
    ASSERT_TRUE(engine.start(chromium, {profile.path().string(), "en_US", ::geteuid() == 0}, bound))
        << engine.lastError();
    EXPECT_FALSE(engine.version().empty());
    EXPECT_NE(engine.userAgent().find("Chrome/" + engine.version() + " cuevora_app/1.10.4"), std::string::npos)
        << engine.userAgent();

    PageHearing first, second;
    const web::PageSession one = engine.openPage(first.listener(), bound);
    const web::PageSession two = engine.openPage(second.listener(), bound);
    ASSERT_TRUE(one.error.empty()) << one.error;
    ASSERT_TRUE(two.error.empty()) << two.error;

    // Only the page's own session's events reach it.
    ASSERT_TRUE(engine.engine().call("Page.enable", "{}", one.sessionId, bound).ok);
    const web::CommandResult local = engine.engine().call(
        "Page.navigate", std::string(R"({"url":"http://)") + web::localPageHost + R"(/page.html"})", one.sessionId,
        bound);
    ASSERT_TRUE(local.ok) << local.error;
    EXPECT_EQ(web::jsonMember(local.result, "errorText"), "net::ERR_NAME_NOT_RESOLVED");
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return first.heard("Page.frameNavigated"); }, bound));
    EXPECT_FALSE(second.heard("Page.frameNavigated"));

    // A closed page hears its end once; the other one stays.
    ASSERT_TRUE(engine.engine().call("Target.closeTarget", web::jsonObject({{"targetId", one.targetId}}), {}, bound).ok);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return first.closedCount() == 1; }, bound));
    EXPECT_FALSE(first.browserGone);
    EXPECT_EQ(second.closedCount(), 0);

    // A browser killed under its pages: each remaining page hears that it went away.
    ASSERT_EQ(::kill(engine.engine().processId(), SIGKILL), 0);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return second.closedCount() == 1; }, bound));
    EXPECT_TRUE(second.browserGone);
    EXPECT_EQ(first.closedCount(), 1);
    engine.stop();
    EXPECT_EQ(second.closedCount(), 1);
}

}  // namespace
