// The web screen's navigation bar on CEGUI's OpenGL renderer under Xvfb: the bar's layout and its
// relayout after a caption changes, the buttons' style, captions, cursor and font, the bar's
// background, the page's "login", "logout" and "disableWebNav" messages, the scripts the page
// gets once ready and after each load, and what each click does with a browser that records it
// (none, inactive, without its page, live).
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ProcessGlobals.h"
#include "foundation/FontSelector.h"
#include "gui/FontTable.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWindow.h"
#include "gui/GuiPrueba.h"
#include "gui/WdgButtonFlash.h"
#include "platform/ProgramNames.h"
#include "screens/PantallaWebBrowser.h"
#include "support/RegistroCapturado.h"
#include "support/NavegadorFalso.h"

namespace {

using Screen = PantallaWebBrowser;

// A browser that keeps its page's handlers (run by `send`) and records the navigation asked of it.
class RecordingBrowser : public cuevora::test::NavegadorFalso {
public:
    // The action is noted before the handler is stored, and a repeated registration adds a second
    // entry to both lists, so a comparison of acciones also shows an action registered twice.
    void addMessageHandler(const std::string& action, WebMessageHandler handler) override {
        acciones.push_back(action);
        handlers[action].push_back(std::move(handler));
    }
    void send(const std::string& action, const std::vector<std::string>& arguments) {
        // An action that has no handler gets an empty list from the map's operator[], so sending
        // it runs nothing instead of failing.
        for (const WebMessageHandler& handler : handlers[action]) handler(arguments);
    }
    void goBack() override { asked.push_back("back"); }
    void goForward() override { asked.push_back("forward"); }
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return forward; }
    void reloadPage() override { asked.push_back("reload"); }
    // A test raises `loads` by hand to stand for a finished page load; the screen can notice it
    // only by reading the count again on a later frame.
    int mainFrameLoads() const override { return loads; }

    std::map<std::string, std::vector<WebMessageHandler>> handlers;
    std::vector<std::string> asked;
    bool back = false, forward = false;
    int loads = 0;
};

// Builds the screen with its window-system hooks replaced by lambdas that count or record their
// calls, so a test reads the effect of a click from `shown`, `started`, `homes` and `closes`. A
// test calls make() before button() or captionWidth(), since both go through `screen`.
class PantallaWebBrowserTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        // The font alias has to exist before make() builds the buttons, whose captions are
        // measured and drawn with it.
        FontSelector::instance().addAlias("khand_regular_14", "khand_regular_14", [] { return true; }, &ensureCeguiFont);
        // Captions carry dictionary numbers such as _416_, so these entries supply the words whose
        // rendered width the layout tests measure.
        cargarDiccionario("en", {{8, "Exit"}, {415, "Settings"}, {416, "Profile"}, {417, "Play offline"}});
        options = std::make_unique<GUIWindow>(nullptr, "DefaultWindow");
    }
    void TearDown() override {
        // The screen goes first because it was handed the raw pointer of `options`; both go before
        // the GUI that GuiPrueba takes down.
        screen.reset();
        options.reset();
        GuiPrueba::TearDown();
    }

    // The screen at 1280 x 720 over `browser` (none when null), with its window-system calls recorded.
    Screen& make(std::shared_ptr<RecordingBrowser> over = nullptr, ScreenSize size = {1280, 720}) {
        // The screen receives only a weak_ptr, so this member keeps the browser alive; a browser
        // created inside the call to make() would otherwise be gone as soon as the call ended.
        browser = over;
        // On a second call the new screen is built while the old one still exists, and the
        // assignment then destroys the old one, so references from an earlier make() must not be
        // used any more.
        screen = std::make_unique<Screen>(nullptr, nullptr, size, options.get(), nullptr,
                                          std::weak_ptr<WebBrowser>(std::shared_ptr<WebBrowser>(browser)));
        // The hooks are installed after construction, so they record nothing that happens inside
        // the constructor. They capture the fixture, which therefore has to outlive the screen.
        screen->mostrarNavegador = [this](bool show) { shown.push_back(show); };
        screen->irAInicio = [this] { ++homes; };
        // The path is recorded whatever the result, and `startSucceeds` is read at each call, so a
        // test can switch to a failing start after the screen is built.
        screen->startProgram = [this](const std::string& path) {
            started.push_back(path);
            return startSucceeds;
        };
        screen->closeMainWindow = [this] { ++closes; };
        return *screen;
    }
    // at() throws for a number without a button, so a wrong number ends the test with an error
    // instead of adding an empty entry to the map.
    WdgButtonFlash& button(int number) { return *screen->buttons.at(number); }
    float captionWidth(int number) { return cegui07::renderedTextExtent(button(number).button).width; }

    std::unique_ptr<GUIWindow> options;
    std::shared_ptr<RecordingBrowser> browser;
    std::unique_ptr<Screen> screen;
    std::vector<bool> shown;
    std::vector<std::string> started;
    bool startSucceeds = true;
    int homes = 0, closes = 0;
};

