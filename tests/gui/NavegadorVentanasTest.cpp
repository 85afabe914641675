// The window system's side of the embedded browser, on real CEGUI in a headless GL context and
// a recording browser: the browser's start and activation, the fourteen page actions and their
// handlers, the page calls, the interface language change and the edit boxes' clipboard text;
// then the page's actions and a page call on the real browser (Debian's chromium on PATH, a
// fresh profile folder, the page served by the test on 127.0.0.1), and the game's own browser on
// it: the update page from the installation, the members site inside, another site outside.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CarpetasUsuario.h"
#include "app/DoblesEntrada.h"
#include "app/LineaComandos.h"
#include "app/ProcessGlobals.h"
#include "app/Vista.h"
#include "foundation/AsymetricDecrypter.h"
#include "foundation/ElementoTraducible.h"
#include "foundation/JsonStore.h"
#include "foundation/LanguageFiles.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/ChromiumBrowser.h"
#include "gui/EditorPerfil.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIWindow.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/PantallasPartido.h"
#include "gui/SistemaVentanas.h"
#include "match/JuegoBillar.h"
#include "match/OnlineLaunchTicket.h"
#include "platform/InstallSettings.h"
#include "platform/Utf8.h"
#include "platform/WindowMessages.h"
#include "players/ListaJugadores.h"
#include "support/EntornoUsuario.h"
#include "support/Esperas.h"
#include "support/FirmaSitioPrueba.h"
#include "support/GlTestContext.h"
#include "support/NavegadorFalso.h"
#include "support/RelojFalso.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "web/PageServer.h"
#include "webhelper/PageBridgeProtocol.h"

namespace {

namespace fs = std::filesystem;
using cuevora::test::NavegadorFalso;
using Textos = std::vector<std::string>;

// A renderer with a 640 × 360 display that records the vertical-sync switches.
class RendererFalso : public cuevora::test::RendererVacio {
public:
    bool applyDisplayMode() override { return true; }
    void getGraphicsConfig(GraphicsConfig& config) override {
        config = GraphicsConfig{};
        config.current.width = 640;
        config.current.height = 360;
    }
    void setVsync(bool on) override { vsync.push_back(on); }
    std::vector<bool> vsync;
};

// The web screen as the web screen's class behaves: showing activates the browser first, hiding
// deactivates it.
class PantallaWebFalsa : public PantallaGUIAnimada {
public:
    PantallaWebFalsa(SistemaVentanas& s) : PantallaGUIAnimada(nullptr, nullptr, ScreenSize{640, 360}), sistema(s) {}
    void show(GUIWindow* previous) override {
        hilos.push_back(std::this_thread::get_id());
        sistema.mostrarNavegador(true);
        PantallaGUIAnimada::show(previous);
    }
    void hide() override {
        sistema.mostrarNavegador(false);
        PantallaGUIAnimada::hide();
    }
    SistemaVentanas& sistema;
    /// The threads it was shown on.
    std::vector<std::thread::id> hilos;
};

// A profile editor that records what it was opened on.
class EditorFalso : public PantallaGUIAnimada, public EditorPerfil {
public:
    EditorFalso() : PantallaGUIAnimada(nullptr, nullptr, ScreenSize{640, 360}) {}
    void editProfile(GUIWindow* returnTo_, GUIWindow* previous_, bool locked_, Jugador* player_) override {
        returnTo = returnTo_;
        anterior = previous_;
        bloqueado = locked_;
        jugador = player_;
        hilos.push_back(std::this_thread::get_id());
    }
    GUIWindow* returnTo = nullptr;
    GUIWindow* anterior = nullptr;
    bool bloqueado = true;
    Jugador* jugador = nullptr;
    std::vector<std::thread::id> hilos;
};

// The close requests waiting in the window's queue (other messages are dropped).
int cierresEnCola() {
    int cierres = 0;
    platform::WindowMessage mensaje;
    while (platform::pollWindowMessage(mensaje)) cierres += mensaje.kind == platform::MessageKind::Close;
    return cierres;
}

class NavegadorVentanasTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {640, 360}; }
    void SetUp() override {
        GlTest::SetUp();
        currentLanguage = "en";
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::sourceDir() / "bin");
        noLaunchedMatch = true;
        processGlobals.updateAvailable = 0;
        processGlobals.newUi = 0;
        carpetasUsuario.webcache = temporal.path() / "webcache";
        browserProfileName = "default";
        testing::internal::CaptureStderr();
        sistema = std::make_unique<SistemaVentanas>(nullptr, nullptr, &vista, &renderer, nullptr);
        testing::internal::GetCapturedStderr();
        sistema->inicializar();
        sistema->crearPantallas([] {});
        // The web screen and the profile editor as their own classes behave.
        delete sistema->pantallaWebBrowser;
        sistema->pantallaWebBrowser = web = new PantallaWebFalsa(*sistema);
        delete sistema->pantallaCrearJugador;
        sistema->pantallaCrearJugador = editor = new EditorFalso();
        sistema->arrancarMotor = [this](const std::string& cache) {
            caches.push_back(cache);
            return true;
        };
        sistema->fabricaNavegador = [this](int ancho, int alto, const std::string& url, std::shared_ptr<void>,
                                           const std::array<float, 3>& posicion) {
            auto nuevo = std::make_shared<NavegadorFalso>();
            nuevo->tamanos.emplace_back(ancho, alto);
            inicios.push_back(url);
            posiciones.push_back(posicion);
            navegadores.push_back(nuevo);
            return nuevo;
        };
        cierresEnCola();
    }
    void TearDown() override {
        // Real browsers close one close request at a time, then the engine ends.
        WebBrowserManager& gestor = sistema->gestorNavegadores;
        if (gestor.engine) {
            for (int paso = 0; paso < 20 && !gestor.closeNextBrowser(); ++paso)
                cuevora::test::esperarQue([&] { return gestor.browsers.empty() || gestor.browsers.back()->getClient().isClosed(); },
                                          std::chrono::milliseconds(5000));
            if (gestor.engine) gestor.engine->stop();
        }
        sistema->navegador.reset();
        gestor.browsers.clear();
        // Its screens, help windows and message box go and the GUI stops, as the program's do.
        sistema->cerrarCeguiAlDestruir = true;
        sistema.reset();
        noLaunchedMatch = true;
        processGlobals.updateAvailable = 0;
        processGlobals.newUi = 0;
        currentLanguage = "en";
        cierresEnCola();
        carpeta.reset();
        GlTest::TearDown();
    }
    // The browser crearNavegador made last.
    NavegadorFalso& creado() { return *navegadores.back(); }

    cuevora::test::TempDir temporal;
    RendererFalso renderer;
    Vista vista;
    std::unique_ptr<SistemaVentanas> sistema;
    std::unique_ptr<cuevora::test::WorkFolderScope> carpeta;
    PantallaWebFalsa* web = nullptr;
    EditorFalso* editor = nullptr;
    std::vector<std::string> caches, inicios;
    std::vector<std::array<float, 3>> posiciones;
    std::vector<std::shared_ptr<NavegadorFalso>> navegadores;
};

