#include "e2e/support/OfflineGameTest.h"

#include "foundation/JsonStore.h"

#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace cuevora::e2e {
namespace {

// The main menu's column for a 1280 x 720 window: buttons 40 pixels high, 4 apart, from the top
// band (16 % of the height) plus 100; Exit 200 pixels above the bottom.
constexpr int menuColumnX = 250;
constexpr int menuFirstY = 235;
constexpr int menuStep = 44;
constexpr int menuExitY = 540;

// Where the big title of a menu screen is drawn, light on the dark menu colours.
constexpr Region screenTitle{20, 15, 360, 70};
// The "VS" between the two players of the match set-up.
constexpr Region setupVersus{765, 95, 100, 55};
// The logo's red bar at the main menu's top right.
constexpr Region menuLogoBar{960, 60, 260, 18};
// The white banner of the match's introduction.
constexpr Region introBanner{300, 410, 680, 40};
// Below the cue ball, where the cue is seen to move while it is drawn back.
constexpr Region cueArea{560, 420, 160, 300};
// The butt of the cue at the bottom of the aiming view, and the help line's hint at its right.
constexpr Region cueButt{634, 650, 12, 60};
constexpr Region helpHint{1150, 700, 125, 16};

// The profile editor's edit boxes and the menu screens' bottom buttons.
constexpr int nameBoxX = 670, nameBoxY = 205, surnameBoxY = 255, nicknameBoxY = 305;
constexpr int bottomRightX = 248, bottomButtonsY = 629;

// The set-up's drop-down lists, given by their arrow buttons: their entries, 20 pixels apart,
// start 27 below the box, whose text starts 190 pixels left of the arrow.
constexpr int listEntryOffsetX = -190, listFirstOffset = 27, listStep = 20;
// The set-up's rules and opening break lists, and their entries 8 Ball and "Player 1 breaks".
constexpr int rulesListX = 753, rulesListY = 340;
constexpr int eightBallEntry = 2;
constexpr int openingBreakX = 1098, openingBreakY = 340;
constexpr int playerOneBreaksEntry = 2;

// The pause menu over the table: its big title, its Resume and Retire; the confirmation box's Yes.
constexpr Region pauseTitle{505, 105, 220, 75};
constexpr int resumeX = 555, resumeY = 419;
constexpr int retireX = 548, retireY = 304;
constexpr int yesX = 795, yesY = 403;
// The match's result: its white title band, and its Exit at the bottom right.
constexpr Region resultBanner{300, 410, 680, 40};
constexpr int resultExitX = 1175, resultExitY = 676;

// The spot of `area` whose 15 x 15 square holds most pixels that `colour` accepts.
template <class Colour>
Spot spotSeen(const ScreenShot& s, const Region& area, Colour colour) {
    constexpr int half = 7;
    Spot best;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!colour(s.pixel(x, y))) continue;
            int count = 0;
            for (int dy = -half; dy <= half; ++dy)
                for (int dx = -half; dx <= half; ++dx) count += colour(s.pixel(x + dx, y + dy));
            if (count > best.pixels) best = {x, y, count};
        }
    return best;
}

}  // namespace

Spot cueBallSeen(const ScreenShot& s, const Region& area) {
    return spotSeen(s, area, [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) > 185 && ((p >> 8) & 0xFF) > 185 && (p & 0xFF) > 185;
    });
}

Spot eightBallSeen(const ScreenShot& s, const Region& area) {
    return spotSeen(s, area, [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) < 50 && ((p >> 8) & 0xFF) < 50 && (p & 0xFF) < 50;
    });
}

bool aimingShown(const ScreenShot& s) {
    const MeanColour butt = s.mean(cueButt);
    return butt.r > 130 && butt.g > 110 && butt.r >= butt.b + 10 && s.brightPixels(helpHint, 150) > 25;
}

bool mainMenuShown(const ScreenShot& s) {
    const MeanColour bar = s.mean(menuLogoBar);
    return bar.r > 140 && bar.g < 90 && bar.b < 90;
}

bool titledScreenShown(const ScreenShot& s) { return s.brightPixels(screenTitle) > 600 && !mainMenuShown(s); }

bool resultShown(const ScreenShot& s) {
    const MeanColour band = s.mean(resultBanner);
    return band.r > 200 && band.g > 200 && band.b > 200;
}

::testing::AssertionResult OfflineGameTest::startOffline(const fs::path& home,
                                                         const std::vector<std::pair<std::string, std::string>>& environment) {
    startProgram(OFFLINE_PROGRAM, home, {}, {}, environment);
    if (auto shown = waitForWindow("Cuevora"); !shown) return shown;
    return waitForMainMenu();
}

::testing::AssertionResult OfflineGameTest::waitForMainMenu(std::chrono::milliseconds bound) {
    return waitUntil("the main menu (its logo's red bar)", mainMenuShown, bound);
}

void OfflineGameTest::clickMainMenu(MainMenuButton button) {
    const int y = button == MainMenuButton::Exit ? menuExitY : menuFirstY + menuStep * static_cast<int>(button);
    click(menuColumnX, y);
}

