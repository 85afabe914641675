// A blocking HTTP(S) request for small downloads: the version check, spoken nicknames, avatar
// pictures. GET without a body, POST of form fields with one; only a 200 reply of the expected
// content type counts. HTTPS always verifies the server against the system's CA bundle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// How webRequest talks to its server.
struct WebRequestSettings {
    /// HTTPS instead of HTTP.
    bool secure = false;
    /// PEM file of the certificate authorities that HTTPS servers must chain to.
    std::string caBundle = "/etc/ssl/certs/ca-certificates.crt";
    /// Largest body accepted; a longer reply fails.
    std::size_t maxBodyBytes = 64u << 20;
    /// Limit for connecting and for each send or receive, in seconds.
    int timeoutSeconds = 30;
};

/// How far a request got, for callers that answer each kind of failure differently.
enum class WebRequestStage {
    Setup,     ///< nothing was sent: no host, a port outside 1..65535, or TLS settings that cannot be read
    Exchange,  ///< connecting, the TLS handshake, sending the request or reading the reply's head failed
    Reply,     ///< a reply came, but not a 200 of the expected type with its whole body within the limit
    Done,      ///< the reply's body was appended to `out`
};

/// Requests `path` from `host`:`port` (HTTPS when the port is 443), a POST of `body` when it is
/// not empty, else a GET. True when the reply is 200 with a content type that contains
/// `expectedType` (any type when empty) and its whole body was read; the body is then appended
/// to `out`, which is left unchanged on failure.
bool webRequest(const std::string& host, const std::string& path, std::vector<std::uint8_t>& out,
                const std::string& body, int port, const std::string& expectedType);

/// The same with explicit settings.
bool webRequest(const std::string& host, const std::string& path, std::vector<std::uint8_t>& out,
                const std::string& body, int port, const std::string& expectedType,
                const WebRequestSettings& settings);

/// The same, telling in `stage` how far the request got.
bool webRequest(const std::string& host, const std::string& path, std::vector<std::uint8_t>& out,
                const std::string& body, int port, const std::string& expectedType,
                const WebRequestSettings& settings, WebRequestStage& stage);
