// Whole games of the offline program, played through the window to their end, as two players
// at one computer play them: the result that ends the match names the winner the table made,
// and its Rematch racks the balls again for a new match of the same players and rules.
//
// 9 Ball: after the break each side plays a soft touch in the direction the cue ball is given,
// which reaches no ball or no cushion after contact: a foul, so that the turn passes at every
// touch and the side that fouls a third time in a row loses the game. Which side that is
// follows from the break: a break that pots a ball without a foul keeps the breaker at the
// table (its third foul comes at the fifth touch), a legal break that pots nothing passes the
// table (the other side's third foul at the fifth touch), and a foul on the break counts the
// breaker's first foul (its third at the fourth touch). A touch that happens to be legal makes
// the game longer, and the winner is then checked only for being a single side.
//
// 8 Ball: a game that only the 8 ends. After a hard break every shot is a declared safety, so
// that the turn passes at every shot whatever it pots. With the cue ball in hand the shot is
// aimed at the 8 - in the plan view the cue ball is placed on the line from a free pocket
// through the 8 (or, with none free, where it reaches the 8 at least), and from behind it the
// aim is turned until the 8 stands in the cue's column; without it the shot is a touch that
// reaches no ball, a foul that gives the other side the cue ball in hand. Its shots are played
// at a set speed (Ctrl and the mouse set it, Space plays it), which a loaded machine cannot
// weaken as it can a stroke of the mouse. The 8 that drops loses the game for the side that
// potted it on the open table, and the result names the other side.
#include "e2e/support/OfflineGameTest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace cuevora::e2e;

// The set-up's rules list and its 9 Ball entry; its opening break list and "Player 1 breaks".
constexpr int rulesListX = 753, rulesListY = 340;
constexpr int nineBallEntry = 3;
constexpr int openingBreakX = 1098, openingBreakY = 340;
constexpr int playerOneBreaksEntry = 2;

// The 9 Ball strip at the top of the match screen: one icon per object ball, 1 to 9 from the
// left, drawn faint once the ball has left the table.
constexpr int stripFirstX = 351, stripStep = 41, stripY = 25;
constexpr Region stripArea{stripFirstX - 20, stripY - 20, stripStep * 9 + 20, 40};

// The plan view's pockets (their middles) and the rectangle where a ball's middle can lie on
// the cloth.
constexpr std::array<std::pair<int, int>, 6> planPockets{
    {{190, 130}, {640, 115}, {1089, 130}, {190, 590}, {640, 603}, {1089, 590}}};
constexpr Region planBallArea{200, 140, 880, 440};
// How far behind the 8 the cue ball is placed in the plan view (about five balls' widths).
constexpr double cueBallBehindEight = 100.0;
// The set speeds (steps of about 0.017 m/s) of a shot that pots the 8 and of a touch that
// reaches no ball.
constexpr int potSteps = 150;
constexpr int touchSteps = 5;
// The first turn option's line ("F1 - Declare a safety") at the left of the table.
constexpr Region safetyOption{0, 340, 300, 25};
// In the aiming view: where the 8 is looked for, and the column the shot goes along (the cue).
constexpr Region aimedTable{240, 150, 800, 420};
constexpr double aimColumn = 640.0;

// The match's result: its buttons at the bottom (View replay, Rematch, Exit) and the score box
// of each side's bar, a dark digit on white.
constexpr Region viewReplayButton{14, 664, 100, 24};
constexpr Region rematchButton{146, 664, 80, 24};
constexpr Region exitButton{1148, 664, 54, 24};
constexpr int rematchX = 186, rematchY = 676;
constexpr Region scoreBoxes[2] = {{900, 502, 38, 46}, {900, 583, 38, 46}};
// The scoreboard's bars, opaque over the table.
constexpr Region scoreBars[2] = {{340, 500, 600, 48}, {340, 582, 600, 48}};

bool greenButton(const ScreenShot& s, const Region& r) {
    const MeanColour c = s.mean(r);
    return c.g > 70 && c.g > c.r + 25 && c.g > c.b + 10;
}

// The final result with its three buttons (the loading screen's white band alone is not it).
bool finalResultShown(const ScreenShot& s) {
    return resultShown(s) && greenButton(s, viewReplayButton) && greenButton(s, rematchButton) &&
           greenButton(s, exitButton);
}

