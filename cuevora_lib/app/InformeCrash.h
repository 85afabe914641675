// The game programs' crash reports. A fault that no code catches is written down by the crash
// handler of the platform layer: the report with the call stack and the modules, the machine
// description ("systemInfo.txt", the text of the fatal-error box) and copies of the two
// settings files, in a folder of its own under the player's local application data. The next
// start sends every report it finds as an error report and removes those the site took. The
// player's profile (its path is noted at the crash) goes with a report only when the player
// agrees to it at that moment.
#pragma once

#include <cstddef>
#include <filesystem>

/// Where crash reports wait to be sent: the local application-data folder + "Cuevora/crashes".
std::filesystem::path carpetaInformesCrash();

/// Installs the crash handler; reports are titled "Cuevora 1.10.4_online" for the online client
/// ("Cuevora 1.10.4" for the offline program). False when it cannot be installed.
bool setUpCrashReporter(bool online);

/// Writes the attachments of a crash into `carpeta`: "systemInfo.txt" and copies of
/// "general.ini" and "gfx.ini". Async-signal-safe; the crash handler calls it.
void writeCrashInfo(const char* carpeta);

/// Sends the reports that earlier crashes left, oldest first; a report the site took is
/// removed, one that fails stays for the next start. Asks once, when a report names the player's
/// profile, whether the profile may go with it. Returns how many were sent.
std::size_t enviarInformesCrash();
