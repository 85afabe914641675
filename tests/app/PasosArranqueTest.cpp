#include "app/PasosArranque.h"
#include "app/ProcessGlobals.h"
#include "foundation/FatalError.h"
#include "foundation/LanguageFiles.h"
#include "foundation/ScopeStack.h"
#include "platform/InstallSettings.h"
#include "platform/Paths.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;
using cuevora::test::TempDir;

namespace {

struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fatal error becomes an exception; the installation's settings file, the current folder and
// the work folder are put back after each test.
class Arranque : public ::testing::Test {
protected:
    void SetUp() override {
        previo = installFatalErrorReporter([](const std::string& m) { throw Fatal(m); });
        platform::setInstallSettingsPath(dir.path() / "installation.json");
        carpetaActual = fs::current_path();
        carpetaTrabajo = platform::workFolder();
    }
    void TearDown() override {
        installFatalErrorReporter(previo);
        platform::setInstallSettingsPath({});
        fs::current_path(carpetaActual);
        platform::setWorkFolder(carpetaTrabajo);
    }

    // The fatal text of establecerCarpetaInstalacion, or nothing when it succeeded.
    std::optional<std::string> fatalDeCarpeta() {
        try {
            EXPECT_TRUE(establecerCarpetaInstalacion());
            return std::nullopt;
        } catch (const Fatal& f) {
            return std::string(f.what());
        }
    }

    TempDir dir;
    FatalErrorReporter previo;
    fs::path carpetaActual, carpetaTrabajo;
};

}  // namespace

TEST_F(Arranque, InstallationFolderFailuresEndWithTheirTexts) {
    dir.write("file.txt", "x");
    struct Case {
        std::string settings;
        std::string texto;
    };
    const Case cases[] = {
        {"{\"WorkDir\": ", "Cuevora is not correctly installed."},
        {"{\"WorkDir\": 12}", "Cuevora is not correctly installed."},
        {"{\"WorkDir\": true}", "Cuevora is not correctly installed."},
        {"{\"WorkDir\": \"\"}", "Error retrieving game path. Registry value not found."},
        {"{\"WorkDir\": \"" + std::string(1024, 'a') + "\"}", "Error retrieving game path. Buffer too small."},
        {"{\"WorkDir\": \"" + (dir.path() / "file.txt").string() + "\"}", "Error setting working directory: 20"},
        {"{\"WorkDir\": \"" + (dir.path() / "missing").string() + "\"}", "Error setting working directory: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.substr(0, 80));
        dir.write("installation.json", c.settings);
        installFolder.clear();
        EXPECT_EQ(fatalDeCarpeta(), c.texto);
        EXPECT_EQ(fs::current_path(), carpetaActual);
        EXPECT_TRUE(installFolder.empty());
    }
}

TEST_F(Arranque, TheInstallationFolderBecomesTheCurrentAndTheWorkFolder) {
    fs::create_directories(dir.path() / "inst/bin");
    dir.write("installation.json", "{\"WorkDir\": \"" + (dir.path() / "inst/bin").string() + "\"}");
    EXPECT_EQ(fatalDeCarpeta(), std::nullopt);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path() / "inst/bin"));
    EXPECT_EQ(platform::workFolder(), fs::canonical(dir.path() / "inst/bin"));
    EXPECT_EQ(installFolder, (dir.path() / "inst/bin").string());

    // Without the file, or without the value, the program's own folder.
    for (const char* settings : {static_cast<const char*>(nullptr), "{\"Version\": \"1.10.4\"}"}) {
        fs::remove(dir.path() / "installation.json");
        if (settings) dir.write("installation.json", settings);
        EXPECT_EQ(fatalDeCarpeta(), std::nullopt);
        EXPECT_EQ(fs::current_path(), fs::canonical(platform::programFolder()));
    }
}

