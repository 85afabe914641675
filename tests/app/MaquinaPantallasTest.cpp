// The view's screen state machine over a real match manager whose state the test sets: start-up,
// each state's body by the manager's state row by row, the entry and signal actions that matter
// (loading time, pre-match wait, no frame between games, the result's leaving), and
// Vista::salirResultado. The screens and the renderer are recording doubles that write into one
// log, so that the order of what the machine does across them shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DoblesVista.h"
#include "app/MaquinaPantallas.h"
#include "app/PantallasVista.h"
#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "app/StateMachineState.h"
#include "app/Vista.h"
#include "match/JuegoBillar.h"
#include "players/Jugador.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

namespace {

using Log = std::vector<std::string>;

// The renderer's operations the machine calls, logged; createGui hands the screens to the view
// as the window system does.
class RendererRegistro : public RendererGuion {
public:
    RendererRegistro(Log& log, Vista& vista, PantallasVista& pantallas) : log_(log), vista_(vista), pantallas_(pantallas) {
        config.hudScale = 1.5f;
        config.browserScale = 0.75f;
    }
    void initCameras() override { log_.push_back("initCameras"); }
    void createGui() override {
        log_.push_back("createGui");
        vista_.pantallas = &pantallas_;
    }
    void loadResources() override { log_.push_back("loadResources"); }
    void renderGuiOnlyFrame() override { log_.push_back("guiFrame"); }
    void loadTable() override { log_.push_back("loadTable"); }
    void unloadTable() override { log_.push_back("unloadTable"); }
    void setLoadingProgress(const std::string& text, float value) override {
        log_.push_back("progress " + text + " " + std::to_string(static_cast<int>(value)));
    }
    void resetHudState() override { log_.push_back("resetHudState"); }
    void resetAndUpdate() override { log_.push_back("resetAndUpdate"); }
    void refreshScene() override { log_.push_back("refreshScene"); }
    void resetHud() override { log_.push_back("resetHud"); }
    void setActiveCamera(std::int32_t index) override { log_.push_back("camera " + std::to_string(index)); }
    void updateFrame() override { log_.push_back("frame"); }
    void updateCameraMode() override { log_.push_back("cameraMode"); }
    void setBallIndexList(const std::vector<std::int32_t>& list) override {
        log_.push_back("ballIndexList " + std::to_string(list.size()));
    }

private:
    Log& log_;
    Vista& vista_;
    PantallasVista& pantallas_;
};

// The screens, logged; the loading screen's fade and start, the chat's input and the welcome
// screen's visibility are the test's to set.
class PantallasRegistro : public PantallasVista {
public:
    explicit PantallasRegistro(Log& log) : log_(log) {}
    void crearNavegador() override { anotar("crearNavegador"); }
    void crearPantallas(std::function<void()> progreso) override {
        anotar("crearPantallas");
        if (progreso) progreso();
    }
    float alfaHojaActiva() override { return alfa; }
    void completarTrabajoTerminado() override { anotar("trabajo"); }
    void activarGUI() override { anotar("activarGUI"); }
    bool bienvenidaVisible() override { return bienvenida; }
    void cerrarBienvenida() override {
        anotar("cerrarBienvenida");
        bienvenida = false;
    }
    void mostrarVentanaPrincipal() override { anotar("mostrarVentanaPrincipal"); }
    bool ventanaPrincipalActual() override { return true; }
    void mostrarPantallaWeb(bool mostrar) override { anotar(mostrar ? "web 1" : "web 0"); }
    bool pantallaWebVisible() override { return false; }
    void fijarEscalaNavegador(float escala) override { anotar("escalaNavegador " + std::to_string(escala).substr(0, 4)); }
    void terminarCargaWeb() override { anotar("stopGameLoad"); }
    void mostrarPantallaCarga(const std::string& fondo) override {
        anotar("carga " + fondo);
        inicioCarga = static_cast<std::uint32_t>(platform::programClockMs());
    }
    std::uint32_t fundidoPantallaCarga() override { return 400; }
    std::uint32_t inicioPantallaCarga() override { return inicioCarga; }
    void mostrarPlaying() override { anotar("mostrarPlaying"); }
    void ocultarPlaying() override { anotar("ocultarPlaying"); }
    void ocultarVentanasJuego() override { anotar("ocultarVentanasJuego"); }
    void mostrarChat() override { anotar("mostrarChat"); }
    void ocultarChat() override { anotar("ocultarChat"); }
    bool chatAbierto() override { return chat; }
    void reabrirEntradaChat() override { anotar("reabrirChat"); }
    void modoPartidaChat(bool activo) override { anotar(activo ? "chatPartida 1" : "chatPartida 0"); }
    void reiniciarChat() override { anotar("reiniciarChat"); }
    void escalaChat(float escala) override { anotar("escalaChat " + std::to_string(escala).substr(0, 4)); }
    void mostrarResultadoInicial() override { anotar("resultadoInicial"); }
    void ocultarResultado() override { anotar("ocultarResultado"); }
    void mostrarResultadoPartido() override { anotar("resultadoPartido"); }
    void mostrarResultadoParcial() override { anotar("resultadoParcial"); }
    void mostrarReplay() override { anotar("mostrarReplay"); }

