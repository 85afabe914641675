// The RIFF/WAVE reader. Only the canonical layout is read: a 12-byte RIFF header, the "fmt "
// chunk at byte 12 and the "data" chunk right after it (byte 36 after a 16-byte format chunk,
// byte 38 after one with the extra size word). Files with other chunks in between are refused.
// The samples are not copied: the block points into the file's bytes.
#pragma once

#include "sound/SoundFormatReader.h"

class SoundFormatReaderWAV : public SoundFormatReader {
public:
    using SoundFormatReader::SoundFormatReader;

    /// Throws `InvalidWaveHeader` with "Invalid RIFF or WAVE Header", "Invalid Wave Format" or
    /// "Invalid data header" (also for any field or the data length reaching past the bytes),
    /// and `IncorrectSoundFormat` for anything but mono or stereo with 8 or 16 bits.
    bool read(PcmBlock& block) override;
};
