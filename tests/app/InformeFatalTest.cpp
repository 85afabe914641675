// The fatal-error box and the error report it sends, against the members-site stand-in.
#include "MaquinaPrueba.h"
#include "SitioMiembrosPrueba.h"
#include "app/InformeFatal.h"
#include "app/ProcessGlobals.h"
#include "app/SystemInfo.h"
#include "foundation/FatalError.h"
#include "foundation/ScopeStack.h"
#include "foundation/ValueDigest.h"
#include "support/IdiomaActual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cuevora::test::PeticionApiPrueba;
using platform::MessageBoxAnswer;

namespace {

// A machine whose description the tests know.
class InformeFatal : public ::testing::Test {
protected:
    // errorTexts is a global: without the reset, a question loaded by one test would still show up
    // in the box of the next.
    void SetUp() override {
        errorTexts = StringsStore();
        instalarInformeFatal();
    }
    // The reporter is shared by the whole process, so it is taken out before the fixture's
    // members, the site among them, are destroyed.
    void TearDown() override { installFatalErrorReporter({}); }

    // Runs `llamada`, which must end the process; the exit code it ended with.
    template <class F>
    int codigoFin(F llamada) {
        // In these tests the end of the process is replaced by throwing FinPrueba, which carries
        // the exit code. That lets one test go through several fatal errors and look at the state
        // after each.
        try {
            llamada();
        } catch (const FinPrueba& fin) {
            return fin.codigo;
        }
        // Reached when the call returned normally; -1 can't be mistaken for the expected code 1.
        ADD_FAILURE() << "the process did not end";
        return -1;
    }

    MaquinaPrueba maquina;
    SitioMiembrosPrueba sitio;
};

const std::string& DESCRIPCION = MaquinaPrueba::DESCRIPCION;

}  // namespace

TEST_F(InformeFatal, TheBoxShowsMessageQuestionDescriptionAndTrace) {
    // textos tells whether a language file is loaded. The cases cover the built-in question in two
    // languages and a loaded text, which takes precedence over the built-in Spanish one.
    struct Caso {
        const char* idioma;
        bool textos;
        std::string pregunta;
    };
    const Caso casos[] = {
        {"en", false, "Send this information to developers? (automatic and totally anonymous)"},
        {"es", false, "\u00BFPuedo enviar esta informaci\u00F3n a los desarrolladores? (autom\u00E1tico y an\u00F3nimo)"},
        {"es", true, "Env\u00EDa-lo"},
    };
    // Two nested markers are needed to see both parts of the trace: the outer one is listed under
    // "Stack:", the innermost one after "while INSIDE the scope of:".
    ScopeMarker exterior("bucleGrafico");
    ScopeMarker interior("cargarMesa");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.idioma);
        IdiomaActual idioma(caso.idioma);
        errorTexts = StringsStore();
        if (caso.textos) {
            // Entry 1 of the language file is the question of the box.
            const auto archivo = sitio.dir.write("es.lng", "{\"1\": \"Env\u00EDa-lo\"}");
            errorTexts.load(archivo.wstring(), L"");
        }
        // Installed again for each case: a form whose process end was only thrown keeps its guard
        // set, and a further call to it would return without a box.
        instalarInformeFatal();
        EXPECT_EQ(codigoFin([] { fatalError("No se pudo %s: %d", "abrir", 7); }), 1);
        ASSERT_FALSE(sitio.mostradas().empty());
        const platform::MessageBoxRequest caja = sitio.mostradas().back();
        EXPECT_EQ(caja.text, "No se pudo abrir: 7\n\n" + caso.pregunta + "\n\n" + DESCRIPCION +
                                 "\nStack:\n    bucleGrafico\nwhile INSIDE the scope of: cargarMesa\n");
        EXPECT_EQ(caja.caption, "");
        EXPECT_EQ(caja.buttons, platform::MessageBoxButtons::YesNo);
        EXPECT_EQ(caja.icon, platform::MessageBoxIcon::Error);
    }
    // The wide form has its own Spanish question.
    IdiomaActual idioma("es");
    errorTexts = StringsStore();
    EXPECT_EQ(codigoFin([] { fatalErrorW(L"Directory /home/\u00E9 can not be created."); }), 1);
    // rfind with position 0 finds the text only at the very start, so this checks the beginning of
    // the box up to where the machine's description starts. It also shows the wide message
    // arriving as narrow text with its accent intact.
    EXPECT_EQ(sitio.mostradas().back().text.rfind(
                  "Directory /home/\u00E9 can not be created.\n\n\u00BFPuedo enviar esta informaci\u00F3n a los "
                  "desarrolladores? (autom\u00E1tico y totalmente an\u00F3nimo)\n\nOS: ",
                  0),
              0u);
    EXPECT_TRUE(sitio.servidor.peticiones().empty());  // every answer was No
}

