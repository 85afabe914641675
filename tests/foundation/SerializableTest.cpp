// The versioning convention of embedded records: the container writes the record's current
// version ahead of its bytes and hands the version read back to the record before it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/Serializable.h"

namespace {

ByteVector bytes(std::initializer_list<int> values) {
    ByteVector out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// A record whose layout grew: version 1 held only the number, version 2 added the label.
struct Marker : Serializable {
    std::int32_t number = 0;
    std::string label;

    Marker() : Serializable(2) {}
    Marker(std::int32_t n, std::string l) : Serializable(2), number(n), label(std::move(l)) {}

    ByteVector& serialize(ByteVector& out) const override {
        writeValue(out, number);
        if (version > 1) escribirCadenaU16(out, label);
        return out;
    }
    // Refused whole: the fields are assigned only once every byte has been read.
    ByteCursor& deserialize(ByteCursor& cursor) override {
        const auto readNumber = cursor.read<std::int32_t>();
        label = version > 1 ? leerCadenaU16(cursor) : std::string("(old)");
        number = readNumber;
        return cursor;
    }
};

// A container of embedded records, itself of a format that never changed.
struct Board : Serializable {
    Marker main;
    std::vector<Marker> others;

    ByteVector& serialize(ByteVector& out) const override {
        serializeEmbedded(out, main);
        return serializeEmbeddedList(out, others);
    }
    ByteCursor& deserialize(ByteCursor& cursor) override {
        deserializeEmbedded(cursor, main);
        others = deserializeEmbeddedList<Marker>(cursor);
        return cursor;
    }
};

TEST(Serializable, VersionFieldsStartAtTheClassesCurrentLayout) {
    const Marker marker;
    EXPECT_EQ(marker.version, 2);
    EXPECT_EQ(marker.currentVersion, 2);
    const Board board;
    EXPECT_EQ(board.version, 0);
    EXPECT_EQ(board.currentVersion, 0);
}

TEST(Serializable, EmbeddedRecordIsPrefixedWithItsCurrentVersion) {
    ByteVector out;
    serializeEmbedded(out, Marker(7, "ab"));
    EXPECT_EQ(out, bytes({0x02, 0, 0, 0, 0x07, 0, 0, 0, 0x02, 0x00, 0x61, 0x62}));
}

TEST(Serializable, VersionOnePrefixMakesTheRecordReadItsOldLayout) {
    const ByteVector old = bytes({0x01, 0, 0, 0, 0x2A, 0, 0, 0, 0xEE});
    ByteCursor cursor(old);
    Marker marker(0, "x");
    deserializeEmbedded(cursor, marker);
    EXPECT_EQ(marker.version, 1);
    EXPECT_EQ(marker.currentVersion, 2);
    EXPECT_EQ(marker.number, 42);
    EXPECT_EQ(marker.label, "(old)");
    EXPECT_EQ(cursor.position(), 8u);  // the old layout ends after the number
}

TEST(Serializable, ContainerRoundTripsItsEmbeddedRecordsAndLists) {
    Board board;
    board.main = Marker(1, "main");
    board.others = {Marker(2, "two"), Marker(3, "")};
    ByteVector out = bytes({0x99});  // earlier bytes stay as they are
    board.serialize(out);
    ASSERT_EQ(out.front(), 0x99);

    ByteCursor cursor(out);
    cursor.skip(1);
    Board back;
    back.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(back.main.number, 1);
    EXPECT_EQ(back.main.label, "main");
    ASSERT_EQ(back.others.size(), 2u);
    EXPECT_EQ(back.others[0].number, 2);
    EXPECT_EQ(back.others[0].label, "two");
    EXPECT_EQ(back.others[1].number, 3);
    EXPECT_EQ(back.others[1].version, 2);
}

TEST(Serializable, ListElementsEachCarryTheirOwnVersion) {
    // count 2; first element in layout 1, second in layout 2
    const ByteVector in = bytes({0x02, 0, 0, 0,                       //
                                 0x01, 0, 0, 0, 0x05, 0, 0, 0,         //
                                 0x02, 0, 0, 0, 0x06, 0, 0, 0, 0x01, 0x00, 0x7A});
    ByteCursor cursor(in);
    const auto list = deserializeEmbeddedList<Marker>(cursor);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].version, 1);
    EXPECT_EQ(list[0].label, "(old)");
    EXPECT_EQ(list[1].version, 2);
    EXPECT_EQ(list[1].label, "z");
    EXPECT_TRUE(cursor.atEnd());
}

TEST(Serializable, SharedPointerListsRoundTripAndRefuseNullRecords) {
    std::vector<std::shared_ptr<Marker>> list = {std::make_shared<Marker>(4, "four")};
    ByteVector out;
    serializeEmbeddedList(out, list);
    ByteCursor cursor(out);
    const auto back = deserializeEmbeddedSharedList<Marker>(cursor);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->label, "four");

    list.push_back(nullptr);
    ByteVector again;
    EXPECT_THROW(serializeEmbeddedList(again, list), std::invalid_argument);
}

TEST(Serializable, ForgedListCountIsRefusedBeforeAnythingIsBuilt) {
    const ByteVector in = bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0, 0, 0});
    ByteCursor cursor(in);
    EXPECT_THROW(deserializeEmbeddedList<Marker>(cursor), BadRecord);
}

TEST(Serializable, TruncatedEmbeddedRecordRaisesBadRecord) {
    ByteVector out;
    serializeEmbedded(out, Marker(9, "label"));
    for (std::size_t keep = 0; keep < out.size(); ++keep) {
        ByteVector cut(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keep));
        ByteCursor cursor(cut.data(), cut.size());
        Marker marker;
        EXPECT_THROW(deserializeEmbedded(cursor, marker), BadRecord) << "kept " << keep << " bytes";
    }
}

TEST(Serializable, ARefusedEmbeddedRecordKeepsItsVersionAndFields) {
    // A version-1 record cut short, read into a version-2 record; then the same object reads
    // a whole version-2 record plainly, in the layout it kept.
    const ByteVector truncated = bytes({0x01, 0, 0, 0, 0x2A, 0});
    Marker marker(7, "seven");
    ByteCursor cursor(truncated);
    EXPECT_THROW(deserializeEmbedded(cursor, marker), BadRecord);
    EXPECT_EQ(marker.version, 2);
    EXPECT_EQ(marker.number, 7);
    EXPECT_EQ(marker.label, "seven");

    ByteVector plain;
    Marker(8, "eight").serialize(plain);
    ByteCursor again(plain);
    marker.deserialize(again);
    EXPECT_EQ(marker.label, "eight");
    EXPECT_TRUE(again.atEnd());
}

}  // namespace
