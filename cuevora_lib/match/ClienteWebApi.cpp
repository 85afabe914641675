#include "match/ClienteWebApi.h"

#include "foundation/RegistroPrograma.h"
#include "foundation/TextUtils.h"
#include "match/OnlineLaunchParams.h"
#include "platform/InstallSettings.h"
#include "platform/RootCertificates.h"

#include <Poco/Crypto/X509Certificate.h>
#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <boost/property_tree/json_parser.hpp>

#include <iostream>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

constexpr const char* kCipherList = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";
constexpr int kVerificationDepth = 9;
constexpr std::size_t kCopyBuffer = 8192;
constexpr const char* kJsonType = "application/json";
constexpr std::size_t kSettingBuffer = 4096;

std::string textSetting(const std::string& name) {
    const platform::InstallSetting setting = platform::readInstallSetting(name, kSettingBuffer);
    if (setting.status != platform::InstallSettingStatus::Found || !setting.isText) return {};
    return setting.bytes;
}

ErrorPeticion failure(std::string message) { return ErrorPeticion{std::move(message), {}, 0}; }

// Reads the body whole into memory up to `limit` bytes; false when it is longer or breaks off.
bool readBody(std::istream& in, const Poco::Net::HTTPResponse& response, std::size_t limit, std::string& body) {
    if (response.hasContentLength() && static_cast<std::uint64_t>(response.getContentLength64()) > limit) return false;
    char piece[kCopyBuffer];
    for (;;) {
        in.read(piece, sizeof piece);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        if (body.size() + got > limit) return false;
        body.append(piece, got);
    }
    if (in.bad()) return false;
    return !response.hasContentLength() || body.size() == static_cast<std::uint64_t>(response.getContentLength64());
}

// Adds every certificate of a PEM file to the context; returns how many were added.
std::size_t addAuthorities(Poco::Net::Context& context, const std::filesystem::path& file) {
    std::size_t added = 0;
    for (const std::string& pem : platform::rootCertificatesPem(file)) {
        try {
            std::istringstream in(pem);
            context.addCertificateAuthority(Poco::Crypto::X509Certificate(in));
            ++added;
        } catch (const Poco::Exception&) {
            // A certificate OpenSSL cannot read (or one already present) is skipped.
        }
    }
    return added;
}

}  // namespace

AjustesClienteWebApi ajustesWebApiInstalacion() {
    AjustesClienteWebApi ajustes;
    if (std::string host = textSetting("web_api_host"); !host.empty()) ajustes.host = std::move(host);
    ajustes.autoridadAdicional = textSetting("web_api_ca_file");
    return ajustes;
}

ActionError::ActionError(const std::string& texto, bool noReintentar)
    : std::runtime_error(texto), noReintentar_(noReintentar) {}

struct ClienteWebApi::Contexto {
    Poco::Net::Context::Ptr tls;
};

ClienteWebApi::ClienteWebApi(AjustesClienteWebApi ajustes)
    : ajustes_(std::move(ajustes)), contexto_(std::make_unique<Contexto>()) {
    if (ajustes_.raicesSistema.empty()) ajustes_.raicesSistema = platform::systemCaBundlePath();
    // Strict: the chain must verify and the certificate must name the host, local names too.
    // The default locations are not loaded: the trusted roots are exactly those added below.
    contexto_->tls = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                            Poco::Net::Context::VERIFY_STRICT, kVerificationDepth, false, kCipherList);
    contexto_->tls->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    cargarRaicesSistema();
    if (!ajustes_.autoridadAdicional.empty() && addAuthorities(*contexto_->tls, ajustes_.autoridadAdicional) == 0)
        anotarDiagnostico(std::string("Web API: no certificate authority in ") + ajustes_.autoridadAdicional.string());
}

ClienteWebApi::~ClienteWebApi() = default;

std::size_t ClienteWebApi::cargarRaicesSistema() { return addAuthorities(*contexto_->tls, ajustes_.raicesSistema); }

