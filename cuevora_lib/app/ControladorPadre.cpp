/*
 * Routes the main window's input to one of nine child controllers. Messages enter through the
 * filter, which updates pointer and key state and passes the event to the chosen child. Relative
 * mouse motion takes a second path: a thread blocks on the raw source and calls the child chosen
 * last, read from an atomic. Held keys are recorded in the parent, in the child and in a
 * process-wide table, and a press or release has to update all three. Construction starts the
 * thread before the children exist; destruction disables the frame callback before it joins the
 * thread.
 */
#include "app/ControladorPadre.h"

#include <chrono>
#include <future>
#include <stdexcept>

#include "app/EntradaGUI.h"
#include "app/Renderer.h"
#include "app/Vista.h"
#include "match/GameStateReader.h"
#include "match/JuegoBillar.h"
#include "platform/ThreadNames.h"

namespace {

constexpr std::int32_t F8 = 119, F9 = 120;
constexpr std::int32_t ULTIMA_TECLA = static_cast<std::int32_t>(NUM_TECLAS) - 1;
// Longest wait of the window's thread for the input thread to handle the motion read before a
// key or button (a stalled input thread must not stall the window).
constexpr std::chrono::milliseconds ESPERA_MOVIMIENTO_PREVIO{250};

bool enRango(std::int32_t tecla) { return tecla >= 0 && tecla <= ULTIMA_TECLA; }

// Mouse button index (0 left, 1 right, 2 middle) of a button code (1, 2, 4); -1 for others.
std::int32_t indiceBoton(std::int32_t codigo) {
    switch (codigo) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        default: return -1;
    }
}

// Without a match manager the reader, shot and replay pointers are null, and the children are
// built with those nulls.
PiezasEntrada piezasDe(Vista* vista, JuegoBillar* juego, SDL_Window* ventana) {
    PiezasEntrada p;
    p.vista = vista;
    p.lector = juego;
    p.tiro = juego ? juego->getShotController() : nullptr;
    p.replay = juego ? juego->getReplayModeController() : nullptr;
    p.ventana = ventana;
    return p;
}

}  // namespace

ControladorPadre::ControladorPadre(Vista* vista_, const PiezasEntrada& piezas, JuegoBillar* juego,
                                   FabricaHijoControlador fabrica, platform::PointerControl* puntero)
    : Controlador(vista_, piezas.lector, piezas.ventana),
      juego_(juego),
      puntero_(puntero ? puntero : &punteroSdl_),
      vivo_(std::make_shared<std::atomic<ControladorPadre*>>(this)) {
    // The thread may start before the children exist because movimientoRaton drops motion while
    // hijoActual_ is null. Starting it in the body matters: errorMutex_ and errorEntrada_ are
    // declared after the thread member and are already built here.
    arrancarHiloEntrada();
    crearHijos(piezas, fabrica);
    if (vista) {
        vista->vistaLista.esperar();
        // The frame callbacks belong to the Graphics thread: the update joins them there.
        auto padre = vivo_;
        // The callback holds the shared atomic pointer, not `this`. It stays in the view's list
        // after the parent is gone, then loads null and does nothing.
        auto agregar = [padre, v = vista] {
            v->callbacksFrame.push_back([padre](Vista*) {
                if (ControladorPadre* p = padre->load()) p->elegirControlador()->actualizar();
            });
        };
        if (juego_)
            juego_->publicarTarea(agregar);
        else
            agregar();
    }
}

ControladorPadre::ControladorPadre(Vista* vista_, JuegoBillar* juego, SDL_Window* ventana, FabricaHijoControlador fabrica)
    : ControladorPadre(vista_, piezasDe(vista_, juego, ventana), juego, std::move(fabrica)) {}

ControladorPadre::~ControladorPadre() {
    // The order matters: the null stops later frames from entering the parent, closing the source
    // lets the input thread's loop end, and the join would block if it came first. The children
    // are destroyed after the join, so no motion report reaches a dead child.
    vivo_->store(nullptr);
    raton_.close();
    if (hiloEntrada_.joinable()) hiloEntrada_.join();
}

void ControladorPadre::crearHijos(const PiezasEntrada& piezas, const FabricaHijoControlador& fabrica) {
    for (int clave : ORDEN_CREACION) {
        // The factory may be empty or return null for a key; both cases fall back to the default
        // maker.
        std::unique_ptr<Controlador> hijo = fabrica ? fabrica(clave, piezas) : nullptr;
        if (!hijo) hijo = crearHijoControlador(clave, piezas);
        hijos_[clave] = std::move(hijo);
    }
}

