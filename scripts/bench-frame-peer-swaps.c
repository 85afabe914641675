/* Notes the time of every presented frame of the program it is preloaded into: each buffer swap
 * through SDL 2 (SDL_GL_SwapWindow), SDL 1.2 (SDL_GL_SwapBuffers) or GLX (glXSwapBuffers) appends
 * its CLOCK_MONOTONIC time in nanoseconds, as a native 64-bit integer, to the file named by
 * BENCH_SWAP_LOG, and the swap goes on to the real function. Nested calls (SDL calling GLX)
 * count once. Built by scripts/bench-frame-peer.sh. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static __thread int dentro;

static void anotar(void) {
    static int archivo = -2;
    if (archivo == -2) {
        const char* ruta = getenv("BENCH_SWAP_LOG");
        archivo = ruta ? open(ruta, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (archivo < 0) return;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    int64_t ns = (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
    if (write(archivo, &ns, sizeof ns) != (ssize_t)sizeof ns) return;
}

#define ENVOLVER(tipo, nombre, parametros, argumentos)                 \
    tipo nombre parametros {                                           \
        static tipo(*real) parametros;                                 \
        if (!real) real = (tipo(*) parametros)dlsym(RTLD_NEXT, #nombre); \
        if (!dentro) anotar();                                         \
        ++dentro;                                                      \
        if (real) real argumentos;                                     \
        --dentro;                                                      \
    }

ENVOLVER(void, SDL_GL_SwapWindow, (void* ventana), (ventana))
ENVOLVER(void, SDL_GL_SwapBuffers, (void), ())
ENVOLVER(void, glXSwapBuffers, (void* pantalla, unsigned long dibujable), (pantalla, dibujable))
