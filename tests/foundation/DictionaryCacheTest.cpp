#include "foundation/DictionaryCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

std::wstring wide(const fs::path& p) { return utf8ToWide(p.string()); }

// Gives every file and folder under `folder` (and the folder) a modification time an hour back,
// as files that were installed long before the game runs.
void envejecer(const fs::path& folder, std::chrono::minutes hace = std::chrono::minutes(60)) {
    const fs::file_time_type antes = fs::file_time_type::clock::now() - hace;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) fs::last_write_time(e.path(), antes);
    fs::last_write_time(folder, antes);
}

// The texts of a load and the files it read.
struct Carga {
    StringsStore textos;
    std::vector<fs::path> leidos;
};

Carga cargar(const fs::path& principal, const fs::path& respaldo) {
    Carga c;
    DictionaryReadLog log(c.leidos);
    c.textos = loadDictionaryCached(wide(principal), wide(respaldo));
    return c;
}

class DictionaryCache : public ::testing::Test {
protected:
    void SetUp() override {
        clearDictionaryCache();
        fs::create_directories(dir.path() / "otra");
        dir.write("en.lng", R"({"include": "otra/comun.lng", "1": "Play", "2": "Exit"})");
        dir.write("es.lng", R"({"include": "extra.lng", "1": "Jugar"})");
        dir.write("otra/comun.lng", R"({"3": "Common"})");
        envejecer(dir.path());
    }
    void TearDown() override { clearDictionaryCache(); }

    fs::path es() const { return dir.path() / "es.lng"; }
    fs::path en() const { return dir.path() / "en.lng"; }

    TempDir dir;
};

TEST_F(DictionaryCache, AnUnchangedDictionaryIsGivenAgainWithoutReadingItsFiles) {
    const Carga primera = cargar(es(), en());
    EXPECT_EQ(primera.textos.getText(1), "Jugar");
    EXPECT_EQ(primera.textos.getText(2), "Exit");
    EXPECT_EQ(primera.textos.getText(3), "Common");
    // The main file, the missing include it names, the fallback and the fallback's include.
    EXPECT_EQ(primera.leidos.size(), 4u);

    for (int vez = 0; vez < 2; ++vez) {
        const Carga otra = cargar(es(), en());
        EXPECT_TRUE(otra.leidos.empty());
        EXPECT_EQ(otra.textos.getText(1), "Jugar");
        EXPECT_EQ(otra.textos.getText(2), "Exit");
        EXPECT_EQ(otra.textos.getText(3), "Common");
    }
    // Another pair of the same files is a dictionary of its own.
    const Carga ingles = cargar(en(), fs::path());
    EXPECT_FALSE(ingles.leidos.empty());
    EXPECT_EQ(ingles.textos.getText(1), "Play");
}

// Every change to a file the dictionary was made of reads the files again and shows in the
// texts, however the file changed.
TEST_F(DictionaryCache, AnyChangeToItsFilesReadsThemAgain) {
    const fs::file_time_type hace30 = fs::file_time_type::clock::now() - std::chrono::minutes(30);
    struct Caso {
        const char* nombre;
        std::function<void(const TempDir&)> cambio;
        std::int32_t id;
        const char* texto;
    };
    const std::vector<Caso> casos = {
        {"the main file rewritten", [](const TempDir& d) { d.write("es.lng", R"({"1": "Jugar otra vez"})"); }, 1,
         "Jugar otra vez"},
        {"same size, a later time",
         [&](const TempDir& d) {
             fs::last_write_time(d.write("es.lng", R"({"include": "extra.lng", "1": "JUGAR"})"), hace30);
         },
         1, "JUGAR"},
        {"the fallback rewritten", [](const TempDir& d) { d.write("en.lng", R"({"2": "Quit"})"); }, 2, "Quit"},
        {"an included file rewritten in place, its size and time kept",
         [](const TempDir& d) {
             const fs::path comun = d.path() / "otra" / "comun.lng";
             const fs::file_time_type antes = fs::last_write_time(comun);
             fs::last_write_time(d.write("otra/comun.lng", R"({"3": "Shared"})"), antes);
         },
         3, "Shared"},
        {"a missing include created with an old time",
         [&](const TempDir& d) { fs::last_write_time(d.write("extra.lng", R"({"4": "Extra"})"), hace30); }, 4,
         "Extra"},
        {"a file of the same size and time moved over the main file",
         [&](const TempDir& d) {
             const fs::path nuevo = d.write("nuevo.tmp", R"({"include": "extra.lng", "1": "Jugad"})");
             fs::last_write_time(nuevo, fs::last_write_time(d.path() / "es.lng"));
             fs::rename(nuevo, d.path() / "es.lng");
         },
         1, "Jugad"},
        {"an included file deleted", [](const TempDir& d) { fs::remove(d.path() / "otra" / "comun.lng"); }, 3,
         NO_STRING_DEFINED},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TempDir d;
        fs::create_directories(d.path() / "otra");
        d.write("en.lng", R"({"include": "otra/comun.lng", "1": "Play", "2": "Exit"})");
        d.write("es.lng", R"({"include": "extra.lng", "1": "Jugar"})");
        d.write("otra/comun.lng", R"({"3": "Common"})");
        envejecer(d.path());
        const fs::path es = d.path() / "es.lng";
        const fs::path en = d.path() / "en.lng";
        cargar(es, en);
        ASSERT_TRUE(cargar(es, en).leidos.empty());  // kept

        caso.cambio(d);
        const Carga despues = cargar(es, en);
        EXPECT_FALSE(despues.leidos.empty());
        EXPECT_EQ(despues.textos.getText(caso.id), caso.texto);
    }
}