const Textos ACCIONES = {"launchGame", "settings",        "exit",           "offlinegame", "reload",
                         "toggleBrowser", "signedin",     "signedout",      "profileRetrieve", "replays",
                         "updateSoftware", "gohome",      "changeLanguage", "setAuthorizedUrls"};

TEST_F(NavegadorVentanasTest, TheBrowserStartsInTheProfilesCacheAtItsSizeWithTheFourteenActionsInOrder) {
    sistema->crearNavegador();
    EXPECT_EQ(caches, Textos{(temporal.path() / "webcache" / "default").string()});
    ASSERT_EQ(navegadores.size(), 1u);
    // Made at (width − left margin) × (height − 44), then resized so before the handlers.
    EXPECT_EQ(creado().tamanos, (std::vector<std::pair<int, int>>{{640, 316}, {640, 316}}));
    EXPECT_EQ(posiciones[0], (std::array<float, 3>{0, 44, 0}));
    EXPECT_EQ(creado().acciones, ACCIONES);
    EXPECT_EQ(sistema->navegador.lock().get(), &creado());
    EXPECT_EQ(sistema->gestorNavegadores.browsers.size(), 1u);
    EXPECT_EQ(inicios[0], "https://www.cuevora.com//index.php?r=site/viewRooms");

    // A profile of its own; "--new-ui"; a pending update over both. "gohome" never goes back to
    // the update page.
    browserProfileName = "second";
    processGlobals.newUi = 1;
    sistema->crearNavegador();
    EXPECT_EQ(caches.back(), (temporal.path() / "webcache" / "second").string());
    EXPECT_EQ(inicios.back(), "https://ui.cuevora.com/");
    processGlobals.updateAvailable = 1;
    sistema->crearNavegador();
    EXPECT_EQ(inicios.back(), "https://local.cuevora.invalid/softwareUpdate.html");
    EXPECT_TRUE(creado().enviar("gohome", {}));
    EXPECT_EQ(creado().direcciones, Textos{"https://ui.cuevora.com/"});
    creado().conPagina = false;
    creado().enviar("gohome", {});
    EXPECT_EQ(creado().direcciones.size(), 1u) << "no page yet: nothing";

    // The offline program, with its own main menu, embeds no browser.
    fabricasPantallas().principal = [](SistemaVentanas&) -> GUIWindow* { return nullptr; };
    sistema->crearNavegador();
    fabricasPantallas().principal = nullptr;
    EXPECT_EQ(navegadores.size(), 3u);

    // A match launched from the command line: no browser at all.
    noLaunchedMatch = false;
    sistema->crearNavegador();
    sistema->mostrarNavegador(true);
    EXPECT_EQ(navegadores.size(), 3u);
}

TEST_F(NavegadorVentanasTest, ActivationFadesInOnceAndDeactivationGivesVerticalSyncBack) {
    RelojFalso reloj(5000);
    sistema->mostrarNavegador(true);  // made here; a new browser is already active
    ASSERT_EQ(navegadores.size(), 1u);
    EXPECT_TRUE(renderer.vsync.empty());
    EXPECT_EQ(sistema->inicioFundidoNavegador, 0);
    EXPECT_EQ(creado().guiones, Textos{"stopGameLoad();"});

    sistema->mostrarNavegador(false);
    EXPECT_FALSE(creado().active);
    EXPECT_EQ(renderer.vsync, std::vector<bool>{true}) << "the view's setting (on by default)";
    reloj.avanzar(1000);
    sistema->mostrarNavegador(true);
    EXPECT_TRUE(creado().active);
    EXPECT_EQ(sistema->inicioFundidoNavegador, 6000);
    EXPECT_EQ(sistema->fundidoNavegador, 0.0f);
    EXPECT_EQ(renderer.vsync, (std::vector<bool>{true, true}));
    reloj.avanzar(100);
    sistema->mostrarNavegador(true);
    EXPECT_EQ(sistema->inicioFundidoNavegador, 6000) << "the fade starts only once";
    EXPECT_EQ(renderer.vsync.size(), 2u);
    EXPECT_EQ(creado().guiones, (Textos{"stopGameLoad();", "stopGameLoad();", "stopGameLoad();"}));

    // The frame's fade runs from the activation: half after 150 ms.
    web->PantallaGUIAnimada::show(nullptr);
    reloj.fijar(6150);
    sistema->actualizarNavegador();
    EXPECT_FLOAT_EQ(creado().opacity, 0.5f);

    // Without a page no stopGameLoad; without the web UI nothing at all.
    creado().conPagina = false;
    sistema->mostrarNavegador(true);
    EXPECT_EQ(creado().guiones.size(), 3u);
    noLaunchedMatch = false;
    sistema->mostrarNavegador(false);
    EXPECT_TRUE(creado().active);
}

