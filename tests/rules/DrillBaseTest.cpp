// The single-drill base: placing a layout, the card, the match restrictions, the state record
// and the drill cycle with its practice events.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "DrillPrueba.h"
#include "SerieEstado.h"
#include "foundation/FileHelpers.h"
#include "rules/RestriccionesPartida.h"

namespace {

using billiardsRules::events::Event;
using Estado = GameRulesDrillBase::ReglasEstadoDataGameRulesDrillBase;

class DrillBase : public InstalacionDrill {
protected:
    void SetUp() override {
        InstalacionDrill::SetUp();
        for (Event e : {Event::EVENTO_INTENTO_PRACTICA, Event::EVENTO_RESULTADO_PRACTICA})
            drill.subscribe(e, [this](const GameRulesDrillBase::EventData& d) {
                eventos.push_back(static_cast<int>(d.event));
                hilos.push_back(std::this_thread::get_id());
                // The match engine reads the result as the event arrives, before the restart.
                if (d.event == Event::EVENTO_RESULTADO_PRACTICA) ultimo = drill.getParametrosResultado();
            });
    }
    void empezar() {
        drill.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, tiros::W, tiros::L);
    }
    /// Fires a shot (as the match does) and has it judged with `eventos` applied to the balls.
    void tirar(std::vector<EventoTurno> ev) {
        drill.alEjecutarTiro();
        const RackBolas antes = bolas;
        ev.insert(ev.begin(), tiros::golpe());
        tiros::aplicarSalidas(ev, bolas);
        drill.procesarTiro(ev, bolas, antes, antes);
    }
    Vector3d en(double x, double y) const { return Vector3d(x * tiros::W, y * tiros::L, 0.0); }

    DrillPrueba drill;
    RackBolas bolas = tiros::juegoBolas(16);
    std::vector<int> eventos;
    std::vector<std::thread::id> hilos;
    ParametrosResultado ultimo;
};

TEST_F(DrillBase, LayoutsArePlacedRelativeToThePlayingArea) {
    empezar();
    const double r = bolas.balls[1].radius;
    struct Caso {
        const char* nombre;
        GameRulesDrillBase::LayoutDrill layout;
        Vector3d desplazamiento;
        std::vector<std::pair<int, Vector3d>> esperado;  // exact places
    };
    const std::vector<Caso> casos = {
        {"points are (x W, y L)", {{3, {0.25, -0.1, 7.0}}, {9, {-0.4, 0.45, 0.0}}}, {},
         {{3, en(0.25, -0.1)}, {9, en(-0.4, 0.45)}}},
        {"the cue ball first, its offset in metres",
         {{0, {0.0, 0.25, 0.0}}, {1, {0.0, 0.25, 0.0}}},
         Vector3d(0.0, -0.2, 0.0),
         {{0, en(0.0, 0.25) + Vector3d(0.0, -0.2, 0.0)}, {1, en(0.0, 0.25)}}},
        {"an offset moves the cue ball only", {{0, {0.1, 0.1, 0.0}}, {5, {0.1, -0.1, 0.0}}},
         Vector3d(0.05, 0.0, 0.0),
         {{0, en(0.1, 0.1) + Vector3d(0.05, 0.0, 0.0)}, {5, en(0.1, -0.1)}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        drill.colocarRack(bolas, c.layout, c.desplazamiento);
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            const bool listada = c.layout.count(static_cast<int>(i)) > 0;
            EXPECT_EQ(bolas.balls[i].estaEnJuego(), listada) << "ball " << i;
        }
        for (const auto& [n, p] : c.esperado) {
            const Bola& b = bolas.balls[static_cast<std::size_t>(n)];
            EXPECT_NEAR(b.position.x, p.x, 1e-12) << "ball " << n;
            EXPECT_NEAR(b.position.y, p.y, 1e-12) << "ball " << n;
            EXPECT_EQ(b.position.z, 0.0);
            EXPECT_TRUE(b.atRest);
        }
    }

    // Two balls on one point: the later one goes to the nearest free place, touching.
    drill.colocarRack(bolas, {{2, {0.0, 0.0, 0.0}}, {4, {0.0, 0.0, 0.0}}}, {});
    EXPECT_NEAR(bolas.balls[2].position.length(), 0.0, 1e-12);
    const double d = (bolas.balls[4].position - bolas.balls[2].position).length();
    EXPECT_GE(d, 2.0 * r);
    EXPECT_LT(d, 2.0 * r + 1e-6);
}

TEST_F(DrillBase, ALayoutNamingABallNotInTheSetChangesNothing) {
    empezar();
    const RackBolas antes = bolas;
    for (int n : {-1, 16, 1000}) {
        EXPECT_THROW(drill.colocarRack(bolas, {{1, {0.1, 0.1, 0.0}}, {n, {0.0, 0.0, 0.0}}}, {}), std::out_of_range);
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            EXPECT_EQ(bolas.balls[i].position, antes.balls[i].position);
            EXPECT_EQ(bolas.balls[i].pocketed, antes.balls[i].pocketed);
        }
    }
}

