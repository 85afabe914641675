/*
 * Decodes the fields of a user record that need more than a plain read: texts folded to lower
 * case, a fallback country, a forced name mode, and cue slots that are read and written at the
 * same offsets.
 */
#include "players/DatosUsuarioSala.h"

#include <bit>
#include <stdexcept>

#include "foundation/TextUtils.h"

std::string DatosUsuarioSala::nacionalidad() const {
    const std::string codigo = toLower(texto(NACIONALIDAD, ANCHO_NACIONALIDAD));
    return codigo.empty() ? "us" : codigo;
}

std::string DatosUsuarioSala::avatarHash() const { return toLower(texto(AVATAR, ANCHO_AVATAR)); }

std::int32_t DatosUsuarioSala::modoNombre() const {
    return bytes[MODO_FORZADO] != 0 ? 2 : leer<std::int32_t>(MODO_NOMBRE);
}

float DatosUsuarioSala::valoracion() const { return std::bit_cast<float>(leer<std::uint32_t>(VALORACION)); }

DatosUsuarioSala::SlotTaco DatosUsuarioSala::taco(std::size_t i) const {
    if (i >= NUM_TACOS) throw std::out_of_range("Cue slot out of range");
    // Slots lie 129 bytes apart (64 + 64 + 1): slot 3 starts at 215 + 387 = 602 and its tip byte
    // is 730, the record's last.
    const std::size_t base = TACOS + i * ANCHO_TACO;
    SlotTaco slot;
    slot.porra = texto(base, ANCHO_PIEZA);
    slot.flecha = texto(base + ANCHO_PIEZA, ANCHO_PIEZA);
    slot.tipoPunta = static_cast<std::int8_t>(bytes[base + 2 * ANCHO_PIEZA]);
    return slot;
}

void DatosUsuarioSala::setTaco(std::size_t i, const SlotTaco& slot) {
    if (i >= NUM_TACOS) throw std::out_of_range("Cue slot out of range");
    const std::size_t base = TACOS + i * ANCHO_TACO;
    setTexto(base, ANCHO_PIEZA, slot.porra);
    setTexto(base + ANCHO_PIEZA, ANCHO_PIEZA, slot.flecha);
    bytes[base + 2 * ANCHO_PIEZA] = static_cast<std::uint8_t>(slot.tipoPunta);
}
