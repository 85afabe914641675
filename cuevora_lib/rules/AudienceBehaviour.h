// The crowd's behaviour during a match: it listens to the match's billiards events, keeps a
// small per-turn state and, through the reactions of its game, raises crowd-reaction events
// (type 24: kind 0 applause or 1 surprise, and a level) on its own producer, which the venue's
// crowd sound plays. Only the rule set knows whether a pot was legal or a safety clever, so
// each rule set makes its own crowd (ReglasBillar::crearPublico).
//
// Events are handled at once, on the notifying producer's thread and under its lock (they are
// not queued); the behaviour takes no lock of its own. A reaction kind is raised at most once
// per turn at a given level: a request at a level no higher than the last one is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/EscuchaEventosBillar.h"
#include "foundation/EventoTurno.h"
#include "foundation/ProductorEventoBillar.h"

class ReglasBillar;

class AudienceBehaviour : public EscuchaEventosBillar, public ProductorEventoBillar {
public:
    /// Event types the crowd base acts on.
    static constexpr std::int32_t EV_TURNO_INICIADO = 20;    ///< a turn began
    static constexpr std::int32_t EV_TURNO_TERMINADO = 21;   ///< a turn ended
    static constexpr std::int32_t EV_DATOS_BOLAS = 23;       ///< ball data during the shot
    static constexpr std::int32_t EV_REACCION_PUBLICO = 24;  ///< a crowd reaction (raised here)

    /// Reaction kinds.
    static constexpr std::int32_t REACCION_APLAUSO = 0;
    static constexpr std::int32_t REACCION_SORPRESA = 1;

    /// Offsets of the type-24 record's parameters.
    static constexpr std::size_t OFFSET_TIPO_REACCION = 16;   ///< int32 kind
    static constexpr std::size_t OFFSET_NIVEL_REACCION = 20;  ///< int32 level
    static constexpr std::size_t OFFSET_BANDERA_REACCION = 24;///< uint8 1

    /// A reaction as the type-24 event carries it.
    struct Reaccion {
        std::int32_t tipo = 0;     ///< kind (0 applause, 1 surprise)
        std::int32_t nivel = 0;    ///< level
        std::uint8_t bandera = 0;  ///< flag byte
    };

    /// What the crowd remembers of the current turn (from one cue strike or turn start to the
    /// next). Each crowd class keeps its own kind; its reset is the only virtual operation.
    class AudienceBehaviourTurnState {
    public:
        /// Index of the flag byte that the turn-ended event (type 21) sets.
        static constexpr std::size_t BANDERA_TURNO_TERMINADO = 2;
        /// Number of flag bytes.
        static constexpr std::size_t NUM_BANDERAS = 7;

        virtual ~AudienceBehaviourTurnState() = default;
        /// Back to the state at the start of a turn.
        virtual void reiniciar() = 0;

        std::array<std::uint8_t, 2> emitida{};     ///< per kind: raised in this turn
        std::array<Reaccion, 2> ultimaReaccion{};  ///< per kind: the last reaction raised
        std::uint8_t anulacion = 0;                ///< while set, anulacionNivel replaces the level asked
        std::int32_t anulacionNivel = 0;           ///< the level that replaces the level asked
        std::array<std::uint8_t, NUM_BANDERAS> banderas{};  ///< flags of the game's reactions

    protected:
        AudienceBehaviourTurnState() = default;
        AudienceBehaviourTurnState(const AudienceBehaviourTurnState&) = default;
        AudienceBehaviourTurnState& operator=(const AudienceBehaviourTurnState&) = default;
    };

    AudienceBehaviour(const AudienceBehaviour&) = delete;
    AudienceBehaviour& operator=(const AudienceBehaviour&) = delete;
    /// Stops listening, empties the turn's events and detaches every producer and listener.
    ~AudienceBehaviour() override;

    /// Appends the event to the turn's events, then: a cue strike (type 5) or a turn start
    /// (20) empties them and resets the turn state; a turn end (21) sets its flag; ball data
    /// (23) goes to reaccionarDatos. In every case reaccionar follows with the event.
    void onEventNoticed(const EventoTurno& evento) override;

    /// The game's reaction to one event (the base: none).
    virtual void reaccionar(const EventoTurno& evento) {}
    /// The game's reaction to the payload of a ball-data event (type 23; the base: none).
    virtual void reaccionarDatos(const EventoTurno& evento) {}

    /// Asks for applause at `nivel` (reaction kind 0).
    void lanzarAplauso(std::int32_t nivel) { emitirReaccion(REACCION_APLAUSO, nivel); }
    /// Asks for surprise at `nivel` (reaction kind 1).
    void lanzarSorpresa(std::int32_t nivel) { emitirReaccion(REACCION_SORPRESA, nivel); }

    /// The rule set the crowd belongs to (not owned).
    ReglasBillar* getReglas() const { return reglas; }
    /// The events received since the current turn's shot.
    const std::vector<EventoTurno>& getEventosTurno() const { return eventosTurno; }
    /// The per-turn state.
    const AudienceBehaviourTurnState& getEstadoTurno() const { return *estadoTurno; }

protected:
    /// A behaviour of `reglas` whose per-turn state is `estado`, a member of the derived
    /// object; the derived constructor resets it.
    AudienceBehaviour(ReglasBillar* reglas, AudienceBehaviourTurnState* estado);

    /// Raises reaction `tipo` (0 or 1) at `nivel` unless that kind was already raised in this
    /// turn at a level at least as high; while the override is set its level is raised
    /// instead. Records the reaction as the kind's last one and posts a type-24 event stamped
    /// with the program clock to this behaviour's listeners.
    void emitirReaccion(std::int32_t tipo, std::int32_t nivel);
    /// Raises reaction `tipo` (0 or 1) at `nivel` with flag `bandera` as it stands: records it
    /// as the kind's last one and posts the type-24 event to this behaviour's listeners.
    void publicarReaccion(std::int32_t tipo, std::int32_t nivel, std::uint8_t bandera);

    ReglasBillar* reglas;
    std::vector<EventoTurno> eventosTurno;
    AudienceBehaviourTurnState* estadoTurno;
};