::testing::AssertionResult OfflineGameTest::waitForTitledScreen(const std::string& what) {
    if (auto titled = waitUntil(what + " (its title)", titledScreenShown); !titled)
        return titled;
    return waitForStill(what + " settled", whole());
}

::testing::AssertionResult OfflineGameTest::createPlayer(const fs::path& home, const std::string& name,
                                                         const std::string& surname, const std::string& nickname) {
    for (const auto& [y, text] : {std::pair{nameBoxY, name}, {surnameBoxY, surname}, {nicknameBoxY, nickname}}) {
        click(nameBoxX, y);
        desktop().type(text);
    }
    // The names reach the boxes before Save is pressed.
    if (auto typed = waitForStill("the typed names", whole()); !typed) return typed;
    click(bottomRightX, bottomButtonsY);
    const fs::path file = ProgramUnderTest::profilesFolder(home) / (nickname + ".ply");
    return waitForCondition("the player's file " + file.string(),
                            [&] { return fs::exists(file) && fs::file_size(file) > 0; });
}

::testing::AssertionResult OfflineGameTest::openMatchSetup(const fs::path& home, bool newPlayer) {
    clickMainMenu(MainMenuButton::Play);
    if (newPlayer) {
        if (auto editor = waitForTitledScreen("the profile editor"); !editor) return editor;
        if (auto made = createPlayer(home, "Ana", "Perez", "Ace"); !made) return made;
    }
    return waitForMatchSetup();
}

::testing::AssertionResult OfflineGameTest::wholeJsonFile(const fs::path& file) {
    JsonStore documento;
    if (!documento.loadFile(file.wstring())) return ::testing::AssertionFailure() << file << " is not whole JSON";
    return ::testing::AssertionSuccess() << file << " is whole";
}

::testing::AssertionResult OfflineGameTest::waitForMatchSetup() {
    if (auto up = waitUntil("the match set-up (its VS)",
                            [](const ScreenShot& s) { return s.brightPixels(setupVersus) > 300; });
        !up)
        return up;
    return waitForStill("the match set-up settled", whole());
}

::testing::AssertionResult OfflineGameTest::chooseFromList(int x, int y, int index) {
    // The list opens under the box; its entries answer once it is drawn.
    const ScreenShot closed = shot();
    click(x, y);
    if (auto open = waitForChange("the drop-down list open", {x - 240, y + 15, 250, 200}, closed, 500); !open)
        return open;
    click(x + listEntryOffsetX, y + listFirstOffset + listStep * index);
    return waitForStill("the drop-down list closed", whole());
}

void OfflineGameTest::clickSetupNext() { click(bottomRightX, bottomButtonsY); }

::testing::AssertionResult OfflineGameTest::startEightBallMatch(const fs::path& home) {
    if (auto setup = openMatchSetup(home, true); !setup) return setup;
    if (auto rules = chooseFromList(rulesListX, rulesListY, eightBallEntry); !rules) return rules;
    if (auto breaker = chooseFromList(openingBreakX, openingBreakY, playerOneBreaksEntry); !breaker) return breaker;
    clickSetupNext();
    return waitForMatchStart();
}

::testing::AssertionResult OfflineGameTest::openPauseMenu() {
    desktop().tap("Escape");
    return waitUntil("the pause menu (its title)", [](const ScreenShot& s) { return s.brightPixels(pauseTitle) > 2000; });
}

::testing::AssertionResult OfflineGameTest::resumeMatch() {
    click(resumeX, resumeY);
    return waitForAiming();
}

::testing::AssertionResult OfflineGameTest::retireFromMatch() {
    if (auto paused = openPauseMenu(); !paused) return paused;
    click(retireX, retireY);
    const ScreenShot asked = shot();
    if (auto box = waitForChange("the confirmation box", whole(), asked, 2000); !box) return box;
    if (auto settled = waitForStill("the confirmation box settled", whole()); !settled) return settled;
    click(yesX, yesY);
    return waitUntil("the match's result (its title band)", resultShown);
}

::testing::AssertionResult OfflineGameTest::leaveResultForMainMenu() {
    // Clicks before the result has faded in go nowhere (the room behind it stays alive).
    const auto deadline = std::chrono::steady_clock::now() + screenBound;
    do {
        click(resultExitX, resultExitY);
    } while (!seenWithin(mainMenuShown, 5s) && std::chrono::steady_clock::now() < deadline);
    if (auto menu = waitForMainMenu(0ms); !menu) return menu;
    return waitForStill("the main menu settled", whole());
}

::testing::AssertionResult OfflineGameTest::waitForMatchStart(bool introduction) {
    if (introduction) {
        if (auto intro = waitUntil(
                "the match's introduction (its white banner)",
                [](const ScreenShot& s) {
                    const MeanColour banner = s.mean(introBanner);
                    return banner.r > 200 && banner.g > 200 && banner.b > 200;
                },
                loadBound);
            !intro)
            return intro;
    }
    // A click goes past the introduction once its camera tour runs (clicks before that go
    // nowhere, as a player's do); the first turn's view follows.
    const auto deadline = std::chrono::steady_clock::now() + loadBound;
    while (std::chrono::steady_clock::now() < deadline) {
        click(640, 200);
        if (seenWithin(aimingShown, 5s)) return waitForAiming();
    }
    return waitForAiming(0ms);
}

