// Sound files that tests and benchmarks make themselves: sine tones as 16-bit samples, the
// bytes of canonical WAV files, and Ogg Vorbis files encoded with libvorbisenc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cuevora::test {

/// A sine tone of `seconds` at `hz` and `amplitude` (0 to 1 of full scale), 16-bit samples at
/// `rate` Hz, the same on each of `channels` (interleaved).
std::vector<std::int16_t> sineTone(double seconds, int rate, double hz, double amplitude, int channels = 1);

/// The samples as little-endian bytes.
std::string sampleBytes(const std::vector<std::int16_t>& samples);

/// A canonical WAV file: "RIFF", "WAVE", a format chunk of `formatBytes` (16, or 18 with the
/// extra size word) with the channel count, rate and bits, then "data" with `data`.
std::string waveBytes(int channels, int bits, int rate, const std::string& data, int formatBytes = 16);

/// Encodes interleaved 16-bit samples as an Ogg Vorbis file at `path`.
void writeOgg(const std::filesystem::path& path, const std::vector<std::int16_t>& samples, int channels, int rate);

/// The Ogg file's bytes without the page in the middle of its pages: decoding it reaches a hole
/// part-way. The file should hold several pages of sound (some seconds).
std::string withoutMiddlePage(const std::string& ogg);

}  // namespace cuevora::test
