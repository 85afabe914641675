// Random generators: seeding, drawing, the two-number state and its restore, the ranges of the
// instances, and the pinned sequences that both sides of an online match must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/ProcessGenerators.h"
#include "foundation/RandomGenerator.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RandomGeneratorUInt.h"

namespace {

using utiles_random::RandomGenerator;
using utiles_random::RandomGeneratorPhysics;
using utiles_random::RandomGeneratorUInt;

ByteVector bytes(std::initializer_list<int> values) {
    ByteVector out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

template <class G>
ByteVector stateOf(const G& generator) {
    ByteVector out;
    generator.serialize(out);
    return out;
}

template <class G>
void restore(G& generator, const ByteVector& state) {
    ByteCursor cursor(state);
    generator.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
}

// A state record written by hand: draw count, then the seed.
template <class Seed>
ByteVector handState(std::uint64_t count, Seed seed) {
    ByteVector out;
    writeValue(out, count);
    return writeValue(out, seed);
}

TEST(RandomGenerator, StateIsTheDrawCountThenTheSeed) {
    RandomGeneratorUInt generator;
    generator.reseed(5);
    EXPECT_EQ(stateOf(generator), bytes({0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
    generator.draw();
    generator.draw();
    generator.draw();
    EXPECT_EQ(stateOf(generator), bytes({3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));

    RandomGeneratorPhysics physics;
    physics.reseed(5);
    physics.draw();
    EXPECT_EQ(stateOf(physics), bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x14, 0x40}));  // 5.0

    // Embedded in a container, a generator carries the version prefix 0.
    ByteVector embedded;
    serializeEmbedded(embedded, generator);
    EXPECT_EQ(embedded, bytes({0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
}

// Reseed, draw, save, restore into a fresh generator of the same range, continue: the same
// values as the original, for every kind of generator.
template <class G>
void expectRestoreContinuesTheSequence(G original, G fresh) {
    original.reseed(5);
    for (int i = 0; i < 3; ++i) original.draw();
    const ByteVector state = stateOf(original);
    restore(fresh, state);
    EXPECT_EQ(fresh.getDrawCount(), 3u);
    EXPECT_EQ(fresh.getSeed(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh.draw(), original.draw()) << "draw " << i + 4;
    EXPECT_EQ(stateOf(fresh), stateOf(original));
}

TEST(RandomGenerator, RestoreContinuesTheVerySameSequence) {
    expectRestoreContinuesTheSequence(RandomGeneratorUInt(), RandomGeneratorUInt());
    expectRestoreContinuesTheSequence(RandomGeneratorUInt(0, 6), RandomGeneratorUInt(0, 6));
    expectRestoreContinuesTheSequence(RandomGenerator(0.0, 1.0), RandomGenerator(0.0, 1.0));
    expectRestoreContinuesTheSequence(RandomGeneratorPhysics(), RandomGeneratorPhysics());
}

TEST(RandomGenerator, ReseedStartsTheSequenceAgain) {
    RandomGeneratorUInt generator(0, 99);
    generator.reseed(42);
    const auto first = generator.draw();
    generator.draw();
    generator.reseed(42);
    EXPECT_EQ(generator.getDrawCount(), 0u);
    EXPECT_EQ(generator.draw(), first);
}

TEST(RandomGenerator, NeverReseededGeneratorRecordsItsRealStartingSeed) {
    // The engine starts from seed 1; the state says so, so a restore repeats the draws (a
    // seed field of 0 would re-seed with 0 and a replay would diverge).
    RandomGeneratorUInt rules;
    rules.draw();
    rules.draw();
    EXPECT_EQ(rules.getSeed(), 1u);
    EXPECT_EQ(stateOf(rules), bytes({2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    RandomGeneratorUInt copy;
    restore(copy, stateOf(rules));
    EXPECT_EQ(copy.draw(), rules.draw());

    RandomGeneratorPhysics physics;
    EXPECT_EQ(physics.getSeed(), 1.0);
    physics.draw();
    RandomGeneratorPhysics physicsCopy;
    restore(physicsCopy, stateOf(physics));
    EXPECT_EQ(physicsCopy.draw(), physics.draw());
}

TEST(RandomGenerator, DoubleSeedUsesTheLow32BitsOfItsIntegerValue) {
    RandomGeneratorPhysics restored;
    restore(restored, handState<double>(0, 4294967296.0 + 5.0));
    RandomGeneratorPhysics seeded;
    seeded.reseed(5);
    EXPECT_EQ(restored.draw(), seeded.draw());
    EXPECT_EQ(restored.getSeed(), 4294967301.0);  // the seed field keeps what was read

    RandomGeneratorPhysics negative;
    restore(negative, handState<double>(0, -1.0));
    RandomGeneratorPhysics allOnes;
    allOnes.reseed(0xFFFFFFFFu);
    EXPECT_EQ(negative.draw(), allOnes.draw());
}

// Restored states come from replays and the network: a forged or corrupt state is refused and
// leaves the generator exactly as it was.
TEST(RandomGenerator, BadStatesAreRefusedAndChangeNothing) {
    const std::vector<ByteVector> unsignedStates = {
        handState<std::uint32_t>(utiles_random::maxRestoredDrawCount + 1, 7),
        handState<std::uint32_t>(std::numeric_limits<std::uint64_t>::max(), 7),
        bytes({1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0}),  // truncated seed
        bytes({1, 0, 0}),                          // truncated count
    };
    for (const ByteVector& state : unsignedStates) {
        RandomGeneratorUInt generator, twin;
        generator.reseed(9);
        twin.reseed(9);
        generator.draw();
        twin.draw();
        ByteCursor cursor(state);
        EXPECT_THROW(generator.deserialize(cursor), BadRecord);
        EXPECT_EQ(generator.getDrawCount(), 1u);
        EXPECT_EQ(generator.getSeed(), 9u);
        EXPECT_EQ(generator.draw(), twin.draw());
    }

    const std::vector<double> badSeeds = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(), -1e300,
                                          9223372036854775808.0};
    for (const double seed : badSeeds) {
        RandomGeneratorPhysics generator;
        const ByteVector state = handState<double>(0, seed);
        ByteCursor cursor(state);
        EXPECT_THROW(generator.deserialize(cursor), BadRecord) << seed;
        EXPECT_EQ(generator.getSeed(), 1.0);
    }
}

TEST(RandomGenerator, ModerateDrawCountsAreRestored) {
    RandomGeneratorUInt original;
    original.reseed(11);
    for (int i = 0; i < 100000; ++i) original.draw();
    RandomGeneratorUInt restored;
    restore(restored, stateOf(original));
    EXPECT_EQ(restored.getDrawCount(), 100000u);
    EXPECT_EQ(restored.draw(), original.draw());
}

// A restore jumps the engine ahead when each draw takes one engine output, and repeats the
// draws when the distribution may reject some; either way the next value is the one drawn next.
TEST(RandomGenerator, RestoresContinueTheDrawnSequenceInEveryRange) {
    const std::pair<std::uint32_t, std::uint32_t> rangos[] = {{0, 0xFFFFFFFFu}, {0, 7}, {3, 10}, {0, 6}, {5, 5}};
    for (const auto& [lo, hi] : rangos) {
        RandomGeneratorUInt original(lo, hi);
        original.reseed(21);
        for (int i = 0; i < 1000; ++i) original.draw();
        RandomGeneratorUInt restored(lo, hi);
        restore(restored, stateOf(original));
        EXPECT_EQ(restored.getDrawCount(), 1000u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(restored.draw(), original.draw()) << lo << ".." << hi;
    }
    const std::pair<double, double> reales[] = {{0.0, 1.0}, {-3.0, 1e-3}, {1e10, 1e10 + 1.0}, {-1e308, 1e308}};
    for (const auto& [lo, hi] : reales) {
        RandomGenerator original(lo, hi);
        original.reseed(4);
        for (int i = 0; i < 1000; ++i) original.draw();
        RandomGenerator restored(lo, hi);
        restore(restored, stateOf(original));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(restored.draw(), original.draw()) << lo << ".." << hi;
    }

    // A count past the engine's own jump threshold: the engine's raw output continues.
    constexpr std::uint64_t lejos = 12'000'000;
    ByteVector state;
    writeValue(state, lejos);
    writeValue(state, std::uint32_t{8});
    RandomGeneratorUInt far;
    restore(far, state);
    std::mt19937 reference(8);
    reference.discard(lejos);
    EXPECT_EQ(far.draw(), reference());
    EXPECT_EQ(far.getDrawCount(), lejos + 1);
}

TEST(RandomGenerator, AVersionOtherThanZeroIsRefused) {
    for (std::int32_t version : {1, -1, 99}) {
        ByteVector record;
        writeValue(record, version);
        RandomGeneratorUInt(0, 0xFFFFFFFFu).serialize(record);
        RandomGeneratorUInt generator;
        generator.reseed(3);
        ByteCursor cursor(record);
        EXPECT_THROW(deserializeEmbedded(cursor, generator), BadRecord) << version;
        EXPECT_EQ(generator.getSeed(), 3u);
        EXPECT_EQ(generator.version, 0);
    }
}

// These sequences are what both sides of an online match and every replay depend on; they are
// those of Boost.Random's mt19937 and uniform distributions and must not change.
TEST(RandomGenerator, PinnedSequences) {
    RandomGeneratorUInt full;
    std::mt19937 reference(1);  // the full range hands out the engine's raw output
    for (int i = 0; i < 5; ++i) EXPECT_EQ(full.draw(), reference());
    RandomGeneratorUInt fresh;
    EXPECT_EQ(fresh.draw(), 1791095845u);

    RandomGeneratorUInt dice(0, 6);
    dice.reseed(5);
    std::vector<std::uint32_t> drawn;
    for (int i = 0; i < 10; ++i) drawn.push_back(dice.draw());
    EXPECT_EQ(drawn, (std::vector<std::uint32_t>{1, 0, 6, 5, 1, 2, 6, 6, 3, 0}));

    RandomGeneratorPhysics physics;
    physics.reseed(77);
    EXPECT_EQ(physics.draw(), 0x1.ad2aeb5cp-1);
    EXPECT_EQ(physics.draw(), -0x1.dedb7684p-1);
    EXPECT_EQ(physics.draw(), 0x1.233772ap-2);

    RandomGenerator unit(0.0, 1.0);
    unit.reseed(5);
    EXPECT_EQ(unit.draw(), 0x1.c6a45b18p-3);
    EXPECT_EQ(unit.draw(), 0x1.c40919cp-5);
}

TEST(RandomGenerator, InstancesStartWithTheirRangesAndSeedOne) {
    auto& rules = utiles_random::rulesGenerator();
    auto& ai = utiles_random::aiGenerator();
    EXPECT_NE(&rules, &ai);
    EXPECT_EQ(&rules, &utiles_random::rulesGenerator());
    for (RandomGeneratorUInt* g : {&rules, &ai}) {
        EXPECT_EQ(g->getMin(), 0u);
        EXPECT_EQ(g->getMax(), 4294967295u);
        EXPECT_EQ(g->getSeed(), 1u);
        EXPECT_EQ(g->getDrawCount(), 0u);
        const ByteVector initial = stateOf(*g);
        EXPECT_EQ(g->draw(), 1791095845u);
        restore(*g, initial);  // put the process-wide generator back as it was
        EXPECT_EQ(g->getDrawCount(), 0u);
    }

    RandomGeneratorUInt venue;  // each venue owns one and re-seeds it when prepared
    EXPECT_EQ(venue.getMin(), 0u);
    EXPECT_EQ(venue.getMax(), 4294967295u);

    RandomGeneratorPhysics physics;
    EXPECT_EQ(physics.getMin(), -1.0);
    EXPECT_EQ(physics.getMax(), std::nextafter(1.0, 2.0));
    EXPECT_EQ(physics.getDrawCount(), 0u);
    for (int i = 0; i < 20000; ++i) {
        const double d = physics.draw();
        ASSERT_GE(d, -1.0);
        ASSERT_LE(d, 1.0);
    }
    EXPECT_EQ(physics.getDrawCount(), 20000u);
}

TEST(RandomGenerator, EmptyOrNonFiniteRangesAreRefused) {
    EXPECT_THROW(RandomGeneratorUInt(5, 4), std::invalid_argument);
    EXPECT_NO_THROW(RandomGeneratorUInt(4, 4));
    EXPECT_THROW(RandomGenerator(1.0, 1.0), std::invalid_argument);  // would never produce a value
    EXPECT_THROW(RandomGenerator(2.0, 1.0), std::invalid_argument);
    EXPECT_THROW(RandomGenerator(0.0, INFINITY), std::invalid_argument);
    EXPECT_THROW(RandomGenerator(NAN, 1.0), std::invalid_argument);
}

// Generators whose engine draws are replaced by fixed values, to see the range mappings at
// their ends.
class FixedUInt : public RandomGeneratorUInt {
public:
    std::deque<std::uint32_t> values;

protected:
    std::uint32_t next() override {
        const auto v = values.front();
        values.pop_front();
        return v;
    }
};

class FixedDouble : public RandomGenerator {
public:
    FixedDouble() : RandomGenerator(-1.0, 1.0) {}
    std::deque<double> values;

protected:
    double next() override {
        const auto v = values.front();
        values.pop_front();
        return v;
    }
};

TEST(RandomGenerator, RandomInRangeMapsADrawOntoLowToHigh) {
    FixedUInt generator;
    generator.values = {0u, 0xFFFFFFFFu, 0x80000000u};
    EXPECT_EQ(randomInRange(generator, 5, 2), 2.0);
    const double top = randomInRange(generator, 5, 2);
    EXPECT_LT(top, 5.0);
    EXPECT_GT(top, 4.999999);
    EXPECT_EQ(randomInRange(generator, 2, 5), 3.5);
    EXPECT_EQ(generator.getDrawCount(), 3u);

    RandomGeneratorUInt real;
    for (int i = 0; i < 1000; ++i) {
        const double v = randomInRange(real, 5, 2);
        ASSERT_GE(v, 2.0);
        ASSERT_LT(v, 5.0);
    }
}

TEST(RandomGenerator, NextInRangeMapsMinusOneToLowAndOneToHigh) {
    FixedDouble generator;
    generator.values = {-1.0, 1.0, 0.0, -1.0};
    EXPECT_EQ(generator.nextInRange(3, 7), 3.0);
    EXPECT_EQ(generator.nextInRange(3, 7), 7.0);
    EXPECT_EQ(generator.nextInRange(3, 7), 5.0);
    EXPECT_EQ(generator.nextInRange(7, 3), 3.0);  // bounds in either order
    EXPECT_EQ(generator.getDrawCount(), 4u);
}

}  // namespace
