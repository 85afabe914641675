// The default children of the parent controller.
#include "app/ControladorBolaEnMano.h"
#include "app/ControladorCamaras.h"
#include "app/ControladorGUI.h"
#include "app/ControladorPadre.h"
#include "app/ControladorPanoramica.h"
#include "app/ControladorTaco.h"

// Builds a new controller for a child key and hands its ownership to the caller. The pieces in p
// are shared out by need: tiro goes to the cue, ball-in-hand and ball-and-pocket selection
// controllers, replay to the cue, replay and spectator ones, while view, reader and window go to
// every child. A new key needs its own case here.
std::unique_ptr<Controlador> crearHijoControlador(int clave, const PiezasEntrada& p) {
    switch (clave) {
        case ControladorPadre::TACO:
            return std::make_unique<ControladorTaco>(p.vista, p.lector, p.tiro, p.replay, p.ventana);
        case ControladorPadre::BOLA_EN_MANO:
            return std::make_unique<ControladorBolaEnMano>(p.vista, p.lector, p.tiro, p.ventana);
        case ControladorPadre::REPLAY:
            return std::make_unique<ControladorReplay>(p.vista, p.lector, p.replay, p.ventana);
        case ControladorPadre::SELECT_BOLA_TRONERA:
            return std::make_unique<ControladorSelectBolaTronera>(p.vista, p.lector, p.tiro, p.ventana);
        case ControladorPadre::ESPECTADOR:
            return std::make_unique<ControladorEspectador>(p.vista, p.lector, p.replay, p.ventana);
        case ControladorPadre::PREVIO_PARTIDO:
            return std::make_unique<ControladorPrevioPartido>(p.vista, p.lector, p.ventana);
        case ControladorPadre::PANORAMICA:
            return std::make_unique<ControladorPanoramica>(p.vista, p.lector, p.ventana);
        case ControladorPadre::WEB_BROWSER:
            return std::make_unique<ControladorWebBrowser>(p.vista, p.lector, p.ventana);
        // A key without a case gets the GUI controller, so the result is never null.
        default:
            return std::make_unique<ControladorGUI>(p.vista, p.lector, p.ventana);
    }
}
