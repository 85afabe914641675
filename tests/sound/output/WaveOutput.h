// The engine of this test program plays into OpenAL Soft's wave writer: 16-bit mono at 44100 Hz,
// written in real time to a file that the tests measure with sox while it grows.
#pragma once

#include <filesystem>
#include <string>

#include "support/WaveFileLevels.h"

namespace cuevora::test {

/// Seconds of output written to the file so far.
double outputSeconds();

/// Waits until the output holds `seconds` of samples (the writer falls behind on a loaded
/// machine); false when it never got there within a generous bound.
bool waitForOutput(double seconds);

/// Levels of the output from `from` to `to` seconds. With `floorDb` (a level below 0), leading
/// and trailing stretches quieter than it are trimmed first, so `seconds` is what sounded.
/// `effects` are sox effects applied to the whole output first (measureWaveFile).
OutputLevels measureOutput(double from, double to, double floorDb = 0.0, const std::string& effects = "");

}  // namespace cuevora::test
