// The reverb a venue asks of the sound system: either a named preset ("ROOM", "HALLWAY", ...) or
// a full custom set of the 28 EAX 3.0 reverb properties. One storage holds either, as the sound
// system's reverb set-up takes it; `usarPreset` tells which one is valid.
#pragma once

#include <cstdint>
#include <cstring>

/// The EAX 3.0 reverb property set, in record order. Levels are millibels, times seconds.
struct PropiedadesReverbEax {
    std::uint32_t ulEnvironment;
    float flEnvironmentSize;
    float flEnvironmentDiffusion;
    std::int32_t lRoom;
    std::int32_t lRoomHF;
    std::int32_t lRoomLF;
    float flDecayTime;
    float flDecayHFRatio;
    float flDecayLFRatio;
    std::int32_t lReflections;
    float flReflectionsDelay;
    float vReflectionsPan[3];  ///< x, y, z
    std::int32_t lReverb;
    float flReverbDelay;
    float vReverbPan[3];  ///< x, y, z
    float flEchoTime;
    float flEchoDepth;
    float flModulationTime;
    float flModulationDepth;
    float flAirAbsorptionHF;
    float flHFReference;
    float flLFReference;
    float flRoomRolloffFactor;
    std::uint32_t ulFlags;
};

struct ReverbProfile {
    /// Longest preset name kept (the storage holds it with its terminator).
    static constexpr int kMaxPreset = 63;

    /// 1: `preset` is valid; 0: `eax` is.
    std::uint32_t usarPreset = 1;
    union {
        char preset[kMaxPreset + 1];
        PropiedadesReverbEax eax;
    };

    /// The preset "ROOM".
    ReverbProfile() : eax{} { std::memcpy(preset, "ROOM", 5); }
};
