#include "online/standin/ServidorWebApiPrueba.h"

#include "online/standin/CertificadosPrueba.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace cuevora::test {
namespace {

bool igualSinMayusculas(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodificar(const std::string& texto) {
    std::string salida;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '+') {
            salida += ' ';
        } else if (texto[i] == '%' && i + 2 < texto.size() && valorHex(texto[i + 1]) >= 0 &&
                   valorHex(texto[i + 2]) >= 0) {
            salida += static_cast<char>(valorHex(texto[i + 1]) * 16 + valorHex(texto[i + 2]));
            i += 2;
        } else {
            salida += texto[i];
        }
    }
    return salida;
}

const ParCertificado& elegir(CertificadoServidor certificado) {
    const CertificadosPrueba& todos = certificadosPrueba();
    switch (certificado) {
        case CertificadoServidor::OTRA_AUTORIDAD: return todos.servidorOtraAutoridad;
        case CertificadoServidor::OTRO_NOMBRE: return todos.servidorOtroNombre;
        case CertificadoServidor::VALIDO: break;
    }
    return todos.servidor;
}

// Loads the PEM certificate and key into the server's TLS context.
bool cargarCertificado(SSL_CTX& contexto, const ParCertificado& par) {
    BIO* certificado = BIO_new_mem_buf(par.certificadoPem.data(), static_cast<int>(par.certificadoPem.size()));
    BIO* clave = BIO_new_mem_buf(par.clavePem.data(), static_cast<int>(par.clavePem.size()));
    X509* x509 = certificado ? PEM_read_bio_X509(certificado, nullptr, nullptr, nullptr) : nullptr;
    EVP_PKEY* privada = clave ? PEM_read_bio_PrivateKey(clave, nullptr, nullptr, nullptr) : nullptr;
    const bool ok = x509 && privada && SSL_CTX_use_certificate(&contexto, x509) == 1 &&
                    SSL_CTX_use_PrivateKey(&contexto, privada) == 1;
    X509_free(x509);
    EVP_PKEY_free(privada);
    BIO_free(certificado);
    BIO_free(clave);
    return ok;
}

}  // namespace

std::optional<std::string> PeticionApiPrueba::cabecera(const std::string& nombre) const {
    for (const auto& [clave, valor] : cabeceras)
        if (igualSinMayusculas(clave, nombre)) return valor;
    return std::nullopt;
}

std::map<std::string, std::string> decodificarFormulario(const std::string& cuerpo) {
    std::map<std::string, std::string> campos;
    std::size_t desde = 0;
    while (desde < cuerpo.size()) {
        std::size_t hasta = cuerpo.find('&', desde);
        if (hasta == std::string::npos) hasta = cuerpo.size();
        const std::string campo = cuerpo.substr(desde, hasta - desde);
        const std::size_t igual = campo.find('=');
        if (igual == std::string::npos)
            campos[decodificar(campo)] = "";
        else
            campos[decodificar(campo.substr(0, igual))] = decodificar(campo.substr(igual + 1));
        desde = hasta + 1;
    }
    return campos;
}

struct ServidorWebApiPrueba::Nucleo {
    std::unique_ptr<httplib::SSLServer> servidor;
    std::thread hilo;
    int puerto = 0;
    mutable std::mutex cerrojo;
    std::map<std::string, RespuestaApiPrueba> guion;
    std::vector<PeticionApiPrueba> recibidas;

