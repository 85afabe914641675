// The view's screen state machine: nine numbered states that follow the match manager's state
// from start-up through the welcome screen, the main or web menu, match loading, the match
// room, the pre-match display, play or replay and the result, to the end of the program.
//
//   state  role               signal -> state
//   0      start              1 -> 1
//   1      welcome            2 -> 2, 3 -> 3
//   2      main or web menu   3 -> 3
//   3      match loading      4 -> 4, 6 -> 6
//   4      match room         2 -> 2, 5 -> 5, 7 -> 7, 8 -> 8
//   5      pre-match          6 -> 6
//   6      play or replay     2 -> 2, 7 -> 7
//   7      result             2 -> 2, 4 -> 4
//   8      end                (final)
//
// The bodies read the match manager's state E and its model-loop flag (F: E > 0 with the model
// loop running), drive the GUI's screens through Vista::pantallas and draw through the
// renderer. Every action runs on the Graphics thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

class Escenario;
class StateMachineState;
class Vista;

/// Builds the machine for `vista` and returns state 0 (its entry action not yet run).
std::shared_ptr<StateMachineState> construirMaquinaPantallas(Vista& vista);

/// The loading picture (UTF-8 path) of a venue; empty without one.
using LectorImagenCarga = std::function<std::string(const Escenario* escenario)>;
/// Installs the reader of venues' loading pictures (the content's venue; empty until then).
void instalarLectorImagenCarga(LectorImagenCarga lector);
