// The user folders, the language choice and the system description, against an account of the
// test's own.
#include "app/ArchivoGfx.h"
#include "app/CarpetasUsuario.h"
#include "app/DescripcionSistema.h"
#include "app/GraphicsConfig.h"
#include "app/Idiomas.h"
#include "app/SystemInfo.h"
#include "foundation/FatalError.h"
#include "foundation/LanguageFiles.h"
#include "support/EntornoUsuario.h"
#include "support/IdiomaActual.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Fatal {
    std::string texto;
};

// Fatal errors thrown as Fatal for the length of a test.
class FatalLanzado {
public:
    FatalLanzado() : previo_(installFatalErrorReporter([](const std::string& m) { throw Fatal{m}; })) {}
    ~FatalLanzado() { installFatalErrorReporter(previo_); }

private:
    FatalErrorReporter previo_;
};

}  // namespace

TEST(CarpetasUsuario, MakesTheTenFoldersParentsFirstButNotTheBrowserCache) {
    EntornoUsuario cuenta;
    FatalLanzado fatal;
    ASSERT_TRUE(setUpUserFolders());

    const fs::path home = cuenta.home();
    const CarpetasUsuario& c = carpetasUsuario;
    EXPECT_EQ(carpetasACrear(c),
              (std::vector<fs::path>{home / ".local/share/Cuevora", home / ".config/Cuevora", home / "Documents/Cuevora",
                                     home / ".config/Cuevora/settings", home / ".config/Cuevora/profiles",
                                     home / ".config/Cuevora/profiles/controls", home / ".config/Cuevora/profiles/avatar",
                                     home / ".config/Cuevora/profiles/playerNames", home / "Documents/Cuevora/screenshots",
                                     home / "Documents/Cuevora/replays"}));
    // Every folder comes after its parent (or its parent is a base folder made beforehand).
    const std::vector<fs::path> orden = carpetasACrear(c);
    for (std::size_t i = 0; i < orden.size(); ++i) {
        EXPECT_TRUE(fs::is_directory(orden[i])) << orden[i];
        for (std::size_t j = i + 1; j < orden.size(); ++j) EXPECT_NE(orden[j], orden[i].parent_path());
    }
    EXPECT_EQ(c.webcache, home / ".config/Cuevora/webcache");
    EXPECT_FALSE(fs::exists(c.webcache));
    EXPECT_EQ(c.generalIni, home / ".config/Cuevora/settings/general.ini");
    EXPECT_EQ(c.gfxIni, home / ".config/Cuevora/settings/gfx.ini");
    EXPECT_EQ(rutaGfxIni, c.gfxIni.wstring());

    // Folders that exist already are no failure.
    EXPECT_TRUE(setUpUserFolders());
}

TEST(CarpetasUsuario, AFileWhereAFolderBelongsEndsTheProgramWithItsPath) {
    EntornoUsuario cuenta;
    FatalLanzado fatal;
    const fs::path roaming = cuenta.home() / ".config/Cuevora";
    fs::create_directories(roaming);
    std::ofstream(roaming / "settings") << "not a folder";
    try {
        setUpUserFolders();
        ADD_FAILURE() << "no fatal error";
    } catch (const Fatal& f) {
        EXPECT_EQ(f.texto, "Directory " + (roaming / "settings").string() + " can not be created.");
    }
    // The folders before it were made; none after it.
    EXPECT_TRUE(fs::is_directory(roaming));
    EXPECT_FALSE(fs::exists(roaming / "profiles"));
}

TEST(CarpetasUsuario, NoHomeFolderAtAllIsFatal) {
    EntornoUsuario cuenta;
    FatalLanzado fatal;
    cuenta.poner("XDG_DOCUMENTS_DIR", "");
    cuenta.poner("HOME", "/proc/no-such-home");  // cannot be made
    try {
        setUpUserFolders();
        ADD_FAILURE() << "no fatal error";
    } catch (const Fatal& f) {
        EXPECT_EQ(f.texto, "Failed to get access to user's folder");
    }
}

