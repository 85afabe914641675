/*
 * Turns the events of an eight-ball turn into crowd surprise and applause. Discrete events
 * (contacts, pots, balls off the table, jumps) go through reaccionar, which reacts at once or
 * leaves marks in estado8Ball; ball snapshots go through observarBolas, which reads those marks to
 * judge the end of the turn and the break. A mishap marks the turn as reacted, and that mark holds
 * back the jump and break applause.
 */
#include "rules/Audience8Ball.h"

#include <algorithm>
#include <cmath>

#include "physics/Bola.h"
#include "physics/RackBolas.h"
#include "rules/EventoDatosBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

Audience8Ball::Audience8Ball(ReglasBillar* reglas, const Estado8Ball* estado8_)
    : AudienceBehaviour(reglas, &estado8Ball), estado8(estado8_) {
    estado8Ball.reiniciar();
}

// Owning variant: estado8 is initialised from estado8Propio, so estado8Propio must stay declared
// before it in the class, because members initialise in declaration order.
Audience8Ball::Audience8Ball(ReglasBillar* reglas, std::unique_ptr<const Estado8Ball> estado8_)
    : AudienceBehaviour(reglas, &estado8Ball), estado8Propio(std::move(estado8_)), estado8(estado8Propio.get()) {
    estado8Ball.reiniciar();
}

Audience8Ball::~Audience8Ball() {
    // Stop listening before the members go.
    cerrar();
}

// Surprise is as strong as the last applause raised, or 1 when there has been none.
std::int32_t Audience8Ball::nivelSorpresa() const {
    return estado8Ball.aplausoLanzado() ? estado8Ball.ultimoAplauso().nivel : 1;
}

void Audience8Ball::reaccionar(const EventoTurno& evento) {
    if (!reglas || !estado8) return;
    auto& t = estado8Ball;
    switch (evento.tipo()) {
        case EV_CHOQUE_BOLAS: {
            const std::int32_t a = evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA);
            // Takes the object ball whichever side the cue ball (0) is on: 0 with 11 and 11 with 0
            // both give 11.
            const std::int32_t b = a != 0 ? a : evento.leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB);
            if (!t.reaccionado() && t.primerContactoPendiente()) {
                bool mala;
                if (estado8->mesaAbierta()) {
                    mala = b == 8;
                } else {
                    const std::int32_t grupo = estado8->grupoJugador(reglas->estado->jugador);
                    // For group 0 balls above 8 are the wrong ones, otherwise those below 8; so a
                    // group 0 player touching 11 first draws surprise.
                    mala = grupo == 0 ? b > 8 : b < 8;
                }
                if (mala) {
                    lanzarSorpresa(1);
                    t.setReaccionado();
                }
            }
            // Cleared after a good contact too, so later collisions are not judged as the first.
            t.limpiarPrimerContacto();
            break;
        }
        case EV_BOLA_EMBOCADA: {
            const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
            const std::int32_t tronera = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::tronera);
            // A nomination counts only if the rules use it; with neither in use, each pot is as
            // called.
            const bool comoSeCanto = !((reglas->usaNominacionBola() && reglas->getBolaNominada() != b) ||
                                       (reglas->usaNominacionTronera() && reglas->getTroneraNominada() != tronera));
            if (b != 0) {
                // This count later decides whether the break is applauded and how loudly.
                if (estado8->mesaAbierta() || comoSeCanto) t.sumarEmbocada();
            } else {
                lanzarSorpresa(1);
                t.setReaccionado();
            }
            if (comoSeCanto && !t.reaccionado()) {
                // The jump marks were left by earlier EV_BOLA_SOBRE_BOLA events; with both set,
                // the nominated ball's higher level wins.
                if (t.saltoNominada())
                    lanzarAplauso(3);
                else if (t.saltoBlanca())
                    lanzarAplauso(2);
            }
            break;
        }
        case EV_BOLA_FUERAMESA: {
            const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaFueraMesa::bola);
            lanzarSorpresa(b == 8 ? 4 : 1);
            t.setReaccionado();
            break;
        }
        case EV_BOLA_SOBRE_BOLA: {
            if (t.reaccionado()) break;
            const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaSobreBola::bolaArriba);
            if (b == 0) t.setSaltoBlanca();
            if (b == reglas->getBolaNominada()) t.setSaltoNominada();
            break;
        }
        default:
            break;
    }
}

void Audience8Ball::reaccionarDatos(const EventoTurno& evento) {
    if (auto datos = EventoDatosBolas::resolver(evento)) observarBolas(*datos);
}

void Audience8Ball::observarBolas(const DatosBolasTurno& datos) {
    if (!reglas) return;
    auto& t = estado8Ball;
    // 1. The turn has ended: a foul draws surprise unless the crowd already reacted.
    if (t.turnoTerminado()) {
        if (!t.reaccionado() && reglas->estado->falta && !t.sorpresaLanzada()) {
            t.setReaccionado();
            lanzarSorpresa(nivelSorpresa());
        }
        return;
    }
    // 2. A mishap noticed without surprise yet.
    if (t.reaccionado() && !t.sorpresaLanzada()) {
        lanzarSorpresa(nivelSorpresa());
        return;
    }
    // 3. The break applause, once the balls have come to rest.
    if (t.aplausoLanzado() || t.reaccionado() || !reglas->estado->saque || t.embocadasTurno() == 0 || !datos.bolas)
        return;
    const RackBolas& bolas = *datos.bolas;
    for (const Bola& bola : bolas.balls) {
        if (!bola.estaEnJuego()) continue;
        const double v = std::sqrt(bola.velocity.dot(bola.velocity));
        const double giro = std::hypot(bola.spin.x, bola.spin.y);
        // The negated comparisons also treat NaN as moving. Spin about the vertical axis is
        // ignored, so a ball turning on the spot counts as at rest.
        if (!(v < VELOCIDAD_REPOSO) || !(giro < GIRO_REPOSO)) return;
    }
    std::int32_t nivel = t.embocadasTurno();
    // A cue ball within a quarter of the table's length and width from the origin earns one level
    // more, up to the cap: two pots ask for 3. An index outside the list just forgoes the bonus.
    if (bolas.cueBallIndex < bolas.balls.size()) {
        const Vector3d& blanca = bolas.balls[bolas.cueBallIndex].position;
        if (std::abs(blanca.y) < reglas->largoMesa / 4.0 && std::abs(blanca.x) < reglas->anchoMesa / 4.0)
            nivel = std::min(MAX_NIVEL_SAQUE, static_cast<std::int32_t>(t.embocadasTurno()) + 1);
    }
    // Raised directly: the break applause is not held back by an earlier request.
    publicarReaccion(REACCION_APLAUSO, nivel, 0);
}
