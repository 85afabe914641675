// The snookered test and the reachability of the ball on, and what the rule set hands the
// renderer: the table markings and the head-up overlay's layout.

#include <gtest/gtest.h>

#include <cmath>

#include "SnookerPrueba.h"
#include "rules/DibujanteReglas.h"
#include "rules/ReglasSnooker.h"

namespace {

using namespace tiros;

class SnookerGeometria : public SnookerPrueba {
protected:
    void SetUp() override {
        SnookerPrueba::SetUp();
        bolas = juegoSnooker();
        iniciar(reglas, bolas);
    }
    static Bola en(int n, double x, double y) {
        Bola b(R, 0.142);
        b.number = n;
        b.position = Vector3d(x, y, 0.0);
        return b;
    }
    ReglasSnooker reglas;
    RackBolas bolas;
};

// Records what the rule set draws.
class DibujanteFalso : public DibujanteReglas {
public:
    void estadoMarcas(const Color*) override { ++estados; }
    void triangulos(const std::vector<Vector3d>& v) override { lotes.push_back(v); }
    void quadTexturizado(const std::array<Vector3d, 4>&, const std::array<std::array<float, 2>, 4>&) override {}
    void drawArrow(const Color*, const Color*, float, float, float, float, float z, float a, float b) override {
        ++flechas;
        EXPECT_FLOAT_EQ(z, 1.95e-4f);
        EXPECT_FLOAT_EQ(a, 9e-4f);
        EXPECT_FLOAT_EQ(b, 9e-4f);
    }
    float altoPantalla() const override { return 900.0f; }
    int estados = 0;
    int flechas = 0;
    std::vector<std::vector<Vector3d>> lotes;
};

}  // namespace

TEST_F(SnookerGeometria, SnookeredOnOneTarget) {
    const Bola blanca = en(0, 0.0, -0.8);
    const Bola roja = en(1, 0.0, 0.6);
    std::int32_t bloqueo = 0;
    // Nothing in the way.
    EXPECT_FALSE(GeneralSnookerRules::snookerSobreBola(blanca, roja, {roja}, &bloqueo));
    EXPECT_EQ(bloqueo, -1);
    // Straight behind the blue: both edges blocked.
    EXPECT_TRUE(GeneralSnookerRules::snookerSobreBola(blanca, roja, {en(19, 0.0, 0.0), roja}, &bloqueo));
    EXPECT_EQ(bloqueo, 19);
    // The blue across one edge only: still snookered.
    EXPECT_TRUE(GeneralSnookerRules::snookerSobreBola(blanca, roja, {en(19, 0.04, 0.0), roja}, &bloqueo));
    EXPECT_EQ(bloqueo, 19);
    // The nearer of two obstructing balls is reported.
    EXPECT_TRUE(GeneralSnookerRules::snookerSobreBola(blanca, roja, {en(19, 0.0, 0.0), en(18, 0.0, -0.4), roja}, &bloqueo));
    EXPECT_EQ(bloqueo, 18);
    // A ball beside the line leaves both edges clear; a pocketed one counts for nothing.
    EXPECT_FALSE(GeneralSnookerRules::snookerSobreBola(blanca, roja, {en(19, 0.2, 0.0), roja}, nullptr));
    Bola embocada = en(19, 0.0, 0.0);
    embocada.pocketed = true;
    EXPECT_FALSE(GeneralSnookerRules::snookerSobreBola(blanca, roja, {embocada, roja}, nullptr));
    // A target the cue ball touches is never snookered.
    EXPECT_FALSE(GeneralSnookerRules::snookerSobreBola(blanca, en(1, 0.0, -0.8 + 2 * R), {en(19, 0.0, 0.0)}, &bloqueo));
}

