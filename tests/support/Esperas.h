// Bounded waits for tests of threads that hand work to each other: a condition polled until a
// deadline, a thread whose end is awaited with a deadline, and a thread repeating a step until
// it is stopped; and the bound of every wait on the real browser. A test that fails never hangs:
// it reports, releases the thread it started and joins it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace cuevora::test {

/// The longest any test here waits for another thread.
inline constexpr std::chrono::milliseconds plazoEspera{5000};

/// The longest a test waits on the real (headless) browser: for its start, a page's set-up, an
/// answer, a page's load or a page's change. A sanitized browser on a loaded machine can take
/// tens of seconds for any of these; only one that is stuck reaches this bound.
inline constexpr std::chrono::milliseconds plazoNavegador{std::chrono::minutes(2)};

/// Polls `condicion` every millisecond until it holds (true) or `plazo` passes (false).
inline bool esperarQue(const std::function<bool()>& condicion,
                       std::chrono::milliseconds plazo = plazoEspera) {
    const auto limite = std::chrono::steady_clock::now() + plazo;
    while (!condicion()) {
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A thread running one callable; `termina` tells whether it ended within a deadline. The
/// destructor runs `liberar` (when given) before joining, so that a thread left blocked by a
/// failed test is let go.
class HiloAcotado {
public:
    explicit HiloAcotado(std::function<void()> cuerpo, std::function<void()> liberar = {})
        : liberar_(std::move(liberar)), hilo_([this, c = std::move(cuerpo)] {
              c();
              terminado_.store(true);
          }) {}
    ~HiloAcotado() {
        if (!terminado_.load() && liberar_) liberar_();
        hilo_.join();
    }
    HiloAcotado(const HiloAcotado&) = delete;
    HiloAcotado& operator=(const HiloAcotado&) = delete;

    /// True when the callable has returned within `plazo`.
    bool termina(std::chrono::milliseconds plazo = plazoEspera) {
        return esperarQue([this] { return terminado_.load(); }, plazo);
    }
    /// True when the callable has returned.
    bool terminado() const { return terminado_.load(); }

private:
    std::function<void()> liberar_;
    std::atomic<bool> terminado_{false};
    std::thread hilo_;
};

/// A thread that runs `paso` again and again, `pausa` apart, until `detener` or the destructor
/// stops it after the step under way and joins it; a test that fails or throws leaves no
/// thread running.
class HiloRepetido {
public:
    HiloRepetido(std::function<void()> paso, std::chrono::milliseconds pausa)
        : hilo_([this, p = std::move(paso), pausa] {
              while (!parar_.load()) {
                  p();
                  std::this_thread::sleep_for(pausa);
              }
          }) {}
    ~HiloRepetido() { detener(); }
    HiloRepetido(const HiloRepetido&) = delete;
    HiloRepetido& operator=(const HiloRepetido&) = delete;

    /// Stops the loop after its current step and joins the thread.
    void detener() {
        parar_.store(true);
        if (hilo_.joinable()) hilo_.join();
    }

private:
    std::atomic<bool> parar_{false};
    std::thread hilo_;
};

}  // namespace cuevora::test
