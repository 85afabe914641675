// What the renderer draws in one frame: the ball set and the cue of the moment, the billiards
// events that have fallen due, and the match around them (table, venue, competitors, rules,
// whose turn, the phase of the turn, the called ball and pocket, the results). The match
// manager fills one per frame on the Graphics thread, from the running shot (the simulator's
// display copies), from a replay, or from its own set-up; the records it points to belong to
// their owners and outlive the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/EventoTurno.h"
#include "foundation/Vector3d.h"

class Escenario;
class Jugador;
class MatchTimeout;
class Mesa;
class RackBolas;
class ReglasBillar;
class ResultadoPartida;
class ResultadoPartido;
class Taco;

/// The opponent's latest aim, as the match's snapshot hands it to the view between shots.
struct DatosTurnoVista {
    double direccion = 0.0;    ///< aim direction, degrees
    double elevacion = 0.0;    ///< cue elevation, degrees
    double desvioX = 0.0;      ///< horizontal tip offset, metres
    double desvioY = 0.0;      ///< vertical tip offset, metres
    std::uint8_t banderaTiro = 0;  ///< the aim record's shot flag
};

struct SimData {
    std::vector<EventoTurno> eventos;          ///< events fallen due for this frame (type 35 owns its copy)
    const RackBolas* bolas = nullptr;          ///< the ball set to draw
    const Mesa* mesa = nullptr;                ///< the table
    Escenario* escenario = nullptr;            ///< the venue
    std::vector<Jugador*> jugadores;           ///< the competitors' players
    std::int32_t ladoActual = 0;               ///< index of the competitor in turn
    std::int32_t jugadorLado = 0;              ///< index of its player in turn
    std::shared_ptr<Taco> tacoActual;          ///< the cue in use
    std::uint8_t banderaTurno = 0;             ///< `datosTurno` holds an aim for the current shot
    DatosTurnoVista datosTurno;                ///< the opponent's aim (kept when no new one came)
    ReglasBillar* reglas = nullptr;            ///< the rule set
    std::int32_t faseTurno = 1;                ///< the phase of the turn; 1 when no match runs
    MatchTimeout* relojActual = nullptr;       ///< the shot clock of the side in turn, or null
    std::int32_t bolaNominada = -1;            ///< the ball called for the shot
    std::int32_t troneraNominada = -1;         ///< the pocket called for the shot
    std::uint8_t saquePlantilla = 0;           ///< the coming shot is a break from a template rack
    Vector3d puntoPlantilla;                   ///< the point that goes with that answer
    std::shared_ptr<ResultadoPartido> resultado;          ///< the match result
    std::shared_ptr<ResultadoPartida> resultadoPartida;   ///< the current game's result
};
