#include "players/OnlineMatchConfiguration.h"

#include "foundation/BinaryFields.h"

ByteVector& OnlineMatchConfigurationPlayer::serialize(ByteVector& out) const {
    writeValue(out, uid);
    return writeValue(out, bandera);
}

ByteCursor& OnlineMatchConfigurationPlayer::deserialize(ByteCursor& cursor) {
    cursor.require(5);
    uid = cursor.read<std::int32_t>();
    bandera = cursor.read<std::uint8_t>();
    return cursor;
}

ByteVector& OnlineMatchConfiguration::serialize(ByteVector& out) const {
    writeValue(out, static_cast<std::uint32_t>(jugadores.size()));
    for (const auto& j : jugadores) serializeEmbedded(out, j);
    writeValue(out, static_cast<std::uint32_t>(equipos.size()));
    for (const auto& e : equipos) {
        writeValue(out, static_cast<std::uint32_t>(e.size()));
        for (std::int32_t id : e) writeValue(out, id);
    }
    return out;
}

ByteCursor& OnlineMatchConfiguration::deserialize(ByteCursor& cursor) {
    OnlineMatchConfiguration leido;
    leido.version = version;
    leido.currentVersion = currentVersion;
    const std::uint32_t p = cursor.read<std::uint32_t>();
    cursor.requireItems(p, 4 + 5);
    leido.jugadores.resize(p);
    for (auto& j : leido.jugadores) deserializeEmbedded(cursor, j);
    const std::uint32_t t = cursor.read<std::uint32_t>();
    cursor.requireItems(t, 4);
    leido.equipos.resize(t);
    for (auto& e : leido.equipos) {
        const std::uint32_t k = cursor.read<std::uint32_t>();
        cursor.requireItems(k, 4);
        e.resize(k);
        for (std::int32_t& id : e) id = cursor.read<std::int32_t>();
    }
    *this = std::move(leido);
    return cursor;
}

std::int32_t OnlineMatchConfiguration::equipoDe(std::int32_t uid) const {
    for (std::size_t i = 0; i < equipos.size(); ++i)
        for (std::int32_t id : equipos[i])
            if (id == uid) return static_cast<std::int32_t>(i + 1);
    return 0;
}
