#include "match/NetConnectionManager.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <iostream>
#include <limits>
#include <stdexcept>

#include <boost/asio/error.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "foundation/RegistroPrograma.h"
#include "match/FlujoTls.h"
#include "platform/Clock.h"
#include "platform/ThreadPriority.h"

namespace {

using Reloj = std::chrono::steady_clock;

bool esEsperaVacia(const boost::system::error_code& error) {
    return error == boost::asio::error::would_block || error == boost::asio::error::try_again;
}

/// Reads into destino[leidos, longitud) whatever the stream has now, without waiting: the
/// socket is non-blocking for the attempt and blocking again afterwards (writers expect it so).
/// Bytes read are kept in `leidos` whatever happens, so that a message that arrives in pieces is
/// completed by later attempts. Returns would_block when the rest has not arrived yet; a
/// socket whose mode cannot be switched is not read and also answers would_block.
boost::system::error_code leerSinEsperar(FlujoTls& flujo, std::uint8_t* destino, std::size_t longitud,
                                         std::size_t& leidos) {
    boost::system::error_code error;
    auto& socket = flujo.lowest_layer();
    socket.non_blocking(true, error);
    if (error) return boost::asio::error::would_block;
    while (leidos < longitud && !error) {
        const std::size_t llegados = flujo.read_some(boost::asio::buffer(destino + leidos, longitud - leidos), error);
        if (llegados == 0 && !error) error = boost::asio::error::would_block;
        leidos += llegados;
    }
    boost::system::error_code ignorado;
    socket.non_blocking(false, ignorado);
    return leidos == longitud ? boost::system::error_code{} : error;
}

/// The stream's socket, or -1 when it is closed.
int descriptor(FlujoTls& flujo) {
    auto& socket = flujo.lowest_layer();
    return socket.is_open() ? static_cast<int>(socket.native_handle()) : -1;
}

/// Waits up to `plazo` for the socket to have bytes (or an error or the peer's close) to read.
/// TLS keeps nothing back once a read has answered would_block: everything it held was offered
/// to that read, so the socket alone tells when more can come.
bool esperarLegible(int socket, std::chrono::milliseconds plazo) {
    if (socket < 0) return false;
    pollfd espera{socket, POLLIN, 0};
    const int ms = static_cast<int>(std::clamp<std::int64_t>(plazo.count(), 0, 60000));
    return ::poll(&espera, 1, ms) > 0;
}

}  // namespace

void enviarNetAccion(FlujoTls& flujo, const NetAccion& accion) {
    boost::asio::write(flujo, boost::asio::buffer(accion.bytes));
}

void enviarNetAccion(FlujoTls& flujo, const NetAccion& accion, std::span<const std::uint8_t> datos) {
    if (datos.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Attached data of " + std::to_string(datos.size()) + " bytes");
    ByteVector longitud;
    writeValue(longitud, static_cast<std::uint32_t>(datos.size()));
    const std::array<boost::asio::const_buffer, 3> partes{boost::asio::buffer(accion.bytes),
                                                          boost::asio::buffer(longitud),
                                                          boost::asio::buffer(datos.data(), datos.size())};
    boost::asio::write(flujo, partes);
}

void leerExacto(FlujoTls& flujo, void* destino, std::size_t longitud, std::chrono::milliseconds plazo,
                const char* contexto) {
    const Reloj::time_point limite = Reloj::now() + plazo;
    auto* bytes = static_cast<std::uint8_t*>(destino);
    std::size_t leidos = 0;
    while (true) {
        const boost::system::error_code error = leerSinEsperar(flujo, bytes, longitud, leidos);
        if (leidos == longitud) return;
        if (!esEsperaVacia(error)) throw boost::system::system_error(error, contexto);
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now());
        if (resto.count() <= 0)
            throw boost::system::system_error(boost::asio::error::timed_out, contexto);
        // Whole milliseconds, at least one, so that the last fraction is waited for too.
        esperarLegible(descriptor(flujo), std::max(resto, std::chrono::milliseconds(1)));
    }
}

NetAccion leerNetAccion(FlujoTls& flujo, const LimitesRed& limites) {
    NetAccion accion = NetAccion::paraRecibir();
    leerExacto(flujo, accion.bytes.data(), NetAccion::TAMANO, limites.plazoLectura, "read");
    return accion;
}

ByteVector leerDatosAdjuntos(FlujoTls& flujo, const LimitesRed& limites) {
    std::array<std::uint8_t, 4> campo{};
    leerExacto(flujo, campo.data(), campo.size(), limites.plazoLectura, "read");
    ByteCursor cursor(campo.data(), campo.size());
    const auto longitud = cursor.read<std::uint32_t>();
    if (longitud > limites.maximoDatosAdjuntos)
        throw std::length_error("Attached data of " + std::to_string(longitud) + " bytes exceeds the limit of " +
                                std::to_string(limites.maximoDatosAdjuntos));
    ByteVector datos(longitud);
    if (longitud > 0) leerExacto(flujo, datos.data(), datos.size(), limites.plazoLectura, "read");
    return datos;
}

void cerrarSocket(FlujoTls& flujo) noexcept {
    try {
        auto& socket = flujo.lowest_layer();
        if (!socket.is_open()) return;
        // The close notice goes out at once; waiting for the peer's could hang on a peer that
        // never answers, and the socket is closed right after anyway.
        boost::system::error_code error;
        socket.non_blocking(true, error);
        flujo.shutdown(error);
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, error);
        socket.close(error);
    } catch (...) {
    }
}

std::string textoErrorSistema(const boost::system::system_error& error) {
    return "(" + std::to_string(error.code().value()) + ") " + error.what();
}

// ---- NetConnectionManager ------------------------------------------------------------------

