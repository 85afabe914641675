// The screencast's pictures decoded into the view's layout, and the page messages read from the
// binding's payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FramePng.h"
#include "web/AppActions.h"
#include "web/ScreencastFrame.h"

namespace {

using cuevora::test::PixelRgba;

std::array<std::uint8_t, 4> bgraAt(const web::FramePixels& frame, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    return {frame.bgra[at], frame.bgra[at + 1], frame.bgra[at + 2], frame.bgra[at + 3]};
}

TEST(ScreencastFrameTest, PngFramesBecomeBlueGreenRedAlphaRowsFromTheTop) {
    // Top half opaque red, bottom half a half-transparent green, last column fully transparent.
    const std::string picture = cuevora::test::framePicture(5, 4, [](int x, int y) -> PixelRgba {
        if (x == 4) return {9, 9, 9, 0};
        return y < 2 ? PixelRgba{255, 0, 0, 255} : PixelRgba{0, 200, 0, 128};
    });
    web::FramePixels frame;
    ASSERT_TRUE(web::decodeScreencastFrame(picture, frame));
    EXPECT_EQ(frame.width, 5);
    EXPECT_EQ(frame.height, 4);
    ASSERT_EQ(frame.bgra.size(), 5u * 4 * 4);
    EXPECT_EQ(bgraAt(frame, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(bgraAt(frame, 3, 3), (std::array<std::uint8_t, 4>{0, 200, 0, 128}));
    EXPECT_EQ(bgraAt(frame, 4, 0)[3], 0);
}

TEST(ScreencastFrameTest, JpegFramesAreOpaque) {
    const std::string picture =
        cuevora::test::framePicture(16, 16, [](int, int) -> PixelRgba { return {0, 0, 255, 255}; }, FIF_JPEG);
    web::FramePixels frame;
    ASSERT_TRUE(web::decodeScreencastFrame(picture, frame));
    const auto pixel = bgraAt(frame, 8, 8);
    EXPECT_GT(pixel[0], 240);
    EXPECT_LT(pixel[2], 15);
    EXPECT_EQ(pixel[3], 255);
}

TEST(ScreencastFrameTest, TextsThatAreNoPictureAreRefusedAndLeaveTheFrame) {
    web::FramePixels frame;
    frame.width = 7;
    const std::string png = cuevora::test::encodePicture(4, 4, [](int, int) -> PixelRgba { return {1, 2, 3, 4}; });
    const std::string truncated = base64Encode(png.data(), png.size() / 2);
    const std::string bmp = cuevora::test::encodePicture(4, 4, [](int, int) -> PixelRgba { return {1, 2, 3, 4}; },
                                                         FIF_BMP);
    for (const std::string& text : {std::string(), std::string("not base64 at all"), truncated,
                                    base64Encode(bmp.data(), bmp.size())}) {
        EXPECT_FALSE(web::decodeScreencastFrame(text, frame)) << text.substr(0, 40);
        EXPECT_EQ(frame.width, 7);
    }
}

TEST(AppActionPayloadTest, OnlyANameWithAListOfTextsIsAMessage) {
    struct Case {
        const char* payload;
        bool read;
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {R"({"name":"launchGame","args":["ticket"]})", true, "launchGame", {"ticket"}},
        {R"({"name":"settings","args":[]})", true, "settings", {}},
        {R"({"name":"toggleBrowser","args":["1","x y","\u00e9"]})", true, "toggleBrowser", {"1", "x y", "\xc3\xa9"}},
        {R"({"name":"settings"})", false, "", {}},
        {R"({"args":["a"]})", false, "", {}},
        {R"({"name":7,"args":[]})", false, "", {}},
        {R"({"name":"a","args":"b"})", false, "", {}},
        {R"({"name":"a","args":["b",1]})", false, "", {}},
        {R"({"name":"a","args":[null]})", false, "", {}},
        {R"(["a",["b"]])", false, "", {}},
        {R"("settings")", false, "", {}},
        {R"({"name":"a","args":[)", false, "", {}},
        {"", false, "", {}},
    };
    for (const Case& c : cases) {
        web::AppAction action;
        EXPECT_EQ(web::parseAppAction(c.payload, action), c.read) << c.payload;
        EXPECT_EQ(action.name, c.name) << c.payload;
        EXPECT_EQ(action.arguments, c.arguments) << c.payload;
    }
}

TEST(AppActionPayloadTest, DeepOrBadlyEncodedMessagesAreRefusedWithoutRecursion) {
    // 200,000 nested arrays (a 200 KB message), alone, as an argument and as a member.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::vector<std::string> refused = {
        deep,
        std::string(200000, '['),
        R"({"name":"launchGame","args":[)" + deep + "]}",
        R"({"name":"launchGame","args":["t"],"extra":)" + deep + "}",
        std::string(200000, '{'),
        // Texts that are not UTF-8: a Latin-1 byte, a cut sequence, an overlong form, a
        // surrogate written out.
        "{\"name\":\"launchGame\",\"args\":[\"caf\xe9\"]}",
        "{\"name\":\"launchGame\",\"args\":[\"\xe2\x82\"]}",
        "{\"name\":\"la\xc0\xafunchGame\",\"args\":[]}",
        "{\"name\":\"launchGame\",\"args\":[\"\xed\xa0\x80\"]}",
        // Escapes that decode to half a surrogate pair, in a text and in a key.
        "{\"name\":\"launchGame\",\"args\":[\"\\udc00\"]}",
        "{\"name\":\"launchGame\",\"args\":[\"a\\udfffb\"]}",
        "{\"name\":\"launchGame\",\"args\":[],\"\\udc00\":1}",
    };
    for (const std::string& payload : refused) {
        web::AppAction action;
        action.name = "kept";
        EXPECT_FALSE(web::parseAppAction(payload, action)) << payload.substr(0, 60);
        EXPECT_EQ(action.name, "kept");
    }
    // A message as deep as a message is, with texts in any script, still reads.
    web::AppAction action;
    ASSERT_TRUE(web::parseAppAction(
        "{\"name\":\"changeLanguage\",\"args\":[\"\xe6\x97\xa5\xe6\x9c\xac\",\"\\u00e9\",\"\\ud83c\\udfb1\"]}", action));
    EXPECT_EQ(action.arguments,
              (std::vector<std::string>{"\xe6\x97\xa5\xe6\x9c\xac", "\xc3\xa9", "\xf0\x9f\x8e\xb1"}));
}

}  // namespace
