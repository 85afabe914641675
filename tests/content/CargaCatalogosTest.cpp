// The content catalogues: which files of a catalogue folder load (plain files and lone twins,
// subfolders, any case of the extension), what a failing file does ("_dev" skipped, otherwise
// the fatal report with its path and error), the catalogues that must not be empty, the kinds'
// extra steps (speciality "play", the shafts' and butts' lights-everywhere scenes, cloths with
// their use applied, the ball sets' shared cue balls), the two loader groups, player profiles
// restored from their backups, and the shipped content loading whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "content/CargaCatalogos.h"
#include "content/RegistroFatal.h"
#include "foundation/EscenaGrafica.h"
#include "foundation/TextUtils.h"
#include "physics/CommercialBrand.h"
#include "physics/CueBall.h"
#include "physics/Flecha.h"
#include "physics/Mesa.h"
#include "physics/Porra.h"
#include "physics/RackBolas.h"
#include "physics/Tapete.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"
#include "support/GemeloCifrado.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using cuevora::test::cifrarGemelo;
using cuevora::test::sourceDir;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

// Builds the smallest brand that loads: description and specs must both be there, as a file
// lacking either ends in the fatal report. The arguments go in unescaped, so a quote or backslash
// in them would break the JSON.
std::string marca(const std::string& nombre, const std::string& id) {
    return R"({"name": ")" + nombre + R"(", "description": {"en": "d"}, "specs": {"en": "s"}, "id": ")" + id + "\"}";
}

// Makes the parent folders first, so callers can name nested paths directly. Binary mode keeps the
// bytes exactly as given, which the encrypted twins need and the byte-for-byte profile comparisons
// rely on. Returns the path so that a test can keep it for later checks.
fs::path escribir(const fs::path& ruta, const std::string& texto) {
    fs::create_directories(ruta.parent_path());
    std::FILE* f = std::fopen(ruta.c_str(), "wb");
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    return ruta;
}

std::wstring ancha(const fs::path& p) { return utf8ToWide(p.string()); }

// Keeps the list's own order, so comparing the result with a literal vector checks the sorting as
// well as the contents.
template <class T>
std::vector<std::string> identificadores(const ListaCatalogo<T>& lista) {
    std::vector<std::string> r;
    for (const auto& e : lista) r.push_back(e->getIdentificador());
    return r;
}

// A shipped file copied to `destino` with its text changed by `cambiar`.
fs::path copiar(const std::string& origen, const fs::path& destino,
                const std::function<std::string(std::string)>& cambiar = {}) {
    std::string texto = cuevora::test::readFile(sourceDir() / "data" / origen);
    // A default-constructed std::function tests false, so a call without `cambiar` copies the
    // shipped text unchanged.
    if (cambiar) texto = cambiar(texto);
    return escribir(destino, texto);
}

// Removes the first occurrence only, and returns the text as it was when `linea` is absent. To
// leave valid JSON, `linea` has to include the comma that follows the key.
std::string sinClave(std::string texto, const std::string& linea) {
    const auto p = texto.find(linea);
    if (p != std::string::npos) texto.erase(p, linea.size());
    return texto;
}

// Like sinClave, changes the first match only and does nothing without one, so `de` must match the
// shipped file's spacing exactly.
std::string reemplazar(std::string texto, const std::string& de, const std::string& a) {
    const auto p = texto.find(de);
    if (p != std::string::npos) texto.replace(p, de.size(), a);
    return texto;
}

