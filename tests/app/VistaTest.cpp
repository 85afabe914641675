/*
 * Drives the view and its graphics loop with a real match manager and doubles for the renderer,
 * sound and message box. Tests force the manager's state, then run one view update, one frame step
 * or the whole loop, and read the results from the doubles. Errors are followed across the layers:
 * from a listener back through the view, and from a posted task to the match, the listeners or the
 * view's abort text. The last test uses the desktop clipboard and needs an X display.
 */
#include "DoblesVista.h"
#include "app/GraphicsLoop.h"
#include "app/SonidoGrabado.h"
#include "app/Vista.h"
#include "app/VistaWin32OGL.h"
#include "platform/VideoSystem.h"
#include "support/XDisplay.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "support/PartidaPrueba.h"
#include "support/RelojFalso.h"
#include "match/connection_error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Records every event handed to it at once, and can be told to throw.
class EscuchaDirecta : public EscuchaEventosBillar {
public:
    // Closes here, while the override and the list of types still exist; in the base destructor
    // they would already be gone.
    ~EscuchaDirecta() override { cerrar(); }
    void onEventNoticed(const EventoTurno& evento) override {
        if (lanzar) throw std::runtime_error("listener broke");
        tipos.push_back(evento.tipo());
    }
    std::vector<std::int32_t> tipos;
    bool lanzar = false;
};

// A view set up with a real match manager (state forced by the test), the renderer double, the
// recording sound controller and the recording message box.
class VistaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before init so that the view finds the recording box from the start. TearDown
        // removes it because the box dies with the fixture.
        installGUIMessageBox(&caja);
        vista.init(&juego, &sonido, &renderer);
    }
    void TearDown() override { installGUIMessageBox(nullptr); }

    // Members are built in this order and destroyed in reverse. The work folder is therefore set
    // before anything else is built, and the view goes first, while the objects it was given
    // pointers to are still alive.
    cuevora::test::WorkFolderScope carpeta{cuevora::test::contentDir() / "bin"};
    JuegoBillar juego;
    ControlSonidoGrabador sonido;
    RendererGuion renderer;
    CajaGrabadora caja;
    Vista vista;
};

}  // namespace

TEST_F(VistaTest, InitLeavesTheViewReadyInState1) {
    EXPECT_TRUE(vista.vistaLista.estaActivo());
    ASSERT_TRUE(vista.estadoActual);
    EXPECT_EQ(vista.estadoActual->numero(), 1);
    EXPECT_NE(vista.textosMisc.getText(24), NO_STRING_DEFINED);
}

TEST_F(VistaTest, TheModelLoopsEndEndsTheLoop) {
    juego.estado = estadoJuego::ESPERANDO_SESION;
    EXPECT_FALSE(vista.actualizar());
    juego.estado = estadoJuego::FIN_MODELO;
    EXPECT_TRUE(vista.actualizar());
}

TEST_F(VistaTest, TheErrorStateShowsItsBoxOncePerEntryAndDrawsOnlyTheGui) {
    juego.estado = estadoJuego::ERROR_VISIBLE;
    // Three updates in the same state give three GUI frames but a single box. With no session
    // failure recorded, the text falls back to "Unknown".
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(vista.actualizar());
    EXPECT_EQ(caja.textos, std::vector<std::string>{"Error: Unknown"});
    EXPECT_EQ(renderer.framesGui, 3);

    // The box's button hides it and acknowledges the state.
    juego.senalVista.fijar(false);
    caja.alPulsar();
    EXPECT_FALSE(caja.visible);
    EXPECT_TRUE(juego.senalVista.estaActivo());

    // Leaving the error state and entering it again must show a second box, even though the text
    // is the same.
    juego.estado = estadoJuego::ESPERANDO_SESION;
    vista.actualizar();
    juego.estado = estadoJuego::ERROR_VISIBLE;
    vista.actualizar();
    EXPECT_EQ(caja.textos.size(), 2u);
}

