// The software-version check against the members-site stand-in: what each reply leads to, the
// compulsory-update box with the link opened by a stand-in "xdg-open", and the silent failures.
#include "SitioMiembrosPrueba.h"
#include "app/ProcessGlobals.h"
#include "app/VersionSoftware.h"
#include "support/EntornoUsuario.h"
#include "support/Esperas.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using cuevora::test::RespuestaApiPrueba;
using platform::MessageBoxAnswer;

namespace {

// Each test gets its own site, text file and fake link opener. The check is run through
// comprobar(), which turns the process ending into a return value, so one test can run several
// checks in a row.
class VersionSoftware : public ::testing::Test {
protected:
    void SetUp() override {
        processGlobals.updateAvailable = 0;
        // Text 10 is the caption and text 12 the message. The two _{s}_ marks in the message are
        // filled in order, first with the running version and then with the site's address.
        const auto textos = sitio.dir.write(
            "en.lng", "{\"10\": \"Update required\", \"12\": \"Version _{s}_ is too old: get the new one at _{s}_\"}");
        errorTexts.load(textos.wstring(), L"");
        // A stand-in "xdg-open" first on PATH writes its arguments to a file.
        fs::create_directory(sitio.dir.path() / "bin");
        // The script writes to a temporary name and then renames it, so a test that sees the .args
        // file never reads it half written. Each argument is followed by a bar, which makes the
        // number of arguments visible: one address gives "address|".
        const auto abridor = sitio.dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args.tmp\"\n"
                                                               "mv \"$0.args.tmp\" \"$0.args\"\n");
        ::chmod(abridor.c_str(), 0755);
        const char* ruta = std::getenv("PATH");
        // The fake must come first to be found before a real xdg-open. The rest of PATH stays
        // because the script itself needs mv.
        entorno.poner("PATH", (sitio.dir.path() / "bin").string() + ":" + (ruta ? ruta : "/usr/bin:/bin"));
    }
    void TearDown() override {
        errorTexts = StringsStore();
        processGlobals.updateAvailable = 0;
    }

    // Runs the check; the exit code when it ended the process, else -1.
    int comprobar() {
        // The hook installed by the site throws where the process would have ended, so nothing
        // after that point in the check runs.
        try {
            checkSoftwareVersion();
        } catch (const FinPrueba& fin) {
            return fin.codigo;
        }
        return -1;
    }

    void responder(const std::string& cuerpo, int estado = 200, const std::string& tipo = "application/json") {
        sitio.servidor.responder(SOFTWARE_VERSION_PATH, RespuestaApiPrueba{estado, tipo, cuerpo});
    }

    fs::path argumentosAbridor() const { return sitio.dir.path() / "bin/xdg-open.args"; }

    EntornoUsuario entorno;
    SitioMiembrosPrueba sitio;
};

}  // namespace

TEST(CompararVersiones, ComparesComponentByComponent) {
    struct Caso {
        const char* a;
        const char* b;
        int esperado;
    };
    // The cases fit this rule: in each component the longer text is greater, and equal lengths
    // compare by character. So "10" beats "9" and "4b" beats "4a", but also "02" beats "3", which
    // a purely numeric comparison would reverse. When one version runs out of components first, it
    // is the lower: "1.10" is below "1.10.0".
    for (const Caso& c : {Caso{"1.10.4", "1.9.0", 1}, Caso{"1.10.4", "1.10.9", -1}, Caso{"1.10", "1.10.0", -1},
                          Caso{"1.10.0", "1.10", 1}, Caso{"1.10.4b", "1.10.4a", 1}, Caso{"1.10.4", "1.10.4", 0},
                          Caso{"1.10.4", "1.10.5", -1}, Caso{"2", "10", -1}, Caso{"1.2a", "1.2", 1},
                          Caso{"1.02", "1.3", 1}, Caso{"", "1", -1}, Caso{"", "", 0}}) {
        EXPECT_EQ(compararVersiones(c.a, c.b), c.esperado) << c.a << " vs " << c.b;
    }
}