TEST(Catalogos, PlainFilesTwinsSubfoldersAndExtensionCase) {
    RegistroFatal fatales;
    TempDir dir;
    CatalogosContenido c;
    // The same stem in both forms with different ids, so the result shows which was read: "P" is
    // expected and "T" is not.
    escribir(dir.path() / "ambos.json", marca("Plain", "P"));
    escribir(dir.path() / "ambos.jsonx", cifrarGemelo(marca("Twin", "T")));
    escribir(dir.path() / "solo.jsonx", cifrarGemelo(marca("Hidden", "H")));
    // Two folders down and in upper case, to cover the recursion and the case-blind extension
    // match with one file.
    escribir(dir.path() / "sub" / "hondo" / "MAYUS.JSON", marca("Deep", "D"));
    escribir(dir.path() / "otro.txt", marca("Other", "O"));
    loadBrandCatalogue("json", ancha(dir.path()), c);
    EXPECT_TRUE(fatales.mensajes().empty());
    // Three elements from five files: the twin beside its plain file and the .txt are left out.
    // The order is the catalogue's, not that in which the files were written.
    EXPECT_EQ(identificadores(c.marcas), (std::vector<std::string>{"D", "H", "P"}));

    // The listing still contains both forms of "ambos": ambos.json, MAYUS.JSON, ambos.jsonx and
    // solo.jsonx make four. Passing over a twin is therefore done while loading, not while
    // listing.
    std::vector<std::string> archivos;
    listCatalogueFiles(dir.path().string(), "json", archivos);
    ASSERT_EQ(archivos.size(), 4u);  // the plain files first, then the twins
    EXPECT_EQ(fs::path(archivos[0]).extension(), ".json");
    EXPECT_EQ(fs::path(archivos[2]).extension(), ".jsonx");
}

// Every row of the element failure table reaches the fatal report with the file's path and the
// error's own text; only "_dev" files and twins beside their plain file are passed over.
TEST(Catalogos, FailingFilesEndWithTheirPathAndError) {
    // Both required nodes, shared by the rows that test something else, so that each of those
    // fails for its own reason only.
    const std::string claves = R"("description": {"en": "d"}, "specs": {"en": "s"})";
    // One file and its expected outcome. An "@" in `error` stands for the file's path, which is
    // known only once the temporary folder exists.
    struct Caso {
        const char* archivo;
        std::string contenido;
        bool cifrado;
        std::string error;  // after "<path>: "; "" for a silent skip
    };
    // The same broken text gives different errors as a plain file and as a twin, hence the first
    // two rows. The length rows show a name of 257 characters, a type of 17 and a version of 17
    // being refused. The last two show that "_dev" counts both as a folder and within a file name.
    const std::vector<Caso> casos = {
        {"roto.json", "{not json", false, "Error loading entity file: @"},
        {"roto.jsonx", "{not json", true, "Error parsing file @"},
        {"sin.json", R"({"specs": {"en": "s"}})", false, "No such node (description)"},
        {"sin2.json", R"({"description": {"en": "s"}})", false, "No such node (specs)"},
        {"largo.json", "{" + claves + R"(, "name": ")" + std::string(257, 'n') + "\"}", false,
         "Unsupported name for element @"},
        {"tipo.json", "{" + claves + R"(, "type": [")" + std::string(17, 't') + "\"]}", false,
         "Unsupported game type for element @"},
        {"version.json", "{" + claves + R"(, "version": ")" + std::string(17, '1') + "\"}", false,
         "Unsupported version for element @"},
        {"_dev/roto.json", "{not json", false, ""},
        {"roto_dev.json", "{not json", false, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.archivo);
        RegistroFatal fatales;
        // A fresh folder for each row, so that one row's bad file is not loaded again by the next.
        TempDir dir;
        CatalogosContenido c;
        const fs::path ruta = escribir(dir.path() / caso.archivo, caso.cifrado ? cifrarGemelo(caso.contenido) : caso.contenido);
        loadBrandCatalogue("json", ancha(dir.path()), c);
        const std::string texto = ruta.string();
        std::string esperado = caso.error;
        // Only the first "@" is replaced. For roto.jsonx in /tmp/x the full report becomes "Error
        // adding item /tmp/x/roto.jsonx: Error parsing file /tmp/x/roto.jsonx", with the path in
        // it twice; the "No such node" rows have no "@" and stay as they are.
        if (const auto p = esperado.find('@'); p != std::string::npos) esperado.replace(p, 1, texto);
        if (caso.error.empty()) {
            EXPECT_TRUE(fatales.mensajes().empty());
        } else {
            EXPECT_EQ(fatales.mensajes(), std::vector<std::string>{"Error adding item " + texto + ": " + esperado});
        }
        // Holds for reported and silently skipped files alike: neither leaves a partly loaded
        // element in the catalogue.
        EXPECT_TRUE(c.marcas.empty());
    }
}