// The dark pixels of a side's score digit: a "1" has about half the ink of a "0".
int scoreInk(const ScreenShot& s, int side) {
    const Region& box = scoreBoxes[side];
    int ink = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const std::uint32_t p = s.pixel(x, y);
            ink += ((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110;
        }
    return ink;
}

// The 8 Ball strip: the object balls' numbers 1 to 15 in the same places, grey while the ball is
// on the table and darker once it has left it.
constexpr Region numberStripArea{stripFirstX - 20, stripY - 20, stripStep * 15 + 20, 40};
int numbersGone(const ScreenShot& s) {
    int gone = 0;
    for (int b = 0; b < 15; ++b) {
        int brightest = 0;
        for (int y = stripY - 8; y < stripY + 8; ++y)
            for (int x = stripFirstX + stripStep * b - 8; x < stripFirstX + stripStep * b + 8; ++x) {
                const std::uint32_t p = s.pixel(x, y);
                brightest = std::max(brightest, static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
            }
        gone += brightest < 30;
    }
    return gone;
}

// Object balls the ball strip shows as gone from the table.
int ballsGone(const ScreenShot& s, int balls) {
    int gone = 0;
    for (int b = 0; b < balls; ++b) {
        const MeanColour c = s.mean({stripFirstX + stripStep * b - 6, stripY - 6, 12, 12});
        gone += c.r + c.g + c.b < 150;
    }
    return gone;
}

// Cloth of the plan view: blue, lighter towards the middle; the balls, the cue ball and the
// cushions' jaws are not.
bool planClothColour(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r < 100 && g > 60 && b > 100 && g > r + 15 && b > g + 15;
}

struct PotLine {
    double x = 0.0;  // where the cue ball goes, in the plan view
    double y = 0.0;
    int pocket = -1;      // none for a line that only reaches the 8
    double length = 0.0;  // from the 8 to the pocket
};

// Whether the plan view's cloth is free of balls along the path (ux, uy) through the 8 from
// `from` to `to` pixels past it (negative: before it): no other ball shows within a ball's
// radius (and a pixel or two) of its middle line, so none lies in the moving ball's way. The
// 8, the cue ball at `cue` (which moves away), pockets' mouths and the cushions are no
// obstacle.
bool pathClear(const ScreenShot& s, const Spot& eight, double ux, double uy, double from, double to, const Spot& cue) {
    for (double t = from; t < to; t += 3.0)
        for (double side = -12.0; side <= 12.0; side += 3.0) {
            const double x = eight.x + ux * t - uy * side, y = eight.y + uy * t + ux * side;
            if (x < planCloth.x || x > planCloth.x + planCloth.width || y < planCloth.y ||
                y > planCloth.y + planCloth.height)
                continue;
            if (std::hypot(x - eight.x, y - eight.y) < 13.0 || std::hypot(x - cue.x, y - cue.y) < 13.0 ||
                std::any_of(planPockets.begin(), planPockets.end(),
                            [&](const auto& pocket) { return std::hypot(x - pocket.first, y - pocket.second) < 32.0; }))
                continue;
            if (!planClothColour(s.pixel(static_cast<int>(x), static_cast<int>(y)))) return false;
        }
    return true;
}

// Where the cue ball is placed: two balls' widths off the cushions, so that the cue clears the
// rail.
bool onCloth(double x, double y) {
    constexpr int margin = 25;
    return x >= planBallArea.x + margin && x <= planBallArea.x + planBallArea.width - margin &&
           y >= planBallArea.y + margin && y <= planBallArea.y + planBallArea.height - margin;
}

// The places behind the 8 (seen at `eight` in the plan view) from which a straight shot drives
// it into a pocket with nothing in the way, nearest pocket first: the cue ball about five
// balls' widths behind it, or three where that place is taken or off the cloth. The path is
// looked at up to the pocket's mouth, whose jaws a ball on the pocket's middle passes. A side
// pocket takes a ball only from well in front of it. When there is none, the places from which
// the cue ball reaches the 8 at least (a shot that moves it out among the others).
std::vector<PotLine> potLines(const ScreenShot& s, const Spot& eight, const Spot& cue) {
    constexpr double behind[] = {cueBallBehindEight, 60.0};
    constexpr double mouth = 40.0;
    std::vector<PotLine> lines;
    for (int k = 0; k < static_cast<int>(planPockets.size()); ++k) {
        const auto [px, py] = planPockets[k];
        const double dx = px - eight.x, dy = py - eight.y, length = std::hypot(dx, dy);
        if (length < 1.0) continue;
        const double ux = dx / length, uy = dy / length;
        if (px == 640 && std::abs(uy) < 0.85) continue;
        for (const double d : behind) {
            const PotLine line{eight.x - ux * d, eight.y - uy * d, k, length};
            if (onCloth(line.x, line.y) && pathClear(s, eight, ux, uy, -d - 10.0, length - mouth, cue)) {
                lines.push_back(line);
                break;
            }
        }
    }
    std::sort(lines.begin(), lines.end(), [](const PotLine& a, const PotLine& b) { return a.length < b.length; });
    for (int degrees = 0; lines.empty() && degrees < 360; degrees += 15) {
        const double ux = std::cos(degrees * M_PI / 180.0), uy = std::sin(degrees * M_PI / 180.0);
        const PotLine line{eight.x - ux * cueBallBehindEight, eight.y - uy * cueBallBehindEight, -1, 0.0};
        if (onCloth(line.x, line.y) && pathClear(s, eight, ux, uy, -cueBallBehindEight - 10.0, 0.0, cue))
            lines.push_back(line);
    }
    return lines;
}

// Pixels of the plan view's cloth covered by something (the balls; the pockets' jaws, the same
// in every plan view). A ball covers about 330.
int coveredCloth(const ScreenShot& s) {
    int covered = 0;
    for (int y = planCloth.y; y < planCloth.y + planCloth.height; ++y)
        for (int x = planCloth.x; x < planCloth.x + planCloth.width; ++x) covered += !planClothColour(s.pixel(x, y));
    return covered;
}
constexpr int ballCover = 330;

// How far the pocket of `line` lies beside the path of a 8 struck full from `cue`, in the plan
// view's pixels.
double pocketMiss(const PotLine& line, const Spot& cue, const Spot& eight) {
    const double dx = eight.x - cue.x, dy = eight.y - cue.y, length = std::hypot(dx, dy);
    const auto [px, py] = planPockets[line.pocket];
    return std::abs((px - cue.x) * dy - (py - cue.y) * dx) / length;
}

// The aiming view's cloth: blue, well bluer than it is red or green (the room's dark blue
// chairs are far darker).
bool viewClothColour(std::uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > 110 && b > r + 50 && b > g + 20;
}

bool blackColour(std::uint32_t p) { return ((p >> 16) & 0xFF) < 50 && ((p >> 8) & 0xFF) < 50 && (p & 0xFF) < 50; }

// A black pixel of a ball on the cloth: cloth lies beside it within a ball's width in at least
// two of the four directions. The room's black furniture stands beyond the rails.
bool blackOnCloth(const ScreenShot& s, int x, int y) {
    if (!blackColour(s.pixel(x, y))) return false;
    constexpr int directions[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int sides = 0;
    for (const auto& d : directions)
        for (int t = 6; t <= 80; t += 4)
            if (viewClothColour(s.pixel(x + d[0] * t, y + d[1] * t))) {
                ++sides;
                break;
            }
    return sides >= 2;
}

// The middle of the 8 across the aiming view, none when no 8 is seen. The 8 is the spot that
// holds most black pixels on the cloth; its middle is taken halfway between the cloth's edges
// on its rows, so that its lit side, its number and its shade do not pull it aside.
std::optional<double> eightAcrossView(const ScreenShot& s) {
    const Region& a = aimedTable;
    std::vector<char> mask(static_cast<std::size_t>(a.width * a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) mask[y * a.width + x] = blackOnCloth(s, a.x + x, a.y + y);
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < a.width && y < a.height && mask[y * a.width + x] != 0;
    };
    int bestX = 0, bestY = 0, best = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!at(x, y)) continue;
            int count = 0;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx) count += at(x + dx, y + dy);
            if (count > best) best = count, bestX = x, bestY = y;
        }
    if (best < 60) return std::nullopt;
    // The rows across the 8 that are mostly dark: the cue ball or another ball just before or
    // behind it is not; the drawn path of a shot, a thin line, widens a few of them only.
    const int cx = a.x + bestX, cy = a.y + bestY;
    std::vector<std::pair<int, double>> rows;  // width, middle
    for (int y = cy - 60; y <= cy + 60; ++y) {
        if (viewClothColour(s.pixel(cx, y))) continue;
        int left = cx, right = cx;
        while (left > cx - 90 && !viewClothColour(s.pixel(left - 1, y))) --left;
        while (right < cx + 90 && !viewClothColour(s.pixel(right + 1, y))) ++right;
        int dark = 0;
        for (int x = left; x <= right; ++x) {
            const std::uint32_t p = s.pixel(x, y);
            dark += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
        }
        if (left > cx - 90 && right < cx + 90 && dark * 2 > right - left + 1)
            rows.emplace_back(right - left, (left + right) / 2.0);
    }
    if (rows.empty()) return std::nullopt;
    // The ball's width is what most of its middle rows measure; the middle is the median of
    // those rows' middles.
    std::vector<int> widths;
    for (const auto& row : rows) widths.push_back(row.first);
    std::nth_element(widths.begin(), widths.begin() + widths.size() * 7 / 10, widths.end());
    const int width = widths[widths.size() * 7 / 10];
    std::vector<double> middles;
    for (const auto& [w, middle] : rows)
        if (w * 10 >= width * 8 && w * 20 <= width * 21) middles.push_back(middle);
    if (middles.empty()) return std::nullopt;
    std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
    return middles[middles.size() / 2];
}

