// How the exit form ends the program. A confirmation asks the main loop to end in order (the
// loop ends, the Model thread is joined, what is pending is saved); a second confirmation while
// that close is pending ends the process after writing the settings files, so that a close held
// up by the network cannot trap the player. Nothing here runs inside a CEGUI handler's unwinding:
// the close is a posted quit message, taken by the main loop after the handler returns.
#pragma once

#include <functional>

struct SalidaPrograma {
    /// Asks the main loop to end (the platform layer's quit message).
    std::function<void()> solicitarCierre;
    /// Writes the settings files and ends the process with `codigo`.
    std::function<void(int codigo)> terminar;
};

/// The process-wide operations, set to the platform's; tests replace them.
SalidaPrograma& salidaPrograma();
