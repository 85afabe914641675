// The embedded browser on the real Chromium (Debian's chromium on PATH, a fresh profile folder
// per test, pages served by the test on 127.0.0.1): the page's screencast frames in the view,
// drawn and read back; page calls of the binding dispatched to the game's handlers; the page's
// cursor; a drop-down list opened by a click; pop-ups whose end does not close the game; the page
// bridge from the built helper program (the game's facts, the web texts, the page's functions and
// a language change asked for by the page), and the bridge without texts when the helper fails.
#include <GL/glew.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/BrowserView.h"
#include "gui/ChromiumBrowser.h"
#include "gui/WebBrowser.h"
#include "platform/WindowMessages.h"
#include "support/RegistroCapturado.h"
#include "support/CloseRequests.h"
#include "support/EntornoUsuario.h"
#include "support/Esperas.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "web/PageServer.h"
#include "web/PageBridgeHelper.h"

#include <sys/stat.h>

namespace {

using cuevora::test::closeRequests;
using namespace std::chrono_literals;
constexpr auto bound = cuevora::test::plazoNavegador;

const char* const kRedSquare = R"(<!doctype html><html><body style="margin:0;background:transparent">
<div style="position:absolute;left:8px;top:8px;width:24px;height:16px;background:#ff0000"></div>
</body></html>)";

const char* const kPointer = R"(<!doctype html><html><body style="margin:0;height:100vh;cursor:pointer">
<p>pointer</p></body></html>)";

const char* const kSelect = R"(<!doctype html><html><body style="margin:0;background:#ffffff">
<select id="s" style="position:absolute;left:4px;top:4px;width:120px;height:24px">
<option>Alpha</option><option>Bravo</option><option>Charlie</option><option>Delta</option>
<option>Echo</option><option>Foxtrot</option></select>
<script>document.getElementById('s').addEventListener('change', function (event) {
  window.cuevoraBridge(JSON.stringify({name: 'picked', args: [event.target.value]}));
});</script></body></html>)";

class ChromiumPageTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {160, 120}; }
    void SetUp() override {
        GlTest::SetUp();
        folder = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::contentDir() / "bin");
        closeRequests();
        ASSERT_TRUE(manager.startCef(cache.path().string())) << "is chromium on PATH?";
    }
    void TearDown() override {
        for (int step = 0; step < 20 && !manager.closeNextBrowser(); ++step)
            cuevora::test::esperarQue([&] { return manager.browsers.empty() || manager.browsers.back()->getClient().isClosed(); }, bound);
        if (manager.engine) manager.engine->stop();
        closeRequests();
        folder.reset();
        GlTest::TearDown();
    }

    std::shared_ptr<ChromiumBrowser> open(const std::string& url, int width = 160, int height = 120) {
        auto browser = std::make_shared<ChromiumBrowser>(manager.engine, url, width, height,
                                                         std::array<float, 3>{0.0f, 0.0f, 0.0f}, bound);
        manager.browsers.push_back(browser);
        return browser;
    }

    // The value of `expression` (which gives a string) in the page's main frame; empty when it
    // could not be evaluated or is not a string.
    std::string evaluate(ChromiumBrowser& browser, const std::string& expression) {
        const web::CommandResult answer = manager.engine->engine().call(
            "Runtime.evaluate", R"({"returnByValue":true,"expression":)" + web::jsonObject({{"e", expression}}).substr(5),
            browser.sessionId(), bound);
        if (!answer.ok) return {};
        rapidjson::Document result;
        result.Parse(answer.result.c_str());
        if (result.HasParseError() || !result.IsObject() || !result.HasMember("result")) return {};
        const rapidjson::Value& value = result["result"];
        if (!value.IsObject() || !value.HasMember("value") || !value["value"].IsString()) return {};
        return value["value"].GetString();
    }
    // Waits until `expression` gives `expected` in the page's main frame.
    bool evaluatesTo(ChromiumBrowser& browser, const std::string& expression, const std::string& expected) {
        std::string last;
        const bool done = cuevora::test::esperarQue([&] { return (last = evaluate(browser, expression)) == expected; }, bound);
        EXPECT_TRUE(done) << expression << " gave " << last;
        return done;
    }
    // Dispatches the page's messages until `done` holds.
    bool dispatchUntil(ChromiumBrowser& browser, const std::function<bool()>& done) {
        return cuevora::test::esperarQue(
            [&] {
                browser.dispatchQueuedMessages();
                return done();
            },
            bound);
    }

    // Draws frames over opaque blue until `done` holds (or the bound passes).
    bool drawUntil(ChromiumBrowser& browser, const std::function<bool()>& done) {
        return cuevora::test::esperarQue(
            [&] {
                gl->bindTarget();
                glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                browser.draw();
                return done();
            },
            bound);
    }

    cuevora::test::TempDir cache;
    WebBrowserManager manager;
    std::unique_ptr<cuevora::test::WorkFolderScope> folder;
};

