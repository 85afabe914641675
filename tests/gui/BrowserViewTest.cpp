// The embedded browser's view and message bridge, fed as the engine thread feeds them: frames
// handed to the view and drawn into the headless GL context (read back), page messages and
// cursor reports arriving through the binding and dispatched on the Graphics thread. The
// browser here has no running engine, as when its page could not be made.
#include <GL/glew.h>

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GuiPrueba.h"
#include "gui/BrowserView.h"
#include "gui/CeguiAdapter.h"
#include "gui/ChromiumBrowser.h"
#include "platform/WindowMessages.h"
#include "support/CloseRequests.h"
#include "support/FramePng.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"
#include "web/AppActions.h"
#include "web/BrowserEngine.h"
#include "web/ChromiumEngine.h"
#include "webhelper/PageBridgeProtocol.h"

namespace {

using cuevora::test::closeRequests;
using namespace std::chrono_literals;
using cuevora::test::PixelRgba;

// Builds a picture of one colour, four bytes a pixel in the order B, G, R, A, which is why {0, 0,
// 255, 255} is opaque red. The cast of the width makes the whole product a size_t. A 64 by 32
// picture holds 8192 bytes, half of what a 64 by 64 one needs.
std::vector<std::uint8_t> solid(int width, int height, std::array<std::uint8_t, 4> bgra) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(bgra.begin(), bgra.end(), pixels.begin() + i);
    return pixels;
}

// The binding's report of `payload` as the page's session hears it.
web::BrowserEvent bindingCall(const std::string& payload, const char* binding = pagebridge::bindingName) {
    // The payload travels as a string inside the event's own JSON, so it is parsed a second time
    // after the event. Passing another name for `binding` gives an event that differs from the
    // bridge's in nothing else.
    return {"Runtime.bindingCalled",
            web::jsonObject({{"name", binding}, {"payload", payload}}), "session"};
}

// The page bridge's report of the message `name` with `arguments`.
web::BrowserEvent action(const std::string& name, const std::vector<std::string>& arguments = {}) {
    // The writer does the quoting and escaping, so arguments may hold quotes or backslashes.
    // action("launchGame", {"ticket", "2"}) gives the payload
    // {"name":"launchGame","args":["ticket","2"]}.
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("name");
    writer.String(name.c_str());
    writer.Key("args");
    writer.StartArray();
    // Each argument goes out as a JSON string, "2" included. A payload with a bare number among
    // its arguments is refused, as the test of dropped payloads shows.
    for (const std::string& argument : arguments) writer.String(argument.c_str());
    writer.EndArray();
    writer.EndObject();
    return bindingCall(text.GetString());
}

// Gives each test a 64 by 64 target, so a view of that size covers it and pixel (x, y) of the
// target is a pixel of the view. The work folder is entered after the GL setup and left before the
// GL teardown.
class BrowserViewTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {64, 64}; }
    void SetUp() override {
        GlTest::SetUp();
        folder = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::contentDir() / "bin");
    }
    void TearDown() override {
        folder.reset();
        GlTest::TearDown();
    }
    // Clears the target to opaque blue and draws `view` at the lower-left corner.
    void drawOverBlue(BrowserView& view, float opacity) {
        // The blue is the marker for "nothing drawn here": wherever the view is transparent or
        // does not reach, a pixel reads back as (0, 0, 255, 255). The ASSERT at the end leaves
        // this helper only; the calling test goes on after a GL error, though it is marked as
        // failed.
        gl->bindTarget();
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.draw({0.0f, 0.0f, 0.0f}, opacity);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Held by pointer so that SetUp and TearDown decide how long the scope lasts, not the
    // fixture's constructor and destructor.
    std::unique_ptr<cuevora::test::WorkFolderScope> folder;
};

