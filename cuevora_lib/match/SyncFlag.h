// A flag for hand-overs between threads: a boolean under a mutex, with a condition variable on
// which threads wait until it is set. Every change of the flag runs a caller's callable under
// the same lock, so that a thread can change shared state and raise the flag in one step; a
// thread that sees the changed state and answers by raising the flag cannot be lost, because
// its raise waits for the lock. The flag does not count: raising a raised flag changes nothing,
// and it stays raised until `fijar`(false) or `ejecutarYEsperar` clears it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

class SyncFlag {
public:
    using Accion = std::function<void()>;

    /// A cleared flag with its own mutex.
    SyncFlag() = default;
    SyncFlag(const SyncFlag&) = delete;
    SyncFlag& operator=(const SyncFlag&) = delete;

    /// Under the lock runs `accion`, then stores `valor`; when `valor` is true wakes every
    /// waiter. An empty `accion` throws std::bad_function_call before anything changes.
    void fijar(bool valor, const Accion& accion);
    /// `fijar`(valor) with nothing to run.
    void fijar(bool valor);
    /// `fijar`(true, accion).
    void activar(const Accion& accion);
    /// `fijar`(true) with nothing to run.
    void activar();

    /// Blocks until the flag is raised; returns at once when it is raised already. The flag
    /// stays raised.
    void esperar();
    /// The flag, read under the lock.
    bool estaActivo();

    /// Under the lock: runs `antes`, clears the flag, waits until a later raise, runs
    /// `despues`. Returns only after a raise made after the call began, even when the flag was
    /// raised at the call. Both callables must be present (std::bad_function_call before
    /// anything changes). An exception of `antes` leaves the flag as it was; one of `despues`
    /// leaves it raised. Callables run under the lock and must not use this flag.
    void ejecutarYEsperar(const Accion& antes, const Accion& despues);

private:
    std::mutex cerrojo_;
    std::condition_variable condicion_;
    bool activo_ = false;
};
