// The main window's messages as the game's pump takes them, on a real SDL2 window under the test
// display: events that a later one supersedes are merged as the Windows queue merges them, the
// display is read on every poll however long the queue, and what one read brings of relative
// motion reaches the input side as one report.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/RawMouse.h"
#include "platform/WindowMessages.h"
#include "support/Esperas.h"
#include "support/XDisplay.h"

namespace {

using namespace cuevora::test;
using platform::MessageKind;
using platform::WindowMessage;

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ensureXDisplay();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        ventana_ = SDL_CreateWindow("messages", 100, 100, 300, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(ventana_, nullptr) << SDL_GetError();
        ASSERT_TRUE(esperarQue([&] {
            SDL_PumpEvents();
            return SDL_GetKeyboardFocus() == ventana_;
        })) << "the test window never got the focus";
        vaciar();
    }
    void TearDown() override {
        raton_.close();
        if (ventana_) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_DestroyWindow(ventana_);
        }
        if (x_) XCloseDisplay(x_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Every message waiting now.
    std::vector<WindowMessage> vaciar() {
        std::vector<WindowMessage> tomados;
        WindowMessage m;
        while (platform::pollWindowMessage(m)) tomados.push_back(m);
        return tomados;
    }
    static void empujar(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event tecla(Uint32 tipo, SDL_Keycode sym, bool repeticion) {
        SDL_Event e{};
        e.type = tipo;
        e.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeticion ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        return e;
    }
    static SDL_Event texto(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, t, sizeof(e.text.text));
        return e;
    }
    static SDL_Event movimiento(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // The mouse in relative mode over the window, its reports going to raton_.
    void modoRelativo() {
        ASSERT_TRUE(raton_.open());
        raton_.setRegistered(true);
        ASSERT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
        vaciar();
    }
    // The mouse moved by (dx, dy) counts, as a real mouse reports it.
    void mover(int dx, int dy) {
        XTestFakeRelativeMotionEvent(x_, dx, dy, CurrentTime);
        XSync(x_, False);
    }
    // A round trip on SDL's own connection: every event the display sent it before (the motion
    // of `mover`) now waits in that connection's queue, for the next read.
    void alcanzarVentana() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(ventana_, &info)) << SDL_GetError();
        XSync(info.info.x11.display, False);
    }
    // The next report of the relative motion, taken on another thread as the input thread takes
    // it; false when none comes within the wait.
    bool siguienteInforme(std::int32_t& dx, std::int32_t& dy, std::chrono::milliseconds plazo = plazoEspera) {
        HiloAcotado hilo([&] { raton_.wait(dx, dy); }, [&] { raton_.close(); });
        return hilo.termina(plazo) && raton_.registered();
    }

    Display* x_ = nullptr;
    SDL_Window* ventana_ = nullptr;
    platform::RawMouseInput raton_;
};

TEST_F(WindowMessages, AMoveOrARepeatThatALaterOneSupersedesIsMerged) {
    empujar(movimiento(10, 10));
    empujar(movimiento(20, 20));
    SDL_Event boton{};
    boton.type = SDL_MOUSEBUTTONDOWN;
    boton.button.button = SDL_BUTTON_LEFT;
    boton.button.x = 20;
    boton.button.y = 20;
    empujar(boton);
    empujar(movimiento(30, 30));
    // S pressed and held (two repeats, each with its character), A repeating once, S released.
    empujar(tecla(SDL_KEYDOWN, SDLK_s, false));
    empujar(texto("s"));
    empujar(tecla(SDL_KEYDOWN, SDLK_s, true));
    empujar(texto("s"));
    empujar(tecla(SDL_KEYDOWN, SDLK_a, true));
    empujar(texto("a"));
    empujar(tecla(SDL_KEYDOWN, SDLK_s, true));
    empujar(texto("s"));
    empujar(tecla(SDL_KEYUP, SDLK_s, false));

    std::vector<std::string> vistos;
    for (const WindowMessage& m : vaciar()) {
        switch (m.kind) {
            case MessageKind::MouseMove: vistos.push_back("move " + std::to_string(m.x)); break;
            case MessageKind::ButtonDown: vistos.push_back("button"); break;
            case MessageKind::KeyDown: vistos.push_back(std::string(m.repeat ? "repeat " : "down ") + char(m.key)); break;
            case MessageKind::KeyUp: vistos.push_back(std::string("up ") + char(m.key)); break;
            case MessageKind::Char: vistos.push_back(std::string("char ") + char(m.character)); break;
            default: break;  // the window's own events of the display
        }
    }
    EXPECT_EQ(vistos, (std::vector<std::string>{"move 20", "button", "move 30", "down S", "char s", "repeat A",
                                                "char a", "repeat S", "char s", "up S"}));
}

