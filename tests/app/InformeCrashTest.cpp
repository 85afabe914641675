// Crash reports: a child process that really faults leaves its report, which the next start
// sends to the members-site stand-in.
#include "MaquinaPrueba.h"
#include "SitioMiembrosPrueba.h"
#include "app/CarpetasUsuario.h"
#include "app/InformeCrash.h"
#include "app/InformeFatal.h"
#include "app/ProcessGlobals.h"
#include "app/SystemInfo.h"
#include "match/JuegoBillar.h"
#include "players/Jugador.h"
#include "support/EntornoUsuario.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::MessageBoxAnswer;

namespace {

// Writes into a page that allows no access: a real fault, which no checker of the build
// reports before the processor does.
void fault() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

std::vector<fs::path> informes() {
    std::vector<fs::path> encontrados;
    if (fs::is_directory(carpetaInformesCrash()))
        for (const auto& entrada : fs::directory_iterator(carpetaInformesCrash())) encontrados.push_back(entrada.path());
    return encontrados;
}

// A match manager whose current player is the one the test gives.
class JuegoConJugador : public JuegoBillar {
public:
    Jugador* getJugadorActual() const override { return jugador; }
    Jugador* jugador = nullptr;
};

// A player account with its two settings files and a known machine.
class InformeCrash : public ::testing::Test {
protected:
    void SetUp() override {
        carpetasUsuario.generalIni = cuenta.dir.write("general.ini", "{\"maxReplayShots\": \"5\"}");
        carpetasUsuario.gfxIni = cuenta.dir.write("gfx.ini", "{\"language\": \"es\"}");
    }
    void TearDown() override { carpetasUsuario = CarpetasUsuario(); }

    MaquinaPrueba maquina;
    EntornoUsuario cuenta;
};

}  // namespace

TEST_F(InformeCrash, AFaultLeavesAReportThatTheNextStartSendsAndRemoves) {
    Jugador jugador("Bola 8", "Bola 8", "Bola 8", 2, "es", "", false, 0, 0, false);
    const fs::path perfil = cuenta.dir.path() / "perfil.json";
    ASSERT_TRUE(jugador.guardarPerfil(perfil.wstring()));
    JuegoConJugador juego;
    juego.jugador = &jugador;
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            processGlobals.gameManager = &juego;
            ::signal(SIGSEGV, SIG_DFL);
            if (!setUpCrashReporter(true)) std::_Exit(3);
            fault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    const std::vector<fs::path> dejados = informes();
    ASSERT_EQ(dejados.size(), 1u);
    const std::string informe = cuevora::test::readFile(dejados[0] / "report.txt");
    EXPECT_EQ(informe.rfind("Cuevora 1.10.4_online crash report\nSignal: 11 (SIGSEGV)\n", 0), 0u) << informe;
    EXPECT_NE(informe.find("\nStack:\n#0 0x"), std::string::npos) << informe;
    // The frames name their module: the test program itself among them.
    const std::string programa = fs::read_symlink("/proc/self/exe").string();
    EXPECT_NE(informe.find(" " + programa + " +0x"), std::string::npos) << informe;
    EXPECT_NE(informe.find("\nModules:\n"), std::string::npos);
    EXPECT_EQ(cuevora::test::readFile(dejados[0] / "systemInfo.txt"), descripcionMaquina(systemInfo()));
    EXPECT_EQ(cuevora::test::readFile(dejados[0] / "general.ini"), "{\"maxReplayShots\": \"5\"}");
    EXPECT_EQ(cuevora::test::readFile(dejados[0] / "gfx.ini"), "{\"language\": \"es\"}");
    // The profile's path is noted; the profile itself waits for the player's word.
    EXPECT_EQ(cuevora::test::readFile(dejados[0] / "profile.path"), perfil.string());

    SitioMiembrosPrueba sitio;
    sitio.servidor.responder(ERROR_REPORT_PATH, {200, "text/html", "ok"});
    EXPECT_EQ(enviarInformesCrash(), 1u);
    const auto recibidas = sitio.servidor.peticiones();
    ASSERT_EQ(recibidas.size(), 1u);
    std::string esperado;
    for (char c : informe + "\n\n--- systemInfo.txt ---\n" + descripcionMaquina(systemInfo()) +
                      "\n\n--- general.ini ---\n{\"maxReplayShots\": \"5\"}\n\n--- gfx.ini ---\n{\"language\": \"es\"}") {
        if (c == '\n') esperado += '\r';
        esperado += c;
    }
    EXPECT_EQ(recibidas[0].campos.at("msg"), esperado);
    EXPECT_EQ(sitio.mostradas().size(), 1u);  // asked about the profile; the answer was No
    EXPECT_TRUE(informes().empty());
}

