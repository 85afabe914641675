// One user of a game room: 731 fixed bytes, little-endian and packed: the user's ids, names,
// country and avatar, how the name is shown, rating and level, the side values the match
// restrictions take, the room flags and four cue slots (butt name, shaft name, tip type). The
// game server sends one per player and spectator, and one per team member in the match-start
// record; the local set-up screen builds them the same way. Texts are read up to their first
// NUL and never past their field.
#pragma once

#include <cstdint>
#include <string>

#include "players/RegistroFijo.h"

class DatosUsuarioSala : public RegistroFijo<731> {
public:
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

    // ---- building (the local set-up screen; texts and numbers: setTexto, escribir) ----------
    /// Fills cue slot `i` (0..3).
    void setTaco(std::size_t i, const SlotTaco& slot);
};
