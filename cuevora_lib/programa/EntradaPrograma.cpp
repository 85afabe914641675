#include "programa/EntradaPrograma.h"

#include "app/EntradaGUI.h"
#include "app/ProcessGlobals.h"
#include "app/Vista.h"
#include "gui/InyeccionCegui.h"
#include "gui/SistemaVentanas.h"
#include "render/OglWin32.h"
#include "render/SistemaVentanas_interface.h"

namespace {

// The GUI's input state as the renderer's window system holds it (nothing until the GUI exists).
class EntradaVentanas : public EntradaGUI {
public:
    explicit EntradaVentanas(OGL* ogl) : ogl_(ogl) {}
    bool modoGUI() override {
        SistemaVentanas_interface* v = ventanas();
        return v && v->pantallaMostrada != 0;
    }
    bool playingVisible() override {
        SistemaVentanas_interface* v = ventanas();
        return v && v->playingVisible();
    }
    bool playingCapturaEntrada() override {
        SistemaVentanas_interface* v = ventanas();
        return v && v->playingCapturaEntrada();
    }

private:
    SistemaVentanas_interface* ventanas() const { return ogl_ ? ogl_->sistemaVentanas() : nullptr; }
    OGL* ogl_;
};

}  // namespace

void crearControladorPadrePrograma(FabricaHijoControlador fabrica) {
    Vista* vista = processGlobals.view;
    auto* ventana = vista ? dynamic_cast<OglWin32*>(vista->renderer) : nullptr;
    // Both live as long as the process.
    static EntradaVentanas entrada(ventana);
    instalarEntradaGUI(&entrada);
    // The main window's messages reach the embedded page through the renderer's window system.
    instalarInyeccionCegui([ventana]() -> SistemaVentanas* {
        return ventana ? dynamic_cast<SistemaVentanas*>(ventana->sistemaVentanas()) : nullptr;
    });
    auto* padre = new ControladorPadre(vista, processGlobals.gameManager, ventana ? ventana->sistema().window() : nullptr,
                                       std::move(fabrica));
    processGlobals.parentController = padre;
    instalarFiltroMensajes([padre](const platform::WindowMessage& m) { return padre->filtrarMensaje(m); });
}
