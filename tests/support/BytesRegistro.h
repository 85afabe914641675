// The tests' own writers of fixed-size byte records: little-endian numbers and texts put at
// given offsets. Tests lay records out with these rather than with the records' own writers,
// so that a layout mistake in a record is not mirrored by its test.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace cuevora::test {

/// Puts the low `ancho` bytes of `v` little-endian at `off`.
template <std::size_t N>
void poner(std::array<std::uint8_t, N>& b, std::size_t off, std::uint64_t v, int ancho) {
    for (int i = 0; i < ancho; ++i) b.at(off + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

/// Puts `t` at `off` in a field of `ancho` bytes (by default the text's own length): the field
/// zeroed, then as much of the text as fits.
template <std::size_t N>
void ponerTexto(std::array<std::uint8_t, N>& b, std::size_t off, const std::string& t,
                std::size_t ancho = std::string::npos) {
    if (ancho == std::string::npos) ancho = t.size();
    if (off > N || ancho > N - off) throw std::out_of_range("text field outside the record");
    std::memset(b.data() + off, 0, ancho);
    std::memcpy(b.data() + off, t.data(), std::min(t.size(), ancho));
}

}  // namespace cuevora::test