class OfflineWholeGame : public OfflineGameTest {
protected:
    /// Waits for the next turn after a shot: the player in turn aiming (a cue ball in hand is
    /// taken back to aiming with its key), or the match's final result; true for the result.
    ::testing::AssertionResult nextTurnOrResult(bool& over) {
        over = false;
        if (!seenWithin([](const ScreenShot& s) { return aimingShown(s) || finalResultShown(s); }, screenBound))
            desktop().tap("o");
        if (auto seen = waitUntil("the player in turn aiming, or the match's result",
                                  [](const ScreenShot& s) { return aimingShown(s) || finalResultShown(s); });
            !seen)
            return seen;
        // The result fades in while the camera may still move behind it: its scoreboard
        // settles.
        if (seenWithin(finalResultShown, 3s)) {
            over = true;
            for (const Region& bar : scoreBars)
                if (auto settled = waitForStill("the match's scoreboard settled", bar, screenBound, nullptr, 1s, 20);
                    !settled)
                    return settled;
            return ::testing::AssertionSuccess();
        }
        return waitForAiming();
    }

    /// Rematch from the final result: the same players and rules on a new rack, the breaker
    /// aiming.
    ::testing::AssertionResult rematch() {
        // The pointer is brought over Rematch first: the first motion after a stroke still
        // reaches the program as relative motion, which leaves the pointer where the stroke left
        // it. A click that went nowhere is made again until the result goes; the pointer leaves
        // the button after each, so that the button's hover colour is not taken for the result
        // gone.
        moveTo(rematchX, rematchY);
        const auto deadline = std::chrono::steady_clock::now() + screenBound;
        do {
            click(rematchX, rematchY);
            moveTo(640, 300);
        } while (!seenWithin([](const ScreenShot& s) { return !finalResultShown(s); }, 5s) &&
                 std::chrono::steady_clock::now() < deadline);
        return waitForMatchStart(false);
    }

