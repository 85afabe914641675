// The software-version check of the online client's start-up: the members site says which
// client versions it serves ("min" to "max") and below which one an update is compulsory
// ("minToUpdate"). A version outside the served range either marks that a newer version exists
// (`updateAvailable`, which the web interface offers) or, when the update is compulsory, sends
// the player to the members site and ends the program. No network, a server error, a wrong
// content type or a malformed reply start the game as if nothing was asked.
#pragma once

#include <string>

/// The path the served versions are asked for.
inline constexpr const char* SOFTWARE_VERSION_PATH = "/miniapps/getSoftwareVersion.php";

/// -1, 0 or 1 as version `a` is lower than, equal to or higher than `b`. Components split at
/// "." are compared pairwise; the first that differ decide by their leading digits, then by the
/// rest, each as shorter-is-lower texts; with all common components equal, more components are
/// higher.
int compararVersiones(const std::string& a, const std::string& b);

/// Asks the installation's members site and acts on the reply. Returns normally unless a
/// compulsory update ends the process (exit code 0, through terminarProceso).
void checkSoftwareVersion();