// The input thread: opens the relative motion source and hands every report to the chosen
// child. An input side that cannot start ends the main loop through its error path (a task that
// throws), so the shut-down report names it.
void ControladorPadre::arrancarHiloEntrada() {
    // The promise holds the constructor until the source is open or has failed, so a start failure
    // is already in errorEntrada_ when this method returns.
    std::promise<void> arrancado;
    std::future<void> espera = arrancado.get_future();
    hiloEntrada_ = std::thread([this, listo = std::move(arrancado)]() mutable {
        platform::setThreadName(platform::currentThreadId(), "Input");
        try {
            if (!raton_.open()) throw std::runtime_error("Error creating control window");
        } catch (const std::exception& error) {
            {
                std::lock_guard<std::mutex> lock(errorMutex_);
                errorEntrada_ = error.what();
            }
            // The task can run after this handler has ended and `error` is gone, so it carries its
            // own copy of the text.
            const std::string texto = error.what();
            if (juego_) juego_->publicarTarea([texto] { throw std::runtime_error(texto); });
            listo.set_value();
            return;
        }
        // Has to come before the loop, which runs until the source stops delivering; the
        // constructor would wait all that time.
        listo.set_value();
        inputThreadMain();
    });
    espera.wait();
}

void ControladorPadre::inputThreadMain() {
    std::int32_t dx = 0, dy = 0;
    while (raton_.wait(dx, dy)) movimientoRaton(dx, dy);
}

std::string ControladorPadre::errorEntrada() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return errorEntrada_;
}

Controlador* ControladorPadre::hijo(int clave) const {
    const auto i = hijos_.find(clave);
    return i == hijos_.end() ? nullptr : i->second.get();
}

// The order of the tests is the priority: the web screen beats the replay, and the replay beats
// the match state. Whatever matches no case stays with GUI.
Controlador* ControladorPadre::elegirControlador() {
    int clave = GUI;
    const EstadoJuego estado = lector ? lector->getEstado() : EstadoJuego{0};
    Renderer* r = renderer();
    if (vista && vista->pantallaWebVisible()) {
        clave = WEB_BROWSER;
    } else if (lector && lector->esVistaReplay()) {
        clave = REPLAY;
    } else if (estado == estadoJuego::JUGANDO) {
        // While playing, a GUI that holds the input comes first, then the opponent's turn, then
        // the panoramic view. The turn phase counts after all of these.
        if (guiTieneEntrada()) {
            clave = GUI;
        } else if (!lector->esTurnoLocal()) {
            clave = ESPECTADOR;
        } else if (r && r->isPanoramicView()) {
            clave = PANORAMICA;
        } else {
            const std::int32_t fase = lector->getFaseTurno();
            // On a local turn phase 6 gives TACO, 9 gives BOLA_EN_MANO, 10 gives
            // SELECT_BOLA_TRONERA, and phase 3 or 11 falls back to GUI.
            clave = fase >= 4 && fase <= 8 ? TACO : fase == 9 ? BOLA_EN_MANO : fase == 10 ? SELECT_BOLA_TRONERA : GUI;
        }
    } else if ((estado == EstadoJuego{9} || estado == EstadoJuego{10}) && vista && vista->numeroPantalla() == 5) {
        // Needs both conditions: state 9 on screen 5 comes here, state 9 on screen 4 stays with
        // GUI.
        clave = PREVIO_PARTIDO;
    }

    Controlador* elegido = hijo(clave);
    Controlador* anterior = hijoActual_.load();
    if (elegido != anterior) {
        if (anterior) anterior->desactivar();
        // The input thread reads this pointer, so motion goes to the new child from here on,
        // before activar() has run. The very first choice has no previous child and skips
        // activar().
        hijoActual_ = elegido;
        if (anterior && elegido) elegido->activar();
    }
    return elegido;
}

// The process-wide table outlives a change of child: a key pressed under one child still counts as
// held under the next.
bool ControladorPadre::teclaGlobal(std::int32_t tecla) const { return estadoEntrada().teclas[indiceTecla(tecla)] != 0; }

void ControladorPadre::teclaPulsada(std::int32_t tecla, std::intptr_t lParam) {
    Controlador* h = elegirControlador();
    // Returns before the child's key state is set, so the child doesn't see these combinations,
    // with or without a renderer.
    if (teclaGlobal(teclas::CONTROL) && (tecla == F9 || tecla == F8)) {
        if (Renderer* r = renderer()) {
            if (tecla == F9)
                r->onF8Key();
            else
                r->onF9Key();
        }
        return;
    }
    if (!enRango(tecla)) return;
    // Set before the call so that the child's handler already finds the key held.
    h->estadoTecla(tecla) = 1;
    estadoEntrada().teclas[indiceTecla(tecla)] = 1;
    h->teclaPulsada(tecla, lParam);
}

