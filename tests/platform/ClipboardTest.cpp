#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "platform/VideoSystem.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>

#include <string>

TEST(Clipboard, TextRoundTripsThroughTheDisplaysClipboard) {
    cuevora::test::ensureXDisplay();
    const std::string text = "break \xE2\x80\x94 9-ball, r\xC3\xA9sum\xC3\xA9";
    ASSERT_TRUE(platform::writeClipboardText(text));
    std::string back = "unchanged";
    ASSERT_TRUE(platform::readClipboardText(back));
    EXPECT_EQ(back, text);

    ASSERT_TRUE(platform::writeClipboardText("second"));
    ASSERT_TRUE(platform::readClipboardText(back));
    EXPECT_EQ(back, "second");
    platform::stopVideoSystem();
}

TEST(MessageBox, AnInstalledHookAnswersInPlaceOfTheBox) {
    platform::MessageBoxRequest seen;
    platform::MessageBoxHook previous = platform::setMessageBoxHook([&](const platform::MessageBoxRequest& r) {
        seen = r;
        return platform::MessageBoxAnswer::Yes;
    });
    EXPECT_EQ(platform::showMessageBox({"Video mode not supported", "Use windowed mode instead?",
                                        platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Warning}),
              platform::MessageBoxAnswer::Yes);
    EXPECT_EQ(seen.caption, "Video mode not supported");
    EXPECT_EQ(seen.buttons, platform::MessageBoxButtons::YesNo);
    platform::setMessageBoxHook(previous);
}
