// The offline program: the sound engine, the main window with its renderer, the game's sound
// controller, the content catalogues and the offline match manager joined to the offline
// start-up, which runs the game. Its Model thread runs the local match loop.
#include "app/Arranque.h"
#include "content/Escenario.h"
#include "offline/ArranqueOffline.h"
#include "offline/ControladorEspectadorOffline.h"
#include "offline/JuegoBillarOffline.h"
#include "programa/EntradaPrograma.h"
#include "programa/PiezasJuego.h"
#include "screens/PantallasInstaladas.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    PiezasPrograma piezas = prepararProgramaJuego();
    // The program opens on its own main menu, with its player management.
    instalarPantallasOffline();
    piezas.crearJuego = [](std::optional<OnlineLaunchParams>) -> std::unique_ptr<JuegoBillar> {
        auto juego = std::make_unique<JuegoBillarOffline>();
        // The chosen venue gives the number of sponsor names at each of its positions.
        juego->cuentasPatrocinio = [j = juego.get()] { return cuentasPatrocinio(j->elementoEscenario); };
        return juego;
    };
    piezas.bucleModelo = ejecutarModeloOffline;
    // The spectator child moves the cue ball while its key is held.
    piezas.crearControladorPadre = [] {
        crearControladorPadrePrograma([](int clave, const PiezasEntrada& p) -> std::unique_ptr<Controlador> {
            if (clave != ControladorPadre::ESPECTADOR) return nullptr;
            return std::make_unique<ControladorEspectadorOffline>(p.vista, p.lector, p.tiro, p.ventana, p.replay);
        });
    };
    instalarPiezasPrograma(std::move(piezas));
    // The start-up stops the process-wide threads when the process exits.
    return arranqueOffline(std::vector<std::string>(argv, argv + argc));
}