// The match state as the window system reads it, with or without a match in progress.
class EstadoPartido : public cuevora::test::LectorEntrada {
public:
    bool hayPartidaEnCurso() const override { return partida; }
    bool partida = true;
};

TEST_F(NavegadorVentanasTest, LeavingThePageOverAConnectedMatchShowsItsReplayOrItsRoom) {
    JuegoBillar juego;
    EstadoPartido estado;
    sistema->juego = &juego;
    sistema->lectorEstado = &estado;
    vista.configuracion.current.vsync = false;
    sistema->vista = &vista;
    sistema->crearNavegador();

    // Not connected, or connected without a match: nothing is shown.
    sistema->mostrarNavegador(false);
    juego.conectado = true;
    estado.partida = false;
    sistema->mostrarNavegador(false);
    EXPECT_FALSE(sistema->pantallaPlaying->isVisible());
    EXPECT_FALSE(sistema->pantallaReplay->isVisible());
    EXPECT_EQ(renderer.vsync, (std::vector<bool>{false, false})) << "the view's setting";

    estado.partida = true;
    sistema->guiActiva = false;
    sistema->mostrarNavegador(false);
    EXPECT_TRUE(sistema->guiActiva);
    EXPECT_TRUE(sistema->pantallaPlaying->isVisible());
    EXPECT_EQ(sistema->pantallaPlaying->getPrevious(), nullptr);
    EXPECT_FALSE(sistema->pantallaReplay->isVisible());

    estado.replay = true;
    sistema->mostrarNavegador(false);
    EXPECT_TRUE(sistema->pantallaReplay->isVisible());
    sistema->juego = nullptr;
    sistema->lectorEstado = nullptr;
    sistema->vista = nullptr;
}

TEST_F(NavegadorVentanasTest, ToggleSettingsReplaysReloadWhitelistAndExit) {
    sistema->crearNavegador();
    NavegadorFalso& b = creado();
    // "0", "1", "abc": hide, show, hide.
    web->PantallaGUIAnimada::show(nullptr);
    for (const auto& [argumento, visible] : std::vector<std::pair<std::string, bool>>{{"0", false}, {"1", true}, {"abc", false}}) {
        b.enviar("toggleBrowser", {argumento});
        EXPECT_EQ(web->isVisible(), visible) << argumento;
        EXPECT_EQ(b.active, visible) << argumento;
    }
    b.enviar("toggleBrowser", {});
    EXPECT_FALSE(web->isVisible()) << "no argument reads as 0";

    // "signedin" and "signedout" change nothing.
    web->show(nullptr);
    const std::size_t guiones = b.guiones.size();
    b.enviar("signedin", {"x"});
    b.enviar("signedout", {});
    EXPECT_TRUE(web->isVisible());
    EXPECT_EQ(b.guiones.size(), guiones);

    // "settings" and "replays": the web screen hidden, their screen shown returning to it.
    b.enviar("settings", {"extra", "arguments"});
    EXPECT_FALSE(web->isVisible());
    EXPECT_FALSE(b.active);
    EXPECT_TRUE(sistema->pantallaOpciones->isVisible());
    EXPECT_EQ(sistema->pantallaOpciones->getPrevious(), web);
    web->show(nullptr);
    b.enviar("replays", {});
    EXPECT_FALSE(web->isVisible());
    EXPECT_TRUE(sistema->pantallaGestionReplays->isVisible());
    EXPECT_EQ(sistema->pantallaGestionReplays->getPrevious(), web);

    // "reload": only a live, active browser with a page.
    b.enviar("reload", {});
    EXPECT_EQ(b.recargas, 0) << "inactive";
    b.active = true;
    b.enviar("reload", {});
    EXPECT_EQ(b.recargas, 1);
    b.conPagina = false;
    b.enviar("reload", {});
    EXPECT_EQ(b.recargas, 1);
    b.conPagina = true;

    // "setAuthorizedUrls": the first argument to the client's loader; none: ignored.
    b.enviar("setAuthorizedUrls", {"signed list", "more"});
    b.enviar("setAuthorizedUrls", {});
    EXPECT_EQ(b.listasBlancas, Textos{"signed list"});

    // "exit": the game window is asked to close.
    EXPECT_EQ(cierresEnCola(), 0);
    b.enviar("exit", {});
    EXPECT_EQ(cierresEnCola(), 1);

    // Without the web UI, "toggleBrowser" and "settings" do nothing.
    noLaunchedMatch = false;
    sistema->pantallaOpciones->hide();
    web->PantallaGUIAnimada::show(nullptr);
    b.enviar("toggleBrowser", {"0"});
    b.enviar("settings", {});
    EXPECT_TRUE(web->isVisible());
    EXPECT_FALSE(sistema->pantallaOpciones->isVisible());
}

