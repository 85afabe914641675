// The choices of a local match as the set-up screen collects them: table with cloth, rules with
// the match options, ball set with cue ball, venue, and the player (human or computer) of each
// side. A plain record; the elements belong to the content catalogues.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "players/MatchTimeoutCfg.h"

class CueBall;
class ElementoJuego;
class Jugador;
class Mesa;
class RackBolas;
class ReglasBillar;
class Tapete;

/// The table and its cloth.
struct TableChoice {
    Mesa* table = nullptr;
    Tapete* cloth = nullptr;
    float clothUse = 0.2f;    ///< the cloth's wear, 0 (new) to 1
    std::string clothColour;  ///< name of the chosen cloth colour
};

/// The rule set and the match settings.
struct MatchRulesCfg {
    ReglasBillar* ruleSet = nullptr;
    std::int32_t breakPolicy = 0;
    std::int32_t startBreakPolicy = 0;
    std::int32_t handicap = 0;
    std::int32_t rulesHandicap = 0;
    std::int32_t sets = 1;
    std::int32_t games = 2;
    MatchTimeoutCfg timer;  ///< off, 30 s, no extension, 30 s per extension
    /// One value per option descriptor of the rule set, in its order: BOOL in the low byte, INT
    /// whole, FLOAT as the float's bits.
    std::vector<std::int32_t> optionValues;
};

/// The ball set and its cue ball.
struct BallsetChoice {
    RackBolas* ballSet = nullptr;
    CueBall* cueBall = nullptr;
    float dirtiness = 0.05f;  ///< 0 clean to 1
};

struct LocalMatchSetup {
    TableChoice table;
    MatchRulesCfg rules;
    BallsetChoice ballset;
    ElementoJuego* venue = nullptr;              ///< a venue of the venues catalogue
    std::array<Jugador*, 2> players{};           ///< side 1 and side 2, each may be null
    std::array<bool, 2> ai{false, false};        ///< the side is a computer player
};
