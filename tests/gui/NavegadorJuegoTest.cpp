// The online client's own browser as the window system makes it (SistemaVentanas::crearNavegador
// on the real Chromium, found on PATH as "chromium", with the installation's guard): the
// switches the browser and its helper program are started with, the zoom of the graphics
// settings and the window's height, and the page's pop-ups: one that loads no document is judged
// and closed, and one that outlives the page is let go. The members site is a
// server of the test on 127.0.0.1.
#include <CEGUI/CEGUI.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CarpetasUsuario.h"
#include "app/LineaComandos.h"
#include "app/ProcessGlobals.h"
#include "app/Vista.h"
#include "foundation/LanguageFiles.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/ChromiumBrowser.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIWindow.h"
#include "gui/PantallasPartido.h"
#include "gui/SistemaVentanas.h"
#include "platform/InstallSettings.h"
#include "platform/WindowMessages.h"
#include "support/EntornoUsuario.h"
#include "support/Esperas.h"
#include "support/GlTestContext.h"
#include "support/RendererVacio.h"
#include "support/TestSupport.h"
#include "web/ChromiumEngine.h"
#include "web/PageServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr auto bound = cuevora::test::plazoNavegador;

// A renderer with a 640 × 360 display.
class RendererFalso : public cuevora::test::RendererVacio {
public:
    bool applyDisplayMode() override { return true; }
    void getGraphicsConfig(GraphicsConfig& config) override {
        config = GraphicsConfig{};
        config.current.width = 640;
        config.current.height = 360;
    }
};

std::string portOf(const std::string& url) { return url.substr(url.rfind(':') + 1, url.size() - url.rfind(':') - 2); }

// The lines of a file.
std::vector<std::string> lineas(const fs::path& archivo) {
    std::vector<std::string> out;
    std::istringstream texto(cuevora::test::readFile(archivo));
    for (std::string linea; std::getline(texto, linea);) out.push_back(linea);
    return out;
}

