// The TLS stream of a game-server session: Boost.Asio's SSL stream over a TCP socket, together
// with the I/O context its socket lives on and the TLS settings it was made with, so that the
// three live and die as one. The stream is used synchronously only. This header brings in
// Boost.Asio and OpenSSL: include it from source files, never from a widely included header
// (those declare `class FlujoTls;`).
#pragma once

#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>

namespace detalleFlujoTls {
/// What the stream stands on; a base of FlujoTls so that it is built before the stream.
struct Soporte {
    boost::asio::io_context entradaSalida;
    std::shared_ptr<boost::asio::ssl::context> contextoTls;
};
}  // namespace detalleFlujoTls

class FlujoTls : private detalleFlujoTls::Soporte,
                 public boost::asio::ssl::stream<boost::asio::ip::tcp::socket> {
public:
    /// A stream on a new, unconnected TCP socket with the TLS settings of `contexto`, which it
    /// keeps alive.
    explicit FlujoTls(std::shared_ptr<boost::asio::ssl::context> contexto)
        : Soporte{{}, std::move(contexto)},
          boost::asio::ssl::stream<boost::asio::ip::tcp::socket>(entradaSalida, *contextoTls) {}
    FlujoTls(const FlujoTls&) = delete;
    FlujoTls& operator=(const FlujoTls&) = delete;
};
