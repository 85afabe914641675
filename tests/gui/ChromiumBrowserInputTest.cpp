// The player's mouse and keys on a real page (Debian's chromium, a fresh profile, the page served
// on 127.0.0.1): clicks and double clicks, typed text, the wheel, the zoom and F5 as the window
// hands them to the browser; the page's alert answered in the game's box, and the platform login.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>
#include <string>
#include <thread>

#include "gui/ChromiumBrowser.h"
#include "gui/GUIMessageBox.h"
#include "gui/PlatformTicketSource.h"
#include "gui/WebBrowser.h"
#include "platform/WindowMessages.h"
#include "support/RegistroCapturado.h"
#include "support/CloseRequests.h"
#include "support/Esperas.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "support/XDisplay.h"
#include "web/PageServer.h"

// Last: Xlib's macros (Bool, None, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using platform::MessageKind;
using platform::WindowMessage;
constexpr auto bound = cuevora::test::plazoNavegador;

// Counts clicks, double clicks and loads (across reloads) of a box in its top-left corner, has a
// text field under it and is tall enough to scroll.
constexpr const char* kInputPage = R"(<html><body style="margin:0">
<div id="box" style="width:200px;height:100px;background:#00f"></div>
<input id="field" style="position:absolute;left:0;top:150px;width:300px;height:30px">
<div style="height:5000px"></div>
<script>
var clicks = 0, doubleClicks = 0;
var loads = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', String(loads));
box.addEventListener('click', function () { clicks++; });
box.addEventListener('dblclick', function () { doubleClicks++; });
window.ready = true;
</script></body></html>)";

class ChromiumBrowserInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        cuevora::test::closeRequests();
        ASSERT_TRUE(manager.startCef(cache.path().string())) << "is chromium on PATH?";
        browser = std::make_shared<ChromiumBrowser>(manager.engine, server.url() + "input.html", 400, 300,
                                                    std::array<float, 3>{0.0f, 0.0f, 0.0f}, bound);
        browser->windowHeight = 300;
        manager.browsers.push_back(browser);
        ASSERT_TRUE(browser->hasBrowser()) << browser->openError();
        ASSERT_TRUE(becomes("window.ready === true && document.readyState === 'complete'", "true"));
    }

    void TearDown() override {
        browser.reset();
        while (!manager.browsers.empty() || manager.engine) {
            if (manager.closeNextBrowser()) break;
            if (!manager.browsers.empty())
                cuevora::test::esperarQue([&] { return manager.browsers.back()->getClient().isClosed(); }, bound);
        }
    }

    // The JSON text of `expression`'s value in the page ("" when it could not be read).
    std::string evaluate(const std::string& expression) {
        const web::CommandResult answer = manager.engine->engine().call(
            "Runtime.evaluate", web::jsonObject({{"expression", "JSON.stringify(" + expression + ")"}}),
            browser->sessionId(), bound);
        rapidjson::Document result;
        result.Parse(answer.result.c_str());
        if (!answer.ok || result.HasParseError() || !result.HasMember("result")) return {};
        const rapidjson::Value& value = result["result"];
        return value.HasMember("value") && value["value"].IsString() ? value["value"].GetString() : "";
    }

    // The game's own work between two looks at the page (nothing here).
    virtual void frame() {}

    // Waits until `expression` gives `expected`.
    bool becomes(const std::string& expression, const std::string& expected) {
        std::string last;
        const bool reached = cuevora::test::esperarQue([&] {
            frame();
            return (last = evaluate(expression)) == expected;
        }, bound);
        if (!reached) ADD_FAILURE() << expression << " is " << last << ", not " << expected;
        return reached;
    }

    static WindowMessage mouse(MessageKind kind, int x, int y, std::int32_t time, std::int32_t button = 0) {
        WindowMessage m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        m.time = time;
        m.key = button;
        m.buttons = kind == MessageKind::ButtonDown ? static_cast<std::uint8_t>(button) : 0;
        return m;
    }

    static WindowMessage typed(std::uint32_t character, std::uint16_t state = 0) {
        WindowMessage m;
        m.kind = MessageKind::Char;
        m.character = character;
        m.keyState = state;
        return m;
    }

    cuevora::test::TempDir cache;
    cuevora::test::PageServer server{{{"/input.html", kInputPage}}};
    WebBrowserManager manager;
    std::shared_ptr<ChromiumBrowser> browser;
};