class NavegadorJuegoTest : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {640, 360}; }
    void SetUp() override {
        GlTest::SetUp();
        currentLanguage = "en";
        // The browser is the test's wrapper on PATH, which writes down its arguments and runs
        // the real one; the user's own browser only writes down what it is given.
        const char* path = std::getenv("PATH");
        const std::string real = web::findOnPath("chromium", path ? path : "");
        ASSERT_FALSE(real.empty()) << "is chromium on PATH?";
        envoltorio("chromium", real, "chromium.txt");
        const auto lanzador = herramientas.write(
            "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (herramientas.path() / "abiertas.txt").string() + "'\n");
        ::chmod(lanzador.c_str(), 0755);
        entorno.poner("PATH", herramientas.path().string() + ":" + (path ? path : "/usr/bin:/bin"));

        // The members site is the test's server; its pages open pop-ups.
        sitio = std::make_unique<cuevora::test::PageServer>(std::map<std::string, std::string>{
            {"/menu.html", "<html><body>menu</body></html>"}, {"/other.html", "<html><body>other</body></html>"}});
        instalacion.write("bin/installation.json", R"({"members_site_host":"127.0.0.1:)" + portOf(sitio->url()) + R"("})");
        instalacion.write("Data/web/docs/help.html", "<html><head><title>help</title></head><body>help</body></html>");
        ajustesAntes = platform::installSettingsPath();
        platform::setInstallSettingsPath(instalacion.path() / "bin" / "installation.json");
        // The GUI starts on the checkout's interface files; the browser then works in the
        // installation.
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(cuevora::test::sourceDir() / "bin");
        noLaunchedMatch = true;
        processGlobals.updateAvailable = 0;
        processGlobals.newUi = 0;
        carpetasUsuario.webcache = temporal.path() / "webcache";
        browserProfileName = "default";

        testing::internal::CaptureStdout();
        sistema = std::make_unique<SistemaVentanas>(nullptr, nullptr, &vista, &renderer, nullptr);
        testing::internal::GetCapturedStdout();
        sistema->inicializar();
        sistema->crearPantallas([] {});
        carpeta.reset();
        carpeta = std::make_unique<cuevora::test::WorkFolderScope>(instalacion.path() / "bin");
    }
    void TearDown() override {
        if (sistema) {
            cerrarNavegadores();
            // Its screens, help windows and message box go and the GUI stops, as the program's do.
            sistema->cerrarCeguiAlDestruir = true;
            sistema.reset();
        }
        // The close requests the pages' ends posted.
        platform::WindowMessage mensaje;
        while (platform::pollWindowMessage(mensaje)) {
        }
        platform::setInstallSettingsPath(ajustesAntes);
        processGlobals.updateAvailable = 0;
        carpeta.reset();
        GlTest::TearDown();
    }
    // The program's shut-down: one close request after another until the engine has ended.
    void cerrarNavegadores() {
        WebBrowserManager& gestor = sistema->gestorNavegadores;
        for (int paso = 0; paso < 20 && gestor.engine && !gestor.closeNextBrowser(); ++paso)
            cuevora::test::esperarQue(
                [&] { return gestor.browsers.empty() || gestor.browsers.back()->getClient().isClosed(); }, bound);
        if (gestor.engine) gestor.engine->stop();
        sistema->navegador.reset();
        gestor.browsers.clear();
    }
    // A program `nombre` in the tools folder that writes its arguments, one a line, to `archivo`
    // there and runs `real` with them.
    fs::path envoltorio(const std::string& nombre, const std::string& real, const std::string& archivo) {
        const fs::path guion = herramientas.write(
            nombre, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (herramientas.path() / archivo).string() + "'\nexec '" + real +
                        "' \"$@\"\n");
        ::chmod(guion.c_str(), 0755);
        return guion;
    }
    // The browser crearNavegador made.
    std::shared_ptr<ChromiumBrowser> navegador() {
        return std::dynamic_pointer_cast<ChromiumBrowser>(sistema->navegador.lock());
    }
    // The value of `expresion` in the session `sesion`, as JSON text ("" when it could not be
    // evaluated).
    std::string evaluar(const std::string& sesion, const std::string& expresion, bool gesto = false) {
        const std::string objeto = web::jsonObject({{"e", expresion}});
        const web::CommandResult respuesta = sistema->gestorNavegadores.engine->engine().call(
            "Runtime.evaluate",
            std::string(R"({"returnByValue":true,"userGesture":)") + (gesto ? "true" : "false") +
                R"(,"expression":)" + objeto.substr(5, objeto.size() - 6) + "}",
            sesion, 5000ms);
        rapidjson::Document documento;
        documento.Parse(respuesta.result.c_str(), respuesta.result.size());
        if (!respuesta.ok || documento.HasParseError() || !documento.IsObject() || documento.HasMember("exceptionDetails") ||
            !documento.HasMember("result") || !documento["result"].IsObject() || !documento["result"].HasMember("value"))
            return "";
        rapidjson::StringBuffer texto;
        rapidjson::Writer<rapidjson::StringBuffer> escritor(texto);
        documento["result"]["value"].Accept(escritor);
        return texto.GetString();
    }
    // The pages `browser`'s page opened that are still open, by target id.
    std::vector<std::string> popupsOf(const std::string& abridor) {
        const web::CommandResult respuesta =
            sistema->gestorNavegadores.engine->engine().call("Target.getTargets", "{}", {}, 5000ms);
        std::vector<std::string> ids;
        const std::string marca = "\"openerId\":\"" + abridor + "\"";
        for (std::size_t at = respuesta.result.find(marca); at != std::string::npos;
             at = respuesta.result.find(marca, at + 1)) {
            const std::size_t inicio = respuesta.result.rfind("\"targetId\":\"", at);
            if (inicio != std::string::npos) ids.push_back(respuesta.result.substr(inicio + 12, 32));
        }
        return ids;
    }
    // Whether some client holds the target `id` ("true" or "false"; "" when it is gone).
    std::string atada(const std::string& id) {
        const web::CommandResult respuesta =
            sistema->gestorNavegadores.engine->engine().call("Target.getTargets", "{}", {}, 5000ms);
        rapidjson::Document documento;
        documento.Parse(respuesta.result.c_str(), respuesta.result.size());
        if (documento.HasParseError() || !documento.IsObject() || !documento.HasMember("targetInfos")) return "";
        for (const auto& info : documento["targetInfos"].GetArray())
            if (info.HasMember("targetId") && info["targetId"].GetString() == id && info.HasMember("attached"))
                return info["attached"].GetBool() ? "true" : "false";
        return "";
    }
    // Makes the game's browser and waits until it shows the members site's menu page.
    std::shared_ptr<ChromiumBrowser> abrirMenu() {
        sistema->crearNavegador();
        auto browser = navegador();
        if (!browser || !browser->openError().empty()) return nullptr;
        const std::string menu = sitio->url() + "menu.html";
        browser->loadUrl(menu);
        if (!cuevora::test::esperarQue([&] { return evaluar(browser->sessionId(), "location.href") == "\"" + menu + "\""; },
                                       bound))
            return nullptr;
        return browser;
    }

    EntornoUsuario entorno;
    cuevora::test::TempDir temporal, herramientas, instalacion;
    std::unique_ptr<cuevora::test::PageServer> sitio;
    fs::path ajustesAntes;
    RendererFalso renderer;
    Vista vista;
    std::unique_ptr<SistemaVentanas> sistema;
    std::unique_ptr<cuevora::test::WorkFolderScope> carpeta;
};

