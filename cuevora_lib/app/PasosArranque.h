// The start-up steps of the game programs that stand on their own: finding the installation
// folder, the online debug switch, removing outdated spoken nicknames, the error texts, and the
// note that a start-up failure report carries. Each failing step ends the program through
// fatalError with its own text and returns false, so that no later step runs when a reporter
// returns.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

/// The longest installation folder the start-up accepts, its terminating zero included.
inline constexpr std::size_t INSTALL_FOLDER_BUFFER = 1024;
/// The longest online debug value read, in bytes.
inline constexpr std::size_t DEBUG_ONLINE_BUFFER = 64;
/// The value of the online debug switch that turns it on (first little-endian 32-bit word).
inline constexpr std::uint32_t DEBUG_ONLINE_CODE = 0x5E20A4D8u;
/// Spoken-nickname files modified before this time (seconds since 1970-01-01 UTC) are removed.
inline constexpr std::int64_t OLDEST_KEPT_NICKNAME = 1577720155;

/// Reads "WorkDir" from the installation's settings (the running program's folder when the file
/// or the value is absent), makes it the process's current folder and the file layer's work
/// folder, and keeps it in `installFolder`. On failure: fatalError with "Cuevora is not correctly
/// installed.", "Error retrieving game path. Buffer too small.", "Error retrieving game path.
/// Registry value not found." (an empty value) or "Error setting working directory: %u" (errno),
/// and false.
bool establecerCarpetaInstalacion();

/// 1 when the installation's "debug_online" value begins with the debug code, else 0 (also for
/// a missing, unreadable or too long value).
std::int32_t leerDebugOnline();

/// Removes the ".ogg" files of `carpeta` modified before OLDEST_KEPT_NICKNAME. Files whose
/// status cannot be read are kept; a failed removal is ignored.
void borrarLocucionesAntiguas(const std::filesystem::path& carpeta);

/// Loads `errorTexts` from "..\lang\error" in the current language over English. On any error:
/// fatalError "Error loading error messages file." and false.
bool cargarTextosError();

/// Opens the program's log afresh for this run in the user's local folder (`carpetasUsuario`),
/// named after the program `argumento0` (its command line's first word): "cuevora.log",
/// "cuevora-online.log". The programs' diagnostics go there instead of the terminal. A log that
/// cannot be written leaves them on the standard error stream, and start-up goes on. The log
/// stays open to the process's end: the last objects still write to it as they go.
void abrirRegistroDelPrograma(const std::string& argumento0);

/// "online: 1\n", then "room: N\n" and "userClass: N\n" for a launched match.
std::string notaLanzamiento(bool hayLanzamiento, std::int32_t sala, std::int32_t tipoUsuario);

/// The report of an exception that ended start-up or the main thread: "Main thread exception: "
/// + its text + "\n" + `nota` + "\n\nStack:\n" + the scope trace.
std::string informeExcepcionPrincipal(const std::exception& error, const std::string& nota);
