// The offline program: the sound engine, the main window with its renderer, the game's sound
// controller, the content catalogues and the offline match manager joined to the offline
// start-up, which runs the game. Its Model thread runs the local match loop.
#include "app/Arranque.h"
#include "app/ProcessGlobals.h"
#include "app/TablasEstaticas.h"
#include "content/CargaCatalogos.h"
#include "foundation/TextUtils.h"
#include "offline/ArranqueOffline.h"
#include "offline/JuegoBillarOffline.h"
#include "render/OglWin32.h"
#include "sound/ControlSonido.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    // The engine first: the first step loads the button sounds through it.
    const bool conSonido = startProgramSound();
    inicializarProceso();
    PiezasPrograma piezas{
        .crearVentana =
            [](JuegoBillar& juego, Vista& vista, ControlSonido_interface& sonido, GraphicsConfig& config) {
                return std::unique_ptr<Renderer>(std::make_unique<OglWin32>(&juego, &vista, &sonido, &config));
            },
        .drenarMensajes = drainWindowMessages,
        .cargarCatalogos =
            [] {
                const std::wstring perfiles = utf8ToWide(profilesFolder.string());
                loadCatalogues(perfiles);
                // New players join the player catalogue and are saved beside the others.
                processGlobals.gameManager->catalogoJugadores = &elementCatalogue().jugadores;
                processGlobals.gameManager->carpetaPerfiles = perfiles;
            },
        .crearJuego = [](std::optional<OnlineLaunchParams>) -> std::unique_ptr<JuegoBillar> {
            return std::make_unique<JuegoBillarOffline>();
        },
        .bucleModelo = ejecutarModeloOffline,
    };
    // Without an engine the shell keeps its silent controller.
    if (conSonido) piezas.crearControlSonido = createSoundController;
    instalarPiezasPrograma(std::move(piezas));
    // The start-up stops the process-wide threads when the process exits.
    return arranqueOffline(std::vector<std::string>(argv, argv + argc));
}