TEST_F(NavegadorJuegoTest, TheBrowserAndItsHelperStartWithTheGamesSwitchesInOrder) {
    // The helper program the engine found beside the program, behind a wrapper of the test.
    sistema->arrancarMotor = [this](const std::string& cache) {
        WebBrowserManager& gestor = sistema->gestorNavegadores;
        if (!gestor.startCef(cache)) return false;
        gestor.engine->pageBridge.program =
            envoltorio("helper", gestor.engine->pageBridge.program, "helper.txt").string();
        return true;
    };
    sistema->crearNavegador();
    ASSERT_NE(navegador(), nullptr);
    ASSERT_TRUE(navegador()->openError().empty()) << navegador()->openError();

    const std::vector<std::string> switches = {"--enable-begin-frame-scheduling", "--disable-gpu",
                                               "--disable-gpu-compositing",
                                               "--disable-features=TouchpadAndWheelScrollLatching, AsyncWheelEvents"};
    const std::vector<std::string> browser = lineas(herramientas.path() / "chromium.txt");
    ASSERT_GE(browser.size(), 5u);
    EXPECT_EQ(browser[0], "--headless");
    EXPECT_EQ(std::vector<std::string>(browser.begin() + 1, browser.begin() + 5), switches);
    const std::vector<std::string> helper = lineas(herramientas.path() / "helper.txt");
    ASSERT_GE(helper.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(helper.begin(), helper.begin() + 4), switches);
    EXPECT_EQ(std::vector<std::string>(helper.begin() + 5, helper.begin() + 7),
              (std::vector<std::string>{"--software-version=1.10.4", "--language=en"}));
}

TEST_F(NavegadorJuegoTest, TheSettingsZoomLaysThePageOutAndTheWindowsHeightPlacesItsInput) {
    auto browser = abrirMenu();
    ASSERT_NE(browser, nullptr);
    const std::string sesion = browser->sessionId();
    // 640 × (360 − 44) pixels, at the page's own size.
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return evaluar(sesion, "innerWidth") == "640"; }, bound))
        << evaluar(sesion, "innerWidth");

    // The view's start applies the graphics settings' browser scale: 1.2 times larger, so the
    // page is laid out that much narrower and drawn at the view's size.
    sistema->fijarEscalaNavegador(1.0f);
    EXPECT_DOUBLE_EQ(browser->zoomLevel(), 1.0);
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return evaluar(sesion, "innerWidth") == "533"; }, bound))
        << evaluar(sesion, "innerWidth");
    EXPECT_NEAR(std::atof(evaluar(sesion, "devicePixelRatio").c_str()), 1.2, 1e-6);
    // A scale below the page's own size shrinks it; one beyond the browser's bounds stops there.
    sistema->fijarEscalaNavegador(-1.0f);
    EXPECT_TRUE(cuevora::test::esperarQue([&] { return evaluar(sesion, "innerWidth") == "768"; }, bound))
        << evaluar(sesion, "innerWidth");
    sistema->fijarEscalaNavegador(1000.0f);
    EXPECT_TRUE(cuevora::test::esperarQue(
        [&] {
            const std::string ancho = evaluar(sesion, "innerWidth");
            return ancho == "127" || ancho == "128";
        },
        bound))
        << evaluar(sesion, "innerWidth");

    // The window's drawing height, also after the window changes size; the login waits while an
    // update is pending.
    EXPECT_EQ(browser->windowHeight, 360);
    sistema->redimensionar(800, 500);
    EXPECT_EQ(browser->windowHeight, 500);
    ASSERT_TRUE(browser->updatePending);
    EXPECT_FALSE(browser->updatePending());
    processGlobals.updateAvailable = 1;
    EXPECT_TRUE(browser->updatePending());
}