    /// The player in turn declares the shot a safety (the first turn option, its function
    /// key): whatever it pots, the turn passes. The option's line changes as it is chosen.
    ::testing::AssertionResult declareSafety() {
        const ScreenShot before = shot();
        desktop().tap("F1");
        return waitForChange("the safety marked as declared", safetyOption, before, 50);
    }

    /// Opens the plan view (the pointer out of the way) and waits until it has settled; `plan`
    /// receives it.
    ::testing::AssertionResult openPlanView(ScreenShot& plan) {
        const ScreenShot aiming = shot();
        desktop().tap("o");
        if (auto opened = waitForChange("the plan view", tableArea, aiming, 20000); !opened) return opened;
        moveTo(640, 700);
        return waitForStill("the plan view settled", tableArea, screenBound, &plan);
    }

    /// The cloth the balls cover in the plan view, seen from the aiming player's turn (and back
    /// to aiming).
    ::testing::AssertionResult planCover(int& covered) {
        ScreenShot plan;
        if (auto opened = openPlanView(plan); !opened) return opened;
        covered = coveredCloth(plan);
        desktop().tap("o");
        return waitForAiming();
    }

    /// With the cue ball in hand, the plan view shows the 8 and a free pocket for it: the cue
    /// ball is placed behind the 8 on the line from that pocket, and the player goes back to
    /// aiming. `inHand` tells whether the ball was in hand (else it stays), `placed` whether
    /// it now lies behind the 8, `potting` whether on a free line to a pocket.
    ::testing::AssertionResult placeBehindEight(bool& inHand, bool& placed, bool& potting) {
        inHand = placed = potting = false;
        ScreenShot plan;
        if (auto opened = openPlanView(plan); !opened) return opened;
        Spot cue = cueBallSeen(plan, planCloth);
        const Spot eight = eightBallSeen(plan, planCloth);
        if (cue.pixels < 100 || eight.pixels < 100) return failure("the cue ball and the 8 in the plan view");
        const std::vector<PotLine> lines = potLines(plan, eight, cue);
        std::cout << "the 8 at " << eight.x << "," << eight.y << "; free lines: " << lines.size()
                  << (lines.empty() || lines.front().pocket >= 0 ? " to pockets" : " to the 8 only") << std::endl;
        if (!lines.empty()) {
            const PotLine& line = lines.front();
            const int toX = static_cast<int>(std::lround(line.x)), toY = static_cast<int>(std::lround(line.y));
            // Placed again from where it lies until it lies where it should (a drag may end a
            // pixel or two short).
            // A ball in hand that may lie only behind the head string (after a foul on the
            // break) moves, but stops short: it is in hand all the same.
            const Spot start = cue;
            for (int attempt = 0; attempt < 8; ++attempt) {
                const bool reached = dragCueBall(cue, toX, toY, attempt == 0 ? 20 : 40);
                cue = cueBallSeen(shot(), planCloth);
                inHand = inHand || std::hypot(cue.x - start.x, cue.y - start.y) > 5.0;
                if (!reached || (std::abs(cue.x - toX) <= 1 && std::abs(cue.y - toY) <= 1)) break;
            }
            if (inHand && line.pocket >= 0)
                std::cout << "cue ball placed at " << cue.x << "," << cue.y << " for pocket " << line.pocket
                          << ": the 8's path passes " << pocketMiss(line, cue, eight) << " px from its middle\n";
        } else {
            // No free pocket: the ball in hand is still found out, and the shot is a touch.
            dragCueBall(cue, cue.x + (cue.x < 640 ? 40 : -40), cue.y);
            const Spot now = cueBallSeen(shot(), planCloth);
            inHand = std::hypot(now.x - cue.x, now.y - cue.y) > 5.0;
        }
        desktop().tap("o");
        if (auto back = waitForAiming(); !back) return back;
        placed = inHand && !lines.empty();
        potting = placed && lines.front().pocket >= 0;
        return ::testing::AssertionSuccess();
    }