void ControladorPadre::teclaSoltada(std::int32_t tecla, std::intptr_t lParam) {
    Controlador* h = elegirControlador();
    // Either table is enough: a key pressed under another child is still held in the process-wide
    // one, so its release reaches the current child. A release of a key held in neither is
    // dropped.
    if (!enRango(tecla) || !(h->pulsada(tecla) || teclaGlobal(tecla))) return;
    if (tecla == teclas::ALT) h->soltarTecla(teclas::CONTROL, lParam);
    h->teclaSoltada(tecla, lParam);
    // Cleared after the handler, which can still see the key as held while it deals with the
    // release.
    h->estadoTecla(tecla) = 0;
    estadoEntrada().teclas[indiceTecla(tecla)] = 0;
}

void ControladorPadre::botonRaton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) {
    elegirControlador()->registrarBoton(boton, arriba, x, y);
}

void ControladorPadre::perderFoco() { elegirControlador()->perderFoco(); }
void ControladorPadre::ruedaRaton(std::int32_t delta) { elegirControlador()->ruedaRaton(delta); }
void ControladorPadre::caracter(std::int32_t codigo) { elegirControlador()->caracter(codigo); }
void ControladorPadre::posicionRaton(std::int32_t x, std::int32_t y) { elegirControlador()->posicionRaton(x, y); }

// Input thread: the child chosen last takes the motion (the choice itself reads the screens,
// which belong to the Graphics thread; that thread chooses for every event and every frame).
void ControladorPadre::movimientoRaton(std::int32_t dx, std::int32_t dy) {
    if (Controlador* h = hijoActual_.load()) h->movimientoRaton(dx, dy);
}

void ControladorPadre::mostrarCursor() {
    puntero_->showCursor(true);
    capturado_ = 0;
}

void ControladorPadre::ocultarCursor() {
    puntero_->showCursor(false);
    // filtrarMensaje needs this flag to turn relative motion on. The window's mouse capture is
    // tracked apart, in ratonCapturado_.
    capturado_ = 1;
}

void ControladorPadre::capturarRaton(bool capturar) {
    puntero_->capture(capturar);
    ratonCapturado_ = capturar;
}

std::intptr_t ControladorPadre::lParamDe(const platform::WindowMessage& m) {
    // The mask keeps the scan code within its eight bits. Scan code 0x1C with the extended bit
    // gives 0x1C0000 + 0x1000000 = 0x11C0000.
    std::intptr_t l = static_cast<std::intptr_t>(platform::scanCodeOf(m.key) & 0xFF) << 16;
    if (m.extended) l |= std::intptr_t{1} << 24;
    if (m.alt) l |= std::intptr_t{1} << 29;
    return l;
}

// A key pressed with Alt (without Ctrl), or F10: the system keys. F10 reaches the controllers;
// the others are left to the main window (Alt+Enter) and free the pointer.
bool ControladorPadre::filtrarTeclaSistema(const platform::WindowMessage& m) {
    bool manejado = false;
    // F10 is passed on here because filtrarMensaje skips its ordinary key path for system keys.
    // With Alt held, F10 is delivered and the pointer is freed as well.
    if (m.key == teclas::F10) {
        estadoTecla(teclas::F10) = 1;
        estadoEntrada().teclas[indiceTecla(teclas::F10)] = 1;
        teclaPulsada(teclas::F10, lParamDe(m));
        menuSistema_ = 1;
        manejado = true;
    } else {
        menuSistema_ = 0;
    }
    if (m.alt) {
        mostrarCursor();
        capturarRaton(false);
    }
    return manejado;
}

void ControladorPadre::filtrarMovimiento(const platform::WindowMessage& m, bool relativo) {
    SDL_Window* ventana = estadoEntrada().ventanaPrincipal;
    // Moves over a window in the background are dropped, so it neither confines nor captures the
    // pointer.
    if (!puntero_->isForeground(ventana)) return;
    // Confinement changes in this method alone, so after a change of child the pointer is confined
    // or freed with the next move.
    if (relativo && !confinado_) {
        puntero_->confine(ventana, true);
        confinado_ = true;
    } else if (!relativo && confinado_) {
        puntero_->confine(ventana, false);
        confinado_ = false;
    }
    std::int32_t ancho = 0, alto = 0;
    puntero_->clientSize(ventana, ancho, alto);
    // The edges are strict: in a window 800 wide, x from 1 to 799 is inside, while 0 and 800 count
    // as outside.
    const bool dentro = m.x > 0 && m.y > 0 && m.x < ancho && m.y < alto;
    if (dentro) {
        if (!capturado_ && !relativo) {
            capturarRaton(true);
            ocultarCursor();
        }
        posicionRaton(m.x, m.y);
    } else if (!relativo) {
        mostrarCursor();
        capturarRaton(false);
    }
}

