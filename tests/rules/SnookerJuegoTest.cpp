// Scripted snooker shots through procesarTiro: pots and the ball on, nominated colours, fouls
// and their points, misses with the replacement of the balls and the third miss, the replace
// limit, the free ball, touching balls, the re-spotted black, the end of the frame and the
// option to end it, status texts and the referee's calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SnookerPrueba.h"
#include "rules/BilliardsEventsContext.h"
#include "players/ResultadoPartido.h"
#include "rules/ReglasSnooker.h"

namespace {

using namespace tiros;

class SnookerJuego : public SnookerPrueba {
protected:
    void SetUp() override {
        SnookerPrueba::SetUp();
        bolas = juegoSnooker();
        iniciar(reglas, bolas);
    }

    /// An open table: the cue ball at (0, -0.8), reds 1 and 2 in view, the colours on their
    /// spots; the ball on a red, the break over.
    void mesaAbierta() {
        disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0),
                 {{1, Vector3d(0.4, 0.5, 0.0)},
                  {2, Vector3d(-0.5, 0.6, 0.0)},
                  {16, reglas.getPuntoColor(16)},
                  {17, reglas.getPuntoColor(17)},
                  {18, reglas.getPuntoColor(18)},
                  {19, reglas.getPuntoColor(19)},
                  {20, reglas.getPuntoColor(20)},
                  {21, reglas.getPuntoColor(21)}});
        bolaOn(reglas, 1);
    }

    GeneralSnookerRules::ReglasEstadoDataSnooker& e() { return reglas.estadoSnooker(); }
    std::int32_t puntos(int lado) { return e().resultado.puntos[static_cast<std::size_t>(lado)]; }
    void marcador(int a, int b) { e().resultado.puntos = {a, b}; }
    /// Paths of the queued referee speech, pauses as "".
    std::vector<std::wstring> locuciones() {
        std::vector<std::wstring> v;
        for (const auto& item : reglas.locuciones.items) v.push_back(voz->ruta(item.sonido));
        return v;
    }
    static bool termina(const std::wstring& ruta, const std::wstring& fin) {
        return ruta.size() >= fin.size() && ruta.compare(ruta.size() - fin.size(), fin.size(), fin) == 0;
    }

    ReglasSnooker reglas;
    RackBolas bolas;
};

}  // namespace

TEST_F(SnookerJuego, BreakOffState) {
    EXPECT_EQ(e().saque, 1);
    EXPECT_EQ(e().bolaEnJuego, 1);
    EXPECT_EQ(e().bolaNominada, 1);
    EXPECT_EQ(e().rojasEnMesa, 15);
    EXPECT_EQ(e().colorLibre, 0);
    EXPECT_EQ(reglas.textoEstado, "Break off");
    EXPECT_EQ(reglas.getBolaObjetivo(), 1);
    ASSERT_NE(bolas.balls[0].placementArea(), nullptr);
    EXPECT_EQ(bolas.balls[0].placementArea()->tipo(), Area::SEMICIRCULO);
    // Both records start with balls potted and snookers laid at 0.
    EXPECT_EQ(e().resultado.registros[0].ballsPocketed, 0);
    EXPECT_EQ(e().resultado.registros[1].reservado, 0);
    // The break: a red in, the breaker's visit and break-off flag recorded.
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(5)});
    EXPECT_EQ(e().saque, 0);
    EXPECT_EQ(puntos(0), 1);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(e().resultado.registros[0].turns, 1);
    EXPECT_EQ(e().resultado.registros[0].breakGame, 1);
    EXPECT_EQ(e().resultado.registros[0].shotsMade, 1);
    EXPECT_EQ(e().rojasEnMesa, 14);
    // The break factors are gone after the first shot.
    for (int n = 1; n <= 21; ++n) EXPECT_EQ(bolas.balls[static_cast<std::size_t>(n)].factors, Vector3d(1.0, 1.0, 1.0));
}

