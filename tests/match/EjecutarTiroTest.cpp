// Shots through the match on real content, seen by a view that reads the match's frame: the
// events each shot raises reach the shot's list once and the rules judge them, the pocket
// counters count them, replay shots are recorded while memory allows, and the frame of the
// match and the manager's reads answer by state.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "foundation/EscuchaEventosBillar.h"
#include "foundation/EventoTurno.h"
#include "match/CurvaGolpe.h"
#include "match/JuegoBillar.h"
#include "match/MatchTimeout.h"
#include "match/PartidaBillar.h"
#include "match/Replay.h"
#include "match/ReplayTiro.h"
#include "players/ResultadoPartido.h"
#include "foundation/RandomGeneratorPhysics.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "rules/ReglasEstadoData.h"
#include "support/Esperas.h"
#include "JuegoPrueba.h"
#include "support/PartidaPrueba.h"

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

// The eight-ball rules, noting the events they judge, the template-break answer they give and
// the moment they are asked, and failing on request.
class ReglasObservadas : public Reglas8BallPrueba {
public:
    std::vector<std::vector<EventoTurno>> juzgados;
    std::function<void()> alPreguntarPlantilla = [] {};
    bool plantilla = false;
    bool fallarAlDisparar = false;
    bool fallarNominada = false;

    void procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& alGolpe,
                      const RackBolas& antes) override {
        juzgados.push_back(eventos);
        Reglas8BallPrueba::procesarTiro(eventos, bolas, alGolpe, antes);
    }
    bool saqueConPlantilla(Vector3d& punto, double radio, double largo) override {
        alPreguntarPlantilla();
        if (!plantilla) return Reglas8BallPrueba::saqueConPlantilla(punto, radio, largo);
        punto = Vector3d(0.1, 0.2, 0.0);
        return true;
    }
    void alEjecutarTiro() override {
        if (fallarAlDisparar) throw std::runtime_error("cue broke");
    }
    std::int32_t getBolaNominada() override {
        if (fallarNominada) throw std::runtime_error("no call");
        return Reglas8BallPrueba::getBolaNominada();
    }
};

// A view: reads the match's frame about 60 times a second until stopped. Unless told otherwise
// it skips the showing of each shot (the time scale that shows the rest at once), so that a
// test need not wait for the balls to roll in real time; every event still comes through the
// frame. (A shot recorded into a replay is shown in real time: the simulator's recorder reads
// the step's events while the time-scale mark is added to them.)
class VistaFrames {
public:
    explicit VistaFrames(PartidaBillar& p, bool saltar = true)
        : hilo_(
              [&p, saltar, saltado = false]() mutable {
                  SimData datos;
                  p.leerDatosVista(datos);
                  if (saltar) saltarMuestraTiro(p, saltado);
              },
              16ms) {}

private:
    HiloRepetido hilo_;
};

class EjecutarTiroTest : public ::testing::Test {
protected:
    // Built here, not in the constructor, so that a fixture's own configuracion() is the one used.
    void SetUp() override {
        partida = std::make_unique<PartidaBillar>(configuracion());
        partida->setPruebaMemoria([] { return true; });
    }
    virtual PartidaBillar::Configuracion configuracion() { return mesa.configuracion(); }

    // Aims the cue at `grados` with `velocidad` from the cue ball and plays the shot.
    void tirar(double velocidad, double grados, std::int32_t semilla = 7) {
        const TiroApuntado tiro = apuntarTiro(*partida, taco, velocidad, grados);
        ultimoGolpe = tiro.golpe;
        ultimoApunte = tiro.apunte;
        tacoAlGolpe = std::make_unique<Taco>(taco);
        partida->ejecutarTiro(tiro.golpe, tiro.apunte, taco, semilla, CurvaGolpe{});
    }
    ResultadoGolpe ultimoGolpe;
    DatosApunteTiro ultimoApunte;
    std::unique_ptr<Taco> tacoAlGolpe;
    // The shot as the rules judge it after the turn.
    void juzgar() {
        std::lock_guard<std::mutex> g(mesa.cerrojoBolas);
        std::lock_guard<std::mutex> e(partida->cerrojoEventosTiro);
        mesa.reglas.procesarTiro(partida->eventosTiro, mesa.bolas, partida->bolasAntesTiro, partida->bolasDespuesTiro);
    }
    std::vector<EventoTurno> eventosTiro() {
        std::lock_guard<std::mutex> e(partida->cerrojoEventosTiro);
        return partida->eventosTiro;
    }

