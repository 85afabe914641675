// The renderer interface: its declared order, and the operations whose behaviour the renderer
// owns (GUI, head-up display, sound settings, the match manager's requests, avatar jobs).
#include "app/ArchivoGfx.h"
#include "app/SonidoGrabado.h"
#include "app/TablasEstaticas.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/EscenaGrafica.h"
#include "foundation/TextUtils.h"
#include "gui/OnlineAvatarCache.h"
#include "physics/Mesa.h"
#include "players/Jugador.h"
#include "players/RutasAvatar.h"
#include "render/DoblesRenderer.h"
#include "render/PruebaRenderer.h"
#include "rules/ReglasEstadoData.h"
#include "rules/ReglasSnooker.h"
#include "rules/RestriccionesPartida.h"
#include "scene/RenderQuality.h"
#include "support/ContenidoMesa.h"
#include "support/GlTestContext.h"
#include "support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

using namespace cuevora::test;

namespace {

// The operations of the renderer's table, in its order.
const std::vector<std::string> kOperaciones = {
    "pasteText", "copySelectedText", "resize", "reservedOperation", "initCameras", "loadResources",
    "renderGuiOnlyFrame", "loadTable", "unloadTable", "setLoadingProgress", "resetHudState", "resetAndUpdate",
    "refreshScene", "resetHud", "setActiveCamera", "updateFrame", "updateCameraMode", "setBallIndexList",
    "refreshHudTimers", "createGui", "getSceneObjects", "panCamera", "rotateCamera", "orbitCamera",
    "updateCameraFollow", "zoomCamera", "getCameraDirection", "getViewDirection", "tiltCamera", "selectCameraView",
    "renderCallbackFrame", "togglePauseScreen", "showPauseScreen", "hidePauseScreen", "showShotSensitivity",
    "refreshHudPlayers", "onF12Key", "openChatInput", "hideChat", "closeChatInput", "isChatInputActive",
    "isMessageBoxVisible", "showInGameWindow", "isCameraAnimating", "setCameraControl", "getCameraControl",
    "setBloom", "setFixedDepthOfField", "setVsync", "setSmaa", "setBlur", "setBlurQuality", "cycleSsao",
    "setAntialiasing", "toggleDebugFlag", "cycleShotAidMode", "toggleShotAid", "showMouseCursor", "setSoundLevel",
    "pickBall", "getProjectionParams", "injectMousePosition", "clearPickedBall", "injectMouseButton",
    "scrollChatUp", "scrollChatDown", "changeHudScale", "injectMouseWheel", "resetCameraDistance", "onF8Key",
    "onF9Key", "isReplayMenuVisible", "findBallAt", "moveBallInHand", "placeBallInHand", "updateHudShotClock",
    "flashWindow", "toggleViewMode", "setBackgroundVisible", "setPanoramicView", "isPanoramicView", "setFocusView",
    "showReplayScreen", "closeWelcomeScreen", "showHudMessage", "applyGraphicsConfig", "applyDisplayMode",
    "applySoundSettings", "isReplayScreenEnabled", "toggleReplayScreenEnabled", "setAimCameraFlag",
    "markCameraDirty", "adjustExposure", "adjustGamma", "adjustGrayMix", "requestNewRack", "requestOnlineAvatar",
    "findAvatarEntry", "releaseAvatarEntry", "markEventPending", "pumpMessageStep", "getGraphicsConfig"};

class RendererTest : public PruebaRenderer<OGLPrueba> {
protected:
    void SetUp() override {
        PruebaRenderer::SetUp();
        carpetaAvatarAnterior_ = getCarpetaAvatar();
        setCarpetaAvatar((carpeta_.path() / "avatar").wstring());
        installSoundSystem(&sonidos);
        instalarFabricaTrabajoAvatar([this](std::int32_t id, const std::string& uid, const std::string& nombre) {
            auto t = std::make_unique<TrabajoAvatarGrabador>(id, uid, nombre);
            trabajos.push_back(t.get());
            return t;
        });
        crearRenderer();
        auto h = std::make_unique<HudGrabador>(diario);
        hud = h.get();
        renderer->usarHud(std::move(h));
    }
    void TearDown() override {
        renderer.reset();
        instalarFabricaTrabajoAvatar({});
        installSoundSystem(nullptr);
        setCarpetaAvatar(carpetaAvatarAnterior_);
        PruebaRenderer::TearDown();
    }
    // Creates the GUI and forgets the calls made while it started.
    void conGui() {
        renderer->createGui();
        ASSERT_NE(gui, nullptr);
        diario.clear();
    }

