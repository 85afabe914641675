#include "platform/WindowMessages.h"

#include "platform/Clock.h"
#include "platform/RawMouse.h"
#include "platform/Utf8.h"

#include <SDL2/SDL.h>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace platform {
namespace {

// Typed text can hold several characters; they wait here for the next polls.
std::mutex pendingMutex;
std::deque<WindowMessage> pending;

std::uint16_t keyStateOf(Uint16 mod) {
    static constexpr std::pair<Uint16, std::uint16_t> bits[] = {
        {KMOD_LSHIFT, keystate::LeftShift}, {KMOD_RSHIFT, keystate::RightShift}, {KMOD_LCTRL, keystate::LeftCtrl},
        {KMOD_RCTRL, keystate::RightCtrl},   {KMOD_LALT, keystate::LeftAlt},     {KMOD_RALT, keystate::RightAlt},
        {KMOD_LGUI, keystate::LeftWin},      {KMOD_RGUI, keystate::RightWin},    {KMOD_CAPS, keystate::CapsLock},
        {KMOD_NUM, keystate::NumLock},       {KMOD_MODE, keystate::AltGr}};
    std::uint16_t state = 0;
    for (const auto& [sdl, bit] : bits)
        if ((mod & sdl) != 0) state |= bit;
    // On layouts whose right Alt key is the third-level shift, holding it is AltGr.
    if ((mod & KMOD_RALT) != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_GetKeyFromScancode(SDL_SCANCODE_RALT) == SDLK_MODE)
        state |= keystate::AltGr;
    return state;
}

void setModifiers(WindowMessage& m, Uint16 mod) {
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.keyState = keyStateOf(mod);
}

// The held mouse buttons in the codes of mouseButtonCode.
std::uint8_t heldButtons() {
    const Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    return static_cast<std::uint8_t>(((held & SDL_BUTTON_LMASK) ? 1 : 0) | ((held & SDL_BUTTON_RMASK) ? 2 : 0) |
                                     ((held & SDL_BUTTON_MMASK) ? 4 : 0));
}

// The keys a PC keyboard sends with the extended prefix.
bool isExtendedKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_RCTRL: case SDLK_RALT: case SDLK_INSERT: case SDLK_DELETE: case SDLK_HOME: case SDLK_END:
        case SDLK_PAGEUP: case SDLK_PAGEDOWN: case SDLK_LEFT: case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN:
        case SDLK_KP_ENTER: case SDLK_KP_DIVIDE: case SDLK_NUMLOCKCLEAR: case SDLK_PRINTSCREEN:
        case SDLK_LGUI: case SDLK_RGUI: case SDLK_APPLICATION:
            return true;
        default:
            return false;
    }
}

// Maps one event; false for events the game does not read.
bool mapEvent(const SDL_Event& e, WindowMessage& m) {
    m = WindowMessage{};
    // The event's own time on the program clock: it may have waited in the queue a while.
    m.time = programClockMs() - static_cast<std::int32_t>(SDL_GetTicks() - e.common.timestamp);
    switch (e.type) {
        case SDL_QUIT: m.kind = MessageKind::Quit; return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m.kind = e.type == SDL_KEYDOWN ? MessageKind::KeyDown : MessageKind::KeyUp;
            m.key = virtualKeyOf(e.key.keysym.sym);
            m.repeat = e.key.repeat != 0;
            m.extended = isExtendedKey(e.key.keysym.sym);
            setModifiers(m, e.key.keysym.mod);
            return m.key != 0;
        case SDL_TEXTINPUT: {
            std::wstring text;
            if (!decodeUtf8(e.text.text, text) || text.empty()) return false;
            // Characters keep their modifiers only in the key state (the game's own reading of
            // characters ignores them).
            m.kind = MessageKind::Char;
            m.keyState = keyStateOf(SDL_GetModState());
            std::lock_guard<std::mutex> lock(pendingMutex);
            for (std::size_t i = 1; i < text.size(); ++i) {
                WindowMessage more = m;
                more.character = static_cast<std::uint32_t>(text[i]);
                pending.push_back(more);
            }
            m.character = static_cast<std::uint32_t>(text[0]);
            return true;
        }
        case SDL_MOUSEMOTION:
            m.kind = MessageKind::MouseMove;
            m.x = e.motion.x;
            m.y = e.motion.y;
            setModifiers(m, SDL_GetModState());
            m.buttons = heldButtons();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            m.kind = e.type == SDL_MOUSEBUTTONDOWN ? MessageKind::ButtonDown : MessageKind::ButtonUp;
            m.key = mouseButtonCode(e.button.button);
            m.x = e.button.x;
            m.y = e.button.y;
            setModifiers(m, SDL_GetModState());
            m.buttons = heldButtons();
            return m.key != 0;
        case SDL_MOUSEWHEEL:
            m.kind = MessageKind::Wheel;
            m.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            setModifiers(m, SDL_GetModState());
            m.buttons = heldButtons();
            SDL_GetMouseState(&m.x, &m.y);
            m.overWindow = SDL_GetMouseFocus() != nullptr;
            return m.wheel != 0;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: m.kind = MessageKind::Size; break;
                case SDL_WINDOWEVENT_MINIMIZED: m.kind = MessageKind::Minimized; return true;
                case SDL_WINDOWEVENT_MOVED: m.kind = MessageKind::Move; break;
                case SDL_WINDOWEVENT_CLOSE: m.kind = MessageKind::Close; return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED: m.kind = MessageKind::FocusGained; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: m.kind = MessageKind::FocusLost; return true;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED: m.kind = MessageKind::Exposed; return true;
                case SDL_WINDOWEVENT_LEAVE:
                    m.kind = MessageKind::MouseLeave;
                    setModifiers(m, SDL_GetModState());
                    m.buttons = heldButtons();
                    SDL_GetMouseState(&m.x, &m.y);
                    return true;
                default: return false;
            }
            m.x = e.window.data1;
            m.y = e.window.data2;
            return true;
        default: return false;
    }
}