TEST(VistaError, TheBoxCarriesTheMatchManagersErrorText) {
    cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
    JuegoSesionFallida juego{OnlineLaunchParams{}};
    // Runs on this thread and returns once the session has failed, so the error text is in place
    // before the view is updated.
    juego.bucleModelo();  // the one launched session fails: its text is kept
    ControlSonidoGrabador sonido;
    RendererGuion renderer;
    CajaGrabadora caja;
    installGUIMessageBox(&caja);
    Vista vista;
    vista.init(&juego, &sonido, &renderer);
    juego.estado = estadoJuego::ERROR_VISIBLE;
    vista.actualizar();
    installGUIMessageBox(nullptr);
    EXPECT_EQ(caja.textos, std::vector<std::string>{"Error: Online sessions are not available."});
}

TEST_F(VistaTest, EventsAreRelayedAtOnceAndListenerErrorsComeBackMarked) {
    EscuchaDirecta escucha;
    vista.addListener(&escucha);
    juego.notifyEvent(EventoTurno(EV_CHOQUE_BANDA, 10));
    EXPECT_EQ(escucha.tipos, std::vector<std::int32_t>{EV_CHOQUE_BANDA});

    escucha.lanzar = true;
    try {
        // Called on the view directly, so the exception reaches the test as the view rethrows it:
        // the listener's text followed by the place it passed through.
        vista.onEventNoticed(EventoTurno(EV_CHOQUE_BOLAS, 11));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "listener broke/OGL::onEventNoticed");
    }
}

TEST_F(VistaTest, TheFrameStepPlaysDueSoundsRunsCallbacksInOrderAndIsNotReentrant) {
    // A test process may reach its first frame within 6 ms of the clock's origin.
    RelojFalso reloj(1000);
    std::vector<int> orden;
    EstadoPasoFrame estado;
    int anidadas = 0;
    vista.callbacksFrame.push_back([&](Vista*) {
        orden.push_back(1);
        // The nested call must return without running callbacks. Otherwise it would enter this
        // same callback again without end, and the order would not stay 1, 2.
        graphicsLoopStep(vista, estado, true, false);  // as the size-move timer would
        ++anidadas;
    });
    vista.callbacksFrame.push_back([&](Vista* v) {
        EXPECT_EQ(v, &vista);
        orden.push_back(2);
    });
    juego.estado = estadoJuego::ESPERANDO_SESION;
    sonido.limitadores.golpeTaco = {0, false};
    // Noticed before any step runs. The two frames below must play it once, not once per frame.
    sonido.onEventNoticed(EventoTurno(EV_GOLPE_TACO, 0));

    graphicsLoopStep(vista, estado, false, false);  // no frame
    EXPECT_TRUE(orden.empty());
    graphicsLoopStep(vista, estado, true, false);
    graphicsLoopStep(vista, estado, true, false);
    EXPECT_EQ(orden, (std::vector<int>{1, 2, 1, 2}));
    // Each of the two frames made one nested call, and both came back.
    EXPECT_EQ(anidadas, 2);
    EXPECT_FALSE(estado.inStep);
    ASSERT_EQ(sonido.reproducciones().size(), 1u);
    EXPECT_TRUE(sonido.limitadores.golpeTaco.permitido);  // 1000 ms is past the 6 ms of the gate

    graphicsLoopStep(vista, estado, true, true);  // quit: done, nothing drawn
    EXPECT_TRUE(estado.done);
    // Still four entries, two callbacks for each of two frames: the quitting step ran none.
    EXPECT_EQ(orden.size(), 4u);
}

TEST_F(VistaTest, TheReplayFrameTimeIsTheCursorsFormula) {
    // The pair gives (first + 1) * second: (1, 20) is 40 and (0, 20) is 20. The cursor counts only
    // while a replay is being viewed.
    vista.cursorReplay = [] { return std::make_pair(1u, 20u); };
    EXPECT_NE(tiempoFrame(vista), 40u);  // no replay viewed: the program clock
    juego.viendoReplay = 1;
    EXPECT_EQ(tiempoFrame(vista), 40u);
    vista.cursorReplay = [] { return std::make_pair(0u, 20u); };
    EXPECT_EQ(tiempoFrame(vista), 20u);
}

