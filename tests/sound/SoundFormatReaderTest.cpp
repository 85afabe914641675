/*
 * Feeds byte images to the WAV and Ogg readers and checks the PcmBlock that read fills, or the
 * exception it throws. The bytes go in through the constructor and read does the parsing or
 * decoding, with no SoundSystem involved. A WAV block points straight into the input, so the
 * ByteVector must outlive it, while an Ogg block points into its own decoded storage.
 */
#include "sound/EventoSonido.h"
#include "sound/IncorrectSoundFormat.h"
#include "sound/SoundFormatReaderOGG.h"
#include "sound/SoundFormatReaderWAV.h"

#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace cuevora::test;

ByteVector bytesOf(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// Replaces the 4 bytes at `at` with a little-endian value.
std::string withField(std::string bytes, std::size_t at, std::uint32_t value) {
    // The string came by value, so the caller's good image stays intact. Indexing is unchecked, so
    // at + 3 must lie inside it. For example, 1000 is 0x3E8 and is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(SoundFormatReaderWAV, DataFollowsTheFormatChunkAtByte36Or38) {
    const std::string samples = "\x01\x02\x03\x04\x05\x06";
    // The data header follows 12 bytes of RIFF header, 8 of chunk header and the format body: 12 +
    // 8 + 16 = 36, or 38 with an 18-byte body.
    for (const int formatBytes : {16, 18}) {
        const ByteVector bytes = bytesOf(waveBytes(1, 16, 22050, samples, formatBytes));
        SoundFormatReaderWAV reader(bytes);
        PcmBlock block;
        ASSERT_TRUE(reader.read(block));
        const std::size_t dataHeader = formatBytes == 16 ? 36 : 38;
        // Comparing addresses shows that the block refers to the caller's bytes. The extra 8 skips
        // the data tag and its length.
        EXPECT_EQ(block.data, bytes.data() + dataHeader + 8) << formatBytes;
        EXPECT_EQ(block.size, samples.size());
        EXPECT_EQ(block.frequency, 22050u);
        EXPECT_TRUE(block.owned.empty()) << "the samples are not copied";
    }
}

TEST(SoundFormatReaderWAV, FormatFollowsChannelsAndBits) {
    struct Case {
        int channels, bits, format;
    };
    for (const Case c : {Case{1, 8, AL_FORMAT_MONO8}, Case{1, 16, AL_FORMAT_MONO16}, Case{2, 8, AL_FORMAT_STEREO8},
                         Case{2, 16, AL_FORMAT_STEREO16}}) {
        // Eight bytes make whole frames in all four layouts, from 8 frames of mono 8-bit to 2 of
        // stereo 16-bit.
        const ByteVector bytes = bytesOf(waveBytes(c.channels, c.bits, 44100, std::string(8, '\0')));
        SoundFormatReaderWAV reader(bytes);
        PcmBlock block;
        reader.read(block);
        EXPECT_EQ(block.format, c.format) << c.channels << " channels, " << c.bits << " bits";
    }
}

TEST(SoundFormatReaderWAV, OtherLayoutsAreNotSupported) {
    for (const auto& [channels, bits] : {std::pair{1, 24}, std::pair{6, 16}, std::pair{2, 32}}) {
        const ByteVector bytes = bytesOf(waveBytes(channels, bits, 44100, std::string(36, '\0')));
        SoundFormatReaderWAV reader(bytes);
        PcmBlock block;
        EXPECT_THROW(reader.read(block), IncorrectSoundFormat) << channels << " channels, " << bits << " bits";
    }
}

TEST(SoundFormatReaderWAV, BadHeadersGiveTheirTexts) {
    const std::string good = waveBytes(1, 16, 44100, std::string(100, '\0'));
    // An empty but valid 8-byte chunk moves the data header from 36 to 44. The reader does not
    // search past other chunks, so it refuses the file.
    std::string listChunk = good.substr(0, 36) + "LIST" + std::string(4, '\0') + good.substr(36);
    std::string noFormat = good;
    noFormat.replace(12, 4, "junk");
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;
    };
    // The cut at 10 is short of the 12-byte RIFF header, 30 is short of the format chunk's end at
    // 36, and 40 leaves the data tag without its length. Byte 16 holds the format length and byte
    // 40 the data length, so 101 claims one byte more than the 100 present. In 32 bits, 44 +
    // 0xFFFFFFFF would wrap to 43 and seem to fit.
    const Case cases[] = {
        {"empty file", "", "Invalid RIFF or WAVE Header"},
        {"truncated RIFF header", good.substr(0, 10), "Invalid RIFF or WAVE Header"},
        {"RIFX", "RIFX" + good.substr(4), "Invalid RIFF or WAVE Header"},
        {"no \"fmt \" at byte 12", noFormat, "Invalid Wave Format"},
        {"truncated format chunk", good.substr(0, 30), "Invalid Wave Format"},
        {"format chunk longer than the file", withField(good, 16, 1000), "Invalid Wave Format"},
        {"LIST chunk before data", listChunk, "Invalid data header"},
        {"file ends inside the data header", good.substr(0, 40), "Invalid data header"},
        {"data length past the end", withField(good, 40, 101), "Invalid data header"},
        {"huge data length", withField(good, 40, 0xFFFFFFFFu), "Invalid data header"},
    };
    for (const Case& c : cases) {
        // Exactly the file's bytes: AddressSanitizer catches any read beyond them.
        const ByteVector bytes = bytesOf(c.bytes);
        SoundFormatReaderWAV reader(bytes);
        PcmBlock block;
        try {
            reader.read(block);
            ADD_FAILURE() << c.what << ": read";
        } catch (const InvalidWaveHeader& error) {
            EXPECT_STREQ(error.what(), c.text) << c.what;
        }
    }
}

