#include "foundation/RecordReading.h"

#include <string>

#include "foundation/BadRecord.h"

void requireKnownVersion(const Serializable& record, const char* what) {
    if (record.version < 0 || record.version > record.currentVersion)
        throw BadRecord(std::string("Unsupported ") + what + " record version " + std::to_string(record.version));
}

namespace record_reading_detail {

std::uint32_t readBoundedCount(ByteCursor& cursor, std::size_t recordBytes, std::uint32_t maxCount) {
    const auto count = cursor.read<std::uint32_t>();
    if (count > maxCount)
        throw BadRecord("List of " + std::to_string(count) + " records (at most " + std::to_string(maxCount) + ")");
    cursor.requireItems(count, sizeof(std::int32_t) + recordBytes);
    return count;
}

}  // namespace record_reading_detail
