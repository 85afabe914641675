// The parent input controller with children that note their calls: creation order and keys, the
// choice of a child per event with its activation, the reset of the aiming modes on a new match
// value, the capture keys, keys held across a change of child, Alt releasing Ctrl, characters,
// the pointer (cursor, capture, confinement, relative mode) and the input thread's hand-over of
// relative motion to the chosen child.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DoblesEntrada.h"
#include "app/ControladorPadre.h"
#include "app/EntradaGUI.h"
#include "support/Esperas.h"

namespace {

using namespace cuevora::test;
using platform::MessageKind;
using platform::WindowMessage;
using Lista = std::vector<std::string>;

WindowMessage mensaje(MessageKind kind, std::int32_t key = 0) {
    WindowMessage m;
    m.kind = kind;
    m.key = key;
    return m;
}

WindowMessage movimiento(std::int32_t x, std::int32_t y) {
    WindowMessage m = mensaje(MessageKind::MouseMove);
    m.x = x;
    m.y = y;
    return m;
}

class GuiFalsa : public EntradaGUI {
public:
    bool modo = false, playing = false, captura = false;
    bool modoGUI() override { return modo; }
    bool playingVisible() override { return playing; }
    bool playingCapturaEntrada() override { return captura; }
};

class ControladorPadreTest : public ::testing::Test {
protected:
    ControladorPadreTest() {
        inicializarEntrada();
        vista.renderer = &renderer;
        vista.vistaLista.fijar(true);
        piezas.vista = &vista;
        piezas.lector = &lector;
        padre = std::make_unique<ControladorPadre>(
            &vista, piezas, nullptr,
            [this](int clave, const PiezasEntrada& p) {
                orden.push_back(clave);
                auto h = std::make_unique<HijoAnotador>(clave, p, registro);
                hijos[clave] = h.get();
                return h;
            },
            &puntero);
    }
    ~ControladorPadreTest() override {
        padre.reset();
        instalarEntradaGUI(nullptr);
    }

    // The state of the match for the key wanted: 5 with a local turn in `fase`.
    void jugando(std::int32_t fase) {
        lector.estado = 5;
        lector.fase = fase;
    }

    RegistroHijos registro;
    LectorEntrada lector;
    RendererCapturas renderer;
    PunteroAnotador puntero;
    VistaEntrada vista;
    PiezasEntrada piezas;
    std::vector<int> orden;
    HijoAnotador* hijos[9] = {};
    std::unique_ptr<ControladorPadre> padre;
};

TEST_F(ControladorPadreTest, NineChildrenInCreationOrderAndTheChoiceTable) {
    EXPECT_EQ(orden, (std::vector<int>{0, 1, 2, 3, 5, 6, 4, 7, 8}));
    for (int k = 0; k < 9; ++k) EXPECT_EQ(padre->hijo(k), hijos[k]);
    // The per-frame update joined the view's callbacks.
    EXPECT_EQ(vista.callbacksFrame.size(), 1u);

    GuiFalsa gui;
    instalarEntradaGUI(&gui);
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        int clave;
    };
    const std::vector<Caso> casos = {
        {"menus", [] {}, 0},
        {"web screen", [&] { vista.webVisible = true; }, 8},
        {"replay", [&] { lector.replay = true; }, 3},
        {"panoramic", [&] { jugando(5); renderer.panoramica = true; }, 7},
        {"aiming 4", [&] { jugando(4); }, 1},
        {"aiming 8", [&] { jugando(8); }, 1},
        {"ball in hand", [&] { jugando(9); }, 2},
        {"naming", [&] { jugando(10); }, 4},
        {"other phase", [&] { jugando(3); }, 0},
        {"opponent's turn", [&] { jugando(5); lector.local = false; }, 5},
        {"GUI holds the input", [&] { jugando(5); gui.modo = true; }, 0},
        {"GUI mode with the free in-match screen", [&] { jugando(5); gui.modo = true; gui.playing = true; }, 1},
        {"GUI mode with the capturing in-match screen",
         [&] { jugando(5); gui.modo = gui.playing = gui.captura = true; }, 0},
        {"pre-match screen", [&] { lector.estado = 9; vista.fijarEstadoActual(std::make_shared<StateMachineState>(
                                  5, std::map<int, StateMachineState::Destino>{}, nullptr, nullptr, nullptr, false)); }, 6},
        {"pre-match state elsewhere", [&] { lector.estado = 10; }, 0},
    };
    for (const Caso& c : casos) {
        lector.estado = 0;
        lector.fase = 1;
        lector.local = true;
        lector.replay = false;
        vista.webVisible = false;
        renderer.panoramica = false;
        gui.modo = gui.playing = gui.captura = false;
        vista.fijarEstadoActual(nullptr);
        c.preparar();
        EXPECT_EQ(padre->elegirControlador(), hijos[c.clave]) << c.nombre;
    }
}

