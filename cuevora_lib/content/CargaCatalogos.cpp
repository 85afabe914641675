/*
 * Fills the content catalogues from disk. ejecutarGruposCatalogos starts one thread per table
 * entry, and most loaders hand an extension, a folder and a maker to cargarCatalogo, which lists
 * the files and lets cargarArchivos build, insert and count the elements. The catalogue set has no
 * lock, so each loader of a group must write only its own list, and a loader that reads another
 * list belongs in the later group. The installed venue maker is shared too, behind its own mutex.
 */
#include "content/CargaCatalogos.h"

#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "content/CatalogoReglas.h"
#include "content/Escenario.h"
#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/ExceptionElemNoCryptedExists.h"
#include "foundation/FatalError.h"
#include "foundation/FileHelpers.h"
#include "foundation/TextUtils.h"
#include "physics/CommercialBrand.h"
#include "physics/CueBall.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "platform/Paths.h"
#include "players/Jugador.h"
#include "players/ListaJugadores.h"

namespace {

std::mutex cerrojoFabricaEscenario;
// Empty until a maker is installed; fabricaEscenarioActual turns the empty state into
// escenarioBasico.
FabricaEscenario fabricaEscenario;

// The venue, unless a test installed another maker.
std::unique_ptr<ElementoJuego> escenarioBasico(const std::string& ruta) {
    return std::make_unique<Escenario>(utf8ToWide(ruta));
}

// Copies the maker out, so the lock is free again before the first venue is built and a load under
// way keeps the maker it began with.
FabricaEscenario fabricaEscenarioActual() {
    std::lock_guard<std::mutex> guard(cerrojoFabricaEscenario);
    return fabricaEscenario ? fabricaEscenario : FabricaEscenario(escenarioBasico);
}

// The common loader: every plain file, then every twin, each built, inserted and counted in one
// guarded step. Answers false when a fatal report was made (the program is ending).
template <class T>
bool cargarArchivos(const std::vector<std::string>& archivos, ListaCatalogo<T>& lista, std::size_t& cuenta,
                    const std::function<std::unique_ptr<T>(const std::string&)>& crear) {
    for (const std::string& ruta : archivos) {
        try {
            // The maker runs before insertarOrdenado is entered, so a file that throws leaves the
            // list untouched, and the count rises only after the insertion. With three files, one
            // of them a skipped twin, the count grows by 2.
            insertarOrdenado(lista, crear(ruta));
            ++cuenta;
        } catch (const ExceptionElemNoCryptedExists&) {
            // The plain file beside this twin is in the list and loads on its own.
        } catch (const std::exception& error) {
            // The whole path is searched, so "_dev" in a folder name exempts the files below it as
            // well. A skipped file is not counted: a folder where nothing else loads still counts
            // as empty.
            if (ruta.find("_dev") != std::string::npos) continue;
            fatalError("Error adding item %s: %s", ruta.c_str(), error.what());
            return false;
        }
    }
    // True even when nothing was loaded; judging an empty catalogue is left to the caller.
    return true;
}

// `cuenta` starts at the number of elements the caller has already inserted, and a null
// `textoVacio` lets the catalogue stay empty. The early return keeps the empty-catalogue text from
// following an error that was already reported.
template <class T>
void cargarCatalogo(const std::string& extension, const std::wstring& carpeta, ListaCatalogo<T>& lista,
                    const char* textoVacio, const std::function<std::unique_ptr<T>(const std::string&)>& crear,
                    std::size_t cuenta = 0) {
    std::vector<std::string> archivos;
    listCatalogueFiles(wideToUtf8(carpeta), extension, archivos);
    if (!cargarArchivos(archivos, lista, cuenta, crear)) return;
    if (cuenta == 0 && textoVacio) fatalError("%s", textoVacio);
}

std::filesystem::path nativa(const std::wstring& ruta) { return platform::resolvePath(ruta); }

// Copies backup number `n` of the profile over it; false when there is no such backup.
bool restaurarCopia(const std::wstring& perfil, unsigned n) {
    std::error_code error;
    const std::filesystem::path copia = nativa(perfil + L"." + std::to_wstring(n));
    // The error_code overloads keep a disk failure from throwing. A copy that fails also gives
    // false and so ends the caller's search, just as a missing backup does.
    if (!std::filesystem::is_regular_file(copia, error)) return false;
    // Overwriting is needed from the second backup on, because the previous one, which did not
    // load, still lies under the profile's name.
    return std::filesystem::copy_file(copia, nativa(perfil), std::filesystem::copy_options::overwrite_existing,
                                      error);
}

// One profile into the player list; throws what the profile or the list throws.
void agregarPerfil(const std::wstring& ruta, CatalogosContenido& catalogos) {
    // The profile is read against the butt and shaft lists, so both must be complete by now.
    ListaJugadores::agregar(catalogos.jugadores, Jugador::cargarPerfil(ruta, catalogos.porras, catalogos.flechas));
}

}  // namespace