TEST_F(ChromiumPageTest, ARedSquareOnATransparentPageArrivesOpaqueOnATransparentBody) {
    cuevora::test::PageServer server(std::map<std::string, std::string>{{"/square.html", kRedSquare}});
    auto browser = open(server.url() + "square.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    BrowserView& view = browser->view();
    // Read from the top left: B, G, R, A. The page may start on an opaque white frame (whose red
    // is 255 too), so the wait is for the whole square's colour over the transparent body.
    constexpr std::array<std::uint8_t, 4> red{0, 0, 255, 255};
    const auto shown = [&](const std::string& what) {
        std::ostringstream out;
        const auto square = view.pixelAt(16, 12), body = view.pixelAt(100, 80);
        out << what << ": square " << int(square[0]) << ',' << int(square[1]) << ',' << int(square[2]) << ','
            << int(square[3]) << ", body alpha " << int(body[3]) << ", texture " << view.textureSize()[0] << 'x'
            << view.textureSize()[1] << ", frames accepted " << browser->framesAccepted() << ", dropped "
            << browser->framesDropped();
        return out.str();
    };
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return view.pixelAt(16, 12) == red && view.pixelAt(100, 80)[3] == 0; },
                                          bound))
        << shown("the square over a transparent body");
    ASSERT_EQ(view.pixelAt(16, 12), red) << shown("the square");
    EXPECT_EQ(view.textureSize(), (std::array<int, 2>{160, 120}));
    // Drawn over the game: the square's pixels from the lower left, the body shows the blue.
    ASSERT_TRUE(drawUntil(*browser, [&] { return gl->pixel(16, 120 - 1 - 12) == cuevora::test::Rgba8{255, 0, 0, 255}; }));
    EXPECT_EQ(gl->pixel(100, 20), (cuevora::test::Rgba8{0, 0, 255, 255}));
    // A smaller view: the page is painted at the new size and the texture follows.
    browser->resize(120, 90);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return view.textureSize() == std::array<int, 2>{120, 90}; }, bound))
        << shown("after the resize");
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return view.pixelAt(16, 12) == red; }, bound))
        << shown("after the resize");
}

