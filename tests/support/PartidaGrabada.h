// A pool match of real shots played through the shot simulator on shipped content, each shot
// recorded into a replay shot as the match engine records it: a break from the rack, then
// every shot at the nearest ball in play (the cue ball back on the head spot when it drops, a
// new rack when the table is empty). The display side of each shot is a thread that reads the
// simulator with a fast clock, so that a shot takes a small part of its real duration.
// Header only: the programs that use it link the match library.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <time.h>
#include <vector>

#include "foundation/RandomGeneratorPhysics.h"
#include "foundation/RandomGeneratorUInt.h"
#include "match/ReplayTiro.h"
#include "physics/DatosApunteTiro.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/ResultadoGolpe.h"
#include "physics/RunGate.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "platform/Clock.h"
#include "support/Esperas.h"

namespace cuevora::test {

class PartidaGrabada {
public:
    /// A match on `mesa` (its cloth and physics loaded) with a copy of `juego`, racked, and a
    /// cue of `porra` and `flecha`; frames recorded every `intervalo` ms.
    PartidaGrabada(Mesa& mesa, const RackBolas& juego, Porra* porra, Flecha* flecha, std::uint32_t intervalo = 10)
        : mesa_(mesa), bolas_(juego), taco_(porra, flecha, 0.74, 0.003f), intervalo_(intervalo) {
        sim_ = std::make_unique<SimuladorFisicoBillar>(SimConfig{}, mesa_, bolas_, nullptr, generador_);
        racks_.reseed(11);
        rack();
    }

    /// Plays the next shot and returns its recording.
    std::shared_ptr<ReplayTiro> jugar() {
        if (bolasEnJuego() == 0) rack();
        Bola& blanca = bolas_.balls[0];
        if (!blanca.estaEnJuego()) {
            blanca.pocketed = blanca.offTable = blanca.falling = false;
            blanca.position = libre({0.0, -mesa_.largo() / 4.0, 0.0});
        }
        const bool saque = primero_;
        primero_ = false;
        const Bola* objetivo = nullptr;
        for (const Bola& b : bolas_.balls)
            if (&b != &blanca && b.estaEnJuego() &&
                (!objetivo || distancia(b, blanca) < distancia(*objetivo, blanca)))
                objetivo = &b;
        const double grados = std::atan2(objetivo->position.y - blanca.position.y,
                                         objetivo->position.x - blanca.position.x) * 180.0 / M_PI;
        ++numero_;
        const double velocidad = saque ? 7.0 : 1.2 + 0.35 * (numero_ % 7);
        apuntar(velocidad, grados < 0 ? grados + 360.0 : grados, (numero_ % 5) * 0.2 - 0.4);

        ReplayTiro::DatosGrabacion d;
        d.numBolas = static_cast<std::uint32_t>(bolas_.balls.size());
        d.competidorTirador = numero_ % 2;
        d.miembroTirador = 0;
        d.indiceBolaBlanca = static_cast<std::int16_t>(blanca.number);
        d.golpe = golpe_;
        d.apunte = apunte_;
        d.posicionInicial = taco_.strokePosition;
        d.intervaloFrames = intervalo_;
        auto tiro = std::make_shared<ReplayTiro>(d);
        disparar(tiro.get());
        return tiro;
    }

    RackBolas& bolas() { return bolas_; }
    /// Processor time of the match thread over every shot so far (the simulation and the
    /// recording; the display thread aside). A match played with `grabar` false gives the
    /// simulation's part alone.
    std::chrono::nanoseconds tiempoProcesador() const { return tiempoProcesador_; }
    /// Heap allocations inside the recorder's calls so far, when `contador` was given.
    std::int64_t asignacionesGrabacion() const { return asignaciones_; }
    /// The number of heap allocations of the calling thread so far (a program that counts
    /// them installs it); read around every recorder call.
    std::int64_t (*contador)() = nullptr;
    /// Whether the shots are recorded; without, the returned shots stay empty.
    bool grabar = true;

private:
    static double distancia(const Bola& a, const Bola& b) { return a.position.difference(b.position).length(); }

    int bolasEnJuego() const {
        int n = 0;
        for (std::size_t i = 1; i < bolas_.balls.size(); ++i) n += bolas_.balls[i].estaEnJuego();
        return n;
    }

    void rack() {
        for (Bola& b : bolas_.balls) {
            b.present = true;
            b.pocketed = b.offTable = b.falling = false;
            b.velocity = b.spin = Vector3d();
        }
        bolas_.colocarEnPlantilla({{8, 5}}, mesa_.largo(), racks_);
        Bola& blanca = bolas_.balls[0];
        blanca.pocketed = false;
        blanca.position = {0.0, -mesa_.largo() / 4.0, 0.0};
        primero_ = true;
    }

