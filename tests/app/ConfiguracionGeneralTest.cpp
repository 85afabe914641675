// "general.ini": the first start, reading with defaults and checks, keeping unknown members, and
// the fatal case when the file can be neither read nor written.
#include "app/CarpetasUsuario.h"
#include "app/ConfiguracionGeneral.h"
#include "foundation/FatalError.h"
#include "support/EntornoUsuario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Fatal {
    std::string texto;
};

class GeneralIni : public ::testing::Test {
protected:
    void SetUp() override {
        previo = installFatalErrorReporter([](const std::string& m) { throw Fatal{m}; });
        ASSERT_TRUE(setUpUserFolders());
        ruta = carpetasUsuario.generalIni;
    }
    void TearDown() override { installFatalErrorReporter(previo); }

    EntornoUsuario cuenta;
    FatalErrorReporter previo;
    fs::path ruta;
};

}  // namespace

TEST_F(GeneralIni, TheFirstStartWritesTheInitialValues) {
    ASSERT_TRUE(loadGeneralConfig());
    JsonStore escrito(ruta.wstring());
    for (const auto& [clave, valor] : {std::pair{"maxReplayShots", "5"}, {"recordReplay", "1"}, {"autoSaveReplay", "0"},
                                       {"replayFidelity", "4"}, {"simBufferSize", "100"}, {"simBufferInterval_ms", "1"}})
        EXPECT_EQ(escrito.getString(clave), valor) << clave;
    // Read again, the same values come back.
    ConfiguracionGeneral leida;
    ASSERT_TRUE(leida.cargar());
    EXPECT_TRUE(leida.recordReplay);
    EXPECT_EQ(leida.simBufferSize, 100);
    EXPECT_EQ(leida.replayFidelity, 4);
}

TEST_F(GeneralIni, ValuesAreReadWithTheirDefaultsAndChecks) {
    struct Caso {
        const char* texto;
        bool record;
        std::int32_t size, interval;
        std::int16_t fidelity;
    };
    for (const Caso& caso : {
             Caso{R"({"maxReplayShots": "7"})", false, 50, 2, 0},  // missing keys take the file defaults
             Caso{R"({"simBufferSize": "1", "simBufferInterval_ms": "0"})", false, 2, 1, 0},
             Caso{R"({"simBufferSize": "-3", "simBufferInterval_ms": "-5", "recordReplay": "true"})", true, 2, 1, 0},
             Caso{R"({"replayFidelity": "65537", "recordReplay": "0"})", false, 50, 2, 1},  // kept to 16 bits
         }) {
        cuenta.dir.write("general.ini", caso.texto);
        ConfiguracionGeneral c;
        ASSERT_TRUE(c.cargar((cuenta.dir.path() / "general.ini").wstring())) << caso.texto;
        EXPECT_EQ(c.recordReplay, caso.record) << caso.texto;
        EXPECT_EQ(c.simBufferSize, caso.size) << caso.texto;
        EXPECT_EQ(c.simBufferInterval_ms, caso.interval) << caso.texto;
        EXPECT_EQ(c.replayFidelity, caso.fidelity) << caso.texto;
    }
}

TEST_F(GeneralIni, SavingKeepsMembersItDoesNotKnowAndACopyCarriesTheDocument) {
    cuenta.dir.write("x.ini", R"({"someoneElses": "kept", "maxReplayShots": "9"})");
    ConfiguracionGeneral c;
    ASSERT_TRUE(c.cargar((cuenta.dir.path() / "x.ini").wstring()));
    ConfiguracionGeneral copia = c;
    copia.autoSaveReplay = true;
    EXPECT_EQ(copia.maxReplayShots, 9);
    ASSERT_TRUE(copia.guardar(ruta.wstring()));
    JsonStore escrito(ruta.wstring());
    EXPECT_EQ(escrito.getString("someoneElses"), "kept");
    EXPECT_EQ(escrito.getString("maxReplayShots"), "9");
    EXPECT_EQ(escrito.getString("autoSaveReplay"), "1");
    // The source's own document is untouched by the copy's save.
    EXPECT_EQ(c.documento.getString("autoSaveReplay"), "");
}

TEST_F(GeneralIni, AnUnreadableFileIsReplacedQuietly) {
    for (const char* roto : {"{not json", "[1, 2]", ""}) {
        std::FILE* f = std::fopen(ruta.c_str(), "wb");
        std::fputs(roto, f);
        std::fclose(f);
        configuracionGeneral = ConfiguracionGeneral();
        ASSERT_TRUE(loadGeneralConfig()) << roto;
        JsonStore escrito(ruta.wstring());
        EXPECT_EQ(escrito.getString("simBufferSize"), "100") << roto;
        EXPECT_EQ(escrito.getString("recordReplay"), "1") << roto;
    }
}

TEST_F(GeneralIni, AFileThatCanBeNeitherReadNorWrittenIsFatal) {
    fs::create_directory(ruta);  // a folder where the file belongs
    try {
        loadGeneralConfig();
        ADD_FAILURE() << "no fatal error";
    } catch (const Fatal& f) {
        EXPECT_EQ(f.texto, "General configuration couldn't be loaded nor saved.");
    }
}
