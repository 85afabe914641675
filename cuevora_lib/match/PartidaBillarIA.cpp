// The computer player's turn: the opponent thinks of a shot on the match's balls, its aim goes
// onto its cue, the strike is computed, a generated stroke is shown and the shot is executed
// and recorded like any other. In the interactive mode of a rule set the planned shot is shown
// and planned again on request until the user forces it. An interruption of the thinking never
// ends the match: the opponent plans again (or the turn ends when the match was ended).

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "match/CurvaGolpe.h"
#include "match/MatchTimeout.h"
#include "match/PartidaBillar.h"
#include "match/Replay.h"
#include "match/ReplayTiro.h"
#include "physics/DatosApunteTiro.h"
#include "physics/GolpeTaco.h"
#include "physics/Mesa.h"
#include "physics/RunGate.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "players/Jugador.h"
#include "rules/ReglasBillar.h"
#include "rules/ShotThinkingInterrupted.h"

namespace {

using namespace std::chrono_literals;

// How long the computer's chosen aim is shown before its stroke, ms.
constexpr auto kPausaAntesDelGolpe = 200ms;

}  // namespace

std::shared_ptr<const DatosApunteTiro> PartidaBillar::getTiroIA() const {
    std::lock_guard<std::mutex> guard(cerrojoTiroIA);
    return tiroIA;
}

void PartidaBillar::recalcularTiroIA() {
    std::lock_guard<std::recursive_mutex> guard(cerrojoJugador);
    recalcular.exchange(1);
    if (jugadorActual) jugadorActual->interrumpir();
    senalApunte.activar();
}

void PartidaBillar::pensarJugadorIA(Jugador& jugador, DatosApunteTiro& apunte, std::int32_t inicio) {
    RackBolas copia;
    {
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        copia = *bolas;
    }
    // One plan; an interruption (a recalculation request, or the match being ended) plans
    // again unless the match has ended, in which case the turn takes no shot.
    const auto planear = [&] {
        for (;;) {
            try {
                jugador.pensar(apunte, copia, *mesa, inicio);
                return;
            } catch (const ShotThinkingInterrupted&) {
                if (detenida.load()) throw;
            }
        }
    };

    // 1. Plain mode: one plan.
    if (!reglas->flagReglasA()) {
        planear();
        return;
    }

    // 2. Interactive mode: plan, show, and plan again on request until the shot is forced.
    bool planeado = false;
    while (!tiroForzado.load() || !planeado || recalcular.load()) {
        if (detenida.load()) throw ShotThinkingInterrupted();
        senalApunte.fijar(false);
        {
            std::lock_guard<std::mutex> guard(cerrojoTiroIA);
            tiroIA.reset();
        }
        emit(billiardsGame::eventsSystem::Event::EVENTO_PLANIFICACION_INICIADA);
        recalcular.exchange(0);
        planear();
        planeado = true;
        if (const std::shared_ptr<Taco> taco = jugador.getTacoActual()) {
            std::lock_guard<std::mutex> turno(cerrojoTurno);
            taco->aplicarApunte(apunte, *mesa, copia);
            taco->leerApunte(apunte);
        }
        {
            std::lock_guard<std::mutex> guard(cerrojoTiroIA);
            tiroIA = std::make_shared<const DatosApunteTiro>(apunte);
        }
        emit(billiardsGame::eventsSystem::Event::EVENTO_PLANIFICACION_HECHA);
        senalApunte.esperar();
    }
}