TEST_F(ChromiumPageTest, APageCallOfTheBindingReachesItsHandlerAtTheNextDispatch) {
    cuevora::test::PageServer server;
    auto browser = open(server.url());
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    browser->addMessageHandler("launchGame", [&](const std::vector<std::string>& arguments) {
        calls.insert(calls.end(), arguments.begin(), arguments.end());
        threads.push_back(std::this_thread::get_id());
    });
    // As the page bridge's appActionF reports; "unknown" has no handler and is refused.
    const std::string call = R"(window.cuevoraBridge(JSON.stringify({name: 'unknown', args: []}));
        window.cuevoraBridge(JSON.stringify({name: 'launchGame', args: ['ticket', 'é']}));)";
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->isReady(); }, bound));
    // The page may still be loading when first asked: the call is repeated until it lands.
    ASSERT_TRUE(cuevora::test::esperarQue(
        [&] {
            if (calls.empty()) browser->executeJavaScript(call);
            std::this_thread::sleep_for(50ms);
            browser->dispatchQueuedMessages();
            return !calls.empty();
        },
        bound));
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "ticket");
    EXPECT_EQ(calls[1], "\xc3\xa9");
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ChromiumPageTest, ThePagesCursorReachesTheGameOnTheGraphicsThread) {
    cuevora::test::PageServer server(std::map<std::string, std::string>{{"/pointer.html", kPointer}});
    auto browser = open(server.url() + "pointer.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    std::vector<std::string> images;
    browser->setCursorImage = [&](const std::string& image) { images.push_back(image); };
    // Over the page's own document, not the blank one it starts on.
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->mainFrameLoads() >= 1; }, bound));
    ASSERT_TRUE(drawUntil(*browser, [&] { return browser->framesAccepted() > 0; }));
    // The mouse moves over the page (as the input forwarding sends it).
    ASSERT_TRUE(cuevora::test::esperarQue(
        [&] {
            for (int x : {40, 41})
                manager.engine->engine().post(
                    "Input.dispatchMouseEvent",
                    R"({"type":"mouseMoved","x":)" + std::to_string(x) + R"(,"y":50,"button":"none"})",
                    browser->sessionId());
            std::this_thread::sleep_for(50ms);
            browser->dispatchQueuedMessages();
            return !images.empty();
        },
        bound));
    EXPECT_EQ(images.front(), "MouseHand");
}

}  // namespace

namespace {

// Pixels of the view's rectangle (from the top left) that are not white.
int marked(BrowserView& view, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto p = view.pixelAt(x, y);
            count += p[0] < 200 || p[1] < 200 || p[2] < 200;
        }
    return count;
}

TEST_F(ChromiumPageTest, ADropDownListOpenedByAClickShowsItsOptionsInTheFrames) {
    cuevora::test::PageServer server(std::map<std::string, std::string>{{"/select.html", kSelect}});
    auto browser = open(server.url() + "select.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    BrowserView& view = browser->view();
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return view.pixelAt(150, 110)[3] == 255 && marked(view, 4, 4, 124, 28) > 0; }, bound));
    EXPECT_EQ(marked(view, 4, 32, 124, 116), 0);
    web::BrowserEngine& engine = manager.engine->engine();
    const auto evaluate = [&](const char* code) {
        const web::CommandResult answer =
            engine.call("Runtime.evaluate", web::jsonObject({{"expression", code}}), browser->sessionId(), bound);
        return answer.ok ? answer.result : answer.error;
    };
    // The page has loaded and handles input before it is clicked.
    ASSERT_TRUE(cuevora::test::esperarQue(
        [&] { return evaluate("document.readyState").find("complete") != std::string::npos; }, bound));
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        const web::CommandResult pressed = engine.call(
            "Input.dispatchMouseEvent",
            std::string(R"({"type":")") + type + R"(","x":60,"y":16,"button":"left","clickCount":1})",
            browser->sessionId(), bound);
        ASSERT_TRUE(pressed.ok) << pressed.error;
    }
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return marked(view, 4, 32, 124, 116) > 50; }, bound))
        << "marked below the list: " << marked(view, 4, 32, 124, 116) << ", frames " << browser->framesAccepted()
        << ", lists in the page: " << evaluate("document.querySelectorAll('[role=listbox]').length");
    // Choosing the third option sets the select and reports its change; the list goes.
    std::vector<std::string> picked;
    browser->addMessageHandler("picked", [&](const std::vector<std::string>& arguments) {
        picked.insert(picked.end(), arguments.begin(), arguments.end());
    });
    const web::CommandResult where = manager.engine->engine().call(
        "Runtime.evaluate",
        web::jsonObject({{"expression", "String(Math.round(document.querySelector('[role=listbox]')"
                                        ".children[2].getBoundingClientRect().top + 4))"}}),
        browser->sessionId(), bound);
    ASSERT_TRUE(where.ok) << where.error;
    rapidjson::Document answer;
    answer.Parse(where.result.c_str());
    const bool text = answer.IsObject() && answer.HasMember("result") && answer["result"].IsObject() &&
                      answer["result"].HasMember("value") && answer["result"]["value"].IsString();
    const std::string third = text ? answer["result"]["value"].GetString() : "";
    ASSERT_FALSE(third.empty()) << where.result;
    for (const char* type : {"mousePressed", "mouseReleased"})
        manager.engine->engine().post("Input.dispatchMouseEvent",
                                      std::string(R"({"type":")") + type + R"(","x":30,"y":)" + third +
                                          R"(,"button":"left","clickCount":1})",
                                      browser->sessionId());
    EXPECT_TRUE(cuevora::test::esperarQue(
        [&] {
            browser->dispatchQueuedMessages();
            return !picked.empty();
        },
        bound));
    EXPECT_EQ(picked, (std::vector<std::string>{"Charlie"}));
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return marked(view, 4, 32, 124, 116) == 0; }, bound));
}

}  // namespace