    /// Turns the aim by the mouse's sideways `counts`, in small reports.
    void turnAim(int counts) {
        for (int left = counts; left != 0;) {
            const int part = std::clamp(left, -6, 6);
            desktop().moveBy(part, 0, 1, 0ms);
            std::this_thread::sleep_for(std::abs(counts) > 600 ? 4ms : 15ms);
            left -= part;
        }
        std::this_thread::sleep_for(200ms);
    }

    /// Turns the aim until the 8 stands in the middle of the view, in the aim's column: by
    /// steps sized from how far the last ones turned it, the fine control held for the last
    /// pixels; with the 8 out of the view it first turns round until the 8 comes in. An 8 never
    /// seen, or an aim that does not settle, leaves the aim where it is: the shot still goes,
    /// and the game plays on. Fails only on a table never still.
    ::testing::AssertionResult aimAtEight() {
        double countsPerPixel = 9.0;
        double last = std::nan("");  // where the last step left the 8; none yet
        double lastCounts = 0.0;
        int turns = 0;
        for (int step = 0; step < 40; ++step) {
            ScreenShot still;
            if (auto settled = waitForTableStill(&still); !settled) return settled;
            const std::optional<double> eight = eightAcrossView(still);
            if (!eight) {
                // The cue still points where it did before the ball was placed: the player
                // turns round, about a quarter of the view at a time, until the 8 comes in.
                if (++turns > 16) {
                    std::cout << "the 8 is not seen from behind the cue ball: the shot goes where the cue points\n";
                    return ::testing::AssertionSuccess();
                }
                turnAim(2500);
                last = std::nan("");
                continue;
            }
            const double off = *eight - aimColumn;
            if (!std::isnan(last) && std::abs(last - *eight) > 1.0)
                countsPerPixel = std::clamp(std::abs(lastCounts / (last - *eight)), 1.0, 200.0);
            if (std::abs(off) <= 0.5) {
                std::cout << "the 8 in the aim's column after " << step << " steps\n";
                return ::testing::AssertionSuccess();
            }
            // The view turns the other way from the mouse: the 8 moves left as the mouse moves
            // right. The fine control turns a tenth as far.
            const bool fine = std::abs(off) < 12.0;
            const double rate = fine ? countsPerPixel * 10.0 : std::min(countsPerPixel, 60.0);
            int counts = static_cast<int>(std::lround(off * rate * 0.8));
            if (counts == 0) counts = off > 0 ? 1 : -1;
            counts = std::clamp(counts, -2500, 2500);
            std::cout << "aim step " << step << ": the 8 " << off << " px off, " << counts << (fine ? " fine" : "")
                      << " counts at " << countsPerPixel << " a pixel" << std::endl;
            if (fine) desktop().key("f", true);
            turnAim(counts);
            if (fine) desktop().key("f", false);
            last = *eight;
            lastCounts = fine ? counts / 10.0 : counts;
        }
        std::cout << "the aim did not settle on the 8: the shot goes where it points\n";
        return ::testing::AssertionSuccess();
    }

