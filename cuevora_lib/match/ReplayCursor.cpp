#include "match/ReplayCursor.h"

#include <algorithm>
#include <cmath>

#include "match/EscenarioElemento.h"
#include "match/Replay.h"
#include "match/ReplayTiro.h"
#include "physics/SimData.h"
#include "platform/Clock.h"

namespace {

std::uint32_t ahora() { return static_cast<std::uint32_t>(platform::programClockMs()); }

std::int32_t numTirosDe(const std::shared_ptr<Replay>& replay) { return replay ? replay->getNumTiros() : 0; }

// The playback time after `transcurrido` ms of clock at `velocidad` from `desde`: computed in
// double precision, truncated toward zero, its low 32 bits.
std::uint32_t tiempoReproduccion(std::uint32_t transcurrido, float velocidad, std::uint32_t desde) {
    const double t = static_cast<double>(transcurrido) * static_cast<double>(velocidad) + static_cast<double>(desde);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::trunc(t)));
}

}  // namespace

void ReplayCursor::apuntarA(std::shared_ptr<Replay> replay) {
    std::lock_guard<std::mutex> g(cerrojo_);
    replay_ = std::move(replay);
    indiceTiro_ = 0;
    posicion_ = 0;
    inicioReloj_ = 0;
    posicionInicio_ = 0;
    modo_ = PAUSADO;
    ++cambios_;
}

void ReplayCursor::soltar() {
    std::lock_guard<std::mutex> g(cerrojo_);
    modo_ = INACTIVO;
    replay_.reset();
    ++cambios_;
}

void ReplayCursor::iniciarTiro(std::int32_t n) {
    std::lock_guard<std::mutex> g(cerrojo_);
    iniciarTiroBloqueado(n, numTirosDe(replay_));
}

void ReplayCursor::iniciarTiroBloqueado(std::int32_t n, std::int32_t numTiros) {
    if (numTiros <= 0) return;
    if (n != 0) {
        if (n < 0) n = 1;
        posicion_ = 0;
        indiceTiro_ = n > numTiros ? numTiros - 1 : n - 1;
    }
    inicioReloj_ = ahora();
    posicionInicio_ = posicion_;
    modo_ = REPRODUCIENDO;
    ++cambios_;
}

bool ReplayCursor::obtenerDatosVista(SimData& sim) {
    std::shared_ptr<Replay> replay;
    std::int32_t indice = 0;
    {
        std::lock_guard<std::mutex> g(cerrojo_);
        replay = replay_;
        const std::int32_t numTiros = numTirosDe(replay);
        if (numTiros <= 0) return false;
        // A trim below the current shot: the last shot, from its start (a playing cursor is
        // re-anchored there, so that the clock does not carry it into the shot).
        const std::int32_t c = std::min(indiceTiro_, numTiros - 1);
        if (c != indiceTiro_) {
            indiceTiro_ = c;
            posicion_ = 0;
            posicionInicio_ = 0;
            inicioReloj_ = ahora();
            ++cambios_;
        }
        indice = indiceTiro_;
    }
    const std::shared_ptr<ReplayTiro> tiro = replay->getTiro(indice);
    if (!tiro) return false;

    sim.reglas = replay->reglas;
    // The venue of a replay is the catalogue element the file names.
    sim.escenario = escenarioDeElemento(replay->escenario);
    sim.mesa = replay->mesa;
    sim.jugadores = replay->perfilesCompetidores();
    sim.ladoActual = tiro->competidorTirador;
    sim.jugadorLado = tiro->miembroTirador;
    sim.tacoActual = replay->getElementoTiro(indice);

    if (!avanzar(sim)) return false;
    sim.bolas = replay->bolas;
    return true;
}