    std::wstring carpetaAvatarAnterior_;
    SoundSystemGrabador sonidos;
    HudGrabador* hud = nullptr;
    std::vector<TrabajoAvatarGrabador*> trabajos;
};

}  // namespace

TEST(RendererInterfaz, DeclaresTheOperationsInTheTableOrder) {
    std::ifstream cabecera(sourceDir() / "cuevora_lib" / "app" / "Renderer.h");
    ASSERT_TRUE(cabecera);
    std::stringstream texto;
    texto << cabecera.rdbuf();
    const std::string fuente = texto.str();
    const std::regex declaracion(R"(virtual\s+[^;{]*?\b(\w+)\s*\([^;]*\)\s*(const\s*)?=\s*0\s*;)");
    std::vector<std::string> declaradas;
    for (auto it = std::sregex_iterator(fuente.begin(), fuente.end(), declaracion); it != std::sregex_iterator(); ++it)
        declaradas.push_back((*it)[1]);
    EXPECT_EQ(declaradas.size(), 102u);
    EXPECT_EQ(declaradas, kOperaciones);
}

TEST_F(RendererTest, ChangeHudScaleStepsSavesAndNeverReachesZero) {
    conGui();
    renderer->configuracion().hudScale = 1.0f;
    EXPECT_TRUE(renderer->changeHudScale(2.0f));
    EXPECT_FLOAT_EQ(renderer->configuracion().hudScale, 1.05f);
    EXPECT_EQ(diario, (Diario{"hud.setScale(1.05)", "gui.setEscalaChat(1.05)"}));
    EXPECT_NE(readFile(carpeta_.path() / "gfx.ini").find("\"HUDscale\": \"1.05\""), std::string::npos);

    for (float direccion : {0.0f, -3.0f}) renderer->changeHudScale(direccion);  // 0 counts as down
    EXPECT_FLOAT_EQ(renderer->configuracion().hudScale, 0.95f);

    // A step that would reach 0 is not taken and nothing is written.
    renderer->configuracion().hudScale = 0.05f;
    std::filesystem::remove(carpeta_.path() / "gfx.ini");
    diario.clear();
    EXPECT_FALSE(renderer->changeHudScale(-1.0f));
    EXPECT_FLOAT_EQ(renderer->configuracion().hudScale, 0.05f);
    EXPECT_TRUE(diario.empty());
    EXPECT_FALSE(std::filesystem::exists(carpeta_.path() / "gfx.ini"));

    // The result is the save's: a folder that cannot be written answers false.
    rutaGfxIni = (carpeta_.path() / "falta" / "gfx.ini").wstring();
    EXPECT_FALSE(renderer->changeHudScale(1.0f));
    EXPECT_FLOAT_EQ(renderer->configuracion().hudScale, 0.1f);
}

TEST_F(RendererTest, ToggleViewModeSwitchesBetweenTwoAndThree) {
    EXPECT_EQ(renderer->toggleViewMode(), 2);  // from 0
    EXPECT_EQ(renderer->toggleViewMode(), 3);
    EXPECT_EQ(renderer->toggleViewMode(), 2);
}

