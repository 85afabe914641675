// The game program's fatal-error reporter: shows the message in an error box and ends the
// process with exit code 1. A second fatal error while the first is being shown (another thread)
// returns at once, so that only one box appears.
#pragma once

/// Installs the reporter behind fatalError (foundation/FatalError.h).
void instalarInformeFatal();
