#include "app/EntradaGUI.h"

#include <atomic>

namespace {
std::atomic<EntradaGUI*> instalada{nullptr};
}  // namespace

void instalarEntradaGUI(EntradaGUI* entrada) { instalada = entrada; }

EntradaGUI* entradaGUI() { return instalada.load(); }

bool guiTieneEntrada() {
    EntradaGUI* gui = entradaGUI();
    if (!gui || !gui->modoGUI()) return false;
    return !(gui->playingVisible() && !gui->playingCapturaEntrada());
}
