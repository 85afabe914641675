#include "rules/ReglasBlackball.h"

#include <gtest/gtest.h>

#include "PartidaPoolPrueba.h"
#include "SerieEstado.h"
#include "foundation/BadRecord.h"
#include "rules/DibujanteReglas.h"

namespace {

using namespace tiros;

class Blackball : public PartidaPool<ReglasBlackball> {
protected:
    void SetUp() override {
        PartidaPool::SetUp();
        empezar(reglas);
    }
    ReglasBlackball::ReglasEstadoDataBlackball& e() { return reglas.estadoBlackball; }
    RegistroJugador& registro(int lado) { return e().resultado.registros[static_cast<std::size_t>(lado)]; }
    // After the break, the table closed: side 0 on balls 1 to 7, side 1 on 9 to 15.
    void mesaCerrada() {
        e().saque = 0;
        e().mesaAbierta = 0;
        e().grupoJugador = {0, 1};
    }
    // Every object ball down but those given, which go to the given places.
    void soloEstas(const std::vector<std::pair<std::size_t, Vector3d>>& bolasEnMesa) {
        for (std::size_t b = 1; b < 16; ++b) quitar(b);
        for (const auto& [b, p] : bolasEnMesa) poner(b, p.x, p.y);
    }

    ReglasBlackball reglas;
};

TEST_F(Blackball, ConstructionAndBreakFromBaulk) {
    EXPECT_EQ(reglas.getNombre(), "Blackball");
    EXPECT_EQ(e().tamano, 229);
    EXPECT_EQ(e().resultado.porPuntos, 0);
    EXPECT_EQ(e().marcasBola[15], 1);
    EXPECT_FALSE(reglas.usaNominacionBola());
    EXPECT_FALSE(reglas.usaNominacionTronera());
    // Head spot on the baulk line, black spot at L/4.
    EXPECT_NEAR(reglas.zonaBolaEnMano[1].y, -0.29349957971420565 * L, 1e-12);
    EXPECT_NEAR(reglas.zonaBolaEnMano[2].y, 0.25 * L, 1e-12);
    // The baulk area reaches from the head cushion to 0.2 L from it.
    const double r = bolas.balls[1].radius;
    EXPECT_DOUBLE_EQ(reglas.zonaBaulk.x, -W / 2.0 + r);
    EXPECT_DOUBLE_EQ(reglas.zonaBaulk.y, -L / 2.0 + r);
    EXPECT_DOUBLE_EQ(reglas.zonaBaulk.ancho, W - 2.0 * r);
    EXPECT_DOUBLE_EQ(reglas.zonaBaulk.alto, 0.2 * L - r - 0.00001);
    EXPECT_TRUE(bolas.balls[0].hasPlacementArea);
    EXPECT_EQ(bolas.balls[0].placementArea(), &reglas.zonaBaulk);
    EXPECT_NEAR(bolas.balls[0].position.y, reglas.zonaBolaEnMano[1].y, 1e-9);
    EXPECT_EQ(registro(0).madeSpecialBall, 0);
    EXPECT_EQ(registro(0).shotsSpecialBall, 0);
    EXPECT_EQ(reglas.textoEstado, "Break");
}

TEST_F(Blackball, BreakThatPotsTheBlackIsBrokenAgainBySameSide) {
    // Whatever else happened (here a scratch), the same side breaks again from a new rack.
    tirar(reglas, {choque(0, 1), embocada(8, 2), embocada(3, 1), embocada(0, 4)});
    EXPECT_FALSE(e().falta);
    EXPECT_EQ(e().saque, 1);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(registro(0).turns, 1);
    EXPECT_EQ(registro(0).breakGame, 1);
    EXPECT_EQ(registro(0).fouls, 0);
    EXPECT_TRUE(bolas.balls[8].estaEnJuego());
    EXPECT_TRUE(bolas.balls[3].estaEnJuego());
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
    EXPECT_EQ(bolas.balls[0].placementArea(), &reglas.zonaBaulk);
}

TEST_F(Blackball, IllegalBreakOffersReRacks) {
    // Nothing potted and one ball crossing the middle (twice, counted once): foul 6.
    tirar(reglas, {choque(0, 1), banda(1), cambioZona(1, 7, 8), cambioZona(1, 8, 7)});
    EXPECT_TRUE(e().falta);
    EXPECT_EQ(e().textoFalta, ReglasBlackball::FALTA_SAQUE);
    EXPECT_EQ(reglas.getTextoFalta(),
              "Illegal break: nothing potted and fewer than two object balls crossed the middle of the table.");
    EXPECT_EQ(registro(0).fouls, 1);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(registro(1).turns, 1);
    EXPECT_EQ(e().tiroLibre, 1);
    EXPECT_EQ(e().mensajeId, ReglasBlackball::MENSAJE_TIRO_LIBRE);
    EXPECT_EQ(e().mensajeMs, 6000);
    EXPECT_TRUE(e().mensajePendiente);
    EXPECT_TRUE(ofrecida(reglas, ReglasBlackball::OPCION_RECOLOCAR_Y_SACAR));
    EXPECT_TRUE(ofrecida(reglas, ReglasBlackball::OPCION_RECOLOCAR_SACA_RIVAL));
    EXPECT_TRUE(ofrecida(reglas, ReglasBlackball::OPCION_BOLA_EN_MANO));  // cue ball left on the table
    EXPECT_EQ(reglas.textoEstado, "Open table");

    // The incoming side has it re-racked for the other side to break.
    elegirOpcion(reglas, ReglasBlackball::OPCION_RECOLOCAR_SACA_RIVAL);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(e().saque, 1);
    EXPECT_EQ(registro(1).turns, 2);
    EXPECT_TRUE(bolas.balls[1].estaEnJuego());
    EXPECT_EQ(reglas.textoEstado, "Break");

    // Two balls crossing the middle make a legal break that pots nothing: the turn passes.
    tirar(reglas, {choque(0, 1), cambioZona(1, 7, 8), cambioZona(2, 8, 7)});
    EXPECT_FALSE(e().falta);
    EXPECT_EQ(e().jugador, 1);
}

TEST_F(Blackball, ScratchOnAnIllegalBreakShowsCodeSevenOnly) {
    tirar(reglas, {choque(0, 1), embocada(0, 3)});
    EXPECT_EQ(e().textoFalta, ReglasBlackball::FALTA_BLANCA);
    EXPECT_EQ(registro(0).fouls, 1);
    EXPECT_TRUE(ofrecida(reglas, ReglasBlackball::OPCION_RECOLOCAR_Y_SACAR));
    EXPECT_FALSE(ofrecida(reglas, ReglasBlackball::OPCION_BOLA_EN_MANO));  // already in hand
    EXPECT_TRUE(bolas.balls[0].hasPlacementArea);

    // Re-rack with the side at the table breaking.
    elegirOpcion(reglas, ReglasBlackball::OPCION_RECOLOCAR_Y_SACAR);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().saque, 1);
}