TEST_F(RendererTest, TheReplayScreenKeepsTheGameCameraAndBringsTheChatBack) {
    conGui();
    renderer->setActiveCamera(5);
    renderer->showReplayScreen(true);
    EXPECT_EQ(renderer->camaraJuegoGuardada(), 5);
    EXPECT_EQ(renderer->camaraActiva(), 3);  // the replay camera
    renderer->setActiveCamera(1);
    renderer->showReplayScreen(true);  // already shown: the first game camera stays
    EXPECT_EQ(renderer->camaraJuegoGuardada(), 5);
    EXPECT_EQ(renderer->camaraActiva(), 1);

    juego->estado = estadoJuego::JUGANDO;
    gui->pantallaMostrada = 0;
    renderer->showReplayScreen(false);
    EXPECT_EQ(renderer->camaraActiva(), 5);
    EXPECT_EQ(renderer->camaraReplayGuardada(), 1);
    EXPECT_EQ(diario, (Diario{"gui.mostrarReplay", "gui.ocultarReplay", "gui.mostrarChat"}));
    EXPECT_EQ(gui->pantallaMostrada, 1);

    // Hidden in a replay session: no chat.
    diario.clear();
    renderer->showReplayScreen(true);
    juego->modoSimulador = 1;
    renderer->showReplayScreen(false);
    EXPECT_EQ(diario, (Diario{"gui.mostrarReplay", "gui.ocultarReplay"}));
    renderer->showReplayScreen(false);  // not visible: nothing
    EXPECT_EQ(diario.size(), 2u);
}

TEST_F(RendererTest, ReplayPauseChatAndWindowOperationsReachTheirScreens) {
    conGui();
    renderer->toggleReplayScreenEnabled();
    EXPECT_FALSE(renderer->isReplayScreenEnabled());
    renderer->toggleReplayScreenEnabled();
    EXPECT_TRUE(renderer->isReplayScreenEnabled());
    gui->menuReplay = true;
    EXPECT_TRUE(renderer->isReplayMenuVisible());

    gui->pantallaMostrada = 0;
    renderer->togglePauseScreen();
    EXPECT_EQ(gui->pantallaMostrada, 1);
    renderer->togglePauseScreen();
    renderer->showPauseScreen();
    renderer->hidePauseScreen();

    renderer->openChatInput();
    EXPECT_TRUE(renderer->isChatInputActive());
    renderer->closeChatInput();  // no match: not at once
    renderer->hideChat();
    renderer->scrollChatUp();
    renderer->scrollChatUp();
    renderer->scrollChatDown();
    EXPECT_EQ(gui->linea, 1);

    renderer->showInGameWindow(true, 2);
    renderer->showInGameWindow(false, 2);
    renderer->showMouseCursor(true);  // already visible: nothing
    renderer->showMouseCursor(false);
    renderer->injectMouseButton(1, 0);
    renderer->injectMouseButton(2, 1);
    renderer->injectMouseButton(3, 0);  // only buttons 0..2
    gui->bienvenida = true;
    renderer->closeWelcomeScreen();
    renderer->closeWelcomeScreen();
    renderer->pasteText("hola");
    EXPECT_EQ(renderer->copySelectedText(true), "sel");

    EXPECT_EQ(diario, (Diario{"gui.setCursorVisible(0)",
                              "gui.setVentanaReplay(0,0)",
                              "gui.setCursorVisible(1)",
                              "gui.setVentanaReplay(1,1)",
                              "gui.mostrarPausa",
                              "gui.ocultarPausa",
                              "gui.mostrarPausa",
                              "gui.ocultarPausa",
                              "gui.abrirChat(1,0)",
                              "gui.abrirChat(0,0)",
                              "gui.ocultarChat",
                              "gui.mostrarVentanaJuego(2)",
                              "gui.ocultarVentanasJuego",
                              "gui.setCursorVisible(0)",
                              "gui.boton(1,abajo)",
                              "gui.boton(2,arriba)",
                              "gui.cerrarBienvenida",
                              "gui.mostrarVentanaPrincipal",
                              "gui.pegarTexto(hola)",
                              "gui.copiarSeleccion(1)"}));
}

TEST_F(RendererTest, CreatingTheGuiStartsItCentresTheMouseAndShowsTheWelcome) {
    renderer->configuracion().current.width = 800;  // without a view: the renderer's size
    EXPECT_FALSE(renderer->isMessageBoxVisible());  // no window system yet
    renderer->createGui();
    EXPECT_EQ(diario, (Diario{"gui.inicializar", "gui.posicion(400,360)", "gui.mostrarBienvenida"}));
    EXPECT_EQ(gui->pantallaMostrada, 1);
}