TEST_F(VersionSoftware, AskesTheSiteWithAGetAndActsOnTheServedRange) {
    struct Caso {
        std::string respuesta;
        int actualizacion;
    };
    // The running version is 1.10.4. Outside min to max the flag becomes 1, whether too old (min
    // 1.10.5) or too new (max 1.10.3), as long as minToUpdate is absent, empty or not above
    // 1.10.4. In the last case the version is inside the range, so a minToUpdate of 1.10.5 has no
    // effect.
    const Caso casos[] = {
        {R"({"min": "1.9.0", "max": "1.10.9"})", 0},
        {R"({"min": "1.10.5", "max": "1.11", "minToUpdate": ""})", 1},
        {R"({"min": "1.10.5", "max": "1.11", "minToUpdate": "1.10.0"})", 1},
        {R"({"min": "1.10.5", "max": "1.11"})", 1},
        {R"({"min": "1.0", "max": "1.10.3", "minToUpdate": "1.10.0"})", 1},
        {R"({"min": "1.10.4", "max": "1.10.4", "minToUpdate": "1.10.5"})", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.respuesta);
        // Cleared for each case, or the 1 left by an earlier case would hide a check that did
        // nothing.
        processGlobals.updateAvailable = 0;
        responder(caso.respuesta);
        EXPECT_EQ(comprobar(), -1);
        EXPECT_EQ(processGlobals.updateAvailable, caso.actualizacion);
    }
    EXPECT_TRUE(sitio.mostradas().empty());
    const auto recibidas = sitio.servidor.peticiones();
    ASSERT_EQ(recibidas.size(), std::size(casos));
    EXPECT_EQ(recibidas[0].metodo, "GET");
    EXPECT_EQ(recibidas[0].objetivo, SOFTWARE_VERSION_PATH);
    EXPECT_EQ(recibidas[0].cabecera("User-Agent"), "MyBrowser");
    EXPECT_EQ(recibidas[0].cuerpo, "");
}

TEST_F(VersionSoftware, ACompulsoryUpdateShowsTheBoxOpensTheSiteOnYesAndEndsWithCode0) {
    // 1.10.4 is below min and also below minToUpdate, and the two together make the update
    // compulsory.
    responder(R"({"min": "1.10.5", "max": "1.12", "minToUpdate": "1.10.5"})");
    const std::string direccion = "https://127.0.0.1:" + std::to_string(sitio.servidor.puerto()) + "/";

    sitio.respuesta = MessageBoxAnswer::No;
    EXPECT_EQ(comprobar(), 0);
    ASSERT_EQ(sitio.mostradas().size(), 1u);
    // Copied, because mostradas() returns a temporary vector and a reference into it would dangle.
    const platform::MessageBoxRequest caja = sitio.mostradas()[0];
    EXPECT_EQ(caja.caption, "Update required");
    EXPECT_EQ(caja.text, "Version 1.10.4 is too old: get the new one at " + direccion);
    EXPECT_EQ(caja.buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_EQ(caja.icon, platform::MessageBoxIcon::Information);
    EXPECT_EQ(processGlobals.updateAvailable, 0);

    sitio.respuesta = MessageBoxAnswer::Yes;
    EXPECT_EQ(comprobar(), 0);
    // The opener runs as a separate process and may finish after the check has ended, so its file
    // has to be waited for.
    ASSERT_TRUE(cuevora::test::esperarQue([&] { return fs::exists(argumentosAbridor()); }, std::chrono::seconds(60)));
    EXPECT_EQ(cuevora::test::readFile(argumentosAbridor()), direccion + "|");
    EXPECT_EQ(processGlobals.updateAvailable, 0);
}

TEST_F(VersionSoftware, FailuresAndMalformedRepliesStartTheGameSilently) {
    struct Caso {
        const char* nombre;
        int estado;
        std::string tipo;
        std::string cuerpo;
    };
    // Served correctly, this reply would show the box and end the process. Where it is used below,
    // a result of -1 therefore proves that the status, the type or the connection made the check
    // drop it.
    const std::string obligatoria = R"({"min": "1.10.5", "max": "1.12", "minToUpdate": "1.10.5"})";
    for (const Caso& caso : {Caso{"server error", 500, "application/json", obligatoria},
                             Caso{"wrong type", 200, "text/html", obligatoria},
                             Caso{"empty", 200, "application/json", ""},
                             Caso{"not JSON", 200, "application/json", "{\"min\": "},
                             Caso{"not an object", 200, "application/json", "[1, 2]"},
                             Caso{"no max", 200, "application/json", R"({"min": "1.10.5", "minToUpdate": "1.10.5"})"},
                             Caso{"numbers", 200, "application/json", R"({"min": 2, "max": 3, "minToUpdate": 3})"}}) {
        SCOPED_TRACE(caso.nombre);
        responder(caso.cuerpo, caso.estado, caso.tipo);
        EXPECT_EQ(comprobar(), -1);
    }
    // No network, and a site whose certificate does not verify.
    cuevora::test::ServidorWebApiPrueba ajeno(cuevora::test::CertificadoServidor::OTRA_AUTORIDAD);
    ajeno.responder(SOFTWARE_VERSION_PATH, RespuestaApiPrueba{200, "application/json", obligatoria});
    for (const std::string& host : {std::string("127.0.0.1:1"), ajeno.host()}) {
        // Rewrites the settings file so that the next check goes to this host, still with the test
        // authority as the CA.
        sitio.escribirInstalacion(host);
        EXPECT_EQ(comprobar(), -1);
    }
    // The other site had a usable reply ready, but the client must give up during the TLS
    // handshake, before sending any request.
    EXPECT_TRUE(ajeno.peticiones().empty());
    EXPECT_TRUE(sitio.mostradas().empty());
    EXPECT_EQ(processGlobals.updateAvailable, 0);
    EXPECT_FALSE(fs::exists(argumentosAbridor()));
}
