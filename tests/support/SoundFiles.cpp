#include "support/SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace cuevora::test {

std::vector<std::int16_t> sineTone(double seconds, int rate, double hz, double amplitude, int channels) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>(std::lround(value)));
    }
    return samples;
}

std::string sampleBytes(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (const std::int16_t sample : samples) {
        const auto u = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

namespace {

void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

std::string waveBytes(int channels, int bits, int rate, const std::string& data, int formatBytes) {
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(4 + 8 + formatBytes + 8 + data.size()));
    out += "WAVEfmt ";
    put32(out, static_cast<std::uint32_t>(formatBytes));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate) * blockAlign);
    put16(out, blockAlign);
    put16(out, static_cast<std::uint32_t>(bits));
    if (formatBytes == 18) put16(out, 0);
    out += "data";
    put32(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

void writeOgg(const std::filesystem::path& path, const std::vector<std::int16_t>& samples, int channels, int rate) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path.string());

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_page page;
    ogg_packet packet;
    const auto writePage = [&] {
        std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file);
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t CHUNK = 4096;
    const auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage();
            }
        }
    };
    for (std::size_t start = 0; start < frames; start += CHUNK) {
        const std::size_t count = std::min(CHUNK, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(start + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] / 32768.0f;
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(file);
}

std::string withoutMiddlePage(const std::string& ogg) {
    std::vector<std::size_t> pages;
    for (std::size_t at = ogg.find("OggS"); at != std::string::npos; at = ogg.find("OggS", at + 4)) pages.push_back(at);
    if (pages.size() < 6) throw std::runtime_error("too few Ogg pages to cut one");
    const std::size_t middle = pages.size() / 2;
    return ogg.substr(0, pages[middle]) + ogg.substr(pages[middle + 1]);
}

}  // namespace cuevora::test

// Under ThreadSanitizer: OpenAL Soft is not instrumented and synchronises its mixer through
// atomics the sanitizer cannot see, so what its own threads do to its own memory is not judged.
// Races on the program's memory are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libopenal.so.1\n"
           "race:libopenal.so.1\n";
}
