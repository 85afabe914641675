#include "render/ServiciosVentana.h"

#include <atomic>

namespace {
std::atomic<FormExitGame_interface*> formulario{nullptr};
std::atomic<WebBrowserManager_interface*> gestor{nullptr};
}  // namespace

void instalarFormExitGame(FormExitGame_interface* f) { formulario.store(f); }
FormExitGame_interface* formExitGame() { return formulario.load(); }
void instalarWebBrowserManager(WebBrowserManager_interface* g) { gestor.store(g); }
WebBrowserManager_interface* webBrowserManager() { return gestor.load(); }
