// The web API client against the HTTPS stand-in on 127.0.0.1: what goes on the wire, the
// transport results, the reply check, the game-server request and where the password goes.
#include "match/ClienteWebApi.h"
#include "match/OnlineLaunchParams.h"
#include "online/InstalacionPrueba.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace cuevora::test;

namespace {

const std::string kRutaServidor = "gameRoom/getServer";
// Every character that breaks an unescaped form field, and one beyond ASCII.
const std::string kClave = "p&ss=w+rd 1 \xC3\xB1";

class ClienteWebApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        carpeta_ = new TempDir;
        autoridad_ = carpeta_->write("autoridad.pem", certificadosPrueba().autoridadPem);
    }
    static void TearDownTestSuite() {
        delete carpeta_;
        carpeta_ = nullptr;
    }

    // Apart from the host and the additional authority the defaults stay, the size limit among
    // them. A test that wants less trust clears autoridadAdicional in its own copy.
    static AjustesClienteWebApi ajustes(const ServidorWebApiPrueba& servidor) {
        AjustesClienteWebApi a;
        a.host = servidor.host();
        a.autoridadAdicional = autoridad_;
        return a;
    }

    // Gives the same values at each call, so a fresh call serves as the reference for "unchanged".
    // The tables below rely on game-1.example and 7001.
    static OnlineLaunchParams lanzamiento() {
        OnlineLaunchParams p;
        p.server = "game-1.example";
        p.port = 7001;
        p.roomId = 88412;
        p.playerId = 1207;
        p.userType = 1;
        p.password = kClave;
        return p;
    }

    static TempDir* carpeta_;
    static std::filesystem::path autoridad_;
};

TempDir* ClienteWebApiTest::carpeta_ = nullptr;
std::filesystem::path ClienteWebApiTest::autoridad_;

// Compares the six fields that lanzamiento() sets. A field added there must be added here too, or
// a change to it goes unseen.
bool mismoLanzamiento(const OnlineLaunchParams& a, const OnlineLaunchParams& b) {
    return a.server == b.server && a.port == b.port && a.roomId == b.roomId && a.playerId == b.playerId &&
           a.userType == b.userType && a.password == b.password;
}

}  // namespace