namespace {

// The page targets that `opener` opened.
int popupsOf(web::BrowserEngine& engine, const std::string& opener) {
    const web::CommandResult targets = engine.call("Target.getTargets", "{}", {}, bound);
    rapidjson::Document answer;
    answer.Parse(targets.result.c_str());
    if (!targets.ok || !answer.IsObject() || !answer.HasMember("targetInfos")) return -1;
    int popups = 0;
    for (const auto& info : answer["targetInfos"].GetArray())
        popups += info.HasMember("openerId") && info["openerId"].IsString() && info["openerId"].GetString() == opener;
    return popups;
}

TEST_F(ChromiumPageTest, ClosingAPopupNeverClosesTheGameClosingTheMainPageAsksOnce) {
    cuevora::test::PageServer server;
    auto browser = open(server.url());
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    // The page is opened from its own document, not from the blank one it starts on.
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->mainFrameLoads() >= 1; }, bound));
    web::BrowserEngine& engine = manager.engine->engine();
    const auto evaluate = [&](const char* code) {
        return engine.call("Runtime.evaluate",
                           std::string(R"({"userGesture":true,"expression":)") +
                               web::jsonObject({{"e", code}}).substr(5),
                           browser->sessionId(), bound);
    };
    ASSERT_TRUE(evaluate("window.popup = window.open('about:blank', 'popup', 'popup,width=80,height=60'); 1").ok);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return popupsOf(engine, browser->targetId()) == 1; }, bound));
    ASSERT_TRUE(evaluate("window.popup.close(); 1").ok);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return popupsOf(engine, browser->targetId()) == 0; }, bound));
    // A moment for any report of the popup's end to come through.
    EXPECT_TRUE(evaluate("1").ok);
    EXPECT_FALSE(browser->isClosed());
    EXPECT_TRUE(browser->isReady());
    EXPECT_EQ(closeRequests(), 0);

    browser->closeBrowser();
    for (int ask = 0; ask < 3 && !cuevora::test::esperarQue([&] { return browser->isClosed(); }, bound); ++ask)
        browser->closeBrowser();
    ASSERT_TRUE(browser->isClosed());
    EXPECT_EQ(closeRequests(), 1);
    browser->closeBrowser();
    EXPECT_EQ(closeRequests(), 0);
}

