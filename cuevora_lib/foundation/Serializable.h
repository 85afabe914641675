// Base of every record that turns itself into bytes and back (balls, ball sets, rules state,
// random generators, simulator state, results, match-start records, model materials ...).
// A record appends its fields to a byte vector and reads them back from a ByteCursor, in
// declaration order, with the encodings of BinaryFields.h.
//
// Versioning: `currentVersion` is the newest layout of the class; `version` is the layout of
// the bytes at hand. A container writes an embedded record's current version as a 4-byte
// prefix ahead of its bytes, and on reading hands the prefix found to the record's `version`
// before the record reads itself (serializeEmbedded / deserializeEmbedded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/ByteCursor.h"
#include "foundation/ByteVector.h"

class Serializable {
public:
    /// Both version fields start at the class's current layout (0 for classes that never
    /// changed format).
    explicit Serializable(std::int32_t current = 0) : version(current), currentVersion(current) {}
    virtual ~Serializable() = default;

    /// Appends this record's bytes to the end of `out` (earlier bytes are never touched);
    /// returns `out`.
    virtual ByteVector& serialize(ByteVector& out) const = 0;
    /// Reads this record's bytes at the cursor in the layout `version` names, assigns the
    /// fields and leaves the cursor just past them; returns the cursor. Throws BadRecord on
    /// bytes that cannot be this record.
    virtual ByteCursor& deserialize(ByteCursor& cursor) = 0;

    /// Layout of the bytes this object was last read from (set by its container before
    /// reading); a record consults it to know which optional fields are present.
    std::int32_t version;
    /// Newest layout of the class; a container writes it ahead of the record's bytes.
    std::int32_t currentVersion;

protected:
    Serializable(const Serializable&) = default;
    Serializable& operator=(const Serializable&) = default;
};

/// Appends `record`'s current version (4 bytes) and then its bytes; returns `out`.
ByteVector& serializeEmbedded(ByteVector& out, const Serializable& record);

/// Reads the 4-byte version prefix into `record.version`, then lets the record read itself.
ByteCursor& deserializeEmbedded(ByteCursor& cursor, Serializable& record);

/// Appends the count (4 bytes) and then every record with its version prefix; returns `out`.
template <class T>
ByteVector& serializeEmbeddedList(ByteVector& out, const std::vector<T>& records);

/// Reads a count and that many records, each constructed fresh, given the version found
/// ahead of it and then read. Every record takes at least its 4-byte prefix, so a count
/// larger than the bytes left raises BadRecord before anything is allocated, and the list
/// reserves no more records than the bytes left could pay for in memory. Readers of outside
/// bytes whose records take more than their prefix use deserializeBoundedList
/// (foundation/RecordReading.h), which also checks the count against those bytes.
template <class T>
std::vector<T> deserializeEmbeddedList(ByteCursor& cursor);

/// The same list, for records held by shared pointer (a null pointer raises
/// std::invalid_argument).
template <class T>
ByteVector& serializeEmbeddedList(ByteVector& out, const std::vector<std::shared_ptr<T>>& records);
/// The same list read into records held by shared pointer.
template <class T>
std::vector<std::shared_ptr<T>> deserializeEmbeddedSharedList(ByteCursor& cursor);

// ---- templates ----------------------------------------------------------------------------

namespace serializable_detail {
/// Reads a list count and checks that many version prefixes fit in what is left.
std::uint32_t readEmbeddedCount(ByteCursor& cursor);
/// The elements worth reserving for `count` items of `itemSize` bytes in memory: no more than
/// the bytes left at the cursor could pay for.
std::size_t reservable(const ByteCursor& cursor, std::uint32_t count, std::size_t itemSize);
/// Appends a list count.
void writeEmbeddedCount(ByteVector& out, std::size_t count);
/// Raises the error for a null record in a list being written.
[[noreturn]] void throwNullRecord();
}  // namespace serializable_detail

template <class T>
ByteVector& serializeEmbeddedList(ByteVector& out, const std::vector<T>& records) {
    static_assert(std::is_base_of_v<Serializable, T>, "records only");
    serializable_detail::writeEmbeddedCount(out, records.size());
    for (const T& record : records) serializeEmbedded(out, record);
    return out;
}

template <class T>
std::vector<T> deserializeEmbeddedList(ByteCursor& cursor) {
    static_assert(std::is_base_of_v<Serializable, T>, "records only");
    const std::uint32_t count = serializable_detail::readEmbeddedCount(cursor);
    std::vector<T> records;
    records.reserve(serializable_detail::reservable(cursor, count, sizeof(T)));
    for (std::uint32_t i = 0; i < count; ++i) {
        T record;
        deserializeEmbedded(cursor, record);
        records.push_back(std::move(record));
    }
    return records;
}

template <class T>
ByteVector& serializeEmbeddedList(ByteVector& out, const std::vector<std::shared_ptr<T>>& records) {
    static_assert(std::is_base_of_v<Serializable, T>, "records only");
    serializable_detail::writeEmbeddedCount(out, records.size());
    for (const auto& record : records) {
        if (!record) serializable_detail::throwNullRecord();
        serializeEmbedded(out, *record);
    }
    return out;
}

template <class T>
std::vector<std::shared_ptr<T>> deserializeEmbeddedSharedList(ByteCursor& cursor) {
    static_assert(std::is_base_of_v<Serializable, T>, "records only");
    const std::uint32_t count = serializable_detail::readEmbeddedCount(cursor);
    std::vector<std::shared_ptr<T>> records;
    records.reserve(serializable_detail::reservable(cursor, count, sizeof(T)));
    for (std::uint32_t i = 0; i < count; ++i) {
        auto record = std::make_shared<T>();
        deserializeEmbedded(cursor, *record);
        records.push_back(std::move(record));
    }
    return records;
}
