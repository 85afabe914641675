// The game-server connection: writing and reading `NetAccion` messages and their attached data
// on the session's TLS stream, and `NetConnectionManager`, the receiving side of a session. Its
// reader thread takes every message off the stream, offers it to the session's handler, queues
// what the handler leaves for the match, and turns a long silence or a broken connection into
// the local messages 41 and 40. The stream is not safe for concurrent use: every user takes the
// session's stream mutex around each use; the reader holds it only for reads that never wait,
// so writers are never held up by incoming data.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include <boost/system/system_error.hpp>

#include "match/NetAccion.h"

class FlujoTls;

/// Limits of what the game-server stream may make the client wait for or allocate.
struct LimitesRed {
    /// Longest wait of a blocking read (a message, a fixed record, attached data); running
    /// out is a failed read, so a stalled server cannot hold the stream lock for ever.
    std::chrono::milliseconds plazoLectura{10000};
    /// Longest block of attached data a peer may announce, bytes.
    std::uint32_t maximoDatosAdjuntos = 1u << 20;
};

/// Writes the 131 bytes of `accion`; blocks until all are written. A failure raises the
/// system error of the write. The caller holds the stream mutex and has checked that the
/// socket is open.
void enviarNetAccion(FlujoTls& flujo, const NetAccion& accion);
/// Writes `accion`, then the length of `datos` as a u32 and the bytes, in one write, so that
/// nothing comes between them (types with attached data). Same conditions as above;
/// std::length_error for more than 4 GiB of data.
void enviarNetAccion(FlujoTls& flujo, const NetAccion& accion, std::span<const std::uint8_t> datos);
/// Reads one message: a receive buffer (trailer 0xFE, -2, -2, 0) filled with exactly 131
/// bytes. A failure, or the deadline of `limites` passing first, raises a system error with
/// the context "read". For use before the reader thread exists (the caller holds the lock).
NetAccion leerNetAccion(FlujoTls& flujo, const LimitesRed& limites = {});
/// Reads exactly `longitud` bytes into `destino`, waiting at most `plazo` in all. A failure
/// raises the read's system error, the deadline raises timed_out, both with the context
/// `contexto`; the bytes are then not to be used. The caller holds the stream mutex.
void leerExacto(FlujoTls& flujo, void* destino, std::size_t longitud, std::chrono::milliseconds plazo,
                const char* contexto = "read");
/// Reads the attached data that follows a message: a u32 length n and n bytes. A length above
/// the limit raises std::length_error before anything is allocated; read failures as
/// leerExacto (context "read", the limit's deadline for each of the two reads).
ByteVector leerDatosAdjuntos(FlujoTls& flujo, const LimitesRed& limites = {});
/// When the socket is open: sends the TLS close notice without waiting for the peer's, then
/// closes the TCP socket. Never raises; errors of either step are ignored.
void cerrarSocket(FlujoTls& flujo) noexcept;
/// "(" + the error's numeric code + ") " + the error's text.
std::string textoErrorSistema(const boost::system::system_error& error);

class NetConnectionManager {
public:
    /// The session's message handler: called on the reader thread with a received message,
    /// or with no message (the idle call, about every 100 ms while the line is quiet). True
    /// means consumed; false queues the message for the match. Handlers of types with
    /// attached data read that data from the stream (under the stream mutex) before returning.
    using Manejador = std::function<bool(const std::optional<MessageData>&, FlujoTls&)>;

    /// Time between a quiet read and the next attempt, and between idle calls.
    static constexpr std::chrono::milliseconds PAUSA_INACTIVA{100};

    /// Stores the arguments (nothing received yet, stop flag clear, queue empty) and starts the
    /// reader thread, above normal priority when the system allows it. A thread that cannot be
    /// started raises the thread-resource error. `cerrojoFlujo` guards every use of the stream
    /// and must outlive the manager; `intervaloPing` is the room's ping interval in seconds.
    NetConnectionManager(std::shared_ptr<FlujoTls> flujo, std::mutex* cerrojoFlujo, std::int32_t intervaloPing,
                         Manejador manejador);
    /// Frees the queue and releases the stream. Does not stop the thread: the owner sets
    /// `parada` and calls `unirLector` first; destroying a manager whose reader has not been
    /// joined ends the program.
    ~NetConnectionManager();
    NetConnectionManager(const NetConnectionManager&) = delete;
    NetConnectionManager& operator=(const NetConnectionManager&) = delete;

    /// Waits until the queue holds a message or `timeoutMs` (0 or less: not at all) has passed;
    /// moves the oldest message into `mensaje` and returns true, else returns false.
    bool esperarMensaje(std::int64_t timeoutMs, MessageData& mensaje);
    /// Removes every queued message for which `predicado` is true, keeping the order of the
    /// others.
    void descartarMensajes(const std::function<bool(const MessageData&)>& predicado);
    /// Waits for the reader thread to end (after `parada` was set, or after a failure); does
    /// nothing once joined. Not from the reader thread itself.
    void unirLector();
    /// True once the reader thread has left its loop.
    bool lectorTerminado() const { return terminado.load(); }

    /// Set by the owner (and by the session's handler for types 40 and 41) to end the reader.
    std::atomic<bool> parada{false};
    /// The room's ping interval, seconds: the silence limit is this plus 5 seconds.
    const std::int32_t intervaloPing;
    /// Program clock (ms) when the last message arrived; 0 until one has.
    std::atomic<std::uint32_t> ultimaRecepcion{0};

private:
    void bucleLectura();
    /// One idle step after a quiet period: the silence check with its handler call.
    void comprobarSilencio();
    /// The reader's end after a failure: type 40 to the handler, queued when left.
    void informarDesconexion(const char* causa);
    /// Appends to the queue and wakes the waiters.
    void encolar(const MessageData& mensaje);

    std::shared_ptr<FlujoTls> flujo;
    std::mutex* cerrojoFlujo;
    Manejador manejador;
    std::mutex cerrojoCola;
    std::condition_variable senalCola;
    std::list<MessageData> cola;
    std::atomic<bool> terminado{false};
    std::thread lector;  // last: starts when everything above exists
};
