#include "app/VistaWin32OGL.h"

#include "platform/Clipboard.h"

#include <string>

VistaWin32OGL::VistaWin32OGL() = default;

VistaWin32OGL::~VistaWin32OGL() {
    // Stop relaying before the window (and the renderer in it) goes.
    cerrar();
    ventanaPrincipal.reset();
}

void VistaWin32OGL::pegarPortapapeles() {
    std::string texto;
    if (renderer && platform::readClipboardText(texto)) renderer->pasteText(texto);
}

void VistaWin32OGL::copiarPortapapeles(bool cortar) {
    if (!renderer) return;
    const std::string texto = renderer->copySelectedText(cortar);
    if (!texto.empty()) platform::writeClipboardText(texto);
}
