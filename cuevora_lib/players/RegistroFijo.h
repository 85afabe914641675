// A fixed-size record of raw bytes as the game server sends it (the room and user records):
// little-endian numbers and NUL-terminated texts at fixed offsets. Every read and write is
// checked against the record's size, and a text is read up to its first NUL and never past
// its field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

template <std::size_t N>
class RegistroFijo {
public:
    static constexpr std::size_t TAMANO = N;

    /// The raw bytes.
    std::array<std::uint8_t, N> bytes{};

    /// The text of the field at `offset`, `ancho` bytes, up to its first NUL.
    std::string texto(std::size_t offset, std::size_t ancho) const {
        comprobar(offset, ancho);
        const char* inicio = reinterpret_cast<const char*>(bytes.data() + offset);
        const void* nul = std::memchr(inicio, 0, ancho);
        return std::string(inicio, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - inicio) : ancho);
    }
    /// Writes `valor` into the text field at `offset` of `ancho` bytes: cut to ancho - 1 bytes,
    /// the rest of the field zero.
    void setTexto(std::size_t offset, std::size_t ancho, const std::string& valor) {
        comprobar(offset, ancho);
        if (ancho == 0) return;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), ancho, std::uint8_t{0});
        std::memcpy(bytes.data() + offset, valor.data(), std::min(valor.size(), ancho - 1));
    }
    /// A number read little-endian at `offset`.
    template <class T>
    T leer(std::size_t offset) const {
        comprobar(offset, sizeof(T));
        using U = std::make_unsigned_t<T>;
        U v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(bytes[offset + i]) << (8 * i)));
        return static_cast<T>(v);
    }
    /// Writes a number little-endian at `offset`.
    template <class T>
    void escribir(std::size_t offset, T valor) {
        comprobar(offset, sizeof(T));
        using U = std::make_unsigned_t<T>;
        const U v = static_cast<U>(valor);
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

private:
    static void comprobar(std::size_t offset, std::size_t ancho) {
        if (offset > N || ancho > N - offset) throw std::out_of_range("Record field out of range");
    }
};
