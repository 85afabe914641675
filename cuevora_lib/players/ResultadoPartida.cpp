#include "players/ResultadoPartida.h"

#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RecordReading.h"

ResultadoPartida::ResultadoPartida() { reiniciar(); }

void ResultadoPartida::reiniciar() {
    puntos = {0, 0};
    ganador = -1;
    abandono = {0, 0};
    registros = {RegistroJugador{}, RegistroJugador{}};
}

ByteVector& ResultadoPartida::serialize(ByteVector& out) const {
    for (std::int32_t p : puntos) writeValue(out, p);
    for (std::int32_t a : abandono) writeValue(out, a);
    for (const RegistroJugador& r : registros) r.serialize(out);
    writeValue(out, porPuntos);
    writeValue(out, ganador);
    return out;
}

ByteCursor& ResultadoPartida::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "game result");
    cursor.require(TAMANO_SERIE);
    ResultadoPartida leido(*this);
    for (std::int32_t& p : leido.puntos) p = cursor.read<std::int32_t>();
    for (std::int32_t& a : leido.abandono) a = cursor.read<std::int32_t>();
    for (RegistroJugador& r : leido.registros) r = RegistroJugador::leer(cursor);
    leido.porPuntos = cursor.read<std::uint8_t>();
    leido.ganador = cursor.read<std::int32_t>();
    if (leido.ganador < -1 || leido.ganador > 1)
        throw BadRecord("Game result names an unknown winner " + std::to_string(leido.ganador));
    *this = leido;
    return cursor;
}