// Everything nested happens inside the hook, while the first box is still open. The hook itself
// answers No, so each box it serves leads on to the end of the process.
TEST_F(InformeFatal, ASecondCallOfTheSameFormReturnsWhileEachFormHasItsOwnBox) {
    int anidadas = 0;
    int finAncha = -1;
    platform::setMessageBoxHook([&](const platform::MessageBoxRequest&) {
        // Counts the boxes shown. Only the first one makes the nested calls; the wide error comes
        // back in here as number 2 and goes straight to the answer.
        if (++anidadas == 1) {
            fatalError("second narrow error");  // returns at once: its box is open
            // Caught inside the hook, because otherwise the wide form's end would unwind through
            // the open narrow box and codigoFin would see it in place of the first error's.
            try {
                fatalErrorW(L"wide error");
            } catch (const FinPrueba& fin) {
                finAncha = fin.codigo;
            }
            fatalErrorW(L"second wide error");  // its guard stays set: returns
        }
        return MessageBoxAnswer::No;
    });
    EXPECT_EQ(codigoFin([] { fatalError("first"); }), 1);
    // Four errors are raised but two boxes appear, one for each form; the second call of either
    // form shows none.
    EXPECT_EQ(anidadas, 2);
    EXPECT_EQ(finAncha, 1);
}