    float alfa = 1.0f;
    bool bienvenida = true;
    bool chat = false;
    std::uint32_t inicioCarga = 0;

private:
    void anotar(const std::string& s) { log_.push_back(s); }
    Log& log_;
};

class SonidoRegistro : public ControlSonidoGrabador {
public:
    explicit SonidoRegistro(Log& log) : log_(log) {}
    void stopCurrentSpeech() override { log_.push_back("stopSpeech"); }

private:
    Log& log_;
};

// A view over a real match manager, with the doubles, started (state 1).
struct Banco {
    Banco() {
        noLaunchedMatch = false;
        instalarLectorImagenCarga([](const Escenario* e) { return e ? "venue.png" : "none.png"; });
        installGUIMessageBox(&caja);
        vista.init(&juego, &sonido, &renderer);
    }
    ~Banco() {
        installGUIMessageBox(nullptr);
        instalarLectorImagenCarga(nullptr);
        noLaunchedMatch = true;
    }

    int numero() const { return vista.estadoActual->numero(); }
    // One step of the machine (as Vista::actualizar takes it, without its error-state path).
    void paso() { vista.fijarEstadoActual(vista.estadoActual->avanzar()); }
    void pasos(int n) {
        for (int i = 0; i < n; ++i) paso();
    }
    void estado(EstadoJuego e, bool modelo = false, int modo = 0) {
        juego.estado = e;
        juego.enLinea = modelo ? 1 : 0;
        juego.modoSimulador = modo;
    }
    // Drives the machine from state 1 to `destino` along a known road.
    void llevarA(int destino) {
        if (destino == 1) return;
        estado(1);
        pasos(3);  // 2
        if (destino == 2) return;
        estado(7);
        pasos(3);  // 3
        if (destino == 3) return;
        reloj.avanzar(701);
        pasos(3);  // 4
        if (destino == 4) return;
        if (destino == 8) {
            estado(15);
            pasos(3);
            return;
        }
        estado(9);
        pasos(3);  // 5
        if (destino == 5) return;
        estado(9, true);
        reloj.avanzar(2001);
        pasos(3);  // 6
        if (destino == 6) return;
        estado(14);
        pasos(3);  // 7
    }
    bool contiene(const std::vector<std::string>& esperado) const {
        // `esperado` appears in the log in this order (others may come between).
        auto it = log.begin();
        for (const std::string& e : esperado) {
            it = std::find(it, log.end(), e);
            if (it == log.end()) return false;
            ++it;
        }
        return true;
    }

    cuevora::test::WorkFolderScope carpeta{cuevora::test::contentDir() / "bin"};
    RelojFalso reloj{100000};
    Log log;
    JuegoBillar juego;
    SonidoRegistro sonido{log};
    Vista vista;
    PantallasRegistro pantallas{log};
    RendererRegistro renderer{log, vista, pantallas};
    CajaGrabadora caja;
};

class MaquinaPantallasTest : public ::testing::Test {
protected:
    std::unique_ptr<Banco> b = std::make_unique<Banco>();
};

std::string texto(const Log& log) {
    std::string s;
    for (const std::string& e : log) s += e + "; ";
    return s;
}

}  // namespace