TEST_F(NavegadorVentanasTest, PageCallsCarryTheirTextAsAJavaScriptString) {
    sistema->gameLoadingStatus("nothing yet");  // no browser
    sistema->crearNavegador();
    NavegadorFalso& b = creado();
    sistema->gameLoadingStatus("Loading \"Bar\" table\\1\nline 2</script><script>alert(1)");
    sistema->gameLoadingStatus("");
    sistema->abortGameLoad();
    sistema->juego = nullptr;
    sistema->showUserReportingWindow(1234);
    EXPECT_EQ(b.guiones,
              (Textos{R"js(gameLoadingStatus("Loading \"Bar\" table\\1\nline 2<\/script><script>alert(1)");)js",
                      "stopGameLoad(0);", "stopGameLoad(0);", "stopGameLoad();",
                      "showUserReportingWindow(1234, 0, true);"}));
    EXPECT_TRUE(web->isVisible()) << "the report form shows the web screen";
    // Control characters and the line separators that end a line in a script.
    sistema->gameLoadingStatus("tab\t\x01 sep\xe2\x80\xa8par\xe2\x80\xa9 \xc3\xa9");
    EXPECT_EQ(b.guiones.back(), R"(gameLoadingStatus("tab\t\u0001 sep\u2028par\u2029 )" "\xc3\xa9\");");
    b.guiones.pop_back();

    // Before the page exists nothing is sent; the zoom is kept and handed to the page.
    b.conPagina = false;
    sistema->gameLoadingStatus("x");
    sistema->abortGameLoad();
    sistema->showUserReportingWindow(1);
    sistema->fijarEscalaNavegador(1.5f);
    EXPECT_EQ(b.guiones.size(), 5u);
    EXPECT_TRUE(b.zooms.empty());
    EXPECT_EQ(sistema->escalaNavegador, 1.5f);
    b.conPagina = true;
    sistema->fijarEscalaNavegador(-1.0f);
    EXPECT_EQ(b.zooms, std::vector<double>{-1.0});
}

// ---- the online profile ---------------------------------------------------------------------

class PerfilWebTest : public NavegadorVentanasTest {
protected:
    void SetUp() override {
        NavegadorVentanasTest::SetUp();
        profilesFolder = temporal.path() / "profiles";
        fs::create_directories(profilesFolder);
        sistema->juego = &juego;
        juego.catalogoJugadores = &jugadores;
        sistema->crearNavegador();
    }
    void TearDown() override {
        sistema->juego = nullptr;
        NavegadorVentanasTest::TearDown();
    }
    static std::wstring ancho(const fs::path& ruta) {
        std::wstring w;
        platform::decodeUtf8(ruta.string(), w);
        return w;
    }
    JuegoBillar juego;
    ListaCatalogo<Jugador> jugadores;
};

TEST_F(PerfilWebTest, AKnownUidIsUpdatedInItsOwnFileAndANewOneGetsItsOnlineFile) {
    auto propio = std::make_unique<Jugador>("Old", "Name", "oldnick", 0, "fr", "", true, 77, 5, false);
    const fs::path suArchivo = profilesFolder / "mine.ply";
    ASSERT_TRUE(propio->guardarPerfil(ancho(suArchivo)));
    Jugador* existente = propio.get();
    ListaJugadores::agregar(jugadores, std::move(propio));
    web->show(nullptr);

    // Names as the page's JSON carries them: escaped, or UTF-8 as they stand; both stay UTF-8.
    const std::string perfil = "{\"uid\": 77, \"pub_uid\": \"9001\", \"name\": \"Jos\\u00e9\", \"surname\": \"N\xc3\xba\xc3\xb1" "ez\","
                               " \"nickname\": \"pepe\", \"nameDisplayMode\": \"2\", \"nationality\": \"ES\","
                               " \"avatarHash\": \"ABCdef0123\"}";
    creado().enviar("profileRetrieve", {perfil});
    ASSERT_EQ(jugadores.size(), 1u) << "no second profile";
    EXPECT_EQ(existente->name, "Jos\xc3\xa9");
    EXPECT_EQ(existente->getSurname(), "N\xc3\xba\xc3\xb1" "ez");
    EXPECT_EQ(existente->getNickname(), "pepe");
    EXPECT_EQ(existente->getNameDisplayMode(), 2);
    EXPECT_EQ(existente->getNationality(), "es");
    EXPECT_EQ(existente->getAvatarHash(), "abcdef0123");
    EXPECT_EQ(existente->getPubUid(), 9001u);
    JsonStore guardado;
    ASSERT_TRUE(guardado.loadFile(ancho(suArchivo)));
    EXPECT_EQ(guardado.getString("nickname"), "pepe");
    EXPECT_FALSE(fs::exists(profilesFolder / "online_77.ply"));
    EXPECT_FALSE(web->isVisible());
    EXPECT_EQ(editor->jugador, existente);
    EXPECT_EQ(editor->anterior, web);

    // A new uid; a country that is not two letters and a digest outside [0-9a-z] are dropped.
    creado().enviar("profileRetrieve", {R"({"uid": "31", "nickname": "nuevo", "nationality": "e1", "avatarHash": "ab/../x"})"});
    ASSERT_EQ(jugadores.size(), 2u);
    Jugador* nuevo = ListaJugadores::porUid(jugadores, 31);
    ASSERT_NE(nuevo, nullptr);
    EXPECT_TRUE(nuevo->isOnline());
    EXPECT_EQ(nuevo->getNationality(), "");
    EXPECT_EQ(nuevo->getAvatarHash(), "");
    EXPECT_TRUE(fs::exists(profilesFolder / "online_31.ply"));
    EXPECT_EQ(editor->jugador, nuevo);

    // Not JSON, no argument, no uid: nothing.
    editor->jugador = nullptr;
    for (const Textos& argumentos : {Textos{"not json {"}, Textos{}, Textos{R"({"nickname": "x"})"}})
        creado().enviar("profileRetrieve", argumentos);
    EXPECT_EQ(jugadores.size(), 2u);
    EXPECT_EQ(editor->jugador, nullptr);
}

// ---- the launch ticket ------------------------------------------------------------------------

