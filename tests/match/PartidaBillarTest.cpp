// The match in progress on real content: the eight-ball rule set judges scripted turns (a turn
// fills the shot's events and moves the working balls, as a shot would), a view thread wakes the
// match as the renderer does, and the match is ended and aborted from outside.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/BadRecord.h"
#include "foundation/EscuchaEventosBillar_interface.h"
#include "foundation/EventoTurno.h"
#include "match/CurvaGolpe.h"
#include "match/JuegoBillar.h"
#include "match/MatchTimeout.h"
#include "match/PartidaBillar.h"
#include "players/ResultadoPartido.h"
#include "physics/BetaPhysics.h"
#include "physics/SimFrameRing.h"
#include "physics/SimuladorFisicoBillar.h"
#include "physics/Taco.h"
#include "rules/ReglasEstadoData.h"
#include "rules/ReglasSnooker.h"
#include "support/Esperas.h"
#include "JuegoPrueba.h"
#include "support/PartidaPrueba.h"

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

// One log written by the match thread, the view thread and the listeners.
struct Registro {
    std::mutex cerrojo;
    std::vector<std::string> entradas;
    void operator()(const std::string& s) {
        std::lock_guard<std::mutex> g(cerrojo);
        entradas.push_back(s);
    }
    std::vector<std::string> copia() {
        std::lock_guard<std::mutex> g(cerrojo);
        return entradas;
    }
};

// The eight-ball rule set, logging what it is asked to judge; it may share one clock, forbid
// team rotation, and end the game after a given shot.
class ReglasRegistro : public Reglas8BallPrueba {
public:
    struct Juicio {
        std::vector<std::int32_t> tipos;
        double blancaDespues, blancaAlGolpe, blancaAntes;  // y of the cue ball in each set
    };
    std::function<void(const std::string&)> anotar = [](const std::string&) {};
    std::function<void()> trasJuzgar = [] {};
    std::shared_ptr<MatchTimeout> reloj;
    bool rotar = true;
    int terminarTras = -1;
    int juzgados = 0;
    std::vector<Juicio> juicios;

    bool getConfigTiempo(RestriccionesPartida& r) override {
        if (!reloj) return Reglas8BallPrueba::getConfigTiempo(r);
        r.reiniciar();
        r.relojCompartido = reloj;
        return true;
    }
    bool rotarJugadorEquipo() override { return rotar; }
    void procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& alGolpe,
                      const RackBolas& antes) override {
        anotar("procesarTiro");
        Juicio j;
        for (const EventoTurno& e : eventos) j.tipos.push_back(e.tipo());
        j.blancaDespues = bolas.balls[0].position.y;
        j.blancaAlGolpe = alGolpe.balls[0].position.y;
        j.blancaAntes = antes.balls[0].position.y;
        juicios.push_back(j);
        Reglas8BallPrueba::procesarTiro(eventos, bolas, alGolpe, antes);
        trasJuzgar();
        if (++juzgados == terminarTras) finalizarPartida();
    }
};

// A match whose local turns are scripted: the turn starts, waits for the view, and its shot
// (by default: a cue strike only, the cue ball moved 5 cm) fills the events and the balls.
class PartidaGuionada : public PartidaBillar {
public:
    using PartidaBillar::PartidaBillar;
    std::function<void(const std::string&)> anotar = [](const std::string&) {};
    std::function<void(PartidaGuionada&)> tiro;

    void tiroGuionado() {
        copiarBolas(true);
        {
            std::lock_guard<std::mutex> g(cerrojoEventosTiro);
            eventosTiro.push_back(EventoTurno(EV_GOLPE_TACO, 0));
        }
        bolasTiro.balls[0].position.y += 0.05;
    }

protected:
    void turnoJugadorLocal() override {
        senalVista.ejecutarYEsperar(
            [this] {
                faseTurno.store(faseTurno::TURNO_INICIADO);
                anotar("inicio");
                faseSiguiente.store(faseTurno::APUNTANDO);
            },
            [] {});
        anotar("vista");
        faseTurno.store(faseTurno::TIRO_EN_CURSO);
        if (tiro) {
            tiro(*this);
        } else {
            tiroGuionado();
        }
        anotar("tiro");
    }
    void colocarTacoEnBola() override { anotar("colocar"); }
    void apuntarAutomatico() override { anotar("apuntar"); }
    void aplicarCambioTaco() override { anotar("cambioTaco"); }
};

