// The fixed table from SDL2 key codes to the virtual-key codes that key bindings store: the keys
// the game names, and every code the controls screens can show being reachable from some key.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <set>

#include "foundation/KeyDisplayName.h"
#include "platform/WindowMessages.h"

namespace {

TEST(TablaTeclas, TheNamedKeysGiveTheirCodes) {
    struct Caso {
        SDL_Keycode sdl;
        std::int32_t vk;
    };
    const Caso casos[] = {
        {SDLK_a, 'A'},         {SDLK_m, 'M'},          {SDLK_z, 'Z'},          {SDLK_0, '0'},
        {SDLK_5, '5'},         {SDLK_9, '9'},          {SDLK_F1, 112},         {SDLK_F8, 119},
        {SDLK_F9, 120},        {SDLK_F10, 121},        {SDLK_F12, 123},        {SDLK_LEFT, 37},
        {SDLK_UP, 38},         {SDLK_RIGHT, 39},       {SDLK_DOWN, 40},        {SDLK_PAGEUP, 33},
        {SDLK_PAGEDOWN, 34},   {SDLK_ESCAPE, 27},      {SDLK_TAB, 9},          {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},   {SDLK_BACKSPACE, 8},    {SDLK_SPACE, 32},       {SDLK_LCTRL, 17},
        {SDLK_RCTRL, 17},      {SDLK_LALT, 18},        {SDLK_RALT, 18},        {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},     {SDLK_KP_PLUS, 107},    {SDLK_KP_MINUS, 109},   {SDLK_KP_0, 96},
        {SDLK_KP_9, 105},      {SDLK_F11, 122},
    };
    for (const Caso& c : casos) EXPECT_EQ(platform::virtualKeyOf(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    EXPECT_EQ(platform::virtualKeyOf(SDLK_UNKNOWN), 0);
    EXPECT_EQ(platform::mouseButtonCode(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(platform::mouseButtonCode(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(platform::mouseButtonCode(SDL_BUTTON_MIDDLE), 4);
}

TEST(TablaTeclas, EveryNamedCodeIsReachable) {
    std::set<unsigned> alcanzables;
    for (int c = 0; c < 128; ++c) alcanzables.insert(static_cast<unsigned>(platform::virtualKeyOf(c)));
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        alcanzables.insert(static_cast<unsigned>(platform::virtualKeyOf(SDL_SCANCODE_TO_KEYCODE(s))));
    for (int b = 1; b <= 5; ++b) alcanzables.insert(static_cast<unsigned>(platform::mouseButtonCode(static_cast<Uint8>(b))));
    for (unsigned code = 1; code < 512; ++code)
        if (!getKeyDisplayName(code).empty()) EXPECT_TRUE(alcanzables.count(code)) << "code " << code << " " << getKeyDisplayName(code);
}

// The GUI receives a key as its scan code (0x80 added for the keys a keyboard sends with the
// extended prefix); the controls screen reads the code back into the key the game sees.
TEST(TablaTeclas, GuiKeyCodesReadBackAsTheGamesCodes) {
    const SDL_Keycode extendidas[] = {SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_PAGEUP, SDLK_PAGEDOWN,
                                      SDLK_HOME, SDLK_END, SDLK_INSERT, SDLK_DELETE, SDLK_KP_DIVIDE,
                                      SDLK_KP_ENTER, SDLK_RCTRL, SDLK_RALT};
    const SDL_Keycode simples[] = {SDLK_a, SDLK_z, SDLK_0, SDLK_9, SDLK_F1, SDLK_F12, SDLK_ESCAPE, SDLK_RETURN,
                                   SDLK_SPACE, SDLK_LSHIFT, SDLK_LCTRL, SDLK_KP_0, SDLK_KP_5, SDLK_KP_8,
                                   SDLK_KP_PERIOD, SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP_MULTIPLY, SDLK_SLASH,
                                   SDLK_PAUSE, SDLK_TAB, SDLK_BACKSPACE};
    for (const SDL_Keycode k : simples) {
        const std::int32_t vk = platform::virtualKeyOf(k);
        EXPECT_EQ(platform::virtualKeyOfScanCode(platform::scanCodeOf(vk)), vk) << SDL_GetKeyName(k);
    }
    for (const SDL_Keycode k : extendidas) {
        const std::int32_t vk = platform::virtualKeyOf(k);
        EXPECT_EQ(platform::virtualKeyOfScanCode(platform::scanCodeOf(vk) | 0x80u), vk) << SDL_GetKeyName(k);
    }
    EXPECT_EQ(platform::virtualKeyOfScanCode(0), 0);
    EXPECT_EQ(platform::virtualKeyOfScanCode(0x7F), 0) << "no key sends it";
}

}  // namespace