TEST_F(MaquinaPantallasTest, InitRunsStateZeroAndEntersTheWelcomeWithTheViewReady) {
    EXPECT_EQ(b->numero(), 1);
    EXPECT_TRUE(b->vista.vistaLista.estaActivo());
    EXPECT_EQ(b->log, (Log{"initCameras", "createGui", "crearNavegador"})) << texto(b->log);
    EXPECT_EQ(b->vista.pantallas, &b->pantallas);
}

TEST(MaquinaPantallasBienvenida, TheWelcomeFadeIsDrawnUntilTheSheetIsOpaque) {
    cuevora::test::WorkFolderScope carpeta{cuevora::test::contentDir() / "bin"};
    Log log;
    JuegoBillar juego;
    SonidoRegistro sonido{log};
    Vista vista;
    PantallasRegistro pantallas{log};
    pantallas.alfa = 0.0f;
    RendererRegistro renderer{log, vista, pantallas};
    int bombeos = 0;
    vista.bombaMensajes = [&] {
        ++bombeos;
        pantallas.alfa += 0.25f;
    };
    vista.init(&juego, &sonido, &renderer);
    EXPECT_EQ(bombeos, 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "guiFrame"), 4);
}

// Each state's body by the manager's state: where the machine is three steps later and what it
// did on the way. `modelo` is the model-loop flag, `modo` the simulator mode (1 replay).
struct Fila {
    int desde;
    EstadoJuego e;
    bool modelo;
    int modo;
    bool web;
    int hasta;
    std::vector<std::string> hecho;
};

TEST_F(MaquinaPantallasTest, EveryStateFollowsTheManagersStateRowByRow) {
    const std::vector<Fila> filas = {
        // 1: welcome
        {1, 1, false, 0, false, 2,
         {"crearPantallas", "escalaChat 1.50", "loadResources", "escalaNavegador 0.75", "activarGUI",
          "cerrarBienvenida"}},
        {1, 6, false, 0, false, 1, {}},
        {1, 6, true, 0, true, 2, {"crearPantallas", "web 0", "loadResources", "web 1"}},
        {1, 7, true, 0, false, 3, {"crearPantallas", "activarGUI", "carga none.png"}},
        {1, 1, true, 0, false, 1, {}},
        // 2: menu
        {2, 7, false, 0, false, 3, {"trabajo", "guiFrame", "activarGUI", "carga none.png"}},
        {2, 6, false, 0, false, 2, {"trabajo", "guiFrame"}},
        {2, 7, true, 0, true, 3, {"web 0", "activarGUI", "web 0", "carga none.png"}},
        // 3: loading (before the fade + 300 ms: the loading text)
        {3, 7, false, 0, false, 3, {"progress Loading the match 0"}},
        {3, 5, false, 0, false, 3, {}},
        // 4: room
        {4, 6, false, 0, false, 2, {"ocultarVentanasJuego", "ocultarResultado"}},
        {4, 7, false, 0, false, 4, {"resetAndUpdate"}},
        {4, 9, false, 0, false, 5, {"ballIndexList 0", "refreshScene", "resultadoParcial"}},
        {4, 10, false, 0, false, 5, {"refreshScene", "resultadoParcial"}},
        {4, 15, false, 0, false, 8, {"ocultarResultado"}},
        {4, 16, false, 0, false, 7, {"resetHud", "resultadoPartido"}},
        {4, 5, false, 0, false, 4, {}},
        // 5: pre-match (the wait is over: the test clock moved 2001 ms)
        {5, 9, false, 0, false, 5, {"resetAndUpdate"}},
        {5, 10, true, 0, false, 6, {"resetAndUpdate", "mostrarChat", "mostrarPlaying", "ocultarResultado", "camera 3"}},
        {5, 5, true, 0, false, 5, {}},
        // 6: play or replay
        {6, 1, false, 0, false, 2,
         {"reiniciarChat", "ocultarVentanasJuego", "ocultarResultado", "ocultarPlaying", "unloadTable",
          "stopGameLoad"}},
        {6, 1, true, 0, false, 6, {"frame"}},
        {6, 6, false, 0, false, 7, {"resetHud", "resultadoPartido"}},
        {6, 14, false, 0, false, 7, {"resetHud", "resultadoPartido"}},
        {6, 16, false, 0, false, 7, {"resetHud"}},
        {6, 10, false, 0, false, 6, {"cameraMode", "frame"}},
        {6, 11, false, 0, false, 6, {}},
        {6, 5, false, 0, false, 6, {"frame"}},
        // 7: result
        {7, 9, false, 0, false, 4, {"stopSpeech", "resetHudState", "mostrarPlaying", "mostrarChat"}},
        {7, 14, false, 0, false, 7, {"resetAndUpdate"}},
        {7, 14, false, 1, false, 2, {"stopSpeech", "reiniciarChat", "unloadTable"}},
        {7, 6, true, 0, false, 2, {"stopSpeech", "unloadTable"}},
    };
    for (const Fila& f : filas) {
        SCOPED_TRACE("state " + std::to_string(f.desde) + ", E " + std::to_string(f.e) +
                     (f.modelo ? ", model loop" : "") + (f.modo ? ", replay" : "") + (f.web ? ", web menu" : ""));
        b.reset();
        b = std::make_unique<Banco>();
        b->llevarA(f.desde);
        ASSERT_EQ(b->numero(), f.desde);
        noLaunchedMatch = f.web;
        if (f.desde == 5) b->reloj.avanzar(2001);
        b->log.clear();
        b->estado(f.e, f.modelo, f.modo);
        b->pasos(3);
        EXPECT_EQ(b->numero(), f.hasta) << texto(b->log);
        if (!f.hecho.empty()) {
            EXPECT_TRUE(b->contiene(f.hecho)) << texto(b->log);
        } else {
            EXPECT_EQ(std::count(b->log.begin(), b->log.end(), "frame"), 0) << texto(b->log);
        }
    }
}


