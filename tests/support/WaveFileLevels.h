// The levels of a stretch of a wave file as sox's "stats" gives them, and how many seconds of
// samples a growing wave file (OpenAL Soft's wave writer: 16-bit mono at 44100 Hz) holds so far.
#pragma once

#include <filesystem>
#include <string>

namespace cuevora::test {

/// What sox's "stats" says of a stretch of a wave file.
struct OutputLevels {
    double peakDb = 0.0;    ///< "Pk lev dB"
    double rmsDb = 0.0;     ///< "RMS lev dB"
    double troughDb = 0.0;  ///< "RMS Tr dB": the quietest 10 ms window
    double loudestDb = 0.0; ///< "RMS Pk dB": the loudest 10 ms window
    double seconds = 0.0;   ///< "Length s"
};

/// Levels of `file` from `from` to `to` seconds (a file still being written is read as far as
/// it goes). With `floorDb` (a level below 0), leading and trailing stretches quieter than it
/// are trimmed first, so `seconds` is what sounded. `effects` (sox effects, such as "highpass
/// 3000") are applied to the whole file before the stretch is cut from it, so that a filter starts
/// from the file's beginning and not with a jump. Throws std::runtime_error when sox gives no
/// statistics.
OutputLevels measureWaveFile(const std::filesystem::path& file, double from, double to, double floorDb = 0.0,
                             const std::string& effects = "");

/// Seconds of 16-bit mono 44100 Hz samples in `file` so far: 0 while it has no "data" chunk
/// header yet (or does not exist).
double waveFileSeconds(const std::filesystem::path& file);

}  // namespace cuevora::test
