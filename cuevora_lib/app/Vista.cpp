#include "app/Vista.h"

#include "app/GUIMessageBox_interface.h"
#include "app/Renderer.h"
#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "match/JuegoBillar.h"

#include <mutex>
#include <stdexcept>

namespace {

std::mutex constructorMutex;
ConstructorMaquinaPantallas constructorInstalado;

// The least machine: state 0 starts the renderer's cameras and GL, raises the view-ready flag
// and leaves for state 1, where the view rests, drawing frames with the GUI only, until the
// screens install their machine.
std::shared_ptr<StateMachineState> maquinaMinima(Vista& vista) {
    auto reposo = std::make_shared<std::shared_ptr<StateMachineState>>(std::make_shared<StateMachineState>(
        1, std::map<int, StateMachineState::Destino>{}, nullptr,
        [&vista] {
            vista.renderer->renderGuiOnlyFrame();
            return 0;
        },
        nullptr, false));
    return std::make_shared<StateMachineState>(
        0, std::map<int, StateMachineState::Destino>{{1, reposo}}, nullptr,
        [&vista] {
            vista.renderer->initCameras();
            vista.vistaLista.activar();
            return 1;
        },
        nullptr, false);
}

}  // namespace

void instalarMaquinaPantallas(ConstructorMaquinaPantallas constructor) {
    std::lock_guard<std::mutex> lock(constructorMutex);
    constructorInstalado = std::move(constructor);
}

Vista::Vista() = default;

Vista::~Vista() { cerrar(); }

void Vista::init(JuegoBillar* juegoBillar, ControlSonido_interface* sonido, Renderer* render,
                 GameStateReader* lector) {
    juego = juegoBillar;
    lectorEstado = lector ? lector : juegoBillar;
    controlSonido = sonido;
    renderer = render;
    renderer->getGraphicsConfig(configuracion);
    callbacksFrame.clear();
    textoAborto.clear();
    vistaLista.fijar(false);
    cajaErrorVisible = false;
    juego->addListener(this);
    cargarTextosMisc();

    ConstructorMaquinaPantallas constructor;
    {
        std::lock_guard<std::mutex> lock(constructorMutex);
        constructor = constructorInstalado;
    }
    fijarEstadoActual(constructor ? constructor(*this) : maquinaMinima(*this));
    estadoActual->entrar();
    while (estadoActual->numero() == 0) fijarEstadoActual(estadoActual->avanzar());
}

bool Vista::actualizar() {
    const EstadoJuego estado = lectorEstado->getEstado();
    if (estado == estadoJuego::FIN_MODELO) return true;
    if (estado == estadoJuego::ERROR_VISIBLE) {
        if (!cajaErrorVisible) {
            cajaErrorVisible = true;
            const std::string texto = juego->getTextoError();
            JuegoBillar* manager = juego;
            guiMessageBox().showTextWithCallback("Error: " + (texto.empty() ? std::string("Unknown") : texto),
                                                 [manager] {
                                                     guiMessageBox().hide();
                                                     manager->confirmarEstado();
                                                 });
        }
        renderer->renderGuiOnlyFrame();
        return false;
    }
    cajaErrorVisible = false;
    if (!estadoActual) return false;
    fijarEstadoActual(estadoActual->avanzar());
    return estadoActual->esFinal();
}

void Vista::fijarEstadoActual(std::shared_ptr<StateMachineState> estado) {
    estadoActual = std::move(estado);
    numeroPantalla_ = estadoActual ? estadoActual->numero() : -1;
}

void Vista::cargarTextosMisc() {
    const std::string carpeta = "..\\lang\\misc";
    textosMisc.load(utf8ToWide(getLanguageFile(carpeta)), utf8ToWide(getDefaultLanguageFile(carpeta)));
}

DisplayBlock Vista::getModoPantalla() const {
    GraphicsConfig actual;
    renderer->getGraphicsConfig(actual);
    DisplayBlock modo = actual.current;
    modo.mode = 0;
    return modo;
}

void Vista::onEventNoticed(const EventoTurno& evento) {
    try {
        notifyEvent(evento);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "/OGL::onEventNoticed");
    }
}
