// What the view, the renderer, the screens and the input controllers may read of the match
// manager's state: whose turn it is, the player whose settings apply, the shot number, whether
// a game is starting, the state code, the simulator mode, whether a replay is shown, the phase
// of the game in progress, the rule set's placement points and restrictions, and the room's
// restrictions. Implemented by the match manager; every read of the game in progress holds a
// shared reference to it for the length of the call. Safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "foundation/Vector3d.h"
#include "match/EstadoJuego.h"

class Jugador;
class RestriccionesPartida;

class GameStateReader {
public:
    virtual ~GameStateReader() = default;

    /// (side, player of the side) in turn: of the replay shot shown, else of the game, else (0, 0).
    virtual std::pair<std::int32_t, std::int32_t> getTurnoActual() const = 0;
    /// The player in turn of the game or of the replay shot shown; null without a game.
    virtual Jugador* getJugadorActual() const = 0;
    /// Whether the side in turn is a human at this computer: false without a game or while
    /// its phase is 1; a missing player counts as local, a remote one as not.
    virtual bool esTurnoLocal() const = 0;
    /// The player whose settings and key bindings apply: the local player of an online
    /// session, else the player in turn; null when none applies.
    virtual Jugador* getJugadorReferencia() const = 0;
    /// Shots played in the game; 0 in state 11 or without a game.
    virtual std::int32_t getNumeroTiro() const = 0;
    /// True before the first shot of the match: shot 0 and no game result recorded yet.
    virtual bool esInicioDePartida() const = 0;
    /// True while the view shows a replay instead of the live table.
    virtual bool esVistaReplay() const = 0;
    /// The state code (see EstadoJuego.h), read without a lock.
    virtual EstadoJuego getEstado() const = 0;
    /// 0 while a live game is the session, 1 while a replay file is.
    virtual std::int32_t getModoSimulador() const = 0;
    /// The turn phase of the game in progress; 1 without a game.
    virtual std::int32_t getFaseTurno() const = 0;
    /// True when a game exists and has started (phase above 1).
    virtual bool hayPartidaEnCurso() const = 0;
    /// The rule set's three placement points: table size (W, L, 0), head spot, foot spot.
    virtual void getVectoresReglas(std::array<Vector3d, 3>& out) const = 0;
    /// The rule set's restrictions into `out`; whether it imposes any (false without rules).
    virtual bool getConfigTiempoReglas(RestriccionesPartida& out) const = 0;
    /// Copies the room's restrictions (per-side limits of the players' assistances) to `out`.
    virtual void getRestriccionesPartida(RestriccionesPartida& out) const = 0;

protected:
    GameStateReader() = default;
    GameStateReader(const GameStateReader&) = default;
    GameStateReader& operator=(const GameStateReader&) = default;
};
