// The main window's messages, as the game reads them: SDL2's events mapped once onto the kinds
// the window procedure, the input filter and the frame gating know (quit, keys, characters,
// mouse, size, move, close, focus). Keys carry the Windows virtual-key codes the game's key
// bindings are written in (0..511; 1, 2 and 4 are the left, right and middle mouse buttons).
// Events the mapping does not know are skipped.
#pragma once

#include <cstdint>

namespace platform {

enum class MessageKind {
    Quit,         ///< the program is asked to end (SIGINT, SIGTERM, a posted quit)
    KeyDown,      ///< `key` pressed (`repeat` for auto-repeat)
    KeyUp,        ///< `key` released
    Char,         ///< `character` typed
    MouseMove,    ///< the pointer is at (`x`, `y`) in the client area
    ButtonDown,   ///< mouse button `key` (1, 2, 4) pressed at (`x`, `y`)
    ButtonUp,     ///< mouse button `key` released at (`x`, `y`)
    Wheel,        ///< the wheel turned `wheel` notches (positive away from the user)
    Size,         ///< the client area is now `x` x `y` pixels
    Minimized,    ///< the window was minimised
    Move,         ///< the client area's top-left corner is now at (`x`, `y`) on the screen
    Close,        ///< the user asks to close the window
    FocusGained,
    FocusLost,
    MouseLeave,   ///< the pointer left the client area (at (`x`, `y`), where it was last seen)
    Exposed,      ///< the window's picture was lost (uncovered, shown, restored): draw it again
};

/// The keyboard's state with a message (`WindowMessage::keyState`): which of the left and right
/// modifier keys are held and which locks are on.
namespace keystate {
enum : std::uint16_t {
    LeftShift = 1 << 0,
    RightShift = 1 << 1,
    LeftCtrl = 1 << 2,
    RightCtrl = 1 << 3,
    LeftAlt = 1 << 4,
    RightAlt = 1 << 5,
    LeftWin = 1 << 6,
    RightWin = 1 << 7,
    CapsLock = 1 << 8,
    NumLock = 1 << 9,
    /// The layout's third-level shift (AltGr) is held: characters come from its AltGr level.
    AltGr = 1 << 10,
};
}  // namespace keystate

struct WindowMessage {
    MessageKind kind = MessageKind::Quit;
    std::int32_t key = 0;
    std::uint32_t character = 0;  ///< a Unicode code point
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t wheel = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool repeat = false;
    /// The key is one of the extended keys of a PC keyboard (right Ctrl and Alt, the arrows and
    /// the navigation block, keypad Enter and divide).
    bool extended = false;
    /// When the message was taken, on the program clock (ms).
    std::int32_t time = 0;
    /// The keyboard's modifier keys and locks (`keystate` bits), for every message of the
    /// keyboard and the mouse.
    std::uint16_t keyState = 0;
    /// The mouse buttons held after the message (1 left, 2 right, 4 middle, as `key` counts them).
    std::uint8_t buttons = 0;
    /// The pointer is over the game window (wheel messages, whose (`x`, `y`) is the pointer's
    /// position at the time).
    bool overWindow = true;
};

/// Takes the next message of the application's queue; false when none is waiting. Starts
/// nothing: without the video system running there are no messages. Reads the display's new
/// events first, every time. A mouse move directly followed by another, and an auto-repeated key
/// press whose key repeats again later in the queue (with the character it typed), are passed
/// over for the later one, as the Windows queue merges them.
bool pollWindowMessage(WindowMessage& message);

/// Posts a quit message, which a later pollWindowMessage takes.
void postQuitMessage();

/// Posts the main window's close request (as the user's close does), which a later
/// pollWindowMessage takes; from any thread.
void postCloseMessage();

/// The virtual-key code of an SDL2 key code (SDL_Keycode); 0 for keys without one. Left and
/// right Shift, Ctrl and Alt give the one code of their key (16, 17, 18), as key messages do.
std::int32_t virtualKeyOf(std::int32_t sdlKeycode);

/// The PC keyboard's scan code (set 1, without the extended prefix) of a virtual-key code; 0
/// for codes without one. The GUI's key codes are these, 0x80 added for extended keys.
std::uint32_t scanCodeOf(std::int32_t virtualKey);

/// The virtual-key code of a GUI key code (a scan code as `scanCodeOf` gives it, 0x80 added for
/// an extended key), read back through the same table: an extended code gives the key that
/// keyboards send with the extended prefix (the arrows rather than the keypad digits), and
/// falls back to the plain key (keypad Enter is Enter, right Ctrl is Ctrl); 0 for codes of
/// no key.
std::int32_t virtualKeyOfScanCode(std::uint32_t scanCode);

/// The key code of an SDL2 mouse button (1 left, 2 right, 4 middle, 5 and 6 the extra ones);
/// 0 for others.
std::int32_t mouseButtonCode(std::uint8_t sdlButton);

}  // namespace platform
