// A page's dialogs in the game's message box and the platform login poll, on a browser whose
// page events are handed in by the test (no browser process): the box's texts and buttons, one
// dialog at a time, each answered once, and a poll that does nothing without its page.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UiLanguage.h"
#include "gui/ChromiumBrowser.h"
#include "gui/GUIMessageBox.h"
#include "gui/PlatformTicketSource.h"
#include "support/TestSupport.h"
#include "web/BrowserEngine.h"
#include "web/Chromium.h"

namespace {

using namespace std::chrono_literals;

// The message box's stand-in: what it was asked to show.
struct BoxDouble {
    struct Shown {
        std::string text;
        std::vector<MessageBoxButton> buttons;
    };
    std::vector<Shown> shown;
    std::vector<std::string> captions(std::size_t at) const {
        std::vector<std::string> out;
        for (const MessageBoxButton& button : shown.at(at).buttons) out.push_back(button.caption);
        return out;
    }
};

web::BrowserEvent dialogOpening(const std::string& type, const std::string& message) {
    return {"Page.javascriptDialogOpening",
            web::jsonObject({{"url", "http://127.0.0.1/"}, {"message", message}, {"type", type},
                             {"defaultPrompt", "x"}}),
            "session"};
}

class ChromiumBrowserDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dictionary.write("ui.lng", R"({"1": "Aceptar", "256": "S\u00ed", "257": "No", "1000": "\u00bfSalir de la p\u00e1gina?"})");
        uiDictionary.loadFile((dictionary.path() / "ui.lng").wstring());
        browser.showDialog = [this](const std::string& text, const std::vector<MessageBoxButton>& buttons) {
            box.shown.push_back({text, buttons});
        };
    }

    cuevora::test::TempDir dictionary;
    // No browser process: the page's events come from the test.
    ChromiumBrowser browser{nullptr, "about:blank", 1000ms};
    BoxDouble box;
};

TEST_F(ChromiumBrowserDialogTest, EachKindShowsItsTextsAndButtonsAndIsAnsweredOnce) {
    struct Case {
        const char* type;
        std::string text;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {"alert", "Hola", {"Aceptar"}},
        {"prompt", "Hola", {"Aceptar"}},
        {"confirm", "Hola", {"S\xC3\xAD", "No"}},
        {"beforeunload", "\xC2\xBFSalir de la p\xC3\xA1gina?", {"S\xC3\xAD", "No"}},
    };
    int answered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        browser.handlePageEvent(dialogOpening(c.type, "Hola"));
        EXPECT_EQ(box.shown.size(), static_cast<std::size_t>(answered)) << "shown on the next dispatch only";
        browser.dispatchQueuedMessages();
        ASSERT_EQ(box.shown.size(), static_cast<std::size_t>(answered + 1));
        EXPECT_EQ(box.shown.back().text, c.text);
        EXPECT_EQ(box.captions(answered), c.captions);
        // Pressed twice (the box's own press, then a stray one): answered once.
        const auto press = box.shown.back().buttons.back().callback;
        press();
        press();
        box.shown.back().buttons.front().callback();
        EXPECT_EQ(browser.dialogsAnswered(), ++answered);
    }
}

TEST_F(ChromiumBrowserDialogTest, ASecondDialogWaitsUntilTheFirstIsAnswered) {
    // A page that opens dialogs in a loop: one box at a time, in order.
    for (const char* text : {"uno", "dos", "tres"}) browser.handlePageEvent(dialogOpening("alert", text));
    browser.dispatchQueuedMessages();
    browser.dispatchQueuedMessages();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "uno");
    box.shown[0].buttons[0].callback();
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "dos");
    browser.handlePageEvent(dialogOpening("confirm", "cuatro"));
    browser.dispatchQueuedMessages();
    EXPECT_EQ(box.shown.size(), 2u);
    box.shown[1].buttons[0].callback();
    box.shown[2].buttons[0].callback();
    ASSERT_EQ(box.shown.size(), 4u);
    EXPECT_EQ(box.shown[3].text, "cuatro");
    box.shown[3].buttons[1].callback();
    EXPECT_EQ(browser.dialogsAnswered(), 4);
}

TEST_F(ChromiumBrowserDialogTest, AButtonPressedAfterItsBrowserWentAwayDoesNothing) {
    std::function<void()> press;
    {
        ChromiumBrowser gone{nullptr, "about:blank", 1000ms};
        gone.showDialog = [&](const std::string&, const std::vector<MessageBoxButton>& buttons) {
            press = buttons.front().callback;
        };
        gone.handlePageEvent(dialogOpening("alert", "adi\xC3\xB3s"));
        gone.dispatchQueuedMessages();
    }
    ASSERT_TRUE(press);
    press();
}

// A ticket source that counts what it is asked.
struct FakeTicketSource : PlatformTicketSource {
    int stateValue = 0;
    unsigned int elapsed = 0;
    int states = 0, requests = 0, consumed = 0;
    int state() override {
        ++states;
        return stateValue;
    }
    void requestTicket(std::function<void()>) override { ++requests; }
    unsigned int elapsedMs() override { return elapsed; }
    void consumeTicket() override { ++consumed; }
};

TEST_F(ChromiumBrowserDialogTest, TheLoginPollDoesNothingWithoutASourceOrWithoutAPage) {
    for (int frame = 0; frame < 5; ++frame) browser.dispatchQueuedMessages();
    auto source = std::make_shared<FakeTicketSource>();
    source->stateValue = 1;
    browser.ticketSource = source;
    for (int frame = 0; frame < 5; ++frame) browser.dispatchQueuedMessages();
    EXPECT_EQ(source->states, 0);
    EXPECT_EQ(source->consumed, 0);
}

}  // namespace