TEST_F(PantallaWebBrowserTest, TheBarLiesAlongTheBottomWithImageButtonsLeftAndTextButtonsFromTheRight) {
    Screen& web = make();
    ASSERT_NE(web.navBar, nullptr);
    // A UDim is a share of the parent plus pixels: 1 and -44 put the top 44 pixels above the
    // bottom edge, at 676 on a 720 high screen, and the bar keeps its place at any height.
    EXPECT_EQ(web.navBar->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(1, -44)));
    EXPECT_EQ(web.navBar->getSize(), CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(0, 44)));
    ASSERT_EQ(web.buttons.size(), 8u);
    for (int number = 0; number < 4; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(button(number).position[0], 40.0f * number);
        EXPECT_EQ(button(number).position[1], 0.0f);
        EXPECT_EQ(button(number).size[0], 40.0f);
        EXPECT_EQ(button(number).size[1], 44.0f);
    }
    // From the right edge: 7, 6, 5, 4, each as wide as its caption and 36 pixels.
    float right = 1280;
    // `right` carries the left edge of the button just checked, so any gap or overlap fails. With
    // a caption 44 wide, button 7 would be 80 wide and start at 1200, where button 6 must then
    // end.
    for (int number = 7; number >= 4; --number) {
        SCOPED_TRACE(number);
        // Without this check a font that failed to load could give captions of no width, and the
        // sums below would still agree.
        EXPECT_GT(captionWidth(number), 20.0f) << "the caption is rendered";
        EXPECT_FLOAT_EQ(button(number).size[0], captionWidth(number) + 36);
        EXPECT_EQ(button(number).size[1], 44.0f);
        EXPECT_FLOAT_EQ(button(number).position[0], right - button(number).size[0]);
        right = button(number).position[0];
    }
    // The logo: 210 wide, as high as the bar, centred; shown while the text buttons leave it room.
    ASSERT_NE(web.logo, nullptr);
    // Centred means (1280 - 210) / 2 = 535, so the logo's right edge is at 745, the limit used for
    // its visibility below.
    EXPECT_EQ(web.logo->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 535), CEGUI::UDim(0, 0)));
    EXPECT_EQ(web.logo->getSize(), CEGUI::USize(CEGUI::UDim(0, 210), CEGUI::UDim(1, 0)));
    EXPECT_EQ(web.logo->isVisible(), button(4).position[0] > 745.0f);
    EXPECT_TRUE(web.logo->isVisible()) << "four short captions leave room in 1280 pixels";

    // A narrow window: the text buttons reach the logo, which goes.
    web.resize(640, 480);
    EXPECT_FLOAT_EQ(button(7).position[0], 640 - button(7).size[0]);
    // The same sum at the new width: (640 - 210) / 2 = 215, with the right edge at 425.
    EXPECT_EQ(web.logo->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 215), CEGUI::UDim(0, 0)));
    // This line ties the visibility to the rule, and the next one fixes the outcome, so a layout
    // in which the logo never hides cannot pass.
    EXPECT_EQ(web.logo->isVisible(), button(4).position[0] > 425.0f);
    EXPECT_FALSE(web.logo->isVisible());
    EXPECT_EQ(button(3).position[0], 120.0f) << "the image buttons keep their places";
}