TEST_F(SnookerJuego, RedThenNominatedColourMakeABreak) {
    mesaAbierta();
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(1)});
    EXPECT_EQ(puntos(0), 1);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(e().colorLibre, 1);
    EXPECT_EQ(e().bolaEnJuego, 18);  // the colour nearest the cue ball
    EXPECT_EQ(reglas.textoEstado, "Ball on: a colour");
    EXPECT_EQ(reglas.getBolasNominables(bolas), (std::vector<std::int32_t>{16, 17, 18, 19, 20, 21}));

    EXPECT_FALSE(reglas.nominarBola(2));  // a red while on a colour
    EXPECT_TRUE(reglas.nominarBola(21));
    EXPECT_EQ(e().bolaEnJuego, 21);
    EXPECT_EQ(e().bolaNominada, 21);

    tirar(reglas, bolas, {golpe(), choque(0, 21), embocada(21)});
    EXPECT_EQ(puntos(0), 8);
    EXPECT_EQ(e().resultado.registros[0].serieActual, 8);
    EXPECT_EQ(reglas.getPuntuacion(0), 8.0f);
    EXPECT_EQ(e().bolasTacada[0][0], 1);
    EXPECT_EQ(e().bolasTacada[0][6], 1);
    EXPECT_EQ(e().resultado.registros[0].ballsPocketed, 2);
    // The black is back on its spot; the ball on is the remaining red.
    EXPECT_TRUE(bolas.balls[21].estaEnJuego());
    EXPECT_NEAR((bolas.balls[21].position - reglas.getPuntoColor(21)).length(), 0.0, 1e-12);
    EXPECT_EQ(e().bolaEnJuego, 2);
    EXPECT_EQ(e().colorLibre, 0);
    EXPECT_EQ(reglas.textoEstado, "Ball on: a red");

    // A safety ends the visit: the other side comes in with a fresh break.
    tirar(reglas, bolas, {golpe(), choque(0, 2)});
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().resultado.registros[1].turns, 1);
    EXPECT_EQ(e().resultado.registros[0].maxRun, 8);
    EXPECT_EQ(e().falta, 0);
}

TEST_F(SnookerJuego, FoulsAndTheirPoints) {
    struct Caso {
        const char* nombre;
        int bolaEnJuego;               // the ball on (called) before the shot
        std::vector<EventoTurno> eventos;
        std::int32_t codigo;           // textoFalta
        std::int32_t recibe;           // points to the other side
    };
    const std::vector<Caso> casos = {
        {"cue ball potted", 1, {golpe(), choque(0, 1), embocada(0)}, 3, 4},
        {"black off the table", 1, {golpe(), choque(0, 1), choque(1, 21), fuera(21)}, 4, 7},
        {"pink potted while on a red", 1, {golpe(), choque(0, 1), choque(1, 20), embocada(20)}, 7, 6},
        {"red potted while on the blue", 19, {golpe(), choque(0, 19), choque(19, 2), embocada(2)}, 8, 5},
        {"wrong ball first", 1, {golpe(), choque(0, 19)}, 6, 5},
        {"no ball hit", 19, {golpe()}, 5, 5},
        {"cue ball over a ball", 1, {golpe(), saltoSobre(0, 18), choque(0, 1)}, 17, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        iniciar(reglas, bolas);
        mesaAbierta();
        bolaOn(reglas, c.bolaEnJuego, c.bolaEnJuego != 1);
        // Side 0 needs snookers: a contact foul is then not a miss.
        marcador(0, 80);
        tirar(reglas, bolas, c.eventos);
        EXPECT_EQ(e().falta, 1);
        EXPECT_EQ(e().textoFalta, c.codigo);
        EXPECT_EQ(puntos(1), 80 + c.recibe);
        EXPECT_EQ(puntos(0), 0);
        EXPECT_EQ(e().jugador, 1);
        EXPECT_EQ(e().resultado.registros[0].fouls, 1);
        EXPECT_TRUE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPETIR));
        EXPECT_EQ(ofrecida(reglas, GeneralSnookerRules::OPCION_REPONER), c.codigo == 17);
        // Colours that left are back on their spots; after a foul the ball on is a red.
        EXPECT_TRUE(bolas.balls[20].estaEnJuego());
        EXPECT_TRUE(bolas.balls[21].estaEnJuego());
        EXPECT_EQ(e().bolaEnJuego, 1);
        EXPECT_EQ(reglas.getTextoFalta().empty(), false);
    }
}

