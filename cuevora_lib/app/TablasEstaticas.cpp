#include "app/TablasEstaticas.h"

#include "app/Controlador.h"
#include "app/SoundSystem_interface.h"
#include "physics/ContactBasisCache.h"
#include "scene/ShaderGlobals.h"
#include "scene/TextureLoader.h"

#include <cstdio>
#include <mutex>

const std::map<std::string, std::array<double, 4>>& tablaSelectoresPorFamilia() {
    static const std::map<std::string, std::array<double, 4>> tabla = {
        {"carom", {0.0035, 0.0055, 0.0065, 0.0085}},
    };
    return tabla;
}

const std::map<int, std::string>& cursoresNavegador() {
    static const std::map<int, std::string> cursores = {
        {0, "MouseArrow"}, {2, "MouseHand"}, {3, "MouseText"}, {41, "MouseGrab"}, {42, "MouseGrabbing"},
    };
    return cursores;
}

namespace {

void cargarSonidoBoton(const wchar_t* ruta) {
    try {
        shellSoundSystem().loadSoundEvent(ruta, false, 1.0f, true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Button sound not loaded: %s\n", error.what());
    }
}

}  // namespace

void inicializarProceso() {
    static std::once_flag una;
    std::call_once(una, [] {
        resetContactBasisCache();
        inicializarEntrada();
        initShaderTables();
        startTextureLoader();
        cargarSonidoBoton(SONIDO_BOTON_CLICK);
        cargarSonidoBoton(SONIDO_BOTON_BEEP);
    });
}

void finalizarProceso() { stopTextureLoader(); }
