/*
 * Passes key messages to the one installed GUI injector and handles the clipboard keys through the
 * view.
 */
#include "app/InyectorGUI.h"

#include <atomic>

#include "app/Vista.h"

namespace {
// Not owned: the caller must remove the injector here before destroying it.
std::atomic<InyectorGUI*> instalado{nullptr};
}  // namespace

void instalarInyectorGUI(InyectorGUI* inyector) { instalado = inyector; }

InyectorGUI* inyectorGUI() { return instalado.load(); }

std::uint32_t codigoEscaneoGUI(std::int32_t tecla, std::intptr_t lParam) {
    // An extended key takes its code from the key number, not from lParam. Otherwise 0x001E0001
    // gives 0x1E.
    if ((lParam & 0x0F000000) != 0) return platform::scanCodeOf(tecla) | 0x80u;
    return static_cast<std::uint32_t>((lParam >> 16) & 0xFF);
}

void inyectarTeclaGUI(Vista* vista, std::int32_t tecla, std::intptr_t lParam, bool abajo, bool control) {
    if (InyectorGUI* gui = inyectorGUI()) {
        const std::uint32_t scan = codigoEscaneoGUI(tecla, lParam);
        if (abajo)
            gui->teclaAbajo(scan);
        else
            gui->teclaArriba(scan);
        if (tecla == 17) gui->setControl(abajo);
        if (tecla == 16) gui->setMayusculas(abajo);
    }
    // Reached without an injector too; clipboard keys act on key down only.
    if (!abajo || !control || !vista) return;
    if (tecla == 'C') vista->copiarPortapapeles(false);
    if (tecla == 'V') vista->pegarPortapapeles();
    if (tecla == 'X') vista->copiarPortapapeles(true);
}