TEST_F(MaquinaPantallasTest, LoadingLastsTheScreensFadePlus300MsThenGoesToTheRoomOrTheReplay) {
    for (const int modo : {0, 1}) {
        b.reset();
        b = std::make_unique<Banco>();
        b->llevarA(3);
        b->log.clear();
        b->juego.modoSimulador = modo;
        b->reloj.avanzar(699);
        b->pasos(3);
        EXPECT_EQ(b->numero(), 3) << "699 ms";
        ASSERT_FALSE(b->log.empty());
        EXPECT_EQ(b->log.front(), "progress Loading the match 0");
        b->reloj.avanzar(1);
        b->pasos(3);
        EXPECT_EQ(b->numero(), modo ? 6 : 4) << texto(b->log);
        EXPECT_TRUE(b->contiene({"loadTable"})) << texto(b->log);
        if (modo) {
            EXPECT_TRUE(b->contiene({"mostrarReplay", "ocultarChat", "mostrarPlaying"})) << texto(b->log);
        }
    }
}

TEST_F(MaquinaPantallasTest, TheRoomConfirmsOnEntryAndInAModelLoopSessionShowsTheExitOnlyResult) {
    b->llevarA(3);
    b->estado(7, true);
    b->pantallas.chat = true;
    b->reloj.avanzar(701);
    b->juego.senalVista.fijar(false);
    b->pasos(3);
    ASSERT_EQ(b->numero(), 4);
    EXPECT_TRUE(b->contiene({"resetHudState", "mostrarPlaying", "mostrarChat", "chatPartida 1", "resultadoInicial",
                             "reabrirChat"}))
        << texto(b->log);
    EXPECT_TRUE(b->juego.senalVista.estaActivo()) << "the room's entry confirms the state";
}