TEST_F(RendererTest, RequestNewRackSeedsConfirmsAndFlagsOutsideOnlineMatches) {
    juego->estado = estadoJuego::JUGANDO;
    juego->enLinea = 1;  // connected online: nothing
    renderer->requestNewRack();
    EXPECT_EQ(juego->semillaRack.load(), 0);
    EXPECT_EQ(juego->recolocarRack.load(), 0);

    juego->enLinea = 0;
    juego->estado = estadoJuego::ESPERANDO_INICIO;  // 9: the confirmation makes it 11
    const auto antes = static_cast<std::uint32_t>(std::time(nullptr));
    renderer->requestNewRack();
    const auto despues = static_cast<std::uint32_t>(std::time(nullptr));
    const auto semilla = static_cast<std::uint32_t>(juego->semillaRack.load());
    EXPECT_TRUE(semilla == antes * 76253u || semilla == despues * 76253u) << semilla;
    EXPECT_EQ(juego->getEstado(), 11);
    EXPECT_EQ(juego->recolocarRack.load(), 1);
}

TEST_F(RendererTest, AvatarJobsAreNumberedFoundAndReleased) {
    std::string ruta;
    const std::int32_t a = renderer->requestOnlineAvatar("1234", "abc", ruta);
    const std::int32_t b = renderer->requestOnlineAvatar("1234", "abd", ruta);
    ASSERT_EQ(trabajos.size(), 2u);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);  // the process-wide counter
    EXPECT_TRUE(trabajos[0]->iniciado);
    EXPECT_EQ(trabajos[1]->tipo, 3);
    EXPECT_EQ(renderer->findAvatarEntry(b), trabajos[1]);
    EXPECT_EQ(renderer->findAvatarEntry(b + 100), nullptr);

    EXPECT_FALSE(renderer->releaseAvatarEntry(b + 100));
    EXPECT_EQ(renderer->findAvatarEntry(a), trabajos[0]);
    EXPECT_TRUE(renderer->releaseAvatarEntry(a));
    EXPECT_EQ(renderer->findAvatarEntry(a), nullptr);
    EXPECT_EQ(renderer->findAvatarEntry(b), trabajos[1]);
    EXPECT_FALSE(renderer->releaseAvatarEntry(a));
}

TEST_F(RendererTest, AFullAvatarListRaisesListTooLong) {
    std::string ruta;
    for (std::size_t i = 0; i < OGL::MAX_TRABAJOS_AVATAR; ++i) renderer->requestOnlineAvatar("7", "f00", ruta);
    const std::size_t hechos = trabajos.size();
    try {
        renderer->requestOnlineAvatar("7", "f00", ruta);
        FAIL() << "no error";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "list too long");
    }
    EXPECT_EQ(trabajos.size(), hechos);  // no job made
}

TEST_F(RendererTest, TheProgramsAvatarJobsLeaveTheListOnceFinished) {
    // The jobs both programs install: requests to the avatar cache. An avatar that names no
    // picture starts no download, so each job is over once started: far more requests than the
    // list holds are all taken, and the finished jobs are gone from it.
    instalarTrabajosAvatarEnLinea();
    std::string ruta;
    std::int32_t primero = -1, ultimo = -1;
    for (std::size_t i = 0; i < OGL::MAX_TRABAJOS_AVATAR + 10; ++i) {
        ultimo = renderer->requestOnlineAvatar(std::to_string(i % 7 + 1), "", ruta);
        if (primero < 0) primero = ultimo;
    }
    EXPECT_GT(ultimo, primero);
    EXPECT_EQ(renderer->findAvatarEntry(primero), nullptr);
    EXPECT_NE(renderer->findAvatarEntry(ultimo), nullptr) << "the last one is kept until the next request";
}

