// The per-turn state of the crowds that react to pool and snooker play (eight-ball, snooker,
// the rotation games): the crowd base's record with its flag bytes named as these crowds use
// them, and two further bytes of their own. Its reset is the generic one (both reactions
// unraised, no override, every flag clear but "first contact still to come") with the two
// further bytes cleared.
#pragma once

#include <array>
#include <cstdint>

#include "rules/AudienceBehaviour.h"

class AudienceTurnStateJuego : public AudienceBehaviour::AudienceBehaviourTurnState {
public:
    // Flag bytes of the base record.
    static constexpr std::size_t REACCIONADO = 1;          ///< reacted to a mishap: no applause follows
    static constexpr std::size_t TURNO_TERMINADO = BANDERA_TURNO_TERMINADO;  ///< the turn has ended
    static constexpr std::size_t SALTO_BLANCA = 3;         ///< the cue ball passed over a ball
    static constexpr std::size_t SALTO_NOMINADA = 4;       ///< the called ball passed over a ball
    static constexpr std::size_t PRIMER_CONTACTO_PENDIENTE = 5;  ///< the first contact is still to come
    static constexpr std::size_t EMBOCADAS_TURNO = 6;      ///< balls potted that count for the crowd

    void reiniciar() override;

    /// Applause was raised in this turn.
    bool aplausoLanzado() const { return emitida[AudienceBehaviour::REACCION_APLAUSO] != 0; }
    /// Surprise was raised in this turn.
    bool sorpresaLanzada() const { return emitida[AudienceBehaviour::REACCION_SORPRESA] != 0; }
    /// The last applause raised.
    const AudienceBehaviour::Reaccion& ultimoAplauso() const { return ultimaReaccion[AudienceBehaviour::REACCION_APLAUSO]; }

    bool reaccionado() const { return banderas[REACCIONADO] != 0; }
    void setReaccionado() { banderas[REACCIONADO] = 1; }
    bool turnoTerminado() const { return banderas[TURNO_TERMINADO] != 0; }
    bool saltoBlanca() const { return banderas[SALTO_BLANCA] != 0; }
    void setSaltoBlanca() { banderas[SALTO_BLANCA] = 1; }
    bool saltoNominada() const { return banderas[SALTO_NOMINADA] != 0; }
    void setSaltoNominada() { banderas[SALTO_NOMINADA] = 1; }
    bool primerContactoPendiente() const { return banderas[PRIMER_CONTACTO_PENDIENTE] != 0; }
    void limpiarPrimerContacto() { banderas[PRIMER_CONTACTO_PENDIENTE] = 0; }
    std::uint8_t embocadasTurno() const { return banderas[EMBOCADAS_TURNO]; }
    /// One more ball potted that counts (stays at 255).
    void sumarEmbocada() {
        if (banderas[EMBOCADAS_TURNO] < 255) ++banderas[EMBOCADAS_TURNO];
    }

    std::array<std::uint8_t, 2> extra{};  ///< two further bytes, cleared on reset
};
