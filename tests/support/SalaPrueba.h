// A room record as the tests' matches start from: the content named by identifier, the cloth's
// use and the match's length, laid out with the tests' own byte writers.
#pragma once

#include <cstdint>
#include <string>

#include "players/DatosSalaJuego.h"
#include "support/BytesRegistro.h"

namespace cuevora::test {

/// What a test room names: its content by identifier and the match's length.
struct ContenidoSala {
    std::string reglas;
    std::string mesa;
    std::string tapete;
    std::string colorTapete;
    std::string bolas;
    std::string escenario;
    std::uint16_t sets = 1;    ///< sets a match
    std::uint16_t juegos = 2;  ///< games a set
};

/// A room record naming `c`'s content (each name in its 50-byte field), the cloth's use 20 and
/// the match of `c.sets` sets of `c.juegos` games; every other field as a new record has it.
inline DatosSalaJuego salaConContenido(const ContenidoSala& c) {
    DatosSalaJuego r;
    ponerTexto(r.bytes, 4, c.reglas, 50);
    ponerTexto(r.bytes, 54, c.mesa, 50);
    ponerTexto(r.bytes, 104, c.tapete, 50);
    ponerTexto(r.bytes, 154, c.colorTapete, 50);
    poner(r.bytes, 204, 20, 2);
    ponerTexto(r.bytes, 207, c.bolas, 50);
    ponerTexto(r.bytes, 309, c.escenario, 50);
    poner(r.bytes, 359, c.sets, 2);
    poner(r.bytes, 361, c.juegos, 2);
    return r;
}

}  // namespace cuevora::test