TEST(Catalogos, CataloguesThatMustNotBeEmpty) {
    // The loaders share one signature, which lets a plain function pointer hold each of them.
    struct Caso {
        void (*cargador)(const std::string&, const std::wstring&, CatalogosContenido&);
        const char* extension;
        const char* texto;  // null: an empty catalogue is fine
    };
    const std::vector<Caso> casos = {
        {loadLocationCatalogue, "esc", "No locations were found."},
        {loadShaftCatalogue, "fl", "No shafts were found."},
        {loadButtCatalogue, "but", "No cues were found."},
        {loadTableCatalogue, "mes", "No tables were found."},
        {loadBallsetCatalogue, "bst", "No ballsets were found."},
        {loadClothCatalogue, "clt", "No cloths were found."},
        {loadCueBallCatalogue, "cba", "No cue balls were found."},
        {loadBrandCatalogue, "json", nullptr},
        {loadPlayerList, "ply", nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.extension);
        RegistroFatal fatales;
        TempDir dir;
        // New for every loader. The cue-ball loader also takes balls from the ball sets already in
        // the catalogues, so leftovers here could hide its message.
        CatalogosContenido c;
        caso.cargador(caso.extension, ancha(dir.path()), c);
        if (caso.texto)
            EXPECT_EQ(fatales.mensajes(), std::vector<std::string>{caso.texto});
        else
            EXPECT_TRUE(fatales.mensajes().empty());
    }
}

// A scene that notes whether its lights-everywhere flag was set.
class EscenaNotada : public EscenaGrafica {
public:
    // Counts calls across all scenes, including the one belonging to an element that is refused
    // and never reaches a catalogue, whose own flag can't be inspected afterwards.
    static inline std::atomic<int> conLuces{0};
    // The copy carries `lucesEnTodo` with it but does not raise `conLuces`, which only the setter
    // does.
    std::unique_ptr<EscenaGrafica> clonar() const override { return std::make_unique<EscenaNotada>(*this); }
    bool cargar(const std::string&, bool, const std::vector<std::string>&) override { return false; }
    void dibujar(ContextoDibujo*, const Vector3d*, bool, bool) override {}
    void dibujarGeometria(int, int) override {}
    void dibujarSombras(ContextoDibujo*) override {}
    void liberar() override {}
    void cargarDesdeObjetos(const EscenaGrafica&) override {}
    void paraCadaObjeto(const std::function<void(const Matrix4f&, int)>&) const override {}
    // Counts only calls that switch the flag on; a second such call on the same scene would count
    // again.
    void setLucesEnTodo(bool luces) override {
        lucesEnTodo = luces;
        if (luces) ++conLuces;
    }
    bool lucesEnTodo = false;
};

TEST(Catalogos, ShaftsAndButtsGetPlayAndScenesLitEverywhere) {
    RegistroFatal fatales;
    // Has to be installed before the loaders run, because the scenes they create come from this
    // factory.
    instalarFabricaEscenas([] { return std::make_unique<EscenaNotada>(); });
    // The counter is static and outlives a test run, so it starts from zero explicitly, as when
    // the tests are repeated in one process.
    EscenaNotada::conLuces = 0;
    TempDir dir;
    CatalogosContenido c;
    const std::string especialidad = "\"speciality\": \"play\",";
    // With the key removed the shaft has no speciality of its own, so a "play" found later must
    // come from the loader.
    copiar("cues/shafts/standard_13.fl", dir.path() / "shafts" / "a.fl", [&](std::string t) { return sinClave(t, especialidad); });
    copiar("cues/shafts/break_phenolic.fl", dir.path() / "shafts" / "b.fl");
    // Refused by the shaft's own checks, after its scene was made: the flag comes first.
    copiar("cues/shafts/standard_13.fl", dir.path() / "shafts" / "_dev" / "c.fl",
           [](std::string t) { return reemplazar(t, "\"mass\": 0.113", "\"mass\": 0"); });
    copiar("cues/butts/classic_maple.but", dir.path() / "butts" / "a.but",
           [&](std::string t) { return sinClave(t, especialidad); });
    loadShaftCatalogue("fl", ancha(dir.path() / "shafts"), c);
    loadButtCatalogue("but", ancha(dir.path() / "butts"), c);
    // The factory is global to the program; clearing it keeps EscenaNotada out of the tests that
    // follow.
    instalarFabricaEscenas({});
    EXPECT_TRUE(fatales.mensajes().empty());
    ASSERT_EQ(c.flechas.size(), 2u);
    ASSERT_EQ(c.porras.size(), 1u);
    // Four scenes were lit: a.fl, b.fl, the refused c.fl and a.but. Only three elements are in the
    // catalogues, and c.fl is refused without a report because it lies under "_dev".
    EXPECT_EQ(EscenaNotada::conLuces, 4);
    std::vector<std::string> especialidades;
    for (const auto& f : c.flechas) {
        especialidades.push_back(f->getEspecialidad());
        // Asserted first, since the static_cast below is valid only for a scene of this class.
        ASSERT_NE(dynamic_cast<EscenaNotada*>(f->getEscena()), nullptr);
        EXPECT_TRUE(static_cast<EscenaNotada*>(f->getEscena())->lucesEnTodo);
    }
    // Exactly one of the two shafts: the one that lost its key gets "play", while the break shaft
    // keeps the speciality in its file.
    EXPECT_EQ(std::count(especialidades.begin(), especialidades.end(), "play"), 1);
    EXPECT_EQ(c.porras.front()->getEspecialidad(), "play");
    EXPECT_TRUE(static_cast<EscenaNotada*>(c.porras.front()->getEscena())->lucesEnTodo);
}