TEST_F(MaquinaPantallasTest, PreMatchWaitsTwoSecondsAndTheControllersSignalCanStillMoveOn) {
    b->llevarA(4);
    b->estado(9, true);
    b->pasos(3);
    ASSERT_EQ(b->numero(), 5);
    b->reloj.avanzar(1000);
    b->pasos(3);
    EXPECT_EQ(b->numero(), 5) << "less than 2000 ms";
    // The manager leaves 9 and 10 before the wait is over: the state stays.
    b->estado(5, true);
    b->reloj.avanzar(1500);
    b->pasos(3);
    EXPECT_EQ(b->numero(), 5);
    // The pre-match controller sends the state's only signal.
    EXPECT_EQ(b->vista.estadoActual->primeraSenal(), 6);
    b->vista.estadoActual->enviarSenal(b->vista.estadoActual->primeraSenal());
    b->paso();
    EXPECT_EQ(b->numero(), 6);
}

TEST_F(MaquinaPantallasTest, APreMatchWithoutADistinctOpponentShowsNoStandingsInAModelLoopSession) {
    Jugador jugador("Ana", "Solo", "ana", 0, "es", "", false, 7, 7, false);
    Jugador* solo = &jugador;
    b->llevarA(4);
    for (const bool modelo : {true, false}) {
        b->juego.jugadores = {solo, solo};
        b->log.clear();
        b->estado(9, modelo);
        b->pasos(3);
        b->juego.jugadores.clear();
        ASSERT_EQ(b->numero(), 5);
        EXPECT_EQ(b->contiene({"resultadoParcial"}), !modelo) << texto(b->log);
        b = std::make_unique<Banco>();
        b->llevarA(4);
    }
}

TEST_F(MaquinaPantallasTest, LeavingTheResultConfirmsUntilTheManagerReachesTheMenu) {
    b->llevarA(7);
    b->estado(14, true);
    b->paso();  // the body: no connection to the room, so 2
    b->juego.senalVista.fijar(false);
    // The Model thread leaves the match some time after the first acknowledgement.
    std::thread modelo([&] {
        while (!b->juego.senalVista.estaActivo()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        b->juego.estado = 6;
    });
    b->paso();  // the signal: acknowledgements until 6
    modelo.join();
    EXPECT_EQ(b->juego.estado.load(), 6);
    b->paso();
    EXPECT_EQ(b->numero(), 2);
}

TEST_F(MaquinaPantallasTest, TheResultInARoomWithItsConnectionGoesBackToTheRoom) {
    b->llevarA(7);
    b->vista.conexionSalaActiva = [] { return true; };
    b->estado(14, true);
    b->pasos(3);
    EXPECT_EQ(b->numero(), 4);
}

TEST_F(MaquinaPantallasTest, SalirResultadoSignalsTheResultStateOrLeavesTheModelLoopsMatch) {
    // Outside a model-loop session: signal 2 now, the menu on the next step.
    b->llevarA(7);
    b->estado(14);
    b->log.clear();
    b->vista.salirResultado();
    EXPECT_EQ(b->numero(), 7);
    EXPECT_TRUE(b->contiene({"stopSpeech", "reiniciarChat", "unloadTable", "stopGameLoad"})) << texto(b->log);
    b->paso();
    EXPECT_EQ(b->numero(), 2);
    // In another state nothing happens.
    b->log.clear();
    b->vista.salirResultado();
    EXPECT_TRUE(b->log.empty()) << texto(b->log);

    // In a model-loop session the manager leaves the match; the machine does nothing.
    b = std::make_unique<Banco>();
    b->llevarA(7);
    b->estado(14, true);
    b->log.clear();
    b->vista.salirResultado();
    EXPECT_EQ(b->numero(), 7);
    EXPECT_TRUE(b->log.empty()) << texto(b->log);
    std::lock_guard<std::mutex> lock(b->juego.cerrojoSalida);
    EXPECT_EQ(b->juego.motivoSalida, 4);
}

TEST_F(MaquinaPantallasTest, ASignalTheStateLacksEndsTheLoopWithItsText) {
    b->llevarA(2);
    try {
        b->vista.estadoActual->enviarSenal(9);
        FAIL() << "no exception";
    } catch (const ExceptionNoState& e) {
        EXPECT_STREQ(e.what(), "Signal 9 not found in state 2");
    }
}

TEST_F(MaquinaPantallasTest, TheEndStateIsFinalForEveryCall) {
    b->llevarA(8);
    ASSERT_EQ(b->numero(), 8);
    b->estado(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(b->vista.actualizar());
}
