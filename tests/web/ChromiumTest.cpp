// Chromium for the game: its command line, locale and user agent, and the real browser (Debian's
// chromium on PATH, a fresh profile folder) driven over its pipe to a page that the test serves
// on 127.0.0.1, where the request shows the user agent and language the browser was given; the
// page bridge given to a context that missed it, and left alone in one that has it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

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
#include "web/PageBridgeHelper.h"
#include "web/PageServer.h"
#include "webhelper/PageBridge.h"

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
                                 "--lang=es-ES", "--disable-features=TouchpadAndWheelScrollLatching, AsyncWheelEvents"})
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
        "--enable-begin-frame-scheduling", "--disable-gpu", "--disable-gpu-compositing",
        "--disable-features=TouchpadAndWheelScrollLatching, AsyncWheelEvents",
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
    const auto bound = cuevora::test::plazoNavegador;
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
    cuevora::test::expectBrowserEndsWithKilledClient(chromium, web::chromiumArguments(options), cuevora::test::plazoNavegador);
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
    const auto bound = cuevora::test::plazoNavegador;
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

// What a page context holds of the bridge: its names on `window` in order, their values, the
// mark the test put on its dictionary object and what the page's own script saw of the bridge.
const char* const kBridgeState =
    "JSON.stringify({order: Object.keys(window).filter(function (k) { return ['appBrowser', 'softwareVersion', "
    "'useWebNavBar', 'gamingPlatform', 'appWebServer', 'dictionary', 'appActionF', "
    "'changeLanguage_hnd'].indexOf(k) >= 0; }), values: [window.appBrowser, window.softwareVersion, "
    "window.useWebNavBar, window.gamingPlatform, window.appWebServer, window.dictionary && window.dictionary.hello, "
    "typeof window.appActionF, "
    "String(window.changeLanguage_hnd).indexOf('stub') < 0], mark: window.dictionary ? window.dictionary.mark : null, "
    "seen: window.pageSaw})";
constexpr const char* kBridgeOrder =
    R"("order":["appBrowser","softwareVersion","useWebNavBar","gamingPlatform","appWebServer","dictionary",)"
    R"("appActionF","changeLanguage_hnd"])";
constexpr const char* kBridgeValues =
    R"("values":[true,"1.10.4",false,"","web.example.test:80/","Hello","function",true])";

TEST(PageBridgeForContext, AContextWithoutTheBridgeGetsItOnceAndOneThatHasItIsLeftAlone) {
    const std::string chromium = chromiumOnPath();
    ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH (scripts/install-deps.sh installs it)";
    cuevora::test::TempDir profile;
    // A plain page, and one whose own script stands in for the bridge when not in the game.
    cuevora::test::PageServer server(std::map<std::string, std::string>{
        {"/plain.html", "<!doctype html><html><body><script>window.pageSaw = typeof window.appBrowser;</script>"
                        "</body></html>"},
        {"/stubs.html", "<!doctype html><html><body><script>window.pageSaw = typeof window.appBrowser;"
                        "window.appBrowser = false; window.changeLanguage_hnd = function () { return 'stub'; };"
                        "</script></body></html>"}});
    const auto bound = cuevora::test::plazoNavegador;
    web::ChromiumEngine engine;
    ASSERT_TRUE(engine.start(chromium, {profile.path().string(), "en_US", ::geteuid() == 0}, bound))
        << engine.lastError();
    const web::PageSession page = engine.openPage({}, bound);
    ASSERT_TRUE(page.error.empty()) << page.error;
    web::BrowserEngine& pipe = engine.engine();
    ASSERT_TRUE(pipe.call("Page.enable", "{}", page.sessionId, bound).ok);

    // The string value of `expression` in the page's main frame ("" when there is none).
    const auto evaluate = [&](const std::string& expression) -> std::string {
        std::string params = web::jsonObject({{"expression", expression}});
        params.insert(params.size() - 1, R"(,"returnByValue":true)");
        const web::CommandResult answer = pipe.call("Runtime.evaluate", params, page.sessionId, bound);
        rapidjson::Document result;
        result.Parse(answer.result.c_str(), answer.result.size());
        if (!answer.ok || result.HasParseError() || !result.IsObject() || !result.HasMember("result")) return {};
        const rapidjson::Value& value = result["result"];
        return value.IsObject() && value.HasMember("value") && value["value"].IsString() ? value["value"].GetString()
                                                                                         : "";
    };
    const auto load = [&](const std::string& path) {
        const web::CommandResult navigated =
            pipe.call("Page.navigate", web::jsonObject({{"url", server.url() + path.substr(1)}}), page.sessionId, bound);
        ASSERT_TRUE(navigated.ok) << navigated.error;
        ASSERT_TRUE(cuevora::test::esperarQue(
            [&] { return evaluate("location.pathname + ' ' + document.readyState") == path + " complete"; }, bound))
            << path;
    };

    pagebridge::BridgeFacts facts;
    facts.softwareVersion = "1.10.4";
    facts.webServerHost = "web.example.test";
    const std::string script = pagebridge::pageScript(facts, R"({"hello":"Hello"})");
    const std::string bridged = std::string("{") + kBridgeOrder + "," + kBridgeValues;

    // Contexts made without the bridge get it, also over the page's own stand-ins (which keep
    // their places among the names); a second evaluation leaves the dictionary object the first
    // one made, which the page marked, alone.
    const struct {
        const char* path;
        std::string order;
    } made[] = {
        {"/plain.html", kBridgeOrder},
        {"/stubs.html", R"("order":["appBrowser","changeLanguage_hnd","softwareVersion","useWebNavBar",)"
                        R"("gamingPlatform","appWebServer","dictionary","appActionF"])"},
    };
    for (const auto& context : made) {
        SCOPED_TRACE(context.path);
        ASSERT_NO_FATAL_FAILURE(load(context.path));
        ASSERT_EQ(evaluate(kBridgeState).find(kBridgeValues), std::string::npos) << evaluate(kBridgeState);
        evaluate(web::bridgeForContext(script) + "\n''");
        const std::string given = "{" + context.order + "," + kBridgeValues;
        EXPECT_EQ(evaluate(kBridgeState), given + R"(,"seen":"undefined"})");
        evaluate("dictionary.mark = 'kept'; ''");
        evaluate(web::bridgeForContext(script) + "\n''");
        EXPECT_EQ(evaluate(kBridgeState), given + R"(,"mark":"kept","seen":"undefined"})");
    }

    // A context whose new-document script ran before the page keeps what it has.
    ASSERT_TRUE(pipe.call("Page.addScriptToEvaluateOnNewDocument", web::jsonObject({{"source", script}}),
                          page.sessionId, bound)
                    .ok);
    ASSERT_NO_FATAL_FAILURE(load("/plain.html"));
    EXPECT_EQ(evaluate(kBridgeState), bridged + R"(,"seen":"boolean"})");
    evaluate("dictionary.mark = 'kept'; ''");
    evaluate(web::bridgeForContext(script) + "\n''");
    EXPECT_EQ(evaluate(kBridgeState), bridged + R"(,"mark":"kept","seen":"boolean"})");
    engine.stop();
}

}  // namespace
