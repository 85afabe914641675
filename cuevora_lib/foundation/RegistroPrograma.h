// The program's log: diagnostics that no player needs to see while playing but that tell a
// developer or an operator afterwards what happened (start-up steps, backups made, optional
// resources that did not load, network trouble that was retried). A game program opens its log
// in the user's local folder at start-up; until then, and in programs and tests that never open
// one, each line goes to the standard error stream. Lines come from any thread: one lock keeps
// them whole and in order.
#pragma once

#include <filesystem>
#include <string>

/// Makes `ruta` the log, emptied, closing any log open before; false (lines then go to the
/// standard error stream) when it cannot be written.
bool abrirRegistroPrograma(const std::filesystem::path& ruta);
/// Closes the log; later lines go to the standard error stream again.
void cerrarRegistroPrograma();
/// The open log's path; empty while none is open.
std::filesystem::path rutaRegistroPrograma();
/// Writes `linea` and a line end to the log (to the standard error stream while none is open),
/// at once: a crash right after still leaves it in the file.
void anotarDiagnostico(const std::string& linea);