// A listener that handles each event at once.
struct Oyente : EscuchaEventosBillar_interface {
    std::function<void(const EventoTurno&)> alRecibir;
    std::atomic<int> recibidos{0};
    void linkProducer(ProductorEventoBillar*, bool) override {}
    void onEventNoticed(const EventoTurno& e) override {
        ++recibidos;
        if (alRecibir) alRecibir(e);
    }
};

// The view: wakes the match whenever it waits, until told to stop.
class VistaPrueba {
public:
    VistaPrueba(PartidaBillar& p, std::function<void(const std::string&)> anotar = {})
        : hilo_(
              [&p, anotar] {
                  if (p.getFaseTurno() >= faseTurno::INICIADA && !p.senalVista.estaActivo()) {
                      if (anotar) anotar("despertar");
                      p.despertar();
                  }
              },
              1ms) {}

private:
    HiloRepetido hilo_;
};

class PartidaBillarTest : public ::testing::Test {
protected:
    PartidaBillarTest() {
        mesa.reglas.anotar = std::ref(registro);
    }
    std::unique_ptr<PartidaGuionada> crear(PartidaBillar::Configuracion c) {
        auto p = std::make_unique<PartidaGuionada>(std::move(c));
        p->anotar = std::ref(registro);
        return p;
    }
    std::unique_ptr<PartidaGuionada> crear() { return crear(mesa.configuracion()); }
    // Turns of `p` that wait for the stroke, as a local turn does; `esperando` is set once one
    // waits.
    static void turnosQueEsperanElGolpe(PartidaGuionada& p, std::atomic<bool>& esperando) {
        p.tiro = [&esperando](PartidaGuionada& q) {
            q.senalApunte.fijar(false);
            esperando.store(true);
            q.senalApunte.esperar();
        };
    }

    Registro registro;
    MesaDePartida<ReglasRegistro> mesa;
};

using DatosFin = PartidaBillar::DatosFinPartida;

TEST_F(PartidaBillarTest, OneTurnRunsItsStepsInOrder) {
    mesa.reglas.terminarTras = 1;
    auto p = crear();
    Oyente oyente;
    int numPartidasAlFin = -1;
    oyente.alRecibir = [&](const EventoTurno& e) {
        if (e.tipo() != PartidaBillar::EV_FIN_TURNO) return;
        registro("evento21 tiro=" + std::to_string(p->numeroTiro.load()) + " fase=" + std::to_string(p->getFaseTurno()));
        numPartidasAlFin = mesa.resultado->getNumPartidas();
    };
    p->addListener(&oyente);
    p->comenzar(0, 0);
    EXPECT_EQ(p->getFaseTurno(), faseTurno::INICIADA);
    const double blancaRack = mesa.bolas.balls[0].position.y;

    DatosFin fin;
    {
        VistaPrueba vista(*p, std::ref(registro));
        HiloAcotado juego([&] { fin = p->jugar(); }, [&] { p->abortar(); });
        ASSERT_TRUE(juego.termina());
    }
    // The view's wake-ups are logged by its own thread just before it raises the flag, so a
    // wake-up made before the turn began may be logged before "inicio" and still be the one that
    // lets the turn go on. The match's own steps come in a fixed order; the view woke the turn
    // before it went on and woke the end of the turn last.
    const std::vector<std::string> pasos = {"colocar", "apuntar",   "inicio",     "vista",
                                            "tiro",    "procesarTiro", "colocar", "apuntar",
                                            "cambioTaco", "evento21 tiro=1 fase=8"};
    const std::vector<std::string> visto = registro.copia();
    std::vector<std::string> propios;
    for (const std::string& s : visto)
        if (s != "despertar") propios.push_back(s);
    EXPECT_EQ(propios, pasos);
    const auto vista = std::find(visto.begin(), visto.end(), "vista");
    EXPECT_NE(std::find(visto.begin(), vista, "despertar"), vista);
    ASSERT_GE(visto.size(), 2u);
    EXPECT_EQ(visto[visto.size() - 2], "evento21 tiro=1 fase=8");
    EXPECT_EQ(visto.back(), "despertar");

    // The rules saw the shot's events, the balls after it, at the stroke and after the previous shot.
    ASSERT_EQ(mesa.reglas.juicios.size(), 1u);
    const ReglasRegistro::Juicio& j = mesa.reglas.juicios[0];
    EXPECT_EQ(j.tipos, std::vector<std::int32_t>{EV_GOLPE_TACO});
    EXPECT_DOUBLE_EQ(j.blancaDespues, blancaRack + 0.05);
    EXPECT_DOUBLE_EQ(j.blancaAlGolpe, blancaRack);
    EXPECT_DOUBLE_EQ(j.blancaAntes, blancaRack);
    EXPECT_DOUBLE_EQ(mesa.bolas.balls[0].position.y, blancaRack + 0.05);

    // The game the rules ended entered the match result once, in that turn.
    EXPECT_EQ(numPartidasAlFin, 1);
    EXPECT_EQ(mesa.resultado->getNumPartidas(), 1);
    EXPECT_EQ(p->getResultadoPartida()->ganador, mesa.reglas.estado->resultado.ganador);
    EXPECT_EQ(fin.motivo, 0);
    EXPECT_EQ(fin.ganador, -1);
    EXPECT_EQ(p->getFaseTurno(), faseTurno::TERMINADA);
    EXPECT_TRUE(p->eventosTiro.empty());
    p->removeListener(&oyente);
}

