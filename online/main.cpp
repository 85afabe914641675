// The online client: its assembly (the sound engine, the main window with its renderer, the
// game's sound controller, the content catalogues and its screens) joined to the application
// shell's start-up, which runs the game.
#include "app/Arranque.h"
#include "app/TablasEstaticas.h"
#include "platform/Memory.h"
#include "programa/Programas.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::returnLargeBlocksWhenFreed();
    instalarPiezasPrograma(piezasProgramaEnLinea());
    const int salida = initApplication(std::vector<std::string>(argv, argv + argc));
    finalizarProceso();
    return salida;
}
