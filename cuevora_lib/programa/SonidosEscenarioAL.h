// The venue's sound seam over the process-wide sound engine (OpenAL): both game programs install
// it at start-up when the engine started.
#pragma once

/// Installs the venue's sounds over soundSystem() (instalarSonidosEscenario).
void instalarSonidosEscenarioAL();
