// The offline program's start-up against an installation of the test's own: the steps in their
// order up to the main loop, and the installation lookup's failures, after which no step runs.
#include "app/ConfiguracionGeneral.h"
#include "app/DoblesVista.h"
#include "app/ProcessGlobals.h"
#include "app/SystemInfo.h"
#include "foundation/FatalError.h"
#include "foundation/LanguageFiles.h"
#include "foundation/RegistroPrograma.h"
#include "match/JuegoBillar.h"
#include "offline/ArranqueOffline.h"
#include "offline/JuegoBillarOffline.h"
#include "physics/BetaPhysics.h"
#include "platform/InstallSettings.h"
#include "platform/MessageBox.h"
#include "support/EntornoUsuario.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Not a std::exception, so that start-up's own handler does not take it.
struct Fatal {
    std::string texto;
};

class ArranqueOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(cuenta.dir.path() / "bin");
        fs::create_directory_symlink(cuevora::test::sourceDir() / "lang", cuenta.dir.path() / "lang");
        escribirInstalacion("\"" + (cuenta.dir.path() / "bin").string() + "\"");
        platform::setInstallSettingsPath(cuenta.dir.path() / "installation.json");
        platform::setMessageBoxHook([](const platform::MessageBoxRequest&) { return platform::MessageBoxAnswer::Ok; });
        cuenta.poner("LC_ALL", "it_IT.UTF-8");
    }
    void TearDown() override {
        cerrarRegistroPrograma();
        platform::setInstallSettingsPath({});
        platform::setMessageBoxHook({});
        fs::current_path(original);
    }
    void escribirInstalacion(const std::string& valor) {
        cuenta.dir.write("installation.json", "{\"WorkDir\": " + valor + "}");
    }

    // arranqueOffline with fatal errors thrown (the reporter is installed again after the step
    // that installs the program's own); the fatal text, or nothing.
    std::string arrancar(const std::vector<std::string>& args, int& resultado) {
        try {
            resultado = arranqueOffline(args, [&](const std::string& p) {
                pasos.push_back(p);
                if (p == "exitCleanup") installFatalErrorReporter([](const std::string& m) { throw Fatal{m}; });
            });
        } catch (const Fatal& f) {
            return f.texto;
        }
        return {};
    }

    EntornoUsuario cuenta;
    std::vector<std::string> pasos;
    fs::path original = fs::current_path();
};

}  // namespace

TEST_F(ArranqueOfflineTest, TheStepsRunInOrderAndTheLocalLoopEndsWithTheWindow) {
    JuegoBillarOffline* juego = nullptr;
    instalarPiezasPrograma({
        .crearVentana =
            [](JuegoBillar&, Vista&, ControlSonido_interface&, GraphicsConfig&) {
                auto r = std::make_unique<RendererGuion>();
                r->guion = {{true, false}, {false, false}};
                return std::unique_ptr<Renderer>(std::move(r));
            },
        .crearJuego = [&](std::optional<OnlineLaunchParams> lanzamiento) -> std::unique_ptr<JuegoBillar> {
            EXPECT_FALSE(lanzamiento);
            auto j = std::make_unique<JuegoBillarOffline>();
            juego = j.get();
            return j;
        },
        .bucleModelo = ejecutarModeloOffline,
    });
    int resultado = -1;
    EXPECT_EQ(arrancar({"cuevora", "--server", "s", "--port", "4000", "--ball_cf_restitution", "0.9"}, resultado), "");
    EXPECT_EQ(resultado, 0);
    EXPECT_EQ(pasos, (std::vector<std::string>{"crashReporter", "exitCleanup", "commandLine", "installFolder", "language",
                                               "systemInfo", "userFolders", "programLog", "settings", "oldNicknames", "errorTexts",
                                               "crashReports", "seed", "runGame"}));
    EXPECT_DOUBLE_EQ(ballCfRestitution(), 0.9);
    setBallCfRestitution(RESPUESTA_BOLAS_INICIAL);
    EXPECT_TRUE(noLaunchedMatch);
    EXPECT_EQ(processGlobals.onlineLaunch, nullptr);
    EXPECT_EQ(installFolder, (cuenta.dir.path() / "bin").string());
    EXPECT_EQ(fs::current_path(), fs::canonical(cuenta.dir.path() / "bin"));
    EXPECT_EQ(currentLanguage, "it");
    EXPECT_FALSE(systemInfo().os.empty());
    EXPECT_TRUE(fs::exists(cuenta.home() / ".config/Cuevora/settings/general.ini"));
    EXPECT_TRUE(fs::exists(cuenta.home() / ".config/Cuevora/settings/gfx.ini"));
    // The offline manager ran the local loop: the view's end aborted it in the menus.
    ASSERT_NE(juego, nullptr);
    EXPECT_EQ(processGlobals.gameManager, juego);
    EXPECT_EQ(juego->enLinea.load(), 0);
    EXPECT_EQ(juego->getEstado(), estadoJuego::FIN_MODELO);
    EXPECT_EQ(juego->getTextoError(), "");
    // Its diagnostics go to its own log in the user's local folder.
    EXPECT_EQ(rutaRegistroPrograma(), cuenta.home() / ".local/share/Cuevora/cuevora.log");
    EXPECT_TRUE(fs::exists(cuenta.home() / ".local/share/Cuevora/cuevora.log"));
}

TEST_F(ArranqueOfflineTest, InstallationLookupFailuresStopBeforeAnyLaterStep) {
    struct Caso {
        std::string instalacion;  // the installation file's text; empty: a folder in its place
        std::string texto;
    };
    const std::string largo(1100, 'x');
    const std::vector<Caso> casos = {
        {"{\"WorkDir\"", "Cuevora is not correctly installed."},
        {"{\"WorkDir\": \"" + largo + "\"}", "Error retrieving game path. Buffer too small."},
        {"{\"WorkDir\": \"\"}", "Error retrieving game path. Registry value not found."},
        {"{\"WorkDir\": \"/no/such/folder\"}", "Error setting working directory: 2"},
    };
    for (const Caso& caso : casos) {
        cuenta.dir.write("installation.json", caso.instalacion);
        pasos.clear();
        int resultado = -1;
        EXPECT_EQ(arrancar({"cuevora"}, resultado), caso.texto);
        EXPECT_EQ(pasos.back(), "installFolder") << caso.texto;
        EXPECT_FALSE(fs::exists(cuenta.home() / ".config/Cuevora")) << caso.texto;
    }
}
