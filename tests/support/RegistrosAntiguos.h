// The older layout (version 0) of the shot clock's and the match result's records, made by hand
// from the bytes of their newest layout: their settings in the in-memory forms those records
// once carried. Older replays and peers hold such records; nothing in the program writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "foundation/ByteVector.h"

namespace cuevora::test {

namespace registros_antiguos_detalle {

inline void anadir(ByteVector& b, const ByteVector& origen, std::size_t desde, std::size_t cuantos) {
    if (desde > origen.size() || cuantos > origen.size() - desde) throw std::out_of_range("record shorter than its layout");
    b.insert(b.end(), origen.begin() + static_cast<std::ptrdiff_t>(desde),
             origen.begin() + static_cast<std::ptrdiff_t>(desde + cuantos));
}

inline void ceros(ByteVector& b, std::size_t n) { b.insert(b.end(), n, std::uint8_t{0}); }

inline void palabra(ByteVector& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// The shot clock settings' 32-byte in-memory form from their 14 serialised bytes at `en`:
// 4 bytes without meaning, the two base words, enabled and 3 padding bytes, seconds,
// extensions, seconds per extension, save extensions and 3 padding bytes.
inline void ajustesRelojEnMemoria(ByteVector& b, const ByteVector& origen, std::size_t en, std::int32_t versionLeida,
                                  std::int32_t versionAEscribir) {
    ceros(b, 4);
    palabra(b, versionLeida);
    palabra(b, versionAEscribir);
    anadir(b, origen, en, 1);
    ceros(b, 3);
    anadir(b, origen, en + 1, 12);
    anadir(b, origen, en + 13, 1);
    ceros(b, 3);
}

}  // namespace registros_antiguos_detalle

/// A shot clock's record (the bytes after its version word) in layout 0, from its layout 1:
/// the two ages, the settings' in-memory form in place of the nested settings (a version word
/// and 14 bytes), then the 15 bytes of counters and flags.
inline ByteVector relojDisposicionCero(const ByteVector& uno) {
    namespace d = registros_antiguos_detalle;
    if (uno.size() != 8 + 4 + 14 + 15) throw std::invalid_argument("not a shot clock record of layout 1");
    ByteVector cero;
    d::anadir(cero, uno, 0, 8);
    d::ajustesRelojEnMemoria(cero, uno, 12, 5, 6);
    d::anadir(cero, uno, 26, 15);
    return cero;
}

/// A match result's record (the bytes after its version word) in layout 0, from its layout 1:
/// the 68-byte settings block in place of the settings' version word and 39 bytes, then the
/// rest as it stands.
inline ByteVector resultadoDisposicionCero(const ByteVector& uno) {
    namespace d = registros_antiguos_detalle;
    ByteVector cero;
    d::ceros(cero, 4);
    d::palabra(cero, 2);  // the settings' version read
    d::palabra(cero, 3);  // the settings' version to write
    d::anadir(cero, uno, 4, 4);   // first field
    d::anadir(cero, uno, 8, 1);   // second field
    d::ceros(cero, 3);
    d::anadir(cero, uno, 9, 16);  // games per set, sets per match, break policy, first breaker
    d::ajustesRelojEnMemoria(cero, uno, 29, 5, 6);
    d::anadir(cero, uno, 43, uno.size() - 43);
    return cero;
}

}  // namespace cuevora::test
