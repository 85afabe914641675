// The offline program's start-up: the game programs' steps (app/Arranque.h) in the offline
// order, with its own command line (three physics options, no online ones), no software-version
// check and no online debug switch; then runGame.
#pragma once

#include <string>
#include <vector>

#include "app/Arranque.h"

/// Every start-up step in order, then runGame, whose result it returns; 1 when a step failed and
/// its fatal reporter returned. `argumentos` is the command line, the program's name first;
/// `observador` hears the name of each step just before it runs.
int arranqueOffline(const std::vector<std::string>& argumentos, const ObservadorArranque& observador = {});
