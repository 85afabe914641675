#include "app/ArchivoGfx.h"
#include "app/ProcessGlobals.h"
#include "foundation/FatalError.h"
#include "foundation/LanguageFiles.h"
#include "foundation/TextUtils.h"
#include "support/IdiomaActual.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using cuevora::test::TempDir;

namespace {

// The top-level keys of a saved file, in file order.
std::vector<std::string> claves(const fs::path& archivo) {
    JsonStore d;
    EXPECT_TRUE(d.loadFile(archivo.wstring()));
    std::vector<std::pair<std::string, std::string>> entradas;
    d.getTopLevelEntries(entradas);
    std::vector<std::string> nombres;
    for (const auto& e : entradas) nombres.push_back(e.first);
    return nombres;
}

// No display for these tests: the desktop size is the 1280 x 720 fallback.
class Gfx : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* d = std::getenv("DISPLAY")) display = d;
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("LANG", "it_IT.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        processGlobals.gfxIniCreated = 0;
    }
    void TearDown() override {
        if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    }
    std::wstring ruta() const { return (dir.path() / "gfx.ini").wstring(); }

    TempDir dir;
    std::string display;
    IdiomaActual idioma{"en"};
};

}  // namespace

TEST(GraphicsConfigDefaults, MatchTheTableAndSetScreenModeCopiesWholeBlocks) {
    GraphicsConfig c;
    EXPECT_EQ(c.current.mode, 0);
    EXPECT_EQ(c.current.width, 1280);
    EXPECT_EQ(c.fullScreen.mode, 2);
    EXPECT_EQ(c.desktop.mode, 1);
    const float volumenes[9] = {0.46f, 1.0f, 0.42f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.12f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(c.soundVolumes()[i], volumenes[i]) << i;
    EXPECT_FLOAT_EQ(c.hudScale, 1.25f);
    EXPECT_EQ(c.limitFps, 10000);
    EXPECT_EQ(c.shBalls, 3);
    EXPECT_EQ(c.blurQuality, 3);
    EXPECT_TRUE(c.shadows && c.lights && !c.bloom);
    EXPECT_EQ(c.maxLights, 10);
    EXPECT_EQ(c.maxLightsPerObject, 4);

    c.fullScreen = {1920, 1080, 16, 75, false, 2};
    c.desktop.width = 2560;
    for (const auto& [modo, ancho, esperado] : {std::tuple{2, 1920, 2}, {1, 2560, 1}, {0, 1280, 0}, {9, 1280, 0}}) {
        c.setScreenMode(modo);
        EXPECT_EQ(c.current.width, ancho);
        EXPECT_EQ(c.current.mode, esperado);
    }
}

TEST_F(Gfx, AFirstStartWritesTheDefaultsAndChoosesTheLanguage) {
    for (const char* previo : {static_cast<const char*>(nullptr), "{not json", "[1, 2]"}) {
        SCOPED_TRACE(previo ? previo : "(missing)");
        fs::remove(dir.path() / "gfx.ini");
        if (previo) dir.write("gfx.ini", previo);
        currentLanguage = "en";
        processGlobals.gfxIniCreated = 0;
        GraphicsConfig config;
        JsonStore documento;
        loadGfxSettings(ruta(), documento, config);

        EXPECT_EQ(processGlobals.gfxIniCreated, 1);
        EXPECT_EQ(currentLanguage, "it");
        const std::vector<std::string> esperadas = {
            "screen_res_x_full", "screen_res_y_full", "screen_res_x_win", "screen_res_y_win", "colordepth",
            "frequency", "antialiasing", "screenMode", "vsync", "bloom", "ssao", "smaa", "blur", "fixedDOF",
            "blurQuality", "shadows", "lights", "disableBackground", "HUDscale", "browserScale", "texTable",
            "texLocation", "texBalls", "texCues", "crowd", "shTable", "shLocation", "shBalls", "shCues", "gmtTable",
            "gmtLocation", "gmtBalls", "gmtCues", "maxLights", "maxLightsPerObject", "texShadows", "texReflections",
            "texAnisotropy", "limitFPS", "sndAmbiance", "sndBalls", "sndCrowd", "sndCue", "sndMusicInGame",
            "sndMusicMenu", "sndMenuFx", "sndReferee", "sndTable", "language"};
        EXPECT_EQ(claves(dir.path() / "gfx.ini"), esperadas);
        JsonStore escrito;
        ASSERT_TRUE(escrito.loadFile(ruta()));
        EXPECT_EQ(escrito.getString("screen_res_x_full"), "1280");
        EXPECT_EQ(escrito.getString("screen_res_y_full"), "720");
        EXPECT_EQ(escrito.getString("sndBalls"), "46");
        EXPECT_EQ(escrito.getString("vsync"), "1");
        EXPECT_EQ(config.fullScreen.width, 1280);
        EXPECT_FLOAT_EQ(config.sndCue, 0.42f);
    }
}

TEST_F(Gfx, ReadingAppliesDefaultsAndChecks) {
    dir.write("gfx.ini", R"({"screen_res_x_full": "1920", "screen_res_y_full": "1080", "frequency": "75",
        "screen_res_x_win": "150", "screen_res_y_win": "abc", "fullscreen": "1", "colordepth": "16",
        "vsync": "0", "smaa": "7", "limitFPS": "5", "texAnisotropy": "-3", "HUDscale": "-1",
        "browserScale": "nan", "sndCrowd": "250", "sndBalls": "-4", "texBalls": "9", "blurQuality": "x",
        "maxLights": "2", "language": "xx", "someoneElses": "kept?"})");
    currentLanguage = "en";
    GraphicsConfig config;
    JsonStore documento;
    loadGfxSettings(ruta(), documento, config);

    EXPECT_EQ(processGlobals.gfxIniCreated, 0);
    EXPECT_EQ(config.window.width, 200);
    EXPECT_EQ(config.window.height, 200);
    EXPECT_EQ(config.current.mode, 1);        // "fullscreen" without "screenMode": the desktop block
    EXPECT_EQ(config.current.colourDepth, 16);  // the file's, over the copied block
    EXPECT_FALSE(config.current.vsync);
    EXPECT_EQ(config.smaa, 4);
    EXPECT_EQ(config.limitFps, 10);
    EXPECT_EQ(config.texAnisotropy, 0);
    EXPECT_FLOAT_EQ(config.hudScale, 1.25f);
    EXPECT_FLOAT_EQ(config.browserScale, 0.0f);
    EXPECT_FLOAT_EQ(config.sndCrowd, 1.0f);
    EXPECT_FLOAT_EQ(config.sndBalls, 0.0f);
    EXPECT_EQ(config.texBalls, 4);
    EXPECT_EQ(config.blurQuality, 3);
    EXPECT_EQ(config.texTable, 0);            // missing quality keys read as 0
    EXPECT_EQ(config.maxLights, 10);          // never read
    EXPECT_EQ(currentLanguage, "xx");         // kept as it stands

    // A mode-2 file: the full-screen block's size and frequency with the file's colour depth.
    dir.write("gfx.ini", R"({"screen_res_x_full": "1920", "screen_res_y_full": "1080", "frequency": "75",
        "screenMode": "2", "fullscreen": "0", "colordepth": "24", "vsync": "1", "language": "en",
        "limitFPS": "", "HUDscale": "0"})");
    GraphicsConfig otra;
    loadGfxSettings(ruta(), documento, otra);
    EXPECT_EQ(otra.current.mode, 2);
    EXPECT_EQ(otra.current.width, 1920);
    EXPECT_EQ(otra.current.frequency, 75);
    EXPECT_EQ(otra.current.colourDepth, 24);
    EXPECT_EQ(otra.limitFps, 10000);
    EXPECT_FLOAT_EQ(otra.hudScale, 1.25f);
}