TEST_F(ControladorPadreTest, AChangeOfChildDeactivatesTheOldOneAndActivatesTheNewOne) {
    padre->elegirControlador();
    EXPECT_EQ(padre->hijoActual(), hijos[0]);
    EXPECT_EQ(registro.tomar(), Lista{});  // the first choice only becomes current
    padre->elegirControlador();
    EXPECT_EQ(registro.tomar(), Lista{});
    jugando(5);
    padre->elegirControlador();
    EXPECT_EQ(registro.tomar(), (Lista{"0:desactivar", "1:activar"}));

    // A new match value resets every child's modes before the message is handled.
    lector.tiro = 3;
    padre->filtrarMensaje(mensaje(MessageKind::Size));
    Lista esperada;
    for (int k = 0; k < 9; ++k) esperada.push_back(std::to_string(k) + ":reiniciarModos");
    EXPECT_EQ(registro.tomar(), esperada);
    padre->filtrarMensaje(mensaje(MessageKind::Size));
    EXPECT_EQ(registro.tomar(), Lista{});
}

TEST_F(ControladorPadreTest, CaptureKeysHeldKeysAltAndCharacters) {
    jugando(5);
    padre->filtrarMensaje(mensaje(MessageKind::Size));
    registro.tomar();

    // Ctrl+F9: screenshot; Ctrl+F8: tiled capture; neither reaches the child.
    EXPECT_TRUE(padre->filtrarMensaje(mensaje(MessageKind::KeyDown, 17)));
    padre->filtrarMensaje(mensaje(MessageKind::KeyDown, 120));
    padre->filtrarMensaje(mensaje(MessageKind::KeyDown, 119));
    EXPECT_EQ(renderer.llamadas, (Lista{"onF8Key", "onF9Key"}));
    EXPECT_EQ(registro.tomar(), Lista{"1:down 17"});
    // F9 alone reaches the child.
    padre->filtrarMensaje(mensaje(MessageKind::KeyUp, 17));
    padre->filtrarMensaje(mensaje(MessageKind::KeyDown, 120));
    EXPECT_EQ(registro.tomar(), (Lista{"1:up 17", "1:down 120"}));

    // A key held while the child changes is released on the new child.
    padre->filtrarMensaje(mensaje(MessageKind::KeyDown, 'S'));
    lector.local = false;
    padre->filtrarMensaje(mensaje(MessageKind::KeyUp, 'S'));
    EXPECT_EQ(registro.tomar(), (Lista{"1:down 83", "1:desactivar", "5:activar", "5:up 83"}));
    EXPECT_EQ(estadoEntrada().teclas['S'], 0);
    // A key-up of a key nobody holds reaches no child.
    padre->filtrarMensaje(mensaje(MessageKind::KeyUp, 'Q'));
    EXPECT_EQ(registro.tomar(), Lista{});

    // Releasing Alt releases Ctrl first (Ctrl+Alt is not a system key).
    WindowMessage ctrl = mensaje(MessageKind::KeyDown, 17);
    padre->filtrarMensaje(ctrl);
    WindowMessage alt = mensaje(MessageKind::KeyDown, 18);
    alt.ctrl = alt.alt = true;
    padre->filtrarMensaje(alt);
    padre->filtrarMensaje(mensaje(MessageKind::KeyUp, 18));
    EXPECT_EQ(registro.tomar(), (Lista{"5:down 17", "5:down 18", "5:up 17", "5:up 18"}));

    // Backspace gives no character; other characters pass.
    WindowMessage c = mensaje(MessageKind::Char);
    c.character = 8;
    padre->filtrarMensaje(c);
    c.character = 'l';
    padre->filtrarMensaje(c);
    EXPECT_EQ(registro.tomar(), Lista{"5:char 108"});

    // Codes above 511 are neither recorded nor forwarded.
    padre->teclaPulsada(600, 0);
    padre->teclaSoltada(600, 0);
    EXPECT_EQ(registro.tomar(), Lista{});
    EXPECT_EQ(estadoEntrada().teclas[511], 0);

    // Alt+key is left to the window (handled false) and frees the pointer; F10 reaches the child.
    WindowMessage altEnter = mensaje(MessageKind::KeyDown, 13);
    altEnter.alt = true;
    puntero.llamadas.clear();
    EXPECT_FALSE(padre->filtrarMensaje(altEnter));
    EXPECT_EQ(puntero.llamadas, (Lista{"show", "release"}));
    EXPECT_TRUE(padre->filtrarMensaje(mensaje(MessageKind::KeyDown, 121)));
    EXPECT_EQ(registro.tomar(), Lista{"5:down 121"});
    // Messages the input does not read are left to the window.
    EXPECT_FALSE(padre->filtrarMensaje(mensaje(MessageKind::Close)));
}