// The upload counter tells a texture upload from a mere redraw. A new view already counts as
// having new pixels, so its first draw uploads the transparent start picture and the count is 1
// before a frame has come; the accepted frame then raises it to 2, and further draws leave it
// there.
TEST_F(BrowserViewTest, DrawsTransparentUntilAFrameAndUploadsOncePerNewFrame) {
    BrowserView view(64, 64);
    EXPECT_TRUE(view.newPixels());
    EXPECT_EQ(view.textureSize(), (std::array<int, 2>{64, 64}));
    drawOverBlue(view, 1.0f);
    EXPECT_EQ(view.uploads(), 1);
    EXPECT_FALSE(view.newPixels());
    EXPECT_EQ(gl->pixel(32, 32), (cuevora::test::Rgba8{0, 0, 255, 255}));
    drawOverBlue(view, 1.0f);
    EXPECT_EQ(view.uploads(), 1) << "no new picture, no upload";

    // In B, G, R, A order this is opaque green, so a mix-up of red and blue would not show here;
    // the red frames of the next tests cover that.
    ASSERT_TRUE(view.acceptFrame(64, 64, solid(64, 64, {0, 255, 0, 255})));
    EXPECT_TRUE(view.newPixels());
    drawOverBlue(view, 1.0f);
    EXPECT_EQ(view.uploads(), 2);
    EXPECT_EQ(gl->pixel(32, 32), (cuevora::test::Rgba8{0, 255, 0, 255}));
    drawOverBlue(view, 1.0f);
    drawOverBlue(view, 1.0f);
    EXPECT_EQ(view.uploads(), 2);
}

TEST_F(BrowserViewTest, FramesOfAnotherSizeAreDroppedUntilTheyMatchTheView) {
    BrowserView view(32, 32);
    // This draw uses up the start picture and clears the new-pixels mark. Without it the check
    // below, that refused frames leave no new pixels, could not hold.
    drawOverBlue(view, 1.0f);
    // Changing the view size alone does not touch the texture: it still reports 32 by 32 until a
    // frame of the new size is accepted.
    view.setViewSize(64, 64);
    // Painted for the old size, or with a buffer that does not hold the picture.
    EXPECT_FALSE(view.acceptFrame(32, 32, solid(32, 32, {0, 0, 255, 255})));
    // The size given is right but the buffer is short: 64 * 32 * 4 = 8192 bytes where 64 * 64 * 4
    // = 16384 are needed. Taking it would let the upload read past the end of the buffer.
    EXPECT_FALSE(view.acceptFrame(64, 64, solid(64, 32, {0, 0, 255, 255})));
    EXPECT_FALSE(view.newPixels());
    EXPECT_EQ(view.textureSize(), (std::array<int, 2>{32, 32}));
    ASSERT_TRUE(view.acceptFrame(64, 64, solid(64, 64, {0, 0, 255, 255})));
    EXPECT_EQ(view.textureSize(), (std::array<int, 2>{64, 64}));
    drawOverBlue(view, 1.0f);
    // The corner pixel lies outside the old 32 by 32 square, so it turns red only if both the
    // drawn area and the texture have grown.
    EXPECT_EQ(gl->pixel(63, 63), (cuevora::test::Rgba8{255, 0, 0, 255})) << "the texture grew to the new size";
}

TEST_F(BrowserViewTest, BlendsThePageAtItsOpacityWithItsFirstRowAtTheTop) {
    BrowserView view(64, 64);
    // Top half opaque red, bottom half fully transparent white (B, G, R, A).
    std::vector<std::uint8_t> pixels = solid(64, 64, {255, 255, 255, 0});
    const auto red = solid(64, 32, {0, 0, 255, 255});
    // The red half is 64 * 32 * 4 = 8192 bytes, so it fills the first 32 rows of the buffer, which
    // are the upper rows of the page.
    std::copy(red.begin(), red.end(), pixels.begin());
    ASSERT_TRUE(view.acceptFrame(64, 64, std::move(pixels)));
    drawOverBlue(view, 0.5f);
    // The target counts rows from the bottom, so y = 48 is in the page's top half and y = 16 in
    // its bottom half. At opacity 0.5 red over blue gives 255 * 0.5 = 127.5 in both channels; the
    // tolerance of 3 takes in the rounding.
    const auto top = gl->pixel(32, 48);
    EXPECT_NEAR(top[0], 128, 3);
    EXPECT_NEAR(top[1], 0, 3);
    EXPECT_NEAR(top[2], 128, 3);
    // The transparent pixels are white on purpose. If their colour were added without being
    // weighted by alpha, this spot would brighten instead of staying pure blue.
    EXPECT_EQ(gl->pixel(32, 16), (cuevora::test::Rgba8{0, 0, 255, 255})) << "transparent page pixels show the game";
    drawOverBlue(view, 1.0f);
    EXPECT_EQ(gl->pixel(32, 48), (cuevora::test::Rgba8{255, 0, 0, 255}));
}