    void atender(const httplib::Request& peticion, httplib::Response& respuesta) {
        PeticionApiPrueba registro;
        registro.metodo = peticion.method;
        registro.version = peticion.version;
        registro.objetivo = peticion.target;
        registro.ruta = peticion.path == "/index.php" ? peticion.get_param_value("r") : peticion.path;
        for (const auto& [clave, valor] : peticion.headers) registro.cabeceras.emplace_back(clave, valor);
        registro.cuerpo = peticion.body;
        registro.campos = decodificarFormulario(peticion.body);
        RespuestaApiPrueba guionada;
        bool hay = false;
        {
            std::lock_guard<std::mutex> lock(cerrojo);
            recibidas.push_back(registro);
            if (const auto it = guion.find(registro.ruta); it != guion.end()) {
                guionada = it->second;
                hay = true;
            }
        }
        if (hay && guionada.antes) guionada.antes();
        if (!hay) {
            respuesta.status = 404;
            respuesta.set_content("{}", "application/json");
            return;
        }
        respuesta.status = guionada.estado;
        if (!guionada.troceado) {
            respuesta.set_content(guionada.cuerpo, guionada.tipo.c_str());
            return;
        }
        auto cuerpo = std::make_shared<std::string>(std::move(guionada.cuerpo));
        respuesta.set_chunked_content_provider(guionada.tipo, [cuerpo](std::size_t desde, httplib::DataSink& sumidero) {
            if (desde >= cuerpo->size()) {
                sumidero.done();
                return true;
            }
            const std::size_t trozo = std::min<std::size_t>(16384, cuerpo->size() - desde);
            return sumidero.write(cuerpo->data() + desde, trozo);
        });
    }
};

ServidorWebApiPrueba::ServidorWebApiPrueba(CertificadoServidor certificado) : nucleo(std::make_shared<Nucleo>()) {
    const ParCertificado& par = elegir(certificado);
    nucleo->servidor = std::make_unique<httplib::SSLServer>([&par](SSL_CTX& contexto) { return cargarCertificado(contexto, par); });
    if (!nucleo->servidor->is_valid()) throw std::runtime_error("web API stand-in: TLS context");
    Nucleo* n = nucleo.get();
    // A POST that announces neither a length nor chunks has no body: answer it before the
    // server would wait for the end of the connection to find one.
    nucleo->servidor->set_pre_routing_handler([n](const httplib::Request& peticion, httplib::Response& respuesta) {
        if (peticion.method == "POST" && !peticion.has_header("Content-Length") &&
            !peticion.has_header("Transfer-Encoding")) {
            n->atender(peticion, respuesta);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The body is read here rather than by the server, which refuses form bodies over 8 KiB.
    nucleo->servidor->Post(".*", [n](const httplib::Request& peticion, httplib::Response& respuesta,
                                     const httplib::ContentReader& lector) {
        httplib::Request completa = peticion;
        lector([&completa](const char* datos, std::size_t n) {
            completa.body.append(datos, n);
            return true;
        });
        n->atender(completa, respuesta);
    });
    nucleo->servidor->Get(".*", [n](const httplib::Request& peticion, httplib::Response& respuesta) {
        n->atender(peticion, respuesta);
    });
    nucleo->puerto = nucleo->servidor->bind_to_any_port("127.0.0.1");
    if (nucleo->puerto <= 0) throw std::runtime_error("web API stand-in: bind");
    nucleo->hilo = std::thread([n] { n->servidor->listen_after_bind(); });
    const auto limite = std::chrono::steady_clock::now() + plazoServidor;
    while (!nucleo->servidor->is_running() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServidorWebApiPrueba::~ServidorWebApiPrueba() {
    nucleo->servidor->stop();
    if (nucleo->hilo.joinable()) nucleo->hilo.join();
}

std::uint16_t ServidorWebApiPrueba::puerto() const { return static_cast<std::uint16_t>(nucleo->puerto); }

std::string ServidorWebApiPrueba::host() const { return "127.0.0.1:" + std::to_string(nucleo->puerto); }

void ServidorWebApiPrueba::responder(const std::string& ruta, RespuestaApiPrueba respuesta) {
    std::lock_guard<std::mutex> lock(nucleo->cerrojo);
    nucleo->guion[ruta] = std::move(respuesta);
}

std::vector<PeticionApiPrueba> ServidorWebApiPrueba::peticiones() const {
    std::lock_guard<std::mutex> lock(nucleo->cerrojo);
    return nucleo->recibidas;
}

}  // namespace cuevora::test
