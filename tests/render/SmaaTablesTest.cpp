// The antialiasing's lookup tables as this program computes them: areas of the rebuilt line for
// the shapes a line can take, the layout of the area table and the run lengths of the search
// table.
#include "render/SmaaTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

std::pair<double, double> sumaLinea(int cerca, int lejos, int largo, double desplazamiento = 0.0) {
    std::pair<double, double> s{0.0, 0.0};
    for (int p = 0; p < largo; ++p) {
        const auto [a, b] = smaa::lineArea(cerca, lejos, largo, p, desplazamiento);
        EXPECT_GE(a, 0.0);
        EXPECT_GE(b, 0.0);
        s.first += a;
        s.second += b;
    }
    return s;
}

TEST(SmaaTables, LineAreasFollowTheShapeOfTheLine) {
    struct Caso {
        const char* forma;
        int cerca, lejos, largo;
        double propio, opuesto;
    };
    // A turn at one end: a triangle from that end (height 1/2) to the middle; both ends turning
    // the same way: two such triangles; opposite ways: a step through the whole line, half on
    // each side.
    const Caso casos[] = {{"none", 0, 0, 8, 0.0, 0.0},           {"near, towards", 1, 0, 8, 1.0, 0.0},
                          {"near, away", -1, 0, 8, 0.0, 1.0},    {"far, towards", 0, 1, 6, 0.75, 0.0},
                          {"both towards", 1, 1, 8, 2.0, 0.0},   {"step up", -1, 1, 8, 1.0, 1.0},
                          {"step down, odd", 1, -1, 5, 0.625, 0.625}};
    for (const Caso& c : casos) {
        const auto [propio, opuesto] = sumaLinea(c.cerca, c.lejos, c.largo);
        EXPECT_NEAR(propio, c.propio, 1e-9) << c.forma;
        EXPECT_NEAR(opuesto, c.opuesto, 1e-9) << c.forma;
    }
    // The near end's pixel of a 1-pixel line turning towards: the triangle over half a pixel.
    EXPECT_NEAR(smaa::lineArea(1, 0, 1, 0, 0.0).first, 0.125, 1e-9);
    // Nearer the turn, a larger share.
    EXPECT_GT(smaa::lineArea(1, 0, 9, 0, 0.0).first, smaa::lineArea(1, 0, 9, 3, 0.0).first);
    EXPECT_EQ(smaa::lineArea(1, 0, 9, 5, 0.0).first, 0.0);  // past the middle
}

TEST(SmaaTables, TheAreaTableHoldsTheLinesInBlocksBySquaredDistance) {
    const auto& t = smaa::areaTable();
    ASSERT_EQ(t.size(), static_cast<std::size_t>(160 * 560 * 2));
    const auto texel = [&](int x, int y) {
        const auto k = static_cast<std::size_t>((y * 160 + x) * 2);
        return std::pair<int, int>{t[k], t[k + 1]};
    };
    // Block (1, 0) of the first band: turning towards at the near end. Texel (i, j) = distances
    // i^2 and j^2: the pixel 1 from the near end of a 1 + 1 + 4 = 6-pixel line.
    const auto [a, b] = smaa::lineArea(1, 0, 6, 1, 0.0);
    EXPECT_EQ(texel(16 + 1, 2), (std::pair<int, int>{static_cast<int>(std::lround(a * 255)), static_cast<int>(std::lround(b * 255))}));
    EXPECT_GT(texel(16 + 1, 2).first, 0);
    // Blocks of no turn, of both-ways turns (4 and 4) and the unused code 2 hold nothing; so does
    // the right half.
    const std::pair<int, int> vacios[] = {{5, 5}, {0, 0}, {40, 5}, {67, 67}, {3, 80 + 70}, {80, 0}, {120, 300}, {159, 559}};
    for (const auto& [x, y] : vacios) EXPECT_EQ(texel(x, y), (std::pair<int, int>{0, 0})) << x << "," << y;
    // The other bands hold the shifted lines: differing from the first band's.
    EXPECT_NE(texel(16 + 1, 80 + 2), texel(16 + 1, 2));
}

TEST(SmaaTables, TheSearchTableGivesTheLeadingRunOfTheValidBits) {
    const auto& t = smaa::searchTable();
    ASSERT_EQ(t.size(), 64u * 16u);
    const auto run = [&](int mascara, int validos) { return t[static_cast<std::size_t>(validos * 64 + mascara)] / 32; };
    EXPECT_EQ(run(0b000000, 6), 0);
    EXPECT_EQ(run(0b000111, 6), 3);
    EXPECT_EQ(run(0b111011, 6), 2);
    EXPECT_EQ(run(0b111111, 6), 6);
    EXPECT_EQ(run(0b111111, 4), 4);
    EXPECT_EQ(run(0b111111, 15), 6);
    EXPECT_EQ(run(0b000001, 0), 0);
}

}  // namespace
