// The decoder side of a ".ogs" stream, shared by the event and the engine's source files only
// (it carries libvorbisfile's types, which the rest of the program never sees).
#pragma once

#include <vorbis/vorbisfile.h>

#include <array>
#include <cstdint>

struct OggStreamState {
    /// The open decoder; valid while `open`.
    OggVorbis_File decoder{};
    bool open = false;
    /// Channels and sample rate (Hz) of the stream.
    int channels = 0;
    long rate = 0;
    /// AL_FORMAT_MONO16 for one channel, AL_FORMAT_STEREO16 otherwise.
    int format = 0;
    /// Sample position right after opening; loops and rewinds return here.
    ogg_int64_t startPosition = 0;
    /// The pair of OpenAL buffers the stream cycles through.
    std::array<std::uint32_t, 2> buffers{0, 0};
    bool buffersMade = false;
    /// Length of the stream, seconds; -1 until asked.
    double totalTime = -1.0;
    /// The data ran out without looping: the next play rewinds first.
    bool exhausted = false;
};
