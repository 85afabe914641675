#include "rules/AudienceSnooker.h"

#include <cmath>
#include <limits>

#include "physics/Bola.h"
#include "rules/EventoDatosBolas.h"
#include "rules/ReglasBillar.h"
#include "rules/ReglasEstadoData.h"

AudienceSnooker::AudienceSnooker(ReglasBillar* reglas) : AudienceBehaviour(reglas, &estadoSnooker) {
    estadoSnooker.reiniciar();
}

AudienceSnooker::~AudienceSnooker() {
    // Stop listening before the members go.
    cerrar();
}

std::int32_t AudienceSnooker::categoria(std::int32_t b) {
    if (b == 0) return 0;
    if (b >= 1 && b <= 15) return 1;
    if (b >= 16 && b <= 21) return b - 14;
    return -1;
}

std::int32_t AudienceSnooker::nivelAplauso(double distancia) {
    const double nivel = (distancia - 1.5) * 4.0 / 1.5 + 1.0;
    if (!std::isfinite(nivel)) return 0;
    constexpr double maximo = std::numeric_limits<std::int32_t>::max();
    if (std::abs(nivel) >= maximo) return nivel > 0 ? std::numeric_limits<std::int32_t>::max() : -std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(nivel));
}

void AudienceSnooker::reaccionarDatos(const EventoTurno& evento) {
    if (auto datos = EventoDatosBolas::resolver(evento)) observarBolas(*datos);
}

void AudienceSnooker::observarBolas(const DatosBolasTurno& datos) {
    if (bolasCopiadas || !datos.bolas) return;
    bolasCopiadas = true;
    bolas = *datos.bolas;
}

void AudienceSnooker::reaccionar(const EventoTurno& evento) {
    if (evento.tipo() == EV_GOLPE_TACO) {
        bolasCopiadas = false;
        return;
    }
    if (evento.tipo() != EV_BOLA_EMBOCADA) return;
    const std::int32_t b = evento.leer<std::int32_t>(EventoTurno::BolaEmbocada::bola);
    // 1. The cue ball in the pocket.
    if (b == 0) {
        lanzarSorpresa(1);
        estadoSnooker.setReaccionado();
    }
    // 2. A ball of the kind that was on, measured from where the cue ball stood.
    if (!reglas || estadoSnooker.reaccionado()) return;
    const std::int32_t nominada = reglas->estado->bolaNominada;
    const std::int32_t tipo = categoria(b);
    if (tipo < 0 || tipo != categoria(nominada)) return;
    if (!bolasCopiadas || static_cast<std::size_t>(b) >= bolas.balls.size() ||
        bolas.cueBallIndex >= bolas.balls.size())
        return;  // no positions of this shot to measure the pot by
    const Vector3d d = bolas.balls[static_cast<std::size_t>(b)].position - bolas.balls[bolas.cueBallIndex].position;
    lanzarAplauso(nivelAplauso(std::sqrt(d.dot(d))));
}