TEST_F(PantallaWebBrowserTest, ANewCaptionLaysTheTextButtonsOutAgain) {
    make();
    // The width is copied as a number because button(5) refers to the live button, whose size
    // changes with the next setText.
    const float before = button(5).size[0];
    // A language change gives the buttons new texts: each change lays the bar out again.
    cegui07::setText(button(5).button, Screen::caption(Screen::settings) + " and more words");
    EXPECT_FLOAT_EQ(button(5).size[0], captionWidth(5) + 36);
    EXPECT_GT(button(5).size[0], before);
    // Buttons 7 and 6 stay where they were; button 5 grows to the left from their edge, and button
    // 4 has to move by the same amount.
    EXPECT_FLOAT_EQ(button(5).position[0], 1280 - button(7).size[0] - button(6).size[0] - button(5).size[0]);
    EXPECT_FLOAT_EQ(button(4).position[0], button(5).position[0] - button(4).size[0]);
}

TEST_F(PantallaWebBrowserTest, ButtonsTakeTheBarsStyleCaptionsCursorAndFont) {
    const ButtonStyle style = Screen::navigationStyle();
    EXPECT_EQ(style.colours[ButtonStyle::normal], (ColourRGBA{0, 0, 0, 0.65f}));
    EXPECT_EQ(style.colours[ButtonStyle::hover], (ColourRGBA{1, 1, 1, 0.75f}));
    EXPECT_EQ(style.colours[ButtonStyle::pressed], (ColourRGBA{1, 1, 1, 0.95f}));
    // The components are bytes divided by 255: 226, 30 and 34 give 0.886275, 0.117647 and
    // 0.133333.
    EXPECT_EQ(style.colours[ButtonStyle::background], (ColourRGBA{0.886275f, 0.117647f, 0.133333f, 1}));
    EXPECT_EQ(style.paddingTop, 0);
    EXPECT_EQ(style.paddingRight, 0);
    EXPECT_EQ(style.paddingBottom, 4);
    EXPECT_EQ(style.paddingLeft, 0);

    EXPECT_EQ(Screen::caption(Screen::back), "[image='set:Felt9 image:WebNavBack']");
    EXPECT_EQ(Screen::caption(Screen::home), "[image='set:Felt9 image:WebNavHome']");
    // The bottom padding of 7 applies to the image alone, because the second padding tag replaces
    // it before the text; its left value of 4 separates the word from the image.
    EXPECT_EQ(Screen::caption(Screen::profile),
              "[padding='l:0 t:0 r:0 b:7'][image='set:Felt9 image:WebNavProfile'][padding='l:4 t:0 r:0 b:0']_416_");
    EXPECT_EQ(Screen::caption(Screen::exitGame),
              "[padding='l:0 t:0 r:0 b:7'][image='set:Felt9 image:WebNavExit'][padding='l:4 t:0 r:0 b:0']_8_");

    make();
    const std::string font = FontSelector::instance().getFont("khand_regular_14");
    ASSERT_EQ(font, "khand_regular_14");
    for (int number = 0; number < 8; ++number) {
        SCOPED_TRACE(number);
        CEGUI::Window* face = button(number).button;
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(button(number).style.colours, style.colours);
        // The whole style is not compared, because only the four image buttons keep the bottom
        // padding of 4; the text buttons set it to 0 and share just the colours.
        EXPECT_EQ(button(number).style.paddingBottom, number < 4 ? 4.0f : 0.0f);
        EXPECT_EQ(button(number).caption, Screen::caption(static_cast<Screen::Button>(number)));
        EXPECT_EQ(cegui07::getProperty(face, "HorzLabelFormatting"), "CentreAligned");
        // CEGUI writes one colour per corner as alpha, red, green and blue, so this is opaque
        // white, and the hover text must not differ from it.
        EXPECT_EQ(cegui07::getProperty(face, "NormalTextColour"), "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF");
        EXPECT_EQ(cegui07::getProperty(face, "HoverTextColour"), "tl:FFFFFFFF tr:FFFFFFFF bl:FFFFFFFF br:FFFFFFFF");
        EXPECT_EQ(cegui07::getMouseCursor(face), "set:Felt9 image:MouseHand");
        ASSERT_NE(face->getFont(), nullptr);
        EXPECT_EQ(face->getFont()->getName(), font);
    }
}

