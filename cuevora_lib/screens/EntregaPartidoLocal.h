// The hand-over of a local match to the match engine: the set-up screen's choices become the
// same records the game server sends for an online match (the room record, one user record per
// side inside the match-start record) and go through the engine's record intake. A set-up that
// is incomplete, or whose names do not fit the records' fixed fields, is refused before
// anything is handed over.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "players/DatosSalaJuego.h"
#include "players/NetDatInitPartidoClient.h"
#include "screens/LocalMatchSetup.h"

class JuegoBillar;

/// The engine's record intake: the room record, then the match-start record; each answers 0
/// when applied, else the engine's result code.
struct MotorPartidoLocal {
    std::function<std::int32_t(const DatosSalaJuego&)> entregarSala;
    std::function<std::int32_t(const NetDatInitPartidoClient&)> entregarInicio;
};

/// The intake of `juego`: parsearDatosSala and prepararPartidaOnline; the second, applied,
/// wakes the engine waiting in its menu state.
MotorPartidoLocal entregaDeJuego(JuegoBillar& juego);

/// Why `setup` cannot be handed over, as the text shown to the player; empty when it can.
/// Refused: no rule set, table, cloth, ball set, venue or side-1 player; a second side without
/// a player where the rule set has two competitors; a name longer than its record field.
std::string motivoRechazo(const LocalMatchSetup& setup);

/// The room record of `setup`. A ball set that takes another cue ball needs one: without it
/// std::runtime_error "Invalid cueball selection."; a ball set that does not plays its own
/// (its cue ball in use is reset to it).
DatosSalaJuego construirDatosSala(const LocalMatchSetup& setup);

/// The match-start record of `setup`: one team per side (the second only with exactly two
/// competitors), each with the side's user record; seed from `segundos` (time now, seconds).
NetDatInitPartidoClient construirInicioPartido(const LocalMatchSetup& setup, std::int64_t segundos);

/// Hands `setup` to `motor`: the room record, then (when that answers 0) the match-start
/// record. The first answer other than 0, or 0. The records' errors pass out.
std::int32_t entregarPartidoLocal(const LocalMatchSetup& setup, const MotorPartidoLocal& motor, std::int64_t segundos);
