/*
 * Moves the shot clock settings through two layouts, a packed one that is written and read, and a
 * padded one that is only read.
 */
#include "players/MatchTimeoutCfg.h"

#include "foundation/BinaryFields.h"

ByteVector& MatchTimeoutCfg::serialize(ByteVector& out) const {
    writeValue(out, enabled);
    writeValue(out, seconds);
    writeValue(out, extensions);
    writeValue(out, secondsExt);
    writeValue(out, saveExt);
    return out;
}

ByteCursor& MatchTimeoutCfg::deserialize(ByteCursor& cursor) {
    // Checking the whole length first lets the fields be assigned directly, with no half-read
    // record on short input.
    cursor.require(TAMANO_SERIE);
    enabled = cursor.read<bool>();
    seconds = cursor.read<std::int32_t>();
    extensions = cursor.read<std::int32_t>();
    secondsExt = cursor.read<std::int32_t>();
    saveExt = cursor.read<bool>();
    return cursor;
}

ByteCursor& MatchTimeoutCfg::leerEnMemoria(ByteCursor& cursor) {
    cursor.require(TAMANO_MEMORIA);
    // Offsets: enabled 12, seconds 16, extensions 20, secondsExt 24, saveExt 28, and the last
    // padding ends at 32.
    cursor.skip(12);
    enabled = cursor.read<bool>();
    cursor.skip(3);
    seconds = cursor.read<std::int32_t>();
    extensions = cursor.read<std::int32_t>();
    secondsExt = cursor.read<std::int32_t>();
    saveExt = cursor.read<bool>();
    cursor.skip(3);
    return cursor;
}
