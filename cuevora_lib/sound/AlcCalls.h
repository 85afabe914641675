// The device calls of the engine's start-up, replaceable so that a start-up can be made to fail
// after the device opened. Defaults are the OpenAL functions themselves.
#pragma once

#include <AL/alc.h>

#include <functional>

struct AlcCalls {
    std::function<ALCdevice*(const ALCchar*)> openDevice = alcOpenDevice;
    std::function<ALCcontext*(ALCdevice*, const ALCint*)> createContext = alcCreateContext;
    std::function<ALCboolean(ALCcontext*)> makeContextCurrent = alcMakeContextCurrent;
};
