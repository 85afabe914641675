// The room's finer-physics setting, kept for the whole process: the match manager sets it when
// it loads a room; every simulator reads it at each step (soft cushion and jaw contacts, rail
// tops skipped below the cushions, the angle rule of pressed cushions) and the match manager
// builds its simulators with the finer time step while it is on.
//
// Beside it, the two values of the ball-ball response that the offline program's command line
// may change (the online client never does, so its response keeps 0.95 for both): the
// restitution of the normal exchange and the multiplier of the tangential term that drives the
// throw.
#pragma once

/// Whether the finer physics is on (off until a room turns it on).
bool betaPhysics();

/// Turns the finer physics on or off for every simulation that starts a step after the call.
void setBetaPhysics(bool activo);

/// The value both response values start with.
inline constexpr double RESPUESTA_BOLAS_INICIAL = 0.95;

/// Restitution of the normal exchange between two balls (0.95 at start).
double ballCfRestitution();
/// Sets it for every contact resolved after the call.
void setBallCfRestitution(double valor);

/// Multiplier of the tangential speed that the ball-ball friction law reads (0.95 at start).
double cutThrowMult();
/// Sets it for every contact resolved after the call.
void setCutThrowMult(double valor);