    MesaDePartida<ReglasObservadas> mesa;
    Taco taco{&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f};
    std::unique_ptr<PartidaBillar> partida;
};

TEST_F(EjecutarTiroTest, EveryEventOfARealBreakReachesTheShotOnceAndIsJudged) {
    partida->comenzar(0, 0);
    {
        VistaFrames vista(*partida);
        tirar(8.0, 91.0);  // the break, up the table into the rack
    }
    const std::vector<EventoTurno> eventos = eventosTiro();
    ASSERT_FALSE(eventos.empty());
    // The strike opens the shot (after the time-scale mark) and the cue's own record comes
    // once, with its block.
    ASSERT_GE(eventos.size(), 2u);
    EXPECT_EQ(eventos[0].tipo(), EV_ESCALA_TIEMPO);
    EXPECT_EQ(eventos[1].tipo(), EV_GOLPE_TACO);
    int datosTaco = 0, embocadas = 0;
    for (const EventoTurno& e : eventos) {
        if (e.tipo() == EV_DATOS_TACO) {
            ++datosTaco;
            ASSERT_NE(e.datosTaco(), nullptr);
            EXPECT_EQ(e.datosTaco()->semilla, 7);
        }
        embocadas += e.tipo() == EV_BOLA_EMBOCADA;
    }
    EXPECT_EQ(datosTaco, 1);
    EXPECT_GT(embocadas, 0);
    // Each pocket counter counted its pocketed balls.
    const std::vector<std::int32_t>& contadores = contenidoPool().mesa.bolasEnTronera;
    EXPECT_EQ(std::accumulate(contadores.begin(), contadores.end(), 0), embocadas);

    // Every contact the simulator raised is in the shot exactly once: the same shot predicted
    // from the same balls, cue and seed raises the same contacts, in the same order.
    RackBolas copia = partida->bolasAntesTiro;
    SimuladorFisicoBillar prediccion(SimConfig{}, contenidoPool().mesa, copia, nullptr,
                                     std::make_shared<utiles_random::RandomGeneratorPhysics>());
    std::vector<EventoTurno> predichos;
    prediccion.predecir(ultimoGolpe, ultimoApunte, *tacoAlGolpe, 7, &predichos);
    const auto fisica = [](const std::vector<EventoTurno>& lista) {
        std::vector<std::array<std::int32_t, 3>> f;
        for (const EventoTurno& e : lista)
            if (e.tipo() == EV_CHOQUE_BOLAS || e.tipo() == EV_CHOQUE_BANDA || e.tipo() == EV_BOLA_EMBOCADA ||
                e.tipo() == EV_FIN_CHOQUE_BOLAS)
                f.push_back({e.tipo(), e.leer<std::int32_t>(16), e.leer<std::int32_t>(20)});
        return f;
    };
    const auto jugados = fisica(eventos);
    EXPECT_GT(jugados.size(), 20u);
    EXPECT_EQ(jugados, fisica(predichos));
    // The rules judge exactly these events.
    juzgar();
    ASSERT_EQ(mesa.reglas.juzgados.size(), 1u);
    ASSERT_EQ(mesa.reglas.juzgados[0].size(), eventos.size());
    for (std::size_t i = 0; i < eventos.size(); ++i) EXPECT_EQ(mesa.reglas.juzgados[0][i].bytesEnvio(), eventos[i].bytesEnvio());
}

