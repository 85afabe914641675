// The client's end of a test connection to the game-server stand-in: a TLS stream connected to
// 127.0.0.1 that verifies the server's certificate against one trusted authority, as the online
// session's stream does, and a reader that is always stopped and joined, whatever the test does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/address_v4.hpp>

#include "match/FlujoTls.h"
#include "match/NetConnectionManager.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorJuegoPrueba.h"

namespace cuevora::test {

/// A client stream connected to the stand-in on `puerto` after the TLS handshake, trusting
/// `autoridadPem` only; the handshake's failure is thrown.
inline std::shared_ptr<FlujoTls> conectarCliente(std::uint16_t puerto,
                                                 const std::string& autoridadPem = certificadosPrueba().autoridadPem) {
    namespace ssl = boost::asio::ssl;
    auto contexto = std::make_shared<ssl::context>(ssl::context::tls_client);
    contexto->set_verify_mode(ssl::verify_peer);
    contexto->add_certificate_authority(boost::asio::buffer(autoridadPem));
    auto flujo = std::make_shared<FlujoTls>(contexto);
    flujo->lowest_layer().connect({boost::asio::ip::address_v4::loopback(), puerto});
    flujo->handshake(ssl::stream_base::client);
    return flujo;
}

/// What a reader's handler was called with, in order: the type of each message, or nothing for
/// an idle call. The handler consumes the types in `consumidos`.
class RegistroManejador {
public:
    std::vector<TipoNetAccion> consumidos;

    NetConnectionManager::Manejador manejador() {
        return [this](const std::optional<MessageData>& mensaje, FlujoTls&) {
            std::lock_guard<std::mutex> guardia(cerrojo);
            if (!mensaje) {
                ++inactivas_;
                return false;
            }
            recibidos_.push_back(mensaje->accion);
            return std::find(consumidos.begin(), consumidos.end(), mensaje->accion.tipo()) != consumidos.end();
        };
    }
    std::vector<NetAccion> recibidos() {
        std::lock_guard<std::mutex> guardia(cerrojo);
        return recibidos_;
    }
    std::vector<TipoNetAccion> tipos() {
        std::vector<TipoNetAccion> tipos;
        for (const NetAccion& accion : recibidos()) tipos.push_back(accion.tipo());
        return tipos;
    }
    int inactivas() {
        std::lock_guard<std::mutex> guardia(cerrojo);
        return inactivas_;
    }

private:
    std::mutex cerrojo;
    std::vector<NetAccion> recibidos_;
    int inactivas_ = 0;
};

/// A connection manager whose reader is stopped and joined when the object dies, as its owner
/// must do.
class LectorPrueba {
public:
    LectorPrueba(std::shared_ptr<FlujoTls> flujo, std::mutex& cerrojo, NetConnectionManager::Manejador manejador,
                 std::int32_t intervaloPing = 30)
        : gestor(std::make_shared<NetConnectionManager>(std::move(flujo), &cerrojo, intervaloPing,
                                                        std::move(manejador))) {}
    ~LectorPrueba() {
        gestor->parada.store(true);
        gestor->unirLector();
    }
    LectorPrueba(const LectorPrueba&) = delete;
    LectorPrueba& operator=(const LectorPrueba&) = delete;

    NetConnectionManager* operator->() { return gestor.get(); }
    std::shared_ptr<NetConnectionManager> gestor;
};

/// The stand-in with one client connected to it.
struct ConexionEstablecida {
    ServidorJuegoPrueba servidor;
    std::shared_ptr<FlujoTls> flujo = conectarCliente(servidor.puerto());
    ConexionPrueba conexion = servidor.esperarConexion().value();
    std::mutex cerrojo;
};

}  // namespace cuevora::test
