// A stand-in for the game server, for tests: a TLS server on 127.0.0.1 on a free port that a
// test scripts from its own thread. It accepts clients, and for each one sends messages or raw
// bytes (whole or in pieces with pauses between them), closes or resets the connection, and
// hands back what the client sent, decoded by its own code: 131-byte messages, the attached data
// that follows types 13, 30, 39, 44 and 48 (a u32 length, then the bytes) and the 731-byte user
// record that follows type 33. It knows the protocol only as a client sees it, and shares no
// code with the client's side. Every wait is bounded.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cuevora::test {

/// Which certificate the stand-in presents.
enum class CertificadoServidor {
    VALIDO,          ///< signed by the clients' authority, for localhost and 127.0.0.1
    OTRA_AUTORIDAD,  ///< signed by an authority the clients do not trust
    OTRO_NOMBRE,     ///< signed by the clients' authority, for another name only
};

/// Choices the protocol leaves to the server; each is the conservative one by default.
struct AjustesServidorPrueba {
    CertificadoServidor certificado = CertificadoServidor::VALIDO;
    /// Longest attached block accepted from a client, bytes; a longer announced length is a
    /// protocol error, after which the connection is closed and nothing more is decoded.
    std::uint32_t maximoDatosAdjuntos = 1u << 20;
};

/// The longest any call of the stand-in waits, unless given a deadline.
inline constexpr std::chrono::milliseconds plazoServidor{5000};

/// A message as the stand-in sees it: the 131 bytes, read and written little-endian at the
/// offsets of the protocol, and what follows it on the stream, if its type carries anything.
struct MensajeServidor {
    static constexpr std::size_t TAMANO = 131;
    static constexpr std::size_t TAMANO_USUARIO = 731;

    std::array<std::uint8_t, TAMANO> bytes{};
    /// Attached data (types 13, 30, 39, 44, 48) or the user record (type 33).
    std::vector<std::uint8_t> adjunto;

    /// Whether a message of type `tipo` is followed by a u32 length and data.
    static bool tipoConDatos(std::int32_t tipo);
    /// A zeroed message of type `tipo` with the session trailer (0xFF, -1, -1, 0).
    static MensajeServidor nuevo(std::int32_t tipo);

    /// The unsigned little-endian number of `ancho` bytes (1 to 8) at `offset`.
    std::uint64_t leer(std::size_t offset, std::size_t ancho) const;
    /// Writes the low `ancho` bytes of `valor` little-endian at `offset`.
    void poner(std::size_t offset, std::size_t ancho, std::uint64_t valor);
    /// The 8 bytes at `offset` as an IEEE double.
    double leerDouble(std::size_t offset) const;
    void ponerDouble(std::size_t offset, double valor);

    std::int32_t tipo() const { return static_cast<std::int32_t>(leer(0, 4)); }
    std::uint8_t indiceJuego() const { return static_cast<std::uint8_t>(leer(125, 1)); }
    std::int16_t numeroTiro() const { return static_cast<std::int16_t>(leer(126, 2)); }
    std::int16_t numeroPartida() const { return static_cast<std::int16_t>(leer(128, 2)); }
    std::uint8_t reservado() const { return bytes[130]; }
    void ponerTrailer(std::uint8_t juego, std::int16_t tiro, std::int16_t partida);

    /// The bytes that go on the stream: the message, then its length and data or its record.
    std::vector<std::uint8_t> codificar() const;
};

/// One client's connection to the stand-in. Copies share the connection.
class ConexionPrueba {
public:
    struct Estado;
    explicit ConexionPrueba(std::shared_ptr<Estado> estado);

    /// Writes raw bytes; true once they are written within the deadline.
    bool enviar(std::span<const std::uint8_t> bytes);
    /// Writes a message with what follows it.
    bool enviarMensaje(const MensajeServidor& mensaje);
    /// Writes `bytes` in pieces of the given lengths (the last piece takes the rest), each as
    /// a write of its own, with `pausa` between two pieces.
    bool enviarEnTrozos(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& longitudes,
                        std::chrono::milliseconds pausa);

    /// The next message the client sent, with what follows it, once it has arrived whole;
    /// nothing when the deadline passes, the client closed the connection first, or the bytes
    /// broke the protocol.
    std::optional<MensajeServidor> esperarMensaje(std::chrono::milliseconds plazo = plazoServidor);
    /// The next `cantidad` messages; fewer when the deadline passes first.
    std::vector<MensajeServidor> esperarMensajes(std::size_t cantidad, std::chrono::milliseconds plazo = plazoServidor);
    /// The next `cantidad` raw bytes (records outside messages); nothing when they do not come.
    std::optional<std::vector<std::uint8_t>> esperarBytes(std::size_t cantidad,
                                                          std::chrono::milliseconds plazo = plazoServidor);
    /// Bytes received and not yet taken by the calls above.
    std::size_t bytesPendientes() const;

    /// Closes the TCP connection (FIN, no TLS close notice).
    void cerrar();
    /// Resets the TCP connection (RST).
    void reiniciar();
    /// True once the client has closed its side (or the connection broke) within the deadline.
    bool esperarCierreCliente(std::chrono::milliseconds plazo = plazoServidor);
    /// True after the client's bytes broke the protocol (an attached length above the limit).
    bool errorProtocolo() const;

private:
    std::shared_ptr<Estado> estado;
};

class ServidorJuegoPrueba {
public:
    /// Listens on 127.0.0.1 on a free port and accepts clients on a thread of its own.
    explicit ServidorJuegoPrueba(AjustesServidorPrueba ajustes = {});
    /// Closes every connection and the listener, and joins the thread.
    ~ServidorJuegoPrueba();
    ServidorJuegoPrueba(const ServidorJuegoPrueba&) = delete;
    ServidorJuegoPrueba& operator=(const ServidorJuegoPrueba&) = delete;

    std::uint16_t puerto() const;
    /// The `indice`-th client whose TLS handshake succeeded (0 for the first), once it has
    /// connected within the deadline.
    std::optional<ConexionPrueba> esperarConexion(std::size_t indice = 0,
                                                  std::chrono::milliseconds plazo = plazoServidor);
    /// Clients whose TLS handshake failed so far.
    std::size_t handshakesFallidos() const;

    struct Nucleo;

private:
    std::shared_ptr<Nucleo> nucleo;
};

}  // namespace cuevora::test
