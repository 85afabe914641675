#include "match/SyncFlag.h"

void SyncFlag::fijar(bool valor, const Accion& accion) {
    if (!accion) throw std::bad_function_call();
    std::lock_guard<std::mutex> guard(cerrojo_);
    accion();
    activo_ = valor;
    // Waking under the lock: a waiter that owns this flag cannot return and destroy it while
    // the wake-up still touches the condition variable.
    if (valor) condicion_.notify_all();
}

void SyncFlag::fijar(bool valor) {
    std::lock_guard<std::mutex> guard(cerrojo_);
    activo_ = valor;
    if (valor) condicion_.notify_all();
}

void SyncFlag::activar(const Accion& accion) { fijar(true, accion); }

void SyncFlag::activar() { fijar(true); }

void SyncFlag::esperar() {
    std::unique_lock<std::mutex> lock(cerrojo_);
    condicion_.wait(lock, [this] { return activo_; });
}

bool SyncFlag::estaActivo() {
    std::lock_guard<std::mutex> guard(cerrojo_);
    return activo_;
}

void SyncFlag::ejecutarYEsperar(const Accion& antes, const Accion& despues) {
    if (!antes || !despues) throw std::bad_function_call();
    std::unique_lock<std::mutex> lock(cerrojo_);
    antes();
    activo_ = false;
    condicion_.wait(lock, [this] { return activo_; });
    despues();
}
