// The shot clock's settings of a match: whether the clock is on, the base period per shot, the
// number of extensions with their length, and whether unspent extension time carries over to
// later shots. The match set-up fills it from the room ("game.timer.enabled" and its siblings),
// the match data carries it, and every shot clock copies it. Serialised form: 14 bytes
// (enabled, seconds, extensions, secondsExt, saveExt); as a nested record it is preceded by its
// base's second word (0). The room record keeps a 32-byte in-memory form of it, which shot
// clocks and match results of the older layout hold too (see leerEnMemoria).
#pragma once

#include <cstdint>

#include "foundation/Serializable.h"

class MatchTimeoutCfg : public Serializable {
public:
    /// Bytes of the serialised form.
    static constexpr std::size_t TAMANO_SERIE = 14;
    /// Bytes of the in-memory form.
    static constexpr std::size_t TAMANO_MEMORIA = 32;

    /// The defaults: off, 30 s per shot, no extension, 30 s per extension, nothing saved.
    MatchTimeoutCfg() : Serializable(0) {}
    MatchTimeoutCfg(const MatchTimeoutCfg&) = default;
    MatchTimeoutCfg& operator=(const MatchTimeoutCfg&) = default;
    ~MatchTimeoutCfg() override = default;

    /// Appends the 14 bytes.
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the 14 bytes; BadRecord (the record unchanged) when they are short.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    /// Reads the fields of the 32-byte in-memory form: 4 bytes without meaning, the writer's
    /// two base words, enabled and 3 padding bytes, seconds, extensions, secondsExt, saveExt
    /// and 3 padding bytes. The first 12 bytes and the padding are skipped, this record keeps
    /// its own base words. BadRecord (the record unchanged) when the bytes are short.
    ByteCursor& leerEnMemoria(ByteCursor& cursor);

    bool enabled = false;            ///< the clock's result is used
    std::int32_t seconds = 30;       ///< base period of a shot, seconds
    std::int32_t extensions = 0;     ///< extensions a side may be granted in the match
    std::int32_t secondsExt = 30;    ///< length of one extension, seconds
    bool saveExt = false;            ///< unspent extension time carries over to later shots
};
