/*
 * Turns raw input into controller state: key bytes, button flags and a mouse movement.
 * acumularMovimiento shapes and sums motion reports on the input thread, and tomarMovimiento hands
 * the sum over, with pendiente marking under the movement mutex whether one is waiting. Key
 * queries go from an action to a key code through the current player's bindings, or the built-in
 * ones, and then to this controller's own key bytes.
 */
#include "app/Controlador.h"

#include <algorithm>
#include <cmath>

#include "app/Vista.h"
#include "match/GameStateReader.h"
#include "platform/Clock.h"
#include "players/ControlsProfile.h"
#include "players/Jugador.h"

namespace {

// The relative-motion filter, shared by every controller: only one controller receives raw
// motion at a time, and each call holds that controller's movement mutex.
struct FiltroMovimiento {
    bool iniciado = false;
    double previo[3] = {0.0, 0.0, 0.0};  // P: the previous report's contribution
    std::int32_t ultimaLlamada = 0;      // T1
    std::int32_t ultimaComprobacion = 0; // T2: last speed check
    std::uint8_t aceleracion = 0;        // A: slow motions are cubed while set
    std::int32_t mezcla = 0;             // B: reports since the cubic response ended (up to 100)
};

FiltroMovimiento filtro;

}  // namespace

EstadoEntrada& estadoEntrada() {
    static EstadoEntrada estado;
    return estado;
}

const ControlsProfile& perfilControlesPorDefecto() {
    // Filled once, at process start, before the user folders exist: the built-in bindings.
    static const ControlsProfile perfil = [] {
        ControlsProfile p;
        p.loadDefault();
        return p;
    }();
    return perfil;
}

void inicializarEntrada() {
    EstadoEntrada& e = estadoEntrada();
    e.teclas.fill(0);
    e.botones.fill(0);
    e.baseTiempo = platform::programClockMs();
    // Called for its side effect: it fills the static profile now, so that no later key query has
    // to wait for the load.
    perfilControlesPorDefecto();
}

Controlador::Controlador(Vista* vista_, GameStateReader* lector_, SDL_Window* ventana)
    : lector(lector_), vista(vista_) {
    estadoEntrada().ventanaPrincipal = ventana;
    if (vista) vista->vistaLista.esperar();
}

Controlador::~Controlador() = default;

// Only this controller's bytes are cleared; a key still held keeps its process-wide byte, so
// soltarTecla can still deliver its release here.
void Controlador::activar() { estadoTeclas.fill(0); }

std::size_t Controlador::indiceTecla(std::int32_t tecla) {
    return static_cast<std::size_t>(std::clamp<std::int32_t>(tecla, 0, static_cast<std::int32_t>(NUM_TECLAS) - 1));
}

std::uint8_t& Controlador::estadoTecla(std::int32_t tecla) { return estadoTeclas[indiceTecla(tecla)]; }

bool Controlador::pulsada(std::int32_t tecla) const { return estadoTeclas[indiceTecla(tecla)] == 1; }

Jugador* Controlador::jugadorActual() const { return lector ? lector->getJugadorReferencia() : nullptr; }

const ControlsProfile& Controlador::controles() const {
    const Jugador* jugador = jugadorActual();
    return jugador ? jugador->preferencias().controles : perfilControlesPorDefecto();
}

std::int32_t Controlador::teclaDe(int accion) const {
    return controles().teclas[static_cast<std::size_t>(accion)];
}

bool Controlador::accionPulsada(int accion) const { return pulsada(teclaDe(accion)); }

Renderer* Controlador::renderer() const { return vista ? vista->renderer : nullptr; }

