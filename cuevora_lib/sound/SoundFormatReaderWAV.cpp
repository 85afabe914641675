/*
 * Checks a WAV header at fixed offsets and points the block at the samples behind it. The read
 * method goes through the RIFF tags, the format chunk and the data chunk in file order, and each
 * check proves that the bytes read next exist. The block is filled only after every check has
 * passed, so a refused file leaves it untouched.
 */
#include "sound/SoundFormatReaderWAV.h"

#include "sound/IncorrectSoundFormat.h"

#include <AL/al.h>

#include <cstring>

namespace {

constexpr std::size_t RIFF_HEADER_BYTES = 12;
constexpr std::size_t FORMAT_CHUNK_AT = 12;
// The format fields read (channels, rate, bits) end at byte 36.
constexpr std::size_t FORMAT_FIELDS_END = 36;
constexpr std::size_t CHUNK_HEADER_BYTES = 8;

// The bounds test comes first, so a file too short for the tag simply does not match.
bool tagAt(const ByteVector& bytes, std::size_t at, const char* tag) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// There is no bounds check here: callers must already know that both bytes exist.
std::uint32_t le16(const ByteVector& bytes, std::size_t at) {
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

// The bytes 10 00 00 00 (hex) give 16, the length of the plain format chunk.
std::uint32_t le32(const ByteVector& bytes, std::size_t at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

// The OpenAL format of the channel count and sample width; 0 when OpenAL has none.
int formatOf(std::uint32_t channels, std::uint32_t bits) {
    if (channels == 1 && bits == 8) return AL_FORMAT_MONO8;
    if (channels == 1 && bits == 16) return AL_FORMAT_MONO16;
    if (channels == 2 && bits == 8) return AL_FORMAT_STEREO8;
    if (channels == 2 && bits == 16) return AL_FORMAT_STEREO16;
    return 0;
}

}  // namespace

bool SoundFormatReaderWAV::read(PcmBlock& block) {
    if (!tagAt(bytes_, 0, "RIFF") || !tagAt(bytes_, 8, "WAVE")) throw InvalidWaveHeader("Invalid RIFF or WAVE Header");
    if (!tagAt(bytes_, FORMAT_CHUNK_AT, "fmt ") || bytes_.size() < FORMAT_FIELDS_END)
        throw InvalidWaveHeader("Invalid Wave Format");
    const std::uint32_t formatLength = le32(bytes_, FORMAT_CHUNK_AT + 4);
    // A format chunk that claims more bytes than the file holds is no format chunk.
    if (formatLength > bytes_.size() - (RIFF_HEADER_BYTES + CHUNK_HEADER_BYTES))
        throw InvalidWaveHeader("Invalid Wave Format");

    // The chunk body starts at byte 20, so a length of 16 puts "data" at 36 and a length of 18
    // puts it at 38. Longer chunks are also tried at 38, where the tag test normally refuses them.
    const std::size_t dataAt = formatLength < 17 ? 36 : 38;
    if (!tagAt(bytes_, dataAt, "data") || bytes_.size() < dataAt + CHUNK_HEADER_BYTES)
        throw InvalidWaveHeader("Invalid data header");
    const std::uint32_t dataLength = le32(bytes_, dataAt + 4);
    const std::size_t samplesAt = dataAt + CHUNK_HEADER_BYTES;
    // The check above guarantees that samplesAt is within the file, so the subtraction cannot
    // wrap.
    if (dataLength > bytes_.size() - samplesAt) throw InvalidWaveHeader("Invalid data header");

    const int format = formatOf(le16(bytes_, 22), le16(bytes_, 34));
    if (format == 0) throw IncorrectSoundFormat("WAV");

    block.data = bytes_.data() + samplesAt;
    // Drops samples left from an earlier use of the block, since data now points into the file's
    // bytes.
    block.owned.clear();
    block.size = dataLength;
    block.frequency = le32(bytes_, 24);
    block.format = format;
    return true;
}
