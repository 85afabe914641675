// The two error kinds of the sound file readers. A file whose bytes cannot be decoded as sound
// (damaged Ogg data, sample layouts OpenAL cannot play) is `IncorrectSoundFormat`: the loader
// absorbs it and the sound plays silent. A WAV file whose header is not the canonical layout is
// `InvalidWaveHeader`: it reaches whoever asked for the sound.
#pragma once

#include <stdexcept>
#include <string>

/// Bytes that are no playable sound; the loader turns the sound into a silent one.
class IncorrectSoundFormat : public std::runtime_error {
public:
    explicit IncorrectSoundFormat(const std::string& text) : std::runtime_error(text) {}
};

/// A WAV header that is not "RIFF"/"WAVE", "fmt " at byte 12 and "data" right after it, or
/// whose fields point past the file's bytes.
class InvalidWaveHeader : public std::runtime_error {
public:
    explicit InvalidWaveHeader(const std::string& text) : std::runtime_error(text) {}
};