// The shot's events reach the rules through the view's reads of the running shot, and a read
// copies the frame's balls into the shared balls. A read that took the shot's last events as the
// shot ended must have handed them over, and be done with the balls, before the shot returns to
// have its final balls taken and judged: otherwise what is judged depends on the view's timing.
// Here the view reads once every step has run and, inside its read (after taking the events),
// first waits for the ball lock until the simulator has closed the shot's frames, then for the
// shot's event lock, held a while: the shot must not return meanwhile.
TEST_F(EjecutarTiroTest, AViewsReadThatStraddlesAShotsEndEndsBeforeTheShotReturns) {
    partida->comenzar(0, 0);
    SimuladorFisicoBillar& sim = partida->getSimulador();
    const auto esperar = [](const std::function<bool()>& hecho, std::chrono::milliseconds limite) {
        const auto fin = std::chrono::steady_clock::now() + limite;
        while (!hecho() && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(1ms);
        return hecho();
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        {
            std::lock_guard<std::mutex> e(partida->cerrojoEventosTiro);
            partida->eventosTiro.clear();
        }
        std::atomic<bool> leer{false}, parar{false}, volvio{false};
        std::size_t alVolver = 0;
        std::thread tiro([&] {
            tirar(0.3, 90.0 + 180.0 * i);
            volvio.store(true);
            alVolver = eventosTiro().size();
            std::lock_guard<std::mutex> g(mesa.cerrojoBolas);
            mesa.bolas = partida->bolasTiro;
        });
        std::thread vista([&] {
            while (!leer.load() && !parar.load()) std::this_thread::sleep_for(1ms);
            SimData datos;
            while (!parar.load()) partida->leerDatosVista(datos);
        });
        // The shot shown at once (no frames after the first), then every step run.
        EXPECT_TRUE(esperar([&] { return sim.getAnillo().estaActivo(); }, 20s));
        sim.setEscalaTiempo(10000.0);
        std::int32_t antes = -1;
        esperar(
            [&] {
                const std::int32_t t = sim.getTiempoActual();
                const bool quieto = t == antes;
                antes = t;
                return quieto && t != 0;
            },
            60s);
        bool volvioConLecturaAbierta = false;
        {
            std::unique_lock<std::mutex> bolasRetenidas(mesa.cerrojoBolas);
            leer.store(true);
            // The view takes every event and waits for the ball lock inside its read; the shot
            // finds nothing left to show and closes its frames.
            esperar([&] { return !sim.getAnillo().estaActivo(); }, 20s);
            std::lock_guard<std::mutex> eventosRetenidos(partida->cerrojoEventosTiro);
            bolasRetenidas.unlock();
            volvioConLecturaAbierta = esperar([&] { return volvio.load(); }, 1500ms);
        }
        tiro.join();
        parar.store(true);
        vista.join();
        EXPECT_FALSE(volvioConLecturaAbierta);
        const std::vector<EventoTurno> eventos = eventosTiro();
        EXPECT_EQ(alVolver, eventos.size());
        EXPECT_TRUE(std::any_of(eventos.begin(), eventos.end(),
                                [](const EventoTurno& e) { return e.tipo() == EV_GOLPE_TACO; }));
        // Reads after the shot change nothing.
        SimData datos;
        partida->leerDatosVista(datos);
        std::lock_guard<std::mutex> g(mesa.cerrojoBolas);
        for (std::size_t b = 0; b < mesa.bolas.balls.size(); ++b)
            EXPECT_TRUE(mesa.bolas.balls[b].position == partida->bolasTiro.balls[b].position) << "ball " << b;
    }
}

TEST_F(EjecutarTiroTest, PocketEventsCountOnlyForPocketsTheTableHas) {
    std::vector<std::int32_t>& contadores = contenidoPool().mesa.bolasEnTronera;
    std::fill(contadores.begin(), contadores.end(), 0);
    std::vector<EventoTurno> eventos;
    for (const std::int32_t tronera : {1, 3, 3, 0, -2, static_cast<std::int32_t>(contadores.size()) + 1}) {
        EventoTurno e(EV_BOLA_EMBOCADA, 0);
        e.escribir<std::int32_t>(EventoTurno::BolaEmbocada::tronera, tronera);
        eventos.push_back(e);
    }
    partida->anotarEventosTiro(eventos);
    EXPECT_EQ(eventosTiro().size(), 6u);
    std::vector<std::int32_t> esperado(contadores.size(), 0);
    esperado[0] = 1;
    esperado[2] = 2;
    EXPECT_EQ(contadores, esperado);
}

class TiroConReplayTest : public EjecutarTiroTest {
protected:
    PartidaBillar::Configuracion configuracion() override {
        replay = std::make_shared<Replay>(std::vector<CompetidorReplay>{}, &mesa.reglas, &contenidoPool().mesa,
                                          &mesa.bolas, nullptr, 0);
        PartidaBillar::Configuracion c = mesa.configuracion();
        c.replay = replay;
        return c;
    }
    void llenarReplay(int n) {
        for (int i = 0; i < n; ++i) {
            ReplayTiro::DatosGrabacion d;
            d.numBolas = static_cast<std::uint32_t>(mesa.bolas.balls.size());
            d.indiceTaco = 100 + i;  // marks the old shots
            replay->anadirTiro(std::make_shared<ReplayTiro>(d), false);
        }
    }
    std::shared_ptr<Replay> replay;
};

TEST_F(TiroConReplayTest, TheMemoryGateFreesTheOldestShotsThreeAtATime) {
    partida->comenzar(0, 0);
    llenarReplay(7);
    int pruebas = 0;
    partida->setPruebaMemoria([&] {
        ++pruebas;
        return replay->getNumTiros() <= 1;
    });
    {
        VistaFrames vista(*partida, false);
        tirar(0.2, 270.0);
    }
    // 7 -> 4 -> 1: the newest old shot stays, and the new shot is recorded after it.
    ASSERT_EQ(replay->getNumTiros(), 2);
    EXPECT_EQ(replay->getTiro(0)->indiceTaco, 106);
    EXPECT_NE(replay->getTiro(1)->indiceTaco, 106);
    EXPECT_GE(pruebas, 3);

    // With nothing left to free, the shot is simulated and not recorded, without an error.
    replay->eliminarTiro(0);
    replay->eliminarTiro(0);
    partida->setPruebaMemoria([] { return false; });
    {
        VistaFrames vista(*partida, false);
        EXPECT_NO_THROW(tirar(0.2, 270.0));
    }
    EXPECT_EQ(replay->getNumTiros(), 0);
}

TEST_F(TiroConReplayTest, TheTemplateBreakAnswerIsAskedFirstAndStored) {
    partida->comenzar(0, 0);
    mesa.reglas.plantilla = true;
    // The view asks too; the first answer asked is the shot's, before any replay shot exists.
    std::atomic<int> tirosAlPreguntar{-1};
    mesa.reglas.alPreguntarPlantilla = [&] {
        int ninguno = -1;
        tirosAlPreguntar.compare_exchange_strong(ninguno, replay->getNumTiros());
    };
    {
        VistaFrames vista(*partida, false);
        tirar(0.2, 270.0);
    }
    EXPECT_EQ(tirosAlPreguntar.load(), 0);
    ASSERT_EQ(replay->getNumTiros(), 1);
    EXPECT_EQ(replay->getTiro(0)->saquePlantilla, 1);
    EXPECT_DOUBLE_EQ(replay->getTiro(0)->puntoPlantilla.y, 0.2);
}

TEST_F(TiroConReplayTest, FailuresCarryTheStepThatFailed) {
    partida->comenzar(0, 0);
    mesa.reglas.fallarAlDisparar = true;
    try {
        tirar(0.2, 270.0);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error shooting in ejecutarTiro: cue broke");
    }
    // The replay shot's own creation errors pass as they are.
    mesa.reglas.fallarAlDisparar = false;
    mesa.reglas.fallarNominada = true;
    try {
        tirar(0.2, 270.0);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no call");
    }
}

TEST_F(EjecutarTiroTest, WithoutAReplayNothingIsRecorded) {
    partida->comenzar(0, 0);
    EXPECT_EQ(partida->getReplay(), nullptr);
    {
        VistaFrames vista(*partida);
        EXPECT_NO_THROW(tirar(0.4, 90.0));
    }
    EXPECT_FALSE(eventosTiro().empty());
    // Memory short and nothing to free: the shot still runs to its end.
    partida->setPruebaMemoria([] { return false; });
    {
        VistaFrames vista(*partida);
        HiloAcotado tiro([&] { tirar(0.4, 270.0); }, [&] { partida->getSimulador().abortarTiro(); });
        EXPECT_TRUE(tiro.termina());
    }
}

TEST_F(EjecutarTiroTest, TheRealMemoryCountersAreReadFromTheProcess) {
    EXPECT_TRUE(PartidaBillar::memoriaBajoLimite());
}

TEST_F(EjecutarTiroTest, TheFrameBetweenShotsShowsTheRestingMatch) {
    mesa.ana->agregarTaco(&contenidoPool().porra, &contenidoPool().flecha, 0.7);
    partida->comenzar(0, 0);
    SimData datos;
    datos.datosTurno.direccion = 5.0;
    datos.banderaTurno = 1;
    MatchTimeout* reloj = partida->leerDatosVista(datos);
    EXPECT_EQ(datos.bolas, &mesa.bolas);
    EXPECT_EQ(datos.faseTurno, faseTurno::INICIADA);
    EXPECT_EQ(datos.jugadores, mesa.competidores);
    EXPECT_EQ(datos.bolaNominada, mesa.reglas.getBolaNominada());
    EXPECT_EQ(datos.troneraNominada, mesa.reglas.getTroneraNominada());
    EXPECT_EQ(datos.resultado, mesa.resultado);
    EXPECT_EQ(reloj, partida->getRelojActual());
    EXPECT_EQ(datos.relojActual, reloj);
    const auto [lado, miembro] = partida->getTurnoActual();
    EXPECT_EQ(datos.ladoActual, lado);
    EXPECT_EQ(datos.jugadorLado, miembro);
    if (partida->getJugadorActual() == mesa.ana.get()) {
        EXPECT_EQ(datos.tacoActual, mesa.ana->getTacoActual());
    } else {
        EXPECT_EQ(datos.tacoActual, nullptr);  // Luis has no cue
    }
    // No aim update: the flag is cleared and the block kept.
    EXPECT_EQ(datos.banderaTurno, 0);
    EXPECT_DOUBLE_EQ(datos.datosTurno.direccion, 5.0);
    // Aim updates of an older shot are dropped; those of this shot show one per frame.
    {
        std::lock_guard<std::mutex> g(partida->cerrojoApunte);
        PartidaBillar::ActualizacionApunte viejo, a, b;
        viejo.numeroTiro = 7;
        viejo.apunte.direccion = 1.0;
        a.apunte.direccion = 2.0;
        b.apunte.direccion = 3.0;
        partida->anilloApunte = {viejo, a, b};
    }
    partida->leerDatosVista(datos);
    EXPECT_EQ(datos.banderaTurno, 1);
    EXPECT_DOUBLE_EQ(datos.datosTurno.direccion, 2.0);
    partida->leerDatosVista(datos);
    EXPECT_DOUBLE_EQ(datos.datosTurno.direccion, 3.0);
    // The template-break answer of the rules.
    mesa.reglas.plantilla = true;
    partida->leerDatosVista(datos);
    EXPECT_EQ(datos.saquePlantilla, 1);
    EXPECT_DOUBLE_EQ(datos.puntoPlantilla.x, 0.1);
}

}  // namespace
