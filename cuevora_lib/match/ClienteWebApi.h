// The web site's API as the online client sees it: HTTPS POSTs of form fields to
// "/index.php?r=" + route, answered with JSON. Transport failures come back as values, errors
// that the API reports as ActionError. The server's certificate must chain to the system's
// trusted roots (or to one more authority the installation names) and carry the host's name;
// nothing accepts a certificate that failed verification.
#pragma once

#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct OnlineLaunchParams;

/// How the client reaches the API.
struct AjustesClienteWebApi {
    /// The API's host name, optionally with ":port" (443 when absent).
    std::string host = "www.cuevora.com";
    /// PEM file of one more certificate authority to trust beside the system's; empty for none.
    std::filesystem::path autoridadAdicional;
    /// PEM bundle of the system's trusted roots.
    std::filesystem::path raicesSistema;
    /// Longest reply body accepted, bytes; a longer one is a transport failure and is not read.
    std::size_t maximoBytesRespuesta = 1u << 20;
    /// Limit for connecting and for each send or receive, seconds.
    int plazoSegundos = 30;
};

/// The settings of this installation: "web_api_host" and "web_api_ca_file" of its settings
/// file over the defaults above, the system's bundle as trusted roots.
AjustesClienteWebApi ajustesWebApiInstalacion();

/// Why one request produced no usable reply.
struct ErrorPeticion {
    /// The failure's text (empty for an HTTP status outside 200..299).
    std::string mensaje;
    /// The status's reason phrase for an HTTP status, else empty.
    std::string detalle;
    /// The HTTP status, or 0 when the failure was not an HTTP status.
    int codigo = 0;
};

/// An error that the API reported in its reply.
class ActionError : public std::runtime_error {
public:
    ActionError(const std::string& texto, bool noReintentar);
    /// Set when the reply's "retry" was 0: asking again will not help.
    bool noReintentar() const { return noReintentar_; }

private:
    bool noReintentar_;
};

/// A reply read by comprobarRespuesta.
struct RespuestaWebApi {
    /// The error the reply reports, if any.
    std::optional<ActionError> error;
    /// The parsed reply (empty when it did not parse).
    boost::property_tree::ptree documento;
    /// The reply as received.
    std::string texto;
};

class ClienteWebApi {
public:
    /// Builds the TLS context (strict verification to depth 9, host name checked, TLS 1.2 or
    /// later) and loads the trusted roots and the additional authority.
    explicit ClienteWebApi(AjustesClienteWebApi ajustes);
    ~ClienteWebApi();
    ClienteWebApi(const ClienteWebApi&) = delete;
    ClienteWebApi& operator=(const ClienteWebApi&) = delete;

    /// Adds every certificate of the system's bundle to the context as an authority; one that
    /// does not load is skipped. Returns how many were added (0 without a readable bundle).
    std::size_t cargarRaicesSistema();

    /// POSTs `cuerpo` (form fields, already encoded) to the route and copies the reply's body
    /// into `respuesta`. Nothing when the reply is a 2xx JSON reply within the size limit;
    /// otherwise why not, and `respuesta` is left untouched. Never throws.
    std::optional<ErrorPeticion> post(const std::string& ruta, const std::string& cuerpo, std::ostream& respuesta);

    /// Parses a reply and finds the error it reports ("error" not empty), if any.
    static RespuestaWebApi comprobarRespuesta(const std::string& texto);

    /// Asks route "gameRoom/getServer" for the game server of the room of `lanzamiento` and
    /// puts the reply's "server" and "port" into it (each kept when absent). A transport
    /// failure leaves it unchanged and returns nothing; an API error is returned.
    std::optional<ActionError> obtenerServidor(OnlineLaunchParams& lanzamiento);

    const AjustesClienteWebApi& ajustes() const { return ajustes_; }

private:
    struct Contexto;
    AjustesClienteWebApi ajustes_;
    std::unique_ptr<Contexto> contexto_;
};