TEST_F(ClienteWebApiTest, PostsToTheRouteWithHttp11AndFormHeadersOnlyForABody) {
    ServidorWebApiPrueba servidor;
    servidor.responder("room/info", {200, "application/json; charset=utf-8", R"({"ok":1})"});
    ClienteWebApi cliente(ajustes(servidor));
    EXPECT_GT(cliente.cargarRaicesSistema(), 0u);  // the system's bundle is there and read

    std::ostringstream conCuerpo;
    // post returns an optional error, so false means success. The body is passed already encoded
    // and must arrive as given: a=1& is 4 bytes, b= is 2 and %C3%B1 is 6, which makes the 12
    // checked below. A second escaping would turn %C3 into %25C3.
    ASSERT_FALSE(cliente.post("room/info", "a=1&b=%C3%B1", conCuerpo));
    EXPECT_EQ(conCuerpo.str(), R"({"ok":1})");
    std::ostringstream sinCuerpo;
    ASSERT_FALSE(cliente.post("room/info", "", sinCuerpo));
    EXPECT_EQ(sinCuerpo.str(), R"({"ok":1})");

    const auto peticiones = servidor.peticiones();
    ASSERT_EQ(peticiones.size(), 2u);
    for (const auto& p : peticiones) {
        EXPECT_EQ(p.metodo, "POST");
        EXPECT_EQ(p.version, "HTTP/1.1");
        EXPECT_EQ(p.objetivo, "/index.php?r=room/info");
        EXPECT_EQ(p.ruta, "room/info");
        EXPECT_EQ(p.cabecera("Host").value_or(""), servidor.host());
    }
    EXPECT_EQ(peticiones[0].cabecera("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    EXPECT_EQ(peticiones[0].cabecera("Content-Length").value_or(""), "12");
    EXPECT_EQ(peticiones[0].cuerpo, "a=1&b=%C3%B1");
    // Without a body neither framing header may appear; in HTTP/1.1 such a request ends after its
    // headers.
    EXPECT_FALSE(peticiones[1].cabecera("Content-Type"));
    EXPECT_FALSE(peticiones[1].cabecera("Content-Length"));
    EXPECT_FALSE(peticiones[1].cabecera("Transfer-Encoding"));
    EXPECT_EQ(peticiones[1].cuerpo, "");
}

TEST_F(ClienteWebApiTest, TransportFailuresComeBackAsValuesAndLeaveTheStreamUntouched) {
    ServidorWebApiPrueba servidor;
    // 1048576 bytes, the default of maximoBytesRespuesta, which ajustes() leaves alone. Spaces do
    // as filler because post does not parse the body. One more space makes the smallest reply over
    // the limit.
    const std::string limite(1u << 20, ' ');
    servidor.responder("html", {200, "text/html", "<html>{\"error\":\"\"}</html>"});
    servidor.responder("roto", {500, "application/json", R"({"error":"x"})"});
    servidor.responder("justo", {200, "application/json", limite});
    servidor.responder("grande", {200, "application/json", limite + " "});
    // A chunked reply announces no length, so the limit has to be applied while the body is read.
    // The justo-troceado case shows that the chunk framing does not count towards it.
    servidor.responder("grande-troceado", {200, "application/json", limite + " ", true});
    servidor.responder("justo-troceado", {200, "application/json", limite, true});
    // For a refused status, mensaje is empty, detalle holds the reason phrase and codigo the
    // status. For a refused type or size, mensaje holds the text and codigo is 0. A route without
    // a scripted reply, such as sin-guion, gets 404.
    struct Caso {
        std::string ruta;
        bool falla;
        std::string mensaje;  // "*" for any non-empty text
        std::string detalle;
        int codigo;
    };
    const std::vector<Caso> casos = {
        {"sin-guion", true, "", "Not Found", 404},
        {"roto", true, "", "Internal Server Error", 500},
        {"html", true, "Invalid content type.", "", 0},
        {"grande", true, "*", "", 0},
        {"grande-troceado", true, "*", "", 0},
        {"justo", false, "", "", 0},
        {"justo-troceado", false, "", "", 0},
    };
    ClienteWebApi cliente(ajustes(servidor));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ruta);
        std::ostringstream salida;
        const auto error = cliente.post(caso.ruta, "x=1", salida);
        ASSERT_EQ(error.has_value(), caso.falla);
        if (!caso.falla) {
            EXPECT_EQ(salida.str().size(), limite.size());
            continue;
        }
        if (caso.mensaje == "*")
            EXPECT_FALSE(error->mensaje.empty());
        else
            EXPECT_EQ(error->mensaje, caso.mensaje);
        EXPECT_EQ(error->detalle, caso.detalle);
        EXPECT_EQ(error->codigo, caso.codigo);
        // Holds for grande-troceado too: a body found too large part way must leave nothing
        // behind, so the client may not write to the stream before it has accepted the whole
        // reply.
        EXPECT_TRUE(salida.str().empty());
    }
}