TEST_F(RendererTest, ServerTextsNeverLeaveTheAvatarFolder) {
    std::string ruta = "sin tocar";
    for (const char* uid : {"", "12a", "-5", "../1", "99999999999"})
        EXPECT_EQ(renderer->requestOnlineAvatar(uid, "abc", ruta), -1) << uid;
    EXPECT_TRUE(trabajos.empty());
    EXPECT_EQ(ruta, "sin tocar");

    // A cached avatar is found under its cleaned name only.
    const std::wstring limpia = rutaAvatarOnline(42, "abcdef");
    std::filesystem::create_directories(std::filesystem::path(limpia).parent_path());
    std::ofstream(std::filesystem::path(limpia)) << "png";
    renderer->requestOnlineAvatar("42", "../..\\ab/c..def", ruta);
    EXPECT_EQ(ruta, wideToUtf8(limpia));
    ASSERT_EQ(trabajos.size(), 1u);
    EXPECT_EQ(trabajos[0]->nombre, "abcdef");
}

TEST_F(RendererTest, RefreshHudTimersInEachCase) {
    ReglasSnooker reglas;
    juego->reglas = &reglas;
    renderer->setRelojFrame(123456);

    juego->turnoLocal = false;  // another player's turn: the banner stays up
    renderer->refreshHudTimers();
    hud->banner = true;
    renderer->refreshHudTimers();  // it shows: it fades
    juego->turnoLocal = true;
    juego->viendoReplay = 1;  // the replay view counts as not local
    renderer->refreshHudTimers();
    juego->viendoReplay = 0;
    juego->modoSimulador = 1;  // so does replay mode
    hud->banner = false;
    renderer->refreshHudTimers();
    juego->modoSimulador = 0;
    EXPECT_EQ(diario, (Diario{"hud.showBanner(-1)", "hud.fadeOutBanner", "hud.fadeOutBanner", "hud.showBanner(-1)"}));

    // The local turn: a timed banner only when the lag had to be repeated twice or more.
    diario.clear();
    reglas.estado->sorteo.repeticionesSorteo = 1;
    renderer->refreshHudTimers();
    EXPECT_TRUE(diario.empty());
    reglas.estado->sorteo.repeticionesSorteo = 2;
    renderer->refreshHudTimers();
    EXPECT_EQ(diario, (Diario{"hud.showBanner(6000)"}));

    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(renderer->suavizado(i).ultimoTiempo, 123456u);
        EXPECT_EQ(renderer->suavizado(i).ultimoMovimiento, 123456u);
    }
    EXPECT_EQ(renderer->suavizado(2).ultimoTiempo, 0u);
    juego->reglas = nullptr;
}

namespace {

// A table whose sounds' gain lands in the journal.
class MesaGrabadora : public Mesa {
public:
    MesaGrabadora(const std::string& archivo, Diario& diario) : Mesa(archivo), d(diario) {}
    Diario& d;
    void setGainFactor(const std::string& nombre, float valor) override {
        d.push_back("mesa.gain(" + nombre + "," + num(valor) + ")");
    }
};

}  // namespace

TEST_F(RendererTest, ApplySoundSettingsInOrder) {
    inicializarProceso();  // the two interface sounds
    MesaGrabadora mesa(rutaDatos("tables/pool_9ft/halvorsen_classic_9ft.mes"), diario);
    renderer->usarMesa(&mesa);
    VolumenesSonido v{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    const std::size_t llamadasAntes = sonidos.llamadas().size();
    renderer->applySoundSettings(v);

    EXPECT_FLOAT_EQ(control.menuMusicLevel(), 0.7f);
    EXPECT_EQ(control.gananciaMusicaMenu(), "");
    EXPECT_EQ(control.llamadas(), (std::vector<std::string>{"applyVolumes"}));
    EXPECT_EQ(control.volumenes(), (std::array<float, 9>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}));
    const auto llamadas = sonidos.llamadas();
    ASSERT_EQ(llamadas.size(), llamadasAntes + 2);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& l = llamadas[llamadasAntes + i];
        EXPECT_EQ(l.tipo, "gain");
        EXPECT_EQ(l.ruta, i == 0 ? BUTTON_HOVER_SOUND_FILE : BUTTON_CLICK_SOUND_FILE);
        EXPECT_EQ(l.factor, "");
        EXPECT_FLOAT_EQ(l.valor, 0.9f);
    }
    EXPECT_EQ(diario, (Diario{"mesa.gain(,0.2)"}));
    renderer->usarMesa(nullptr);
}

