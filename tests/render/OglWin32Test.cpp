#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "app/Vista.h"
#include "match/JuegoBillar.h"
#include "platform/MessageBox.h"
#include "render/OglWin32.h"
#include "render/ServiciosVentana.h"
#include "support/TestSupport.h"
#include "support/XDisplay.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxRequest;

// The real SDL2 window system, watched: records placements, focus and flashes can be forced,
// and one creation step can be made to fail.
class SistemaVigilado : public platform::WindowSystem {
public:
    std::string fallar;  // "start", "window", "context", "current" or empty
    std::vector<std::vector<int>> colocaciones;
    int destellos = 0;
    int foco = -1;  // -1: as SDL2 says

    bool start(std::string& error) override { return fallar != "start" && WindowSystem::start(error); }
    bool createWindow(const std::string& t, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      platform::WindowStyle s, std::int32_t c) override {
        return fallar != "window" && WindowSystem::createWindow(t, x, y, w, h, s, c);
    }
    bool createContext() override { return fallar != "context" && WindowSystem::createContext(); }
    bool makeCurrent() override { return fallar != "current" && WindowSystem::makeCurrent(); }
    void place(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        colocaciones.push_back({x, y, w, h});
        WindowSystem::place(x, y, w, h);
    }
    bool hasFocus() override { return foco < 0 ? WindowSystem::hasFocus() : foco == 1; }
    void flash() override { ++destellos; }
};

// Message boxes answered by the test and remembered.
class Cajas {
public:
    explicit Cajas(MessageBoxAnswer respuesta = MessageBoxAnswer::Yes) {
        platform::setMessageBoxHook([this, respuesta](const MessageBoxRequest& r) {
            vistas.push_back(r);
            std::fprintf(stderr, "box: %s\n", r.text.c_str());
            return r.buttons == platform::MessageBoxButtons::YesNo ? respuesta : MessageBoxAnswer::Ok;
        });
    }
    ~Cajas() { platform::setMessageBoxHook({}); }
    std::vector<MessageBoxRequest> vistas;
};

GraphicsConfig configEnModo(std::int32_t modo) {
    GraphicsConfig config;
    config.window.width = 1024;
    config.window.height = 700;
    config.fullScreen.width = 1280;  // the test display's own size
    config.fullScreen.height = 1024;
    config.setScreenMode(modo);
    return config;
}

class Ventana : public ::testing::Test {
protected:
    void SetUp() override {
        cuevora::test::ensureXDisplay();
        installSoundSystem(&sonidos);
    }
    void TearDown() override {
        installSoundSystem(nullptr);
        processGlobals.view = nullptr;
    }
    std::unique_ptr<OglWin32> abrir(GraphicsConfig& config, SistemaVigilado** vigilado = nullptr) {
        auto sistema = std::make_unique<SistemaVigilado>();
        if (vigilado) *vigilado = sistema.get();
        auto ventana = std::make_unique<OglWin32>(nullptr, nullptr, nullptr, &config, std::move(sistema));
        drainWindowMessages();  // the window's own start-up events
        return ventana;
    }

    SoundSystemGrabador sonidos;
};

}  // namespace

TEST_F(Ventana, OpensInEachDisplayModeWithACompatibilityContext) {
    for (std::int32_t modo : {0, 1, 2, 7}) {
        SCOPED_TRACE(modo);
        GraphicsConfig config = configEnModo(modo);
        auto ventana = abrir(config);
        SDL_Window* w = ventana->sistema().window();
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(SDL_GetWindowTitle(w), "Cuevora");
        // GL starts once the view asks for the cameras.
        ASSERT_NO_THROW(ventana->initCameras());
        EXPECT_TRUE(GLEW_VERSION_2_1);
        EXPECT_TRUE(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object || GLEW_EXT_framebuffer_object);
        GLint perfil = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &perfil);
        EXPECT_EQ(perfil & GL_CONTEXT_CORE_PROFILE_BIT, 0);
        const Uint32 banderas = SDL_GetWindowFlags(w);
        int minAncho = 0, minAlto = 0;
        SDL_GetWindowMinimumSize(w, &minAncho, &minAlto);
        EXPECT_EQ(minAncho, 800);
        EXPECT_EQ(minAlto, 600);
        if (modo == 1) {
            EXPECT_NE(banderas & SDL_WINDOW_BORDERLESS, 0u);
            EXPECT_EQ(ventana->configuracion().current.width, 1280);
            EXPECT_EQ(ventana->configuracion().current.height, 1024);
        } else if (modo == 2) {
            EXPECT_NE(banderas & SDL_WINDOW_FULLSCREEN, 0u);
        } else {
            EXPECT_EQ(banderas & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN), 0u);
            EXPECT_EQ(ventana->configuracion().current.width, 1024);
        }
    }
    // The turn-notification sound, once per window, at a quarter of its loudness.
    const auto llamadas = sonidos.llamadas();
    ASSERT_GE(llamadas.size(), 2u);
    EXPECT_EQ(llamadas[0].tipo, "load");
    EXPECT_EQ(llamadas[0].ruta, L"..\\data\\sound\\ui/notify_turn.wav");
    EXPECT_EQ(llamadas[1].tipo, "gain");
    EXPECT_EQ(llamadas[1].factor, "");
    EXPECT_FLOAT_EQ(llamadas[1].valor, 0.25f);
}

