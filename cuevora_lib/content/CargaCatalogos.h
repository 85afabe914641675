// Loading the content catalogues at start-up. Every element file of the installation is read
// into its catalogue on loader threads, one thread per catalogue, in two groups: venues, shafts,
// butts, tables, ball sets, cloths, brands and the rule sets first; then, once all of those have
// ended, the player profiles (which refer to butts and shafts) and the cue-ball sets (which take
// the ball sets' own cue balls).
//
// A file that fails to load ends the program through fatalError ("Error adding item <path>:
// <error>"), unless its path holds "_dev" (development content, skipped) or it is an
// enciphered twin lying beside its plain file (the plain file is loaded instead). A catalogue
// that must not be empty ends the program with its own text. Player profiles that fail are
// restored from their numbered backups, or left out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/CatalogosContenido.h"
#include "match/CatalogosReplay.h"

/// One catalogue loader: the extension (without the dot) and folder of its entry, and the set
/// whose list it fills.
using CargadorCatalogo = std::function<void(const std::string& extension, const std::wstring& carpeta,
                                            CatalogosContenido& catalogos)>;

/// One entry of the catalogue table.
struct EntradaCatalogo {
    int grupo = 1;               ///< 1 or 2: group 2 starts once every loader of group 1 has ended
    std::string extension;       ///< file extension, without the dot
    std::wstring carpeta;        ///< folder, relative to the work folder
    CargadorCatalogo cargador;   ///< the loader
};

/// The ten entries in table order: eight of group 1 (venues, shafts, butts, tables, ball sets,
/// cloths, brands, rule sets), then players from `carpetaPerfiles` and the cue-ball sets.
std::vector<EntradaCatalogo> tablaCatalogos(const std::wstring& carpetaPerfiles);

/// Runs group 1 (one thread per entry, started and then joined in table order) and then group 2
/// the same way. An exception that escapes a loader is reported through fatalError.
void ejecutarGruposCatalogos(const std::vector<EntradaCatalogo>& entradas, CatalogosContenido& catalogos);

/// Loads every catalogue of the installation into `catalogos`, the user's profiles from
/// `carpetaPerfiles` (none when empty). Returns when every catalogue is complete.
void loadCatalogues(const std::wstring& carpetaPerfiles, CatalogosContenido& catalogos = elementCatalogue());

/// The lists replay files are read against, over the loaded catalogues (same elements, same
/// order); valid while the catalogues are not reloaded.
CatalogosReplay catalogosParaReplays(CatalogosContenido& catalogos);

/// Appends every file of `carpeta` and its subfolders with the extension (compared in lower
/// case), then those with the extension + "x" (the enciphered twins); UTF-8 paths.
void listCatalogueFiles(const std::string& carpeta, const std::string& extension, std::vector<std::string>& salida);
/// The same with wide paths.
void listCatalogueFilesW(const std::wstring& carpeta, const std::string& extension, std::vector<std::wstring>& salida);

// The loaders of the table, each filling its list of `catalogos`.
void loadLocationCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadShaftCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadButtCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadTableCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadBallsetCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadClothCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadBrandCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadCueBallCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);
void loadPlayerList(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos);

/// Makes a venue from its file (UTF-8 game path); throws what the venue's loader throws.
using FabricaEscenario = std::function<std::unique_ptr<ElementoJuego>(const std::string& ruta)>;
/// Installs another venue maker; an empty one puts back the venue (Escenario).
void instalarFabricaEscenario(FabricaEscenario fabrica);

/// Name under which a profile that fails to load is set aside while its backups are tried:
/// the profile's path + ".failed". It is put back when no backup loads.
std::wstring rutaPerfilApartado(const std::wstring& perfil);
