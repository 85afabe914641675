// The lengths the updater's paths and command lines keep to: the installation's file names and
// the programs it starts were laid out for a system whose path buffers held 260 characters.
// A step whose path would not fit is refused before anything is done with that path.
#pragma once

#include <cstddef>
#include <string>

/// The longest absolute path the updater makes (of a folder to create, of a shortcut's target,
/// of its own program), in characters.
inline constexpr std::size_t MAX_FULL_PATH = 260;
/// The longest command line of a program the updater starts (the extractor or a step's
/// program), in characters.
inline constexpr std::size_t MAX_COMMAND_LINE = 259;

/// The characters of a UTF-8 text (its bytes that do not continue a character).
inline std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

/// True when `path` (absolute) fits MAX_FULL_PATH.
inline bool fitsFullPath(const std::string& path) { return characterCount(path) <= MAX_FULL_PATH; }

/// True when `commandLine` fits MAX_COMMAND_LINE.
inline bool fitsCommandLine(const std::string& commandLine) { return characterCount(commandLine) <= MAX_COMMAND_LINE; }
