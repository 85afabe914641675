#include "app/TablasEstaticas.h"

#include "app/Controlador.h"
#include "app/SoundSystem_interface.h"
#include "foundation/RegistroPrograma.h"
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
struct SonidosBoton {
    std::shared_ptr<EventoSonido> hover;
    std::shared_ptr<EventoSonido> click;
};

SonidosBoton& sonidosBoton() {
    static auto* sonidos = new SonidosBoton;
    return *sonidos;
}

void loadButtonSound(std::shared_ptr<EventoSonido>& sound, const wchar_t* file) {
    try {
        sound = shellSoundSystem().loadSoundEvent(file, false, 1.0f, true);
    } catch (const std::exception& error) {
        sound.reset();
        anotarDiagnostico(std::string("Button sound not loaded: ") + std::string(error.what()));
    }
}

}  // namespace

std::shared_ptr<EventoSonido>& buttonHoverSound = sonidosBoton().hover;
std::shared_ptr<EventoSonido>& buttonClickSound = sonidosBoton().click;

void loadButtonSounds() {
    loadButtonSound(buttonHoverSound, BUTTON_HOVER_SOUND_FILE);
    loadButtonSound(buttonClickSound, BUTTON_CLICK_SOUND_FILE);
}

void inicializarProceso() {
    static std::once_flag una;
    std::call_once(una, [] {
        resetContactBasisCache();
        inicializarEntrada();
        initShaderTables();
        startTextureLoader();
        loadButtonSounds();
    });
}

void finalizarProceso() { stopTextureLoader(); }