TEST_F(PantallaWebBrowserTest, TheBarsBackgroundIsLightGreyAlongTheBottom) {
    Screen& web = make();
    gl->bindTarget();
    // Black gives the pixels above the bar a known value, so the last check can tell that nothing
    // was painted there.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // No CEGUI rendering is requested here, so the grey read back below has to come from the
    // screen's own drawing during update().
    EXPECT_TRUE(web.update());
    glFinish();
    // 0.9 grey from the bottom edge up to 44 pixels, across the whole width; nothing above.
    for (const int x : {200, ANCHO - 1}) {
        // Rows count from the bottom. A grey of 0.9 is 229.5 of 255 and may be stored as 229 or
        // 230, hence the tolerance of 1.
        const cuevora::test::Rgba8 inside = gl->pixel(x, 2);
        EXPECT_NEAR(inside[0], 230, 1) << x;
        EXPECT_NEAR(inside[1], 230, 1) << x;
        EXPECT_NEAR(inside[2], 230, 1) << x;
        EXPECT_NEAR(gl->pixel(x, 43)[0], 230, 1) << x;
        EXPECT_EQ(gl->pixel(x, 45)[0], 0) << x;
    }
}

TEST_F(PantallaWebBrowserTest, LoginAndLogoutDriveTheProfileButtonOnTheNextFrame) {
    struct Case {
        std::vector<std::string> arguments;
        long uid;
    };
    // Leading spaces, a sign and trailing letters are accepted, while text without digits, a
    // missing argument and a number out of range all give 0. The largest 64-bit value is still in
    // range and must be kept.
    const std::vector<Case> cases = {
        {{"12345"}, 12345},   {{"  42abc"}, 42},      {{"+7"}, 7},   {{"-3"}, -3},
        {{"abc"}, 0},         {{""}, 0},              {{}, 0},       {{"99999999999999999999999"}, 0},
        {{"-99999999999999999999999"}, 0},            {{"9223372036854775807"}, 9223372036854775807L},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(::testing::PrintToString(one.arguments));
        EXPECT_EQ(Screen::loginId(one.arguments), one.uid);
    }

    Screen& web = make(std::make_shared<RecordingBrowser>());
    // No frame has run yet, so the three handlers come from the constructor; a page message that
    // arrives before the first update() already has a receiver.
    EXPECT_EQ(browser->acciones, (std::vector<std::string>{"login", "logout", "disableWebNav"}))
        << "registered at once";
    web.update();
    EXPECT_FALSE(button(Screen::profile).enabled);
    browser->send("login", {"12345"});
    // The handler stores the id at once, but the button changes only in update(), so the two are
    // checked on either side of the frame.
    EXPECT_EQ(web.uid, 12345);
    EXPECT_FALSE(button(Screen::profile).enabled) << "until the next frame";
    web.update();
    EXPECT_TRUE(button(Screen::profile).enabled);
    browser->send("logout", {});
    web.update();
    EXPECT_EQ(web.uid, 0);
    EXPECT_FALSE(button(Screen::profile).enabled);
    // Text that is not a number yields id 0, the same state as after a logout, so the profile
    // button stays disabled.
    browser->send("login", {"not a number"});
    web.update();
    EXPECT_FALSE(button(Screen::profile).enabled);

    // "disableWebNav" goes back to the page; the bar stays as it is.
    browser->guiones.clear();
    browser->send("disableWebNav", {});
    // The list was emptied just before the message, so equality shows that it runs this one script
    // and no other.
    EXPECT_EQ(browser->guiones, std::vector<std::string>{"disableWebNav();"});
    EXPECT_TRUE(web.navBar->isVisible());
    for (auto& [number, flash] : web.buttons) EXPECT_TRUE(flash->visible) << number;
}

