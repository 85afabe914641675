#include "players/DatosPartido.h"

#include "foundation/BinaryFields.h"

ByteVector& DatosPartido::serialize(ByteVector& out) const {
    writeValue(out, valorA);
    writeValue(out, valorB);
    writeValue(out, juegosPorSet);
    writeValue(out, setsPorPartido);
    writeValue(out, politicaSaque);
    writeValue(out, saqueInicial);
    return serializeEmbedded(out, temporizador);
}

ByteCursor& DatosPartido::deserialize(ByteCursor& cursor) {
    cursor.require(TAMANO_PROPIO + 4 + MatchTimeoutCfg::TAMANO_SERIE);
    DatosPartido leido = *this;
    leido.valorA = cursor.read<std::int32_t>();
    leido.valorB = cursor.read<std::uint8_t>();
    leido.juegosPorSet = cursor.read<std::int32_t>();
    leido.setsPorPartido = cursor.read<std::int32_t>();
    leido.politicaSaque = cursor.read<std::int32_t>();
    leido.saqueInicial = cursor.read<std::int32_t>();
    deserializeEmbedded(cursor, leido.temporizador);
    *this = leido;
    return cursor;
}