TEST_F(DrillBase, TheCardNamesTheDrillItsDifficultyAndItsPicture) {
    drill.cargarTextos();
    const FichaReglas ficha = drill.getFicha();
    EXPECT_EQ(ficha.titulo, "Pot both balls without scratching");
    EXPECT_EQ(ficha.numero, 3);
    EXPECT_EQ(ficha.imagen, "..\\data\\gui\\rules\\Pool Drill - Prueba\\layout.png");
    EXPECT_TRUE(fileExists(ficha.imagen));

    const std::vector<std::pair<int, const char*>> palabras = {
        {-1, "Very easy"}, {0, "Very easy"}, {1, "Very easy"}, {2, "Easy"},        {3, "Medium"},
        {4, "Hard"},       {5, "Very hard"}, {6, "Very hard"}, {255, "Very hard"},
    };
    for (const auto& [d, texto] : palabras) EXPECT_EQ(GameRulesDrillBase::textoDificultad(d), texto) << d;
}

TEST_F(DrillBase, RestrictionsTurnOffTheAidsAndKeepTheRest) {
    RestriccionesPartida cfg;
    cfg.limiteSuperior = 5;
    cfg.ids = {1, 2, 3, 4};
    EXPECT_TRUE(drill.getConfigTiempo(cfg));

    RestriccionesPartida esperado;
    EXPECT_EQ(cfg.ids, esperado.ids);
    EXPECT_EQ(cfg.valores, esperado.valores);
    EXPECT_EQ(cfg.limiteSuperior, esperado.limiteSuperior);
    EXPECT_EQ(cfg.limiteInferior, esperado.limiteInferior);
    EXPECT_EQ(cfg.banderas, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(cfg.valorLadoA, (std::array<std::int16_t, 2>{0, 0}));
    EXPECT_EQ(cfg.banderaLadoA, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(cfg.banderaLadoB, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(cfg.valorLadoB, (std::array<std::int32_t, 2>{2, 2}));
    EXPECT_EQ(cfg.relojCompartido, nullptr);
}

TEST_F(DrillBase, TheStateRecordResetsReadsBackAndRefusesBadBytes) {
    Estado e;
    EXPECT_EQ(e.tamano, 1068);
    e.bolaNominada = 4;
    e.troneraNominada = 2;
    e.bolaObjetivo = 9;
    e.resultado.porPuntos = 1;
    e.intentoNuevo = 0;
    e.reiniciar();
    EXPECT_EQ(e.bolaNominada, -1);
    EXPECT_EQ(e.troneraNominada, -1);
    EXPECT_EQ(e.bolaObjetivo, 1);
    EXPECT_EQ(e.resultado.porPuntos, 0);
    EXPECT_EQ(e.intentoNuevo, 1);
    EXPECT_EQ(e.tamano, 1068);

    e.jugador = 1;
    e.textoFalta = 77;
    const ByteVector bytes = tiros::serie(e);
    EXPECT_EQ(bytes.size(), ReglasBillar::ReglasEstadoData::TAMANO_SERIE);  // the base fields only
    const Estado leido = tiros::releer<Estado>(bytes);
    EXPECT_EQ(leido.jugador, 1);
    EXPECT_EQ(leido.textoFalta, 77);

    ByteVector corto(bytes.begin(), bytes.end() - 1);
    const ByteVector ajeno = tiros::serie(ReglasBillar::ReglasEstadoData{});
    tiros::rechazados<Estado>({corto, ajeno, {}});

    // The whole rule set reads its own form back and refuses a foreign one unchanged.
    empezar();
    ByteVector forma;
    drill.serialize(forma);
    DrillPrueba otro;
    ByteCursor cursor(forma);
    otro.deserialize(cursor);
    EXPECT_TRUE(cursor.atEnd());
}

TEST_F(DrillBase, AnAttemptEndedByItsFirstShotIsCountedWithoutAResult) {
    empezar();
    EXPECT_EQ(drill.colocaciones, 1);
    EXPECT_EQ(drill.estadoDrill().intentoNuevo, 1);
    const std::int64_t inicio = drill.getParametrosResultado().inicio;
    EXPECT_NEAR(static_cast<double>(inicio), static_cast<double>(GameRulesDrillBase::ahoraMs()), 60'000.0);
    EXPECT_EQ(drill.getParametrosResultado().fin, 0);

    tirar({tiros::embocada(0)});
    EXPECT_EQ(eventos, (std::vector<int>{2}));
    // Restarted: a fresh state and the layout placed again.
    EXPECT_EQ(drill.colocaciones, 2);
    EXPECT_EQ(drill.estadoDrill().intentoNuevo, 1);
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
    EXPECT_NEAR(bolas.balls[1].position.y, 0.25 * tiros::L, 1e-12);
    EXPECT_FALSE(bolas.balls[3].estaEnJuego());
    EXPECT_EQ(drill.juegoEnCurso, 1);
}

TEST_F(DrillBase, AnAttemptOfSeveralShotsGivesOneAttemptAndOneResult) {
    empezar();
    const std::thread::id partida = std::this_thread::get_id();
    tirar({tiros::choque(0, 1), tiros::embocada(1)});
    EXPECT_EQ(drill.estadoDrill().intentoNuevo, 0);
    EXPECT_EQ(drill.colocaciones, 1);
    tirar({tiros::choque(0, 2), tiros::embocada(2)});
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    for (const auto& h : hilos) EXPECT_EQ(h, partida);  // synchronously, on the match thread

    const ParametrosResultado p = ultimo;
    EXPECT_EQ(p.puntuacion, 2);
    EXPECT_EQ(p.completado, 1);
    EXPECT_GE(p.fin, p.inicio);
    EXPECT_TRUE(p.mesa.empty());
    EXPECT_TRUE(p.tapete.empty());
    EXPECT_EQ(drill.colocaciones, 2);
    // The restart started the next attempt's clock.
    EXPECT_EQ(drill.getParametrosResultado().fin, 0);
    EXPECT_GE(drill.getParametrosResultado().inicio, p.inicio);

    // The next attempt fails at its second shot: attempt counted, result recorded as failed.
    eventos.clear();
    tirar({tiros::choque(0, 1)});
    tirar({tiros::embocada(0)});
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(ultimo.completado, 0);
    EXPECT_EQ(ultimo.puntuacion, 0);
}

TEST_F(DrillBase, DrillsOfferNothingToMoveOrChoose) {
    empezar();
    for (std::int32_t n = 0; n < 16; ++n) EXPECT_FALSE(drill.permiteMoverBola(n));
    EXPECT_FALSE(drill.esPartidaCompetitiva());
    EXPECT_TRUE(drill.guardaEstadisticas());
    EXPECT_EQ(drill.getPuntuacion(0), -1.0f);
    EXPECT_TRUE(drill.opcionesTurnoActivas.empty());
    EXPECT_EQ(drill.numJugadores, 1);
    EXPECT_TRUE(drill.opciones.empty());
    // After a shot the called ball is the ball on.
    drill.estado->bolaNominada = 2;
    tirar({tiros::choque(0, 1)});
    EXPECT_EQ(drill.getBolaObjetivo(), 2);
}

}  // namespace
