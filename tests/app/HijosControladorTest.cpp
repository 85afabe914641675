// The children of the parent controller other than the cue controller, against a renderer and
// a shot controller that note their calls, a real replay cursor over hand-made shots and a real
// player: the replay keys, ball in hand, the menus' keys and mouse, naming, the panoramic view,
// the camera motion of replay and spectator, and the pre-match signal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DoblesEntrada.h"
#include "app/ControladorBolaEnMano.h"
#include "app/ControladorCamaras.h"
#include "app/ControladorGUI.h"
#include "app/ControladorPanoramica.h"
#include "match/ReplayCursor.h"
#include "match/ReplayModeController.h"
#include "match/ReplayPrueba.h"
#include "match/ShotController.h"
#include "players/Jugador.h"
#include "support/RelojFalso.h"

namespace {

using namespace cuevora::test;
using Lista = std::vector<std::string>;

// Formats with four decimals, so amounts computed in float or double can be compared as text:
// -0.35f and -0.35 both give "-0.3500".
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

// Each noted call adds one line to n in the order it arrives, and the queries answer from the
// public fields, which a test sets beforehand. Calls inherited without an override leave no note.
class RendererNotas : public RendererVacio {
public:
    Lista n;
    GraphicsConfig config;
    BolaElegida bola;
    bool chatActivo = false, cajaVisible = false, menuReplay = false;
    void getGraphicsConfig(GraphicsConfig& c) override { c = config; }
    // Entries 3 and 4 differ (2 and 4), so a controller that mixed up the two axes would give
    // other ball positions than the test expects.
    std::array<float, 6> getProjectionParams() override { return {-1.0f, -2.0f, 0.0f, 2.0f, 4.0f, 0.0f}; }
    BolaElegida pickBall(std::int32_t x, std::int32_t y) override {
        n.push_back("pickBall " + std::to_string(x) + "," + std::to_string(y));
        return bola;
    }
    void clearPickedBall() override { n.push_back("clearPickedBall"); }
    void findBallAt(std::int32_t x, std::int32_t y) override { n.push_back("findBallAt " + std::to_string(x) + "," + std::to_string(y)); }
    bool injectMousePosition(float x, float y) override {
        n.push_back("pos " + num(x) + "," + num(y));
        return true;
    }
    void injectMouseButton(std::int32_t b, std::int32_t s) override { n.push_back("button " + std::to_string(b) + " " + std::to_string(s)); }
    bool injectMouseWheel(float d) override {
        n.push_back("wheel " + num(d));
        return true;
    }
    void hidePauseScreen() override { n.push_back("hidePause"); }
    void togglePauseScreen() override { n.push_back("togglePause"); }
    void showPauseScreen() override { n.push_back("showPause"); }
    void closeChatInput() override { n.push_back("closeChat"); }
    void openChatInput() override { n.push_back("openChat"); }
    bool isChatInputActive() override { return chatActivo; }
    bool isMessageBoxVisible() override { return cajaVisible; }
    void scrollChatUp() override { n.push_back("chatUp"); }
    void scrollChatDown() override { n.push_back("chatDown"); }
    void onF12Key() override { n.push_back("F12"); }
    void refreshHudTimers() override { n.push_back("timers"); }
    void refreshHudPlayers() override { n.push_back("players"); }
    void zoomCamera(float d) override { n.push_back("zoom " + num(d)); }
    void tiltCamera(float d) override { n.push_back("tilt " + num(d)); }
    void rotateCamera(float d) override { n.push_back("rotate " + num(d)); }
    void orbitCamera(float d) override { n.push_back("orbit " + num(d)); }
    // The third argument shows up only as a trailing " snap", so an expected "pan a,b" without it
    // also checks that the flag was false.
    void panCamera(float a, float b, bool s) override { n.push_back("pan " + num(a) + "," + num(b) + (s ? " snap" : "")); }
    // The two digits are the flags in argument order: "panoramic 10" means on without aim.
    void setPanoramicView(bool on, bool aim) override { n.push_back(std::string("panoramic ") + (on ? "1" : "0") + (aim ? "1" : "0")); }
    void setCameraControl(bool on, bool) override { n.push_back(std::string("cameraControl ") + (on ? "1" : "0")); }
    bool isReplayMenuVisible() override { return menuReplay; }
    void toggleReplayScreenEnabled() override { n.push_back("toggleReplayScreen"); }
    void selectCameraView() override { n.push_back("selectCameraView"); }
};

// Writes into a list owned by someone else. The fixture passes the renderer's, so calls to both
// objects end up in one sequence and their relative order can be checked. Overrides with an empty
// body, or with only a return, leave no trace in that list.
class TiroNotas : public ShotController {
public:
    Lista& n;
    explicit TiroNotas(Lista& notas) : n(notas) {}
    bool moverBola(std::int32_t i, double x, double y) override {
        n.push_back("moverBola " + std::to_string(i) + " " + num(x) + "," + num(y));
        return true;
    }
    void reenviarPosicionBola() override { n.push_back("reenviarPosicionBola"); }
    void setModoColocacion(bool on) override { n.push_back(std::string("setModoColocacion ") + (on ? "1" : "0")); }
    void setModoVistaLibre(bool on) override { n.push_back(std::string("setModoVistaLibre ") + (on ? "1" : "0")); }
    void notificarCambio() override {}
    void ajustarElevacionTaco(float) override {}
    void moverTaco(float, bool, bool) override {}
    void setEfecto(const Vector3d&) override {}
    void cancelarGolpe() override {}
    bool iniciarGolpe() override { return true; }
    void avanzarGolpe(double) override {}
    void ajustarVelocidadGolpe(double) override {}
    bool finalizarApunte() override { return false; }
    void seleccionarTaco(std::int32_t) override {}
    bool nominarBola(std::int32_t) override { return false; }
    void setVelocidadGolpe(double) override {}
    bool nominarTronera(std::int32_t) override { return false; }
    void alternarOpcionTurno(std::int32_t) override {}
    void acelerarTiro() override {}
    void recalcularTiroIA() override {}
    void ajusteReservado1(double) override {}
    void ajusteReservado2(double) override {}
    void ajusteReservado3(double) override {}
    float getPotencia() override { return 0.0f; }
    void volcarPosicionesBolas() override {}
    bool reiniciarApunte(bool) override { return false; }
    void aumentarPotencia() override {}
    void disminuirPotencia() override {}
};

// The cursor is a real one, so seeking, pausing and speed are checked on its state. Just the jump
// to a shot is noted instead of carried out.
class ReplayNotas : public ReplayModeController {
public:
    ReplayCursor cursor;
    Lista& n;
    explicit ReplayNotas(Lista& notas) : n(notas) {}
    bool esVistaReplay() const override { return true; }
    void avanzarReplay() override {}
    ReplayCursor& getCursorReplay() override { return cursor; }
    bool irATiro(std::int32_t t) override {
        n.push_back("irATiro " + std::to_string(t));
        return true;
    }
};

class LectorJugador : public LectorEntrada {
public:
    Jugador* jugador = nullptr;
    Jugador* getJugadorReferencia() const override { return jugador; }
    // Fills the first vector alone; the other two keep what the caller had in them.
    void getVectoresReglas(std::array<Vector3d, 3>& out) const override { out[0] = Vector3d(1.0, 2.0, 0.0); }
};

class HijosTest : public ::testing::Test {
protected:
    // tiro and replay bind a reference to renderer.n here, so renderer has to be declared before
    // them: members are built in declaration order, whatever this list says.
    HijosTest() : jugador("Ana", "Ruiz", "Pike", 0, "es", "", false, 0, 0, false), tiro(renderer.n), replay(renderer.n) {
        inicializarEntrada();
        // Half of 800x600 is 400 and 300, the divisors in the ball-in-hand figures and also the
        // window centre which that test sets.
        renderer.config.current.width = 800;
        renderer.config.current.height = 600;
        vista.renderer = &renderer;
        vista.vistaLista.fijar(true);
        // This 0.5 is the k in the expected camera amounts, for example 10 * 0.5 * 0.0065 = 0.0325
        // for a pan. Changing it changes those expectations.
        jugador.preferencias().Xsens = 0.5f;
        jugador.preferencias().invert_x = false;
        jugador.preferencias().invert_y = false;
        lector.jugador = &jugador;
    }
    // Returns the notes since the last call and leaves the list empty. The swap exchanges contents
    // only, so the references that tiro and replay hold to renderer.n stay valid.
    Lista tomar() {
        Lista t;
        t.swap(renderer.n);
        return t;
    }
    // Puts a fresh state with this number in the view. Without a second argument its transition
    // table is empty, so no signal can lead out of it.
    void pantalla(int numero, std::map<int, StateMachineState::Destino> transiciones = {}) {
        vista.fijarEstadoActual(
            std::make_shared<StateMachineState>(numero, std::move(transiciones), nullptr, nullptr, nullptr, false));
    }

