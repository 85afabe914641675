// The engine of this test program plays into OpenAL Soft's wave writer: 16-bit mono at 44100 Hz,
// written in real time to a file that the tests measure with sox while it grows.
#pragma once

#include <filesystem>
#include <string>

namespace cuevora::test {

/// Seconds of output written to the file so far.
double outputSeconds();

/// Waits until the output holds `seconds` of samples (the writer falls behind on a loaded
/// machine); false when it never got there within a generous bound.
bool waitForOutput(double seconds);

/// What sox's "stats" says of a stretch of the output.
struct OutputLevels {
    double peakDb = 0.0;    ///< "Pk lev dB"
    double rmsDb = 0.0;     ///< "RMS lev dB"
    double troughDb = 0.0;  ///< "RMS Tr dB": the quietest 10 ms window
    double seconds = 0.0;   ///< "Length s"
};

/// Levels of the output from `from` to `to` seconds. With `floorDb` (a level below 0), leading
/// and trailing stretches quieter than it are trimmed first, so `seconds` is what sounded.
OutputLevels measureOutput(double from, double to, double floorDb = 0.0);

}  // namespace cuevora::test