TEST_F(Blackball, OpenTableGroups) {
    struct Caso {
        std::vector<EventoTurno> eventos;
        bool abierta;
        std::array<std::uint8_t, 2> grupos;
        std::int32_t acreditadas;
    };
    const std::vector<Caso> casos = {
        {{choque(0, 3), embocada(3, 2)}, false, {0, 1}, 1},
        {{choque(0, 12), embocada(12, 2)}, false, {1, 0}, 1},
        {{choque(0, 3), embocada(3, 2), embocada(12, 5)}, true, {0, 0}, 2},
    };
    for (const Caso& c : casos) {
        ReglasBlackball r;
        empezar(r);
        r.estadoBlackball.saque = 0;
        tirar(r, c.eventos);
        EXPECT_FALSE(r.estadoBlackball.falta);
        EXPECT_EQ(r.estadoBlackball.mesaAbierta != 0, c.abierta);
        EXPECT_EQ(r.estadoBlackball.grupoJugador, c.grupos);
        EXPECT_EQ(r.estadoBlackball.jugador, 0);  // the visit goes on
        EXPECT_EQ(r.estadoBlackball.resultado.registros[0].ballsPocketed, c.acreditadas);
        EXPECT_EQ(r.estadoBlackball.resultado.registros[0].serieActual, c.acreditadas);
    }
}