TEST_F(RendererTest, HudOperationsTakeTheMatchManagersValues) {
    juego->potencia = 0.25f;
    juego->relojPartida = 98765;
    renderer->showShotSensitivity();
    renderer->updateHudShotClock();
    renderer->showHudMessage("hola");
    juego->modoSimulador = 1;
    renderer->resetHudState();  // replay mode: no intro cameras
    juego->modoSimulador = 0;
    renderer->resetHudState();
    renderer->resetHud();
    renderer->resetAndUpdate();
    EXPECT_EQ(diario, (Diario{"hud.showShotSensitivity(0.25,500)", "hud.setClockValue(98765)", "hud.showMessage(hola,500)",
                              "hud.hideAnnouncement(1)", "hud.hideAnnouncement(1)", "buildIntroCameras", "hud.hideAll",
                              "buildIntroCameras", "stepIntroCameras", "updateFrame"}));
    EXPECT_TRUE(renderer->toggleDebugFlag());
    EXPECT_FALSE(renderer->toggleDebugFlag());
    EXPECT_TRUE(renderer->setBackgroundVisible(true));
    EXPECT_FALSE(renderer->configuracion().disableBackground);
    EXPECT_FALSE(renderer->setBackgroundVisible(false));
    EXPECT_TRUE(renderer->configuracion().disableBackground);
}

TEST_F(RendererTest, SetLoadingProgressDrawsAtOnceAndRestoresTheState) {
    conGui();
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2.0f, 3.0f, 4.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    GLfloat proyeccion[16], modelo[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proyeccion);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelo);

    renderer->setLoadingProgress("Loading", 0.5f);
    EXPECT_EQ(diario, (Diario{"gui.setProgresoCarga(Loading...,0.5)", "renderGuiOnlyFrame", "gui.renderizar",
                              "swap"}));

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint modo = 0;
    glGetIntegerv(GL_MATRIX_MODE, &modo);
    EXPECT_EQ(modo, GL_MODELVIEW);
    GLfloat p2[16], m2[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p2);
    glGetFloatv(GL_MODELVIEW_MATRIX, m2);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(p2[i], proyeccion[i]) << i;
        EXPECT_FLOAT_EQ(m2[i], modelo[i]) << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererTest, RefreshSceneStepsInOrderAndBoundsTheLights) {
    renderer->configuracion().maxLights = 8;
    renderer->configuracion().maxLightsPerObject = 6;
    renderer->configuracion().shCues = 3;
    renderer->configuracion().texAnisotropy = 16;
    renderer->configuracion().texReflections = 2;
    renderer->configuracion().texCues = 1;
    renderer->configuracion().texShadows = 0;
    renderer->configuracion().gmtCues = 2;
    renderer->refreshScene();
    EXPECT_EQ(diario, (Diario{"repaintPlayersTexture", "refreshPlayerTextures", "updateTopViewFov", "createHud",
                              "applyQualityGlobals", "loadPlayerCues"}));
    const RenderQuality& q = renderQuality();
    EXPECT_EQ(q.shaderQuality, 3);
    EXPECT_EQ(q.anisotropy, 16);
    EXPECT_EQ(q.reflectionTextureQuality, 2);
    EXPECT_EQ(q.textureQuality, 1);
    EXPECT_EQ(q.shadowTextureQuality, 0);
    EXPECT_EQ(q.modelQuality, 2);
    EXPECT_EQ(q.maxLights, 8);
    EXPECT_EQ(q.maxLightsPerObject, 6);

    // Fewer than 50 varying floats: two lights; a replay session makes no HUD.
    diario.clear();
    renderer->variacionesMaximas = 49;
    juego->modoSimulador = 1;
    renderer->refreshScene();
    EXPECT_EQ(diario, (Diario{"repaintPlayersTexture", "refreshPlayerTextures", "updateTopViewFov",
                              "applyQualityGlobals", "loadPlayerCues"}));
    EXPECT_EQ(renderQuality().maxLights, 2);
    EXPECT_EQ(renderQuality().maxLightsPerObject, 2);
    renderQuality() = RenderQuality();
}