TEST(Catalogos, ClothsLoadWithTheirUseApplied) {
    RegistroFatal fatales;
    TempDir dir;
    CatalogosContenido c;
    copiar("cloths/valdora_tournament.clt", dir.path() / "valdora_tournament.clt");
    // Not an element itself: the loader is asked for "clt" files, and one cloth is expected.
    copiar("cloths/valdora_colours.json", dir.path() / "valdora_colours.json");
    loadClothCatalogue("clt", ancha(dir.path()), c);
    EXPECT_TRUE(fatales.mensajes().empty());
    ASSERT_EQ(c.tapetes.size(), 1u);
    const Tapete& t = *c.tapetes.front();
    ASSERT_TRUE(t.slideCurve && t.rollCurve);
    EXPECT_GT(t.slide, 0.0);
    EXPECT_GT(t.roll, 0.0);
    // A second cloth read directly from the same file, outside the catalogue, as the reference for
    // what applying the use should give.
    Tapete nuevo(ancha(dir.path() / "valdora_tournament.clt"));
    nuevo.cargar();
    // Copied before aplicarUso so that both cloths are worn to the same level; otherwise slide and
    // roll could differ for that reason alone.
    nuevo.useLevel = t.useLevel;
    nuevo.aplicarUso();
    EXPECT_DOUBLE_EQ(t.slide, nuevo.slide);
    EXPECT_DOUBLE_EQ(t.roll, nuevo.roll);
}

TEST(Catalogos, SharedCueBallsComeBeforeTheCueBallFiles) {
    RegistroFatal fatales;
    TempDir dir;
    CatalogosContenido c;
    const fs::path juegos = dir.path() / "ballsets";
    // Left as shipped, with its cue ball shared; the nine-ball set next to it has sharing switched
    // off, so just one of the two sets should contribute.
    copiar("ballsets/pool_classic/pool_classic.bst", juegos / "pool_classic.bst");
    copiar("ballsets/nineball/nineball.bst", juegos / "nineball.bst",
           [](std::string t) { return reemplazar(t, "\"share\": true", "\"share\": false"); });
    copiar("ballsets/cueballs/measle/measle.cba", juegos / "measle.cba");
    // The ball sets must be loaded first and into the same catalogues, because the cue-ball loader
    // looks there for the shared balls.
    loadBallsetCatalogue("bst", ancha(juegos), c);
    ASSERT_EQ(c.juegosBolas.size(), 2u);
    loadCueBallCatalogue("cba", ancha(juegos), c);
    EXPECT_TRUE(fatales.mensajes().empty());
    // One shared by pool_classic plus one from measle.cba.
    ASSERT_EQ(c.juegosBolaBlanca.size(), 2u);
    int propias = 0;
    for (const auto& bola : c.juegosBolaBlanca) {
        // `owner` is null for a cue ball that comes from its own file, and points to the ball set
        // for a shared one.
        if (!bola->owner) continue;
        ++propias;
        EXPECT_TRUE(bola->owner->shareCueBall);
        EXPECT_EQ(bola->getIdentificador(), bola->owner->ownCueBall.getIdentificador());
    }
    EXPECT_EQ(propias, 1);

    // None shared and no cue-ball file: the program cannot start.
    RegistroFatal otros;
    TempDir vacio;
    // Separate catalogues, as the ones above already hold cue balls and would keep the message
    // from appearing.
    CatalogosContenido sinBolas;
    copiar("ballsets/nineball/nineball.bst", vacio.path() / "nineball.bst",
           [](std::string t) { return reemplazar(t, "\"share\": true", "\"share\": false"); });
    loadBallsetCatalogue("bst", ancha(vacio.path()), sinBolas);
    loadCueBallCatalogue("cba", ancha(vacio.path()), sinBolas);
    EXPECT_EQ(otros.mensajes(), std::vector<std::string>{"No cue balls were found."});
}