TEST_F(Ventana, ARefusedFullScreenOffersTheDesktopMode) {
    Cajas cajas(MessageBoxAnswer::Yes);
    GraphicsConfig config = configEnModo(2);
    config.fullScreen.width = 1234;
    config.fullScreen.height = 567;
    config.current = config.fullScreen;
    auto ventana = abrir(config);
    ASSERT_EQ(cajas.vistas.size(), 1u);
    EXPECT_EQ(cajas.vistas[0].text,
              "The requested full screen mode is not supported by\nyour video card. Use windowed mode instead?");
    EXPECT_EQ(ventana->configuracion().current.mode, 1);
    EXPECT_NE(SDL_GetWindowFlags(ventana->sistema().window()) & SDL_WINDOW_BORDERLESS, 0u);
}

TEST_F(Ventana, CreationFailuresShowTheirTextAndEndWithCode1) {
    // Each case runs in a fresh process: a forked child would share this process's connection
    // to the display, and its window calls would break that connection for the tests after.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<const char*, const char*> casos[] = {
        {"start", "No window can be opened on the display."},
        {"window", "Window creation error."},
        {"context", "Can't create a GL rendering context."},
        {"current", "Can't activate the GL rendering context."},
    };
    for (const auto& [paso, texto] : casos) {
        SCOPED_TRACE(paso);
        EXPECT_EXIT(
            {
                Cajas cajas;
                GraphicsConfig config = configEnModo(0);
                auto sistema = std::make_unique<SistemaVigilado>();
                sistema->fallar = paso;
                OglWin32 ventana(nullptr, nullptr, nullptr, &config, std::move(sistema));
            },
            ::testing::ExitedWithCode(1), std::string("box: ") + texto);
    }
    EXPECT_EXIT(
        {
            Cajas cajas(MessageBoxAnswer::No);
            GraphicsConfig config = configEnModo(2);
            config.fullScreen.width = 1234;
            config.current = config.fullScreen;
            OglWin32 ventana(nullptr, nullptr, nullptr, &config, std::make_unique<SistemaVigilado>());
        },
        ::testing::ExitedWithCode(1), "box: Unable to create display window.\nProgram will now close.");
}

TEST_F(Ventana, ThePumpTakesOneMessagePerPassAndGatesFramesOnInputBursts) {
    GraphicsConfig config = configEnModo(0);
    auto ventana = abrir(config);
    std::vector<std::pair<bool, bool>> pasos;
    const auto pasada = [&] {
        ventana->pumpMessageStep([&](bool render, bool quit) {
            EXPECT_TRUE(ventana->tienePasoGuardado());
            pasos.emplace_back(render, quit);
        });
        EXPECT_FALSE(ventana->tienePasoGuardado());
    };
    const auto empujar = [](Uint32 tipo) {
        SDL_Event e{};
        e.type = tipo;
        if (tipo == SDL_KEYDOWN || tipo == SDL_KEYUP) e.key.keysym.sym = SDLK_a;
        if (tipo == SDL_WINDOWEVENT) e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
    };

    pasada();  // empty queue: a frame
    for (int i = 0; i < 22; ++i) empujar(i % 3 == 0 ? SDL_KEYDOWN : i % 3 == 1 ? SDL_KEYUP : SDL_MOUSEMOTION);
    empujar(SDL_WINDOWEVENT);
    empujar(SDL_QUIT);
    for (int i = 0; i < 24; ++i) pasada();

    ASSERT_EQ(pasos.size(), 25u);
    EXPECT_EQ(pasos[0], std::make_pair(true, false));
    std::vector<int> dibujadas;
    for (int i = 1; i <= 22; ++i)
        if (pasos[static_cast<std::size_t>(i)].first) dibujadas.push_back(i);
    EXPECT_EQ(dibujadas, (std::vector<int>{11, 22}));  // every eleventh input message
    EXPECT_EQ(pasos[23], std::make_pair(true, false));  // another message draws
    EXPECT_EQ(pasos[24], std::make_pair(true, true));   // the quit, not dispatched
}