TEST_F(PartidaBillarTest, ATeamPassesToItsNextPlayerOnlyWhenTheRulesAllow) {
    auto eva = jugadorLocal("Eva", 13);
    EquipoPrueba equipo("Azul", {mesa.ana.get(), eva.get()});
    for (const bool rotar : {true, false}) {
        SCOPED_TRACE(rotar);
        mesa.reglas.rotar = rotar;
        mesa.reglas.juzgados = 0;
        mesa.reglas.terminarTras = 5;
        PartidaBillar::Configuracion c = mesa.configuracion();
        c.competidores = {&equipo, mesa.luis.get()};
        auto p = crear(std::move(c));
        std::vector<std::pair<std::int32_t, std::int32_t>> turnos;
        std::vector<Jugador*> quienes;
        p->tiro = [&](PartidaGuionada& q) {
            const auto turno = q.getTurnoActual();
            EXPECT_EQ(turno.first, mesa.reglas.estado->jugador);
            turnos.push_back(turno);
            quienes.push_back(q.getJugadorActual());
            q.tiroGuionado();
        };
        p->comenzar(0, 0);  // side 0 breaks
        {
            VistaPrueba vista(*p);
            HiloAcotado juego([&] { p->jugar(); }, [&] { p->abortar(); });
            ASSERT_TRUE(juego.termina());
        }
        // Every shot is a foul (nothing hit): the sides alternate.
        ASSERT_EQ(turnos.size(), 5u);
        const std::int32_t primero = turnos[0].second;
        for (std::size_t i = 0; i < turnos.size(); ++i) {
            EXPECT_EQ(turnos[i].first, static_cast<std::int32_t>(i % 2)) << i;
            if (i % 2 == 1) {
                EXPECT_EQ(turnos[i].second, 0);
                EXPECT_EQ(quienes[i], mesa.luis.get());
                continue;
            }
            const std::int32_t esperado = rotar ? (primero + static_cast<std::int32_t>(i / 2)) % 2 : primero;
            EXPECT_EQ(turnos[i].second, esperado) << i;
            EXPECT_EQ(quienes[i], esperado == 0 ? mesa.ana.get() : eva.get()) << i;
        }
    }
}

TEST_F(PartidaBillarTest, ASharedClockOfTheRulesServesEverySideAndOutlivesTheMatch) {
    Oyente escenario;
    mesa.reglas.reloj = std::make_shared<MatchTimeout>();
    PartidaBillar::Configuracion c = mesa.configuracion();
    c.escuchaEscenario = &escenario;
    {
        auto p = crear(c);
        ASSERT_EQ(p->getRelojes().size(), 2u);
        EXPECT_EQ(p->getRelojes()[0], mesa.reglas.reloj.get());
        EXPECT_EQ(p->getRelojes()[1], mesa.reglas.reloj.get());
        p->notifyEvent(EventoTurno(21, 0));
        EXPECT_EQ(escenario.recibidos.load(), 1);
    }
    EXPECT_EQ(mesa.reglas.reloj.use_count(), 1);
    mesa.reglas.reloj->notifyEvent(EventoTurno(9, 0));  // the venue left the clock with the match
    EXPECT_EQ(escenario.recibidos.load(), 1);

    // Without a shared clock each side gets its own copy of the room's clock.
    mesa.reglas.reloj.reset();
    MatchTimeoutCfg cfg;
    cfg.seconds = 45;
    c.plantillaReloj = std::make_shared<MatchTimeout>(cfg);
    auto p = crear(c);
    ASSERT_EQ(p->getRelojes().size(), 2u);
    EXPECT_NE(p->getRelojes()[0], p->getRelojes()[1]);
    for (MatchTimeout* reloj : p->getRelojes()) {
        EXPECT_NE(reloj, c.plantillaReloj.get());
        EXPECT_EQ(reloj->getConfiguracion().seconds, 45);
        reloj->notifyEvent(EventoTurno(9, 0));
    }
    EXPECT_EQ(escenario.recibidos.load(), 3);
}