TEST_F(WindowMessages, TheDisplayIsReadOnEveryPollWhateverWaitsUnread) {
    modoRelativo();
    // A backlog: more keys than the pump takes in a while.
    for (int i = 0; i < 40; ++i) empujar(tecla(i % 2 ? SDL_KEYUP : SDL_KEYDOWN, SDLK_c, false));
    WindowMessage m;
    ASSERT_TRUE(platform::pollWindowMessage(m));

    // The mouse moves while the backlog waits: the next poll brings its report, not the end of
    // the backlog.
    mover(7, -3);
    alcanzarVentana();
    ASSERT_TRUE(platform::pollWindowMessage(m));
    std::int32_t dx = 0, dy = 0;
    ASSERT_TRUE(siguienteInforme(dx, dy)) << "the motion stayed unread behind the backlog";
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -3);
}

TEST_F(WindowMessages, WhatOneReadBringsOfRelativeMotionIsOneReport) {
    modoRelativo();
    // Distinct motions: SDL takes two equal reports of one millisecond for the same report of
    // two devices and drops the second.
    for (int i = 1; i <= 5; ++i) mover(i, 2 * i);
    alcanzarVentana();
    WindowMessage m;
    platform::pollWindowMessage(m);
    std::int32_t dx = 0, dy = 0;
    ASSERT_TRUE(siguienteInforme(dx, dy));
    EXPECT_EQ(dx, 15);
    EXPECT_EQ(dy, 30);
    EXPECT_FALSE(siguienteInforme(dx, dy, std::chrono::milliseconds(200))) << dx << " " << dy;
}

TEST(RawMouseBurst, ReportsQueuedWhileABurstLastsAreOneAndNestedBurstsEndWithTheOuterOne) {
    platform::RawMouseInput raton;
    ASSERT_TRUE(raton.open());
    raton.setRegistered(true);
    {
        platform::RawMouseBurst fuera;
        raton.queue(1, 2);
        {
            platform::RawMouseBurst dentro;
            raton.queue(10, 20);
        }
        raton.queue(100, 200);
    }
    // An empty burst queues nothing; outside a burst every report stands alone.
    { platform::RawMouseBurst vacio; }
    raton.queue(5, 5);
    std::int32_t dx = 0, dy = 0;
    ASSERT_TRUE(raton.wait(dx, dy));
    EXPECT_EQ(dx, 111);
    EXPECT_EQ(dy, 222);
    ASSERT_TRUE(raton.wait(dx, dy));
    EXPECT_EQ(dx, 5);
    EXPECT_EQ(dy, 5);
}

// The window's thread waits for the motion read before a key: the wait ends once the taker has
// handled every report queued before it (not merely taken it), at once when none is pending, and
// when its bound runs out while the taker is held up.
TEST(RawMouseInput, AWaitForTheMotionBeforeAKeyEndsOnceTheTakerHandledEveryReportQueuedBeforeIt) {
    using namespace std::chrono_literals;
    platform::RawMouseInput raton;
    ASSERT_TRUE(raton.open());
    raton.setRegistered(true);
    EXPECT_TRUE(raton.waitUntilHandled(0ms));

    std::atomic<int> sumados{0};
    std::promise<void> soltar;
    std::shared_future<void> suelto = soltar.get_future().share();
    std::thread tomador([&] {
        std::int32_t dx = 0, dy = 0;
        while (raton.wait(dx, dy)) {
            if (dx == 4) suelto.wait();
            std::this_thread::sleep_for(50ms);
            sumados += dx;
        }
    });
    raton.queue(1, 0);
    raton.queue(2, 0);
    EXPECT_TRUE(raton.waitUntilHandled(30s));
    EXPECT_EQ(sumados.load(), 3);

    raton.queue(4, 0);
    EXPECT_FALSE(raton.waitUntilHandled(100ms));
    soltar.set_value();
    EXPECT_TRUE(raton.waitUntilHandled(30s));
    EXPECT_EQ(sumados.load(), 7);
    raton.close();
    tomador.join();
}

}  // namespace