TEST_F(Ventana, AltEnterSwitchesBetweenTheWindowAndTheDesktopBlocks) {
    GraphicsConfig config = configEnModo(0);
    SistemaVigilado* sistema = nullptr;
    auto ventana = abrir(config, &sistema);
    platform::WindowMessage mover;
    mover.kind = platform::MessageKind::Move;
    mover.x = -40;
    mover.y = -25;
    ventana->windowProc(mover);
    platform::WindowMessage altEnter;
    altEnter.kind = platform::MessageKind::KeyDown;
    altEnter.key = 0x0D;
    altEnter.alt = true;

    ventana->windowProc(altEnter);  // window -> desktop, never straight to full screen
    EXPECT_EQ(ventana->configuracion().current.mode, 1);
    EXPECT_EQ(sistema->colocaciones.back(), (std::vector<int>{0, 0, 1280, 1024}));
    ventana->windowProc(mover);     // moves outside window mode are not kept
    ventana->windowProc(altEnter);  // desktop -> window, at the kept position
    EXPECT_EQ(ventana->configuracion().current.mode, 0);
    EXPECT_EQ(sistema->colocaciones.back(), (std::vector<int>{-40, -25, 1024, 700}));

    ventana->configuracion().current.mode = 2;  // full screen -> window
    ventana->windowProc(altEnter);
    EXPECT_EQ(ventana->configuracion().current.mode, 0);

    const std::size_t antes = sistema->colocaciones.size();
    ventana->configuracion().current.mode = 5;  // another value: nothing
    ventana->windowProc(altEnter);
    EXPECT_EQ(ventana->configuracion().current.mode, 5);
    EXPECT_EQ(sistema->colocaciones.size(), antes);
}

TEST_F(Ventana, SizesARefusedDisplayChangeAndMinimising) {
    Cajas cajas;
    GraphicsConfig config = configEnModo(0);
    auto ventana = abrir(config);
    platform::WindowMessage m;
    m.kind = platform::MessageKind::Size;
    m.x = 900;
    m.y = 650;
    ventana->windowProc(m);
    EXPECT_EQ(ventana->configuracion().window.width, 900);
    EXPECT_EQ(ventana->configuracion().current.height, 650);
    m.kind = platform::MessageKind::Minimized;
    m.x = m.y = 0;
    ventana->windowProc(m);
    EXPECT_EQ(ventana->configuracion().current.width, 900);

    ventana->configuracion().fullScreen.width = 1234;
    ventana->configuracion().current.mode = 2;
    EXPECT_FALSE(ventana->applyDisplayMode());
    ASSERT_EQ(cajas.vistas.size(), 1u);
    EXPECT_EQ(cajas.vistas[0].text, "Display settings aren't compatible with your display device");
    EXPECT_EQ(ventana->configuracion().current.mode, 2);
}

namespace {

struct FormularioSalida : FormExitGame_interface {
    bool visible = false;
    int mostrados = 0;
    bool mostrado() const override { return visible; }
    void mostrarPorCierre() override {
        visible = true;
        ++mostrados;
    }
};

struct Navegadores : WebBrowserManager_interface {
    int abiertos = 2;
    bool web = false;
    bool closeNextBrowser() override {
        if (abiertos == 0) return true;
        --abiertos;
        return false;
    }
    bool browserExists() const override { return abiertos > 0; }
    bool webScreenVisible() const override { return web; }
};

}  // namespace

TEST_F(Ventana, ClosingAsksDuringAMatchAndClosesTheBrowsersFirst) {
    cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
    JuegoBillar juego;
    GraphicsConfig config = configEnModo(0);
    auto ventana = std::make_unique<OglWin32>(&juego, nullptr, nullptr, &config, std::make_unique<SistemaVigilado>());
    drainWindowMessages();
    FormularioSalida formulario;
    Navegadores navegadores;
    instalarFormExitGame(&formulario);
    instalarWebBrowserManager(&navegadores);
    bool quit = false;
    const auto pasada = [&] { ventana->pumpMessageStep([&](bool, bool q) { quit = quit || q; }); };

    juego.estado = estadoJuego::JUGANDO;
    ventana->onClose();
    ventana->onClose();  // the form is up: the close goes on
    EXPECT_EQ(formulario.mostrados, 1);
    EXPECT_EQ(navegadores.abiertos, 1);  // web menu in use: one browser closing
    pasada();
    EXPECT_FALSE(quit);
    ventana->onClose();  // the last browser closes
    ventana->onClose();  // none remains: the quit
    for (int i = 0; i < 5 && !quit; ++i) pasada();
    EXPECT_TRUE(quit);
    instalarFormExitGame(nullptr);
    instalarWebBrowserManager(nullptr);
}

TEST_F(Ventana, FlashingCallsAttentionOnlyWhenTheWindowIsBehind) {
    GraphicsConfig config = configEnModo(0);
    SistemaVigilado* sistema = nullptr;
    auto ventana = abrir(config, &sistema);
    Navegadores navegadores;
    instalarWebBrowserManager(&navegadores);
    const auto sonados = [&] {
        int n = 0;
        for (const auto& l : sonidos.llamadas()) n += l.tipo == "play";
        return n;
    };

    sistema->foco = 1;
    ventana->flashWindow();
    EXPECT_EQ(sistema->destellos, 0);
    EXPECT_EQ(sonados(), 0);
    navegadores.web = true;  // in front, but the web screen shows: the sound only
    ventana->flashWindow();
    EXPECT_EQ(sistema->destellos, 0);
    EXPECT_EQ(sonados(), 1);
    sistema->foco = 0;
    ventana->flashWindow();
    EXPECT_EQ(sistema->destellos, 1);
    EXPECT_EQ(sonados(), 2);
    instalarWebBrowserManager(nullptr);
}
