// The online client: the sound engine, the main window with its renderer and the game's sound
// controller joined to the application shell's start-up, which runs the game.
#include "app/Arranque.h"
#include "app/TablasEstaticas.h"
#include "programa/PiezasJuego.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    instalarPiezasPrograma(prepararProgramaJuego());
    const int salida = initApplication(std::vector<std::string>(argv, argv + argc));
    finalizarProceso();
    return salida;
}
