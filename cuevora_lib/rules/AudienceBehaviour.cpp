#include "rules/AudienceBehaviour.h"

AudienceBehaviour::AudienceBehaviour(ReglasBillar* reglas_, AudienceBehaviourTurnState* estado)
    : reglas(reglas_), estadoTurno(estado) {}

AudienceBehaviour::~AudienceBehaviour() {
    // No producer may call into the half-destroyed behaviour.
    cerrar();
    vaciarEventosBillar(eventosTurno);
}

void AudienceBehaviour::onEventNoticed(const EventoTurno& evento) {
    eventosTurno.push_back(evento);
    switch (evento.tipo()) {
        case EV_GOLPE_TACO:
        case EV_TURNO_INICIADO:
            // A new shot or turn: nothing of the previous turn is kept, not even this event.
            vaciarEventosBillar(eventosTurno);
            estadoTurno->reiniciar();
            break;
        case EV_TURNO_TERMINADO:
            estadoTurno->banderas[AudienceBehaviourTurnState::BANDERA_TURNO_TERMINADO] = 1;
            break;
        case EV_DATOS_BOLAS:
            reaccionarDatos(evento);
            break;
        default:
            break;
    }
    reaccionar(evento);
}

void AudienceBehaviour::emitirReaccion(std::int32_t tipo, std::int32_t nivel) {
    const std::size_t k = tipo == REACCION_APLAUSO ? 0 : 1;
    AudienceBehaviourTurnState& estado = *estadoTurno;
    if (estado.emitida[k] && estado.ultimaReaccion[k].nivel >= nivel) return;
    if (estado.anulacion) nivel = estado.anulacionNivel;
    publicarReaccion(tipo, nivel, 1);
}

void AudienceBehaviour::publicarReaccion(std::int32_t tipo, std::int32_t nivel, std::uint8_t bandera) {
    const std::size_t k = tipo == REACCION_APLAUSO ? 0 : 1;
    EventoTurno reaccion = EventoTurno::ahora(EV_REACCION_PUBLICO);
    reaccion.escribir<std::int32_t>(OFFSET_TIPO_REACCION, tipo);
    reaccion.escribir<std::int32_t>(OFFSET_NIVEL_REACCION, nivel);
    reaccion.escribir<std::uint8_t>(OFFSET_BANDERA_REACCION, bandera);
    estadoTurno->ultimaReaccion[k] = Reaccion{tipo, nivel, bandera};
    estadoTurno->emitida[k] = 1;
    notifyEvent(reaccion);
}