TEST_F(InformeCrash, AFaultOnceTheExitHasBegunIsReportedWithoutTheProgramsFiles) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            ::signal(SIGABRT, SIG_DFL);
            // Registered before the handler, so it runs after the handler's own exit step, as a
            // checker's abort at the very end of a process does.
            std::atexit([] { std::abort(); });
            if (!setUpCrashReporter(false)) std::_Exit(3);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");

    const std::vector<fs::path> dejados = informes();
    ASSERT_EQ(dejados.size(), 1u);
    const std::string informe = cuevora::test::readFile(dejados[0] / "report.txt");
    EXPECT_EQ(informe.rfind("Cuevora 1.10.4 crash report\nSignal: 6 (SIGABRT)\n", 0), 0u) << informe;
    for (const char* nombre : {"systemInfo.txt", "general.ini", "gfx.ini", "profile.path"})
        EXPECT_FALSE(fs::exists(dejados[0] / nombre)) << nombre;
}

TEST_F(InformeCrash, TheProfileGoesOnlyWhenThePlayerAgreesAndFailedReportsStay) {
    const fs::path perfil = cuenta.dir.write("perfil.json", "{\"nick\": \"Bola 8\"}");
    const auto dejar = [&](const std::string& nombre, bool conInforme) {
        const fs::path carpeta = carpetaInformesCrash() / nombre;
        fs::create_directories(carpeta);
        if (conInforme) std::ofstream(carpeta / "report.txt") << "crash " << nombre;
        std::ofstream(carpeta / "profile.path") << perfil.string();
    };
    SitioMiembrosPrueba sitio;
    for (const MessageBoxAnswer respuesta : {MessageBoxAnswer::No, MessageBoxAnswer::Yes}) {
        SCOPED_TRACE(respuesta == MessageBoxAnswer::Yes ? "yes" : "no");
        sitio.respuesta = respuesta;
        const std::size_t antes = sitio.servidor.peticiones().size();
        dejar("100-1", true);
        dejar("100-2", true);
        dejar("100-3", false);  // the handler died before its report: removed unsent
        sitio.servidor.responder(ERROR_REPORT_PATH, {200, "text/html", "ok"});
        EXPECT_EQ(enviarInformesCrash(), 2u);
        const auto recibidas = sitio.servidor.peticiones();
        ASSERT_EQ(recibidas.size(), antes + 2);
        for (std::size_t i = antes; i < recibidas.size(); ++i) {
            const std::string msg = recibidas[i].campos.at("msg");
            EXPECT_EQ(msg.rfind("crash 100-" + std::to_string(i - antes + 1), 0), 0u) << msg;
            EXPECT_EQ(msg.find("Bola 8") != std::string::npos, respuesta == MessageBoxAnswer::Yes) << msg;
        }
        EXPECT_TRUE(informes().empty());
    }
    EXPECT_EQ(sitio.mostradas().size(), 2u);  // asked once per start

    // A site that fails keeps the report for the next start.
    dejar("200-1", true);
    sitio.servidor.responder(ERROR_REPORT_PATH, {500, "text/html", "down"});
    EXPECT_EQ(enviarInformesCrash(), 0u);
    EXPECT_EQ(informes().size(), 1u);
}