// As the Windows message queue does for a program that reads it more slowly than the user acts,
// a mouse move followed by another one is left for the later one (the position is what a move
// tells), and an auto-repeated key press whose key repeats again later is left for that repeat,
// together with the character it typed. A long-held key or a moving mouse then never builds a
// backlog that holds up the keys and clicks behind it. True when `event` is such a message,
// which is then dropped.
bool supersededInQueue(const SDL_Event& event) {
    SDL_Event next;
    if (event.type == SDL_MOUSEMOTION)
        return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 && next.type == SDL_MOUSEMOTION;
    if (event.type != SDL_KEYDOWN || event.key.repeat == 0) return false;
    SDL_Event keys[64];
    const int count = SDL_PeepEvents(keys, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
    bool again = false;
    for (int i = 0; i < count && !again; ++i) {
        if (keys[i].key.keysym.scancode != event.key.keysym.scancode) continue;
        if (keys[i].type == SDL_KEYUP || keys[i].key.repeat == 0) return false;
        again = true;
    }
    if (!again) return false;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 && next.type == SDL_TEXTINPUT)
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return true;
}

}  // namespace

bool pollWindowMessage(WindowMessage& message) {
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        if (!pending.empty()) {
            message = pending.front();
            pending.pop_front();
            return true;
        }
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // Every poll reads the display's new events, however many wait unread: the relative motion
    // reports are taken off the stream as it is read (RawMouse.h), so they reach the input thread
    // within a pass even while the Graphics thread works through a backlog of messages; what one
    // read brings is one report.
    {
        RawMouseBurst motion;
        SDL_PumpEvents();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (supersededInQueue(event)) continue;
        if (mapEvent(event, message)) return true;
    }
    return false;
}

void postQuitMessage() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void postCloseMessage() {
    WindowMessage close;
    close.kind = MessageKind::Close;
    std::lock_guard<std::mutex> lock(pendingMutex);
    pending.push_back(close);
}

