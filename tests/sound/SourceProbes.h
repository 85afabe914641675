// What a test reads back from OpenAL about a sound event's source and buffers.
#pragma once

#include "sound/EventoSonido.h"

#include <AL/al.h>

namespace cuevora::test {

inline float sourceFloat(const EventoSonido& event, ALenum parameter) {
    ALfloat value = -1.0f;
    alGetSourcef(event.source(), parameter, &value);
    return value;
}

inline ALint sourceInt(const EventoSonido& event, ALenum parameter) {
    ALint value = -1;
    alGetSourcei(event.source(), parameter, &value);
    return value;
}

inline bool sourcePlaying(const EventoSonido& event) { return sourceInt(event, AL_SOURCE_STATE) == AL_PLAYING; }

}  // namespace cuevora::test