void instalarFabricaEscenario(FabricaEscenario fabrica) {
    std::lock_guard<std::mutex> guard(cerrojoFabricaEscenario);
    fabricaEscenario = std::move(fabrica);
}

// The suffix follows the extension: "one.ply" becomes "one.ply.failed", which no longer ends in
// the profile extension.
std::wstring rutaPerfilApartado(const std::wstring& perfil) { return perfil + L".failed"; }

// With "mes" the first call collects the "mes" files and the second the "mesx" files.
void listCatalogueFiles(const std::string& carpeta, const std::string& extension, std::vector<std::string>& salida) {
    listFolder(extension, false, true, {}, salida, carpeta);
    listFolder(extension + "x", false, true, {}, salida, carpeta);
}

void listCatalogueFilesW(const std::wstring& carpeta, const std::string& extension, std::vector<std::wstring>& salida) {
    listFolderW(utf8ToWide(extension), false, true, {}, salida, carpeta);
    listFolderW(utf8ToWide(extension + "x"), false, true, {}, salida, carpeta);
}

void loadLocationCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    cargarCatalogo<ElementoJuego>(extension, carpeta, catalogos.escenarios, "No locations were found.",
                                  fabricaEscenarioActual());
}

void loadShaftCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    // Every light of a shaft's scene reaches all of its objects: set before the shaft is read.
    cargarCatalogo<Flecha>(extension, carpeta, catalogos.flechas, "No shafts were found.",
                           [](const std::string& ruta) { return std::make_unique<Flecha>(ruta, true); });
}

void loadButtCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    cargarCatalogo<Porra>(extension, carpeta, catalogos.porras, "No cues were found.",
                          [](const std::string& ruta) { return std::make_unique<Porra>(ruta, true); });
}

void loadTableCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    cargarCatalogo<Mesa>(extension, carpeta, catalogos.mesas, "No tables were found.",
                         [](const std::string& ruta) { return std::make_unique<Mesa>(ruta); });
}

void loadBallsetCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    cargarCatalogo<RackBolas>(extension, carpeta, catalogos.juegosBolas, "No ballsets were found.",
                              [](const std::string& ruta) { return std::make_unique<RackBolas>(ruta); });
}

void loadClothCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    cargarCatalogo<Tapete>(extension, carpeta, catalogos.tapetes, "No cloths were found.", [](const std::string& ruta) {
        auto tapete = std::make_unique<Tapete>(utf8ToWide(ruta));
        // Loading inside the maker means that a cloth which throws here is reported with its path
        // and stays out of the list. It also has to be complete before insertion, when its place
        // in the order is chosen.
        tapete->cargar();
        tapete->aplicarUso();
        return tapete;
    });
}

// Goes straight to cargarArchivos, without a text for the empty case, so an installation without
// brands is accepted. The answer can be ignored because nothing follows the call.
void loadBrandCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    std::vector<std::wstring> anchas;
    listCatalogueFilesW(carpeta, extension, anchas);
    std::vector<std::string> archivos;
    archivos.reserve(anchas.size());
    for (const std::wstring& ruta : anchas) archivos.push_back(wideToUtf8(ruta));
    std::size_t cuenta = 0;
    cargarArchivos<CommercialBrand>(archivos, catalogos.marcas, cuenta, [](const std::string& ruta) {
        return std::make_unique<CommercialBrand>(ruta);
    });
}

void loadCueBallCatalogue(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    // The ball sets that share their own cue ball offer it first (a copy that still names its
    // set as owner; the set lives in its catalogue for the whole run).
    std::size_t cuenta = 0;
    // Borrowed pointers into the ball-set list, which must be finished before this loader starts;
    // reading it while its own loader still inserts would be a data race.
    std::vector<const RackBolas*> compartidas;
    for (const auto& juego : catalogos.juegosBolas)
        if (juego->shareCueBall) compartidas.push_back(juego.get());
    for (const RackBolas* juego : compartidas) {
        insertarOrdenado(catalogos.juegosBolaBlanca, std::make_unique<CueBall>(juego->ownCueBall));
        ++cuenta;
    }
    // Passing the count on makes the shared cue balls count as content: with two of them and no
    // files it starts at 2, and the empty text is not raised.
    cargarCatalogo<CueBall>(extension, carpeta, catalogos.juegosBolaBlanca, "No cue balls were found.",
                            [](const std::string& ruta) { return std::make_unique<CueBall>(ruta); }, cuenta);
}