TEST_F(SnookerJuego, CueBallInOffGoesToTheD) {
    mesaAbierta();
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(0)});
    const Bola& blanca = bolas.balls[0];
    EXPECT_TRUE(blanca.estaEnJuego());
    ASSERT_NE(blanca.placementArea(), nullptr);
    EXPECT_EQ(blanca.placementArea()->tipo(), Area::SEMICIRCULO);
    EXPECT_EQ(e().blancaEnD, 1);
    EXPECT_EQ(reglas.getTextoFalta(), "Foul: cue ball potted.");
}

TEST_F(SnookerJuego, MissReplacementAndTheThirdMiss) {
    mesaAbierta();
    const Vector3d inicio = bolas.balls[0].position;
    const auto fallar = [&] {
        tirar(reglas, bolas, {golpe()}, [](RackBolas& b) { b.balls[0].position = Vector3d(0.7, 0.2, 0.0); });
    };
    fallar();
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_MISS);
    EXPECT_EQ(puntos(1), 4);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().reposiciones[0], 1);
    ASSERT_TRUE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPONER));

    // The incoming side has the balls replaced: the offender plays again from where it stood.
    elegir(reglas, bolas, GeneralSnookerRules::OPCION_REPONER);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(bolas.balls[0].position, inicio);
    EXPECT_EQ(e().bolaEnJuego, 1);
    EXPECT_EQ(e().fallosSeguidos[0], 1);
    EXPECT_EQ(e().falta, 0);

    fallar();
    EXPECT_EQ(puntos(1), 8);
    elegir(reglas, bolas, GeneralSnookerRules::OPCION_REPONER);
    EXPECT_EQ(e().fallosSeguidos[0], 2);
    EXPECT_EQ(e().mensajeId, GeneralSnookerRules::AVISO_TERCER_MISS);
    EXPECT_EQ(e().mensajeMs, 6000);
    EXPECT_EQ(e().mensajePendiente, 1);

    // The third miss with a ball on in full view loses the frame.
    fallar();
    EXPECT_EQ(e().juegoTerminado, 1);
    EXPECT_EQ(reglas.juegoEnCurso, 0);
    EXPECT_EQ(e().resultado.ganador, 1);
}

TEST_F(SnookerJuego, OffenderPlaysAgainFromTheBallsLeft) {
    mesaAbierta();
    tirar(reglas, bolas, {golpe(), choque(0, 19)}, [](RackBolas& b) { b.balls[0].position = Vector3d(0.2, 0.1, 0.0); });
    ASSERT_EQ(e().jugador, 1);
    // The incoming side moves nothing and asks the offender to play on.
    elegir(reglas, bolas, GeneralSnookerRules::OPCION_REPETIR);
    EXPECT_EQ(e().jugador, 0);
    EXPECT_EQ(bolas.balls[0].position, Vector3d(0.2, 0.1, 0.0));
    EXPECT_EQ(e().fallosSeguidos[0], 0);
    EXPECT_EQ(e().reposiciones[0], 0);
    EXPECT_EQ(puntos(1), 5);
}

TEST_F(SnookerJuego, ReplaceLimitGivesBallInHandAnywhere) {
    reglas.valoresOpciones[static_cast<std::size_t>(reglas.buscarOpcion("MAX_REPLACES"))] = 1;
    mesaAbierta();
    tirar(reglas, bolas, {golpe()});
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_MISS);
    EXPECT_FALSE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPONER));
    EXPECT_TRUE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPETIR));
    EXPECT_EQ(bolas.balls[0].placementArea(), &reglas.zonaMesa);
    EXPECT_TRUE(bolas.balls[0].hasPlacementArea);
    EXPECT_EQ(e().blancaEnD, 0);
}

TEST_F(SnookerJuego, ShotClockFoulCountsAsAMiss) {
    mesaAbierta();
    tirar(reglas, bolas, {tiempoAgotado()});
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_TIEMPO);
    EXPECT_EQ(e().tiempoAgotado, 1);
    EXPECT_EQ(e().faltaTiempoAnterior, 1);
    EXPECT_EQ(puntos(1), 4);
    EXPECT_EQ(e().resultado.registros[0].fouls, 1);
    EXPECT_TRUE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPONER));
}

