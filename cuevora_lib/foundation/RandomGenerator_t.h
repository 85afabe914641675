// Base of the random generators whose whole state is two numbers: the seed last given and the
// count of values drawn since. Restoring a state re-seeds the engine and moves it past that many
// values, so both sides of an online match and a replay repeat the very same draws: a generator
// whose every draw takes one engine output (every generator the game makes) jumps the engine
// ahead by the count; any other draws the values again. The engine is
// Boost.Random's mt19937 and the draws go through Boost.Random's uniform distributions: their
// algorithms fix the sequences, so no other library's distributions may stand in for them.
#pragma once

#include <boost/random/mersenne_twister.hpp>
#include <cstdint>

#include "foundation/Serializable.h"

namespace utiles_random {

/// The largest draw count a restored state may ask to repeat. A restore that draws again costs
/// one engine step per recorded draw; a forged or corrupt count beyond this would hold the
/// thread for minutes.
inline constexpr std::uint64_t maxRestoredDrawCount = 100'000'000;

/// A generator of values of type T (std::uint32_t or double); serialised as the draw count
/// (8 bytes) and the seed (4 bytes for uint32, 8 for double), format version 0 (other versions
/// are refused).
template <class T>
class RandomGenerator_t : public Serializable {
public:
    /// Engine seeded with 1, draw count 0, and the seed field 1: the engine's real starting
    /// seed, so that restoring a never re-seeded generator repeats its draws.
    RandomGenerator_t();
    ~RandomGenerator_t() override = default;

    /// Appends the draw count (8 bytes) and the seed field (4 or 8 bytes), little-endian.
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads a draw count n and a seed, re-seeds the engine with the seed (a double seed through
    /// a 64-bit integer, its low 32 bits) and moves the engine past n values (a jump when each
    /// draw takes one engine output, else n draws again). Throws BadRecord, leaving the
    /// generator as it was, for a version other than 0, when n exceeds maxRestoredDrawCount or
    /// when a double seed is not a finite number within the 64-bit integer range.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    /// One value; counts it. Every use of a generator goes through here.
    T draw();
    /// Seeds the engine with `newSeed`; the seed field becomes `newSeed` and the count 0.
    void reseed(std::uint32_t newSeed);

    /// Values drawn since the last seeding.
    std::uint64_t getDrawCount() const { return drawCount; }
    /// The seed last given to the engine.
    T getSeed() const { return seed; }

protected:
    RandomGenerator_t(const RandomGenerator_t&) = default;
    RandomGenerator_t& operator=(const RandomGenerator_t&) = default;

    /// Produces one value from the engine (supplied by each kind of generator).
    virtual T next() = 0;

    /// The Mersenne Twister engine of Boost.Random.
    boost::random::mt19937 engine;

private:
    /// Seeds the engine and resets the count, keeping `newSeed` as the seed field.
    void seedWith(T newSeed, std::uint32_t engineSeed);

    std::uint64_t drawCount = 0;
    T seed = 1;
};

extern template class RandomGenerator_t<std::uint32_t>;
extern template class RandomGenerator_t<double>;

}  // namespace utiles_random