TEST_F(ChromiumBrowserInputTest, ClicksDoubleClicksAndTypedText) {
    // Two quick presses on the box: two clicks and one double click.
    for (std::int32_t t : {1000, 1200}) {
        browser->forwardInput(mouse(MessageKind::MouseMove, 50, 50, t));
        browser->forwardInput(mouse(MessageKind::ButtonDown, 50, 50, t + 10, 1));
        browser->forwardInput(mouse(MessageKind::ButtonUp, 50, 50, t + 20, 1));
    }
    EXPECT_TRUE(becomes("[clicks, doubleClicks]", "[2,1]"));
    // A third press much later is a single click again.
    browser->forwardInput(mouse(MessageKind::ButtonDown, 50, 50, 5000, 1));
    browser->forwardInput(mouse(MessageKind::ButtonUp, 50, 50, 5010, 1));
    EXPECT_TRUE(becomes("[clicks, doubleClicks]", "[3,1]"));

    // Into the field: plain characters, one typed with AltGr, and a Backspace that takes one away.
    browser->forwardInput(mouse(MessageKind::ButtonDown, 50, 165, 9000, 1));
    browser->forwardInput(mouse(MessageKind::ButtonUp, 50, 165, 9010, 1));
    ASSERT_TRUE(becomes("document.activeElement.id", "\"field\""));
    for (std::uint32_t c : {'H', 'i', 'x'}) browser->forwardInput(typed(c));
    WindowMessage backspace;
    backspace.kind = MessageKind::KeyDown;
    backspace.key = 0x08;
    browser->forwardInput(backspace);
    browser->forwardInput(typed(0x20AC, platform::keystate::RightAlt | platform::keystate::LeftCtrl |
                                            platform::keystate::AltGr));
    EXPECT_TRUE(becomes("field.value", "\"Hi\xE2\x82\xAC\""));
}

TEST_F(ChromiumBrowserInputTest, WheelScrollsZoomScalesAndF5Reloads) {
    WindowMessage wheel = mouse(MessageKind::Wheel, 50, 50, 100);
    wheel.wheel = -3;
    browser->forwardInput(wheel);
    EXPECT_TRUE(becomes("scrollY > 0", "true"));
    // Outside the window: nothing moves.
    const std::string scrolled = evaluate("scrollY");
    wheel.overWindow = false;
    browser->forwardInput(wheel);
    wheel.overWindow = true;
    wheel.wheel = 0;
    browser->forwardInput(wheel);  // a message that turns nothing, to order the check after it
    EXPECT_EQ(evaluate("scrollY"), scrolled);

    // Four steps of the keypad's +: the page is laid out smaller and drawn larger.
    WindowMessage plus;
    plus.kind = MessageKind::KeyDown;
    plus.key = 0x6B;
    for (int i = 0; i < 4; ++i) browser->forwardInput(plus);
    EXPECT_NEAR(browser->zoomLevel(), 0.2, 1e-9);
    EXPECT_TRUE(becomes("[innerWidth, box.getBoundingClientRect().width * devicePixelRatio > 200]", "[385,true]"));

    WindowMessage f5;
    f5.kind = MessageKind::KeyDown;
    f5.key = 0x74;
    browser->forwardInput(f5);
    EXPECT_TRUE(becomes("loads", "2"));
}

TEST_F(ChromiumBrowserInputTest, ThePageContinuesOnceItsAlertIsAnswered) {
    std::vector<std::string> texts;
    std::function<void()> accept;
    browser->showDialog = [&](const std::string& text, const std::vector<MessageBoxButton>& buttons) {
        texts.push_back(text);
        accept = buttons.at(0).callback;
    };
    ASSERT_EQ(evaluate("(setTimeout(function () { alert('Hola'); window.after = 1; }, 0), 0)"), "0");
    ASSERT_TRUE(cuevora::test::esperarQue([&] {
        browser->dispatchQueuedMessages();
        return static_cast<bool>(accept);
    }, bound));
    EXPECT_EQ(texts, std::vector<std::string>{"Hola"});
    accept();
    EXPECT_TRUE(becomes("window.after", "1"));
    EXPECT_EQ(browser->dialogsAnswered(), 1);
}

// A ticket source that counts what it is asked.
struct TicketSource : PlatformTicketSource {
    int stateValue = 0;
    unsigned int elapsed = 0;
    bool fails = false;
    int requests = 0, consumed = 0;
    int state() override {
        if (fails) throw std::runtime_error("no platform");
        return stateValue;
    }
    void requestTicket(std::function<void()>) override { ++requests; }
    unsigned int elapsedMs() override { return elapsed; }
    void consumeTicket() override { ++consumed; }
};