TEST_F(NavegadorJuegoTest, APopupThatLoadsNoDocumentIsJudgedAndClosedAndEveryEndIsWrittenDown) {
    auto browser = abrirMenu();
    ASSERT_NE(browser, nullptr);
    const std::string sesion = browser->sessionId();
    const std::string menu = sitio->url() + "menu.html";

    testing::internal::CaptureStderr();
    // A blank pop-up is no pop-up of the allowpop list: it closes, and its address, judged as a
    // navigation of the page, is refused there (no web address: nothing goes outside).
    evaluar(sesion, "window.open('about:blank'); 1", true);
    const bool cerrada = cuevora::test::esperarQue([&] { return browser->popupsEnded() == 1; }, bound);
    const bool sinPopups = cuevora::test::esperarQue([&] { return popupsOf(browser->targetId()).empty(); }, bound);
    // A local page stays a pop-up; when it closes itself its end is written down too.
    const std::string ayuda = std::string("http://") + web::localPageHost + "/help.html";
    evaluar(sesion, "window.ayuda = window.open('" + ayuda + "'); 1", true);
    const bool abierta = cuevora::test::esperarQue([&] { return popupsOf(browser->targetId()).size() == 1; }, bound);
    evaluar(sesion, "window.ayuda.close(); 1");
    const bool cerradaSola = cuevora::test::esperarQue([&] { return browser->popupsEnded() == 2; }, bound);
    const std::string salida = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(cerrada);
    EXPECT_TRUE(sinPopups);
    EXPECT_EQ(evaluar(sesion, "location.href"), "\"" + menu + "\"");
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(cerradaSola);
    EXPECT_EQ(cuevora::test::readFile(herramientas.path() / "abiertas.txt"), "");
    const std::string lineasCierre = "Closing popup\nBefore closing popup\n";
    const std::size_t primera = salida.find(lineasCierre);
    ASSERT_NE(primera, std::string::npos) << salida;
    EXPECT_NE(salida.find(lineasCierre, primera + 1), std::string::npos) << salida;
}

TEST_F(NavegadorJuegoTest, APopupThatOutlivesThePageIsLetGo) {
    auto browser = abrirMenu();
    ASSERT_NE(browser, nullptr);
    const std::string ayuda = std::string("http://") + web::localPageHost + "/help.html";
    evaluar(browser->sessionId(), "window.open('" + ayuda + "'); 1", true);
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return popupsOf(browser->targetId()).size() == 1; }, bound));
    const std::string popup = popupsOf(browser->targetId()).front();
    // The page holds it: its requests wait for the page's judgement.
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return atada(popup) == "true"; }, bound));

    // The program's shut-down closes the page first: the pop-up stays open, no longer held.
    testing::internal::CaptureStderr();
    sistema->gestorNavegadores.closeNextBrowser();
    const bool cerrada = cuevora::test::esperarQue([&] { return browser->isClosed(); }, bound);
    const bool suelta = cuevora::test::esperarQue([&] { return atada(popup) == "false"; }, bound);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cerrada);
    EXPECT_TRUE(suelta) << atada(popup);
}

}  // namespace