// Group 1 runs its eight loaders at the same time; group 2 starts once all have ended.
TEST(Catalogos, GroupOneRunsSideBySideBeforeGroupTwo) {
    RegistroFatal fatales;
    std::mutex m;
    std::condition_variable cambio;
    int dentro = 0, terminados = 0, maximo = 0;
    std::vector<int> vistosPorGrupo2;
    // The real table, with its groups kept and only the loaders replaced, so the test also pins
    // how the ten entries are split: eight in group 1 and two in group 2.
    std::vector<EntradaCatalogo> entradas = tablaCatalogos(L"");
    ASSERT_EQ(entradas.size(), 10u);
    for (auto& entrada : entradas) {
        if (entrada.grupo == 1) {
            entrada.cargador = [&](const std::string&, const std::wstring&, CatalogosContenido&) {
                std::unique_lock<std::mutex> lock(m);
                // `maximo` records the peak and never falls, which is why the wait below tests it
                // and not `dentro`: the first loader to leave lowers `dentro`, and one waking
                // later would miss the value 8. Run one after another, the loaders would each time
                // out with the peak at 1, so the test fails instead of hanging.
                maximo = std::max(maximo, ++dentro);
                cambio.notify_all();
                // Waits (bounded) until every loader of the group is running.
                cambio.wait_for(lock, std::chrono::seconds(20), [&] { return maximo == 8; });
                // wait_for has taken the lock again by now, so both counters change under it.
                --dentro;
                ++terminados;
            };
        } else {
            entrada.cargador = [&](const std::string&, const std::wstring&, CatalogosContenido&) {
                std::lock_guard<std::mutex> lock(m);
                // Notes how many group 1 loaders had ended when this one ran; two entries of 8
                // mean neither started early.
                vistosPorGrupo2.push_back(terminados);
            };
        }
    }
    CatalogosContenido c;
    // The replaced loaders hold references to this test's locals, so the call must not return
    // before its threads are done; the checks below also read those locals without the lock.
    ejecutarGruposCatalogos(entradas, c);
    EXPECT_EQ(maximo, 8);
    EXPECT_EQ(vistosPorGrupo2, (std::vector<int>{8, 8}));
    EXPECT_TRUE(fatales.mensajes().empty());

    // A loader that throws is reported, not left to end the thread.
    entradas.resize(1);
    // The folder is set because the report names the entry by it, followed by the exception's
    // text.
    entradas[0].carpeta = L"..\\data\\locations";
    entradas[0].cargador = [](const std::string&, const std::wstring&, CatalogosContenido&) {
        throw std::runtime_error("disk gone");
    };
    ejecutarGruposCatalogos(entradas, c);
    EXPECT_EQ(fatales.mensajes(), std::vector<std::string>{"Error loading catalogue ..\\data\\locations: disk gone"});
}

const char* perfilBueno = R"({"name": "Ana", "surname": "Ruiz", "nickname": "Pike"})";
const char* perfilOtro = R"({"name": "Bea", "surname": "Sanz", "nickname": "Bee"})";

