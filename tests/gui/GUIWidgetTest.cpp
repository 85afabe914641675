// The widget base's setters and the colour text of the flash buttons, without a display.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/ButtonStyle.h"
#include "gui/GUIWidget.h"

namespace {

// Records what the position was when the re-layout ran.
class WidgetPosicion : public GUIWidget {
public:
    // Copies the member as well as the arguments: only its value at this very moment tells whether
    // setPosition stored it before calling here.
    void applyPosition(float x, float y, float z) override {
        vistas.push_back(position);
        argumentos.push_back({x, y, z});
    }
    std::vector<std::array<float, 3>> vistas;
    std::vector<std::array<float, 3>> argumentos;
};

TEST(GUIWidget, SetPositionStoresThePositionBeforeTheRelayoutRuns) {
    WidgetPosicion w;
    w.setPosition(600, 350, 0);
    const std::array<float, 3> esperada{600, 350, 0};
    EXPECT_EQ(w.position, esperada);
    // Stops the test here if the re-layout did not run exactly once, since the next lines index
    // the first entry.
    ASSERT_EQ(w.vistas.size(), 1u);
    EXPECT_EQ(w.vistas[0], esperada);
    EXPECT_EQ(w.argumentos[0], esperada);
    w.setPosition(-1.5f, 0.25f, 3);
    EXPECT_EQ(w.vistas.back(), (std::array<float, 3>{-1.5f, 0.25f, 3}));
}

TEST(ToArgbHex, AlphaFirstEachChannelTruncated) {
    struct Caso {
        float r, g, b, a;
        const char* texto;
    };
    // Each channel is multiplied by 255 and cut, not rounded: 0.5 gives 127.5, so 7F, and 0.1
    // gives 25.5, so 19. The text runs alpha, red, green, blue, although the arguments start with
    // red.
    for (const Caso& c : {Caso{1, 0.5f, 0, 1, "FFFF7F00"}, Caso{0, 0, 0, 0, "00000000"}, Caso{1, 1, 1, 1, "FFFFFFFF"},
                          Caso{0.2f, 0.8f, 0.1f, 0.5f, "7F33CC19"}})
        EXPECT_EQ(toArgbHex(c.r, c.g, c.b, c.a), c.texto) << c.texto;
}

}  // namespace
