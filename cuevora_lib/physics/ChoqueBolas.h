// The meeting of two balls: when two balls moving in straight lines touch (the time of
// impact of two spheres), and the response to a contact, an impulse model with a normal
// restitution of 0.95 (physics/BetaPhysics.h), ball-ball friction that throws the struck ball off
// the line of centres and hands spin across, and the damping of racked clusters. Used by the shot simulator's
// contact loop, the event-driven stepper and the computer opponent's stroke search.
//
// Pure functions on ball records; they allocate nothing and are safe on any thread.
#pragma once

#include "foundation/Vector3d.h"

class Bola;

/// Whether balls A and B, moving with their present velocities, will touch, and then in
/// `t` the time until they do (seconds): the smaller root that is not negative of
/// |dp + dv t| = rA + rB, dp and dv being A's position and velocity minus B's. Equal
/// velocities never touch; balls that already overlap get the positive root.
bool tiempoImpacto(const Bola& a, const Bola& b, double& t);

/// The response to the contact of A and B with the masses `mA` and `mB` (an effective mass
/// stands in for a racked cluster): the faster ball is taken as the striker, both velocities
/// and spins change (`congelado` selects the striker's frozen friction law), and two balls
/// left nearly still are stopped and set onto the cloth. `anguloDesvio` (optional) receives
/// the throw angle of the struck ball, radians. Always true.
bool resolverChoqueMultiple(Bola& a, Bola& b, double mA, double mB, bool congelado, double* anguloDesvio);

/// The impact itself, A being the faster ball: the normal speeds along the line of centres
/// with restitution, and friction against the real slip of A's contact point over B's
/// (velocities plus both spins' surface speeds) until it stops or the contact ends; gives the
/// spin increment `q` that the caller shares out (rad/s, table frame) and the throw angle
/// (radians, not-a-number when a horizontal velocity vanishes).
void calcularImpactoBolas(Bola& a, Bola& b, double mA, double mB, bool congelado, Vector3d& q, double& anguloDesvio);