TEST_F(ChromiumPageTest, BackAndForwardFollowTheHistoryAndReloadLoadsThePageAgain) {
    cuevora::test::PageServer server(std::map<std::string, std::string>{
        {"/one.html", "<html><body>one</body></html>"}, {"/two.html", "<html><body>two</body></html>"}});
    auto browser = open(server.url() + "one.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(evaluatesTo(*browser, "location.pathname", "/one.html"));
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->mainFrameLoads() >= 1; }, bound));
    // Answers of one session come in order: the history asked for at the navigation is known now.
    evaluate(*browser, "''");
    EXPECT_FALSE(browser->canGoBack()) << "the blank page the browser starts on is not the game's";
    EXPECT_FALSE(browser->canGoForward());

    browser->executeJavaScript("location.href = '/two.html';");
    ASSERT_TRUE(evaluatesTo(*browser, "location.pathname", "/two.html"));
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->canGoBack(); }, bound))
        << manager.engine->engine().call("Page.getNavigationHistory", "{}", browser->sessionId(), bound).result;
    browser->goBack();
    ASSERT_TRUE(evaluatesTo(*browser, "location.pathname", "/one.html"));
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->canGoForward(); }, bound));
    EXPECT_FALSE(browser->canGoBack());
    browser->goBack();  // nothing before the first page
    browser->goForward();
    ASSERT_TRUE(evaluatesTo(*browser, "location.pathname", "/two.html"));

    ASSERT_EQ(evaluate(*browser, "window.marker = 'set'"), "set");
    const int loads = browser->mainFrameLoads();
    browser->reloadPage();
    EXPECT_TRUE(evaluatesTo(*browser, "String(window.marker)", "undefined"));
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return browser->mainFrameLoads() > loads; }, bound));
    EXPECT_EQ(evaluate(*browser, "location.pathname"), "/two.html");
}

// The page bridge's test pages: the main page counts its "translatePage" calls and holds a frame.
const char* const kBridgePage = R"(<!doctype html><html><body>
<script>window.translated = 0; function translatePage() { window.translated++; }</script>
<iframe id="inner" src="/inner.html"></iframe></body></html>)";
const char* const kInnerPage = R"(<!doctype html><html><body>inner</body></html>)";
const char* const kLaterPage = R"(<!doctype html><html><body>later</body></html>)";

// The bridge's names on `window`, in the order in which the page gets them.
const char* const kBridgeOrder =
    "JSON.stringify(Object.keys(window).filter(function (k) { return ['appBrowser', 'softwareVersion', "
    "'useWebNavBar', 'gamingPlatform', 'appWebServer', 'dictionary', 'appActionF', "
    "'changeLanguage_hnd'].indexOf(k) >= 0; }))";
const char* const kBridgeValues =
    "JSON.stringify([appBrowser, softwareVersion, useWebNavBar, gamingPlatform, appWebServer, dictionary, "
    "typeof appActionF, typeof changeLanguage_hnd])";

class PageBridgeTest : public ChromiumPageTest {
protected:
    void SetUp() override {
        ChromiumPageTest::SetUp();
        if (HasFatalFailure()) return;
        // The web texts of a temporary installation, beside the work folder the helper runs in.
        install.write("lang/ui/web/en.lng", R"({"hello": "Hello", "play": "Play"})");
        install.write("lang/ui/web/es.lng", R"({"hello": "Hola"})");
        std::filesystem::create_directories(install.path() / "bin");
        manager.engine->pageBridge.workFolder = (install.path() / "bin").string();
        manager.engine->pageBridge.webServerHost = "web.example.test";
        // A loaded machine runs the sanitized helper slowly; only a hung one may reach this.
        manager.engine->pageBridge.bound = std::chrono::minutes(2);
    }

    cuevora::test::PageServer server{std::map<std::string, std::string>{
        {"/bridge.html", kBridgePage}, {"/inner.html", kInnerPage}, {"/later.html", kLaterPage}}};
    cuevora::test::TempDir install;
};

