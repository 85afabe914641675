// The hand-tuned stroke formulas of the snooker computer opponent: how fast an object ball must
// leave to reach a pocket, the speed and tip offset of a drawn stroke over a distance, the
// variations of a chosen stroke that the refinement tries and the order of the trials. Pure
// functions of their inputs; they model the cloth by its two friction coefficients only (no
// cushions, no other balls).
#pragma once

#include <vector>

#include "foundation/Vector3d.h"
#include "physics/DatosApunteTiro.h"
#include "rules/ShotTrial.h"

/// The speed (m/s) an object ball needs to travel `distancia` metres on a cloth with sliding
/// friction `mus` and rolling friction `mur` (a 14 % margin included).
double objectBallSpeed(double distancia, double mus, double mur);

/// The stroke from `p` to `q` for a ball of radius `r` struck at tip ratio `b` (vertical offset
/// over radius; only its size counts) on sliding friction `mus`: speed and tip offsets (x 0,
/// y = -|b| r) filled, every other field zero.
DatosApunteTiro drawStrokeForDistance(const Vector3d& p, const Vector3d& q, double r, double b, double mus);

/// The variations of the base stroke `base` for a cue ball of radius `r` that the refinement
/// tries (at most 100): with `draw`, first the tip raised in steps of 0.05 r up to 0.4 r, then
/// faster strokes struck at 0.4 r; without it, faster strokes with the base tip, then faster
/// strokes with full draw (-0.4 r). Speeds rise by 0.15 m/s.
std::vector<ShotVariation> makeVariations(double r, bool draw, const DatosApunteTiro& base);

/// The order key of a trial, higher first: 1000 - 100 x speed (m/s) + score.
double trialKey(const ShotTrial& trial);