NetConnectionManager::NetConnectionManager(std::shared_ptr<FlujoTls> flujo_, std::mutex* cerrojoFlujo_,
                                           std::int32_t intervaloPing_, Manejador manejador_)
    : intervaloPing(intervaloPing_),
      flujo(std::move(flujo_)),
      cerrojoFlujo(cerrojoFlujo_),
      manejador(std::move(manejador_)),
      lector([this] { bucleLectura(); }) {}

NetConnectionManager::~NetConnectionManager() {
    if (lector.joinable()) {
        // The thread still uses this object: its owner must stop and join it first.
        std::fputs("NetConnectionManager destroyed before its reader thread was joined\n", stderr);
        std::terminate();
    }
}

bool NetConnectionManager::esperarMensaje(std::int64_t timeoutMs, MessageData& mensaje) {
    const Reloj::time_point ahora = Reloj::now();
    const std::int64_t maximo = std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::time_point::max() - ahora).count();
    const Reloj::time_point limite =
        timeoutMs >= maximo ? Reloj::time_point::max() : ahora + std::chrono::milliseconds(std::max<std::int64_t>(timeoutMs, 0));
    std::unique_lock<std::mutex> cerrojo(cerrojoCola);
    if (!senalCola.wait_until(cerrojo, limite, [this] { return !cola.empty(); })) return false;
    mensaje = std::move(cola.front());
    cola.pop_front();
    return true;
}

void NetConnectionManager::descartarMensajes(const std::function<bool(const MessageData&)>& predicado) {
    std::lock_guard<std::mutex> cerrojo(cerrojoCola);
    cola.remove_if(predicado);
}

void NetConnectionManager::unirLector() {
    if (lector.joinable()) lector.join();
}

void NetConnectionManager::encolar(const MessageData& mensaje) {
    {
        std::lock_guard<std::mutex> cerrojo(cerrojoCola);
        cola.push_back(mensaje);
    }
    senalCola.notify_all();
}

void NetConnectionManager::bucleLectura() {
    static std::atomic<bool> prioridadAvisada{false};
    if (!platform::raiseCurrentThreadPriority() && !prioridadAvisada.exchange(true))
        anotarDiagnostico("Game-server reader: no privilege to raise its priority; it runs at normal priority");

    NetAccion recibida = NetAccion::paraRecibir();
    std::size_t leidos = 0;
    // Start of the present quiet period: the idle call comes when it is PAUSA_INACTIVA old.
    std::optional<Reloj::time_point> inicioQuietud;
    try {
        while (true) {
            boost::system::error_code error;
            int socket = -1;
            {
                std::lock_guard<std::mutex> cerrojo(*cerrojoFlujo);
                error = leerSinEsperar(*flujo, recibida.bytes.data(), NetAccion::TAMANO, leidos);
                socket = descriptor(*flujo);
            }
            if (leidos == NetAccion::TAMANO) {
                const auto ahora = static_cast<std::uint32_t>(platform::programClockMs());
                ultimaRecepcion.store(ahora == 0 ? 1 : ahora);  // 0 means nothing received yet
                const MessageData mensaje{recibida, {}};
                if (!manejador(mensaje, *flujo)) encolar(mensaje);
                recibida = NetAccion::paraRecibir();
                leidos = 0;
                inicioQuietud.reset();
                if (parada.load()) break;
                continue;
            }
            if (!esEsperaVacia(error)) throw boost::system::system_error(error, "read");
            // Nothing whole yet: wait outside the lock for more bytes until the quiet period is
            // over, then make the idle call.
            const Reloj::time_point ahora = Reloj::now();
            if (!inicioQuietud) inicioQuietud = ahora;
            const auto resto =
                std::chrono::duration_cast<std::chrono::milliseconds>(*inicioQuietud + PAUSA_INACTIVA - ahora);
            if (resto.count() > 0 && esperarLegible(socket, resto)) {
                if (parada.load()) break;
                continue;
            }
            inicioQuietud.reset();
            comprobarSilencio();
            if (parada.load()) break;
        }
    } catch (const std::exception& error) {
        informarDesconexion(error.what());
    } catch (...) {
        informarDesconexion("unknown exception");
    }
    terminado.store(true);
}

void NetConnectionManager::comprobarSilencio() {
    const std::uint32_t ultima = ultimaRecepcion.load();
    const auto silencio = static_cast<std::uint32_t>(platform::programClockMs()) - ultima;
    const std::int64_t limite = (static_cast<std::int64_t>(intervaloPing) + 5) * 1000;
    if (ultima != 0 && static_cast<std::int64_t>(silencio) > limite) {
        NetAccion sinPing = NetAccion::paraRecibir();
        sinPing.setTipo(tipoNetAccion::ACCION_PING_TIMEOUT);
        manejador(MessageData{sinPing, {}}, *flujo);
    } else {
        manejador(std::nullopt, *flujo);
    }
}

void NetConnectionManager::informarDesconexion(const char* causa) {
    anotarDiagnostico(std::string("Error recibiendo 3: ") + causa);
    NetAccion perdida = NetAccion::paraRecibir();
    perdida.setTipo(tipoNetAccion::ACCION_LOCAL_CLIENT_DISSCONNECTED);
    const MessageData mensaje{perdida, {}};
    bool consumido = false;
    try {
        consumido = manejador(mensaje, *flujo);
    } catch (const std::exception& error) {
        anotarDiagnostico(std::string("Game-server reader: the handler failed on the lost connection: ") + error.what());
    } catch (...) {
        anotarDiagnostico("Game-server reader: the handler failed on the lost connection");
    }
    // Waiters are woken as for any message: one waiting for the match's next message learns
    // at once that none will come.
    if (!consumido) encolar(mensaje);
}