std::string ticket(const std::string& port, const std::string& matchId, const std::string& playerId) {
    return cuevora::test::firmaSitio().firmar(R"({"playerId": ")" + playerId + R"(", "matchId": ")" + matchId +
                                              R"(", "userType": "2", "pass": "s3cr3t-pw", "server": {"ip": "127.0.0.1", "port": ")" +
                                              port + R"("}})");
}

TEST_F(PerfilWebTest, ALaunchTicketStartsTheMatchOnlyWhileWaitingAndWithNumbersInRange) {
    sistema->decrypterTickets = std::make_shared<AsymetricDecrypter>(cuevora::test::firmaSitio().clavePublicaPem());
    juego.senalInicioSesion.fijar(false);
    // Not waiting for a session: ignored.
    juego.estado.store(estadoJuego::CONSTRUIDO);
    creado().enviar("launchGame", {ticket("7000", "12", "34")});
    EXPECT_FALSE(juego.senalInicioSesion.estaActivo());

    juego.estado.store(estadoJuego::ESPERANDO_SESION);
    testing::internal::CaptureStderr();
    for (const auto& [port, sala, jugador] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"0", "12", "34"}, {"65536", "12", "34"}, {"80x", "12", "34"}, {"7000", "0", "34"},
             {"7000", "12", "-3"}, {"7000", "99999999999", "34"}}) {
        // Refused by the ticket's reader (out of the frame) or by the handler's checks.
        try {
            creado().enviar("launchGame", {ticket(port, sala, jugador)});
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).find("s3cr3t"), std::string::npos);
        }
        EXPECT_FALSE(juego.senalInicioSesion.estaActivo()) << port << " " << sala << " " << jugador;
    }
    creado().enviar("launchGame", {});
    const std::string registro = testing::internal::GetCapturedStderr();
    EXPECT_NE(registro.find("Launch ticket refused"), std::string::npos);
    EXPECT_EQ(registro.find("s3cr3t"), std::string::npos) << "the password is never logged";

    // Two tickets before the model thread wakes: the second one's values are taken.
    creado().enviar("launchGame", {ticket("7000", "12", "34")});
    creado().enviar("launchGame", {ticket("65535", "56", "78")});
    EXPECT_TRUE(juego.senalInicioSesion.estaActivo());
    ASSERT_TRUE(juego.parametrosLanzamiento.has_value());
    EXPECT_EQ(juego.parametrosLanzamiento->port, 65535);
    EXPECT_EQ(juego.parametrosLanzamiento->roomId, 56);
    EXPECT_EQ(juego.parametrosLanzamiento->playerId, 78);
    EXPECT_EQ(juego.parametrosLanzamiento->userType, 2);
    EXPECT_EQ(juego.parametrosLanzamiento->server, "127.0.0.1");
    EXPECT_EQ(juego.parametrosLanzamiento->password, "s3cr3t-pw");

}

TEST_F(PerfilWebTest, AnUnreadableTicketIsRefusedAndTheProgramGoesOnWaitingForAMatch) {
    sistema->decrypterTickets = std::make_shared<AsymetricDecrypter>(cuevora::test::firmaSitio().clavePublicaPem());
    juego.senalInicioSesion.fijar(false);
    juego.estado.store(estadoJuego::ESPERANDO_SESION);
    const auto& firma = cuevora::test::firmaSitio();
    const Textos malos = {
        "not a ticket",                                  // not base64 of one block
        "QUJD",                                          // a block of the wrong length
        std::string(OnlineLaunchTicket::MAXIMO_TEXTO + 1, 'A'),
        firma.firmar("not json {"),                      // signed, but no JSON
        firma.firmar(R"({"playerId": "1", "matchId": "2"})"),  // signed JSON without every key
        firma.firmar(R"({"playerId": "1", "matchId": "2", "userType": "0", "pass": "s3cr3t-pw", "server": "x"})"),
    };
    testing::internal::CaptureStderr();
    for (const std::string& malo : malos) {
        // Nothing leaves the page's handler, so nothing reaches the graphics loop.
        EXPECT_NO_THROW(creado().enviar("launchGame", {malo})) << malo.substr(0, 40);
        EXPECT_FALSE(juego.senalInicioSesion.estaActivo());
        EXPECT_FALSE(juego.parametrosLanzamiento.has_value());
    }
    const std::string registro = testing::internal::GetCapturedStderr();
    EXPECT_NE(registro.find("Launch ticket refused"), std::string::npos);
    EXPECT_EQ(registro.find("s3cr3t"), std::string::npos) << "no deciphered value is logged";
    EXPECT_EQ(juego.getEstado(), estadoJuego::ESPERANDO_SESION);

    // A good ticket afterwards starts the match.
    creado().enviar("launchGame", {ticket("7000", "12", "34")});
    EXPECT_TRUE(juego.senalInicioSesion.estaActivo());
    ASSERT_TRUE(juego.parametrosLanzamiento.has_value());
    EXPECT_EQ(juego.parametrosLanzamiento->roomId, 12);
}

// ---- starting the installation's programs -----------------------------------------------------

TEST_F(NavegadorVentanasTest, TheOfflineProgramAndTheUpdaterStartFromTheInstallationAndOnlyThenTheGameCloses) {
    const fs::path instalacion = temporal.path() / "install";
    fs::create_directories(instalacion);
    const std::string anterior = installFolder;
    installFolder = instalacion.string();
    const fs::path marca = temporal.path() / "started";
    {
        std::ofstream stub(instalacion / "cuevora");
        stub << "#!/bin/sh\necho offline >> '" << marca.string() << "'\n";
    }
    ::chmod((instalacion / "cuevora").c_str(), 0755);
    sistema->crearNavegador();

    creado().enviar("offlinegame", {});
    EXPECT_EQ(cierresEnCola(), 1);
    for (int i = 0; i < 600 && !fs::exists(marca); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(marca)) << "the stub program ran";

    // No updater installed: the game keeps running and the player is told.
    creado().enviar("updateSoftware", {});
    EXPECT_EQ(cierresEnCola(), 0);
    ASSERT_NE(GUIMessageBox::shared(), nullptr);
    EXPECT_TRUE(GUIMessageBox::shared()->isVisible());
    installFolder = anterior;
}

