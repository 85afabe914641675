// The online client: the sound engine, the main window with its renderer and the game's sound
// controller joined to the application shell's start-up, which runs the game.
#include "app/Arranque.h"
#include "app/ProcessGlobals.h"
#include "app/TablasEstaticas.h"
#include "content/CargaCatalogos.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"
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
    };
    // Without an engine the shell keeps its silent controller.
    if (conSonido) piezas.crearControlSonido = createSoundController;
    instalarPiezasPrograma(std::move(piezas));
    const int salida = initApplication(std::vector<std::string>(argv, argv + argc));
    finalizarProceso();
    return salida;
}