TEST(PartidaSnookerTest, TheSnookerRestrictionsCarryNoClock) {
    MesaDePartida<ReglasSnooker> mesa;
    RestriccionesPartida r;
    EXPECT_TRUE(mesa.reglas.getConfigTiempo(r));
    EXPECT_EQ(r.limiteInferior, 12);
    EXPECT_EQ(r.limiteSuperior, 12);
    PartidaBillar p(mesa.configuracion());
    ASSERT_EQ(p.getRelojes().size(), 2u);
    EXPECT_NE(p.getRelojes()[0], p.getRelojes()[1]);
}

TEST_F(PartidaBillarTest, EndingWithReasonNineLeavesTheRulesAlone) {
    auto p = crear();
    p->comenzar(0, 0);
    const std::int8_t lado = mesa.reglas.estado->jugador;
    p->terminar(DatosFin(PartidaBillar::MOTIVO_ESTADO_DISTINTO, 0));
    EXPECT_EQ(mesa.reglas.estado->jugador, lado);
    EXPECT_EQ(mesa.reglas.estado->juegoTerminado, 0);
    EXPECT_EQ(mesa.reglas.estado->resultado.abandono, (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(p->detenida.load(), 1);
    EXPECT_EQ(p->getFinPartida().motivo, 9);
}

TEST_F(PartidaBillarTest, EndingForASideConcedesTheGameAndTheLoopFinishesItsTurn) {
    auto p = crear();
    std::atomic<bool> esperando{false};
    turnosQueEsperanElGolpe(*p, esperando);
    p->comenzar(0, 0);
    DatosFin fin;
    VistaPrueba vista(*p);
    HiloAcotado juego([&] { fin = p->jugar(); }, [&] { p->abortar(); });
    ASSERT_TRUE(esperarQue([&] { return esperando.load(); }));
    p->terminar(DatosFin(4, 0));
    ASSERT_TRUE(juego.termina());
    EXPECT_EQ(mesa.reglas.estado->jugador, 1);
    EXPECT_EQ(mesa.reglas.estado->resultado.abandono, (std::array<std::int32_t, 2>{1, 0}));
    EXPECT_EQ(mesa.reglas.estado->resultado.ganador, 1);
    EXPECT_EQ(mesa.reglas.estado->juegoTerminado, 1);
    EXPECT_TRUE(mesa.reglas.juicios.empty());  // the stopped turn is not judged
    EXPECT_EQ(fin.motivo, 4);
    EXPECT_EQ(fin.ganador, 0);
    EXPECT_EQ(p->getFaseTurno(), faseTurno::TERMINADA);
}

TEST_F(PartidaBillarTest, AbortingWithAMessageClosesTheStreamAndEndsTheWaitingTurn) {
    std::atomic<int> cierres{0};
    PartidaBillar::Configuracion c = mesa.configuracion();
    c.cerrarConexion = [&] { ++cierres; };
    auto p = crear(std::move(c));
    std::atomic<bool> esperando{false};
    turnosQueEsperanElGolpe(*p, esperando);
    p->comenzar(0, 0);
    p->intercambioEstado.store(true);
    DatosFin fin;
    VistaPrueba vista(*p);
    HiloAcotado juego([&] { fin = p->jugar(); }, [&] { p->abortar(); });
    ASSERT_TRUE(esperarQue([&] { return esperando.load(); }));
    p->abortarConMensaje("(104) Connection reset by peer");
    ASSERT_TRUE(juego.termina());
    EXPECT_EQ(cierres.load(), 1);
    EXPECT_FALSE(p->intercambioEstado.load());
    EXPECT_EQ(fin.motivo, 7);
    EXPECT_EQ(fin.ganador, 1);
    EXPECT_EQ(fin.texto, "(104) Connection reset by peer");
    EXPECT_EQ(p->getFaseTurno(), faseTurno::TERMINADA);
}

TEST_F(PartidaBillarTest, AbortKeepsWakingTheMatchUntilItIsOver) {
    auto p = crear();
    p->comenzar(0, 0);
    DatosFin fin;
    // No view: only the abort wakes the match.
    HiloAcotado juego([&] { fin = p->jugar(); }, [&] { p->senalVista.activar(); });
    ASSERT_TRUE(esperarQue([&] { return p->getFaseTurno() == faseTurno::TURNO_INICIADO; }));
    HiloAcotado aborto([&] { p->abortar(); });
    ASSERT_TRUE(aborto.termina());
    ASSERT_TRUE(juego.termina());
    EXPECT_EQ(p->getFaseTurno(), faseTurno::TERMINADA);
    EXPECT_EQ(fin.motivo, PartidaBillar::MOTIVO_ABORTADA);
    EXPECT_EQ(fin.ganador, 1);
    EXPECT_EQ(fin.texto, "Aborted");
}

TEST_F(PartidaBillarTest, AbortStopsARealShotAfterItsCurrentStep) {
    auto p = crear();
    Taco taco{&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f};
    std::atomic<bool> disparando{false};
    p->setPruebaMemoria([] { return true; });
    p->tiro = [&](PartidaGuionada& q) {
        const TiroApuntado tiro = apuntarTiro(q, taco, 4.0, 90.0);
        disparando.store(true);
        // No view reads the frames: the shot fills the ring and waits until it is stopped.
        q.ejecutarTiro(tiro.golpe, tiro.apunte, taco, 7, CurvaGolpe{});
    };
    p->comenzar(0, 0);
    HiloAcotado juego([&] { p->jugar(); }, [&] { p->getSimulador().abortarTiro(); p->senalVista.activar(); });
    // The turn start waits for a view: wake it once by hand.
    ASSERT_TRUE(esperarQue([&] { return p->getFaseTurno() == faseTurno::TURNO_INICIADO; }));
    p->despertar();
    ASSERT_TRUE(esperarQue([&] { return disparando.load() && p->getSimulador().getAnillo().estaActivo(); }));
    std::this_thread::sleep_for(50ms);
    HiloAcotado aborto([&] { p->abortar(); });
    ASSERT_TRUE(aborto.termina());
    ASSERT_TRUE(juego.termina());
    // The shot did not run to its end: the cue ball was still rolling when it stopped.
    EXPECT_GT(mesa.bolas.balls[0].velocity.length(), 0.1);
    EXPECT_TRUE(mesa.reglas.juicios.empty());
}

TEST_F(PartidaBillarTest, AbortEndsAShotWaitingForAViewThatNeverShowsIt) {
    // A ring that holds the whole shot: its steps run to their end without a reader, and the
    // shot is then left waiting for a view to show its frames. No view ever reads them.
    PartidaBillar::Configuracion c = mesa.configuracion();
    c.simConfig = SimConfig{SimConfig::MAX_MARCOS, 2, 0.001};
    auto p = crear(c);
    Taco taco{&contenidoPool().porra, &contenidoPool().flecha, 0.74, 0.003f};
    std::atomic<bool> disparando{false};
    p->setPruebaMemoria([] { return true; });
    p->tiro = [&](PartidaGuionada& q) {
        const TiroApuntado tiro = apuntarTiro(q, taco, 0.0, 90.0);
        disparando.store(true);
        q.ejecutarTiro(tiro.golpe, tiro.apunte, taco, 7, CurvaGolpe{});
    };
    p->comenzar(0, 0);
    SimFrameRing& anillo = p->getSimulador().getAnillo();
    HiloAcotado juego([&] { p->jugar(); }, [&] { anillo.cerrar(); p->senalVista.activar(); });
    ASSERT_TRUE(esperarQue([&] { return p->getFaseTurno() == faseTurno::TURNO_INICIADO; }));
    p->despertar();
    ASSERT_TRUE(esperarQue([&] { return disparando.load() && anillo.estaActivo() && anillo.getEscritos() >= 2; }));
    EXPECT_EQ(anillo.getLeidos(), 0);
    HiloAcotado aborto([&] { p->abortar(); }, [&] { anillo.cerrar(); });
    ASSERT_TRUE(aborto.termina(60s));
    ASSERT_TRUE(juego.termina(60s));
    EXPECT_EQ(p->getFaseTurno(), faseTurno::TERMINADA);
    EXPECT_TRUE(mesa.reglas.juicios.empty());
}

TEST_F(PartidaBillarTest, BadSidesAndRecordsGiveClearErrors) {
    // After the shot the rules name a side that is no competitor.
    auto p = crear();
    p->comenzar(0, 0);
    mesa.reglas.trasJuzgar = [&] { mesa.reglas.estado->jugador = 5; };
    std::string error;
    {
        VistaPrueba vista(*p);
        HiloAcotado juego(
            [&] {
                try {
                    p->jugar();
                } catch (const std::runtime_error& e) {
                    error = e.what();
                }
            },
            [&] { p->abortar(); });
        ASSERT_TRUE(juego.termina());
    }
    EXPECT_EQ(error, "Side 5 of the rules is not a competitor of the match");

    // End records: exactly eight bytes.
    ByteVector bytes;
    DatosFin(6, 1).serialize(bytes);
    EXPECT_EQ(DatosFin::desdeBytes(bytes).motivo, 6);
    EXPECT_THROW(DatosFin::desdeBytes(ByteVector(bytes.begin(), bytes.end() - 1)), BadRecord);
    bytes.push_back(0);
    EXPECT_THROW(DatosFin::desdeBytes(bytes), BadRecord);

    // A match without competitor, rule set or table is refused.
    for (int falta = 0; falta < 3; ++falta) {
        PartidaBillar::Configuracion c = mesa.configuracion();
        if (falta == 0) c.competidores.clear();
        if (falta == 1) c.reglas = nullptr;
        if (falta == 2) c.mesa = nullptr;
        EXPECT_THROW(PartidaBillar{c}, std::invalid_argument) << falta;
    }
}

}  // namespace

namespace {

class CrearPartidaTest : public ::testing::Test {
protected:
    CrearPartidaTest() { mesa.instalarEn(juego); }
    ~CrearPartidaTest() override { setBetaPhysics(false); }

    EntornoJuego entorno;
    MesaDePartida<> mesa;
    JuegoBillar juego;
};

TEST_F(CrearPartidaTest, TheManagersSettingsMakeTheMatch) {
    juego.simBufferSize = 0;
    juego.simBufferInterval_ms = 0;
    const RackBolas antes = mesa.bolas;
    for (const bool fina : {false, true}) {
        setBetaPhysics(fina);
        std::shared_ptr<Replay> replay;
        const std::size_t tareas = juego.tareasGraficas.size();
        std::shared_ptr<PartidaBillar> p = juego.crearPartidaBillar(replay);
        EXPECT_DOUBLE_EQ(p->getSimulador().getDt(), fina ? 0.0005 : 0.001);
        EXPECT_EQ(p->getSimulador().getAnillo().getCount(), 2);
        EXPECT_EQ(p->getSimulador().getAnillo().getIntervalo(), 1);
        EXPECT_EQ(replay, nullptr);
        // The shared balls wait far off the table; the manager keeps the layout.
        for (const Bola& b : mesa.bolas.balls) {
            EXPECT_DOUBLE_EQ(b.position.x, 10000.0);
            EXPECT_DOUBLE_EQ(b.position.y, 10000.0);
            EXPECT_DOUBLE_EQ(b.position.z, 0.0);
        }
        for (std::size_t i = 0; i < antes.balls.size(); ++i)
            EXPECT_DOUBLE_EQ(juego.rackInicial.balls[i].position.y, antes.balls[i].position.y);
        mesa.bolas = antes;
        // Each game-system event posts one empty task for the Graphics thread.
        using billiardsGame::eventsSystem::Event;
        p->emit(Event::EVENTO_PLANIFICACION_HECHA);
        p->emit(Event::EVENTO_PLANIFICACION_INICIADA);
        EXPECT_EQ(juego.tareasGraficas.size(), tareas + 2);
        juego.ejecutarTareas();
    }

    // With recording on, the match records into a new replay, at which the cursor points; a
    // replay handed in is carried on.
    juego.recordReplay = true;
    std::shared_ptr<Replay> replay;
    std::shared_ptr<PartidaBillar> p = juego.crearPartidaBillar(replay);
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(p->getReplay(), replay);
    EXPECT_EQ(juego.cursorReplay.getReplay(), replay);
    const std::shared_ptr<Replay> anterior = replay;
    p = juego.crearPartidaBillar(replay);
    EXPECT_EQ(replay, anterior);
    EXPECT_EQ(p->getReplay(), anterior);
    mesa.bolas = antes;
}

}  // namespace
