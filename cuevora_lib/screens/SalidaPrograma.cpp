#include "screens/SalidaPrograma.h"

#include <cstdio>
#include <cstdlib>

#include "app/ArchivoGfx.h"
#include "app/ConfiguracionGeneral.h"
#include "app/ProcessGlobals.h"
#include "app/Renderer.h"
#include "app/Vista.h"
#include "foundation/RegistroPrograma.h"
#include "platform/WindowMessages.h"

namespace {

// The settings as the program holds them now: the general settings and the renderer's graphics
// settings (which the options screen changes), each written only where its path is known.
void escribirAjustes() {
    const std::wstring general = rutaGeneralIni();
    if (!general.empty() && !configuracionGeneral.guardar(general))
        anotarDiagnostico("Exit: general.ini not written");
    Vista* vista = processGlobals.view;
    if (!rutaGfxIni.empty() && vista && vista->renderer) {
        GraphicsConfig config;
        vista->renderer->getGraphicsConfig(config);
        if (!guardarGfxIni(config, rutaGfxIni)) anotarDiagnostico("Exit: gfx.ini not written");
    }
}

}  // namespace

SalidaPrograma& salidaPrograma() {
    static SalidaPrograma salida{
        [] { platform::postQuitMessage(); },
        [](int codigo) {
            escribirAjustes();
            std::fflush(nullptr);
            std::_Exit(codigo);
        },
    };
    return salida;
}