TEST_F(ChromiumBrowserInputTest, TheLoginPollLoadsTheLoginAddressWithAReadyTicket) {
    auto source = std::make_shared<TicketSource>();
    browser->ticketSource = source;
    browser->webSiteHost = "login.cuevora.invalid";
    bool update = true;
    browser->updatePending = [&] { return update; };
    source->stateValue = 1;
    source->ticket = "T0K+1";
    // An update is pending: no login, the ticket stays.
    for (int frame = 0; frame < 3; ++frame) browser->dispatchQueuedMessages();
    EXPECT_EQ(source->consumed, 0);
    update = false;
    browser->dispatchQueuedMessages();
    EXPECT_EQ(source->consumed, 1);
    EXPECT_EQ(browser->loginRetries(), 0);
    // The page went to the address (its load fails: no such host).
    EXPECT_TRUE(becomes(
        "location.href.indexOf('chrome-error') === 0", "true"));
    const web::CommandResult history =
        manager.engine->engine().call("Page.getNavigationHistory", "{}", browser->sessionId(), bound);
    ASSERT_TRUE(history.ok) << history.error;
    EXPECT_NE(history.result.find("https://login.cuevora.invalid/index.php?r=site/login&steam=1&authTicket=T0K+1"),
              std::string::npos)
        << history.result;

    // Waiting too long asks again; after more than 10 such retries the poll ends, logged.
    source->stateValue = 0;
    source->elapsed = 8001;
    cuevora::test::RegistroCapturado registro;
    for (int frame = 0; frame < 20; ++frame) browser->dispatchQueuedMessages();
    const std::string log = registro.texto();
    EXPECT_EQ(source->requests, 11);
    EXPECT_EQ(browser->ticketSource, nullptr);
    EXPECT_EQ(browser->loginRetries(), 0);
    EXPECT_NE(log.find("Unable to loggin in Steam."), std::string::npos) << log;

    // A failed request asks again at once; a source that throws ends the poll, not the frame.
    auto failing = std::make_shared<TicketSource>();
    failing->stateValue = 2;
    browser->ticketSource = failing;
    browser->dispatchQueuedMessages();
    browser->dispatchQueuedMessages();
    EXPECT_EQ(failing->requests, 2);
    EXPECT_EQ(browser->loginRetries(), 2);
    failing->fails = true;
    registro.vaciar();
    EXPECT_NO_THROW(browser->dispatchQueuedMessages());
    EXPECT_EQ(browser->ticketSource, nullptr);
}

// The same page in an SDL2 window under the test display, the pointer and keys driven with XTest
// and the window's messages taken as the main loop takes them.
class ChromiumBrowserXvfbTest : public ChromiumBrowserInputTest {
protected:
    void SetUp() override {
        cuevora::test::ensureXDisplay();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        window_ = SDL_CreateWindow("browser input", 100, 100, 400, 300, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        ASSERT_TRUE(cuevora::test::esperarQue([&] {
            pump();
            return SDL_GetKeyboardFocus() == window_;
        })) << "the test window never got the focus";
        SDL_GetWindowPosition(window_, &wx_, &wy_);
        SDL_StartTextInput();

        ChromiumBrowserInputTest::SetUp();
    }

    void TearDown() override {
        ChromiumBrowserInputTest::TearDown();
        if (window_) SDL_DestroyWindow(window_);
        if (x_) XCloseDisplay(x_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The main loop's share: every waiting window message to the page.
    void pump() {
        SDL_PumpEvents();
        platform::WindowMessage m;
        while (platform::pollWindowMessage(m))
            if (browser) browser->forwardInput(m);
    }
    void sync() {
        XSync(x_, False);
        std::this_thread::sleep_for(30ms);
        pump();
    }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(x_, -1, wx_ + x, wy_ + y, CurrentTime);
        sync();
    }
    void button(unsigned int which) {
        XTestFakeButtonEvent(x_, which, True, CurrentTime);
        XTestFakeButtonEvent(x_, which, False, CurrentTime);
    }
    void key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(x_, symbol);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
    }

    void frame() override { pump(); }

    Display* x_ = nullptr;
    SDL_Window* window_ = nullptr;
    int wx_ = 0, wy_ = 0;
};

TEST_F(ChromiumBrowserXvfbTest, ClicksTypingAndTheWheelReachThePage) {
    moveTo(50, 50);
    // Two presses in quick succession, taken by one pump: a double click.
    button(1);
    button(1);
    sync();
    EXPECT_TRUE(becomes("[clicks, doubleClicks]", "[2,1]"));

    moveTo(50, 165);
    button(1);
    sync();
    ASSERT_TRUE(becomes("document.activeElement.id", "\"field\""));
    for (KeySym symbol : {XK_h, XK_i, XK_x, XK_BackSpace}) key(symbol);
    sync();
    EXPECT_TRUE(becomes("field.value", "\"hi\""));

    // The wheel turned towards the user scrolls the page down.
    moveTo(50, 50);
    button(5);
    sync();
    EXPECT_TRUE(becomes("scrollY > 0", "true"));
}

}  // namespace
