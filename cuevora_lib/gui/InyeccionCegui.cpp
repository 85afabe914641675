#include "gui/InyeccionCegui.h"

#include "gui/CeguiAdapter.h"
#include "gui/SistemaVentanas.h"

void InyeccionCegui::teclaAbajo(std::uint32_t scan) { cegui07::injectKeyDown(scan); }
void InyeccionCegui::teclaArriba(std::uint32_t scan) { cegui07::injectKeyUp(scan); }
void InyeccionCegui::caracter(std::uint32_t codigo) { cegui07::injectChar(codigo); }

void InyeccionCegui::procesarMensaje(const platform::WindowMessage& mensaje) {
    if (SistemaVentanas* sistema = ventanas ? ventanas() : nullptr) sistema->enviarEventoNavegador(mensaje);
}

void instalarInyeccionCegui(std::function<SistemaVentanas*()> ventanas) {
    static InyeccionCegui inyeccion;  // lives as long as the process
    inyeccion.ventanas = std::move(ventanas);
    instalarInyectorGUI(&inyeccion);
}
