// The primitive field encodings shared by every serialised record: numbers little-endian in
// their natural width without padding, short strings as a 2-byte length and the bytes, integer
// lists as a 4-byte count and the elements. These bytes travel in replays, game-server messages
// and the model cache, so they are part of the file and wire formats.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/ByteCursor.h"
#include "foundation/ByteVector.h"

/// Appends one number little-endian in its natural width (bool as one byte 0 or 1);
/// returns `out`.
template <class T>
ByteVector& writeValue(ByteVector& out, T value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "plain numbers only");
    if constexpr (std::is_enum_v<T>) {
        return writeValue(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        out.push_back(value ? 1 : 0);
    } else if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
        static_assert(sizeof(T) == sizeof(Bits), "IEEE 754 single or double only");
        writeValue(out, std::bit_cast<Bits>(value));
    } else {
        using U = std::make_unsigned_t<T>;
        const U bits = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return out;
}

/// Appends every element of a fixed-size array in order, each as writeValue does; returns `out`.
template <class T, std::size_t N>
ByteVector& writeArray(ByteVector& out, const std::array<T, N>& values) {
    for (const T& value : values) writeValue(out, value);
    return out;
}

/// Reads back a fixed-size array written by writeArray.
template <class T, std::size_t N>
void readArray(ByteCursor& cursor, std::array<T, N>& values) {
    for (T& value : values) value = cursor.read<T>();
}

/// Appends `count` raw bytes (a fixed block whose layout its record defines); returns `out`.
ByteVector& writeBytes(ByteVector& out, const void* data, std::size_t count);

/// Appends the low 16 bits of the text's length as 2 bytes, then that many bytes of the text
/// (so a text of 65,536 bytes or more is cut to its length modulo 65,536); returns `out`.
ByteVector& escribirCadenaU16(ByteVector& out, const std::string& text);

/// Reads a 2-byte length n and n bytes; returns them up to their first NUL byte.
std::string leerCadenaU16(ByteCursor& cursor);

/// Appends the element count as 4 bytes, then every element as 4 bytes; returns `out`.
ByteVector& serializeIntList(ByteVector& out, const std::vector<std::int32_t>& values);

/// Reads a 4-byte unsigned count n and n 4-byte integers, in order.
std::vector<std::int32_t> deserializeIntList(ByteCursor& cursor);
