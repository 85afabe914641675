// The match manager's state code: what the view must do now. The Model thread sets it (some
// codes through a hand-over that waits for the view's acknowledgement, others directly); the
// view reads it every frame and acknowledges the codes it has acted on. Codes 2 and 8 are not
// used; the view acknowledges 15, which the match manager never sets.
#pragma once

#include <cstdint>

using EstadoJuego = std::int32_t;

namespace estadoJuego {
inline constexpr EstadoJuego CONSTRUIDO = 0;         ///< built, model loop not started
inline constexpr EstadoJuego INACTIVO = 1;           ///< no session: back to the menu
inline constexpr EstadoJuego ERROR_VISIBLE = 3;      ///< an error text is to be shown
inline constexpr EstadoJuego CONECTANDO = 4;         ///< connecting to the game server
inline constexpr EstadoJuego JUGANDO = 5;            ///< a game (or a replay) is played
inline constexpr EstadoJuego ESPERANDO_SESION = 6;   ///< waiting for a session: the web menu
inline constexpr EstadoJuego CARGANDO = 7;           ///< the view loads the room's graphics
inline constexpr EstadoJuego ESPERANDO_INICIO = 9;   ///< waiting for the match start
inline constexpr EstadoJuego INICIO_PARTIDA = 10;    ///< a game is starting
inline constexpr EstadoJuego ENTRE_PARTIDAS = 11;    ///< between games: the standings
inline constexpr EstadoJuego FIN_PARTIDA = 12;       ///< a game is over: its result
inline constexpr EstadoJuego FIN_ENCUENTRO = 13;     ///< the match is over: its result
inline constexpr EstadoJuego FIN_SERIE = 14;         ///< the session's games are finished
inline constexpr EstadoJuego CONFIRMABLE = 15;       ///< acknowledged by the view, never set
inline constexpr EstadoJuego SALIENDO_SALA = 16;     ///< leaving the room
inline constexpr EstadoJuego FIN_MODELO = 17;        ///< the model loop has ended
}  // namespace estadoJuego
