#include "foundation/ProcessGenerators.h"

namespace utiles_random {

RandomGeneratorUInt& rulesGenerator() {
    static RandomGeneratorUInt generator;
    return generator;
}

RandomGeneratorUInt& aiGenerator() {
    static RandomGeneratorUInt generator;
    return generator;
}

RandomGeneratorPhysics& physicsGenerator() {
    static RandomGeneratorPhysics generator;
    return generator;
}

}  // namespace utiles_random
