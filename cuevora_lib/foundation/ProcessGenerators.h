// The process-wide generators: two over [0, 4294967295], one for the rule sets and the match
// engine (racking, re-spotting, order of play) and one for the computer opponents' choices, and
// the physics generator over [-1, 1], which every series of games re-seeds from the match-start
// record so that both clients of a match draw the same numbers. Each starts with engine seed 1
// and draw count 0; the rules' one travels with the rules' state. They take no locks: only the
// match thread draws from them.
#pragma once

#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RandomGeneratorUInt.h"

namespace utiles_random {

/// The rules' generator (one per process).
RandomGeneratorUInt& rulesGenerator();
/// The computer opponents' generator (one per process).
RandomGeneratorUInt& aiGenerator();
/// The physics generator (one per process).
RandomGeneratorPhysics& physicsGenerator();

}  // namespace utiles_random