TEST_F(PantallaWebBrowserTest, ThePageIsToldOfTheBarOnceReadyAndAfterEachLoad) {
    auto page = std::make_shared<RecordingBrowser>();
    page->conPagina = false;
    Screen& web = make(page);
    web.update();
    EXPECT_TRUE(page->guiones.empty()) << "nothing before the page exists";
    page->conPagina = true;
    web.update();
    // A second frame on the same page must add nothing; if the screen repeated its scripts each
    // frame, four would be listed here instead of two.
    web.update();
    const std::vector<std::string> told = {"enableAppNavBar();", "getLoginStatus();"};
    EXPECT_EQ(page->guiones, told);
    // Going from 0 to 1 counts as a new page that knows nothing of the bar, so both scripts are
    // sent again: 2 + 2 = 4.
    page->loads = 1;
    web.update();
    EXPECT_EQ(page->guiones.size(), 4u);
    // Back and Forward follow the page's history.
    EXPECT_FALSE(button(Screen::back).enabled);
    EXPECT_FALSE(button(Screen::forward).enabled);
    page->back = true;
    // The history is read during the frame, so a change in the browser reaches the button only
    // after another update().
    web.update();
    EXPECT_TRUE(button(Screen::back).enabled);
    page->forward = true;
    web.update();
    EXPECT_TRUE(button(Screen::forward).enabled);
}

TEST_F(PantallaWebBrowserTest, NavigationNeedsAnActiveBrowserWithItsPage) {
    // No browser: the screen builds and the navigation buttons do nothing.
    Screen& alone = make();
    alone.goBack();
    alone.goForward();
    alone.reloadPage();
    alone.askProfile();
    alone.openSettings();
    // Settings does nothing without a browser either: the screen is not hidden, and the options
    // window gets no previous window.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(options->getPrevious(), nullptr);

    auto page = std::make_shared<RecordingBrowser>();
    Screen& web = make(page);
    // Home and Settings are left out because they act through the window system's hook and the
    // options window, and are checked on their own below.
    const auto clickAll = [&] {
        web.goBack();
        web.goForward();
        web.reloadPage();
        web.askProfile();
    };
    // The two conditions are broken one at a time, first inactive with a page and then active
    // without one, so a screen that tests only one of them fails.
    page->active = false;
    clickAll();
    page->active = true;
    page->conPagina = false;
    clickAll();
    EXPECT_TRUE(page->asked.empty());
    EXPECT_TRUE(page->guiones.empty());
    page->conPagina = true;
    clickAll();
    EXPECT_EQ(page->asked, (std::vector<std::string>{"back", "forward", "reload"}));
    // Asking for the profile is not a navigation: it runs a script in the page, so it appears here
    // and not in `asked`.
    EXPECT_EQ(page->guiones, std::vector<std::string>{"getUid();"});

    // Home is the window system's; Settings hides this screen and opens the options on top of it.
    web.goHome();
    EXPECT_EQ(homes, 1);
    web.openSettings();
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_EQ(options->getPrevious(), &web);
    // Showing the screen activates the browser first; hiding only deactivates it.
    shown.clear();
    web.show(nullptr);
    web.hide();
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(PantallaWebBrowserTest, OfflineStartsTheOfflineProgramAndClosesTheClientEvenWhenItFails) {
    cuevora::test::TempDir install;
    // The folder is a global shared with other tests, so it is put back on the last line. Only
    // EXPECT checks stand in between, since a failed ASSERT would return before that line.
    const std::string savedInstall = installFolder;
    installFolder = install.path().string();
    Screen& web = make();
    web.playOffline();
    EXPECT_EQ(started, std::vector<std::string>{(install.path() / platform::programFile(platform::OFFLINE_PROGRAM)).string()});
    EXPECT_EQ(closes, 1);
    startSucceeds = false;
    // The capture begins after the successful start, so the message found below belongs to the
    // failed one.
    cuevora::test::RegistroCapturado registro;
    web.playOffline();
    EXPECT_NE(registro.texto().find("Unable to start"), std::string::npos);
    // The count rises from 1 to 2 although the program did not start: closing does not depend on
    // the result of startProgram.
    EXPECT_EQ(closes, 2);
    web.exitClient();
    EXPECT_EQ(closes, 3);
    installFolder = savedInstall;
}

}  // namespace
