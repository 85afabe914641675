/*
 * Writes and reads the record that starts a match, and derives a local seed. Fields go out in a
 * fixed order, followed by a one-byte team count and the nested teams. Reading fills a temporary
 * and replaces this record only once every team has been read.
 */
#include "players/NetDatInitPartidoClient.h"

#include <stdexcept>

#include "foundation/BinaryFields.h"

namespace {
// The fewest bytes a nested team takes: its version word, three empty texts, id and count.
constexpr std::size_t MINIMO_EQUIPO = 4 + 3 * 2 + 4 + 1;
}  // namespace

ByteVector& NetDatInitPartidoClient::serialize(ByteVector& out) const {
    // Checked before anything is written, because the count has to fit one byte.
    if (equipos.size() > 255) throw std::length_error("Too many teams in a match");
    writeValue(out, semilla);
    writeValue(out, numeroPartido);
    writeValue(out, modoInicio);
    escribirCadenaU16(out, textoA);
    escribirCadenaU16(out, textoB);
    writeValue(out, valorC);
    writeValue(out, static_cast<std::uint8_t>(equipos.size()));
    for (const NetDataMatchTeam& e : equipos) serializeEmbedded(out, e);
    return out;
}

ByteCursor& NetDatInitPartidoClient::deserialize(ByteCursor& cursor) {
    NetDatInitPartidoClient leido;
    leido.version = version;
    leido.currentVersion = currentVersion;
    leido.semilla = cursor.read<std::int32_t>();
    leido.numeroPartido = cursor.read<std::int16_t>();
    leido.modoInicio = cursor.read<std::int32_t>();
    leido.textoA = leerCadenaU16(cursor);
    leido.textoB = leerCadenaU16(cursor);
    leido.valorC = cursor.read<std::int16_t>();
    const std::uint8_t m = cursor.read<std::uint8_t>();
    // Tests the count before the resize: 10 teams need at least 150 bytes, 15 each.
    cursor.requireItems(m, MINIMO_EQUIPO);
    leido.equipos.resize(m);
    for (NetDataMatchTeam& e : leido.equipos) deserializeEmbedded(cursor, e);
    *this = std::move(leido);
    return cursor;
}

std::int32_t NetDatInitPartidoClient::semillaLocal(std::int64_t segundos) {
    // Unsigned arithmetic wraps without undefined behaviour: 2000000 gives 2426000000, stored as
    // -1868967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(segundos) * 1213u);
}
