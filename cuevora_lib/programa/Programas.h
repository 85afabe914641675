// The two game programs put together: everything each program's entry installs before it hands
// over to its start-up. The entries and the tests that go through a whole program use the same
// assembly.
#pragma once

#include "app/Arranque.h"

/// The offline program's parts, not yet installed: those of both programs
/// (prepararProgramaJuego), its own screens (the main menu and the player management), its match
/// manager (a JuegoBillarOffline that asks the chosen venue for its sponsor counts), its Model
/// thread's local loop and the spectator child of its parent input controller.
PiezasPrograma piezasProgramaOffline();

/// The online client's parts, not yet installed: those of both programs and its own screens
/// (the room's chat).
PiezasPrograma piezasProgramaEnLinea();