// ---- the interface language -------------------------------------------------------------------

// A translatable element and a window that write into one log.
struct Registro {
    std::vector<std::string> pasos;
};
class TraducibleFalso : public ElementoTraducible {
public:
    explicit TraducibleFalso(Registro& r) : registro(r) {}
    void traducir() override { registro.pasos.push_back("traducir " + currentLanguage); }
    Registro& registro;
};
class VentanaIdioma : public PantallaGUIAnimada {
public:
    explicit VentanaIdioma(Registro& r) : PantallaGUIAnimada(nullptr, nullptr, ScreenSize{64, 64}), registro(r) {}
    void onLanguageChanged() override { registro.pasos.push_back("ventana " + uiDictionary.getText(1)); }
    Registro& registro;
};

TEST_F(NavegadorVentanasTest, TheLanguageChangesToTheCodeOrItsLanguagePartOrStaysWithoutAFile) {
    // An installation of its own: the repository's folders linked, the interface's languages
    // written ("es" and "en").
    const fs::path raiz = temporal.path() / "inst";
    fs::create_directories(raiz / "bin");
    fs::create_directories(raiz / "lang" / "ui");
    fs::create_directory_symlink(cuevora::test::sourceDir() / "datafiles", raiz / "datafiles");
    fs::create_directory_symlink(cuevora::test::sourceDir() / "lang" / "misc", raiz / "lang" / "misc");
    fs::copy_file(cuevora::test::sourceDir() / "lang" / "ui" / "en.lng", raiz / "lang" / "ui" / "en.lng");
    {
        std::ofstream es(raiz / "lang" / "ui" / "es.lng");
        es << R"({"1": "uno"})";
    }
    cuevora::test::WorkFolderScope aqui(raiz / "bin");
    Registro registro;
    VentanaIdioma ventana(registro);
    TraducibleFalso traducible(registro);

    // The language part of a language-region code without its own file.
    sistema->cambiarIdioma("es-MX", nullptr, nullptr, false);
    EXPECT_EQ(currentLanguage, "es");
    EXPECT_EQ(uiDictionary.getText(1), "uno");
    // Every window is told, then every translatable element translated, in the new language.
    ASSERT_GE(registro.pasos.size(), 2u);
    EXPECT_EQ(registro.pasos.front(), "ventana uno");
    EXPECT_EQ(registro.pasos.back(), "traducir es");

    // No file and no fallback: nothing changes.
    registro.pasos.clear();
    for (const std::string codigo : {"xx", "de-DE", "../../etc", ""}) sistema->cambiarIdioma(codigo, nullptr, nullptr, false);
    EXPECT_EQ(currentLanguage, "es");
    EXPECT_TRUE(registro.pasos.empty());

    // Through the options screen English is the fallback; the view's misc texts follow.
    Vista vistaReal;
    sistema->cambiarIdioma("xx", nullptr, &vistaReal, true);
    EXPECT_EQ(currentLanguage, "en");
    EXPECT_NE(uiDictionary.getText(1), "uno");

    // The page's message changes it with no fallback.
    sistema->crearNavegador();
    creado().enviar("changeLanguage", {"ES"});
    EXPECT_EQ(currentLanguage, "en") << "not a valid code: no file is looked for";
    creado().enviar("changeLanguage", {"es"});
    EXPECT_EQ(currentLanguage, "es");
    creado().enviar("changeLanguage", {});
    EXPECT_EQ(currentLanguage, "es");
}

// ---- clipboard text of the edit boxes -----------------------------------------------------------

class TextoEditboxTest : public NavegadorVentanasTest {
protected:
    // A box of `tipo` on a sheet of its own, holding `texto`, active.
    CEGUI::Window* caja(const std::string& tipo, const std::string& texto) {
        CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
        if (!hoja) {
            hoja = wm.createWindow("DefaultWindow", "hojaTexto");
            cegui07::setGUISheet(hoja);
        }
        CEGUI::Window* w = wm.createWindow(tipo);
        hoja->addChild(w);
        fijar(w, texto);
        w->activate();
        return w;
    }
    // Sets the box's text from UTF-8.
    static void fijar(CEGUI::Window* w, const std::string& texto) {
        w->setText(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(texto.c_str())));
    }
    void TearDown() override {
        if (hoja) {
            cegui07::setGUISheet(nullptr);
            CEGUI::WindowManager::getSingleton().destroyWindow(hoja);
        }
        NavegadorVentanasTest::TearDown();
    }
    static std::string texto(CEGUI::Window* w) { return w->getText().c_str(); }
    CEGUI::Window* hoja = nullptr;
};

