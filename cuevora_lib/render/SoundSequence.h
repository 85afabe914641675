// Plays a rule set's referee queue (`ColaLocuciones`) one entry at a time: a sound entry is
// handed to the player's callable, a pause entry waits its milliseconds, and entries whose
// level lies above the threshold given at the start are skipped. The playing state lives in the
// queue's own timing values and flags (pause start, index, threshold; started, finished).
#pragma once

#include "rules/ColaLocuciones.h"

#include <cstdint>
#include <functional>
#include <memory>

class SoundSequence {
public:
    using Entry = ColaLocuciones::Item;
    using Play = std::function<void(const Entry&)>;

    SoundSequence() = default;
    /// Takes over a queue the rules filled (its entries, in playing order).
    explicit SoundSequence(ColaLocuciones cola) : cola_(std::move(cola)) {}

    /// Appends {sound, 0, level}; the sequence shares the sound.
    void appendSound(std::shared_ptr<EventoSonido> sound, std::int32_t level);
    /// Appends a pause of `ms` milliseconds with level `level`.
    void appendPause(std::int32_t ms, std::int32_t level);
    /// Puts a pause of `ms` milliseconds (level 0, so never skipped) in front of every entry.
    void prependPause(std::int32_t ms);

    /// Starts playing at time `now` (ms): entries above `threshold` are skipped.
    void start(std::uint32_t now, std::int32_t threshold, Play play);
    /// Plays the first playable entry from `i` on (the index follows skipped entries); sets
    /// `finished` when none is left.
    void playFrom(std::uint32_t now, std::int32_t i);
    /// Moves on to the next entry when the current one is over: its sound has stopped
    /// (`soundPlaying` false) or its pause has run out at `now`. Returns true when it moved.
    bool advance(std::uint32_t now, bool soundPlaying);

    const std::vector<Entry>& entries() const { return cola_.items; }
    /// The current entry, or null when the index lies outside the list.
    const Entry* current() const;
    std::uint32_t pauseStart() const { return static_cast<std::uint32_t>(cola_.tiempos[0]); }
    std::int32_t index() const { return cola_.tiempos[1]; }
    std::int32_t threshold() const { return cola_.tiempos[2]; }
    bool started() const { return cola_.banderas[0] != 0; }
    bool finished() const { return cola_.banderas[1] != 0; }

private:
    void setIndex(std::int32_t i) { cola_.tiempos[1] = i; }

    ColaLocuciones cola_;
    Play play_;
};