    // Starts well away from 0 because inicioFlecha uses 0 for "no arrow held"; a hold that began
    // at time 0 would look like none.
    RelojFalso reloj{100'000};
    Jugador jugador;
    LectorJugador lector;
    RendererNotas renderer;
    TiroNotas tiro;
    ReplayNotas replay;
    VistaEntrada vista;
};

// Follows one cursor through the whole test, so every expected position builds on the steps before
// it.
TEST_F(HijosTest, ReplayKeysSeekChangeShotPauseAndSpeed) {
    replay_prueba::ContenidoReplay c;
    auto r = std::make_shared<Replay>(c.competidores(), c.reglas.get(), &c.mesa.mesa, &c.mesa.bolas, &c.sala, 0);
    // Three shots, indices 0 to 2, each sampled every 20 ms from 0 to 3000 ms, which makes 151
    // samples a shot.
    for (int i = 0; i < 3; ++i) {
        auto t = replay_prueba::tiroVacio(i, 16, 20);
        for (std::uint32_t ms = 0; ms <= 3000; ms += 20) replay_prueba::muestra(*t, ms, 0.001f * ms, {});
        r->agregarTiro(t);
    }
    ReplayCursor& cursor = replay.cursor;
    cursor.apuntarA(r);
    ControladorReplay c3(&vista, &lector, &replay, nullptr);
    // The length is read from the cursor because it runs past the last sample at 3000 ms; the
    // end-of-shot checks below compare with this value.
    const std::uint32_t duracion = cursor.duracionTiro();
    ASSERT_GT(duracion, 3000u);

    // Right held: 1 ms a report for the first second.
    for (int i = 0; i < 5; ++i) {
        // The five reports come 0, 200, 400, 600 and 800 ms after the press, all within the first
        // second, so they add 1 ms each and the position is 5.
        c3.teclaPulsada(ControladorReplay::DERECHA, 0);
        reloj.avanzar(200);
    }
    EXPECT_EQ(cursor.getPosicion(), 5u);
    // Seeking with an arrow also pauses the playback.
    EXPECT_EQ(cursor.getModo(), ReplayCursor::PAUSADO);
    // 6 s after the first second: 1 + 249 ms a report; later at most 500 ms.
    reloj.fijar(c3.inicioFlecha + 7000);
    // The clock stands 7 s after the hold began, which is 6 s past its first second, so this
    // single report moves 250 ms: 5 + 250 = 255.
    c3.teclaPulsada(ControladorReplay::DERECHA, 0);
    EXPECT_EQ(cursor.getPosicion(), 5u + 250u);
    reloj.fijar(c3.inicioFlecha + 60000);
    c3.teclaPulsada(ControladorReplay::DERECHA, 0);
    // After a minute the step has reached its limit: 255 + 500 = 755.
    EXPECT_EQ(cursor.getPosicion(), 755u);
    // The clock stands still here, so each report asks for 500 ms, 10000 in all. That is more than
    // the shot has left, and the position stops at its end.
    for (int i = 0; i < 20; ++i) c3.teclaPulsada(ControladorReplay::DERECHA, 0);
    EXPECT_EQ(cursor.getPosicion(), duracion);
    // Releasing ends the hold; Left from a fresh hold steps 1 ms, and stops at the start.
    c3.teclaSoltada(ControladorReplay::DERECHA, 0);
    // The reset is what makes the next press a new hold. With the old start time kept, Left would
    // jump 500 ms at once instead of 1.
    EXPECT_EQ(c3.inicioFlecha, 0);
    c3.teclaPulsada(ControladorReplay::IZQUIERDA, 0);
    EXPECT_EQ(cursor.getPosicion(), duracion - 1);
    // inicioFlecha now belongs to the Left hold, so the step is at its limit again and twenty
    // reports run into the start of the shot, where the position stays at 0.
    reloj.fijar(c3.inicioFlecha + 60000);
    for (int i = 0; i < 20; ++i) c3.teclaPulsada(ControladorReplay::IZQUIERDA, 0);
    EXPECT_EQ(cursor.getPosicion(), 0u);

    // Up: the next shot; Down: the previous one (shot numbers count from 1).
    c3.teclaPulsada(ControladorReplay::ARRIBA, 0);
    // The cursor's index counts from 0: the first shot is 0, so one Up gives 1 and a second gives
    // 2, the last of the three.
    EXPECT_EQ(cursor.getIndiceTiro(), 1);
    c3.teclaPulsada(ControladorReplay::ARRIBA, 0);
    EXPECT_EQ(cursor.getIndiceTiro(), 2);
    c3.teclaPulsada(ControladorReplay::ABAJO, 0);
    EXPECT_EQ(cursor.getIndiceTiro(), 1);
    // Space: pause, then play again.
    EXPECT_EQ(cursor.getModo(), ReplayCursor::REPRODUCIENDO);
    // The arrows had left the cursor paused and the change of shot set it playing again, so this
    // first Space pauses.
    c3.teclaPulsada(ControladorReplay::ESPACIO, 0);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::PAUSADO);
    c3.teclaPulsada(ControladorReplay::ESPACIO, 0);
    EXPECT_EQ(cursor.getModo(), ReplayCursor::REPRODUCIENDO);
    // The speed factor stays within 0.025 and 1.
    for (int i = 0; i < 5; ++i) c3.teclaPulsada(ControladorReplay::MAS_TECLADO, 0);
    EXPECT_FLOAT_EQ(cursor.getVelocidad(), 1.0f);
    // More presses than the range needs: once the lower bound is reached, the remaining ones leave
    // the speed there.
    for (int i = 0; i < 120; ++i) c3.teclaPulsada(ControladorReplay::MENOS_TECLADO, 0);
    EXPECT_FLOAT_EQ(cursor.getVelocidad(), 0.025f);