TEST(SoundFormatReaderOGG, ExactlyOnePassOfSamplesDecodesInTwoPassesTheSecondEmpty) {
    TempDir folder;
    // 16384 mono samples of 16 bits: 32768 bytes.
    const auto samples = sineTone(16384.0 / 22050.0, 22050, 440.0, 0.5);
    ASSERT_EQ(samples.size(), 16384u);
    writeOgg(folder.path() / "pass.ogg", samples, 1, 22050);
    const std::string file = readFile(folder.path() / "pass.ogg");
    const ByteVector bytes(file.begin(), file.end());

    SoundFormatReaderOGG reader(bytes);
    PcmBlock block;
    ASSERT_TRUE(reader.read(block));
    EXPECT_EQ(block.size, SoundFormatReaderOGG::PASS_BYTES);
    // The first pass fills PASS_BYTES exactly, which does not yet reveal the end of the stream; a
    // second pass that yields nothing does.
    EXPECT_EQ(reader.passes(), 2);
    EXPECT_EQ(block.format, AL_FORMAT_MONO16);
    EXPECT_EQ(block.frequency, 22050u);
    EXPECT_EQ(block.data, block.owned.data());
}

TEST(SoundFormatReaderOGG, StereoIsStereo16) {
    TempDir folder;
    writeOgg(folder.path() / "stereo.ogg", sineTone(0.2, 44100, 440.0, 0.5, 2), 2, 44100);
    const std::string file = readFile(folder.path() / "stereo.ogg");
    const ByteVector bytes(file.begin(), file.end());
    SoundFormatReaderOGG reader(bytes);
    PcmBlock block;
    reader.read(block);
    EXPECT_EQ(block.format, AL_FORMAT_STEREO16);
    // 0.2 s at 44100 Hz is 8820 frames, each of two 16-bit samples, so 35280 bytes.
    EXPECT_EQ(block.size, 0.2 * 44100 * 4);
}

TEST(SoundFormatReaderOGG, RandomBytesAreIncorrectSoundFormat) {
    std::mt19937 generator(7);
    ByteVector bytes(4000);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    SoundFormatReaderOGG reader(bytes);
    PcmBlock block;
    EXPECT_THROW(reader.read(block), IncorrectSoundFormat);
}

TEST(SoundFormatReaderOGG, DamageHalfWayIsADecodingError) {
    TempDir folder;
    writeOgg(folder.path() / "damaged.ogg", sineTone(30.0, 22050, 440.0, 0.5), 1, 22050);
    // The loss is in the middle, so the headers survive, the stream opens and the fault appears
    // while decoding.
    const std::string file = withoutMiddlePage(readFile(folder.path() / "damaged.ogg"));
    const ByteVector bytes(file.begin(), file.end());
    SoundFormatReaderOGG reader(bytes);
    PcmBlock block;
    try {
        reader.read(block);
        ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error ov_read: -3") << "a hole in the data";
    }
}

TEST(VorbisErrorText, GivesTheTextOfEachCode) {
    EXPECT_EQ(vorbisErrorText(-134), "Vorbis version mismatch.");
    EXPECT_EQ(vorbisErrorText(-133), "Invalid Vorbis header.");
    EXPECT_EQ(vorbisErrorText(-132), "Not Vorbis data.");
    EXPECT_EQ(vorbisErrorText(-129), "Internal logic fault (bug or heap/stack corruption.");
    EXPECT_EQ(vorbisErrorText(-128), "Read from media.");
    // Codes without a text of their own share this fallback, among them the -3 that read reports
    // by number.
    for (const int other : {-1, -3, -130, -131, 0, 5}) EXPECT_EQ(vorbisErrorText(other), "Unknown Ogg error.") << other;
}

}  // namespace