TEST_F(SnookerJuego, MissLevelRookieNeverCallsAMissFromASnooker) {
    // Red 1 alone behind the blue, the cue ball below: snookered.
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.0, 0.6, 0.0)}, {19, Vector3d(0.0, 0.0, 0.0)}});
    bolaOn(reglas, 1);
    for (const auto& [opcion, codigo] : {std::pair{"MISS_LEVEL_ROOKIE", GeneralSnookerRules::FALTA_BOLA_EQUIVOCADA},
                                         std::pair{"MISS_LEVEL_PRO", GeneralSnookerRules::FALTA_MISS}}) {
        SCOPED_TRACE(opcion);
        reglas.valoresOpciones.fill(0);
        reglas.valoresOpciones[static_cast<std::size_t>(reglas.buscarOpcion("MAX_REPLACES"))] = 100;
        reglas.valoresOpciones[static_cast<std::size_t>(reglas.buscarOpcion(opcion))] = 1;
        e().jugador = 0;
        e().resultado.puntos = {0, 0};
        const RackBolas guardadas = bolas;
        tirar(reglas, bolas, {golpe(), choque(0, 19)});
        EXPECT_EQ(e().textoFalta, codigo);
        EXPECT_EQ(puntos(1), 5);
        bolas = guardadas;
        antes = bolas;
        bolaOn(reglas, 1);
    }
}

TEST_F(SnookerJuego, FreeBallOnlyWhenSnookeredFromEveryPointOfTheD) {
    // The only red ringed by the six colours: no point of the D sees it.
    const Vector3d roja(0.0, 0.6, 0.0);
    const auto anillo = [&](double grados) {
        const double a = grados * std::numbers::pi / 180.0;
        return roja + Vector3d(std::cos(a), std::sin(a), 0.0) * (2.1 * R);
    };
    disponer(reglas, bolas, Vector3d(0.3, -0.5, 0.0),
             {{1, roja}, {16, anillo(170)}, {17, anillo(210)}, {18, anillo(250)}, {19, anillo(290)}, {20, anillo(330)},
              {21, anillo(10)}});
    bolaOn(reglas, 1);
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(0)});
    ASSERT_EQ(e().textoFalta, 3);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().bolaLibre.activa, 1);
    EXPECT_EQ(e().bolaLibre.bolaSustituida, 1);
    const std::int32_t libre = e().bolaLibre.bolaLibreNominada;
    EXPECT_GE(libre, 16);
    EXPECT_EQ(e().bolaNominada, libre);
    EXPECT_EQ(e().mensajeId, GeneralSnookerRules::AVISO_BOLA_LIBRE);
    EXPECT_EQ(reglas.textoEstado, "Free ball, taken as a red");
    // Reds and colours may be nominated; the nominated free ball counts as a red.
    EXPECT_EQ(reglas.getBolasNominables(bolas).size(), 7u);
    EXPECT_TRUE(reglas.nominarBola(libre));
    tirar(reglas, bolas, {golpe(), choque(0, libre), embocada(libre)});
    EXPECT_EQ(e().falta, 0);
    EXPECT_EQ(puntos(1), 4 + 1);
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().colorLibre, 1);
    EXPECT_EQ(e().bolasTacada[1][0], 1);
    EXPECT_TRUE(bolas.balls[static_cast<std::size_t>(libre)].estaEnJuego());
    EXPECT_EQ(e().bolaLibre.activa, 0);
}

TEST_F(SnookerJuego, NoFreeBallWhenPartOfTheDSeesABallOn) {
    // The blue hides the red from the cue ball's first place in the D only.
    disponer(reglas, bolas, Vector3d(0.3, -0.5, 0.0),
             {{1, Vector3d(4 * R, 0.5, 0.0)}, {19, Vector3d(4 * R, -0.3, 0.0)}});
    bolaOn(reglas, 1);
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(0)});
    ASSERT_EQ(e().textoFalta, 3);
    ASSERT_TRUE(reglas.estaSnookeado(bolas, 1, nullptr));  // from where the cue ball was put
    EXPECT_EQ(e().bolaLibre.activa, 0);
    EXPECT_EQ(e().bolaNominada, 1);
}