TEST_F(Blackball, FoulGivesAFreeShot) {
    mesaCerrada();
    // Side 0 (balls 1 to 7) hits ball 10 first: foul 13, side 1 has a free shot.
    tirar(reglas, {choque(0, 10), banda(10)});
    EXPECT_EQ(e().textoFalta, ReglasBlackball::FALTA_PRIMERA_BOLA);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().tiroLibre, 1);
    EXPECT_EQ(e().mensajeId, ReglasBlackball::MENSAJE_TIRO_LIBRE);
    EXPECT_TRUE(ofrecida(reglas, ReglasBlackball::OPCION_BOLA_EN_MANO));
    EXPECT_EQ(reglas.textoEstado, "Free shot");

    // The free shot: hitting the black first is no foul, and missing keeps the visit.
    tirar(reglas, {choque(0, 8), banda(8)});
    EXPECT_FALSE(e().falta);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().tiroLibre, 0);
    // Then an ordinary miss ends it.
    tirar(reglas, {choque(0, 9), banda(9)});
    EXPECT_FALSE(e().falta);
    EXPECT_EQ(e().jugador, 0);
}

TEST_F(Blackball, CueBallInHandOnRequestAfterAFoul) {
    mesaCerrada();
    tirar(reglas, {choque(0, 10), banda(10)});
    poner(0, 0.2, 0.4);
    elegirOpcion(reglas, ReglasBlackball::OPCION_BOLA_EN_MANO);
    EXPECT_TRUE(bolas.balls[0].hasPlacementArea);
    EXPECT_EQ(bolas.balls[0].placementArea(), &reglas.zonaBaulk);
    EXPECT_NEAR(bolas.balls[0].position.y, reglas.zonaBolaEnMano[1].y, 1e-9);
    EXPECT_EQ(e().tiroLibre, 1);  // the free shot is still to come
    EXPECT_EQ(e().jugador, 1);
}

TEST_F(Blackball, TheBlackWinsOrLoses) {
    struct Caso {
        std::string nombre;
        bool grupoVacio;
        std::vector<EventoTurno> eventos;
        std::int32_t ganador;
        std::int32_t falta;
    };
    const std::vector<Caso> casos = {
        {"on the black, potted legally", true, {choque(0, 8), embocada(8, 3)}, 0, 0},
        {"group not cleared", false, {choque(0, 1), embocada(8, 3)}, 1, ReglasBlackball::FALTA_NEGRA},
        {"on the black with a scratch", true, {choque(0, 8), embocada(8, 3), embocada(0, 2)}, 1,
         ReglasBlackball::FALTA_NEGRA},
        {"open table", false, {choque(0, 2), embocada(8, 3)}, 1, ReglasBlackball::FALTA_NEGRA},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ReglasBlackball r;
        empezar(r);
        auto& est = r.estadoBlackball;
        est.saque = 0;
        if (c.nombre != "open table") {
            est.mesaAbierta = 0;
            est.grupoJugador = {0, 1};
        }
        if (c.grupoVacio) {
            for (std::size_t b = 1; b <= 7; ++b) quitar(b);
            est.bolasGrupo[0] = 0;
        }
        est.resultado.registros[0].turns = 1;
        tirar(r, c.eventos);
        EXPECT_TRUE(est.juegoTerminado);
        EXPECT_EQ(est.resultado.ganador, c.ganador);
        EXPECT_EQ(est.falta ? est.textoFalta : 0, c.falta);
        const RegistroJugador& g = est.resultado.registros[0];
        if (c.ganador == 0) {
            EXPECT_EQ(g.madeSpecialBall, 1);
            EXPECT_EQ(g.shotsSpecialBall, 1);
            EXPECT_EQ(g.ballsPocketed, 1);
            EXPECT_EQ(g.isRunout, 1);
        } else {
            EXPECT_EQ(g.madeSpecialBall, 0);
        }
    }
}