std::optional<ErrorPeticion> ClienteWebApi::post(const std::string& ruta, const std::string& cuerpo,
                                                 std::ostream& respuesta) {
    try {
        const Poco::URI uri("https://" + ajustes_.host + "/index.php?r=" + ruta);
        std::string target = uri.getPathAndQuery();
        if (target.empty()) target = "/";
        Poco::Net::HTTPSClientSession session(uri.getHost(), uri.getPort(), contexto_->tls);
        session.setTimeout(Poco::Timespan(ajustes_.plazoSegundos, 0));
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, target, Poco::Net::HTTPMessage::HTTP_1_1);
        if (!cuerpo.empty()) {
            request.setContentType("application/x-www-form-urlencoded");
            request.setContentLength(static_cast<std::streamsize>(cuerpo.size()));
        }
        std::ostream& sent = session.sendRequest(request);
        sent.write(cuerpo.data(), static_cast<std::streamsize>(cuerpo.size()));

        Poco::Net::HTTPResponse response;
        std::istream& received = session.receiveResponse(response);
        const int status = static_cast<int>(response.getStatus());
        if (status < 200 || status > 299) return ErrorPeticion{{}, response.getReason(), status};
        if (response.getContentType().find(kJsonType) == std::string::npos) return failure("Invalid content type.");
        std::string body;
        if (!readBody(received, response, ajustes_.maximoBytesRespuesta, body))
            return failure("Reply body broken off or larger than " + std::to_string(ajustes_.maximoBytesRespuesta) +
                           " bytes.");
        respuesta.write(body.data(), static_cast<std::streamsize>(body.size()));
        return std::nullopt;
    } catch (const Poco::Exception& e) {
        // TLS failures (certificate refused, handshake) and every other POCO failure alike.
        return failure(e.displayText());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

RespuestaWebApi ClienteWebApi::comprobarRespuesta(const std::string& texto) {
    RespuestaWebApi respuesta;
    respuesta.texto = texto;
    try {
        std::istringstream in(texto);
        pt::read_json(in, respuesta.documento);
    } catch (const pt::json_parser_error& e) {
        respuesta.documento.clear();
        respuesta.error.emplace("Parsing json: " + e.message(), false);
        return respuesta;
    }
    const auto error = respuesta.documento.get_optional<std::string>(pt::ptree::path_type("error", '.'));
    if (error && !error->empty()) {
        const int retry = respuesta.documento.get<int>("retry", 1);
        respuesta.error.emplace(*error, retry == 0);
    }
    return respuesta;
}

std::optional<ActionError> ClienteWebApi::obtenerServidor(OnlineLaunchParams& lanzamiento) {
    static const std::string ruta = "gameRoom/getServer";
    // Every value is escaped: a password holding "&" or "=" must stay one field.
    const std::string cuerpo = "id=" + std::to_string(static_cast<std::uint32_t>(lanzamiento.roomId)) +
                               "&pass=" + urlEncode(lanzamiento.password) +
                               "&user=" + std::to_string(static_cast<std::uint32_t>(lanzamiento.playerId)) +
                               "&type=" + std::to_string(lanzamiento.userType);
    std::ostringstream recibido;
    if (const auto fallo = post(ruta, cuerpo, recibido)) {
        const char* separador = fallo->mensaje.empty() || fallo->detalle.empty() ? "" : " ";
        anotarDiagnostico("Web API " + ruta + ": " + fallo->mensaje + separador + fallo->detalle + " (" +
                          std::to_string(fallo->codigo) + ")");
        return std::nullopt;
    }
    RespuestaWebApi respuesta = comprobarRespuesta(recibido.str());
    if (respuesta.error) {
        anotarDiagnostico(std::string("Web API ") + ruta + ": " + respuesta.error->what());
        return std::move(respuesta.error);
    }
    if (auto server = respuesta.documento.get_optional<std::string>("server")) lanzamiento.server = std::move(*server);
    if (auto port = respuesta.documento.get_optional<int>("port")) {
        if (*port >= 1 && *port <= 65535)
            lanzamiento.port = *port;
        else
            anotarDiagnostico("Web API " + ruta + ": port " + std::to_string(*port) + " ignored");
    }
    return std::nullopt;
}
