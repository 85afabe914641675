#include "programa/PiezasJuego.h"

#include "app/MaquinaPantallas.h"
#include "app/ProcessGlobals.h"
#include "app/TablasEstaticas.h"
#include "content/CargaCatalogos.h"
#include "content/Escenario.h"
#include "foundation/TextUtils.h"
#include "gui/OnlineAvatarCache.h"
#include "gui/SistemaVentanas.h"
#include "screens/PantallasInstaladas.h"
#include "match/JuegoBillar.h"
#include "programa/EscenarioPartidaJuego.h"
#include "programa/SonidosEscenarioAL.h"
#include "programa/EntradaPrograma.h"
#include "render/OglWin32.h"
#include "sound/ControlSonido.h"

#include <memory>

PiezasPrograma prepararProgramaJuego() {
    const bool conSonido = startProgramSound();
    inicializarProceso();
    instalarEscenarioIA();
    // The renderer makes the CEGUI window system with the screens when it creates the GUI.
    instalarSistemaVentanasCegui();
    instalarPantallasPartido();
    // The online players' avatars the renderer asks for are downloaded into the avatar folder.
    instalarTrabajosAvatarEnLinea();
    // The match loading screen shows the venue's own picture.
    instalarLectorImagenCarga([](const Escenario* escenario) {
        return escenario ? escenario->getRutaImagenCarga() : std::string();
    });
    PiezasPrograma piezas{
        .crearVentana =
            [](JuegoBillar& juego, Vista& vista, ControlSonido_interface& sonido, GraphicsConfig& config) {
                auto ventana = std::make_unique<OglWin32>(&juego, &vista, &sonido, &config);
                // The renderer loads, draws and releases the venue of each match through it.
                ventana->usarEscenarioPartida(std::make_unique<EscenarioPartidaJuego>(juego));
                return std::unique_ptr<Renderer>(std::move(ventana));
            },
        .drenarMensajes = drainWindowMessages,
        .cargarCatalogos =
            [] {
                loadCatalogues(utf8ToWide(profilesFolder.string()));
                // New players join the player catalogue; start-up gave the manager the profiles
                // folder they are saved in.
                processGlobals.gameManager->catalogoJugadores = &elementCatalogue().jugadores;
                // Replay files (the replay manager's details and playback) are read against them.
                processGlobals.gameManager->catalogosReplay = catalogosParaReplays(elementCatalogue());
            },
        .crearControladorPadre = [] { crearControladorPadrePrograma(); },
    };
    if (conSonido) {
        piezas.crearControlSonido = createSoundController;
        instalarSonidosEscenarioAL();
    }
    return piezas;
}