TEST(Catalogos, BrokenProfilesAreRestoredFromTheirBackups) {
    RegistroFatal fatales;
    TempDir dir;
    CatalogosContenido c;
    const fs::path roto = escribir(dir.path() / "ana.ply", "{broken");
    // The first backup is unusable too, so the loader has to go on to the second instead of giving
    // up.
    escribir(dir.path() / "ana.ply.1", "{also broken");
    escribir(dir.path() / "ana.ply.2", perfilBueno);
    const fs::path solo = escribir(dir.path() / "sub" / "solo.ply", "{no backups");
    escribir(dir.path() / "bea.ply", perfilOtro);
    loadPlayerList("ply", ancha(dir.path()), c);
    // A profile that can't be read is not fatal, even "solo", which has no backup at all.
    EXPECT_TRUE(fatales.mensajes().empty());
    std::vector<std::string> nombres;
    for (const auto& j : c.jugadores) nombres.push_back(j->getNombre());
    // Two names only: "solo" is left out, and the numbered backups are not taken for profiles of
    // their own.
    EXPECT_EQ(nombres, (std::vector<std::string>{"Ana", "Bea"}));
    // Restored from backup 2; the broken original was set aside, not lost.
    EXPECT_EQ(cuevora::test::readFile(roto), perfilBueno);
    EXPECT_EQ(cuevora::test::readFile(dir.path() / "ana.ply.failed"), "{broken");
    // Without a backup that loads, the profile is left out and put back as it was.
    EXPECT_EQ(cuevora::test::readFile(solo), "{no backups");
    EXPECT_FALSE(fs::exists(dir.path() / "sub" / "solo.ply.failed"));
}

// The shipped content loads into every catalogue, and the cue-ball loader sees every ball set.
TEST(Catalogos, ShippedContentLoadsWhole) {
    RegistroFatal fatales;
    // The content is found through paths relative to the working folder, such as
    // "..\\data\\ballsets", so this must be in place before loading.
    WorkFolderScope trabajo(sourceDir() / "bin");
    TempDir perfiles;
    // The profiles come from a folder of their own, passed in separately from the shipped data,
    // which is why exactly one player is expected.
    escribir(perfiles.path() / "ana.ply", perfilBueno);
    CatalogosContenido c;
    loadCatalogues(ancha(perfiles.path()), c);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(fatales.mensajes().empty()) << fatales.mensajes().front();
    EXPECT_FALSE(c.flechas.empty());
    EXPECT_FALSE(c.porras.empty());
    EXPECT_EQ(c.jugadores.size(), 1u);
    EXPECT_FALSE(c.escenarios.empty());
    EXPECT_FALSE(c.marcas.empty());
    EXPECT_FALSE(c.mesas.empty());
    EXPECT_FALSE(c.tapetes.empty());
    EXPECT_FALSE(c.juegosBolas.empty());
    EXPECT_EQ(c.reglas.size(), 18u);
    std::size_t compartidas = 0;
    for (const auto& j : c.juegosBolas) compartidas += j->shareCueBall ? 1 : 0;
    std::vector<std::string> archivosCba;
    listCatalogueFiles("..\\data\\ballsets", "cba", archivosCba);
    // Each sharing ball set adds one cue ball and each listed file one more. The listing also
    // counts a twin beside its plain file, so the sum holds only while the shipped folder has no
    // such pair.
    EXPECT_EQ(c.juegosBolaBlanca.size(), compartidas + archivosCba.size());
    // Compares addresses: the getters must hand out the lists themselves, not copies.
    EXPECT_EQ(&c.getMesas(), &c.mesas);
    EXPECT_EQ(&c.getEscenarios(), &c.escenarios);
    EXPECT_EQ(&c.getJuegosBolas(), &c.juegosBolas);
    EXPECT_EQ(&c.getJuegosBolaBlanca(), &c.juegosBolaBlanca);

    // Replays are read against the same elements in the same order.
    const CatalogosReplay r = catalogosParaReplays(c);
    // Generic because each catalogue has its own element type. It compares identity, not content,
    // position by position.
    const auto mismos = [](const auto& punteros, const auto& lista) {
        // Checked first, so that the iterator below can't run past the end of the list.
        if (punteros.size() != lista.size()) return false;
        auto it = lista.begin();
        for (const auto* p : punteros)
            if (p != (it++)->get()) return false;
        return true;
    };
    EXPECT_TRUE(mismos(r.flechas, c.flechas));
    EXPECT_TRUE(mismos(r.porras, c.porras));
    EXPECT_TRUE(mismos(r.escenarios, c.escenarios));
    EXPECT_TRUE(mismos(r.mesas, c.mesas));
    EXPECT_TRUE(mismos(r.tapetes, c.tapetes));
    EXPECT_TRUE(mismos(r.juegosBolas, c.juegosBolas));
    EXPECT_TRUE(mismos(r.cueBalls, c.juegosBolaBlanca));
    EXPECT_TRUE(mismos(r.reglas, c.reglas));
}

}  // namespace