    // Esc leaves the replay; Enter toggles its screen; with the replay menu up keys go to the GUI.
    tomar();
    c3.teclaPulsada(27, 0);
    c3.teclaPulsada(13, 0);
    // With the menu up, the same Esc adds no second "irATiro -1" to the list, which shows that the
    // key no longer reaches the replay.
    renderer.menuReplay = true;
    c3.teclaPulsada(27, 0);
    EXPECT_EQ(tomar(), (Lista{"irATiro -1", "toggleReplayScreen"}));
}

// Takes one ball through press, drag, snapped drag and release. The notes show that every mouse
// position is passed on to the GUI, also when the ball stays where it is.
TEST_F(HijosTest, BallInHandPicksDragsSnapsAndReleases) {
    ControladorBolaEnMano c2(&vista, &lector, &tiro, nullptr);
    estadoEntrada().centroX = 400;
    estadoEntrada().centroY = 300;
    // The ball that pickBall will return: number 3 with coordinates 0.1 and -0.2. The drag starts
    // from these with their signs reversed, hence -0.1 and 0.2 in the sums below.
    renderer.bola = {3, 0.1f, -0.2f, 0.0f};
    // The second argument is true for a release, so false here is the press that picks the ball.
    c2.registrarBoton(0, false, 500, 200);
    // pos_x = -0.1 - (500-400)*(2*0.5)/400 = -0.35; pos_y = 0.2 - (200-300)*(4*0.5)/300 = 0.8667
    c2.posicionRaton(500, 200);
    // The same position again, and the window centre, move nothing.
    c2.posicionRaton(500, 200);
    c2.posicionRaton(400, 300);
    // With the right button held: steps 1*0.0125 for pos_y and 2*0.0125 for pos_x.
    estadoEntrada().botones[1] = 1;
    // Unsnapped, pos_x = -0.1 - 110 * 1 / 400 = -0.375 and pos_y = 0.8667. The first is already 15
    // steps of 0.025; the second is 69.33 steps of 0.0125 and goes to 69, which is 0.8625.
    c2.posicionRaton(510, 200);
    estadoEntrada().botones[1] = 0;
    c2.registrarBoton(0, true, 510, 200);
    // moverBola receives pos_y first and pos_x second, so the pairs read the other way round from
    // the sums above. On release the picked ball is forgotten before the position is sent again.
    EXPECT_EQ(tomar(), (Lista{"pickBall 500,200", "moverBola 3 0.8667,-0.3500", "pos 500.0000,200.0000",
                              "pos 500.0000,200.0000", "pos 400.0000,300.0000", "moverBola 3 0.8625,-0.3750",
                              "pos 510.0000,200.0000", "clearPickedBall", "reenviarPosicionBola"}));
    // Without a picked ball nothing moves; a change of child forgets a picked ball.
    c2.posicionRaton(520, 210);
    c2.registrarBoton(0, false, 520, 210);
    // Leaving the controller in the middle of a drag does the same as a release: it clears the
    // picked ball and sends the position again.
    c2.desactivar();
    EXPECT_EQ(tomar(), (Lista{"pos 520.0000,210.0000", "pickBall 520,210", "clearPickedBall", "reenviarPosicionBola"}));
    // A ball number of -1 stands for nothing picked.
    EXPECT_EQ(c2.elegida.bola, -1);
}

TEST_F(HijosTest, TheMenusKeysWheelAndButtons) {
    ControladorGUI c0(&vista, &lector, nullptr);
    // The wheel amount is scaled by 0.02 on its way to the GUI: 120 gives 2.4.
    c0.ruedaRaton(120);
    c0.registrarBoton(1, false, 3, 4);
    c0.registrarBoton(1, true, 3, 4);
    // Keys are Windows virtual-key codes: 123 is F12, and further down 27 is Esc, 13 Enter, 17
    // Ctrl, 38 Up and 40 Down.
    c0.teclaPulsada(123, 0);
    EXPECT_EQ(tomar(), (Lista{"wheel 2.4000", "button 1 0", "button 1 1", "F12"}));

    // Esc by screen state: below 4 only in a match it hides the pause screen; from 4 on it
    // closes the chat input, else toggles the pause screen unless a message box is up.
    pantalla(2);
    c0.teclaPulsada(27, 0);
    // The Esc just before this, in state 2 and outside a match, leaves no note. The same key with
    // the reader in a match gives "hidePause".
    lector.estado = 5;
    c0.teclaPulsada(27, 0);
    pantalla(6);
    renderer.chatActivo = true;
    c0.teclaPulsada(27, 0);
    renderer.chatActivo = false;
    c0.teclaPulsada(27, 0);
    // The box blocks the toggle, so the five presses of Esc leave three notes in all.
    renderer.cajaVisible = true;
    c0.teclaPulsada(27, 0);
    EXPECT_EQ(tomar(), (Lista{"hidePause", "closeChat", "togglePause"}));

    // The chat key from state 4 on; Ctrl+Up and Ctrl+Down scroll the chat.
    c0.teclaPulsada(13, 0);
    // State 3 is just below the limit, so this Enter opens no chat, while the one before it, in
    // state 6, did.
    pantalla(3);
    c0.teclaPulsada(13, 0);
    // Marks Ctrl as held by writing its key state directly; no key event is sent. The screen is
    // still in state 3, so scrolling works below the limit that applies to opening the chat.
    c0.estadoTecla(17) = 1;
    c0.teclaPulsada(38, 0);
    c0.teclaPulsada(40, 0);
    EXPECT_EQ(tomar(), (Lista{"openChat", "chatUp", "chatDown"}));
}

TEST_F(HijosTest, NamingPanoramicCamerasAndPreMatch) {
    ControladorSelectBolaTronera c4(&vista, &lector, &tiro, nullptr);
    // Four events leave just two notes: the left press looks for a ball at its point, and the left
    // release adds nothing.
    c4.registrarBoton(0, false, 40, 50);
    c4.registrarBoton(0, true, 40, 50);
    c4.registrarBoton(1, false, 40, 50);
    c4.teclaSoltada(2, 0);  // the right button names nothing any more
    EXPECT_EQ(tomar(), (Lista{"findBallAt 40,50", "setModoVistaLibre 0"}));
    // The right button was pressed above without a matching button release. If it still counted as
    // held, the first panoramic motion below would zoom instead of tilting and rotating.
    estadoEntrada().botones.fill(0);

    // Panoramic: zoom with the right button, else tilt and rotate (k 0.5).
    ControladorPanoramica c7(&vista, &lector, nullptr);
    // Writes the relative motion straight into the controller and marks it as pending, in place of
    // a real mouse event; the next actualizar turns it into camera calls.
    auto mover = [](Controlador& c, double dx, double dy) {
        c.movimiento[0] = dx;
        c.movimiento[1] = dy;
        c.pendiente = 1;
    };
    mover(c7, 10, 4);
    // A motion of 10, 4 gives a tilt of -0.0650 and a rotation of -0.2600.
    c7.actualizar();
    // With the right button held the same motion becomes a single zoom of -0.4000, with no tilt or
    // rotation.
    estadoEntrada().botones[1] = 1;
    mover(c7, 10, 4);
    c7.actualizar();
    estadoEntrada().botones[1] = 0;
    // Code 1 is the left mouse button arriving as a key: the aim flag is on while it is held, and
    // its release goes back to the plain panoramic view. Releasing G then leaves that view.
    c7.teclaPulsada(1, 0);
    c7.teclaSoltada(1, 0);
    c7.teclaSoltada('G', 0);
    EXPECT_EQ(tomar(), (Lista{"tilt " + num(-2 * 10 * 0.5 * 0.0065), "rotate " + num(-4 * 20 * 0.5 * 0.0065),
                              "zoom " + num(-4 * 0.5 * 0.2), "panoramic 11", "panoramic 10", "panoramic 00"}));

    // Replay and spectator move the camera alike: pan in camera-move mode, orbit with the left
    // button, zoom with the right one.
    ControladorEspectador c5(&vista, &lector, &replay, nullptr);
    // V turns on camera-move mode, so the motion that follows pans by -0.0325 and -0.0130. After V
    // is released the same motion with the left button orbits by -0.0390.
    c5.teclaPulsada('V', 0);
    mover(c5, 10, 4);
    c5.actualizar();
    c5.teclaSoltada('V', 0);
    estadoEntrada().botones[0] = 1;
    mover(c5, 10, 4);
    c5.actualizar();
    estadoEntrada().botones[0] = 0;
    // Leaving goes through the replay controller as a jump to shot -1, the same request that Esc
    // makes in the replay test.
    c5.teclaPulsada('R', 0);
    // The view selection answers to a character event, whereas V and R arrive as key events.
    c5.caracter('L');
    EXPECT_EQ(tomar(), (Lista{"cameraControl 1", "pan " + num(-10 * 0.5 * 0.0065) + "," + num(-4 * 0.5 * 0.0065),
                              "orbit " + num(-4 * 3 * 0.5 * 0.0065), "irATiro -1", "selectCameraView"}));
    EXPECT_TRUE(c5.usaRatonRelativo());

    // Pre-match: a key or button sends the screen state's first signal; an empty table, nothing.
    ControladorPrevioPartido c6(&vista, &lector, nullptr);
    pantalla(5);
    c6.teclaPulsada('A', 0);
    // avanzar returns the state it was called on when no signal has moved it, so equality here
    // means that the key sent nothing.
    EXPECT_EQ(vista.estadoActual->avanzar(), vista.estadoActual);
    // A transition's destination is a shared slot that holds the state, hence the pointer to a
    // pointer. Both entries of the table below share this slot and so lead to state 6.
    auto destino = std::make_shared<std::shared_ptr<StateMachineState>>(
        std::make_shared<StateMachineState>(6, std::map<int, StateMachineState::Destino>{}, nullptr, nullptr, nullptr, false));
    pantalla(5, {{6, destino}, {9, destino}});
    c6.registrarBoton(0, false, 1, 1);
    EXPECT_EQ(vista.estadoActual->avanzar()->numero(), 6);
}

}  // namespace