::testing::AssertionResult OfflineGameTest::waitForAiming(std::chrono::milliseconds bound) {
    if (auto up = waitUntil("the player in turn aiming (the cue behind the cue ball, the help hint)", aimingShown, bound); !up)
        return up;
    return waitForTableStill();
}

::testing::AssertionResult OfflineGameTest::aim(int direction) {
    const ScreenShot before = shot();
    const auto deadline = std::chrono::steady_clock::now() + screenBound;
    while (std::chrono::steady_clock::now() < deadline) {
        desktop().moveBy(6 * direction, 0, 5, 20ms);
        std::this_thread::sleep_for(300ms);
        if (shot().differingPixels(before, tableArea) > 3000) return waitForTableStill();
    }
    return waitForChange("the aim to turn the view", tableArea, before, 3000, 0ms);
}

::testing::AssertionResult OfflineGameTest::stroke(double strength, std::chrono::milliseconds bound) {
    const ScreenShot before = shot();
    desktop().key("s", true);
    struct Release {
        Desktop& desktop;
        ~Release() { desktop.key("s", false); }
    } release{desktop()};

    // The cue draws back while the mouse moves down, once the stroke key has been taken.
    bool drawnBack = false;
    const auto deadline = std::chrono::steady_clock::now() + screenBound;
    while (!drawnBack && std::chrono::steady_clock::now() < deadline) {
        desktop().moveBy(0, 3, 5, 20ms);
        std::this_thread::sleep_for(200ms);
        drawnBack = shot().differingPixels(before, cueArea) > 400;
    }
    if (!drawnBack) return waitForChange("the cue drawn back", cueArea, before, 400, 0ms);

    // Then forward in one quick push (the cue's speed is the push's counts over the time since
    // the last report), and on through the ball until the table moves.
    const ScreenShot back = shot();
    desktop().moveBy(0, -static_cast<int>(100 * strength), 40, 3ms);
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        if (shot().differingPixels(back, tableArea) > 20000) return ::testing::AssertionSuccess();
        desktop().moveBy(0, -2, 5, 20ms);
    }
    return waitForChange("the table to move after the stroke", tableArea, back, 20000, 0ms);
}

::testing::AssertionResult OfflineGameTest::playShot(int direction, double strength) {
    constexpr int kAttempts = 3;
    ::testing::AssertionResult struck = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0 || direction != 0) {
            if (::testing::AssertionResult turned = aim(direction != 0 ? direction : 1); !turned) return turned;
        }
        // A stroke that will strike has moved the table well within 45 s, even on a loaded
        // machine; the last attempt waits the screen's whole bound.
        struck = stroke(strength, attempt + 1 < kAttempts ? std::chrono::milliseconds(45s) : screenBound);
        if (struck) return struck;
    }
    return struck;
}

::testing::AssertionResult OfflineGameTest::playSetSpeedShot(int steps) {
    // With Ctrl held the mouse's vertical counts set the speed: far down to the least, then up
    // by steps of three counts (a step of three is taken as it comes, whatever its pace), or far
    // up to the cue's most.
    desktop().key("Control_L", true);
    desktop().moveBy(0, 20, 200, 1ms);
    if (steps < 0)
        desktop().moveBy(0, -20, 200, 1ms);
    else
        desktop().moveBy(0, -3, steps, 1ms);
    // The program applies the motion at its next frame, with Ctrl still held.
    ScreenShot still;
    ::testing::AssertionResult settled = waitForTableStill(&still);
    desktop().key("Control_L", false);
    if (!settled) return settled;
    desktop().tap("space");
    return waitForChange("the table to move after the set-speed shot", tableArea, still, 20000);
}

bool OfflineGameTest::dragCueBall(const Spot& ball, int toX, int toY, int tolerance) {
    moveTo(ball.x, ball.y);
    std::this_thread::sleep_for(150ms);
    desktop().button(1, true);
    for (int step = 1; step <= 15; ++step) {
        moveTo(ball.x + (toX - ball.x) * step / 15, ball.y + (toY - ball.y) * step / 15);
        std::this_thread::sleep_for(30ms);
    }
    desktop().button(1, false);
    // Off the ball, so that the pointer does not hide it.
    moveTo(toX, toY + 60);
    return seenWithin(
        [&](const ScreenShot& s) {
            const Spot now = cueBallSeen(s, planCloth);
            return now.pixels >= 100 && std::abs(now.x - toX) <= tolerance && std::abs(now.y - toY) <= tolerance;
        },
        15s);
}

::testing::AssertionResult OfflineGameTest::waitForTableStill(ScreenShot* still) {
    return waitForStill("the table still", tableArea, 3min, still);
}

::testing::AssertionResult OfflineGameTest::waitForShotEnd() {
    return waitForStill("the table still or the match's result", tableArea, 3min, nullptr, 1s, quietPixels,
                        resultShown);
}

}  // namespace cuevora::e2e