void Controlador::acumularMovimiento(std::int32_t dx, std::int32_t dy, bool filtrado) {
    std::lock_guard<std::mutex> guard(cerrojoMovimiento);
    FiltroMovimiento& f = filtro;
    const std::int32_t ahora = platform::programClockMs();
    if (!f.iniciado) {
        f.iniciado = true;
        f.ultimaLlamada = f.ultimaComprobacion = ahora;
    }
    const std::int32_t hueco = ahora - f.ultimaLlamada;

    // The last accumulation was taken: start again, the previous motion's carry-over halved.
    if (!pendiente) {
        for (double& m : movimiento) m = 0.0;
        for (double& p : f.previo) p *= 0.5;
    }
    // A tenth of the previous report's contribution is carried into this one: an unfiltered report
    // of 10 adds 1.2 now and 1.0 with the next report, or 0.5 if the sum was taken in between.
    const double arrastre[2] = {f.previo[0] * 0.1, f.previo[1] * 0.1};
    const double x = dx, y = dy;
    f.previo[0] = x;
    f.previo[1] = y;
    f.previo[2] = 0.0;

    if (filtrado) {
        if (hueco > 150) f.aceleracion = 1;
        // Several reports can share a millisecond; skipping the check then avoids dividing by
        // zero.
        if (ahora != f.ultimaComprobacion) {
            const double longitud = std::sqrt(x * x + y * y);
            const double rapidez = longitud / static_cast<double>(ahora - f.ultimaComprobacion);
            if (f.aceleracion && (rapidez > 0.25 || longitud > 3.0)) {
                f.aceleracion = 0;
                f.mezcla = 0;
            }
            f.ultimaComprobacion = ahora;
        }
        // Holding the counter at 100 keeps the blend out of use; a quick motion sets it to 0,
        // which starts the blend. While the cubic response lasts, a report of 1 counts as 0.4.
        if (f.aceleracion) f.mezcla = 100;
        const double curvada[2] = {0.4 * x * x * x, 0.4 * y * y * y};
        if (f.mezcla >= 100) {
            if (f.aceleracion) {
                f.previo[0] = curvada[0];
                f.previo[1] = curvada[1];
            }
        } else {
            // Halfway, at w = 0.5, a report of 1 becomes 0.7; a report of 2 would become 2.6, so
            // the linear 2 already stored in previo stays.
            ++f.mezcla;
            const double w = f.mezcla / 100.0;
            const double mezclada[2] = {curvada[0] * (1.0 - w) + x * w, curvada[1] * (1.0 - w) + y * w};
            // Never above the linear response.
            if (x * x + y * y > mezclada[0] * mezclada[0] + mezclada[1] * mezclada[1]) {
                f.previo[0] = mezclada[0];
                f.previo[1] = mezclada[1];
            }
        }
    }
    movimiento[0] += arrastre[0] + f.previo[0] * 0.12;
    movimiento[1] += arrastre[1] + f.previo[1] * 0.12;
    pendiente = 1;
    f.ultimaLlamada = ahora;
}

bool Controlador::tomarMovimiento(double& x, double& y, double& z) {
    std::lock_guard<std::mutex> guard(cerrojoMovimiento);
    if (!pendiente) return false;
    x = movimiento[0];
    y = movimiento[1];
    z = movimiento[2];
    // The sum itself is left in place; the next acumularMovimiento sees the flag down and clears
    // it before adding.
    pendiente = 0;
    return true;
}

void Controlador::soltarTecla(std::int32_t tecla, std::intptr_t lParam) {
    const std::size_t i = indiceTecla(tecla);
    std::uint8_t& global = estadoEntrada().teclas[i];
    if (!estadoTeclas[i] && !global) return;
    if (tecla == teclas::ALT) soltarTecla(teclas::CONTROL, lParam);
    // The bytes are cleared only after the callback, so teclaSoltada still sees the key as held;
    // releasing the same key again from inside it would recurse.
    teclaSoltada(tecla, lParam);
    estadoTeclas[i] = 0;
    global = 0;
}

void Controlador::registrarBoton(std::int32_t boton, bool arriba, std::int32_t x, std::int32_t y) {
    // Codes outside 0 to 2 leave no flag but still reach botonRaton.
    if (boton >= 0 && boton < 3) estadoEntrada().botones[static_cast<std::size_t>(boton)] = arriba ? 0 : 1;
    botonRaton(boton, arriba, x, y);
}