namespace {

class EscenaGrabadora : public EscenaGrafica {
public:
    EscenaGrabadora(std::string nombre, Diario& diario) : n(std::move(nombre)), d(diario) {}
    std::string n;
    Diario& d;
    std::unique_ptr<EscenaGrafica> clonar() const override { return nullptr; }
    bool cargar(const std::string&, bool, const std::vector<std::string>&) override { return true; }
    void dibujar(ContextoDibujo*, const Vector3d*, bool, bool) override {}
    void dibujarGeometria(int pasada, int modo) override {
        d.push_back(n + "(" + std::to_string(pasada) + "," + std::to_string(modo) + ")");
    }
    void dibujarSombras(ContextoDibujo*) override {}
    void liberar() override {}
    void cargarDesdeObjetos(const EscenaGrafica&) override {}
    void paraCadaObjeto(const std::function<void(const Matrix4f&, int)>&) const override {}
};

class BolaGrabadora : public ElementoJuegoGrafico {
public:
    explicit BolaGrabadora(Diario& diario) : d(diario) {}
    Diario& d;
    void pintarInfoGeometrica(int pasada, int modo) override {
        d.push_back("bola(" + std::to_string(pasada) + "," + std::to_string(modo) + ")");
    }
};

}  // namespace

TEST_F(RendererTest, WarmUpScenesRunsTheFourFlagPairsInOrder) {
    BolaGrabadora bola(diario);
    EscenaGrabadora mesa("mesa", diario), taco("taco", diario);
    renderer->usarBolas({&bola});
    renderer->usarEscenas({&mesa, &taco});
    renderer->warmUpScenes();
    EXPECT_EQ(diario, (Diario{"bola(1,1)", "mesa(1,1)", "taco(1,1)", "bola(0,1)", "mesa(0,1)", "taco(0,1)",
                              "bola(1,0)", "mesa(1,0)", "taco(1,0)", "bola(0,0)", "mesa(0,0)", "taco(0,0)"}));
}

TEST_F(RendererTest, TableEdgePointIsOneMetreBeyondTheEdge) {
    Mesa& mesa = contenidoPool().mesa;
    renderer->usarMesa(&mesa);
    const double medioAncho = mesa.ancho() / 2.0;
    // Bearing 0 meets the edge at x = -W/2 on the same y.
    const Vector3d p = renderer->tableEdgePoint({0.2, 0.3, 0.0}, 0.0f);
    EXPECT_NEAR(p.x, -medioAncho - 1.0, 1e-6);
    EXPECT_NEAR(p.y, 0.3, 1e-6);
    EXPECT_DOUBLE_EQ(p.z, 0.7);
    // A point on the edge stays where it is.
    const Vector3d q = renderer->tableEdgePoint({-medioAncho, 0.1, 0.0}, 0.0f);
    EXPECT_NEAR(q.x, -medioAncho, 1e-6);
    EXPECT_NEAR(q.y, 0.1, 1e-6);
    EXPECT_DOUBLE_EQ(q.z, 0.7);
    // Along another bearing the distance to the edge grows by one metre.
    const Vector3d c{0.1, -0.2, 0.0};
    const Vector3d e = mesa.interseccionBorde(30.0f, 0.1f, -0.2f);
    const Vector3d r = renderer->tableEdgePoint(c, 30.0f);
    const double d = std::hypot(e.x - c.x, e.y - c.y);
    EXPECT_NEAR(std::hypot(r.x - c.x, r.y - c.y), d + 1.0, 1e-6);
    EXPECT_NEAR((r.x - c.x) * (e.y - c.y) - (r.y - c.y) * (e.x - c.x), 0.0, 1e-6);  // on the same ray
    renderer->usarMesa(nullptr);
}

