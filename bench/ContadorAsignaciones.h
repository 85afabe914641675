// Heap allocations counted by a benchmark program's own operator new: on the calling thread and
// in the whole process. Include it in exactly one source of a program (it defines the replaced
// operators, which pair malloc with free themselves).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace cuevora::bench {

inline thread_local std::int64_t asignacionesHilo = 0;
inline std::atomic<std::int64_t> asignacionesProceso{0};

/// Allocations made so far by the calling thread.
inline std::int64_t asignacionesDeEsteHilo() { return asignacionesHilo; }
/// Allocations made so far by every thread.
inline std::int64_t asignacionesTotales() { return asignacionesProceso.load(std::memory_order_relaxed); }

}  // namespace cuevora::bench

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++cuevora::bench::asignacionesHilo;
    cuevora::bench::asignacionesProceso.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
