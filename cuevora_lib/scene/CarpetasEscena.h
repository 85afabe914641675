// Where a scene looks for the files its model names (textures, shader descriptions, surfaces):
// ordered folder lists, each folder usually followed by all folders below it. Only the file-name
// part of a name is looked up, so names that come from content or the server never reach
// outside the listed folders.
#pragma once

#include <string>
#include <vector>

/// The folder part of a scene description's path; "." when it has none.
std::string carpetaDeEscena(const std::string& ruta);

/// Appends `carpeta`, then every folder below it (each followed by its own sub-folders).
void anadirArbolCarpetas(const std::string& carpeta, std::vector<std::string>& lista);

/// The first of folder + "/" + the file-name part of `nombre` (its folders dropped, its
/// extension kept) that opens for reading, in list order; "./" + that name when the list is
/// empty; an empty text when none opens or the name has no file-name part.
std::string buscarArchivoEnCarpetas(const std::string& nombre, const std::vector<std::string>& carpetas);
