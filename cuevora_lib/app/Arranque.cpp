#include "app/Arranque.h"

#include "app/ArchivoGfx.h"
#include "app/ControlSonido_interface.h"
#include "app/GraphicsLoop.h"
#include "app/InformeFatal.h"
#include "app/PasosArranque.h"
#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "app/VistaWin32OGL.h"
#include "foundation/FatalError.h"
#include "foundation/ScopeStack.h"
#include "foundation/ThreadName.h"
#include "match/JuegoBillar.h"
#include "platform/ThreadNames.h"
#include "platform/UserFolders.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

std::mutex piezasMutex;
PiezasPrograma piezasInstaladas;

PiezasPrograma piezas() {
    std::lock_guard<std::mutex> lock(piezasMutex);
    return piezasInstaladas;
}

// The shell options of the command line; the rest of it is read by the online options.
void leerOpcionesShell(const std::vector<std::string>& argumentos) {
    for (const std::string& argumento : argumentos) {
        if (argumento == "--new-ui") processGlobals.newUi = 1;
        if (argumento == "--dump-urls") processGlobals.dumpUrls = 1;
    }
}

// Until the user folders are set up in full: the settings folder with "gfx.ini" and the
// spoken-nickname folder, under the roaming application-data folder.
void carpetasUsuarioMinimas() {
    const std::filesystem::path raiz = platform::roamingAppDataFolder();
    if (raiz.empty()) return;
    std::error_code error;
    const std::filesystem::path ajustes = raiz / "Cuevora" / "settings";
    const std::filesystem::path nombres = raiz / "Cuevora" / "profiles" / "playerNames";
    std::filesystem::create_directories(ajustes, error);
    std::filesystem::create_directories(nombres, error);
    rutaGfxIni = (ajustes / "gfx.ini").wstring();
    playerNamesFolder = nombres;
    profilesFolder = nombres.parent_path();
}

}  // namespace

void instalarPiezasPrograma(PiezasPrograma nuevas) {
    std::lock_guard<std::mutex> lock(piezasMutex);
    piezasInstaladas = std::move(nuevas);
}

int initApplication(const std::vector<std::string>& argumentos, const ObservadorArranque& observador) {
    const auto paso = [&](const char* nombre) {
        if (observador) observador(nombre);
    };
    paso("crashReporter");
    instalarInformeFatal();
    paso("commandLine");
    leerOpcionesShell(argumentos);
    paso("onlineOptions");
    processGlobals.onlineLaunch = nullptr;
    noLaunchedMatch = processGlobals.onlineLaunch == nullptr;

    try {
        paso("installFolder");
        if (!establecerCarpetaInstalacion()) return 1;
        paso("userFolders");
        carpetasUsuarioMinimas();
        paso("debugOnline");
        processGlobals.debugOnline = leerDebugOnline();
        paso("gfxSettings");
        if (!rutaGfxIni.empty()) loadGfxSettings(rutaGfxIni, documentoGfxIni, graphicsConfig);
        paso("oldNicknames");
        if (!playerNamesFolder.empty()) borrarLocucionesAntiguas(playerNamesFolder);
        paso("errorTexts");
        if (!cargarTextosError()) return 1;
        paso("seed");
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        paso("launchNote");
        const OnlineLaunchParams* lanzamiento = processGlobals.onlineLaunch;
        launchNote = notaLanzamiento(lanzamiento != nullptr, lanzamiento ? lanzamiento->roomId : 0,
                                     lanzamiento ? lanzamiento->userType : 0);
        paso("runGame");
        return runGame();
    } catch (const std::exception& error) {
        fatalError("%s", informeExcepcionPrincipal(error, launchNote).c_str());
        return 1;
    }
}

int runGame() {
    ScopeMarker marca("runGame");
    const PiezasPrograma partes = piezas();

    std::optional<OnlineLaunchParams> lanzamiento;
    if (processGlobals.onlineLaunch) lanzamiento = *processGlobals.onlineLaunch;
    auto* juego = new JuegoBillar(lanzamiento);
    processGlobals.gameManager = juego;

    std::unique_ptr<ControlSonido_interface> sonido =
        partes.crearControlSonido ? partes.crearControlSonido(graphicsConfig.soundVolumes())
                                  : std::make_unique<ControlSonidoGrabador>();
    processGlobals.soundController = sonido.release();

    // Owned here until it is handed to the process at step 7 (a failing window frees it).
    auto propia = std::make_unique<VistaWin32OGL>();
    VistaWin32OGL* vista = propia.get();
    if (!partes.crearVentana) throw std::runtime_error("No main window for the view");
    vista->ventanaPrincipal = partes.crearVentana(*juego, *vista, *processGlobals.soundController, graphicsConfig);
    vista->init(juego, processGlobals.soundController, vista->ventanaPrincipal.get());
    if (partes.drenarMensajes) vista->bombaMensajes = partes.drenarMensajes;
    processGlobals.view = propia.release();
    vista->addListener(processGlobals.soundController);

    if (partes.cargarCatalogos) partes.cargarCatalogos();
    modelThread = std::thread(modelThreadMain);
    vista->vistaLista.esperar();
    setThreadName(platform::currentThreadId(), "Graphics");
    graphicsLoop(vista);
    finishGame();
    return 0;
}

void modelThreadMain() {
    setThreadName(platform::currentThreadId(), "Model");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const PiezasPrograma partes = piezas();
    if (partes.crearControladorPadre) partes.crearControladorPadre();
    processGlobals.gameManager->bucleModelo();
}

void finishGame() {
    std::string informe;
    const std::string textoVista = processGlobals.view ? processGlobals.view->textoAborto : std::string();
    if (!textoVista.empty()) informe += "View: " + textoVista + "\n\n";
    if (modelThread.joinable()) modelThread.join();
    JuegoBillar* juego = processGlobals.gameManager;
    const std::string textoModelo = juego ? juego->getTextoError() : std::string();
    if (!textoModelo.empty()) informe += "Model: " + textoModelo + "\n\n";
    if (!textoVista.empty() || (!textoModelo.empty() && juego->getErrorDuranteSesion()))
        fatalError("%s", informe.c_str());
}
