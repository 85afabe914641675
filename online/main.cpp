// The online client: the sound engine, the main window with its renderer and the game's sound
// controller joined to the application shell's start-up, which runs the game.
#include "app/Arranque.h"
#include "app/TablasEstaticas.h"
#include "programa/PiezasJuego.h"
#include "screens/PantallasInstaladas.h"

#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    PiezasPrograma piezas = prepararProgramaJuego();
    // The online room has a chat.
    instalarPantallasEnLinea();
    instalarPiezasPrograma(std::move(piezas));
    const int salida = initApplication(std::vector<std::string>(argv, argv + argc));
    finalizarProceso();
    return salida;
}
