// The Ogg Vorbis reader: decodes a whole file from memory through libvorbisfile (with callbacks
// over the byte vector) into a new block of 16-bit little-endian samples, 32768 bytes per pass.
#pragma once

#include "sound/SoundFormatReader.h"

#include <cstddef>

class SoundFormatReaderOGG : public SoundFormatReader {
public:
    /// Bytes decoded per pass.
    static constexpr std::size_t PASS_BYTES = 32768;

    using SoundFormatReader::SoundFormatReader;

    /// Throws `IncorrectSoundFormat` ("OGG") when the bytes do not open as Ogg Vorbis, and
    /// std::runtime_error "Error ov_read: " + code when decoding fails part-way.
    bool read(PcmBlock& block) override;

    /// Decoding passes of the last `read`; the last pass is the one that came back short.
    int passes() const { return passes_; }

private:
    int passes_ = 0;
};