std::uint32_t scanCodeOf(std::int32_t vk) {
    // Letters A..Z and the digit row 0..9 of a US layout.
    static constexpr std::uint8_t letras[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    static constexpr std::uint8_t teclado[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (vk >= 'A' && vk <= 'Z') return letras[vk - 'A'];
    if (vk >= '1' && vk <= '9') return static_cast<std::uint32_t>(0x02 + (vk - '1'));
    if (vk == '0') return 0x0B;
    if (vk >= 0x70 && vk <= 0x79) return static_cast<std::uint32_t>(0x3B + (vk - 0x70));  // F1..F10
    if (vk >= 0x60 && vk <= 0x69) return teclado[vk - 0x60];
    switch (vk) {
        case 0x08: return 0x0E;  // Backspace
        case 0x09: return 0x0F;  // Tab
        case 0x0C: return 0x4C;  // Clear
        case 0x0D: return 0x1C;  // Enter
        case 0x10: return 0x2A;  // Shift
        case 0x11: return 0x1D;  // Ctrl
        case 0x12: return 0x38;  // Alt
        case 0x13: return 0x45;  // Pause
        case 0x14: return 0x3A;  // Caps Lock
        case 0x1B: return 0x01;  // Esc
        case 0x20: return 0x39;  // Space
        case 0x21: return 0x49;  // Page Up
        case 0x22: return 0x51;  // Page Down
        case 0x23: return 0x4F;  // End
        case 0x24: return 0x47;  // Home
        case 0x25: return 0x4B;  // Left
        case 0x26: return 0x48;  // Up
        case 0x27: return 0x4D;  // Right
        case 0x28: return 0x50;  // Down
        case 0x2D: return 0x52;  // Insert
        case 0x2E: return 0x53;  // Delete
        case 0x5B: return 0x5B;  // left Windows key
        case 0x5C: return 0x5C;  // right Windows key
        case 0x5D: return 0x5D;  // Menu key
        case 0x6A: return 0x37;  // keypad *
        case 0x6B: return 0x4E;  // keypad +
        case 0x6D: return 0x4A;  // keypad -
        case 0x6E: return 0x53;  // keypad .
        case 0x6F: return 0x35;  // keypad /
        case 0x7A: return 0x57;  // F11
        case 0x7B: return 0x58;  // F12
        case 0x90: return 0x45;  // Num Lock
        case 0x91: return 0x46;  // Scroll Lock
        case 0xBA: return 0x27;  // ;
        case 0xBB: return 0x0D;  // =
        case 0xBC: return 0x33;  // ,
        case 0xBD: return 0x0C;  // -
        case 0xBE: return 0x34;  // .
        case 0xBF: return 0x35;  // /
        case 0xC0: return 0x29;  // `
        case 0xDB: return 0x1A;  // [
        case 0xDC: return 0x2B;  // backslash
        case 0xDD: return 0x1B;  // ]
        case 0xDE: return 0x28;  // '
        default: return 0;
    }
}

std::int32_t virtualKeyOfScanCode(std::uint32_t scanCode) {
    // The virtual keys whose keys send the extended prefix.
    const auto extended = [](std::int32_t vk) {
        return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E || (vk >= 0x5B && vk <= 0x5D) || vk == 0x6F ||
               vk == 0x90;
    };
    // Clear is keypad 5 without Num Lock; the game reads that key as keypad 5.
    constexpr std::int32_t CLEAR = 0x0C;
    const std::uint32_t scan = scanCode & 0x7F;
    const bool wantExtended = (scanCode & 0x80) != 0;
    if (scan == 0) return 0;
    std::int32_t plain = 0;
    for (std::int32_t vk = 1; vk < 0xFF; ++vk) {
        if (vk == CLEAR || scanCodeOf(vk) != scan) continue;
        if (extended(vk) == wantExtended) return vk;
        if (!extended(vk) && plain == 0) plain = vk;
    }
    return wantExtended ? plain : 0;
}

std::int32_t mouseButtonCode(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        case SDL_BUTTON_X1: return 5;
        case SDL_BUTTON_X2: return 6;
        default: return 0;
    }
}

std::int32_t virtualKeyOf(std::int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 0x61 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT: case SDLK_RALT: return 0x12;
        case SDLK_CLEAR: case SDLK_KP_CLEAR: return 0x0C;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_SPACE: return 0x20;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_SELECT: return 0x29;
        case SDLK_PRINTSCREEN: return 0x2C;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_HELP: return 0x2F;
        case SDLK_LGUI: return 0x5B;
        case SDLK_RGUI: return 0x5C;
        case SDLK_APPLICATION: return 0x5D;
        case SDLK_KP_0: return 0x60;
        case SDLK_KP_MULTIPLY: return 0x6A;
        case SDLK_KP_PLUS: return 0x6B;
        case SDLK_SEPARATOR: case SDLK_KP_COMMA: return 0x6C;
        case SDLK_KP_MINUS: return 0x6D;
        case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return 0x6E;
        case SDLK_KP_DIVIDE: return 0x6F;
        case SDLK_NUMLOCKCLEAR: return 0x90;
        case SDLK_SCROLLLOCK: return 0x91;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: case SDLK_PLUS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_SLASH: return 0xBF;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return 0;
    }
}

}  // namespace platform