TEST_F(PageBridgeTest, EveryContextGetsTheBridgeInOrderAndThePagesCallsReachTheGame) {
    ASSERT_FALSE(manager.engine->pageBridge.program.empty());
    auto browser = open(server.url() + "bridge.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    EXPECT_TRUE(browser->pageBridge().fromHelper);
    ASSERT_TRUE(evaluatesTo(*browser, kBridgeOrder,
                            R"(["appBrowser","softwareVersion","useWebNavBar","gamingPlatform","appWebServer",)"
                            R"("dictionary","appActionF","changeLanguage_hnd"])"));
    EXPECT_EQ(evaluate(*browser, kBridgeValues),
              R"([true,"1.10.4",false,"","web.example.test:80/",{"hello":"Hello","play":"Play"},"function","function"])");
    // The frame's context has the bridge too, with an object of its own.
    EXPECT_TRUE(evaluatesTo(*browser, "String(document.getElementById('inner').contentWindow.dictionary.hello)", "Hello"));
    EXPECT_EQ(evaluate(*browser, "String(document.getElementById('inner').contentWindow.dictionary !== dictionary)"),
              "true");

    // appActionF sends its arguments as texts: what is not a string arrives empty.
    std::vector<std::string> arguments;
    browser->addMessageHandler("launchGame", [&](const std::vector<std::string>& given) { arguments = given; });
    EXPECT_EQ(evaluate(*browser, "String(appActionF('launchGame', 'ticket', 7, 'é'))"), "undefined");
    ASSERT_TRUE(dispatchUntil(*browser, [&] { return !arguments.empty(); }));
    EXPECT_EQ(arguments, (std::vector<std::string>{"ticket", "", "\xc3\xa9"}));
}

TEST_F(PageBridgeTest, ALanguageChangeGivesTheCallingContextTheNewTextsAndLaterPagesGetThem) {
    auto browser = open(server.url() + "bridge.html");
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    ASSERT_TRUE(evaluatesTo(*browser, "String(document.getElementById('inner').contentWindow.dictionary.hello)", "Hello"));
    ASSERT_EQ(evaluate(*browser, "window.before = dictionary; String(dictionary.hello)"), "Hello");

    // The page asks for "es_es": the helper gives the Spanish texts over the English ones.
    ASSERT_EQ(evaluate(*browser, "String(changeLanguage_hnd('es_es'))"), "undefined");
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return browser->languageChanges() == 1; }, bound));
    EXPECT_TRUE(evaluatesTo(*browser, "String(translated)", "1"));
    EXPECT_EQ(evaluate(*browser, "JSON.stringify(dictionary)"), R"({"hello":"Hola","play":"Play"})");
    EXPECT_EQ(browser->pageBridge().language, "es");
    // Objects the page held are left alone, and the frame made before keeps its own.
    EXPECT_EQ(evaluate(*browser, "String(before.hello)"), "Hello");
    EXPECT_EQ(evaluate(*browser, "String(document.getElementById('inner').contentWindow.dictionary.hello)"), "Hello");

    // A page loaded afterwards gets the new texts.
    browser->executeJavaScript("location.href = '/later.html';");
    EXPECT_TRUE(evaluatesTo(*browser, "location.pathname + ' ' + JSON.stringify(dictionary)",
                            R"(/later.html {"hello":"Hola","play":"Play"})"));
}

TEST_F(PageBridgeTest, AHelperThatPrintsGarbageLeavesAnEmptyDictionaryAndWorkingFunctions) {
    const std::filesystem::path garbage = install.write("garbage.sh", "#!/bin/sh\necho 'no bridge here'\n");
    ::chmod(garbage.c_str(), 0755);
    manager.engine->pageBridge.program = garbage.string();
    cuevora::test::RegistroCapturado registro;
    auto browser = open(server.url() + "bridge.html");
    EXPECT_NE(registro.texto().find("Page bridge helper failed"), std::string::npos);
    ASSERT_TRUE(browser->openError().empty()) << browser->openError();
    EXPECT_FALSE(browser->pageBridge().fromHelper);
    ASSERT_TRUE(evaluatesTo(*browser, kBridgeValues,
                            R"([true,"1.10.4",false,"","web.example.test:80/",{},"function","function"])"));

    std::vector<std::string> arguments;
    browser->addMessageHandler("settings", [&](const std::vector<std::string>& given) { arguments = given; });
    evaluate(*browser, "appActionF('settings', 'x'); ''");
    ASSERT_TRUE(dispatchUntil(*browser, [&] { return !arguments.empty(); }));
    EXPECT_EQ(arguments, std::vector<std::string>{"x"});

    // A language change still answers the page: an empty object and its translation.
    evaluate(*browser, "dictionary = {stale: 'yes'}; changeLanguage_hnd('es'); ''");
    EXPECT_TRUE(evaluatesTo(*browser, "String(translated)", "1"));
    EXPECT_EQ(evaluate(*browser, "JSON.stringify(dictionary)"), "{}");
}

}  // namespace