TEST_F(SnookerGeometria, SnookeredOnTheRedsOnlyWhenEveryRedIs) {
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0),
             {{1, Vector3d(0.0, 0.6, 0.0)}, {2, Vector3d(0.0, 0.8, 0.0)}, {19, Vector3d(0.0, 0.0, 0.0)}});
    SnookerFreeBall libre;
    EXPECT_TRUE(reglas.estaSnookeado(bolas, 1, &libre));
    EXPECT_EQ(libre.bolaSustituida, 1);
    EXPECT_EQ(libre.bolaLibreNominada, 19);
    EXPECT_EQ(libre.activa, 1);
    // A red in view: not snookered, and the record is left alone.
    bolas.balls[2].position = Vector3d(0.6, 0.6, 0.0);
    SnookerFreeBall intacta;
    EXPECT_FALSE(reglas.estaSnookeado(bolas, 1, &intacta));
    EXPECT_EQ(intacta, SnookerFreeBall());
    // Other reds never obstruct a red; the blue as ball on is obstructed by a red.
    bolas.balls[2].position = Vector3d(0.0, -0.3, 0.0);
    EXPECT_FALSE(reglas.estaSnookeado(bolas, 1, nullptr));
    EXPECT_TRUE(reglas.estaSnookeado(bolas, 19, nullptr));
}

TEST_F(SnookerGeometria, BallOnInFullViewOrInPart) {
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.0, 0.6, 0.0)}, {19, Vector3d(0.04, 0.0, 0.0)}});
    bolaOn(reglas, 1);
    EXPECT_FALSE(reglas.bolaEnJuegoAlcanzable(bolas, true));
    EXPECT_TRUE(reglas.bolaEnJuegoAlcanzable(bolas, false));
    bolas.balls[19].position = Vector3d(0.0, 0.0, 0.0);
    EXPECT_FALSE(reglas.bolaEnJuegoAlcanzable(bolas, false));
    bolas.balls[19].position = Vector3d(0.5, 0.0, 0.0);
    EXPECT_TRUE(reglas.bolaEnJuegoAlcanzable(bolas, true));
    // While a colour is free, any colour in view counts.
    bolaOn(reglas, 20, true);
    bolas.balls[1].position = Vector3d(0.0, 0.0, 0.0);
    bolas.balls[19].position = Vector3d(0.3, 0.5, 0.0);
    sincronizar(reglas, bolas);
    EXPECT_TRUE(reglas.bolaEnJuegoAlcanzable(bolas, true));
}

TEST_F(SnookerGeometria, TheMissDecisionFollowsTheScore) {
    // A ball on in view: a miss unless a side needs snookers before or after the foul points.
    disponer(reglas, bolas, Vector3d(0.0, -0.8, 0.0), {{1, Vector3d(0.4, 0.6, 0.0)}, {21, reglas.getPuntoColor(21)}});
    bolaOn(reglas, 1);
    // Points left: 7 for the black and 8 for the red.
    EXPECT_EQ(reglas.puntosRestantes(), 15);
    struct Caso {
        std::int32_t a, b, falta;
        bool miss;
    };
    for (const Caso c : {Caso{0, 0, 4, true}, Caso{0, 11, 4, true}, Caso{0, 12, 4, false}, Caso{12, 0, 4, true},
                         Caso{15, 0, 4, true}, Caso{16, 0, 4, false}, Caso{20, 0, 4, false}}) {
        reglas.estadoSnooker().resultado.puntos = {c.a, c.b};
        EXPECT_EQ(reglas.esMiss(bolas, c.falta), c.miss) << c.a << "-" << c.b;
    }
    // After an earlier miss of the run, a full view is a miss whatever the score.
    reglas.estadoSnooker().fallosSeguidos[0] = 1;
    reglas.estadoSnooker().resultado.puntos = {0, 40};
    EXPECT_TRUE(reglas.esMiss(bolas, 4));
}