// A language folder's dictionary: the current language's file over the English one. Each change
// below is followed by ageing the files, so that the next load may be kept.
TEST_F(DictionaryCache, ALanguageFolderFollowsTheLanguageAndItsFiles) {
    const std::string carpeta = dir.path().string();
    const auto cargarCarpeta = [&carpeta] {
        Carga c;
        DictionaryReadLog log(c.leidos);
        c.textos = loadLanguageDictionaryCached(carpeta);
        return c;
    };
    struct Paso {
        const char* que;
        std::function<void()> antes;
        bool lee;
        const char* texto1;
    };
    const std::vector<Paso> pasos = {
        {"Spanish", [] { currentLanguage = "es"; }, true, "Jugar"},
        {"Spanish again", [] {}, false, "Jugar"},
        {"English", [] { currentLanguage = "en"; }, true, "Play"},
        {"Spanish, as kept", [] { currentLanguage = "es"; }, false, "Jugar"},
        {"its file gone",
         [this] {
             fs::remove(es());
             envejecer(dir.path());
         },
         true, "Play"},
        {"French, no file yet", [] { currentLanguage = "fr"; }, true, "Play"},
        {"French, no file still", [] {}, false, "Play"},
        {"a French file added with an old time",
         [this] {
             dir.write("fr.lng", R"({"1": "Jouer"})");
             envejecer(dir.path());
         },
         true, "Jouer"},
        {"an invalid code gives English", [] { currentLanguage = "FR"; }, true, "Play"},
    };
    const IdiomaActual idioma("en");
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.que);
        paso.antes();
        const Carga c = cargarCarpeta();
        EXPECT_EQ(!c.leidos.empty(), paso.lee);
        EXPECT_EQ(c.textos.getText(1), paso.texto1);
        EXPECT_EQ(c.textos.getText(3), "Common");
    }
    // A folder without any language file fails every time.
    const std::string vacia = (dir.path() / "otra").string();
    for (int vez = 0; vez < 2; ++vez) {
        try {
            loadLanguageDictionaryCached(vacia);
            ADD_FAILURE() << "a folder without files loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Language file required not found in " + vacia);
        }
    }
}

TEST_F(DictionaryCache, FilesWrittenJustBeforeTheLoadAreReadEveryTime) {
    // Written now: a later edit within the same tick of the file clock could go unseen.
    dir.write("es.lng", R"({"1": "Nuevo"})");
    for (int vez = 0; vez < 2; ++vez) {
        const Carga c = cargar(es(), en());
        EXPECT_FALSE(c.leidos.empty());
        EXPECT_EQ(c.textos.getText(1), "Nuevo");
    }
    // Once settled, the dictionary is kept.
    envejecer(dir.path());
    cargar(es(), en());
    EXPECT_TRUE(cargar(es(), en()).leidos.empty());
}

TEST_F(DictionaryCache, TheSameRelativePathsUnderAnotherWorkFolderGiveThatFoldersTexts) {
    TempDir otra;
    fs::create_directories(otra.path() / "bin");
    otra.write("en.lng", R"({"1": "Other install"})");
    fs::create_directories(dir.path() / "bin");
    envejecer(otra.path());
    envejecer(dir.path());
    for (const auto& [carpeta, texto] : {std::pair{dir.path(), "Play"}, std::pair{otra.path(), "Other install"},
                                         std::pair{dir.path(), "Play"}}) {
        const WorkFolderScope trabajo(carpeta / "bin");
        EXPECT_EQ(loadDictionaryCached(L"..\\en.lng", L"").getText(1), texto);
    }
}

TEST_F(DictionaryCache, FailedLoadsFailEveryTimeAndAreNotKept) {
    dir.write("roto.lng", R"({"1": )");
    envejecer(dir.path());
    for (int vez = 0; vez < 2; ++vez) {
        std::vector<fs::path> leidos;
        DictionaryReadLog log(leidos);
        EXPECT_THROW(loadDictionaryCached(wide(dir.path() / "roto.lng"), wide(en())), std::runtime_error);
        EXPECT_FALSE(leidos.empty());
        try {
            loadDictionaryCached(L"", wide(en()));
            ADD_FAILURE() << "an empty path loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Dictionary file path is empty.");
        }
    }
    // Mended, it loads.
    dir.write("roto.lng", R"({"1": "Fixed"})");
    EXPECT_EQ(loadDictionaryCached(wide(dir.path() / "roto.lng"), wide(en())).getText(1), "Fixed");
}

TEST_F(DictionaryCache, NestedReadLogsAllNoteUntilTheirScopeEnds) {
    std::vector<fs::path> fuera;
    std::vector<fs::path> dentro;
    {
        DictionaryReadLog a(fuera);
        {
            DictionaryReadLog b(dentro);
            StringsStore d;
            d.loadFile(wide(en()));
        }
        StringsStore d;
        d.loadFile(wide(dir.path() / "otra" / "comun.lng"));
    }
    StringsStore d;
    d.loadFile(wide(en()));
    const fs::path comun = dir.path() / "otra" / "comun.lng";
    EXPECT_EQ(dentro, (std::vector<fs::path>{en(), comun}));
    EXPECT_EQ(fuera, (std::vector<fs::path>{en(), comun, comun}));
}

}  // namespace
