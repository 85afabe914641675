#include "app/ControladorPanoramica.h"

#include "app/Renderer.h"
#include "app/Vista.h"
#include "players/ControlsProfile.h"
#include "players/Jugador.h"

void ControladorPanoramica::actualizar() {
    double dx = 0, dy = 0, dz = 0;
    if (!tomarMovimiento(dx, dy, dz)) return;
    const Jugador* jugador = jugadorActual();
    Renderer* r = renderer();
    if (!jugador || !r) return;
    const auto& p = jugador->preferencias();
    const double k = p.Xsens;
    const double m = accionPulsada(ControlsProfile::CT_CONTROL_MULTIPLIER) ? 0.1 : 1.0;
    const double sx = p.invert_x ? -1.0 : 1.0, sy = p.invert_y ? -1.0 : 1.0;
    if (estadoEntrada().botones[1]) {
        r->zoomCamera(static_cast<float>(-dy * k * 0.2));
    } else {
        r->tiltCamera(static_cast<float>(-2 * dx * m * sx * k * 0.0065));
        r->rotateCamera(static_cast<float>(-dy * 20 * m * sy * k * 0.0065));
    }
}

void ControladorPanoramica::movimientoRaton(std::int32_t dx, std::int32_t dy) { acumularMovimiento(dx, dy, false); }

void ControladorPanoramica::teclaPulsada(std::int32_t tecla, std::intptr_t) {
    if (tecla == 1)
        if (Renderer* r = renderer()) r->setPanoramicView(true, true);
}

void ControladorPanoramica::teclaSoltada(std::int32_t tecla, std::intptr_t) {
    Renderer* r = renderer();
    if (!r) return;
    if (tecla == teclaDe(ControlsProfile::CT_VIEW_RAISED))
        r->setPanoramicView(false, false);
    else if (tecla == 1)
        r->setPanoramicView(true, false);
}

void ControladorPrevioPartido::avanzarPantalla() {
    if (!vista || !vista->estadoActual) return;
    const int senal = vista->estadoActual->primeraSenal();
    if (senal != 0) vista->estadoActual->enviarSenal(senal);
}

void ControladorPrevioPartido::teclaPulsada(std::int32_t, std::intptr_t) { avanzarPantalla(); }

void ControladorPrevioPartido::botonRaton(std::int32_t, bool, std::int32_t, std::int32_t) { avanzarPantalla(); }
