// One sound of a replay: the replay's own copy of a sound that recorded events refer to, the
// key by which those events find it, and its stored fields as the replay file keeps them.
// Recorded events carry sound handles (foundation/RegistroSonidos.h); in the file they carry
// the index of the sound's entry instead, and a replay read back gives each entry's own sound
// a handle that becomes its key.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/SonidosReplay.h"

class EventoSonido;

struct SonidoReplay {
    /// The replay's sound event; null when the sound system could not make one (no sound
    /// system, a missing file, or a path outside the sound folder).
    std::shared_ptr<EventoSonido> evento;
    /// The handle that recorded events carry for this sound; 0 when no event refers to it.
    std::uint32_t clave = 0;
    /// The stored fields (written to the file when `evento` is null).
    CamposEventoSonido campos;
};

/// The index of the first entry whose key is `handle`, or -1 when none has it.
std::int32_t indiceSonido(const std::vector<SonidoReplay>& sonidos, std::uint32_t handle);