// Unlike the other loaders, a profile that fails is not fatal here: the loop goes on with the next
// one. Only the plain extension is listed, without the "x" twins.
void loadPlayerList(const std::string& extension, const std::wstring& carpeta, CatalogosContenido& catalogos) {
    if (carpeta.empty()) return;
    std::vector<std::wstring> archivos;
    listFolderW(utf8ToWide(extension), false, true, {}, archivos, carpeta);
    for (const std::wstring& ruta : archivos) {
        try {
            agregarPerfil(ruta, catalogos);
            // Success leaves the iteration here, so the code below the handlers is reached only
            // after a failure.
            continue;
        } catch (const ExceptionElemNoCryptedExists&) {
            continue;
        } catch (const std::exception&) {
            // Restored from the backups below.
        }
        // The broken profile is set aside once, so that a failed restore loses nothing.
        std::error_code error;
        const std::filesystem::path apartado = nativa(rutaPerfilApartado(ruta));
        std::filesystem::rename(nativa(ruta), apartado, error);
        // The broken profile is still in its place, and a restore would overwrite it, so no backup
        // is tried.
        if (error) continue;
        bool cargado = false;
        // Backups are tried from 1 upwards until one loads or a number is missing: with ".1", ".2"
        // and ".4" present, ".4" is not reached. They are copied, not moved, so they remain for a
        // later run.
        for (unsigned n = 1; !cargado && restaurarCopia(ruta, n); ++n) {
            try {
                agregarPerfil(ruta, catalogos);
                cargado = true;
            } catch (const std::exception&) {
            }
        }
        // Replaces whatever backup copy was tried last with the original profile. After a
        // successful restore the ".failed" file stays beside the profile instead.
        if (!cargado) std::filesystem::rename(apartado, nativa(ruta), error);
    }
}

// Row order within a group sets only the order of starting and joining, since the threads overlap.
// The rules row has no extension or folder because its loader ignores both.
std::vector<EntradaCatalogo> tablaCatalogos(const std::wstring& carpetaPerfiles) {
    return {
        {1, "esc", L"..\\data\\locations", loadLocationCatalogue},
        {1, "fl", L"..\\data\\cues\\shafts", loadShaftCatalogue},
        {1, "but", L"..\\data\\cues\\butts", loadButtCatalogue},
        {1, "mes", L"..\\data\\tables", loadTableCatalogue},
        {1, "bst", L"..\\data\\ballsets", loadBallsetCatalogue},
        {1, "clt", L"..\\data\\cloths", loadClothCatalogue},
        {1, "json", L"..\\data\\brands", loadBrandCatalogue},
        {1, "", L"", loadRulesCatalogue},
        {2, "ply", carpetaPerfiles, loadPlayerList},
        {2, "cba", L"..\\data\\ballsets", loadCueBallCatalogue},
    };
}

void ejecutarGruposCatalogos(const std::vector<EntradaCatalogo>& entradas, CatalogosContenido& catalogos) {
    for (int grupo : {1, 2}) {
        std::vector<std::thread> hilos;
        for (const EntradaCatalogo& entrada : entradas) {
            // An entry whose group is neither 1 nor 2 is never run.
            if (entrada.grupo != grupo) continue;
            // The thread holds references to the entry and the set, so both must outlive it; the
            // joins below make sure of that before this function returns.
            hilos.emplace_back([&entrada, &catalogos] {
                // An exception that left a thread's function would call std::terminate, hence the
                // catch-all as well.
                try {
                    entrada.cargador(entrada.extension, entrada.carpeta, catalogos);
                } catch (const std::exception& error) {
                    fatalError("Error loading catalogue %s: %s", wideToUtf8(entrada.carpeta).c_str(), error.what());
                } catch (...) {
                    fatalError("Error loading catalogue %s", wideToUtf8(entrada.carpeta).c_str());
                }
            });
        }
        // Joining the whole group before the next pass is what lets group 2 read the finished
        // lists without locks.
        for (std::thread& hilo : hilos) hilo.join();
    }
}

void loadCatalogues(const std::wstring& carpetaPerfiles, CatalogosContenido& catalogos) {
    ejecutarGruposCatalogos(tablaCatalogos(carpetaPerfiles), catalogos);
}

namespace {

// The pointers do not own: each is good only while its element stays in the list.
template <class T>
std::vector<T*> punteros(const ListaCatalogo<T>& lista) {
    std::vector<T*> salida;
    salida.reserve(lista.size());
    for (const auto& elemento : lista) salida.push_back(elemento.get());
    return salida;
}

}  // namespace

// Takes a snapshot, so call it once loading has returned; elements added later would not appear.
// Players and brands are not handed over.
CatalogosReplay catalogosParaReplays(CatalogosContenido& catalogos) {
    CatalogosReplay replays;
    replays.flechas = punteros(catalogos.flechas);
    replays.porras = punteros(catalogos.porras);
    replays.escenarios = punteros(catalogos.escenarios);
    replays.mesas = punteros(catalogos.mesas);
    replays.tapetes = punteros(catalogos.tapetes);
    replays.juegosBolas = punteros(catalogos.juegosBolas);
    replays.cueBalls = punteros(catalogos.juegosBolaBlanca);
    replays.reglas = punteros(catalogos.reglas);
    return replays;
}