TEST_F(SnookerGeometria, TableMarkings) {
    DibujanteFalso d;
    ReglasBillar::setDibujante(&d);
    reglas.pintar(nullptr);
    ReglasBillar::setDibujante(nullptr);
    EXPECT_EQ(d.estados, 1);
    // The D: 181.5 degrees in chords of at most 5 degrees.
    EXPECT_EQ(d.flechas, 37);
    // The baulk line, then two dashes on each of four spots and a bar on all but the brown.
    ASSERT_EQ(d.lotes.size(), 1u + 8u + 3u);
    const auto& baulk = d.lotes[0];
    ASSERT_EQ(baulk.size(), 6u);
    EXPECT_NEAR(baulk[0].x, -(W / 2.0 + 0.08), 1e-5);
    EXPECT_NEAR(baulk[0].y, BY + 0.00045, 1e-5);
    EXPECT_NEAR(baulk[2].x, W / 2.0 + 0.08, 1e-5);
    // The brown spot's marks: two dashes along y with a gap at the centre, no bar.
    EXPECT_NEAR(d.lotes[1][0].y, BY - 0.003, 1e-6);
    EXPECT_NEAR(d.lotes[2][0].y, BY + 4.5e-4, 1e-6);
}

TEST_F(SnookerGeometria, OverlayLayout) {
    reglas.setMapaReglas({{1, {{0.7f, 0.1f, 0.1f, 1.0f}}}, {21, {{0.0f, 0.0f, 0.0f, 1.0f}}}});
    auto& e = reglas.estadoSnooker();
    e.bolaNominada = 21;
    e.jugador = 1;
    e.bolasTacada[1] = {3, 0, 0, 0, 0, 0, 2};
    e.resultado.puntos = {10, 30};
    const float H = 900.0f;
    OverlaySnooker o = reglas.calcularOverlay(H);
    ASSERT_EQ(o.iconos.size(), 3u);
    EXPECT_EQ(o.iconos[0].bola, 21);
    EXPECT_FLOAT_EQ(o.iconos[0].x, 8.0f + 16.8f);
    EXPECT_FLOAT_EQ(o.iconos[0].y, H - 130.0f);
    EXPECT_EQ(o.iconos[1].bola, 1);
    EXPECT_EQ(o.iconos[1].cuenta, "3");
    EXPECT_FLOAT_EQ(o.iconos[1].x, (5.0f + 26.6f) + 8.0f + 13.3f + 1.15f * 13.3f);
    EXPECT_EQ(o.iconos[2].bola, 21);
    EXPECT_EQ(o.iconos[2].cuenta, "2");
    ASSERT_EQ(o.textos.size(), 1u);
    // 15 reds and six colours: 147 left; side 1 leads by 20.
    EXPECT_EQ(o.textos[0].texto, "Difference: 127");
    EXPECT_FLOAT_EQ(o.textos[0].color[1], 0.9f);

    // The side to play needs more than what remains: shown in red, as a positive number.
    e.resultado.puntos = {150, 0};
    e.bolaPegada = 19;
    e.bolaEnJuego = 1;
    e.bolaLibre.activa = 1;
    o = reglas.calcularOverlay(H);
    EXPECT_EQ(o.textos[0].texto, "Difference: 3");
    EXPECT_FLOAT_EQ(o.textos[0].color[1], 0.0f);
    ASSERT_EQ(o.textos.size(), 3u);
    EXPECT_EQ(o.textos[1].texto, "Touching ball (not a ball on)");
    EXPECT_EQ(o.textos[2].texto, "Free ball");
    EXPECT_FLOAT_EQ(o.textos[1].y, o.textos[0].y - 15.0f);

    // Drawn through the overlay slot, the layout reaches the renderer's receiver with the
    // screen height of the view.
    DibujanteFalso d;
    ReglasBillar::setDibujante(&d);
    std::vector<OverlaySnooker> recibidos;
    reglas.setSumideroOverlay([&](const OverlaySnooker& x) { recibidos.push_back(x); });
    reglas.dibujarOverlay();
    ReglasBillar::setDibujante(nullptr);
    ASSERT_EQ(recibidos.size(), 1u);
    EXPECT_FLOAT_EQ(recibidos[0].iconos[0].y, 900.0f - 130.0f);

    // The head-up font follows the scale.
    reglas.cambiarEscalaHUD(2.0f);
    EXPECT_EQ(reglas.tamanoFuenteHUD(), 26);
    EXPECT_FLOAT_EQ(reglas.calcularOverlay(H).iconos[0].x, 2 * (8.0f + 16.8f));
}