TEST_F(BrowserViewTest, ABrowserWithoutAPageDoesNothingAndDrawsATransparentView) {
    closeRequests();
    ChromiumBrowser browser(nullptr, "about:blank", 48, 40, {8.0f, 8.0f, 0.0f}, 1000ms);
    EXPECT_FALSE(browser.isReady());
    EXPECT_EQ(browser.getHost(), nullptr);
    EXPECT_TRUE(browser.isClosed());
    // With no page behind the browser, running a script, resizing and closing have nothing to
    // reach and must simply return. The resize does not show in the texture, which is still 48 by
    // 40 below.
    browser.executeJavaScript("appActionF('exit');");
    browser.resize(64, 64);
    browser.closeBrowser();
    gl->bindTarget();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    browser.draw();
    EXPECT_EQ(browser.view().uploads(), 1);
    EXPECT_EQ(browser.view().textureSize(), (std::array<int, 2>{48, 40}));
    // The view starts at (8, 8) and is 48 by 40, so it covers x from 8 to 56 and y from 8 to 48.
    // Pixel (20, 20) is inside it, and blue there means that the view was drawn but is
    // transparent.
    EXPECT_EQ(gl->pixel(20, 20), (cuevora::test::Rgba8{0, 0, 255, 255}));
    // Frames that come for a closed page are dropped (and would be acknowledged).
    const std::string picture =
        cuevora::test::framePicture(64, 64, [](int, int) -> PixelRgba { return {255, 0, 0, 255}; });
    std::string frame = web::jsonObject({{"data", picture}});
    // The number is spliced in before the closing brace, so {"data":"..."} becomes
    // {"data":"...","sessionId":1}, with the id as a bare number and not a string.
    frame.insert(frame.size() - 1, R"(,"sessionId":1)");
    browser.handlePageEvent({"Page.screencastFrame", frame, "s"});
    EXPECT_EQ(browser.framesAccepted(), 0);
    EXPECT_EQ(browser.framesDropped(), 1);
    EXPECT_EQ(closeRequests(), 0);
}

// ---- the message bridge ----------------------------------------------------------------------

class BrowserBridgeTest : public ::testing::Test {
protected:
    // Records each handler's call: its tag and arguments.
    WebMessageHandler recorder(const std::string& tag) {
        // The tag is copied into the handler, but the fixture is held by pointer, so a handler may
        // only run while the test object lives. Arguments are joined with spaces: tag "first" with
        // "ticket" and "2" is recorded as "first ticket 2".
        return [this, tag](const std::vector<std::string>& arguments) {
            calls.push_back(tag);
            for (const std::string& argument : arguments) calls.back() += " " + argument;
        };
    }
    ChromiumBrowser browser{nullptr, "about:blank", 1000ms};
    std::vector<std::string> calls;
};

TEST_F(BrowserBridgeTest, AMessageWithoutAHandlerIsForgottenEvenIfOneComesAMomentLater) {
    // The message arrives before its handler is added. Since the later dispatch finds nothing to
    // run, the look-up of handlers must happen on arrival and not at dispatch; the same message
    // sent after the adding does run.
    browser.handlePageEvent(action("replays"));
    browser.addMessageHandler("replays", recorder("replays"));
    browser.dispatchQueuedMessages();
    EXPECT_TRUE(calls.empty());
    browser.handlePageEvent(action("replays"));
    browser.dispatchQueuedMessages();
    EXPECT_EQ(calls, (std::vector<std::string>{"replays"}));
}