TEST_F(InformeFatal, YesPostsTheReportWithItsFieldsInOrderAndATagOverTheRawTexts) {
    sitio.servidor.responder(ERROR_REPORT_PATH, {200, "text/html", "ok"});
    sitio.respuesta = MessageBoxAnswer::Yes;
    ScopeMarker marca("partida");
    // Holds the characters that form encoding must escape: separators, a line break, accents, a
    // plus and a percent sign. Left unescaped, "%41" would arrive as "A". It is passed through
    // "%s" so that the percent sign isn't taken as a format.
    const std::string mensaje = "a&b=c\nl\u00EDnea 2 \u00F1 + %41";
    EXPECT_EQ(codigoFin([&] { fatalError("%s", mensaje.c_str()); }), 1);

    const std::vector<PeticionApiPrueba> recibidas = sitio.servidor.peticiones();
    ASSERT_EQ(recibidas.size(), 1u);
    const PeticionApiPrueba& p = recibidas[0];
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.objetivo, ERROR_REPORT_PATH);
    EXPECT_EQ(p.cabecera("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(p.cabecera("User-Agent"), "MyBrowser");

    // The fields in order, each value arriving intact.
    std::vector<std::string> nombres;
    // Reads the names from the raw body, where their order can be seen. The <= lets a trailing &
    // count as one more, empty name, which would fail the comparison; after the last field desde
    // is size + 1 and the loop ends. An unescaped & inside a value would also add a name.
    for (std::size_t desde = 0; desde <= p.cuerpo.size();) {
        std::size_t hasta = p.cuerpo.find('&', desde);
        if (hasta == std::string::npos) hasta = p.cuerpo.size();
        nombres.push_back(p.cuerpo.substr(desde, p.cuerpo.find('=', desde) - desde));
        desde = hasta + 1;
    }
    EXPECT_EQ(nombres, (std::vector<std::string>{"version", "versionExtra", "os", "cpu", "phymem", "gfx", "opengl",
                                                 "msg", "pass"}));
    const SystemInfo& info = systemInfo();
    // The report carries the message and the trace but neither the question nor the machine's
    // description, and each line break becomes CR LF. With a single marker there is no "Stack:"
    // part.
    const std::string msg = "a&b=c\r\nl\u00EDnea 2 \u00F1 + %41\r\n\r\nwhile INSIDE the scope of: partida\r\n";
    auto campos = p.campos;
    EXPECT_EQ(campos["version"], "1.10.4");
    EXPECT_EQ(campos["versionExtra"], "");
    EXPECT_EQ(campos["os"], info.os);
    EXPECT_EQ(campos["cpu"], info.cpu);
    EXPECT_EQ(campos["phymem"], "16000.50");
    EXPECT_EQ(campos["gfx"], "Mesa llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(campos["opengl"], info.glVersion);
    EXPECT_EQ(campos["msg"], msg);
    // The digest is taken over the values as they are before form encoding, with the message
    // already in CR LF form. Its order differs from that of the fields, and os and versionExtra
    // don't enter into it.
    EXPECT_EQ(campos["pass"], md5Hex(msg + info.cpu + sitio.sal1 + "16000.50" + "Mesa llvmpipe (LLVM 15.0.6, 256 bits)" +
                                     sitio.sal2 + info.glVersion + "1.10.4"));
}

TEST_F(InformeFatal, TheMessageIsCutAt1023CharactersInTheBoxAndInTheReport) {
    sitio.servidor.responder(ERROR_REPORT_PATH, {200, "text/html", "ok"});
    sitio.respuesta = MessageBoxAnswer::Yes;
    const std::string largo(3000, 'x');
    EXPECT_EQ(codigoFin([&] { fatalError("%s", largo.c_str()); }), 1);
    // 1025 characters take in the 1023 that are kept plus the blank line, so a cut one character
    // later would already fail.
    EXPECT_EQ(sitio.mostradas().at(0).text.substr(0, 1025), std::string(1023, 'x') + "\n\n");
    const auto recibidas = sitio.servidor.peticiones();
    ASSERT_EQ(recibidas.size(), 1u);
    // No scope marker is open here, so nothing follows the blank line after the message.
    EXPECT_EQ(recibidas[0].campos.at("msg"), std::string(1023, 'x') + "\r\n\r\n");
}

TEST_F(InformeFatal, NetworkAndCertificateFailuresAreSilentAndTheProcessStillEnds) {
    sitio.respuesta = MessageBoxAnswer::Yes;
    // Has a good answer ready, but its certificate comes from an authority the client doesn't
    // accept, so the certificate alone makes this host fail.
    cuevora::test::ServidorWebApiPrueba ajeno(cuevora::test::CertificadoServidor::OTRA_AUTORIDAD);
    ajeno.responder(ERROR_REPORT_PATH, {200, "text/html", "ok"});
    sitio.servidor.responder(ERROR_REPORT_PATH, {500, "text/html", "down"});
    // Three ways to fail: a certificate that is refused, a local port where no connection is
    // expected to succeed, and a server that answers 500.
    for (const std::string& host : {ajeno.host(), std::string("127.0.0.1:1"), sitio.servidor.host()}) {
        SCOPED_TRACE(host);
        // The host comes from the installation's files, so they are rewritten before the reporter
        // is installed again.
        sitio.escribirInstalacion(host);
        instalarInformeFatal();
        EXPECT_EQ(codigoFin([] { fatalError("no network"); }), 1);
        // Called directly, the sender tells of the failure through its result, while the fatal
        // error above still ends with code 1 as usual.
        EXPECT_FALSE(sendErrorReport("again"));
    }
    // The connection was given up before the request was sent, so no part of the report reached
    // that server.
    EXPECT_TRUE(ajeno.peticiones().empty());
}

TEST_F(InformeFatal, AnsweringNoEndsTheRealProcessWithCode1) {
    // The threadsafe style runs the test program again for the child instead of just forking in
    // the middle of this one, so the child builds its own fixture.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An empty function brings back the real end of the process in place of the throwing one, so
    // the exit code is that of an actual process. The last argument is matched against the child's
    // standard error, so the message must be written there as well as in the box.
    EXPECT_EXIT(
        {
            instalarFinProceso({});
            platform::setMessageBoxHook([](const platform::MessageBoxRequest&) { return MessageBoxAnswer::No; });
            fatalError("Cuevora is not correctly installed.");
        },
        ::testing::ExitedWithCode(1), "Cuevora is not correctly installed.");
}