TEST_F(Gfx, SavingWritesEveryKeyFromAnEmptyDocument) {
    dir.write("gfx.ini", R"({"fullscreen": "1", "someoneElses": "x", "sndCrowd": "250"})");
    GraphicsConfig config;
    JsonStore documento;
    loadGfxSettings(ruta(), documento, config);
    ASSERT_TRUE(guardarGfxIni(config, ruta()));
    const std::vector<std::string> nombres = claves(dir.path() / "gfx.ini");
    EXPECT_EQ(nombres.size(), 49u);
    EXPECT_EQ(std::count(nombres.begin(), nombres.end(), "fullscreen"), 0);
    EXPECT_EQ(std::count(nombres.begin(), nombres.end(), "someoneElses"), 0);
    EXPECT_EQ(nombres[7], "screenMode");
    EXPECT_EQ(nombres[20], "language");
    JsonStore escrito;
    ASSERT_TRUE(escrito.loadFile(ruta()));
    EXPECT_EQ(escrito.getString("screenMode"), "1");
    EXPECT_EQ(escrito.getString("sndCrowd"), "100");
    EXPECT_EQ(escrito.getString("HUDscale"), "1.25");

    // An unwritable place: false, nothing shown.
    EXPECT_FALSE(guardarGfxIni(config, (dir.path() / "missing/gfx.ini").wstring()));
}

TEST_F(Gfx, AnUnwritableSettingsFolderEndsThroughFatalError) {
    struct Fatal {
        std::string texto;
    };
    const FatalErrorReporter previo = installFatalErrorReporter([](const std::string& m) { throw Fatal{m}; });
    const fs::path carpeta = dir.path() / "locked";
    fs::create_directory(carpeta);
    ::chmod(carpeta.c_str(), 0500);
    const bool esRoot = ::geteuid() == 0;  // root writes anyway; then use a missing folder
    const fs::path archivo = esRoot ? dir.path() / "nowhere/gfx.ini" : carpeta / "gfx.ini";
    GraphicsConfig config;
    JsonStore documento;
    try {
        loadGfxSettings(archivo.wstring(), documento, config);
        ADD_FAILURE() << "no fatal error";
    } catch (const Fatal& f) {
        EXPECT_EQ(f.texto, "Error creating configuration file " + archivo.string());
    }
    installFatalErrorReporter(previo);
    ::chmod(carpeta.c_str(), 0700);
}

TEST(IdiomaDelLocale, MapsThePrimaryLanguageOrFallsBackToEnglish) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    for (const auto& [lang, idioma] : {std::pair{"it_CH.UTF-8", "it"}, {"ru_RU.UTF-8", "en"}, {"zh_TW", "zh-cn"},
                                       {"es_ES@euro", "es"}, {"C", "en"}, {"", "en"}}) {
        ::setenv("LANG", lang, 1);
        EXPECT_EQ(idiomaDelLocale(), idioma) << lang;
    }
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(idiomaDelLocale(), "de");
    ::unsetenv("LC_ALL");
}