TEST_F(SnookerJuego, TouchingBall) {
    mesaAbierta();
    // A safety that leaves the cue ball touching red 2.
    const Vector3d pegada = bolas.balls[2].position + Vector3d(0.0, -(2 * R + 5e-6), 0.0);
    tirar(reglas, bolas, {golpe(), choque(0, 1)}, [&](RackBolas& b) { b.balls[0].position = pegada; });
    EXPECT_EQ(e().jugador, 1);
    EXPECT_EQ(e().bolaPegada, 2);
    EXPECT_EQ(e().mensajeId, GeneralSnookerRules::AVISO_BOLA_PEGADA);
    const RackBolas guardadas = bolas;

    // Played away (the cue travels away from the red) the shot needs no contact.
    tirar(reglas, bolas, {golpe(Vector3d(0.0, -2.0, 0.0))}, [](RackBolas& b) { b.balls[0].position.y -= 0.5; });
    EXPECT_EQ(e().falta, 0);
    EXPECT_EQ(e().jugador, 0);

    // Into the touching red without playing away: foul 16 (side 1 needs snookers, so no miss).
    bolas = guardadas;
    antes = bolas;
    e().jugador = 1;
    e().bolaPegada = 2;
    bolaOn(reglas, 1);
    marcador(90, 0);
    tirar(reglas, bolas, {golpe(Vector3d(0.0, 2.0, 0.0)), choque(0, 2)});
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_BOLA_PEGADA);
    EXPECT_EQ(puntos(0), 94);

    // The same shot when a miss could be called: the ball on was hit, so it is the touching-ball
    // foul with its points, never a miss, and the balls are not offered back.
    bolas = guardadas;
    antes = bolas;
    e().jugador = 1;
    e().bolaPegada = 2;
    bolaOn(reglas, 1);
    marcador(0, 0);
    tirar(reglas, bolas, {golpe(Vector3d(0.0, 2.0, 0.0)), choque(0, 2)});
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_BOLA_PEGADA);
    EXPECT_EQ(puntos(0), 4);
    EXPECT_EQ(e().reposiciones[1], 0);
    EXPECT_FALSE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPONER));
}

TEST_F(SnookerJuego, LevelClearanceRespotsTheBlackAndADrawDecides) {
    disponer(reglas, bolas, Vector3d(0.0, 0.5, 0.0), {{21, reglas.getPuntoColor(21)}});
    bolaOn(reglas, 21);
    marcador(30, 37);
    // The draws of the re-spotting (three for the black, three for the cue ball), then the toss.
    utiles_random::RandomGeneratorUInt copia = utiles_random::rulesGenerator();
    for (int i = 0; i < 6; ++i) copia.draw();
    const std::uint32_t sorteo = copia.draw();
    tirar(reglas, bolas, {golpe(), choque(0, 21), embocada(21)});
    EXPECT_EQ(puntos(0), 37);
    EXPECT_EQ(e().juegoTerminado, 0);
    EXPECT_TRUE(bolas.balls[21].estaEnJuego());
    EXPECT_NEAR((bolas.balls[21].position - reglas.getPuntoColor(21)).length(), 0.0, 1e-12);
    ASSERT_NE(bolas.balls[0].placementArea(), nullptr);
    EXPECT_EQ(e().blancaEnD, 1);
    EXPECT_TRUE(ofrecida(reglas, GeneralSnookerRules::OPCION_REPETIR));
    EXPECT_EQ(e().jugador, static_cast<std::int8_t>(sorteo & 1u));
    EXPECT_EQ(e().bolaEnJuego, 21);
}

TEST_F(SnookerJuego, TheLastBlackEndsTheFrame) {
    // Potted: the frame goes to the higher score.
    disponer(reglas, bolas, Vector3d(0.0, 0.5, 0.0), {{21, reglas.getPuntoColor(21)}});
    bolaOn(reglas, 21);
    marcador(30, 20);
    tirar(reglas, bolas, {golpe(), choque(0, 21), embocada(21)});
    EXPECT_EQ(e().juegoTerminado, 1);
    EXPECT_EQ(e().resultado.ganador, 0);
    EXPECT_EQ(e().resultado.registros[0].isRunout, 0);

    // A foul on the last black with unequal scores ends it too.
    iniciar(reglas, bolas);
    disponer(reglas, bolas, Vector3d(0.0, 0.5, 0.0), {{21, reglas.getPuntoColor(21)}});
    bolaOn(reglas, 21);
    marcador(40, 30);
    tirar(reglas, bolas, {golpe()});
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_SIN_CONTACTO);
    EXPECT_EQ(puntos(1), 37);
    EXPECT_EQ(e().juegoTerminado, 1);
    EXPECT_EQ(e().resultado.ganador, 0);
}