TEST_F(VistaTest, TheLoopRunsTasksInOrderAndSurvivesALostConnection) {
    cuevora::test::PartidaSuelta suelta;
    juego.estado = estadoJuego::ESPERANDO_SESION;
    // Set by hand because no model thread runs in this test to do it.
    juego.cv_init.activar();
    EscuchaDirecta escucha;
    juego.addListener(&escucha);
    std::vector<int> tareas;
    juego.publicarTarea([&] { tareas.push_back(1); });
    juego.publicarTarea([&] { tareas.push_back(2); });
    // With no match to abort, the lost connection reaches the listeners as a single text event and
    // the loop carries on.
    juego.publicarTarea([] { throw connection_error("socket closed"); });  // no match: connection closed
    renderer.guion = {{true, false}, {true, false}, {true, false}, {true, false}};
    int pasada = 0;
    renderer.enCadaPasada = [&] {
        // From the second pass there is a match, so the same kind of error now aborts that match,
        // with the connection code and a prefixed message, instead of sending another text event.
        if (++pasada == 2) {
            juego.partida = suelta.partida;
            juego.publicarTarea([] { throw connection_error("reset by peer"); });
        }
    };

    graphicsLoop(&vista);

    EXPECT_EQ(tareas, (std::vector<int>{1, 2}));
    EXPECT_EQ(escucha.tipos, std::vector<std::int32_t>{EventoTurno::TIPO_TEXTO});
    EXPECT_EQ(juego.partida->getCodigoAborto(), PartidaBillar::ABORTO_CONEXION);
    EXPECT_EQ(juego.partida->getMensajeAborto(), "From GFX thread to model: Connection error: reset by peer");
    // A lost connection is not a failure of the loop itself, so the view keeps no abort text.
    EXPECT_TRUE(vista.textoAborto.empty());
    EXPECT_EQ(juego.abortado.load(), 1);  // the quit ended the loop and stopped the manager
    // The listener is a local object declared after the fixture's manager, so it is detached
    // before it is destroyed.
    juego.removeListener(&escucha);
    juego.partida.reset();
}

TEST_F(VistaTest, ARuntimeErrorAbortsTheLoopAndStopsTheManager) {
    juego.estado = estadoJuego::ESPERANDO_SESION;
    std::thread modelo([&] { juego.bucleModelo(); });  // sets cv_init, then waits for a session
    juego.publicarTarea([] { throw std::runtime_error("GL context lost"); });
    renderer.guion = {{true, false}, {true, false}};

    graphicsLoop(&vista);
    modelo.join();  // released by the abort

    EXPECT_EQ(vista.textoAborto, "GL context lost");
    // The script offers passes, but the task throws before the first one is drawn.
    EXPECT_EQ(renderer.pasadas, 0);
    EXPECT_EQ(juego.abortado.load(), 1);
}

TEST(VistaWin32OGL, CopyAndPasteRoundTripThroughTheDesktopClipboard) {
    cuevora::test::ensureXDisplay();
    RendererGuion renderer;
    VistaWin32OGL vista;
    // Only the renderer is set; copying and pasting work here without the view's init.
    vista.renderer = &renderer;

    // Holds a three-byte UTF-8 character, so the round trip also shows that text beyond ASCII
    // survives.
    renderer.seleccion = "Room 42 \xE2\x80\x94 rack 3";
    vista.copiarPortapapeles(false);
    renderer.seleccion.clear();
    vista.copiarPortapapeles(true);  // an empty selection leaves the clipboard alone
    vista.pegarPortapapeles();
    EXPECT_EQ(renderer.pegados, std::vector<std::string>{"Room 42 \xE2\x80\x94 rack 3"});
    platform::stopVideoSystem();
}
