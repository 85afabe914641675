// Readers of records from outside bytes: version words and bounded lists.
#include "foundation/RecordReading.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"

namespace {

// A record that takes at least 12 bytes after its prefix, and much more in memory. Lists of
// records from outside bytes are read bounded.
struct Wide : Serializable {
    static constexpr std::size_t kBytesMinimos = 12;
    std::array<std::int32_t, 3> values{};
    std::array<std::uint8_t, 4096> scratch{};
    ByteVector& serialize(ByteVector& out) const override {
        for (std::int32_t v : values) writeValue(out, v);
        return out;
    }
    ByteCursor& deserialize(ByteCursor& cursor) override {
        for (std::int32_t& v : values) v = cursor.read<std::int32_t>();
        return cursor;
    }
};

TEST(RecordReading, ListCountsAreCheckedAgainstTheLeastBytesOfTheirRecords) {
    // 300 prefixes fit, 300 records of 16 bytes do not: refused before any record is read.
    ByteVector in;
    writeValue(in, std::uint32_t{300});
    in.resize(in.size() + 300 * 4, 0);
    int read = 0;
    ByteCursor cursor(in);
    EXPECT_THROW(deserializeBoundedList<Wide>(cursor, Wide::kBytesMinimos, 1000, [&](const Wide&) { ++read; }),
                 BadRecord);
    EXPECT_EQ(read, 0);

    // What fits is read; memory is reserved only for what the bytes left could pay for.
    ByteVector two;
    serializeEmbeddedList(two, std::vector<Wide>(2));
    ByteCursor again(two);
    EXPECT_EQ(deserializeBoundedList<Wide>(again, Wide::kBytesMinimos, 1000).size(), 2u);
    ByteCursor left(in);
    left.skip(4);
    EXPECT_EQ(serializable_detail::reservable(left, 300, sizeof(Wide)), 0u);
    EXPECT_EQ(serializable_detail::reservable(left, 300, 4), 300u);
    EXPECT_EQ(serializable_detail::reservable(left, 300, 8), 150u);

    // A reader's own limit on the count.
    ByteCursor limited(two);
    EXPECT_THROW(deserializeBoundedList<Wide>(limited, Wide::kBytesMinimos, 1), BadRecord);
}

// A record of one layout that a newer writer might change.
struct Stamp : Serializable {
    Stamp() : Serializable(1) {}
    ByteVector& serialize(ByteVector& out) const override { return out; }
    ByteCursor& deserialize(ByteCursor& cursor) override {
        requireKnownVersion(*this, "stamp");
        return cursor;
    }
};

TEST(RecordReading, OnlyTheVersionsAClassReadsAreAccepted) {
    for (std::int32_t version : {0, 1}) {
        Stamp stamp;
        stamp.version = version;
        EXPECT_NO_THROW(requireKnownVersion(stamp, "stamp")) << version;
    }
    for (std::int32_t version : {2, -1, 0x7FFFFFFF}) {
        Stamp stamp;
        stamp.version = version;
        try {
            requireKnownVersion(stamp, "stamp");
            ADD_FAILURE() << version;
        } catch (const BadRecord& error) {
            EXPECT_EQ(std::string(error.what()), "Unsupported stamp record version " + std::to_string(version));
        }
    }
}

}  // namespace