    /// The side (0 or 1) whose score the final result shows as the winner's, -1 when it shows
    /// no single winner.
    int winnerShown() {
        const ScreenShot s = shot();
        const int ink[2] = {scoreInk(s, 0), scoreInk(s, 1)};
        std::cout << "score ink of the two sides: " << ink[0] << ", " << ink[1] << std::endl;
        if (ink[0] * 10 < ink[1] * 7) return 0;
        if (ink[1] * 10 < ink[0] * 7) return 1;
        return -1;
    }
};

TEST_F(OfflineWholeGame, NineBallPlayedToTheThirdFoulNamesTheOtherSideAndRematchRacksAgain) {
    const auto home = folder() / "home";
    ASSERT_TRUE(startOffline(home));
    ASSERT_TRUE(openMatchSetup(home, true));
    ASSERT_TRUE(chooseFromList(rulesListX, rulesListY, nineBallEntry));
    ASSERT_TRUE(chooseFromList(openingBreakX, openingBreakY, playerOneBreaksEntry));
    clickSetupNext();
    ASSERT_TRUE(waitForMatchStart());

    // The break, firm and straight at the rack.
    ASSERT_TRUE(playShot(0, 1.0));
    ASSERT_TRUE(waitForShotEnd());
    bool over = false;
    ASSERT_TRUE(nextTurnOrResult(over));
    // The strip, once it has settled, shows the balls the break potted.
    if (!over) {
        ASSERT_TRUE(waitForStill("the ball strip settled", stripArea, screenBound));
    }
    const int pottedOnBreak = over ? 0 : ballsGone(shot(), 9);
    std::cout << "balls gone on the break: " << pottedOnBreak << std::endl;

    // Soft touches until a side has fouled three times in a row. A touch that reaches a ball
    // may drive it to a cushion, a legal shot that puts a side's count back to none: the game
    // then runs longer.
    int touches = 0;
    while (!over) {
        ASSERT_LT(touches, 14) << "no side lost on its third foul";
        SCOPED_TRACE("touch " + std::to_string(touches + 1));
        ASSERT_TRUE(playShot(0, 0.2));
        ++touches;
        ASSERT_TRUE(waitForShotEnd());
        ASSERT_TRUE(nextTurnOrResult(over));
    }
    std::cout << "touches after the break: " << touches << std::endl;

    // The winner the table made. When none of the touches is legal, the side that fouled last
    // lost: the breaker at the fourth touch after a foul break, or at the fifth after a break
    // that potted; a break that pots the 9 wins at once. The screen names no side in turn, so
    // where that is all it shows (a touch that was legal, or a break that potted the 9 alone
    // and put it back on its spot, which may keep the breaker at the table) only a single
    // winner is asked for.
    const int shown = winnerShown();
    if (touches == 0) {
        EXPECT_EQ(shown, 0) << "the break potted the 9";
    } else if (touches == 4) {
        EXPECT_EQ(shown, 1) << "the breaker's third foul";
    } else if (touches == 5 && pottedOnBreak > 0) {
        EXPECT_EQ(shown, 1) << "the breaker stayed at the table and fouled at the first, third and fifth touch";
    } else {
        EXPECT_NE(shown, -1) << "no single winner named";
    }

    // Rematch: the same players and rules on a new rack, the breaker aiming, the break moving
    // the balls until they stop.
    ASSERT_TRUE(rematch());
    EXPECT_EQ(ballsGone(shot(), 9), 0) << "the rematch's rack lacks balls";
    ASSERT_TRUE(playShot(0, 1.0));
    ASSERT_TRUE(waitForShotEnd());
}

