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

// Kept for the whole run and never destroyed: the sounds belong to the sound engine, which may
// be gone when static objects are destroyed.
std::array<std::shared_ptr<EventoSonido>, 2>& botones() {
    static auto* sonidos = new std::array<std::shared_ptr<EventoSonido>, 2>();
    return *sonidos;
}

std::shared_ptr<EventoSonido> cargarSonidoBoton(const wchar_t* ruta) {
    try {
        return shellSoundSystem().loadSoundEvent(ruta, false, 1.0f, true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Button sound not loaded: %s\n", error.what());
        return nullptr;
    }
}

}  // namespace

const std::array<std::shared_ptr<EventoSonido>, 2>& sonidosBoton() { return botones(); }

void inicializarProceso() {
    static std::once_flag una;
    std::call_once(una, [] {
        resetContactBasisCache();
        inicializarEntrada();
        initShaderTables();
        startTextureLoader();
        botones()[0] = cargarSonidoBoton(SONIDO_BOTON_CLICK);
        botones()[1] = cargarSonidoBoton(SONIDO_BOTON_BEEP);
    });
}

void finalizarProceso() { stopTextureLoader(); }
