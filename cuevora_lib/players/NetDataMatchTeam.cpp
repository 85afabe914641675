/*
 * Converts one team to and from bytes, with its users as fixed-size raw blocks after a one-byte
 * count. Reader and writer must keep the same field order.
 */
#include "players/NetDataMatchTeam.h"

#include <stdexcept>

#include "foundation/BinaryFields.h"

ByteVector& NetDataMatchTeam::serialize(ByteVector& out) const {
    if (usuarios.size() > 255) throw std::length_error("Too many users in a team");
    escribirCadenaU16(out, nombre);
    escribirCadenaU16(out, nacionalidad);
    escribirCadenaU16(out, avatarHash);
    writeValue(out, id);
    writeValue(out, static_cast<std::uint8_t>(usuarios.size()));
    for (const DatosUsuarioSala& u : usuarios) writeBytes(out, u.bytes.data(), u.bytes.size());
    return out;
}

ByteCursor& NetDataMatchTeam::deserialize(ByteCursor& cursor) {
    NetDataMatchTeam leido;
    // The temporary takes this record's base words, so the final assignment leaves them as they
    // were.
    leido.version = version;
    leido.currentVersion = currentVersion;
    leido.nombre = leerCadenaU16(cursor);
    leido.nacionalidad = leerCadenaU16(cursor);
    leido.avatarHash = leerCadenaU16(cursor);
    leido.id = cursor.read<std::int32_t>();
    const std::uint8_t n = cursor.read<std::uint8_t>();
    // Two users need 1462 bytes here; a count too large for the input fails before the list is
    // allocated.
    cursor.requireItems(n, DatosUsuarioSala::TAMANO);
    leido.usuarios.resize(n);
    for (DatosUsuarioSala& u : leido.usuarios) cursor.readBytes(u.bytes.data(), u.bytes.size());
    *this = std::move(leido);
    return cursor;
}