TEST_F(OfflineWholeGame, EightBallEndsWhenThe8DropsAndTheResultNamesTheOtherSideAndRematchRacksAgain) {
    const auto home = folder() / "home";
    ASSERT_TRUE(startOffline(home));
    ASSERT_TRUE(startEightBallMatch(home));

    // The rack as it stands, in the plan view (the rematch's is the same).
    int rackCover = 0;
    ASSERT_TRUE(planCover(rackCover));

    // The break, at the cue's most speed so that the balls spread. A break that fouls passes
    // the table with the cue ball in hand; one that pots keeps the breaker at the table, one
    // that pots nothing passes it, which the screen does not tell apart: then the side in turn
    // is not known.
    ASSERT_TRUE(playSetSpeedShot(-1));
    ASSERT_TRUE(waitForShotEnd());
    bool over = false;
    ASSERT_TRUE(nextTurnOrResult(over));
    ASSERT_FALSE(over) << "the break ended the game";
    ASSERT_TRUE(waitForStill("the ball strip settled", numberStripArea, screenBound));
    const int pottedOnBreak = numbersGone(shot());
    std::cout << "balls gone on the break: " << pottedOnBreak << std::endl;

    // Every shot is a declared safety, so that the turn passes at each whatever it pots, until
    // the 8 drops. With the cue ball in hand the shot is aimed at the 8: softly along a free
    // line to a pocket, or with none free hard, to move it out among the others. Without it
    // the shot is a touch that reaches no ball, a foul that gives the other side the cue ball
    // in hand.
    int shots = 0;
    int inTurn = 1;
    while (!over) {
        ASSERT_LT(shots, 16) << "the 8 never dropped";
        SCOPED_TRACE("shot " + std::to_string(shots + 1) + " by side " + std::to_string(inTurn));
        bool inHand = false, placed = false, potting = false;
        ASSERT_TRUE(placeBehindEight(inHand, placed, potting));
        // The side in turn after the break: the other side when the break fouled (the cue ball
        // is in hand) or potted nothing, the breaker when it potted a ball legally.
        if (shots == 0) inTurn = !inHand && pottedOnBreak > 0 ? 0 : 1;
        ASSERT_TRUE(declareSafety());
        if (placed) {
            ASSERT_TRUE(aimAtEight());
        }
        ASSERT_TRUE(playSetSpeedShot(potting ? potSteps : placed ? -1 : touchSteps));
        ++shots;
        ASSERT_TRUE(waitForShotEnd());
        ASSERT_TRUE(nextTurnOrResult(over));
        if (!over) inTurn = 1 - inTurn;
    }
    std::cout << "shots after the break: " << shots << "; the 8 potted by side " << inTurn << std::endl;

    // The 8 potted on the open table loses the game for its side: the result names the other.
    EXPECT_EQ(winnerShown(), 1 - inTurn);

    // Rematch: the same players and rules on a new rack of fifteen balls, the breaker aiming, the
    // break moving the balls until they stop.
    ASSERT_TRUE(rematch());
    int rematchCover = 0;
    ASSERT_TRUE(planCover(rematchCover));
    EXPECT_NEAR(rematchCover, rackCover, ballCover / 2) << "the rematch's rack differs from the first";
    ASSERT_TRUE(playShot(0, 1.0));
    ASSERT_TRUE(waitForShotEnd());
}

}  // namespace
