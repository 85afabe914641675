// Heap allocations counted by a benchmark program's own operator new: on the calling thread and
// in the whole process, and the bytes the process holds through it, with their peak. Include it
// in exactly one source of a program (it defines the replaced operators, which pair malloc with
// free themselves).
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace cuevora::bench {

inline thread_local std::int64_t asignacionesHilo = 0;
inline std::atomic<std::int64_t> asignacionesProceso{0};
inline std::atomic<std::int64_t> bytesVivosProceso{0};
inline std::atomic<std::int64_t> picoBytesProceso{0};

/// Allocations made so far by the calling thread.
inline std::int64_t asignacionesDeEsteHilo() { return asignacionesHilo; }
/// Allocations made so far by every thread.
inline std::int64_t asignacionesTotales() { return asignacionesProceso.load(std::memory_order_relaxed); }
/// Bytes held now through operator new, by every thread (as malloc sized the blocks).
inline std::int64_t bytesVivos() { return bytesVivosProceso.load(std::memory_order_relaxed); }
/// The most bytes held at once since the last reiniciarPicoBytes().
inline std::int64_t picoBytes() { return picoBytesProceso.load(std::memory_order_relaxed); }
/// Starts a new peak from the bytes held now.
inline void reiniciarPicoBytes() { picoBytesProceso.store(bytesVivos(), std::memory_order_relaxed); }

inline void anotarReserva(void* p) {
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(p));
    const std::int64_t vivos = bytesVivosProceso.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t pico = picoBytesProceso.load(std::memory_order_relaxed);
    while (vivos > pico && !picoBytesProceso.compare_exchange_weak(pico, vivos, std::memory_order_relaxed)) {
    }
}
inline void anotarLiberacion(void* p) {
    bytesVivosProceso.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}

}  // namespace cuevora::bench

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The nothrow forms too: a library that takes memory through them and gives it back through the
// plain delete must reach the same malloc.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++cuevora::bench::asignacionesHilo;
    cuevora::bench::asignacionesProceso.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p) cuevora::bench::anotarReserva(p);
    return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& nothrow) noexcept { return operator new(n, nothrow); }
void* operator new(std::size_t n) {
    if (void* p = operator new(n, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (p) cuevora::bench::anotarLiberacion(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
