// The programs of the installation by name. The game and its tools speak of each program by its
// product name ("Cuevora WB"); the file that the build installs for it is a lower-case name
// without blanks ("cuevora-wb"). This table is the one place where the two meet.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// One installed program: its product name and the file name the build gives it.
struct ProgramName {
    const char* name;
    const char* file;
};

/// The offline practice program.
inline constexpr const char* OFFLINE_PROGRAM = "Cuevora";
/// The online client.
inline constexpr const char* ONLINE_PROGRAM = "Cuevora Online";
/// The browser helper program that the online client runs for its pages.
inline constexpr const char* BROWSER_HELPER_PROGRAM = "Cuevora WB";
/// The updater.
inline constexpr const char* UPDATER_PROGRAM = "Cuevora Updater";
/// The local service.
inline constexpr const char* SERVICE_PROGRAM = "Cuevora_service";

/// Every program the build installs.
inline constexpr ProgramName PROGRAM_NAMES[] = {
    {OFFLINE_PROGRAM, "cuevora"},
    {ONLINE_PROGRAM, "cuevora-online"},
    {BROWSER_HELPER_PROGRAM, "cuevora-wb"},
    {UPDATER_PROGRAM, "cuevora-updater"},
    {SERVICE_PROGRAM, "cuevora-service"},
};

/// The installed file of the program named `name`; a name that is not in the table is taken
/// as a file name already (an installation's settings may name another file).
std::string programFile(std::string_view name);

}  // namespace platform
