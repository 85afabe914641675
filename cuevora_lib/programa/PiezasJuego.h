// What both game programs install before their start-up: the sound engine, the process's first
// step, and the parts the shell creates through the renderer, the sound and the content (the
// OpenGL main window with its message pump, the CEGUI window system, the game's sound
// controller, the catalogues).
#pragma once

#include "app/Arranque.h"

/// Starts the sound engine (first: the process's first step loads the button sounds through
/// it), runs the process's first step and returns the parts both programs share. Without an
/// engine the sound controller is left empty, so that the shell keeps its silent one. A program
/// adds its own parts and installs them with instalarPiezasPrograma.
PiezasPrograma prepararProgramaJuego();