TEST_F(RendererTest, ShotAidsChangeOnlyWhileAMatchIsPlayed) {
    Jugador jugador("Ana", "Ruiz", "Pike", 0, "es", "ab12", false, 0, 0, false);
    jugador.preferencias().aimLines = 0;
    jugador.preferencias().straightShot = false;
    juego->referencia = &jugador;

    juego->estado = estadoJuego::CARGANDO;  // 7: nothing changes, the state is returned
    EXPECT_EQ(renderer->cycleShotAidMode(), 7);
    EXPECT_TRUE(renderer->toggleShotAid());
    EXPECT_EQ(jugador.preferencias().aimLines, 0);
    EXPECT_FALSE(jugador.preferencias().straightShot);

    juego->estado = estadoJuego::JUGANDO;
    for (int esperado : {1, 2, 0, 1}) EXPECT_EQ(renderer->cycleShotAidMode(), esperado);
    EXPECT_EQ(jugador.preferencias().aimLines, 1);
    EXPECT_TRUE(renderer->toggleShotAid());
    EXPECT_TRUE(jugador.preferencias().straightShot);
    EXPECT_FALSE(renderer->toggleShotAid());
    juego->referencia = nullptr;
}

TEST_F(RendererTest, RefreshHudPlayersTellsTheHudWhetherTheCurrentPlayerIsRemote) {
    Jugador local("Ana", "Ruiz", "Pike", 0, "es", "ab12", false, 0, 0, false);
    Jugador remoto("Bea", "Sanz", "Cue", 0, "es", "ab12", true, 5, 5, true);
    renderer->refreshHudPlayers();  // no player
    juego->actual = &local;
    renderer->refreshHudPlayers();
    juego->actual = &remoto;
    renderer->refreshHudPlayers();
    EXPECT_EQ(diario, (Diario{"hud.showTurnOptions(0)", "hud.showTurnOptions(0)", "hud.showTurnOptions(1)"}));
    juego->actual = nullptr;
}

TEST_F(RendererTest, AimElevationFollowsTheAidLevelWithinTheRoomAndRulesLimits) {
    Jugador jugador("Ana", "Ruiz", "Pike", 0, "es", "ab12", false, 0, 0, false);
    const float d = 4.0f, c = 0.01f, b = 2.0f;
    const double u = 1.0 + c * 0.35 / 0.02, v = 1.0 + (b - 1.5) * 0.35 * 2.0;
    const auto esperado = [&](double a) { return d + std::atan(a / b) * 180.0 / M_PI; };
    const double nivel0 = esperado(0.09 * std::max(1.0, v) * std::max(1.0, u));

    struct Caso {
        std::int32_t nivel, limiteSala;
        double resultado;
    };
    for (const Caso& caso : {Caso{0, 2, nivel0}, Caso{1, 2, esperado(0.0405)}, Caso{2, 2, esperado(0.025)},
                             Caso{2, 1, esperado(0.0405)}, Caso{2, 0, nivel0}}) {
        jugador.preferencias().aid_viewAngle = caso.nivel;
        juego->restriccionesSala.valorLadoB[1] = caso.limiteSala;
        EXPECT_NEAR(renderer->aimElevationFromCamera(&jugador, 1, d, c, b), caso.resultado, 1e-4)
            << caso.nivel << " " << caso.limiteSala;
    }
    // The other side's limit does not count.
    juego->restriccionesSala.valorLadoB[1] = 2;
    juego->restriccionesSala.valorLadoB[0] = 0;
    EXPECT_NEAR(renderer->aimElevationFromCamera(&jugador, 1, d, c, b), esperado(0.025), 1e-4);

    // A rule set that imposes restrictions limits the level too.
    struct ReglasLimitadas : ReglasSnooker {
        bool getConfigTiempo(RestriccionesPartida& r) override {
            ReglasSnooker::getConfigTiempo(r);
            r.valorLadoB = {2, 1};
            return true;
        }
    } reglas;
    juego->reglas = &reglas;
    EXPECT_NEAR(renderer->aimElevationFromCamera(&jugador, 1, d, c, b), esperado(0.0405), 1e-4);
    juego->reglas = nullptr;

    // A short distance: v below 1 counts as 1; u grows with the height term.
    jugador.preferencias().aid_viewAngle = 0;
    EXPECT_NEAR(renderer->aimElevationFromCamera(&jugador, 1, 0.0f, 0.0f, 1.0f), std::atan(0.09) * 180.0 / M_PI, 1e-4);
}
