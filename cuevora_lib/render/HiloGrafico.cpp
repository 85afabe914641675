/*
 * Identifies the Graphics thread by SDL's current GL context and ends the program when a check
 * fails.
 */
#include "render/HiloGrafico.h"

#include "foundation/RegistroPrograma.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

bool onGraphicsThread() { return SDL_GL_GetCurrentContext() != nullptr; }

void failOutsideGraphicsThread(const char* where) {
    anotarDiagnostico(std::string(where) + " called outside the Graphics thread");
    // std::abort need not flush stdio buffers, so stderr is flushed first.
    std::fflush(stderr);
    std::abort();
}

bool graphicsThreadChecksEnabled() {
#if !defined(NDEBUG) || defined(CUEVORA_CHECK_GL_THREAD)
    return true;
#else
    return false;
#endif
}
