// Whole games of the computer opponents through the match, with fixed seeds, on the shipped
// tables: two nine-ball opponents play a rack to its end, the snooker opponent plays its
// break-off and the next turn on its worker pool, and the three-cushion opponent's shot is played
// and the turn passes. Every shot is judged by the rules and recorded in the replay.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "JuegoPrueba.h"
#include "foundation/ProcessGenerators.h"
#include "match/JuegoBillar.h"
#include "match/PartidaBillar.h"
#include "match/Replay.h"
#include "physics/Taco.h"
#include "players/ResultadoPartido.h"
#include "rules/AIPlayer.h"
#include "rules/AIPlayerSnooker.h"
#include "rules/Reglas9Ball.h"
#include "rules/ReglasCarambola.h"
#include "rules/ReglasEstadoData.h"
#include "rules/ReglasSnooker.h"
#include "support/ContenidoMesa.h"
#include "support/Esperas.h"

namespace {

using namespace cuevora::test;
using namespace std::chrono_literals;

// A rule set that counts the shots it judges.
template <class R>
class Contadas : public R {
public:
    using R::R;
    void procesarTiro(const std::vector<EventoTurno>& eventos, RackBolas& bolas, const RackBolas& alGolpe,
                      const RackBolas& antes) override {
        R::procesarTiro(eventos, bolas, alGolpe, antes);
        ++juzgados;
    }
    std::atomic<int> juzgados{0};
};

// Two computer sides of `reglas` on `contenido`, made by the rule set itself, with the content's
// cue; the match manager pointed at them and recording a replay.
template <class R>
class PartidaIA {
public:
    template <class... A>
    PartidaIA(ContenidoMesa& contenido, A&&... argumentos)
        : contenido_(contenido), reglas(std::forward<A>(argumentos)...), bolas(contenido.bolas) {
        utiles_random::rulesGenerator().reseed(7);
        utiles_random::aiGenerator().reseed(7);
        for (int i = 0; i < 2; ++i) {
            bots[i].reset(reglas.crearJugadorIA("Bot" + std::to_string(i), "", {}, {}));
            bots[i]->setTaco(std::make_shared<Taco>(&contenido.porra, &contenido.flecha, 0.74, 0.003f));
        }
        juego.mesa = &contenido.mesa;
        juego.reglas = &reglas;
        juego.bolas = &bolas;
        juego.jugadores = {bots[0].get(), bots[1].get()};
        juego.resultado = resultado;
        juego.recordReplay.store(true);
        juego.maxReplayShots.store(0);  // every shot of the game kept
    }
    ~PartidaIA() { juego.partida.reset(); }

    std::shared_ptr<PartidaBillar> empezar() { return empezarPartida(juego, replay); }

    /// Plays the match with a view until `hasta` holds (or `espera` passes); then ends it and
    /// waits for the turn loop. Answers whether `hasta` held.
    bool jugarHasta(PartidaBillar& p, const std::function<bool()>& hasta, std::chrono::seconds espera) {
        VistaJuego vista(juego, p);
        HiloAcotado modelo([&] { p.jugar(); }, [&] { p.abortar(); });
        const bool llego = esperarQue(hasta, espera);
        if (!modelo.terminado()) p.terminar(PartidaBillar::DatosFinPartida(1, 0));
        EXPECT_TRUE(modelo.termina(60s));
        return llego;
    }

    EntornoJuego entorno;
    ContenidoMesa& contenido_;
    Contadas<R> reglas;
    RackBolas bolas;
    std::unique_ptr<AIPlayer> bots[2];
    std::shared_ptr<ResultadoPartido> resultado = std::make_shared<ResultadoPartido>(DatosPartido{}, 2);
    std::shared_ptr<Replay> replay;
    JuegoBillar juego;
};

TEST(PartidasIA, TwoNineBallOpponentsPlayARackToItsEnd) {
    PartidaIA<Reglas9Ball> m(contenidoNueveBolas());
    auto p = m.empezar();
    ASSERT_TRUE(m.jugarHasta(*p, [&] { return m.reglas.estado->juegoTerminado; }, 180s))
        << m.reglas.juzgados.load() << " shots judged";
    EXPECT_GE(m.reglas.juzgados.load(), 1);
    EXPECT_NE(m.reglas.estado->resultado.ganador, -1);
    EXPECT_EQ(p->tiempoAgotado.load(), 0);
    ASSERT_NE(m.replay, nullptr);
    EXPECT_EQ(m.replay->getNumTiros(), m.reglas.juzgados.load());
}

TEST(PartidasIA, TheSnookerOpponentPlaysItsBreakOffAndTheNextTurnOnItsWorkers) {
    PartidaIA<ReglasSnooker> m(contenidoSnooker());
    for (auto& b : m.bots) dynamic_cast<AIPlayerSnooker&>(*b).setHilosRefinado(2);
    auto p = m.empezar();
    ASSERT_TRUE(m.jugarHasta(*p, [&] { return m.reglas.juzgados.load() >= 2; }, 300s))
        << m.reglas.juzgados.load() << " shots judged";
    ASSERT_NE(m.replay, nullptr);
    EXPECT_EQ(m.replay->getNumTiros(), m.reglas.juzgados.load());
}

TEST(PartidasIA, TheThreeCushionOpponentsShotIsPlayedAndTheTurnPasses) {
    PartidaIA<ReglasCarambola> m(contenidoCarambola(), ReglasCarambola::TRES_BANDAS);
    auto p = m.empezar();
    const std::int32_t primero = m.reglas.estado->jugador;
    std::atomic<std::int32_t> trasElTiro{-1};
    ASSERT_TRUE(m.jugarHasta(
        *p,
        [&] {
            if (m.reglas.juzgados.load() < 1) return false;
            trasElTiro.store(m.reglas.estado->jugador);
            return true;
        },
        60s));
    EXPECT_NE(trasElTiro.load(), primero);
    ASSERT_NE(m.replay, nullptr);
    EXPECT_GE(m.replay->getNumTiros(), 1);
}

}  // namespace