TEST_F(SnookerJuego, LeadOfMoreThanSevenOnTheBlackOffersTheEnd) {
    disponer(reglas, bolas, Vector3d(0.0, 0.5, 0.0), {{21, reglas.getPuntoColor(21)}});
    bolaOn(reglas, 21);
    e().jugador = 1;
    marcador(50, 20);
    tirar(reglas, bolas, {golpe(), choque(0, 21)});
    ASSERT_EQ(e().jugador, 0);
    ASSERT_TRUE(ofrecida(reglas, GeneralSnookerRules::OPCION_TERMINAR));
    elegir(reglas, bolas, GeneralSnookerRules::OPCION_TERMINAR);
    EXPECT_EQ(e().juegoTerminado, 1);
    EXPECT_EQ(e().resultado.ganador, 0);
}

TEST_F(SnookerJuego, ColoursInOrderOnceTheRedsAreGone) {
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0),
             {{1, Vector3d(0.4, 0.5, 0.0)}, {16, reglas.getPuntoColor(16)}, {17, reglas.getPuntoColor(17)},
              {18, reglas.getPuntoColor(18)}, {19, reglas.getPuntoColor(19)}, {20, reglas.getPuntoColor(20)},
              {21, reglas.getPuntoColor(21)}});
    bolaOn(reglas, 1);
    // The last red: any colour may follow.
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(1)});
    EXPECT_EQ(e().colorLibre, 1);
    EXPECT_EQ(e().rojasEnMesa, 0);
    EXPECT_EQ(reglas.textoEstado, "Ball on: a colour");
    EXPECT_FALSE(reglas.nominarBola(20));  // called, though yellow is lower
    EXPECT_EQ(e().bolaNominada, 20);
    tirar(reglas, bolas, {golpe(), choque(0, 20), embocada(20)});
    EXPECT_EQ(puntos(0), 7);
    EXPECT_TRUE(bolas.balls[20].estaEnJuego());  // re-spotted after the last red
    EXPECT_EQ(e().bolaEnJuego, 16);
    EXPECT_EQ(reglas.textoEstado, "Ball on: yellow");
    EXPECT_EQ(reglas.getBolasNominables(bolas), (std::vector<std::int32_t>{16}));
    EXPECT_FALSE(reglas.nominarBola(17));
    EXPECT_TRUE(reglas.nominarBola(16));
    // Now the colours stay down.
    tirar(reglas, bolas, {golpe(), choque(0, 16), embocada(16)});
    EXPECT_EQ(puntos(0), 9);
    EXPECT_FALSE(bolas.balls[16].estaEnJuego());
    EXPECT_EQ(e().bolaEnJuego, 17);
}

TEST_F(SnookerJuego, RespottingAfterAFoulGivesTheHigherColourItsSpotFirst) {
    // On the yellow (no reds); pink and black potted, the cue ball resting on the black spot.
    disponer(reglas, bolas, reglas.getPuntoColor(21),
             {{16, reglas.getPuntoColor(16)}, {20, Vector3d(0.3, 1.0, 0.0)}, {21, Vector3d(-0.3, 1.2, 0.0)}});
    bolaOn(reglas, 16);
    marcador(0, 60);
    tirar(reglas, bolas, {golpe(), choque(0, 16), choque(16, 20), embocada(20), embocada(21)});
    EXPECT_EQ(e().textoFalta, GeneralSnookerRules::FALTA_COLOR_EMBOCADO);
    EXPECT_EQ(puntos(1), 67);
    EXPECT_NEAR((bolas.balls[20].position - reglas.getPuntoColor(20)).length(), 0.0, 1e-12);
    // The black's spot is covered and the pink took its own first: the blue spot is next.
    EXPECT_NEAR((bolas.balls[21].position - reglas.getPuntoColor(19)).length(), 0.0, 1e-12);
}

