// One game in progress, as the match manager sees it between turns: the phase of the turn and
// the hand-over with the view. After every turn the game waits on its view flag until the
// renderer has shown the turn; the view wakes it through the match manager, and the wake-up
// moves the game to the phase that the turn left pending.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "match/SyncFlag.h"

/// The phase of a turn.
using FaseTurno = std::int32_t;

namespace faseTurno {
inline constexpr FaseTurno CREADA = 1;            ///< built, not started
inline constexpr FaseTurno INICIADA = 2;          ///< started
inline constexpr FaseTurno TURNO_INICIADO = 4;    ///< a turn has begun
inline constexpr FaseTurno APUNTANDO = 5;         ///< aiming
inline constexpr FaseTurno GOLPE = 6;             ///< the cue is being swung at the ball
inline constexpr FaseTurno TIRO_EN_CURSO = 7;     ///< the shot is running
inline constexpr FaseTurno TURNO_TERMINADO = 8;   ///< the turn ended, waiting for the view
inline constexpr FaseTurno COLOCACION = 9;        ///< cue-ball placement while aiming
inline constexpr FaseTurno VISTA_LIBRE = 10;      ///< free view while aiming
inline constexpr FaseTurno TERMINADA = 11;        ///< the game is over
}  // namespace faseTurno

class PartidaBillar {
public:
    /// A game in phase 1 with nothing pending.
    PartidaBillar() = default;
    virtual ~PartidaBillar() = default;
    PartidaBillar(const PartidaBillar&) = delete;
    PartidaBillar& operator=(const PartidaBillar&) = delete;

    /// The phase of the turn, read without a lock (any thread).
    FaseTurno getFaseTurno() const { return faseTurno.load(); }

    /// The view has shown the turn: raises `senalVista`, and under its lock enters
    /// `faseSiguiente` when one is pending (then none is).
    void despertar();

    /// Ends the game because of `mensaje` (a lost connection): records abort code 7 with the
    /// message, which the game's own thread then acts on. Any thread.
    void abortarConMensaje(const std::string& mensaje);
    /// The abort code recorded (0 when none) and its message.
    std::int32_t getCodigoAborto() const;
    std::string getMensajeAborto() const;

    /// The abort code of a game ended by a lost connection.
    static constexpr std::int32_t ABORTO_CONEXION = 7;

    /// The phase of the turn; written under the turn lock or under `senalVista`'s lock.
    std::atomic<FaseTurno> faseTurno{faseTurno::CREADA};
    /// The phase to enter when the view next wakes the game; 0 for none.
    std::atomic<FaseTurno> faseSiguiente{0};
    /// The hand-over with the view between turns.
    SyncFlag senalVista;

private:
    mutable std::mutex cerrojoAborto_;
    std::int32_t codigoAborto_ = 0;
    std::string mensajeAborto_;
};
