// Checks for readers of records that come from outside (model caches, replays, game-server
// messages): the version word a record was written with, and lists whose count is bounded by
// what their records can occupy and by what the reader accepts, so that a small input never
// reserves or builds more than a small multiple of its own size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ByteCursor.h"
#include "foundation/Serializable.h"

/// Throws BadRecord "Unsupported <what> record version <n>" unless the record's `version` names
/// a layout it reads (0 up to its `currentVersion`).
void requireKnownVersion(const Serializable& record, const char* what);

namespace record_reading_detail {
/// Reads a list count; throws BadRecord when it is above `maxCount` or when that many version
/// prefixes, each followed by at least `recordBytes`, cannot fit in what is left.
std::uint32_t readBoundedCount(ByteCursor& cursor, std::size_t recordBytes, std::uint32_t maxCount);
}  // namespace record_reading_detail

/// Reads a list written by serializeEmbeddedList: a count and that many records, each with its
/// version prefix. Every record takes at least `recordBytes` after its prefix, so a count that
/// the bytes left could not hold, or above `maxCount`, raises BadRecord before anything is
/// built; memory is reserved only for what the bytes left could pay for, and grows with the
/// records really read. `check` sees each record as soon as it is read and may refuse the list
/// by throwing (a reader's running totals).
template <class T, class Check>
std::vector<T> deserializeBoundedList(ByteCursor& cursor, std::size_t recordBytes, std::uint32_t maxCount,
                                      Check&& check) {
    static_assert(std::is_base_of_v<Serializable, T>, "records only");
    const std::uint32_t count = record_reading_detail::readBoundedCount(cursor, recordBytes, maxCount);
    std::vector<T> records;
    records.reserve(serializable_detail::reservable(cursor, count, sizeof(T)));
    for (std::uint32_t i = 0; i < count; ++i) {
        T record;
        deserializeEmbedded(cursor, record);
        check(static_cast<const T&>(record));
        records.push_back(std::move(record));
    }
    return records;
}

/// The same without a check of each record.
template <class T>
std::vector<T> deserializeBoundedList(ByteCursor& cursor, std::size_t recordBytes, std::uint32_t maxCount) {
    return deserializeBoundedList<T>(cursor, recordBytes, maxCount, [](const T&) {});
}
