// What the sound controller's tests share: a fade-thread clock that the test steps pass by pass,
// the billiards events they build, and a scratch installation whose menu music they choose.
#pragma once

#include "sound/ControlSonido.h"
#include "sound/EventoSonido.h"

#include "foundation/EventoTurno.h"
#include "support/TestSupport.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace cuevora::test {

/// The fade thread's clock, moved by the test: each `paso` sets the time and lets the thread make
/// exactly one pass, and returns when it has made it (false after 5 s without one).
class RelojPasos : public RelojSonido {
public:
    explicit RelojPasos(std::uint32_t inicio = 10000) : ahora_(inicio) {}

    std::uint32_t ahora() override {
        std::lock_guard<std::mutex> lock(cerrojo_);
        return ahora_;
    }
    void dormir(std::uint32_t ms) override {
        std::unique_lock<std::mutex> lock(cerrojo_);
        pausas_.push_back(ms);
        ++hechos_;
        senal_.notify_all();
        senal_.wait(lock, [this] { return permitidos_ > 0 || despierto_; });
        if (permitidos_ > 0) --permitidos_;
    }
    void despertar() override {
        std::lock_guard<std::mutex> lock(cerrojo_);
        despierto_ = true;
        senal_.notify_all();
    }

    /// Waits for the pass the thread makes when it starts.
    bool primerPaso() { return esperarPasos(1); }
    /// Sets the clock to `t` and lets the thread make one more pass.
    bool paso(std::uint32_t t) {
        std::size_t objetivo = 0;
        {
            std::lock_guard<std::mutex> lock(cerrojo_);
            ahora_ = t;
            ++permitidos_;
            objetivo = hechos_ + 1;
        }
        senal_.notify_all();
        return esperarPasos(objetivo);
    }
    /// The pauses the thread asked for, in order.
    std::vector<std::uint32_t> pausas() {
        std::lock_guard<std::mutex> lock(cerrojo_);
        return pausas_;
    }

private:
    bool esperarPasos(std::size_t n) {
        std::unique_lock<std::mutex> lock(cerrojo_);
        return senal_.wait_for(lock, std::chrono::seconds(5), [&] { return hechos_ >= n; });
    }

    std::mutex cerrojo_;
    std::condition_variable senal_;
    std::uint32_t ahora_;
    std::size_t hechos_ = 0;
    std::size_t permitidos_ = 0;
    bool despierto_ = false;
    std::vector<std::uint32_t> pausas_;
};

/// Nine volumes, all 1.
inline std::array<float, NUM_VOLUMENES_SONIDO> volumenesPlenos() {
    std::array<float, NUM_VOLUMENES_SONIDO> v;
    v.fill(1.0f);
    return v;
}

/// An event of `tipo` at time `tiempo` with a pitch factor of 1.
inline EventoTurno evento(std::int32_t tipo, std::int32_t tiempo = 0) { return EventoTurno(tipo, tiempo); }

inline void escribirPosicion(EventoTurno& e, std::size_t offset, const std::array<float, 3>& p) {
    for (std::size_t i = 0; i < 3; ++i) e.escribir<float>(offset + 4 * i, p[i]);
}

/// The last play gain the engine gave `sonido` ("reprEvento"); -1 when it never played.
inline float ultimaGanancia(const EventoSonido& sonido) { return sonido.gainFactor("reprEvento", -1.0f); }

/// A scratch installation: "bin" is the work folder; the game sounds and the notification are
/// the shipped ones (linked), the menu folder and the loading music are the test's.
class InstalacionPrueba {
public:
    InstalacionPrueba() {
        namespace fs = std::filesystem;
        const fs::path datos = sourceDir() / "data" / "sound";
        fs::create_directories(raiz_.path() / "bin");
        fs::create_directories(menu());
        fs::create_directory_symlink(datos / "game", sonido() / "game");
        fs::create_symlink(datos / "ui" / "notify_player_enter.wav", sonido() / "ui" / "notify_player_enter.wav");
        fs::create_symlink(datos / "ui" / "music" / "load1.ogs", sonido() / "ui" / "music" / "load1.ogs");
    }
    std::filesystem::path bin() const { return raiz_.path() / "bin"; }
    std::filesystem::path sonido() const { return raiz_.path() / "data" / "sound"; }
    std::filesystem::path menu() const { return sonido() / "ui" / "music" / "menu"; }

private:
    TempDir raiz_;
};

}  // namespace cuevora::test
