#include "gui/InyeccionCegui.h"

#include "gui/CeguiAdapter.h"

void InyeccionCegui::teclaAbajo(std::uint32_t scan) { cegui07::injectKeyDown(scan); }
void InyeccionCegui::teclaArriba(std::uint32_t scan) { cegui07::injectKeyUp(scan); }
void InyeccionCegui::caracter(std::uint32_t codigo) { cegui07::injectChar(codigo); }

void instalarInyeccionCegui() {
    static InyeccionCegui inyeccion;  // lives as long as the process
    instalarInyectorGUI(&inyeccion);
}