void PartidaBillar::turnoJugadorIA() {
    // 1-4.
    tiempoAgotado.exchange(0);
    {
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        comenzarTurno();
        iniciarRelojTurno();
    }
    senalVista.ejecutarYEsperar([] {}, [] {});
    {
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        faseTurno.store(faseTurno::APUNTANDO);
    }

    // 5-6.
    nominarAutomatico();
    Jugador* jugador = getJugadorActual();
    const std::shared_ptr<Taco> taco = jugador ? jugador->getTacoActual() : nullptr;
    if (!taco) {
        esperarVigilanciaReloj();
        throw std::runtime_error("The computer player has no cue");
    }
    colocarTacoEnBola();

    // 7. The plan; a match ended meanwhile ends the turn without a shot.
    DatosApunteTiro apunte{};
    try {
        pensarJugadorIA(*jugador, apunte, inicioTurno.load());
    } catch (const ShotThinkingInterrupted&) {
        esperarVigilanciaReloj();
        if (detenida.load()) {
            std::lock_guard<std::mutex> turno(cerrojoTurno);
            faseTurno.store(faseTurno::TIRO_EN_CURSO);
            return;
        }
        throw;
    } catch (...) {
        esperarVigilanciaReloj();
        throw;
    }
    // A match ended while the opponent thought takes no shot.
    if (detenida.load()) {
        esperarVigilanciaReloj();
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        faseTurno.store(faseTurno::TIRO_EN_CURSO);
        return;
    }
    // A plan with numbers that are not finite is a fault of the opponent: never a shot.
    if (!apunte.esFinito()) {
        esperarVigilanciaReloj();
        throw std::runtime_error("The computer player's aim is not a number");
    }
    std::this_thread::sleep_for(kPausaAntesDelGolpe);

    // 9-10. The aim on the cue and the strike.
    ResultadoGolpe golpe{};
    double posicion;
    {
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        taco->strokePosition = taco->maxPullBack;
        posicion = taco->strokePosition;
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        taco->aplicarApunte(apunte, *mesa, *bolas);
        const std::uint32_t i = bolas->cueBallIndex;
        if (i >= bolas->balls.size()) throw std::runtime_error("The ball set has no cue ball");
        calcularGolpeTaco(bolas->balls[i], *taco, golpe, jugador->getOpcionesGolpe());
    }

    // 11.
    {
        std::lock_guard<std::mutex> guard(cerrojoReloj);
        if (MatchTimeout* reloj = relojActual.load()) reloj->detener();
    }
    tiempoAgotado.exchange(0);

    // 12-13.
    animarGolpe(*taco, apunte.velocidad);
    {
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        simulador->setTaco(*taco);
        faseTurno.store(faseTurno::TIRO_EN_CURSO);
        // 14.
        taco->strokePosition = posicion;
        if (taco->maxPullBack > posicion) taco->strokeStarted = false;
    }

    // 15-16.
    copiarBolas(true);
    {
        std::lock_guard<std::mutex> turno(cerrojoTurno);
        taco->aplicarApunte(apunte, *mesa, bolasTiro);
        taco->leerApunte(apunte);
    }

    // 17. The replay shot, memory permitting.
    std::shared_ptr<ReplayTiro> tiro;
    {
        std::lock_guard<std::mutex> guard(cerrojoReplay);
        Vector3d punto(0.0, 0.0, 0.0);
        const bool saque = reglas->saqueConPlantilla(punto, radioBolaUno(), mesa->ancho());
        const CurvaGolpe sinCurva;
        runUntilDone(
            *envoltorioMemoria, [&] { return crearTiroReplay(golpe, apunte, *taco, sinCurva, saque, punto, tiro); }, 0);
    }

    // 18-19.
    {
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        bolasTiro = *bolas;
    }
    // A computer shot runs without the memory gate: its gate always lets the next step run.
    auto libre = std::make_shared<RunGate>();
    libre->puedeSeguir = [] { return true; };
    libre->esperar = [] { return true; };
    simulador->disparar(golpe, apunte, *taco, inicioTurno.load(), *cerrojoBolas, tiro.get(), libre);

    // 20-21.
    {
        std::lock_guard<std::mutex> guard(cerrojoReplay);
        if (replay && tiro)
            runUntilDone(
                *envoltorioMemoria,
                [&] {
                    replay->agregarTiro(tiro);
                    return true;
                },
                0);
    }
    {
        std::lock_guard<std::mutex> guard(*cerrojoBolas);
        *bolas = bolasTiro;
    }

    // 22.
    esperarVigilanciaReloj();
    tiempoAgotado.exchange(0);
}