bool ReplayCursor::avanzar(SimData& sim) {
    std::shared_ptr<Replay> replay;
    std::int32_t modo = INACTIVO, indice = 0;
    std::uint32_t posicion = 0, inicio = 0, desde = 0;
    float velocidad = 1.0f;
    std::uint64_t cambios = 0;
    {
        std::lock_guard<std::mutex> g(cerrojo_);
        replay = replay_;
        modo = modo_;
        indice = indiceTiro_;
        posicion = posicion_;
        inicio = inicioReloj_;
        desde = posicionInicio_;
        velocidad = velocidad_;
        cambios = cambios_;
    }

    if (modo == REPRODUCIENDO || modo == PAUSADO) {
        const std::shared_ptr<ReplayTiro> tiro = replay ? replay->getTiro(indice) : nullptr;
        if (!tiro || !replay->bolas) return false;
        bool terminado = false;
        if (modo == PAUSADO) {
            if (!tiro->reproducir(*replay->bolas, sim, posicion + 1, posicion + 1, terminado)) return false;
        } else {
            const std::uint32_t t = tiempoReproduccion(ahora() - inicio, velocidad, desde);
            if (!tiro->reproducir(*replay->bolas, sim, posicion + 1, t, terminado)) return false;
            std::lock_guard<std::mutex> g(cerrojo_);
            // Written back only over the state playback started from.
            if (cambios == cambios_) {
                if (!terminado) {
                    posicion_ = t;
                } else if (indice + 1 < numTirosDe(replay_)) {
                    iniciarTiroBloqueado(indice + 2, numTirosDe(replay_));
                } else {
                    modo_ = PAUSADO;
                    ++cambios_;
                }
            }
        }
    }
    for (EventoTurno& evento : sim.eventos) evento.setPeso(velocidad);
    return true;
}

std::uint32_t ReplayCursor::duracionTiro() const {
    std::shared_ptr<Replay> replay;
    std::int32_t indice = 0;
    {
        std::lock_guard<std::mutex> g(cerrojo_);
        replay = replay_;
        indice = indiceTiro_;
    }
    const std::shared_ptr<ReplayTiro> tiro = replay ? replay->getTiro(indice) : nullptr;
    if (!tiro) return 0;
    const double fin = tiro->frames.empty() ? 0.0 : static_cast<double>(tiro->frames.back().tiempo);
    const double total = static_cast<double>(tiro->duracionGolpe()) + fin;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(total));
}

void ReplayCursor::eliminarTiro(std::int32_t n) {
    std::shared_ptr<Replay> replay;
    {
        std::lock_guard<std::mutex> g(cerrojo_);
        replay = replay_;
        const std::int32_t numTiros = numTirosDe(replay);
        if (n < 1 || n > numTiros) return;
        const std::int32_t modoAntes = modo_;
        // Deleting the last of several shots moves to the one before the current; any other
        // deletion to index n - 1, which the following shot takes. Always from position 0: the
        // first shot is named 1 rather than 0, which would resume it where it stood.
        std::int32_t destino = (n == numTiros && numTiros > 1) ? indiceTiro_ : n;
        if (destino < 1) destino = 1;
        iniciarTiroBloqueado(destino, numTiros);
        if (modoAntes == PAUSADO) modo_ = PAUSADO;
    }
    replay->eliminarTiro(n - 1);
}

void ReplayCursor::cambiarVelocidad(float v) {
    if (std::isnan(v)) return;
    std::lock_guard<std::mutex> g(cerrojo_);
    velocidad_ = std::clamp(v, VELOCIDAD_MINIMA, VELOCIDAD_MAXIMA);
    posicionInicio_ = posicion_;
    inicioReloj_ = ahora();
    ++cambios_;
}

std::shared_ptr<Replay> ReplayCursor::getReplay() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return replay_;
}

std::int32_t ReplayCursor::getModo() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return modo_;
}

void ReplayCursor::setModo(std::int32_t modo) {
    std::lock_guard<std::mutex> g(cerrojo_);
    modo_ = modo;
    ++cambios_;
}

std::int32_t ReplayCursor::getIndiceTiro() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return indiceTiro_;
}

std::uint32_t ReplayCursor::getPosicion() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return posicion_;
}

void ReplayCursor::setPosicion(std::uint32_t posicion) {
    std::lock_guard<std::mutex> g(cerrojo_);
    posicion_ = posicion;
    ++cambios_;
}

float ReplayCursor::getVelocidad() const {
    std::lock_guard<std::mutex> g(cerrojo_);
    return velocidad_;
}
