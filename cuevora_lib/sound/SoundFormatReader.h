// Readers that turn the bytes of a whole sound file, already in memory, into one block of PCM
// samples with the OpenAL format and sample rate to upload into a buffer. The bytes come from
// the file itself or from its deciphered twin; the readers do not care which.
#pragma once

#include "foundation/ByteVector.h"

#include <cstdint>

/// One block of PCM samples as a reader gives it.
struct PcmBlock {
    /// First sample byte: into the file's bytes (WAV) or into `owned` (Ogg).
    const std::uint8_t* data = nullptr;
    /// The decoded samples when the reader made a new block; empty otherwise.
    ByteVector owned;
    /// AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8 or AL_FORMAT_STEREO16.
    int format = 0;
    /// Bytes of samples from `data`.
    std::uint32_t size = 0;
    /// Sample rate, Hz.
    std::uint32_t frequency = 0;
};

class SoundFormatReader {
public:
    /// Reads from `bytes`, which the caller owns and keeps alive as long as the reader and the
    /// block it gives.
    explicit SoundFormatReader(const ByteVector& bytes) : bytes_(bytes) {}
    virtual ~SoundFormatReader() = default;
    SoundFormatReader(const SoundFormatReader&) = delete;
    SoundFormatReader& operator=(const SoundFormatReader&) = delete;

    /// Fills `block` from the bytes; true when it did. Throws `IncorrectSoundFormat` for bytes
    /// that are no playable sound, and the reader's own errors as its class says.
    virtual bool read(PcmBlock& block) = 0;

protected:
    const ByteVector& bytes_;
};
