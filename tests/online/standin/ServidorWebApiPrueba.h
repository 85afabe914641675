// A stand-in for the web site's API, for tests: an HTTPS server (cpp-httplib) on 127.0.0.1 on a
// free port with a certificate from the test authorities. It answers POST
// "/index.php?r=" + route with what the test scripted for that route (status, content type,
// body); a GET or POST of any other path is scripted under the path itself ("/a/b.php"). It
// records every request: method, version, route, headers, body and the URL-decoded form
// fields, decoded by its own code. An unscripted route gets 404.
#pragma once

#include "online/standin/ServidorJuegoPrueba.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cuevora::test {

/// What the stand-in answers on one route.
struct RespuestaApiPrueba {
    int estado = 200;
    std::string tipo = "application/json";
    std::string cuerpo = "{}";
    /// Sends the body in chunks, without a length.
    bool troceado = false;
    /// Called on the server's thread before the answer is sent (a test holds a reply back).
    std::function<void()> antes;
};

/// One request as the stand-in received it.
struct PeticionApiPrueba {
    std::string metodo;
    std::string version;
    /// The path and query as sent.
    std::string objetivo;
    /// The query's "r" for "/index.php", else the path.
    std::string ruta;
    std::vector<std::pair<std::string, std::string>> cabeceras;
    std::string cuerpo;
    /// The body's form fields, URL-decoded ("+" is a blank).
    std::map<std::string, std::string> campos;

    /// The value of the header (name compared without case), if it was sent.
    std::optional<std::string> cabecera(const std::string& nombre) const;
};

class ServidorWebApiPrueba {
public:
    /// Listens on 127.0.0.1 on a free port, presenting the chosen certificate.
    explicit ServidorWebApiPrueba(CertificadoServidor certificado = CertificadoServidor::VALIDO);
    /// Stops the server and joins its thread.
    ~ServidorWebApiPrueba();
    ServidorWebApiPrueba(const ServidorWebApiPrueba&) = delete;
    ServidorWebApiPrueba& operator=(const ServidorWebApiPrueba&) = delete;

    std::uint16_t puerto() const;
    /// "127.0.0.1:" + the port: the host a client is configured with.
    std::string host() const;

    /// Scripts the answer of `ruta` for the requests that follow.
    void responder(const std::string& ruta, RespuestaApiPrueba respuesta);
    /// Every request received so far, in order.
    std::vector<PeticionApiPrueba> peticiones() const;

    struct Nucleo;

private:
    std::shared_ptr<Nucleo> nucleo;
};

/// Decodes a form body: fields split at "&", name and value at the first "=", "%XX" escapes
/// and "+" as a blank decoded in both.
std::map<std::string, std::string> decodificarFormulario(const std::string& cuerpo);

}  // namespace cuevora::test