TEST_F(Blackball, BallsOffTheTableAreSpottedBlackFirstThenTheIncomingGroup) {
    mesaCerrada();
    soloEstas({{2, {0.4, 0.3, 0}}, {8, {0.4, 0.1, 0}}, {9, {0.4, -0.1, 0}}, {5, {-0.4, 0.0, 0}}});
    tirar(reglas, {choque(0, 2), banda(2), fuera(2), fuera(8), fuera(9)});
    EXPECT_EQ(e().textoFalta, ReglasBlackball::FALTA_FUERA_MESA);
    EXPECT_FALSE(e().juegoTerminado);  // the black leaving the table does not end the game
    const double r = bolas.balls[8].radius;
    for (std::size_t b : {2, 8, 9}) {
        EXPECT_TRUE(bolas.balls[b].estaEnJuego());
        EXPECT_DOUBLE_EQ(bolas.balls[b].position.x, 0.0);
    }
    // The black on the foot spot; side 1's ball 9 behind it, then ball 2.
    EXPECT_NEAR(bolas.balls[8].position.y, L / 4.0, 1e-12);
    EXPECT_NEAR(bolas.balls[9].position.y, L / 4.0 + 2.0 * r + 0.00001, 1e-9);
    EXPECT_GT(bolas.balls[2].position.y, bolas.balls[9].position.y + 2.0 * r);
    EXPECT_EQ(e().bolasGrupo, (std::array<std::uint8_t, 2>{2, 1}));
}

TEST_F(Blackball, NoStraightLineToALegalBallWaivesTheCushion) {
    e().saque = 0;
    // Ball 1 hidden behind the black; nothing else left.
    soloEstas({{1, {0.0, 0.5, 0}}, {8, {0.0, 0.0, 0}}});
    poner(0, 0.0, -0.5);
    // Side 0 plays a legal miss; side 1 has no straight line to ball 1.
    tirar(reglas, {choque(0, 1), banda(1)});
    EXPECT_FALSE(e().falta);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().exencionBanda, 1);
    EXPECT_EQ(e().mensajeId, ReglasBlackball::MENSAJE_SIN_TIRO_DIRECTO);
    EXPECT_EQ(reglas.textoEstado, "Open table, no direct shot");
    // Side 1's shot reaches no cushion after the contact: no foul.
    tirar(reglas, {choque(0, 1)});
    EXPECT_FALSE(e().falta);
    // With a clear line the cushion is needed again.
    poner(8, 0.5, 0.0);
    tirar(reglas, {choque(0, 1)});
    EXPECT_EQ(e().exencionBanda, 0);
    tirar(reglas, {choque(0, 1)});
    EXPECT_EQ(e().textoFalta, ReglasBlackball::FALTA_SIN_BANDA);
}

TEST_F(Blackball, CueBallJumpingABallIsAFoul) {
    mesaCerrada();
    tirar(reglas, {saltoSobre(0, 9), choque(0, 3), banda(3)});
    EXPECT_EQ(e().textoFalta, ReglasBlackball::FALTA_SALTO);
    mesaCerrada();
    // After a cushion the jump is no foul.
    tirar(reglas, {banda(0), saltoSobre(0, 9), choque(0, 9), banda(9)});
    EXPECT_FALSE(e().falta);
}

TEST_F(Blackball, StatusTexts) {
    struct Caso {
        std::uint8_t saque, abierta, libre, exencion, grupo, quedan;
        std::string texto;
    };
    const std::vector<Caso> casos = {
        {1, 1, 0, 0, 0, 7, "Break"},
        {0, 1, 0, 1, 0, 7, "Open table, no direct shot"},
        {0, 0, 1, 1, 0, 7, "Free shot"},
        {0, 0, 0, 1, 1, 7, "No direct shot at balls 9 to 15"},
        {0, 0, 0, 0, 1, 7, "You are on balls 9 to 15"},
        {0, 0, 0, 0, 0, 0, "You are on the black"},
    };
    for (const Caso& c : casos) {
        e().saque = c.saque;
        e().mesaAbierta = c.abierta;
        e().tiroLibre = c.libre;
        e().exencionBanda = c.exencion;
        e().grupoJugador = {c.grupo, 0};
        e().bolasGrupo = {c.quedan, c.quedan};
        reglas.actualizarTextoEstado();
        EXPECT_EQ(reglas.textoEstado, c.texto);
    }
}