TEST(Idiomas, TheLocaleChoosesThroughThePrimaryLanguageNumber) {
    EntornoUsuario cuenta;
    cuenta.poner("LC_ALL", "");
    cuenta.poner("LC_MESSAGES", "");
    struct Caso {
        const char* locale;
        const char* idioma;
    };
    for (const Caso& caso : {Caso{"it_IT.UTF-8", "it"}, {"it_CH", "it"}, {"ru_RU.UTF-8", "en"}, {"zh_CN.UTF-8", "zh-cn"},
                             {"zh_TW.UTF-8", "zh-cn"}, {"zh_HK", "zh-cn"}, {"pt_BR", "pt"}, {"tr_TR", "tr"},
                             {"ca_ES@valencia", "ca"}, {"sv_SE", "en"}, {"C", "en"}, {"POSIX", "en"}, {"", "en"}}) {
        cuenta.poner("LANG", caso.locale);
        EXPECT_EQ(idiomaDelLocale(), caso.idioma) << caso.locale;
    }
    EXPECT_EQ(primaryLanguageOfLocale("it_IT"), 16u);
    EXPECT_EQ(primaryLanguageOfLocale("ru_RU"), 0x19u);
    // LC_MESSAGES comes before LANG, LC_ALL before both.
    cuenta.poner("LC_MESSAGES", "de_DE.UTF-8");
    EXPECT_EQ(idiomaDelLocale(), "de");
    cuenta.poner("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(idiomaDelLocale(), "ja");
    // Only the low 8 bits are looked up: the full Traditional-Chinese numbers are never reached.
    EXPECT_EQ(languageForLocale(0x0404), "zh-cn");
    EXPECT_EQ(localeTable().at(0x0404), "zh-hk");
}

TEST(Idiomas, TheSupportedLanguagesAreTheEighteenInCodeOrder) {
    fillSupportedLanguages();
    ASSERT_EQ(supportedLanguages.size(), 18u);
    EXPECT_EQ(supportedLanguages.begin()->first, "bg");
    EXPECT_EQ(supportedLanguages.at("zh-hk"), "Chinese (Traditional)");
    EXPECT_EQ(supportedLanguages.at("ru"), "Russian");
}

TEST(Idiomas, ALanguageInGfxIniIsKeptEvenWhenItIsNoneOfTheEighteen) {
    EntornoUsuario cuenta;
    cuenta.poner("LANG", "it_IT.UTF-8");
    IdiomaActual idioma("en");
    const fs::path archivo = cuenta.dir.write("gfx.ini", R"({"language": "xx"})");
    JsonStore documento;
    GraphicsConfig config;
    loadGfxSettings(archivo.wstring(), documento, config);
    EXPECT_EQ(currentLanguage, "xx");

    // An empty one is chosen from the locale and written back.
    const fs::path vacio = cuenta.dir.write("gfx2.ini", R"({"language": ""})");
    loadGfxSettings(vacio.wstring(), documento, config);
    EXPECT_EQ(currentLanguage, "it");
    JsonStore releido(vacio.wstring());
    EXPECT_EQ(releido.getString("language"), "it");
}

TEST(DescripcionSistema, FactsThatCannotBeHadReadUnknownAndTheMemoryHasTwoDecimals) {
    collectSystemInfo({.nombreSistema = [](std::string&) { return false; },
                       .memoriaTotal = [] { return std::uint64_t{3} * 1048576 + 524288; },
                       .consultarProcesador = [](CpuInfo&) {}});
    EXPECT_EQ(systemInfo().os, "UNKNOWN");
    EXPECT_EQ(systemInfo().physicalMemory, "3.50");
    EXPECT_EQ(systemInfo().cpu, "(unknown)");

    collectSystemInfo({.nombreSistema =
                           [](std::string& out) {
                               out = "Debian GNU/Linux 12";
                               return true;
                           },
                       .memoriaTotal = [] { return std::uint64_t{17179869184}; },
                       .consultarProcesador = [](CpuInfo& cpu) { cpu.brand = "  Some CPU @ 3.00GHz \n"; }});
    EXPECT_EQ(systemInfo().os, "Debian GNU/Linux 12");
    EXPECT_EQ(systemInfo().physicalMemory, "16384.00");
    EXPECT_EQ(systemInfo().cpu, "Some CPU @ 3.00GHz");

    // A processor that gives an empty brand keeps the stand-in.
    collectSystemInfo({.nombreSistema = {}, .memoriaTotal = {}, .consultarProcesador = [](CpuInfo& cpu) { cpu.brand = "   "; }});
    EXPECT_EQ(systemInfo().cpu, "(unknown)");
    EXPECT_EQ(systemInfo().physicalMemory, "0.00");
}

TEST(DescripcionSistema, TheRunningMachineIsDescribed) {
    collectSystemInfo();
    EXPECT_NE(systemInfo().os, "UNKNOWN");
    EXPECT_NE(systemInfo().physicalMemory, "0.00");
    EXPECT_FALSE(systemInfo().cpu.empty());
}