TEST_F(BrowserBridgeTest, HandlersRunInOrderOfAddingAndMessagesInOrderOfArrival) {
    browser.addMessageHandler("launchGame", recorder("first"));
    browser.addMessageHandler("launchGame", recorder("second"));
    browser.addMessageHandler("settings", recorder("settings"));
    // A handler that is empty. Its message arrives between two others, and dispatching has to pass
    // over it without a call and still reach the last "settings".
    browser.addMessageHandler("signedin", {});
    browser.handlePageEvent(action("settings"));
    browser.handlePageEvent(action("launchGame", {"ticket", "2"}));
    browser.handlePageEvent(action("signedin"));
    browser.handlePageEvent(action("settings"));
    EXPECT_TRUE(calls.empty()) << "nothing runs before the Graphics thread dispatches";
    browser.dispatchQueuedMessages();
    // Arrival order decides first and order of adding second: "launchGame" came once but has two
    // handlers, so it leaves two entries, side by side, between the two "settings".
    EXPECT_EQ(calls, (std::vector<std::string>{"settings", "first ticket 2", "second ticket 2", "settings"}));
    browser.dispatchQueuedMessages();
    EXPECT_EQ(calls.size(), 4u) << "each message is dispatched once";
}

TEST_F(BrowserBridgeTest, EachMessageKeepsTheUrlOfTheFrameThatSentIt) {
    browser.addMessageHandler("login", recorder("login"));
    browser.handlePageEvent({"Page.frameNavigated", R"({"frame":{"id":"main","url":"https://site.test/rooms"}})", "s"});
    browser.handlePageEvent({"Page.frameNavigated", R"({"frame":{"id":"ad","parentId":"main","url":"https://ads.test/"}})", "s"});
    browser.handlePageEvent({"Runtime.executionContextCreated", R"({"context":{"id":3,"auxData":{"frameId":"main"}}})", "s"});
    browser.handlePageEvent({"Runtime.executionContextCreated", R"({"context":{"id":4,"auxData":{"frameId":"ad"}}})", "s"});
    const auto from = [&](int context) {
        web::BrowserEvent event = action("login", {"7"});
        event.params.insert(event.params.size() - 1, R"(,"executionContextId":)" + std::to_string(context));
        return event;
    };
    browser.handlePageEvent(from(4));
    browser.handlePageEvent(from(3));
    // No context 9 was announced, so the first step fails. The message is still queued, with an
    // empty URL, and it is left to whoever handles it to judge that.
    browser.handlePageEvent(from(9));
    // The queue is read without dispatching, because the recorded calls carry only arguments and
    // not the URL.
    const std::vector<web::AppAction> queued = browser.queuedMessages();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].frameUrl, "https://ads.test/");
    EXPECT_EQ(queued[1].frameUrl, "https://site.test/rooms");
    EXPECT_EQ(queued[2].frameUrl, "") << "a context never announced";
    EXPECT_EQ(queued[1].arguments, (std::vector<std::string>{"7"}));
}

TEST_F(BrowserBridgeTest, PayloadsThatAreNoMessageAndOtherBindingsAreDropped) {
    browser.addMessageHandler("exit", recorder("exit"));
    // In turn: no argument list, an argument that is a number, an array in place of the object,
    // text that is no JSON, and JSON that breaks off. A handler for "exit" is present, so each is
    // dropped for its form and not for want of a handler.
    for (const std::string payload : {R"({"name":"exit"})", R"({"name":"exit","args":[1]})", R"(["exit",[]])",
                                      "exit", R"({"name":"exit","args":[)"})
        browser.handlePageEvent(bindingCall(payload));
    // This payload is well formed, so the binding's name alone keeps it from running.
    browser.handlePageEvent(bindingCall(R"({"name":"exit","args":[]})", "someOtherBinding"));
    browser.handlePageEvent({"Runtime.bindingCalled", "not json", "session"});
    browser.dispatchQueuedMessages();
    EXPECT_TRUE(calls.empty());
}

TEST_F(BrowserBridgeTest, MessagesComeFromTheEngineThreadAndRunOnTheDispatchingThread) {
    std::vector<std::thread::id> threads;
    browser.addMessageHandler("gohome", [&](const std::vector<std::string>&) {
        threads.push_back(std::this_thread::get_id());
    });
    std::thread engineThread([&] {
        for (int i = 0; i < 50; ++i) browser.handlePageEvent(action("gohome"));
    });
    // The join puts all fifty messages in the queue before the dispatch. The handler then runs on
    // this thread alone, so the vector of ids needs no lock. Fifty entries also show that equal
    // messages are not merged into one.
    engineThread.join();
    browser.dispatchQueuedMessages();
    ASSERT_EQ(threads.size(), 50u);
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(BrowserBridgeTest, CursorChangesWaitForTheGraphicsThreadAndComeAfterTheMessages) {
    std::vector<std::thread::id> threads;
    // Takes the place of the default cursor change and writes to the same list as the message
    // handlers, so that the order of the two can be compared.
    browser.setCursorImage = [&](const std::string& image) {
        calls.push_back("cursor " + image);
        threads.push_back(std::this_thread::get_id());
    };
    browser.addMessageHandler("reload", recorder("reload"));
    const auto report = [](const std::string& cursor) {
        return bindingCall(R"({"name":"__cursor","args":[")" + cursor + R"("]})");
    };
    std::thread engineThread([&] {
        browser.handlePageEvent(report("pointer"));
        browser.handlePageEvent(action("reload"));
        browser.handlePageEvent(report("wait"));
        browser.handlePageEvent(report("text"));
    });
    engineThread.join();
    EXPECT_TRUE(calls.empty());
    browser.dispatchQueuedMessages();
    // "pointer" arrived before "reload" yet comes after it, since cursor changes are applied once
    // the messages have run. "wait" has no image and leaves no entry, while "pointer" and "text"
    // are both applied, in order.
    EXPECT_EQ(calls, (std::vector<std::string>{"reload", "cursor MouseHand", "cursor MouseText"}));
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(BrowserCursorTest, CssCursorsMapToTheSkinsImages) {
    // An empty image means that the skin has no picture for that cursor, and the caller then
    // leaves the present one as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"default", "MouseArrow"}, {"auto", "MouseArrow"},   {"pointer", "MouseHand"}, {"text", "MouseText"},
        {"grab", "MouseGrab"},     {"grabbing", "MouseGrabbing"}, {"wait", ""},        {"crosshair", ""},
        {"", ""},
    };
    for (const auto& [css, image] : cases) EXPECT_EQ(browserCursorImage(browserCursorType(css)), image) << css;
}

// The default cursor change is the GUI's own cursor image.
class BrowserCursorGuiTest : public GuiPrueba {};

TEST_F(BrowserCursorGuiTest, APointerReportShowsTheHandAndAWaitReportLeavesIt) {
    ChromiumBrowser browser(nullptr, "about:blank", 1000ms);
    cegui07::setCurrentMouseCursor("Felt9", "MouseArrow");
    const std::string arrow = cegui07::currentMouseCursor();
    browser.handlePageEvent(bindingCall(R"({"name":"__cursor","args":["pointer"]})"));
    // Handling the event only stores the report; the GUI's cursor may change no sooner than the
    // dispatch on the thread that owns the GUI.
    EXPECT_EQ(cegui07::currentMouseCursor(), arrow);
    browser.dispatchQueuedMessages();
    const std::string hand = cegui07::currentMouseCursor();
    EXPECT_NE(hand.find("MouseHand"), std::string::npos) << hand;
    browser.handlePageEvent(bindingCall(R"({"name":"__cursor","args":["wait"]})"));
    browser.dispatchQueuedMessages();
    EXPECT_EQ(cegui07::currentMouseCursor(), hand);
}

}  // namespace