TEST_F(Arranque, TheOnlineDebugSwitchNeedsItsCodeInTheFirstWord) {
    struct Case {
        const char* settings;
        int esperado;
    };
    const Case cases[] = {
        {"{\"debug_online\": 1579197656}", 1},            // 0x5E20A4D8 as a DWORD
        {"{\"debug_online\": \"\\u00d8\"}", 0},           // two bytes: no whole word
        {"{\"debug_online\": 1579197657}", 0},
        {"{\"debug_online\": 6782651084760}", 0},         // a QWORD whose first word differs
        {"{\"other\": 1}", 0},
        {"{\"debug_online\": \"", 0},                      // not JSON
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(no file)");
        fs::remove(dir.path() / "installation.json");
        if (c.settings) dir.write("installation.json", c.settings);
        EXPECT_EQ(leerDebugOnline(), c.esperado);
    }
    // A first word that matches but a value over 64 bytes: the read fails, silently.
    dir.write("installation.json", "{\"debug_online\": \"\xC3\x98\xC2\xA4 ^" + std::string(61, 'x') + "\"}");
    EXPECT_EQ(leerDebugOnline(), 0);
}

TEST_F(Arranque, OutdatedSpokenNicknamesAreRemovedAndUnreadableOnesKept) {
    const auto fechar = [&](const char* nombre, std::int64_t segundos) {
        const fs::path ruta = dir.write(nombre, "OggS");
        utimbuf tiempos{static_cast<time_t>(segundos), static_cast<time_t>(segundos)};
        ASSERT_EQ(::utime(ruta.c_str(), &tiempos), 0);
    };
    fechar("old.ogg", OLDEST_KEPT_NICKNAME - 1);
    fechar("OLD2.OGG", 1000);
    fechar("edge.ogg", OLDEST_KEPT_NICKNAME);
    fechar("new.ogg", OLDEST_KEPT_NICKNAME + 86400);
    fechar("old.wav", 1000);
    fs::create_symlink(dir.path() / "nowhere.ogg", dir.path() / "dangling.ogg");

    borrarLocucionesAntiguas(dir.path());

    EXPECT_FALSE(fs::exists(dir.path() / "old.ogg"));
    EXPECT_FALSE(fs::exists(dir.path() / "OLD2.OGG"));
    EXPECT_TRUE(fs::exists(dir.path() / "edge.ogg"));
    EXPECT_TRUE(fs::exists(dir.path() / "new.ogg"));
    EXPECT_TRUE(fs::exists(dir.path() / "old.wav"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.ogg"));
    borrarLocucionesAntiguas(dir.path() / "missing");  // no folder: nothing
}

TEST_F(Arranque, ErrorTextsLoadOverEnglishOrEndStartUp) {
    IdiomaActual idioma("es");
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "lang/error");
    platform::setWorkFolder(dir.path() / "bin");

    try {
        cargarTextosError();
        FAIL() << "a missing error-text file must end start-up";
    } catch (const Fatal& f) {
        EXPECT_STREQ(f.what(), "Error loading error messages file.");
    }

    dir.write("lang/error/en.lng", R"({"1": "Send?", "10": "Old version"})");
    dir.write("lang/error/es.lng", R"({"1": "¿Enviar?"})");
    ASSERT_TRUE(cargarTextosError());
    EXPECT_EQ(errorTexts.getText(1), "¿Enviar?");
    EXPECT_EQ(errorTexts.getText(10), "Old version");

    dir.write("lang/error/es.lng", "{broken");
    EXPECT_THROW(cargarTextosError(), Fatal);
}

TEST(ArranqueTextos, TheShippedErrorTextsHoldTheFatalQuestion) {
    cuevora::test::WorkFolderScope scope(cuevora::test::contentDir() / "bin");
    StringsStore textos;
    textos.load(L"..\\lang\\error\\en.lng", L"");
    EXPECT_NE(textos.getText(1), NO_STRING_DEFINED);
}

TEST(ArranqueTextos, LaunchNoteAndMainThreadReport) {
    EXPECT_EQ(notaLanzamiento(false, 7, 2), "online: 1\n");
    EXPECT_EQ(notaLanzamiento(true, -1, -2), "online: 1\nroom: 4294967295\nuserClass: -2\n");

    ScopeMarker marca("runGame");
    const std::string informe = informeExcepcionPrincipal(std::runtime_error("boom"), "online: 1\n");
    EXPECT_EQ(informe, "Main thread exception: boom\nonline: 1\n\n\nStack:\n" + scopeTrace());
    EXPECT_NE(informe.find("runGame"), std::string::npos);
}
