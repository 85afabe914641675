// A post program that does not build, in an installation of the test's own whose "frame.shd"
// names a fragment program with a syntax error: the shader builder's text leaves the renderer's
// GL start-up as it is, and in the game's start-up it leaves the view's first screen state and
// ends the program with the start-up report, before the Model thread or the main loop run.
#include "app/Arranque.h"
#include "app/ProcessGlobals.h"
#include "app/SonidoGrabado.h"
#include "app/SoundSystem_interface.h"
#include "foundation/FatalError.h"
#include "foundation/RegistroPrograma.h"
#include "platform/InstallSettings.h"
#include "platform/MessageBox.h"
#include "render/OglWin32.h"
#include "render/PruebaRenderer.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "support/EntornoUsuario.h"
#include "support/TestSupport.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using namespace cuevora::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFrameRoto = R"(<?xml version="1.0" encoding="utf-8"?>
<shader name="frame">
  <vertex file="pantalla.vert"/>
  <fragment file="frame_roto.frag">
    <tstage name="colormap" type="sampler2D" desc="source" uvLayer="1"/>
  </fragment>
</shader>
)";
constexpr const char* kFragmentoRoto = "uniform sampler2D colormap;\nvoid main() { gl_FragColor = texture2D(colormap, ; }\n";

// Links in `hacia` every entry of `desde` but `salvo`.
void enlazarSalvo(const fs::path& desde, const fs::path& hacia, const std::string& salvo) {
    fs::create_directories(hacia);
    for (const fs::directory_entry& e : fs::directory_iterator(desde)) {
        if (e.path().filename() == salvo) continue;
        if (e.is_directory()) fs::create_directory_symlink(e.path(), hacia / e.path().filename());
        else fs::create_symlink(e.path(), hacia / e.path().filename());
    }
}

// The program's private content installation again (bin/, data/, lang/, datafiles/), its
// folders linked, but with a broken "frame.shd" of its own among the shipped programs.
struct InstalacionPostRota {
    InstalacionPostRota() {
        const fs::path contenido = contentDir();
        fs::create_directories(dir.path() / "bin");
        for (const char* carpeta : {"lang", "datafiles"})
            fs::create_directory_symlink(contenido / carpeta, dir.path() / carpeta);
        enlazarSalvo(contenido / "data", dir.path() / "data", "common");
        enlazarSalvo(contenido / "data" / "common", dir.path() / "data" / "common", "shaders");
        enlazarSalvo(contenido / "data" / "common" / "shaders", dir.path() / "data" / "common" / "shaders", "frame.shd");
        dir.write("data/common/shaders/frame.shd", kFrameRoto);
        dir.write("data/common/shaders/frame_roto.frag", kFragmentoRoto);
    }
    fs::path bin() const { return dir.path() / "bin"; }
    /// How the shader builder's error begins for the broken program (its path as the work
    /// folder resolves it).
    std::string errorCompilacion() const {
        return "Error compiling shader " + (dir.path() / "data" / "common" / "shaders").string() + "\\frame_roto.frag: ";
    }
    TempDir dir;
};

class PostRotoTest : public PruebaRenderer<OGLPrueba> {
protected:
    InstalacionPostRota instalacion;
    WorkFolderScope trabajoRoto_{instalacion.bin()};
};

// Not a std::exception, so that start-up's own handler does not take it.
struct Fatal {
    std::string texto;
};

}  // namespace

TEST_F(PostRotoTest, TheBuildersTextLeavesTheGlStartUp) {
    // What the shader builder itself says of the description.
    std::string delConstructor;
    try {
        ShaderProgram programa;
        programa.build(ShaderInfo("../data/common/shaders/frame.shd"));
    } catch (const std::runtime_error& e) {
        delConstructor = e.what();
    }
    ASSERT_EQ(delConstructor.rfind(instalacion.errorCompilacion(), 0), 0u) << delConstructor;

    crearRenderer();
    try {
        renderer->initGraphics();
        ADD_FAILURE() << "GL start-up went through a post program that does not build";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), delConstructor);
    }
}

TEST(ArranquePostRoto, TheGameEndsWithTheStartUpReportBeforeItsLoopRuns) {
    ensureXDisplay();
    InstalacionPostRota instalacion;
    EntornoUsuario cuenta;
    const fs::path original = fs::current_path();
    // The members site is a closed local port: the version check fails at once.
    instalacion.dir.write("installation.json", "{\"WorkDir\": \"" + instalacion.bin().string() +
                                                   "\", \"members_site_host\": \"127.0.0.1:1\"}");
    platform::setInstallSettingsPath(instalacion.dir.path() / "installation.json");
    platform::setMessageBoxHook([](const platform::MessageBoxRequest&) { return platform::MessageBoxAnswer::Ok; });
    SoundSystemGrabador sonidos;
    installSoundSystem(&sonidos);
    // The game's own window with its renderer, as the programs make it.
    bool ventanaHecha = false;
    instalarPiezasPrograma({.crearVentana = [&](JuegoBillar& juego, Vista& vista, ControlSonido_interface& sonido,
                                                GraphicsConfig& config) {
        ventanaHecha = true;
        return std::unique_ptr<Renderer>(std::make_unique<OglWin32>(&juego, &vista, &sonido, &config));
    }});

    int resultado = -1;
    std::string informe;
    try {
        resultado = initApplication({"cuevora-online", "--new-ui"}, [](const std::string& paso) {
            if (paso == "runGame") installFatalErrorReporter([](const std::string& m) { throw Fatal{m}; });
        });
    } catch (const Fatal& f) {
        informe = f.texto;
    }

    EXPECT_TRUE(ventanaHecha);
    // The builder's text, then the launch note and the scope trace.
    const std::string cabecera = "Main thread exception: " + instalacion.errorCompilacion();
    ASSERT_EQ(informe.rfind(cabecera, 0), 0u) << informe;
    const std::size_t nota = informe.find("\nonline: 1\n");
    ASSERT_NE(nota, std::string::npos) << informe;
    EXPECT_GT(nota, cabecera.size() + 1);  // the compiler's own words are in between
    EXPECT_NE(informe.find("runGame"), std::string::npos) << informe;
    EXPECT_EQ(resultado, -1);
    // The view never reached its first screen: no Model thread, no view handed to the process.
    EXPECT_FALSE(modelThread.joinable());
    EXPECT_EQ(processGlobals.view, nullptr);

    installSoundSystem(nullptr);
    installFatalErrorReporter({});
    instalarPiezasPrograma({});
    cerrarRegistroPrograma();
    platform::setInstallSettingsPath({});
    platform::setMessageBoxHook({});
    fs::current_path(original);
}
