#include "online/standin/ServidorJuegoPrueba.h"

#include <bit>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "online/standin/CertificadosPrueba.h"

namespace cuevora::test {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Reloj = std::chrono::steady_clock;

namespace {

constexpr std::int32_t TIPO_USUARIO_ENTRA = 33;

std::uint64_t leerLE(const std::uint8_t* bytes, std::size_t ancho) {
    std::uint64_t valor = 0;
    for (std::size_t i = 0; i < ancho; ++i) valor |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return valor;
}

}  // namespace

// ---- MensajeServidor -------------------------------------------------------------------------

bool MensajeServidor::tipoConDatos(std::int32_t tipo) {
    return tipo == 13 || tipo == 30 || tipo == 39 || tipo == 44 || tipo == 48;
}

MensajeServidor MensajeServidor::nuevo(std::int32_t tipo) {
    MensajeServidor mensaje;
    mensaje.poner(0, 4, static_cast<std::uint32_t>(tipo));
    mensaje.ponerTrailer(0xFF, -1, -1);
    return mensaje;
}

std::uint64_t MensajeServidor::leer(std::size_t offset, std::size_t ancho) const {
    if (ancho < 1 || ancho > 8 || offset + ancho > TAMANO) throw std::out_of_range("stand-in: field outside the message");
    return leerLE(bytes.data() + offset, ancho);
}

void MensajeServidor::poner(std::size_t offset, std::size_t ancho, std::uint64_t valor) {
    if (ancho < 1 || ancho > 8 || offset + ancho > TAMANO) throw std::out_of_range("stand-in: field outside the message");
    for (std::size_t i = 0; i < ancho; ++i) bytes[offset + i] = static_cast<std::uint8_t>(valor >> (8 * i));
}

double MensajeServidor::leerDouble(std::size_t offset) const { return std::bit_cast<double>(leer(offset, 8)); }

void MensajeServidor::ponerDouble(std::size_t offset, double valor) {
    poner(offset, 8, std::bit_cast<std::uint64_t>(valor));
}

void MensajeServidor::ponerTrailer(std::uint8_t juego, std::int16_t tiro, std::int16_t partida) {
    poner(125, 1, juego);
    poner(126, 2, static_cast<std::uint16_t>(tiro));
    poner(128, 2, static_cast<std::uint16_t>(partida));
    bytes[130] = 0;
}

std::vector<std::uint8_t> MensajeServidor::codificar() const {
    std::vector<std::uint8_t> salida(bytes.begin(), bytes.end());
    if (tipoConDatos(tipo())) {
        const auto longitud = static_cast<std::uint32_t>(adjunto.size());
        for (std::size_t i = 0; i < 4; ++i) salida.push_back(static_cast<std::uint8_t>(longitud >> (8 * i)));
    }
    salida.insert(salida.end(), adjunto.begin(), adjunto.end());
    return salida;
}

// ---- shared state ------------------------------------------------------------------------------

struct ServidorJuegoPrueba::Nucleo : std::enable_shared_from_this<Nucleo> {
    explicit Nucleo(AjustesServidorPrueba ajustes_) : ajustes(ajustes_) {}

    void aceptar();
    /// Runs `accion` on the stand-in's thread and waits (bounded) until it is done.
    bool enHilo(std::function<void()> accion);

    AjustesServidorPrueba ajustes;
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor aceptador{io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> trabajo;
    std::thread hilo;

    mutable std::mutex cerrojo;
    std::condition_variable senal;
    std::vector<std::shared_ptr<ConexionPrueba::Estado>> conectadas;  // handshake done, in order
    std::vector<std::shared_ptr<ConexionPrueba::Estado>> todas;       // closed when the stand-in ends
    std::size_t fallidos = 0;
    std::uint16_t puerto = 0;
};

struct ConexionPrueba::Estado : std::enable_shared_from_this<Estado> {
    explicit Estado(std::shared_ptr<ServidorJuegoPrueba::Nucleo> nucleo_)
        : nucleo(std::move(nucleo_)), flujo(nucleo->io, nucleo->tls) {}

