// What the view, the renderer, the screens and the input controllers may read of the match
// manager's state: the state code, the simulator mode, whether a replay is shown, and the
// phase of the game in progress. Implemented by the match manager; every read of the game in
// progress holds a shared reference to it for the length of the call. Safe from any thread.
#pragma once

#include <cstdint>

#include "match/EstadoJuego.h"

class GameStateReader {
public:
    virtual ~GameStateReader() = default;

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

protected:
    GameStateReader() = default;
    GameStateReader(const GameStateReader&) = default;
    GameStateReader& operator=(const GameStateReader&) = default;
};
