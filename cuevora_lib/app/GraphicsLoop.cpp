/*
 * Drives the frames of one view until a done flag ends the loop. The flag and the re-entry guard
 * sit in an EstadoPasoFrame on the loop's stack, which the renderer's callback changes by
 * reference and the while condition reads. Posted tasks run before the renderer's turn in each
 * pass, and exceptions from either reach the same try block, where their type decides whether the
 * loop goes on.
 */
#include "app/GraphicsLoop.h"

#include "app/ControlSonido_interface.h"
#include "app/ProcessGlobals.h"
#include "app/Renderer.h"
#include "app/Vista.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "match/connection_error.h"
#include "platform/Clock.h"

#include <stdexcept>
#include <string>

std::uint32_t tiempoFrame(const Vista& vista) {
    if (vista.lectorEstado->esVistaReplay() && vista.cursorReplay) {
        // Kept as the replay viewer has always timed its sounds.
        const auto [tiro, posicion] = vista.cursorReplay();
        return (tiro + 1) * posicion;
    }
    return static_cast<std::uint32_t>(platform::programClockMs());
}

void graphicsLoopStep(Vista& vista, EstadoPasoFrame& estado, bool render, bool quit) {
    // A quit request is kept even when this call goes on to skip the frame.
    estado.done = estado.done || quit;
    if (estado.done || !render || estado.inStep) return;
    estado.inStep = true;
    // The destructor clears the guard on normal return and on an exception alike, so a throwing
    // callback cannot block later steps.
    struct Salida {
        bool& enPaso;
        ~Salida() { enPaso = false; }
    } salida{estado.inStep};

    // Read once, so that the limiters and the sounds of this step share one time.
    const std::uint32_t t = tiempoFrame(vista);
    if (ControlSonido_interface* sonido = vista.controlSonido) {
        reabrirLimitadores(sonido->limitadores, t);
        sonido->processEvents([&](const EventoTurno& evento) { sonido->playEventSound(evento, t); });
    }
    for (const auto& callback : vista.callbacksFrame) callback(&vista);
    // The short circuit skips actualizar when done was set during this step, for example by a
    // callback.
    estado.done = estado.done || vista.actualizar();
}

void graphicsLoop(Vista* vista) {
    if (!vista) vista = processGlobals.view;
    JuegoBillar& juego = *vista->juego;
    // Wait here before the first pass: no task or frame may run earlier.
    juego.cv_init.esperar();

    EstadoPasoFrame estado;
    bool abortado = false;
    while (!estado.done) {
        try {
            estado.inStep = false;
            juego.ejecutarTareas();
            vista->renderer->pumpMessageStep(
                [vista, &estado](bool render, bool quit) { graphicsLoopStep(*vista, estado, render, quit); });
        } catch (const connection_error& error) {
            const std::string mensaje = std::string("From GFX thread to model: ") + error.what();
            // Neither branch sets done, so the loop carries on after a lost connection.
            if (std::shared_ptr<PartidaBillar> partida = juego.getPartida())
                partida->abortarConMensaje(mensaje);
            else
                juego.cerrarConexion();
        } catch (const std::runtime_error& error) {
            vista->textoAborto = error.what();
            abortado = true;
            estado.done = true;
            juego.abortar("Aborted");
        }
    }
    // The runtime_error path has already called abortar, so this call is for the other ways out of
    // the loop.
    if (!abortado) juego.abortar("");
}