TEST_F(ControladorPadreTest, ButtonsWheelAndPositions) {
    jugando(9);
    padre->filtrarMensaje(mensaje(MessageKind::Size));
    registro.tomar();
    WindowMessage b = mensaje(MessageKind::ButtonDown, 2);
    b.x = 30;
    b.y = 40;
    padre->filtrarMensaje(b);
    EXPECT_EQ(estadoEntrada().botones[1], 1);
    b.kind = MessageKind::ButtonUp;
    padre->filtrarMensaje(b);
    EXPECT_EQ(estadoEntrada().botones[1], 0);
    WindowMessage w = mensaje(MessageKind::Wheel);
    w.wheel = -1;
    padre->filtrarMensaje(w);
    padre->filtrarMensaje(movimiento(100, 200));
    EXPECT_EQ(registro.tomar(), (Lista{"2:boton 1 down 30,40", "2:down 2", "2:boton 1 up 30,40", "2:up 2",
                                       "2:ruedaRaton -120", "2:pos 100,200"}));
}

TEST_F(ControladorPadreTest, ThePointerFollowsTheChildAndTheClientArea) {
    // A menu child (absolute pointer): entering the window captures the mouse and hides the
    // cursor; leaving it shows the cursor and lets the mouse go.
    padre->filtrarMensaje(movimiento(10, 10));
    EXPECT_EQ(puntero.llamadas, (Lista{"capture", "hide"}));
    EXPECT_TRUE(padre->capturado());
    puntero.llamadas.clear();
    padre->filtrarMensaje(movimiento(20, 10));
    EXPECT_EQ(puntero.llamadas, Lista{});
    padre->filtrarMensaje(movimiento(900, 10));
    EXPECT_EQ(puntero.llamadas, (Lista{"show", "release"}));
    EXPECT_FALSE(padre->capturado());

    // A relative child while the game holds the mouse: relative mode on, pointer confined; the
    // pointer outside the client area keeps both.
    hijos[1]->relativo = true;
    padre->filtrarMensaje(movimiento(10, 10));
    jugando(5);
    puntero.llamadas.clear();
    padre->filtrarMensaje(movimiento(12, 10));
    EXPECT_TRUE(padre->ratonRelativo().registered());
    EXPECT_EQ(puntero.llamadas, Lista{"confine"});
    puntero.llamadas.clear();
    padre->filtrarMensaje(movimiento(-5, 10));
    EXPECT_EQ(puntero.llamadas, Lista{});
    EXPECT_TRUE(padre->confinado());
    EXPECT_TRUE(padre->ratonRelativo().registered());

    // Losing the focus shows the cursor and makes the child release its keys; with the mouse
    // no longer held, relative mode goes off at the next message.
    registro.tomar();
    padre->filtrarMensaje(mensaje(MessageKind::FocusLost));
    EXPECT_EQ(puntero.llamadas, Lista{"show"});
    EXPECT_EQ(registro.tomar(), Lista{"1:perderFoco"});
    padre->filtrarMensaje(mensaje(MessageKind::Size));
    EXPECT_FALSE(padre->ratonRelativo().registered());

    // Back to a menu child: the confinement ends with the next move; outside the window the
    // cursor shows. Without the focus, moves change nothing.
    lector.estado = 0;
    puntero.llamadas.clear();
    padre->filtrarMensaje(movimiento(-5, 10));
    EXPECT_EQ(puntero.llamadas, (Lista{"free", "show", "release"}));
    puntero.primerPlano = false;
    puntero.llamadas.clear();
    padre->filtrarMensaje(movimiento(10, 10));
    EXPECT_EQ(puntero.llamadas, Lista{});
    padre->filtrarMensaje(mensaje(MessageKind::MouseLeave));
    EXPECT_EQ(puntero.llamadas, Lista{"show"});
}

