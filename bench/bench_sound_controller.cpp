// A burst of 500 billiards events through the game sound controller on OpenAL Soft's null
// output, with the shipped sounds: ball hits alone and in groups, the break, cushions (the
// table's copies and a cushion's own sound), pockets, cloth bounces, cue strikes and 16 rolling
// balls. The rate limiters are reopened before every event, so every one of them sounds (the
// worst a frame can meet). Figures: time per event, and heap allocations on the playing thread
// per burst after the first (counted by this program's operator new). Goal: the whole burst
// within 2 ms (an eighth of a 60 fps frame), no allocation after warm-up.
//
// Run in the optimised tree: scripts/bench.sh BM_SoundEventBurst.
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/EventoTurno.h"
#include "foundation/RegistroSonidos.h"
#include "platform/Paths.h"
#include "sound/ControlSonido.h"
#include "sound/SoundSystem.h"
#include "support/TestSupport.h"

// Allocations are counted on the playing thread.
#include "ContadorAsignaciones.h"

using cuevora::bench::asignacionesDeEsteHilo;

namespace {

constexpr int BURST = 500;

void posicion(EventoTurno& e, std::size_t offset, float x, float y) {
    e.escribir<float>(offset, x);
    e.escribir<float>(offset + 4, y);
    e.escribir<float>(offset + 8, 0.03f);
}

// The burst: a mix of every kind the controller plays.
std::vector<EventoTurno> rafaga(std::uint32_t sonidoBanda, std::uint32_t sonidoTronera, std::uint32_t sonidoTapete) {
    std::vector<EventoTurno> eventos;
    eventos.reserve(BURST);
    for (int i = 0; eventos.size() < BURST; ++i) {
        const float x = 0.01f * static_cast<float>(i % 100);
        switch (i % 10) {
        case 0:
        case 1:
        case 2: {
            EventoTurno e(0, i);
            e.escribir<double>(EventoTurno::ChoqueBolas::energia, 0.2 + 0.01 * (i % 50));
            e.escribir<std::uint8_t>(EventoTurno::ChoqueBolas::marcaCluster, static_cast<std::uint8_t>(i % 12));
            posicion(e, EventoTurno::ChoqueBolas::puntoMedio, x, 0.2f);
            eventos.push_back(e);
            break;
        }
        case 3:
        case 4: {
            EventoTurno e(1, i);
            e.escribir<double>(EventoTurno::ChoqueBanda::energia, 0.05 + 0.001 * (i % 100));
            e.escribir<std::uint8_t>(EventoTurno::ChoqueBanda::esJaw, i % 7 == 0 ? 1 : 0);
            e.escribir<std::uint32_t>(EventoTurno::ChoqueBanda::sonido, i % 3 == 0 ? sonidoBanda : 0);
            posicion(e, EventoTurno::ChoqueBanda::posicion, x, 1.2f);
            eventos.push_back(e);
            break;
        }
        case 5: {
            EventoTurno e(i % 20 < 10 ? 2 : 4, i);
            if (e.tipo() == 2) {
                e.escribir<std::uint32_t>(EventoTurno::BolaEmbocada::sonido, sonidoTronera);
                posicion(e, EventoTurno::BolaEmbocada::posicion, 0.6f, 1.2f);
            } else {
                e.escribir<double>(EventoTurno::Bote::energia, 0.02);
                e.escribir<std::uint32_t>(EventoTurno::Bote::sonido, sonidoTapete);
                posicion(e, EventoTurno::Bote::posicion, x, -0.3f);
            }
            eventos.push_back(e);
            break;
        }
        case 6: {
            EventoTurno e(5, i);
            e.escribir<double>(EventoTurno::GolpeTaco::desvioX, 0.1 * (i % 5));
            e.escribir<double>(EventoTurno::GolpeTaco::desvioY, -0.2 + 0.1 * (i % 4));
            e.escribir<double>(EventoTurno::GolpeTaco::velocidad, 0.5 + 0.1 * (i % 30));
            e.escribir<std::uint8_t>(EventoTurno::GolpeTaco::familia, i % 2 == 0 ? 2 : 1);
            posicion(e, EventoTurno::GolpeTaco::posicion, 0.0f, -0.6f);
            eventos.push_back(e);
            break;
        }
        default: {
            EventoTurno e(33, i);
            e.escribir<std::int32_t>(EventoTurno::RodarBola::bola, i % 16);
            e.escribir<double>(EventoTurno::RodarBola::velocidad, 0.3 + 0.05 * (i % 20));
            posicion(e, EventoTurno::RodarBola::posicion, x, 0.5f);
            eventos.push_back(e);
            break;
        }
        }
    }
    return eventos;
}

void BM_SoundEventBurst(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    platform::setWorkFolder(cuevora::test::contentDir() / "bin");
    SoundSystem& engine = soundSystem();
    std::vector<float> volumenes(NUM_VOLUMENES_SONIDO, 1.0f);
    ControlSonido control(volumenes.data());
    for (int nivel : {1, 2, 4, 8}) control.setBallHitSounds("..\\data\\sound\\game\\cushion_h.wav", nivel == 1 ? 16 : 2, nivel);
    control.setRollingSounds("..\\data\\sound\\game\\cushion_l.wav", 16);
    std::shared_ptr<EventoSonido> banda, tronera, tapete;
    engine.loadSound(banda, "..\\data\\sound\\game\\cushion_hit_1.ogg", false, 0.15f);
    engine.loadSound(tronera, "..\\data\\sound\\game\\pocket_drop_1.ogg", false, 0.12f);
    engine.loadSound(tapete, "..\\data\\sound\\game\\cloth_bounce_1.ogg", false, 0.1f);
    const std::vector<EventoTurno> eventos = rafaga(handleSonido(banda), handleSonido(tronera), handleSonido(tapete));

    std::uint32_t t = 1000;
    const auto burst = [&] {
        for (const EventoTurno& e : eventos) {
            t += 10;
            reabrirLimitadores(control.limitadores, t);
            control.playEventSound(e, t);
        }
    };
    burst();  // warm-up: the factor maps and the registry's lookups are made once

    long long asignadas = 0;
    for (auto _ : state) {
        const long long antes = asignacionesDeEsteHilo();
        burst();
        asignadas += asignacionesDeEsteHilo() - antes;
    }
    state.counters["time_per_event"] = benchmark::Counter(static_cast<double>(state.iterations()) * BURST,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_burst"] = static_cast<double>(asignadas) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SoundEventBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
