#include "foundation/Serializable.h"

#include <limits>
#include <stdexcept>

#include "foundation/BinaryFields.h"

ByteVector& serializeEmbedded(ByteVector& out, const Serializable& record) {
    writeValue(out, record.currentVersion);
    return record.serialize(out);
}

ByteCursor& deserializeEmbedded(ByteCursor& cursor, Serializable& record) {
    const auto found = cursor.read<std::int32_t>();
    const std::int32_t kept = record.version;
    record.version = found;
    try {
        return record.deserialize(cursor);
    } catch (...) {
        record.version = kept;  // a refused record keeps the layout it had
        throw;
    }
}

namespace serializable_detail {

std::uint32_t readEmbeddedCount(ByteCursor& cursor) {
    const auto count = cursor.read<std::uint32_t>();
    cursor.requireItems(count, sizeof(std::int32_t));
    return count;
}

std::size_t reservable(const ByteCursor& cursor, std::uint32_t count, std::size_t itemSize) {
    const std::size_t affordable = cursor.remaining() / (itemSize == 0 ? 1 : itemSize);
    return count < affordable ? count : affordable;
}

void writeEmbeddedCount(ByteVector& out, std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Too many records for a 4-byte count");
    writeValue(out, static_cast<std::uint32_t>(count));
}

void throwNullRecord() { throw std::invalid_argument("Null record in a list to serialise"); }

}  // namespace serializable_detail