bool ControladorPadre::filtrarMensaje(const platform::WindowMessage& m) {
    using platform::MessageKind;
    bool manejado = true;

    // A new match value (the shot number) leaves every aiming mode.
    const std::int32_t valor = lector ? lector->getNumeroTiro() : 0;
    // The stored value starts at -1, so a first shot number of 0 also resets the modes. Every
    // child is reset, not just the chosen one, because an inactive child may still hold a mode.
    if (valor != ultimoValorPartida_) {
        for (auto& [clave, h] : hijos_) h->reiniciarModos();
        ultimoValorPartida_ = valor;
    }

    // Chosen before the switch and used again after it: even if handling the message changes the
    // choice, procesarMensaje goes to this child.
    Controlador* h = elegirControlador();
    const bool relativo = h->usaRatonRelativo();
    // Raw motion needs a hidden cursor and a child that wants it. Both are read before the switch,
    // so when a lost focus shows the cursor, the next message unregisters the source.
    if (capturado_ && relativo) {
        if (!raton_.registered()) raton_.setRegistered(true);
    } else if (raton_.registered()) {
        raton_.setRegistered(false);
    }

    // A key or button comes after the motion read before it (RawMouse.h): a stroke's last push
    // reaches the cue before the release of its key ends the stroke.
    if (m.kind == MessageKind::KeyDown || m.kind == MessageKind::KeyUp || m.kind == MessageKind::ButtonDown ||
        m.kind == MessageKind::ButtonUp)
        raton_.waitUntilHandled(ESPERA_MOVIMIENTO_PREVIO);

    // F10 counts with or without Alt. Alt together with Ctrl, as Windows reports AltGr, takes the
    // ordinary path so that such keys reach the child.
    const bool sistema = m.kind == MessageKind::KeyDown && (m.key == teclas::F10 || (m.alt && !m.ctrl));
    switch (m.kind) {
        case MessageKind::FocusLost:
            mostrarCursor();
            perderFoco();
            break;
        case MessageKind::KeyDown:
            if (sistema) {
                manejado = filtrarTeclaSistema(m);
                break;
            }
            if (enRango(m.key)) {
                // This is the parent's own table; teclaPulsada below marks the key in the chosen
                // child.
                estadoTecla(m.key) = 1;
                estadoEntrada().teclas[indiceTecla(m.key)] = 1;
                teclaPulsada(m.key, lParamDe(m));
            }
            if (!capturado_) ocultarCursor();
            break;
        case MessageKind::KeyUp:
            teclaSoltada(m.key, lParamDe(m));
            // Clears the parent's own entry even when teclaSoltada dropped the release.
            if (enRango(m.key)) estadoTecla(m.key) = 0;
            if (!capturado_) ocultarCursor();
            break;
        case MessageKind::Char:
            // Backspace (8) is withheld as a character; its key press takes the KeyDown path.
            if (m.character != 8) caracter(static_cast<std::int32_t>(m.character));
            if (!capturado_) ocultarCursor();
            break;
        case MessageKind::MouseMove:
            filtrarMovimiento(m, relativo);
            break;
        case MessageKind::ButtonDown:
        case MessageKind::ButtonUp: {
            const std::int32_t boton = indiceBoton(m.key);
            if (boton < 0) {
                manejado = false;
                break;
            }
            const bool arriba = m.kind == MessageKind::ButtonUp;
            // A button is reported twice: here by index, then as a key by its code, so it can be
            // read as held like any key. The middle button is index 2 here and key 4 below.
            registrarBoton(boton, arriba, m.x, m.y);
            if (!arriba) {
                estadoTecla(m.key) = 1;
                estadoEntrada().teclas[indiceTecla(m.key)] = 1;
                teclaPulsada(m.key, 0);
                ocultarCursor();
            } else {
                if (pulsada(m.key) || teclaGlobal(m.key)) {
                    teclaSoltada(m.key, 0);
                    // teclaSoltada cleared the child's entry; this clears the parent's, which the
                    // press had set.
                    estadoTecla(m.key) = 0;
                    estadoEntrada().teclas[indiceTecla(m.key)] = 0;
                }
                if (!capturado_) ocultarCursor();
            }
            break;
        }
        case MessageKind::Wheel:
            // One notch is 120 units, as wheel messages count.
            ruedaRaton(m.wheel * 120);
            ocultarCursor();
            break;
        case MessageKind::MouseLeave:
            mostrarCursor();
            break;
        default:
            manejado = false;
            break;
    }
    h->procesarMensaje(m);
    return manejado;
}
