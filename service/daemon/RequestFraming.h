// Where one HTTP/1.1 request ends in the bytes a connection has sent so far, read from its
// header block only: the request line and header lines up to the first blank line, then a body
// of Content-Length bytes. The service gathers each request whole this way before a worker
// answers it, so that no worker ever waits for a client's bytes.
#pragma once

#include <cstddef>
#include <string_view>

/// What the bytes at the front of a connection's input hold.
struct RequestFrame {
    enum class Kind {
        /// Not a whole request yet.
        Incomplete,
        /// A whole request of `length` bytes.
        Complete,
        /// A header block longer than MAX_REQUEST_HEAD.
        HeadTooLarge,
        /// A body longer than MAX_REQUEST_BODY.
        BodyTooLarge,
        /// A body whose length cannot be known from the header block.
        Malformed,
    };
    Kind kind = Kind::Incomplete;
    /// The request's length in bytes (header block and body) when Complete.
    std::size_t length = 0;
};

/// The longest header block read, in bytes (the request line included).
inline constexpr std::size_t MAX_REQUEST_HEAD = 16 * 1024;
/// The longest body read, in bytes.
inline constexpr std::size_t MAX_REQUEST_BODY = 64 * 1024;

/// Frames the request at the front of `input`. The header block ends at the first blank line
/// ("\r\n\r\n", or "\n\n" from a client that ends lines with line feeds only). A body is known
/// by Content-Length alone: a Transfer-Encoding header, a Content-Length that is not a decimal
/// number, or two that differ make the request Malformed. Nothing beyond the one request is
/// looked at: the bytes after it are the next request.
RequestFrame frameRequest(std::string_view input);