TEST_F(ClienteWebApiTest, RefusesServersTheTrustDoesNotCoverWithTheTlsErrorText) {
    ServidorWebApiPrueba otraAutoridad(CertificadoServidor::OTRA_AUTORIDAD);
    ServidorWebApiPrueba otroNombre(CertificadoServidor::OTRO_NOMBRE);
    ServidorWebApiPrueba valido;
    valido.responder("r", {});
    AjustesClienteWebApi soloSistema = ajustes(valido);
    soloSistema.autoridadAdicional.clear();
    struct Caso {
        const char* nombre;
        AjustesClienteWebApi ajustes;
        const char* texto;
    };
    // Each refusal has one cause: a certificate from an authority the client does not trust, a
    // certificate whose name does not match the host, and a good server met by a client that lacks
    // the additional authority.
    const std::vector<Caso> casos = {
        {"another authority", ajustes(otraAutoridad), "certificate verify failed"},
        {"another name", ajustes(otroNombre), "Unacceptable certificate"},
        {"system roots only", soloSistema, "certificate verify failed"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ClienteWebApi cliente(caso.ajustes);
        std::ostringstream salida;
        const auto error = cliente.post("r", "pass=secreto", salida);
        ASSERT_TRUE(error);
        EXPECT_NE(error->mensaje.find(caso.texto), std::string::npos) << error->mensaje;
        EXPECT_EQ(error->detalle, "");
        EXPECT_EQ(error->codigo, 0);
        EXPECT_TRUE(salida.str().empty());
    }
    // The request is sent after the handshake has verified the certificate, so pass=secreto never
    // reaches a refused server.
    EXPECT_TRUE(otraAutoridad.peticiones().empty());
    EXPECT_TRUE(otroNombre.peticiones().empty());
    EXPECT_TRUE(valido.peticiones().empty());
    std::ostringstream salida;
    EXPECT_FALSE(ClienteWebApi(ajustes(valido)).post("r", "", salida));  // the same server, trusted
}

TEST(ComprobarRespuestaTest, FindsTheErrorAndItsRetryFlag) {
    struct Caso {
        const char* texto;
        bool hayError;
        std::string mensaje;
        bool noReintentar;
    };
    // An absent error and an empty one both count as success. A retry of 0, as a number or as a
    // string, sets noReintentar; without the field, or with 1 or 2, a new attempt stays allowed.
    const std::vector<Caso> casos = {
        {R"({"error": ""})", false, "", false},
        {R"({"server": "a", "port": 1})", false, "", false},
        {R"({"error": "x"})", true, "x", false},
        {R"({"error": "x", "retry": 0})", true, "x", true},
        {R"({"error": "x", "retry": "0"})", true, "x", true},
        {R"({"error": "x", "retry": 2})", true, "x", false},
        {R"({"error": "x", "retry": 1})", true, "x", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        const RespuestaWebApi r = ClienteWebApi::comprobarRespuesta(caso.texto);
        EXPECT_EQ(r.texto, caso.texto);
        ASSERT_EQ(r.error.has_value(), caso.hayError);
        if (!caso.hayError) continue;
        EXPECT_EQ(std::string(r.error->what()), caso.mensaje);
        EXPECT_EQ(r.error->noReintentar(), caso.noReintentar);
    }
    EXPECT_EQ(ClienteWebApi::comprobarRespuesta(R"({"server": "a"})").documento.get<std::string>("server"), "a");

    // Markup, an empty reply and an object without its closing brace: replies that do not parse
    // become errors that still allow a retry.
    for (const char* roto : {"<html></html>", "", R"({"error": "x")"}) {
        SCOPED_TRACE(roto);
        const RespuestaWebApi r = ClienteWebApi::comprobarRespuesta(roto);
        ASSERT_TRUE(r.error);
        const std::string texto = r.error->what();
        EXPECT_EQ(texto.rfind("Parsing json: ", 0), 0u) << texto;
        EXPECT_GT(texto.size(), std::string("Parsing json: ").size());
        EXPECT_FALSE(r.error->noReintentar());
    }
}

TEST_F(ClienteWebApiTest, ObtenerServidorSendsTheFourFieldsEscapedAndTakesTheNewServer) {
    ServidorWebApiPrueba servidor;
    servidor.responder(kRutaServidor, {200, "application/json", R"({"server": "game-2.example", "port": 7443})"});
    ClienteWebApi cliente(ajustes(servidor));
    OnlineLaunchParams valores = lanzamiento();
    EXPECT_FALSE(cliente.obtenerServidor(valores));
    EXPECT_EQ(valores.server, "game-2.example");
    EXPECT_EQ(valores.port, 7443);
    EXPECT_EQ(valores.password, kClave);

    const auto peticiones = servidor.peticiones();
    ASSERT_EQ(peticiones.size(), 1u);
    EXPECT_EQ(peticiones[0].ruta, kRutaServidor);
    const std::map<std::string, std::string> esperados = {
        {"id", "88412"}, {"pass", kClave}, {"user", "1207"}, {"type", "1"}};
    EXPECT_EQ(peticiones[0].campos, esperados);
}

TEST_F(ClienteWebApiTest, ObtenerServidorKeepsTheValuesWithoutServerOrOnFailure) {
    ServidorWebApiPrueba servidor;
    ClienteWebApi cliente(ajustes(servidor));
    struct Caso {
        const char* nombre;
        RespuestaApiPrueba respuesta;
        std::string server;
        int port;
    };
    // Server and port are taken separately, each kept when the reply lacks it. The port may be a
    // string, but 70000 is above the highest port, 65535, so 7001 stays. The last two replies
    // carry values that must be ignored, because the status or the content type is refused first.
    const std::vector<Caso> casos = {
        {"neither", {200, "application/json", R"({"error": ""})"}, "game-1.example", 7001},
        {"server only", {200, "application/json", R"({"server": "game-3.example"})"}, "game-3.example", 7001},
        {"port only", {200, "application/json", R"({"port": "7002"})"}, "game-1.example", 7002},
        {"port out of range", {200, "application/json", R"({"port": 70000})"}, "game-1.example", 7001},
        {"transport: status", {503, "application/json", R"({"server": "x", "port": 1})"}, "game-1.example", 7001},
        {"transport: type", {200, "text/html", R"({"server": "x", "port": 1})"}, "game-1.example", 7001},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        servidor.responder(kRutaServidor, caso.respuesta);
        OnlineLaunchParams valores = lanzamiento();
        // A transport failure is not handed to the caller as an error; here the unchanged values
        // are the only sign of it.
        EXPECT_FALSE(cliente.obtenerServidor(valores));
        EXPECT_EQ(valores.server, caso.server);
        EXPECT_EQ(valores.port, caso.port);
    }

    // No server at all: nothing changes, nothing is thrown.
    AjustesClienteWebApi ausente = ajustes(servidor);
    ausente.host = "127.0.0.1:1";
    OnlineLaunchParams valores = lanzamiento();
    EXPECT_FALSE(ClienteWebApi(ausente).obtenerServidor(valores));
    EXPECT_TRUE(mismoLanzamiento(valores, lanzamiento()));
}

TEST_F(ClienteWebApiTest, ObtenerServidorReturnsTheApiErrorAsItIs) {
    ServidorWebApiPrueba servidor;
    ClienteWebApi cliente(ajustes(servidor));
    // The first body brings a server and a port along with its error. Neither may be applied, so
    // the error has to be checked before the values are written.
    for (const auto& [cuerpo, noReintentar] : std::vector<std::pair<std::string, bool>>{
             {R"({"error": "Room closed", "retry": 0, "server": "x", "port": 1})", true},
             {R"({"error": "Room closed"})", false}}) {
        SCOPED_TRACE(cuerpo);
        servidor.responder(kRutaServidor, {200, "application/json", cuerpo});
        OnlineLaunchParams valores = lanzamiento();
        const auto error = cliente.obtenerServidor(valores);
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "Room closed");
        EXPECT_EQ(error->noReintentar(), noReintentar);
        EXPECT_TRUE(mismoLanzamiento(valores, lanzamiento()));
    }
}

TEST_F(ClienteWebApiTest, ThePasswordReachesNoLogAndNoErrorText) {
    ServidorWebApiPrueba servidor;
    ClienteWebApi cliente(ajustes(servidor));
    ServidorWebApiPrueba ajeno(CertificadoServidor::OTRA_AUTORIDAD);
    ClienteWebApi clienteAjeno(ajustes(ajeno));
    // kClave in the form it has on the wire: & becomes %26, = becomes %3D, + becomes %2B and a
    // space becomes %20. A log of the request body would show this form and not the plain one.
    const std::string escapada = "p%26ss%3Dw%2Brd%201%20%C3%B1";
    std::vector<std::string> textos;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    servidor.responder(kRutaServidor, {200, "application/json", R"({"server": "s", "port": 9})"});
    OnlineLaunchParams valores = lanzamiento();
    cliente.obtenerServidor(valores);
    for (const RespuestaApiPrueba& r : {RespuestaApiPrueba{200, "application/json", R"({"error": "bad pass", "retry": 0})"},
                                        RespuestaApiPrueba{500, "application/json", "{}"},
                                        RespuestaApiPrueba{200, "application/json", "not json"}}) {
        servidor.responder(kRutaServidor, r);
        valores = lanzamiento();
        // A transport failure such as the 500 returns no error and shows up in the log alone.
        if (const auto error = cliente.obtenerServidor(valores)) textos.push_back(error->what());
    }
    valores = lanzamiento();
    clienteAjeno.obtenerServidor(valores);
    // The captured standard error must be added last, because the check on textos.back() looks for
    // the route there.
    textos.push_back(testing::internal::GetCapturedStdout());
    textos.push_back(testing::internal::GetCapturedStderr());

    // One good reply and three bad ones make 4; the handshake with ajeno fails before any request.
    EXPECT_EQ(servidor.peticiones().size(), 4u);
    EXPECT_NE(textos.back().find("gameRoom/getServer"), std::string::npos);  // failures are logged
    for (const std::string& texto : textos) {
        EXPECT_EQ(texto.find(kClave), std::string::npos) << texto;
        EXPECT_EQ(texto.find(escapada), std::string::npos) << texto;
        EXPECT_EQ(texto.find("p&ss"), std::string::npos) << texto;
    }
}

TEST(AjustesWebApiTest, TheInstallationNamesTheHostAndOneMoreAuthority) {
    TempDir carpeta;
    InstalacionPrueba instalacion(carpeta.path() / "installation.json");
    const AjustesClienteWebApi porDefecto = ajustesWebApiInstalacion();
    EXPECT_FALSE(porDefecto.host.empty());
    EXPECT_TRUE(porDefecto.autoridadAdicional.empty());
    EXPECT_EQ(porDefecto.maximoBytesRespuesta, 1u << 20);

    // Written after the first call, so the second one passes only if the settings are read anew.
    carpeta.write("installation.json", R"({"web_api_host": "api.example:8443", "web_api_ca_file": "/opt/ca.pem"})");
    const AjustesClienteWebApi ajustes = ajustesWebApiInstalacion();
    EXPECT_EQ(ajustes.host, "api.example:8443");
    EXPECT_EQ(ajustes.autoridadAdicional, "/opt/ca.pem");
}

TEST_F(ClienteWebApiTest, RootsAreEveryCertificateOfTheBundleThatLoads) {
    ServidorWebApiPrueba servidor;
    servidor.responder("r", {});
    // A damaged block, text between blocks, then the test's authority as the only good root.
    const std::string autoridad = certificadosPrueba().autoridadPem;
    // Two blocks but a count of 1: the damaged one is skipped without giving up those after it,
    // and only loaded certificates are counted.
    const auto raices = carpeta_->write("raices.pem", "# bundle\n-----BEGIN CERTIFICATE-----\nMIIBroken==\n"
                                                      "-----END CERTIFICATE-----\nnotes\n" + autoridad);
    AjustesClienteWebApi a = ajustes(servidor);
    // With no additional authority, the post below can succeed through this bundle alone.
    a.autoridadAdicional.clear();
    a.raicesSistema = raices;
    ClienteWebApi cliente(a);
    EXPECT_EQ(cliente.cargarRaicesSistema(), 1u);
    std::ostringstream salida;
    EXPECT_FALSE(cliente.post("r", "", salida));

    // A missing bundle gives a count of 0 and no exception; the client then has no root to trust
    // and its post fails.
    a.raicesSistema = carpeta_->path() / "missing.pem";
    ClienteWebApi sinRaices(a);
    EXPECT_EQ(sinRaices.cargarRaicesSistema(), 0u);
    EXPECT_TRUE(sinRaices.post("r", "", salida));
}