TEST_F(TextoEditboxTest, PasteReplacesTheSelectionAndCopyReturnsItCuttingOnlyWhenAsked) {
    auto* una = static_cast<CEGUI::Editbox*>(caja("Felt9/Editbox", "abcde"));
    una->setSelection(2, 4);
    sistema->pegarTexto("XYZ");
    EXPECT_EQ(texto(una), "abXYZe");
    EXPECT_EQ(una->getCaretIndex(), 5u);

    // Without a selection at the caret; UTF-8 moves the caret by code points; bytes that are not
    // UTF-8 arrive as replacement characters.
    una->setCaretIndex(1);
    sistema->pegarTexto("\xc3\xb1\xe2\x82\xac");
    EXPECT_EQ(texto(una), "a\xc3\xb1\xe2\x82\xac" "bXYZe");
    EXPECT_EQ(una->getCaretIndex(), 3u);
    fijar(una, "ok");
    una->setCaretIndex(2);
    sistema->pegarTexto("\xff" "a\xe2\x82");
    EXPECT_EQ(texto(una), "ok\xef\xbf\xbd" "a\xef\xbf\xbd\xef\xbf\xbd");

    // Copy and cut: the selection as UTF-8; a cut removes it; no selection: "" and no change.
    fijar(una, "d\xc3\xad" "a de sol");
    una->setSelection(1, 3);
    EXPECT_EQ(sistema->copiarSeleccion(false), "\xc3\xad" "a");
    EXPECT_EQ(texto(una), "d\xc3\xad" "a de sol");
    EXPECT_EQ(sistema->copiarSeleccion(true), "\xc3\xad" "a");
    EXPECT_EQ(texto(una), "d de sol");
    una->setSelection(0, 0);
    EXPECT_EQ(sistema->copiarSeleccion(true), "");
    EXPECT_EQ(texto(una), "d de sol");

    // A multi-line box.
    auto* varias = static_cast<CEGUI::MultiLineEditbox*>(caja("Felt9/MultiLineEditbox", "one\ntwo"));
    varias->setSelection(4, 7);
    EXPECT_EQ(sistema->copiarSeleccion(true), "two");
    varias->setCaretIndex(4);
    sistema->pegarTexto("2");
    EXPECT_EQ(texto(varias).substr(0, 5), "one\n2");
    EXPECT_EQ(varias->getCaretIndex(), 5u);

    // Not an edit box, no active child, no sheet: nothing.
    CEGUI::Window* boton = caja("Felt9/Button", "b");
    sistema->pegarTexto("zz");
    EXPECT_EQ(texto(boton), "b");
    EXPECT_EQ(sistema->copiarSeleccion(true), "");
    boton->deactivate();
    sistema->pegarTexto("zz");
    cegui07::setGUISheet(nullptr);
    sistema->pegarTexto("zz");
    EXPECT_EQ(sistema->copiarSeleccion(false), "");
    EXPECT_EQ(texto(una), "d de sol");
}

// ---- on the real browser ----------------------------------------------------------------------

// The page: appActionF reports through the binding as the page bridge's does; `go` asks for the
// web screen and hands over a profile; gameLoadingStatus sends its text back unchanged.
std::string pagina() {
    const std::string binding = pagebridge::bindingName;
    return R"(<!doctype html><html><body><script>
window.appActionF = function appActionF() {
  var args = [];
  for (var i = 1; i < arguments.length; ++i) args.push(String(arguments[i]));
  window.)" + binding + R"((JSON.stringify({name: String(arguments[0]), args: args}));
};
function go() {
  appActionF('toggleBrowser', '1');
  appActionF('profileRetrieve', JSON.stringify({uid: 4242, nickname: 'pagina', nationality: 'PT'}));
}
function gameLoadingStatus(text) { appActionF('loadingEcho', text); }
function stopGameLoad() {}
</script></body></html>)";
}

TEST_F(NavegadorVentanasTest, OnTheRealBrowserThePagesActionsRunTheHandlersOnTheFramesThreadAndTheStatusTextArrivesUnchanged) {
    using namespace std::chrono_literals;
    constexpr auto bound = cuevora::test::plazoNavegador;
    profilesFolder = temporal.path() / "profiles";
    fs::create_directories(profilesFolder);
    JuegoBillar juego;
    ListaCatalogo<Jugador> jugadores;
    juego.catalogoJugadores = &jugadores;
    sistema->juego = &juego;
    sistema->arrancarMotor = nullptr;
    cuevora::test::PageServer servidor(std::map<std::string, std::string>{{"/menu.html", pagina()}});
    // The real engine starts in the profile's cache folder; the page is the test's.
    sistema->fabricaNavegador = [&](int ancho, int alto, const std::string&, std::shared_ptr<void>,
                                    const std::array<float, 3>& posicion) {
        return std::make_shared<ChromiumBrowser>(sistema->gestorNavegadores.engine, servidor.url() + "menu.html", ancho,
                                                 alto, posicion, bound);
    };
    sistema->crearNavegador();
    ASSERT_NE(sistema->gestorNavegadores.engine, nullptr) << "is chromium on PATH?";
    EXPECT_TRUE(fs::is_directory(temporal.path() / "webcache" / "default")) << "the browser's profile folder";
    auto navegador = std::dynamic_pointer_cast<ChromiumBrowser>(sistema->navegador.lock());
    ASSERT_NE(navegador, nullptr);
    ASSERT_TRUE(navegador->openError().empty()) << navegador->openError();
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return navegador->isReady(); }, bound));

    // The page's calls, repeated until the GUI frame has run their handlers.
    ASSERT_TRUE(cuevora::test::esperarQue(
        [&] {
            if (!editor->jugador) navegador->executeJavaScript("go();");
            std::this_thread::sleep_for(50ms);
            sistema->actualizarNavegador();
            return editor->jugador != nullptr;
        },
        bound));
    const std::thread::id propio = std::this_thread::get_id();
    ASSERT_FALSE(web->hilos.empty());
    for (const auto& hilo : web->hilos) EXPECT_EQ(hilo, propio);
    for (const auto& hilo : editor->hilos) EXPECT_EQ(hilo, propio);
    Jugador* perfil = ListaJugadores::porUid(jugadores, 4242);
    ASSERT_EQ(editor->jugador, perfil);
    EXPECT_EQ(perfil->getNickname(), "pagina");
    EXPECT_EQ(perfil->getNationality(), "pt");
    EXPECT_TRUE(fs::exists(profilesFolder / "online_4242.ply"));

    // The loading status reaches the page's function as it was sent.
    const std::string estado = "Loading \"Bar 'Joe'\" C:\\tables\\\nsecond line</script><script>alert(1)</script> \xc3\xa9";
    std::vector<std::string> ecos;
    navegador->addMessageHandler("loadingEcho", [&](const std::vector<std::string>& argumentos) {
        ecos.insert(ecos.end(), argumentos.begin(), argumentos.end());
    });
    ASSERT_TRUE(cuevora::test::esperarQue(
        [&] {
            if (ecos.empty()) sistema->gameLoadingStatus(estado);
            std::this_thread::sleep_for(50ms);
            sistema->actualizarNavegador();
            return !ecos.empty();
        },
        bound));
    EXPECT_EQ(ecos.front(), estado);
    sistema->juego = nullptr;
}

