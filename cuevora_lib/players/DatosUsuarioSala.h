// One user of a game room: 731 fixed bytes, little-endian and packed: the user's ids, names,
// country and avatar, how the name is shown, rating and level, the side values the match
// restrictions take, the room flags and four cue slots (butt name, shaft name, tip type). The
// game server sends one per player and spectator, and one per team member in the match-start
// record; the local set-up screen builds them the same way. Texts are read up to their first
// NUL and never past their field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class DatosUsuarioSala {
public:
    static constexpr std::size_t TAMANO = 731;
    static constexpr std::size_t NUM_TACOS = 4;

    // Offsets of the fields and widths of the texts.
    static constexpr std::size_t UID = 0, PUB_UID = 4, NOMBRE = 8, APELLIDO = 58, NICKNAME = 158,
                                 NACIONALIDAD = 183, AVATAR = 187, MODO_NOMBRE = 194, MODO_FORZADO = 199,
                                 MARCA_IA = 200, VALORACION = 201, NIVEL = 205, LADO_VALOR_A = 209,
                                 LADO_BANDERA_A = 210, LADO_BANDERA_B = 211, LADO_VALOR_B = 212, EN_SALA = 213,
                                 PRESENTE = 214, TACOS = 215;
    static constexpr std::size_t ANCHO_NOMBRE = 50, ANCHO_APELLIDO = 100, ANCHO_NICKNAME = 25,
                                 ANCHO_NACIONALIDAD = 4, ANCHO_AVATAR = 7, ANCHO_TACO = 129, ANCHO_PIEZA = 64;

    /// One cue slot: the butt's and the shaft's names and the tip type (signed).
    struct SlotTaco {
        std::string porra;
        std::string flecha;
        std::int8_t tipoPunta = 0;
    };

    /// The raw bytes (all zero as constructed).
    std::array<std::uint8_t, TAMANO> bytes{};

    // ---- reading --------------------------------------------------------------------------
    std::uint32_t uid() const { return leer<std::uint32_t>(UID); }
    std::uint32_t pubUid() const { return leer<std::uint32_t>(PUB_UID); }
    std::string nombre() const { return texto(NOMBRE, ANCHO_NOMBRE); }
    std::string apellido() const { return texto(APELLIDO, ANCHO_APELLIDO); }
    std::string nickname() const { return texto(NICKNAME, ANCHO_NICKNAME); }
    /// The country code in lower case; "us" when empty.
    std::string nacionalidad() const;
    /// The avatar digest in lower case.
    std::string avatarHash() const;
    /// How the name is shown: 2 when the forced-display flag (199) is set, else the field at 194.
    std::int32_t modoNombre() const;
    /// The computer-player mark the match set-up screen sets (byte 200).
    bool marcaIA() const { return bytes[MARCA_IA] != 0; }
    float valoracion() const;
    std::int32_t nivel() const { return leer<std::int32_t>(NIVEL); }
    std::uint8_t ladoValorA() const { return bytes[LADO_VALOR_A]; }
    bool ladoBanderaA() const { return bytes[LADO_BANDERA_A] != 0; }
    bool ladoBanderaB() const { return bytes[LADO_BANDERA_B] != 0; }
    std::uint8_t ladoValorB() const { return bytes[LADO_VALOR_B]; }
    std::uint8_t enSala() const { return bytes[EN_SALA]; }
    std::uint8_t presente() const { return bytes[PRESENTE]; }
    /// Cue slot `i` (0..3).
    SlotTaco taco(std::size_t i) const;

    // ---- building (the local set-up screen) -------------------------------------------------
    /// Writes `valor` into the text field at `offset` of `ancho` bytes: cut to ancho - 1 bytes,
    /// the rest of the field zero.
    void setTexto(std::size_t offset, std::size_t ancho, const std::string& valor);
    /// Writes a number little-endian at `offset`.
    template <class T>
    void escribir(std::size_t offset, T valor);
    /// Fills cue slot `i` (0..3).
    void setTaco(std::size_t i, const SlotTaco& slot);

    /// The text of the field at `offset`, `ancho` bytes, up to its first NUL.
    std::string texto(std::size_t offset, std::size_t ancho) const;
    /// A number read little-endian at `offset`.
    template <class T>
    T leer(std::size_t offset) const;
};

template <class T>
T DatosUsuarioSala::leer(std::size_t offset) const {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(bytes.at(offset + i)) << (8 * i)));
    return static_cast<T>(v);
}

template <class T>
void DatosUsuarioSala::escribir(std::size_t offset, T valor) {
    using U = std::make_unsigned_t<T>;
    const U v = static_cast<U>(valor);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