// Records what the strip draws.
class DibujanteFalso : public DibujanteReglas {
public:
    void estadoMarcas(const Color* color) override { colores.push_back(color ? *color : Color{-1, -1, -1, -1}); }
    void triangulos(const std::vector<Vector3d>& vertices) override { numTriangulos += vertices.size() / 3; }
    void quadTexturizado(const std::array<Vector3d, 4>& esquinas, const std::array<std::array<float, 2>, 4>&) override {
        quads.push_back(esquinas);
    }
    void drawArrow(const Color*, const Color*, float, float, float, float, float, float, float) override {}
    float altoPantalla() const override { return 600.0f; }
    float anchoPantalla() const override { return 800.0f; }

    std::vector<Color> colores;
    std::size_t numTriangulos = 0;
    std::vector<std::array<Vector3d, 4>> quads;
};

TEST_F(Blackball, HeadUpStripLayout) {
    reglas.hudX = 5.0f;
    reglas.hudMargen = 10.0f;
    reglas.hudAncho = 100.0f;
    ReglasBillar::MapaColoresBolas colores;
    for (int b = 1; b < 16; ++b) colores[b] = {{0.5f, 0.25f, 0.125f, 1.0f}};
    reglas.setMapaReglas(colores);
    quitar(3);
    reglas.setContextoGrafico(&bolas);
    mesaCerrada();
    e().jugador = 1;  // on balls 9 to 15

    const auto o = reglas.overlay(800.0f, 600.0f);
    EXPECT_FLOAT_EQ(o.limiteHUD, 600.0f - 10.0f - 28.0f - 12.0f);
    EXPECT_EQ(o.fondo, (std::array<float, 4>{5.0f, 590.0f, 105.0f, 550.0f}));
    ASSERT_EQ(o.iconos.size(), 15u);
    // 16 balls at a pitch of 33 px, centred: the row starts at (800 - 528) / 2 = 136.
    EXPECT_FLOAT_EQ(o.iconos[0].x, 136.0f + 33.0f);
    EXPECT_FLOAT_EQ(o.iconos[0].y, 570.0f);
    EXPECT_FLOAT_EQ(o.iconos[0].mitad, 14.0f);
    EXPECT_FLOAT_EQ(o.iconos[0].color[3], 0.85f);
    EXPECT_FLOAT_EQ(o.iconos[2].color[3], 0.1f);  // ball 3 is down
    ASSERT_TRUE(o.hayMarca);
    EXPECT_FLOAT_EQ(o.marca[1][0], 664.0f);  // the row's right end, pointing left
    EXPECT_FLOAT_EQ(o.marca[0][0], 672.0f);

    // Drawn through the renderer's interface; the strip's lower edge is kept.
    DibujanteFalso dibujante;
    ReglasBillar::setDibujante(&dibujante);
    reglas.juegoEnCurso = 1;
    reglas.dibujarOverlay();
    ReglasBillar::setDibujante(nullptr);
    EXPECT_FLOAT_EQ(reglas.getLimiteHUD(), o.limiteHUD);
    EXPECT_EQ(dibujante.quads.size(), 15u);
    EXPECT_EQ(dibujante.numTriangulos, 3u);  // background and marker
    EXPECT_TRUE(reglas.cargarGfx(false, {}));
    EXPECT_FLOAT_EQ(reglas.getLimiteHUD(), 0.0f);
}

TEST_F(Blackball, StateRecordRoundTripsAndRefusesMalformedBytes) {
    e().marcasBola[3] = 0;
    e().mesaAbierta = 0;
    e().grupoJugador = {1, 0};
    e().bolasGrupo = {4, 2};
    e().opcionBlackball2 = 1;
    e().tiroLibre = 1;
    e().exencionBanda = 1;
    const ByteVector bytes = serie(e());
    ASSERT_EQ(bytes.size(), ReglasBlackball::ReglasEstadoDataBlackball::TAMANO_SERIE);
    releer<ReglasBlackball::ReglasEstadoDataBlackball>(bytes);

    const std::size_t base = ReglasBillar::ReglasEstadoData::TAMANO_SERIE;
    std::vector<ByteVector> malos(4, bytes);
    malos[0].resize(bytes.size() - 1);
    malos[1][base - 18] = 211;        // record size
    malos[2][base + 17] = 2;          // group of side 0
    malos[3][base + 19] = 8;          // balls left in group 0
    rechazados<ReglasBlackball::ReglasEstadoDataBlackball>(malos);
}

}  // namespace
