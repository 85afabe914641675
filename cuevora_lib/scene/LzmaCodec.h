// The compressed container of the ".gmt" model cache: a 13-byte header (decoded size as 64-bit
// little-endian, then the LZMA SDK's 5 property bytes) followed by one raw LZMA stream without
// end marker. Compression and decoding are the LZMA SDK's own encoder and decoder; this class
// only frames them, and decodes with memory bounded by what the stream really yields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LzmaCodec {
public:
    /// Bytes in front of the stream: 8 of decoded size, 5 of LZMA properties.
    static constexpr std::size_t kHeaderBytes = 13;
    /// Largest decoded body accepted; a header claiming more is a damaged file (1 GiB).
    static constexpr std::uint32_t kMaxBodyBytes = 1u << 30;

    /// Compresses `body` with the SDK's default settings (level 5, lc 3, lp 0, pb 2) and returns
    /// header plus stream. When the encoder fails it tries again at levels 4, 3, 2, 1 and 0 (a
    /// lower level needs less memory). Throws std::bad_alloc when the last try ran out of
    /// memory, else ModelFileError carrying the SDK's result code. With `ventanaDelCuerpo` the
    /// dictionary shrinks to the body's size (the level's window otherwise, 16 MiB at level 5):
    /// any decoder reads the stream alike, and a small body that is written often is not
    /// charged for setting up a window of many megabytes every time.
    static std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& body, bool ventanaDelCuerpo = false);

    /// Decodes a whole container (header and stream) and returns the body, trimmed to what the
    /// stream yields and never longer than the size the header states. Throws ModelFileError
    /// carrying the SDK's result code (SZ_ERROR_DATA, SZ_ERROR_INPUT_EOF, SZ_ERROR_UNSUPPORTED,
    /// ...) when the container is damaged.
    static std::vector<std::uint8_t> decompress(const std::uint8_t* data, std::size_t size);
};
