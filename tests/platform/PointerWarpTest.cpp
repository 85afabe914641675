// The pointer goes back to the middle of the window after a relative motion report, and stays
// alone in SDL's relative mouse mode.
#include "platform/PointerWarp.h"
#include "support/XDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

TEST(PointerWarp, ThePointerGoesBackToTheWindowCentre) {
    cuevora::test::ensureXDisplay();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* ventana = SDL_CreateWindow("warp", 40, 30, 300, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(ventana, nullptr) << SDL_GetError();
    SDL_PumpEvents();

    int x = -1, y = -1;
    EXPECT_FALSE(platform::warpPointerToCentre(nullptr, x, y));
    ASSERT_TRUE(platform::warpPointerToCentre(ventana, x, y));
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 100);
    int wx = 0, wy = 0, gx = 0, gy = 0;
    SDL_GetWindowPosition(ventana, &wx, &wy);
    SDL_GetGlobalMouseState(&gx, &gy);
    EXPECT_EQ(gx, wx + 150);
    EXPECT_EQ(gy, wy + 100);

    // In relative mode SDL holds the pointer itself: nothing is warped.
    if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
        EXPECT_FALSE(platform::warpPointerToCentre(ventana, x, y));
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    SDL_DestroyWindow(ventana);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