    /// Keeps reading into `recibido` until the connection ends (stand-in thread).
    void leer();
    /// Closes the socket, with a reset when asked (stand-in thread).
    void cerrarSocket(bool reset);
    /// Under `cerrojo`: the length of the next message with what follows it, once all of it is
    /// in; a broken protocol marks the connection and closes it.
    std::optional<std::size_t> siguienteCompleto();
    /// Writes `bytes` from the stand-in's thread; true once written within the deadline.
    bool escribir(std::vector<std::uint8_t> bytes);

    std::shared_ptr<ServidorJuegoPrueba::Nucleo> nucleo;  // first: the socket dies before its context
    asio::ssl::stream<tcp::socket> flujo;
    std::array<std::uint8_t, 4096> lectura{};

    mutable std::mutex cerrojo;
    std::condition_variable senal;
    std::deque<std::uint8_t> recibido;
    bool terminada = false;
    bool protocoloRoto = false;
    std::mutex cerrojoEnvio;  // one write at a time
};

void ServidorJuegoPrueba::Nucleo::aceptar() {
    auto estado = std::make_shared<ConexionPrueba::Estado>(shared_from_this());
    {
        std::lock_guard<std::mutex> guardia(cerrojo);
        todas.push_back(estado);
    }
    aceptador.async_accept(estado->flujo.lowest_layer(), [this, estado](const boost::system::error_code& error) {
        if (error) return;  // the listener was closed
        estado->flujo.async_handshake(asio::ssl::stream_base::server,
                                      [this, estado](const boost::system::error_code& fallo) {
                                          {
                                              std::lock_guard<std::mutex> guardia(cerrojo);
                                              if (fallo) ++fallidos;
                                              else conectadas.push_back(estado);
                                          }
                                          senal.notify_all();
                                          if (fallo) estado->cerrarSocket(false);
                                          else estado->leer();
                                      });
        aceptar();
    });
}

bool ServidorJuegoPrueba::Nucleo::enHilo(std::function<void()> accion) {
    auto hecho = std::make_shared<std::promise<void>>();
    std::future<void> espera = hecho->get_future();
    asio::post(io, [accion = std::move(accion), hecho] {
        accion();
        hecho->set_value();
    });
    return espera.wait_for(plazoServidor) == std::future_status::ready;
}

void ConexionPrueba::Estado::leer() {
    flujo.async_read_some(asio::buffer(lectura), [self = shared_from_this()](const boost::system::error_code& error,
                                                                            std::size_t llegados) {
        {
            std::lock_guard<std::mutex> guardia(self->cerrojo);
            self->recibido.insert(self->recibido.end(), self->lectura.begin(), self->lectura.begin() + llegados);
            if (error) self->terminada = true;
        }
        self->senal.notify_all();
        if (!error) self->leer();
    });
}

void ConexionPrueba::Estado::cerrarSocket(bool reset) {
    boost::system::error_code ignorado;
    auto& socket = flujo.lowest_layer();
    if (!socket.is_open()) return;
    if (reset) socket.set_option(tcp::socket::linger(true, 0), ignorado);
    else socket.shutdown(tcp::socket::shutdown_both, ignorado);
    socket.close(ignorado);
}

std::optional<std::size_t> ConexionPrueba::Estado::siguienteCompleto() {
    if (protocoloRoto || recibido.size() < MensajeServidor::TAMANO) return std::nullopt;
    std::array<std::uint8_t, 4> campo{};
    std::copy_n(recibido.begin(), 4, campo.begin());
    const auto tipo = static_cast<std::int32_t>(leerLE(campo.data(), 4));
    std::size_t total = MensajeServidor::TAMANO;
    if (MensajeServidor::tipoConDatos(tipo)) {
        if (recibido.size() < total + 4) return std::nullopt;
        std::copy_n(recibido.begin() + static_cast<std::ptrdiff_t>(total), 4, campo.begin());
        const auto longitud = static_cast<std::uint32_t>(leerLE(campo.data(), 4));
        if (longitud > nucleo->ajustes.maximoDatosAdjuntos) {
            protocoloRoto = true;
            asio::post(nucleo->io, [self = shared_from_this()] { self->cerrarSocket(false); });
            return std::nullopt;
        }
        total += 4 + longitud;
    } else if (tipo == TIPO_USUARIO_ENTRA) {
        total += MensajeServidor::TAMANO_USUARIO;
    }
    if (recibido.size() < total) return std::nullopt;
    return total;
}

bool ConexionPrueba::Estado::escribir(std::vector<std::uint8_t> bytes) {
    std::lock_guard<std::mutex> unaALaVez(cerrojoEnvio);
    auto datos = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    auto resultado = std::make_shared<std::promise<bool>>();
    std::future<bool> espera = resultado->get_future();
    asio::post(nucleo->io, [self = shared_from_this(), datos, resultado] {
        asio::async_write(self->flujo, asio::buffer(*datos),
                          [datos, resultado](const boost::system::error_code& error, std::size_t) {
                              resultado->set_value(!error);
                          });
    });
    return espera.wait_for(plazoServidor) == std::future_status::ready && espera.get();
}

// ---- ConexionPrueba ----------------------------------------------------------------------------

ConexionPrueba::ConexionPrueba(std::shared_ptr<Estado> estado_) : estado(std::move(estado_)) {}

bool ConexionPrueba::enviar(std::span<const std::uint8_t> bytes) {
    return estado->escribir(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool ConexionPrueba::enviarMensaje(const MensajeServidor& mensaje) { return estado->escribir(mensaje.codificar()); }

bool ConexionPrueba::enviarEnTrozos(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& longitudes,
                                    std::chrono::milliseconds pausa) {
    std::size_t inicio = 0;
    for (std::size_t i = 0; i <= longitudes.size() && inicio < bytes.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(pausa);
        const std::size_t longitud = i < longitudes.size() ? std::min(longitudes[i], bytes.size() - inicio)
                                                           : bytes.size() - inicio;
        if (!enviar(bytes.subspan(inicio, longitud))) return false;
        inicio += longitud;
    }
    return true;
}

std::optional<MensajeServidor> ConexionPrueba::esperarMensaje(std::chrono::milliseconds plazo) {
    std::unique_lock<std::mutex> cerrojo(estado->cerrojo);
    std::optional<std::size_t> total;
    estado->senal.wait_until(cerrojo, Reloj::now() + plazo, [&] {
        total = estado->siguienteCompleto();
        return total.has_value() || estado->terminada || estado->protocoloRoto;
    });
    if (!total) return std::nullopt;
    MensajeServidor mensaje;
    auto inicio = estado->recibido.begin();
    std::copy_n(inicio, MensajeServidor::TAMANO, mensaje.bytes.begin());
    std::size_t resto = MensajeServidor::TAMANO;
    if (MensajeServidor::tipoConDatos(mensaje.tipo())) resto += 4;  // the length, known from `total`
    mensaje.adjunto.assign(inicio + static_cast<std::ptrdiff_t>(resto), inicio + static_cast<std::ptrdiff_t>(*total));
    estado->recibido.erase(inicio, inicio + static_cast<std::ptrdiff_t>(*total));
    return mensaje;
}

std::vector<MensajeServidor> ConexionPrueba::esperarMensajes(std::size_t cantidad, std::chrono::milliseconds plazo) {
    const Reloj::time_point limite = Reloj::now() + plazo;
    std::vector<MensajeServidor> mensajes;
    while (mensajes.size() < cantidad) {
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now());
        std::optional<MensajeServidor> mensaje = esperarMensaje(std::max(resto, std::chrono::milliseconds(0)));
        if (!mensaje) break;
        mensajes.push_back(std::move(*mensaje));
    }
    return mensajes;
}

std::optional<std::vector<std::uint8_t>> ConexionPrueba::esperarBytes(std::size_t cantidad,
                                                                      std::chrono::milliseconds plazo) {
    std::unique_lock<std::mutex> cerrojo(estado->cerrojo);
    const bool llegaron = estado->senal.wait_until(cerrojo, Reloj::now() + plazo, [&] {
        return estado->recibido.size() >= cantidad || estado->terminada;
    });
    if (!llegaron || estado->recibido.size() < cantidad) return std::nullopt;
    const auto fin = estado->recibido.begin() + static_cast<std::ptrdiff_t>(cantidad);
    std::vector<std::uint8_t> bytes(estado->recibido.begin(), fin);
    estado->recibido.erase(estado->recibido.begin(), fin);
    return bytes;
}

std::size_t ConexionPrueba::bytesPendientes() const {
    std::lock_guard<std::mutex> guardia(estado->cerrojo);
    return estado->recibido.size();
}

void ConexionPrueba::cerrar() {
    estado->nucleo->enHilo([e = estado] { e->cerrarSocket(false); });
}

void ConexionPrueba::reiniciar() {
    estado->nucleo->enHilo([e = estado] { e->cerrarSocket(true); });
}

bool ConexionPrueba::esperarCierreCliente(std::chrono::milliseconds plazo) {
    std::unique_lock<std::mutex> cerrojo(estado->cerrojo);
    return estado->senal.wait_until(cerrojo, Reloj::now() + plazo, [&] { return estado->terminada; });
}

bool ConexionPrueba::errorProtocolo() const {
    std::lock_guard<std::mutex> guardia(estado->cerrojo);
    return estado->protocoloRoto;
}

// ---- ServidorJuegoPrueba -----------------------------------------------------------------------

ServidorJuegoPrueba::ServidorJuegoPrueba(AjustesServidorPrueba ajustes) : nucleo(std::make_shared<Nucleo>(ajustes)) {
    const CertificadosPrueba& certificados = certificadosPrueba();
    const ParCertificado& propio = ajustes.certificado == CertificadoServidor::OTRA_AUTORIDAD ? certificados.servidorOtraAutoridad
                                   : ajustes.certificado == CertificadoServidor::OTRO_NOMBRE  ? certificados.servidorOtroNombre
                                                                                              : certificados.servidor;
    nucleo->tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3);
    nucleo->tls.use_certificate_chain(asio::buffer(propio.certificadoPem));
    nucleo->tls.use_private_key(asio::buffer(propio.clavePem), asio::ssl::context::pem);

    nucleo->aceptador.open(tcp::v4());
    nucleo->aceptador.set_option(tcp::acceptor::reuse_address(true));
    nucleo->aceptador.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    nucleo->aceptador.listen();
    nucleo->puerto = nucleo->aceptador.local_endpoint().port();
    nucleo->trabajo.emplace(nucleo->io.get_executor());
    nucleo->aceptar();
    nucleo->hilo = std::thread([n = nucleo.get()] {
        while (true) {
            try {
                n->io.run();
                return;
            } catch (const std::exception& error) {
                std::cerr << "Game-server stand-in: " << error.what() << '\n';
            }
        }
    });
}

ServidorJuegoPrueba::~ServidorJuegoPrueba() {
    Nucleo* n = nucleo.get();
    asio::post(n->io, [n] {
        boost::system::error_code ignorado;
        n->aceptador.close(ignorado);
        std::lock_guard<std::mutex> guardia(n->cerrojo);
        for (const auto& conexion : n->todas) conexion->cerrarSocket(false);
    });
    // With every socket closed the pending operations end, and so does the thread's run.
    n->trabajo.reset();
    n->hilo.join();
    std::lock_guard<std::mutex> guardia(n->cerrojo);
    n->conectadas.clear();
    n->todas.clear();
}

std::uint16_t ServidorJuegoPrueba::puerto() const { return nucleo->puerto; }

std::optional<ConexionPrueba> ServidorJuegoPrueba::esperarConexion(std::size_t indice, std::chrono::milliseconds plazo) {
    std::unique_lock<std::mutex> cerrojo(nucleo->cerrojo);
    if (!nucleo->senal.wait_until(cerrojo, Reloj::now() + plazo, [&] { return nucleo->conectadas.size() > indice; }))
        return std::nullopt;
    return ConexionPrueba(nucleo->conectadas[indice]);
}

std::size_t ServidorJuegoPrueba::handshakesFallidos() const {
    std::lock_guard<std::mutex> guardia(nucleo->cerrojo);
    return nucleo->fallidos;
}

}  // namespace cuevora::test
