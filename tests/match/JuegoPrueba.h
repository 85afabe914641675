// A match manager for the tests: the repository's "..\lang\misc" in English, and the two
// sessions replaced by doubles that count their runs, keep the launch record they were given
// and run what the test hands them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/LanguageFiles.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "support/Esperas.h"
#include "support/IdiomaActual.h"
#include "support/PartidaPrueba.h"
#include "support/TestSupport.h"

namespace cuevora::test {

class JuegoDoble : public JuegoBillar {
public:
    using JuegoBillar::JuegoBillar;

    std::atomic<int> sesionesOnline{0};
    std::atomic<int> sesionesReplay{0};
    /// The state the manager was in when the last session began.
    std::atomic<EstadoJuego> estadoAlEmpezar{-1};
    /// Run inside every session (after it is counted); may throw.
    std::function<void()> cuerpoSesion;

    std::optional<OnlineLaunchParams> ultimosParametros() {
        std::lock_guard<std::mutex> g(cerrojo_);
        return ultimos_;
    }

protected:
    void sesionReplay() override {
        estadoAlEmpezar.store(estado.load());
        ++sesionesReplay;
        if (cuerpoSesion) cuerpoSesion();
    }
    void bucleSesionOnline(std::optional<OnlineLaunchParams> parametros) override {
        estadoAlEmpezar.store(estado.load());
        {
            std::lock_guard<std::mutex> g(cerrojo_);
            ultimos_ = std::move(parametros);
        }
        ++sesionesOnline;
        if (cuerpoSesion) cuerpoSesion();
    }

private:
    std::mutex cerrojo_;
    std::optional<OnlineLaunchParams> ultimos_;
};

/// The work folder and language every manager test needs.
class EntornoJuego {
public:
    EntornoJuego() : carpeta_(contentDir() / "bin"), idioma_("en") {}

private:
    WorkFolderScope carpeta_;
    IdiomaActual idioma_;
};

/// The match of `juego`'s session, started with side `saque` to break and in play (state 5),
/// memory never refusing a replay shot; `replay` receives the replay it records into, if any.
inline std::shared_ptr<PartidaBillar> empezarPartida(JuegoBillar& juego, std::shared_ptr<Replay>& replay,
                                                     std::int32_t saque = 0) {
    auto p = juego.crearPartidaBillar(replay);
    p->setPruebaMemoria([] { return true; });
    p->comenzar(saque, 0);
    juego.partida = p;
    juego.estado = estadoJuego::JUGANDO;
    return p;
}

// The view: reads the manager's frame about every 2 ms, skips the showing of each shot and
// wakes the match whenever it waits for the view.
class VistaJuego {
public:
    VistaJuego(JuegoBillar& juego, PartidaBillar& p)
        : hilo_(
              [&juego, &p, saltado = false]() mutable {
                  SimData datos;
                  try {
                      juego.obtenerSimData(datos);
                  } catch (const std::exception&) {
                  }
                  saltarMuestraTiro(p, saltado);
                  if (!p.senalVista.estaActivo()) juego.despertarPartida();
              },
              std::chrono::milliseconds(2)) {}

private:
    HiloRepetido hilo_;
};

}  // namespace cuevora::test