TEST_F(SnookerJuego, RefereeCallsAfterAFoulAndTheBreakAnnouncement) {
    reglas.cargarGfx(false, {});
    mesaAbierta();
    tirar(reglas, bolas, {golpe(), choque(0, 1), embocada(0)});
    const auto v = locuciones();
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(termina(v.front(), L"foul.ogg"));
    // ... the name of the side to play (possessive) and the points it receives.
    EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const std::wstring& s) { return termina(s, L"player_2p.ogg"); }));
    EXPECT_TRUE(termina(v.back(), L"4.ogg"));

    // A miss starts with the rules' own call.
    iniciar(reglas, bolas);
    mesaAbierta();
    tirar(reglas, bolas, {golpe()});
    ASSERT_FALSE(reglas.locuciones.items.empty());
    EXPECT_TRUE(termina(locuciones().front(), L"rules/Snooker/foul_and_miss.ogg"));

    // The break announcement names the frame with the rules' call.
    reglas.locuciones.vaciar();
    reglas.anunciarSaque();
    const auto a = locuciones();
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](const std::wstring& s) { return termina(s, L"frame.ogg"); }));
    EXPECT_FALSE(std::any_of(a.begin(), a.end(), [](const std::wstring& s) { return termina(s, L"game.ogg"); }));
    EXPECT_TRUE(termina(a.back(), L"to_break.ogg"));
}

TEST_F(SnookerJuego, TheFrameCallsNameTheMatchWhenTheFrameDecidesIt) {
    reglas.cargarGfx(false, {});
    // Best of three frames, side 0 leading 1-0.
    DatosPartido ajustes;
    ajustes.juegosPorSet = 2;
    ajustes.setsPorPartido = 1;
    auto partido = std::make_shared<ResultadoPartido>(ajustes, 2);
    ResultadoPartida primera;
    primera.ganador = 0;
    partido->agregarResultadoPartida(primera);
    const auto empezar = [&] {
        reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0.0f, 0.0f}, 2, 1, true, partido, {}, W, L);
        antes = bolas;
        alGolpe = bolas;
        reglas.locuciones.vaciar();
    };
    const auto llama = [&](const wchar_t* llamada) {
        const auto v = locuciones();
        return std::any_of(v.begin(), v.end(), [&](const std::wstring& s) { return termina(s, llamada); });
    };

    // The last black: the leader's frame wins the match, the other side's only the frame.
    struct Caso { int a, b; const wchar_t* llamada; const wchar_t* otra; };
    for (const Caso& c : {Caso{30, 20, L"match_win.ogg", L"frame_win.ogg"}, Caso{20, 30, L"frame_win.ogg", L"match_win.ogg"}}) {
        empezar();
        disponer(reglas, bolas, Vector3d(0.0, 0.5, 0.0), {{21, reglas.getPuntoColor(21)}});
        bolaOn(reglas, 21);
        marcador(c.a, c.b);
        tirar(reglas, bolas, {golpe(), choque(0, 21), embocada(21)});
        ASSERT_EQ(e().juegoTerminado, 1);
        EXPECT_TRUE(llama(c.llamada)) << c.a;
        EXPECT_FALSE(llama(c.otra)) << c.a;
    }

    // A concession: by the trailing side it decides the match, by the leader it does not.
    empezar();
    reglas.concederJuego(1);
    EXPECT_TRUE(llama(L"concede_frame_match.ogg"));
    EXPECT_FALSE(llama(L"concede_frame.ogg"));
    empezar();
    reglas.concederJuego(0);
    EXPECT_TRUE(llama(L"concede_frame.ogg"));
    EXPECT_FALSE(llama(L"concede_frame_match.ogg"));

    // The match result itself is left as it was.
    EXPECT_EQ(partido->getNumPartidas(), 1);
    EXPECT_FALSE(partido->estaTerminado());
    EXPECT_EQ(partido->getJuegosSetActual(0), 1);
}

TEST_F(SnookerJuego, EveryJudgedShotIsPublished) {
    int veces = 0;
    std::size_t eventos = 0;
    reglas.eventosSnooker.subscribe(0, [&](const auto& datos) {
        ++veces;
        eventos = datos.data->eventos.size();
    });
    mesaAbierta();
    tirar(reglas, bolas, {golpe(), choque(0, 1)});
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(eventos, 2u);
}

TEST_F(SnookerJuego, EventsNamingBallsOutsideTheSetAreIgnored) {
    mesaAbierta();
    tirar(reglas, bolas, {golpe(), choque(0, 99), embocada(40), fuera(-3), embocada(22), saltoSobre(0, 77)});
    // The contact named no ball of the set: no ball hit.
    EXPECT_EQ(e().falta, 1);
    EXPECT_EQ(e().rojasEnMesa, 2);
}
