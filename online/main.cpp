// The online client: the main window with its renderer joined to the application shell's
// start-up, which runs the game.
#include "app/Arranque.h"
#include "app/TablasEstaticas.h"
#include "render/OglWin32.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    inicializarProceso();
    instalarPiezasPrograma({
        .crearVentana =
            [](JuegoBillar& juego, Vista& vista, ControlSonido_interface& sonido, GraphicsConfig& config) {
                return std::unique_ptr<Renderer>(std::make_unique<OglWin32>(&juego, &vista, &sonido, &config));
            },
        .drenarMensajes = drainWindowMessages,
    });
    const int salida = initApplication(std::vector<std::string>(argv, argv + argc));
    finalizarProceso();
    return salida;
}