TEST_F(ControladorPadreTest, RelativeMotionReachesTheChosenChildOnTheInputThread) {
    hijos[1]->relativo = true;
    padre->filtrarMensaje(movimiento(10, 10));  // in the menus the cursor hides: the game holds the mouse
    jugando(5);
    padre->filtrarMensaje(movimiento(11, 10));  // aiming: relative mode on
    ASSERT_TRUE(padre->ratonRelativo().registered());
    registro.tomar();

    // Reports queued while nobody pumps reach the child at once.
    padre->ratonRelativo().queue(3, -2);
    padre->ratonRelativo().queue(4, 1);
    ASSERT_TRUE(esperarQue([&] { return hijos[1]->movimientos == 2; }));
    // Taken once per frame by the view's per-frame update.
    vista.callbacksFrame[0](&vista);
    vista.callbacksFrame[0](&vista);
    EXPECT_EQ(registro.tomar(), Lista{"1:actualizar 7.000000 -1.000000"});

    // Not registered: reports are dropped.
    padre->ratonRelativo().setRegistered(false);
    padre->ratonRelativo().queue(5, 5);
    padre->ratonRelativo().setRegistered(true);
    padre->ratonRelativo().queue(1, 1);
    ASSERT_TRUE(esperarQue([&] { return hijos[1]->movimientos == 3; }));
    vista.callbacksFrame[0](&vista);
    EXPECT_EQ(registro.tomar(), Lista{"1:actualizar 1.000000 1.000000"});
}

TEST(ControladorPadre, AParentDestroyedLeavesTheViewsUpdateHarmless) {
    inicializarEntrada();
    VistaEntrada vista;
    RendererCapturas renderer;
    vista.renderer = &renderer;
    vista.vistaLista.fijar(true);
    LectorEntrada lector;
    PiezasEntrada piezas{&vista, &lector, nullptr, nullptr, nullptr};
    PunteroAnotador puntero;
    RegistroHijos registro;
    auto fabrica = [&](int clave, const PiezasEntrada& p) { return std::make_unique<HijoAnotador>(clave, p, registro); };
    { ControladorPadre padre(&vista, piezas, nullptr, fabrica, &puntero); }
    ASSERT_EQ(vista.callbacksFrame.size(), 1u);
    vista.callbacksFrame[0](&vista);
    // A second parent can open the relative motion source again.
    ControladorPadre otro(&vista, piezas, nullptr, fabrica, &puntero);
    EXPECT_EQ(otro.errorEntrada(), "");
}

}  // namespace
