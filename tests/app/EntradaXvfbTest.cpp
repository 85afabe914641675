// The parent controller on a real SDL2 window under the test display: the pointer moved with
// XTest, the window's events taken as the main loop takes them and handed to the parent's
// filter; relative motion pushed from another thread while nobody pumps.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "DoblesEntrada.h"
#include "app/ControladorPadre.h"
#include "support/Esperas.h"
#include "support/XDisplay.h"

namespace {

using namespace cuevora::test;

class EntradaXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ensureXDisplay();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
        ventana_ = SDL_CreateWindow("input", 100, 100, 300, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(ventana_, nullptr) << SDL_GetError();
        SDL_RaiseWindow(ventana_);
        SDL_SetWindowInputFocus(ventana_);
        ASSERT_TRUE(esperarQue([&] {
            bombear();
            return SDL_GetKeyboardFocus() == ventana_;
        })) << "the test window never got the focus";
        SDL_GetWindowPosition(ventana_, &wx_, &wy_);

        inicializarEntrada();
        vista_.renderer = &renderer_;
        vista_.vistaLista.fijar(true);
        PiezasEntrada piezas{&vista_, &lector_, nullptr, nullptr, ventana_};
        padre_ = std::make_unique<ControladorPadre>(&vista_, piezas, nullptr, [&](int clave, const PiezasEntrada& p) {
            auto h = std::make_unique<HijoAnotador>(clave, p, registro_);
            hijos_[clave] = h.get();
            return h;
        });
    }
    void TearDown() override {
        padre_.reset();
        if (ventana_) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            SDL_DestroyWindow(ventana_);
        }
        if (x_) XCloseDisplay(x_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The main loop's share: every waiting window message through the parent's filter.
    void bombear() {
        SDL_PumpEvents();
        platform::WindowMessage m;
        while (platform::pollWindowMessage(m))
            if (padre_) padre_->filtrarMensaje(m);
    }
    // The pointer to (x, y) of the window's client area, then the messages taken.
    void moverA(int x, int y) {
        XTestFakeMotionEvent(x_, -1, wx_ + x, wy_ + y, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        bombear();
        bombear();
    }
    static bool cursorVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

    Display* x_ = nullptr;
    SDL_Window* ventana_ = nullptr;
    int wx_ = 0, wy_ = 0;
    RegistroHijos registro_;
    LectorEntrada lector_;
    RendererCapturas renderer_;
    VistaEntrada vista_;
    HijoAnotador* hijos_[9] = {};
    std::unique_ptr<ControladorPadre> padre_;
};

TEST_F(EntradaXvfb, CursorGrabAndRelativeModeFollowTheChosenChild) {
    // Menus: the pointer inside hides the cursor, outside shows it again.
    moverA(150, 100);
    EXPECT_FALSE(cursorVisible());
    EXPECT_TRUE(padre_->capturado());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    moverA(-40, 100);
    EXPECT_TRUE(cursorVisible());
    EXPECT_FALSE(padre_->capturado());

    // Aiming: once the game holds the mouse, relative mode and confinement are on.
    moverA(150, 100);
    hijos_[1]->relativo = true;
    lector_.estado = 5;
    lector_.fase = 5;
    moverA(160, 100);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    EXPECT_EQ(SDL_GetWindowMouseGrab(ventana_), SDL_TRUE);
    EXPECT_FALSE(cursorVisible());
    // A move to outside the client area keeps both.
    moverA(-40, 100);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    EXPECT_EQ(SDL_GetWindowMouseGrab(ventana_), SDL_TRUE);
    EXPECT_FALSE(cursorVisible());

    // Back in the menus: relative mode and confinement end.
    lector_.estado = 0;
    moverA(150, 100);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    EXPECT_EQ(SDL_GetWindowMouseGrab(ventana_), SDL_FALSE);
}

TEST_F(EntradaXvfb, MotionReachesTheChildWhileTheGraphicsThreadIsBusy) {
    moverA(150, 100);
    hijos_[1]->relativo = true;
    lector_.estado = 5;
    lector_.fase = 5;
    moverA(151, 100);
    ASSERT_TRUE(padre_->ratonRelativo().registered());
    bombear();
    vista_.callbacksFrame[0](&vista_);  // takes what the moves left
    const int antes = hijos_[1]->movimientos;

    // The Graphics thread (this one) does not pump while another thread reports motion.
    std::thread otro([&] {
        for (int i = 0; i < 3; ++i) {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(ventana_);
            e.motion.x = 150;
            e.motion.y = 100;
            e.motion.xrel = 5;
            e.motion.yrel = -3;
            SDL_PushEvent(&e);
        }
    });
    otro.join();
    ASSERT_TRUE(esperarQue([&] { return hijos_[1]->movimientos == antes + 3; }));
    registro_.tomar();
    vista_.callbacksFrame[0](&vista_);
    vista_.callbacksFrame[0](&vista_);
    EXPECT_EQ(registro_.tomar(), std::vector<std::string>{"1:actualizar 15.000000 -9.000000"});
}

}  // namespace
