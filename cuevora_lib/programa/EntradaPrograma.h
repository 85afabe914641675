// The input side both game programs install: the parent input controller on the main window,
// its filter of the window's messages, the GUI's input state read from the renderer's window
// system, and the key injection into the GUI.
#pragma once

#include "app/ControladorPadre.h"

/// On the Model thread: makes the process's parent controller for the view's main window (each
/// child through `fabrica` first), records it in the process globals and installs its filter of
/// the main window's messages.
void crearControladorPadrePrograma(FabricaHijoControlador fabrica = {});
