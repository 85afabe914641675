#include "foundation/RandomGenerator_t.h"

#include <cmath>
#include <limits>
#include <string>

#include "foundation/BadRecord.h"
#include "foundation/BinaryFields.h"
#include "foundation/RandomGenerator.h"
#include "foundation/RandomGeneratorUInt.h"
#include "foundation/RecordReading.h"

namespace utiles_random {

namespace {

// The engine seed for a restored seed field: an unsigned seed as it is; a double one through a
// 64-bit integer, of which the low 32 bits are used.
std::uint32_t engineSeedOf(std::uint32_t seed) { return seed; }

// True when every draw of `generator` takes exactly one engine output, so that a restore may
// jump the engine ahead instead of drawing again. The integer distribution never rejects an
// output over a range whose size divides 2^32. The real one maps an output u to
// u / 2^32 * (max - min) + min and draws again when that is not below max; the map never
// decreases in u, so it is enough that the largest output stays below max (a range too wide
// for a double is drawn halved, and not judged here).
bool oneEngineStepPerDraw(const RandomGenerator_t<std::uint32_t>& generator) {
    const auto* uniform = dynamic_cast<const RandomGeneratorUInt*>(&generator);
    if (!uniform) return false;
    const std::uint64_t size = std::uint64_t{uniform->getMax()} - uniform->getMin() + 1;
    return (size & (size - 1)) == 0;
}

bool oneEngineStepPerDraw(const RandomGenerator_t<double>& generator) {
    const auto* uniform = dynamic_cast<const RandomGenerator*>(&generator);
    if (!uniform) return false;
    const double a = uniform->getMin(), b = uniform->getMax();
    if (b / 2 - a / 2 > std::numeric_limits<double>::max() / 2) return false;
    return 4294967295.0 / 4294967296.0 * (b - a) + a < b;
}

std::uint32_t engineSeedOf(double seed) {
    // Converting a not-a-number or an out-of-range double to an integer is undefined: refuse it.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(seed) || seed >= limit || seed < -limit)
        throw BadRecord("Random generator seed out of range: " + std::to_string(seed));
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
}

}  // namespace

template <class T>
RandomGenerator_t<T>::RandomGenerator_t() : Serializable(0), engine(1u) {}

template <class T>
ByteVector& RandomGenerator_t<T>::serialize(ByteVector& out) const {
    writeValue(out, drawCount);
    return writeValue(out, seed);
}

template <class T>
ByteCursor& RandomGenerator_t<T>::deserialize(ByteCursor& cursor) {
    requireKnownVersion(*this, "random generator");
    const auto count = cursor.read<std::uint64_t>();
    const auto restoredSeed = cursor.read<T>();
    if (count > maxRestoredDrawCount)
        throw BadRecord("Random generator draw count too large: " + std::to_string(count) + " (at most " +
                        std::to_string(maxRestoredDrawCount) + ")");
    seedWith(restoredSeed, engineSeedOf(restoredSeed));
    if (oneEngineStepPerDraw(*this)) {
        // The engine jumps ahead by the count (in time that hardly grows with it).
        engine.discard(count);
        drawCount = count;
    } else {
        for (std::uint64_t i = 0; i < count; ++i) draw();
    }
    return cursor;
}

template <class T>
T RandomGenerator_t<T>::draw() {
    ++drawCount;
    return next();
}

template <class T>
void RandomGenerator_t<T>::reseed(std::uint32_t newSeed) {
    seedWith(static_cast<T>(newSeed), newSeed);
}

template <class T>
void RandomGenerator_t<T>::seedWith(T newSeed, std::uint32_t engineSeed) {
    seed = newSeed;
    drawCount = 0;
    engine.seed(engineSeed);
}

template class RandomGenerator_t<std::uint32_t>;
template class RandomGenerator_t<double>;

}  // namespace utiles_random
