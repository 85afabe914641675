// The result of one practice attempt as a drill reports it and the practice records keep it.
#pragma once

#include <cstdint>
#include <string>

/// The result of a practice attempt, as the match engine stores it in the practice records.
struct ParametrosResultado {
    std::int32_t puntuacion = 0;   ///< score
    std::int32_t completado = 0;   ///< the attempt was completed (only its low byte is kept)
    std::int64_t inicio = 0;       ///< start, milliseconds since 1970-01-01
    std::int64_t fin = 0;          ///< end, milliseconds since 1970-01-01
    std::string mesa;              ///< replaced by the table's identifier when stored
    std::string tapete;            ///< replaced by the cloth's identifier when stored
};