    // `deseado`, or the nearest free place along the long axis.
    Vector3d libre(Vector3d deseado) const {
        const double r = bolas_.balls[0].radius;
        for (int intento = 0; intento < 100; ++intento) {
            bool ocupado = false;
            for (std::size_t i = 1; i < bolas_.balls.size(); ++i)
                if (bolas_.balls[i].estaEnJuego() && bolas_.balls[i].position.difference(deseado).length() < 2.05 * r)
                    ocupado = true;
            if (!ocupado) break;
            deseado.y += 2.1 * r;
        }
        return deseado;
    }

    // The strike of the cue ball at `velocidad` m/s towards `grados`, with `giro` times the
    // rolling spin.
    void apuntar(double velocidad, double grados, double giro) {
        const Bola& blanca = bolas_.balls[0];
        const double a = grados * M_PI / 180.0;
        const Vector3d dir(std::cos(a), std::sin(a), 0.0);
        golpe_ = ResultadoGolpe{};
        golpe_.velocidad = dir * velocidad;
        golpe_.velocidadAngular = Vector3d(-dir.y, dir.x, 0.0) * (giro * velocidad / blanca.radius);
        apunte_ = DatosApunteTiro{};
        apunte_.velocidad = velocidad;
        apunte_.puntoApunte[0] = blanca.position.x;
        apunte_.puntoApunte[1] = blanca.position.y;
        apunte_.puntoApunte[2] = blanca.radius;
        apunte_.direccion = grados;
        apunte_.elevacion = 2.0;
        taco_.strokeVelocity = velocidad;
    }

    // Processor time of the calling thread: time spent waiting or preempted by other programs
    // does not count.
    static std::chrono::nanoseconds tiempoHilo() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }

    // Forwards every sample to the shot's recording (or to nothing), counting the allocations
    // the recording makes.
    struct GrabadorContado : GrabadorTiro {
        GrabadorTiro& dentro;
        PartidaGrabada& partida;
        GrabadorContado(GrabadorTiro& d, PartidaGrabada& p) : dentro(d), partida(p) {}
        void registrarFrame(const RackBolas& b, const Taco& t, const std::vector<EventoTurno>& e,
                            std::int32_t tiempo) override {
            if (!partida.grabar) return;
            const std::int64_t antes = partida.contador ? partida.contador() : 0;
            dentro.registrarFrame(b, t, e, tiempo);
            if (partida.contador) partida.asignaciones_ += partida.contador() - antes;
        }
    };

    void disparar(GrabadorTiro* tiro) {
        GrabadorContado contado(*tiro, *this);
        GrabadorTiro* grabador = &contado;
        auto puerta = std::make_shared<RunGate>();
        puerta->puedeSeguir = [] { return true; };
        puerta->esperar = [] { return true; };
        const std::int64_t origen = platform::programClockMs();
        HiloRepetido lector(
            [this, origen, eventos = std::vector<EventoTurno>{}]() mutable {
                const RackBolas* b = nullptr;
                std::shared_ptr<Taco> t;
                const auto ahora = static_cast<double>(origen + (platform::programClockMs() - origen) * 1001);
                sim_->leerEstado(static_cast<std::uint32_t>(std::min(ahora, 4.0e9)), b, t, eventos);
                vaciarEventosBillar(eventos);
            },
            std::chrono::milliseconds(1));
        std::mutex partida;
        const std::chrono::nanoseconds inicio = tiempoHilo();
        sim_->disparar(golpe_, apunte_, taco_, static_cast<std::int32_t>(numero_), partida, grabador, puerta);
        tiempoProcesador_ += tiempoHilo() - inicio;
    }

    Mesa& mesa_;
    RackBolas bolas_;
    Taco taco_;
    std::uint32_t intervalo_;
    std::shared_ptr<utiles_random::RandomGeneratorPhysics> generador_ =
        std::make_shared<utiles_random::RandomGeneratorPhysics>();
    std::unique_ptr<SimuladorFisicoBillar> sim_;
    utiles_random::RandomGeneratorUInt racks_;
    ResultadoGolpe golpe_;
    DatosApunteTiro apunte_;
    std::uint32_t numero_ = 0;
    bool primero_ = true;
    std::chrono::nanoseconds tiempoProcesador_{0};
    std::int64_t asignaciones_ = 0;
};

}  // namespace cuevora::test