TEST_F(NavegadorVentanasTest, TheGamesOwnBrowserServesTheUpdatePageOpensTheMembersSiteInsideAndSendsOtherSitesOutside) {
    using namespace std::chrono_literals;
    constexpr auto bound = 30000ms;
    const auto portOf = [](const std::string& url) { return url.substr(url.rfind(':') + 1, url.size() - url.rfind(':') - 2); };
    // The user's browser is a script that writes down the address it is given.
    EntornoUsuario entorno;
    cuevora::test::TempDir herramientas, instalacion;
    const auto lanzador = herramientas.write(
        "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (herramientas.path() / "abiertas.txt").string() + "'\n");
    ::chmod(lanzador.c_str(), 0755);
    const char* path = std::getenv("PATH");
    entorno.poner("PATH", herramientas.path().string() + ":" + (path ? path : "/usr/bin:/bin"));

    // The members site is the test's server; the installation holds the update page.
    cuevora::test::PageServer sitio(std::map<std::string, std::string>{{"/rooms.html", "<html><body>rooms</body></html>"}});
    cuevora::test::PageServer ajeno;
    const std::string salas = sitio.url() + "rooms.html";
    const std::string ajenoUrl = "http://localhost:" + portOf(ajeno.url()) + "/";
    instalacion.write("bin/installation.json", R"({"members_site_host":"127.0.0.1:)" + portOf(sitio.url()) + R"("})");
    instalacion.write("Data/web/docs/softwareUpdate.html", "<html><body>update</body></html>");
    const fs::path ajustesAntes = platform::installSettingsPath();
    platform::setInstallSettingsPath(instalacion.path() / "bin" / "installation.json");
    carpeta.reset();
    carpeta = std::make_unique<cuevora::test::WorkFolderScope>(instalacion.path() / "bin");
    const fs::path carpetaAjustes = carpetasUsuario.settings;
    carpetasUsuario.settings = temporal.path() / "settings";
    fs::create_directories(carpetasUsuario.settings);
    processGlobals.updateAvailable = 1;
    processGlobals.dumpUrls = 1;
    struct Restaurar {
        std::function<void()> hacer;
        ~Restaurar() { hacer(); }
    } restaurar{[&] {
        platform::setInstallSettingsPath(ajustesAntes);
        carpetasUsuario.settings = carpetaAjustes;
        processGlobals.dumpUrls = 0;
    }};

    sistema->arrancarMotor = nullptr;
    sistema->fabricaNavegador = nullptr;
    sistema->crearNavegador();
    ASSERT_NE(sistema->gestorNavegadores.engine, nullptr) << "is chromium on PATH?";
    auto navegador = std::dynamic_pointer_cast<ChromiumBrowser>(sistema->navegador.lock());
    ASSERT_NE(navegador, nullptr);
    ASSERT_TRUE(navegador->openError().empty()) << navegador->openError();
    const auto evaluar = [&](const std::string& expresion) {
        const std::string objeto = web::jsonObject({{"e", expresion}});
        const web::CommandResult respuesta = sistema->gestorNavegadores.engine->engine().call(
            "Runtime.evaluate", R"({"returnByValue":true,"expression":)" + objeto.substr(5, objeto.size() - 6) + "}",
            navegador->sessionId(), 5000ms);
        const std::size_t valor = respuesta.result.find("\"value\":\"");
        return valor == std::string::npos ? std::string() : respuesta.result.substr(valor + 9, respuesta.result.find('"', valor + 9) - valor - 9);
    };
    const std::string actualizacion = std::string("https://") + web::localPageHost + "/softwareUpdate.html";
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return evaluar("document.body ? document.body.textContent : ''") == "update"; },
                                          bound))
        << evaluar("location.href");
    EXPECT_EQ(evaluar("location.href"), actualizacion);

    navegador->executeJavaScript("location.href = '" + salas + "';");
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return evaluar("location.href") == salas; }, bound)) << evaluar("location.href");
    navegador->executeJavaScript("location.href = '" + ajenoUrl + "';");
    const fs::path abiertas = herramientas.path() / "abiertas.txt";
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return cuevora::test::readFile(abiertas) == ajenoUrl + "\n"; }, bound));
    EXPECT_FALSE(ajeno.seen());
    EXPECT_EQ(evaluar("location.href"), salas);

    const fs::path permitidas = carpetasUsuario.settings / "urlOK.txt";
    const fs::path rechazadas = carpetasUsuario.settings / "urlsNotAllowed.txt";
    EXPECT_EQ(cuevora::test::readFile(permitidas), actualizacion + "\n" + salas + "\n");
    EXPECT_EQ(cuevora::test::readFile(rechazadas), "[SHELL_OPENED] " + ajenoUrl + "\n");
    for (const fs::path& volcado : {permitidas, rechazadas})
        EXPECT_EQ(fs::status(volcado).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
