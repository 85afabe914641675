// The match result screen on CEGUI with its real layout, drawn into the test context: its
// buttons by kind of showing, the scores and caption, the scoreboard's geometry read back from
// the pixels, the fades of its buttons, the buttons' placing and the fonts by language.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/CeguiAdapter.h"
#include "gui/GuiPrueba.h"
#include "gui/PantallaGUIAnimada.h"
#include "match/Replay.h"
#include "match/ReplayTiro.h"
#include "players/DatosPartido.h"
#include "players/Jugador.h"
#include "players/ResultadoPartida.h"
#include "players/ResultadoPartido.h"
#include "screens/MotorFalso.h"
#include "screens/PantallaResultadoPartido.h"
#include "support/IdiomaActual.h"
#include "support/RelojFalso.h"

namespace {

using cuevora::test::Rgba8;

std::unique_ptr<Jugador> jugador(const std::string& nombre, const std::string& pais, int nivel) {
    auto j = std::make_unique<Jugador>(nombre, "", "", 0, pais, "", false, 0, 0, false);
    j->setNivel(nivel);
    return j;
}

std::shared_ptr<ResultadoPartido> resultado(int sets, int juegos, int competidores = 2) {
    DatosPartido datos;
    datos.setsPorPartido = sets;
    datos.juegosPorSet = juegos;
    return std::make_shared<ResultadoPartido>(datos, competidores);
}

void ganar(ResultadoPartido& r, int lado, bool porPuntos = false, std::array<int, 2> puntos = {0, 0}) {
    ResultadoPartida partida;
    partida.ganador = lado;
    partida.porPuntos = porPuntos ? 1 : 0;
    partida.puntos = puntos;
    r.agregarResultadoPartida(partida);
}

class ResultadoTest : public GuiPrueba {
protected:
    std::array<int, 2> windowSize() const override { return {ANCHO_R, ALTO_R}; }

    void SetUp() override {
        GuiPrueba::SetUp();
        reloj = std::make_unique<RelojFalso>(10000);
        cargarDiccionario("en", {{1014, "Exit"}, {48, "Rematch"}, {49, "View replay"}});
        motor = std::make_shared<MotorFalso>();
        playing = std::make_unique<PantallaGUIAnimada>(nullptr, nullptr, ScreenSize{ANCHO_R, ALTO_R});
        replayViewer = std::make_unique<PantallaGUIAnimada>(nullptr, nullptr, playing.get(), "DefaultWindow");
        pantalla = std::make_unique<PantallaResultadoPartido>(nullptr, nullptr, "PantallaResultadoPartido.layout",
                                                              replayViewer.get(), playing.get(), motor);
        pantalla->retranslate();
        pantalla->salirResultado = [this] { ++salidas; };
        pantalla->requestNewRack = [this] { ++nuevasMesas; };
        a = jugador("Ana", "es", 2);
        b = jugador("Bob", "us", 7);
        playing->show(nullptr);
    }

    void TearDown() override {
        pantalla.reset();
        replayViewer.reset();
        playing.reset();
        reloj.reset();
        GuiPrueba::TearDown();
    }

    // The screen fully shown, its OpenGL part drawn alone into the cleared target.
    void dibujarMarcador() {
        reloj->avanzar(1000);
        gl->makeCurrent();
        gl->bindTarget();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        pantalla->update();
        glFinish();
    }
    // A pixel counted from the bottom left, as the scoreboard is placed.
    Rgba8 px(int x, int y) const { return gl->pixel(x, y); }
    static bool claro(Rgba8 p) { return p[0] > 180 && p[1] > 180 && p[2] > 180; }
    static bool oscuro(Rgba8 p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; }
    // The bar's dark grey (neither black nor light).
    static bool barra(Rgba8 p) { return p[0] > 25 && p[0] < 110 && p[2] > 25 && p[2] < 120; }

    static constexpr int ANCHO_R = 1024;
    static constexpr int ALTO_R = 600;
    // The scoreboard's origin: half the width, 35 % of the height.
    static constexpr int X0 = ANCHO_R / 2;
    static constexpr int Y0 = 210;

    std::unique_ptr<RelojFalso> reloj;
    std::shared_ptr<MotorFalso> motor;
    std::unique_ptr<PantallaGUIAnimada> playing, replayViewer;
    std::unique_ptr<PantallaResultadoPartido> pantalla;
    std::unique_ptr<Jugador> a, b;
    int salidas = 0, nuevasMesas = 0;
};

bool visible(CEGUI::Window* w) { return cegui07::isVisible(w, true); }

TEST_F(ResultadoTest, ButtonsFollowTheKindOfShowingTheSessionAndTheReplay) {
    ASSERT_NE(pantalla->exitButton, nullptr);
    ASSERT_NE(pantalla->rematchButton, nullptr);
    ASSERT_NE(pantalla->viewReplayButton, nullptr);
    const std::vector<Jugador*> dos{a.get(), b.get()};

    // Offline, no replay: all three shown, View replay disabled.
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    EXPECT_EQ(pantalla->resultMode, 2);
    EXPECT_TRUE(pantalla->isVisible());
    EXPECT_TRUE(visible(pantalla->rematchButton));
    EXPECT_TRUE(visible(pantalla->exitButton));
    EXPECT_TRUE(visible(pantalla->viewReplayButton));
    EXPECT_TRUE(pantalla->viewReplayButton->isDisabled());

    // A replay without shots keeps it disabled; one shot enables it.
    auto replay = std::make_shared<Replay>(std::vector<CompetidorReplay>{}, nullptr, nullptr, nullptr, nullptr, 0);
    motor->cursor.apuntarA(replay);
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    EXPECT_TRUE(pantalla->viewReplayButton->isDisabled());
    replay->agregarTiro(std::make_shared<ReplayTiro>(ReplayTiro::DatosGrabacion{}));
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    EXPECT_FALSE(pantalla->viewReplayButton->isDisabled());

    // Online: no Rematch.
    motor->online = true;
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    EXPECT_FALSE(visible(pantalla->rematchButton));
    EXPECT_TRUE(visible(pantalla->exitButton));

    // A partial result shows no buttons; with one competitor it does not show at all.
    pantalla->showPartialResult(dos, resultado(1, 3), 0);
    EXPECT_EQ(pantalla->resultMode, 1);
    EXPECT_FALSE(visible(pantalla->rematchButton));
    EXPECT_FALSE(visible(pantalla->exitButton));
    EXPECT_FALSE(visible(pantalla->viewReplayButton));

    // Exit only: Exit alone, and nothing drawn in OpenGL.
    pantalla->showExitOnly();
    EXPECT_EQ(pantalla->resultMode, 0);
    EXPECT_FALSE(visible(pantalla->rematchButton));
    EXPECT_TRUE(visible(pantalla->exitButton));
    EXPECT_FALSE(visible(pantalla->viewReplayButton));
    dibujarMarcador();
    int encendidos = 0;
    for (int y = 0; y < ALTO_R; y += 7)
        for (int x = 0; x < ANCHO_R; x += 7) encendidos += oscuro(px(x, y)) ? 0 : 1;
    EXPECT_EQ(encendidos, 0) << "the exit-only showing draws no scoreboard";
}

TEST_F(ResultadoTest, PartialResultNeedsExactlyTwoCompetitors) {
    for (std::vector<Jugador*> lista : {std::vector<Jugador*>{a.get()}, std::vector<Jugador*>{a.get(), b.get(), a.get()}}) {
        pantalla->showPartialResult(lista, resultado(1, 3, static_cast<int>(lista.size())), 0);
        EXPECT_EQ(pantalla->resultMode, 1);
        EXPECT_FALSE(pantalla->isVisible());
    }
    EXPECT_EQ(pantalla->fadeOutMs, 1500u);
    EXPECT_EQ(pantalla->fadeInMs, 400u);
}

TEST_F(ResultadoTest, ScoresCaptionAndPointsFollowTheMatchFormat) {
    const std::vector<Jugador*> dos{a.get(), b.get()};
    struct Caso {
        int sets, juegos;
        std::vector<std::pair<int, std::array<int, 2>>> partidas;  // winner, points
        bool porPuntos;
        std::string marcador0, marcador1, leyenda;
    };
    const std::vector<Caso> casos = {
        // Several sets: the sets won.
        {3, 2, {{0, {0, 0}}, {0, {0, 0}}, {1, {0, 0}}}, false, "1", "0", "Race to 3 sets / 2 games"},
        // One set of one game that counts points: that game's points.
        {1, 1, {{1, {45, 71}}}, true, "45", "71", "Race to 1 game"},
        // One set of one game on points with no game recorded: the games of the set.
        {1, 1, {}, true, "0", "0", "Race to 1 game"},
        // One set of several games: the games of the current set.
        {1, 4, {{1, {0, 0}}, {1, {3, 1}}, {0, {0, 0}}}, false, "1", "2", "Race to 4 games"},
    };
    for (const Caso& c : casos) {
        auto r = resultado(c.sets, c.juegos);
        for (const auto& [ganador, puntos] : c.partidas) ganar(*r, ganador, c.porPuntos, puntos);
        pantalla->showFinalResult(dos, r, 0);
        EXPECT_EQ(pantalla->scoreTexts[0]->getText(), c.marcador0) << c.leyenda;
        EXPECT_EQ(pantalla->scoreTexts[1]->getText(), c.marcador1) << c.leyenda;
        EXPECT_EQ(pantalla->captionText->getText(), c.leyenda);
        EXPECT_EQ(pantalla->pointsText->getText(), "");
    }

    // One competitor on points: the large text; 1 point in the singular.
    for (const auto& [puntos, texto] : std::vector<std::pair<int, std::string>>{{1, "1 point"}, {7, "7 points"}}) {
        auto r = resultado(1, 1, 1);
        ganar(*r, 0, true, {puntos, 0});
        pantalla->showFinalResult({a.get()}, r, 0);
        EXPECT_EQ(pantalla->pointsText->getText(), texto);
        EXPECT_EQ(pantalla->captionText->getText(), "");
    }
    // One competitor without a recorded game: no points text, and no error.
    pantalla->showFinalResult({a.get()}, resultado(1, 1, 1), 0);
    EXPECT_EQ(pantalla->pointsText->getText(), "");
    dibujarMarcador();

    // The large points text is drawn centred at 35 % of the height.
    auto r = resultado(1, 1, 1);
    ganar(*r, 0, true, {7, 0});
    pantalla->showFinalResult({a.get()}, r, 0);
    dibujarMarcador();
    int verdes = 0;
    for (int x = X0 - 150; x < X0 + 150; ++x) {
        const Rgba8 p = px(x, Y0);
        if (p[1] > 100 && p[1] > p[0] + 30 && p[1] > p[2] + 60) ++verdes;
    }
    EXPECT_GT(verdes, 20) << "the green points text crosses the centre line";
    EXPECT_TRUE(oscuro(px(X0, Y0 + 130))) << "no header in a one-competitor result";
}

TEST_F(ResultadoTest, ScoreboardGeometryOfTheFinalAndThePartialResult) {
    motor->textos = {"Subtitle", ""};
    const std::vector<Jugador*> dos{a.get(), b.get()};
    auto r = resultado(1, 3);
    ganar(*r, 0);
    pantalla->showFinalResult(dos, r, 0);
    dibujarMarcador();
    EXPECT_EQ(pantalla->titleText->getText(), "");
    EXPECT_EQ(pantalla->subtitleText->getText(), "Subtitle");

    // Header 760 x 64 (no scaling at 1024 wide: 0.75 × 1024 > 760) from y0 up.
    EXPECT_TRUE(claro(px(X0 - 370, Y0 + 30)));
    EXPECT_TRUE(claro(px(X0 + 370, Y0 + 30)));
    EXPECT_TRUE(oscuro(px(X0 - 390, Y0 + 30))) << "the header is not enlarged";
    // Rows: bottoms at y0 − 82 and y0 − 164, 52 high; the bar 600 wide from x0 − 300.
    for (int fila = 0; fila < 2; ++fila) {
        const int base = Y0 - 82 * (fila + 1);
        EXPECT_TRUE(barra(px(X0 + 100, base + 2))) << fila;
        EXPECT_TRUE(barra(px(X0 + 100, base + 49))) << fila;
        EXPECT_FALSE(barra(px(X0 + 100, base - 3)) && barra(px(X0 + 100, base - 3 - 8))) << fila;
        // The score box at the bar's right end, light, the score right-aligned in it.
        EXPECT_TRUE(claro(px(X0 + 295, base + 5))) << fila;
        EXPECT_TRUE(barra(px(X0 - 295, base + 5))) << fila;
    }
    // The score "1" of row 0 ends 15 pixels inside the box: dark pixels just left of that.
    int oscurosMarcador = 0;
    for (int x = X0 + 300 - 40; x < X0 + 300 - 14; ++x)
        for (int y = Y0 - 82 + 6; y < Y0 - 82 + 46; ++y) oscurosMarcador += px(x, y)[0] < 120 ? 1 : 0;
    EXPECT_GT(oscurosMarcador, 10);
    int oscurosMargen = 0;
    for (int x = X0 + 300 - 13; x < X0 + 296; ++x)
        for (int y = Y0 - 82 + 6; y < Y0 - 82 + 46; ++y) oscurosMargen += px(x, y)[0] < 120 ? 1 : 0;
    EXPECT_EQ(oscurosMargen, 0) << "nothing in the 15-pixel margin";

    // The partial result: no score boxes, the bars the full picture width.
    pantalla->showPartialResult(dos, r, 0);
    dibujarMarcador();
    EXPECT_TRUE(barra(px(X0 + 295, Y0 - 82 + 5)));
    EXPECT_TRUE(barra(px(X0 + 295, Y0 - 164 + 5)));
}

TEST_F(ResultadoTest, AWideHeaderShrinksTheScoreboard) {
    pantalla->resize(640, 600);
    pantalla->showFinalResult({a.get(), b.get()}, resultado(1, 3), 0);
    dibujarMarcador();
    // s = 0.75 × 640 / 760; the header spans 480 pixels around x = 320.
    EXPECT_TRUE(claro(px(320 - 235, 210 + 20)));
    EXPECT_TRUE(oscuro(px(320 - 245, 210 + 20)));
    EXPECT_TRUE(claro(px(320 + 235, 210 + 20)));
    EXPECT_TRUE(oscuro(px(320 + 245, 210 + 20)));
}

TEST_F(ResultadoTest, BadInputDrawsWithoutErrors) {
    // Flags not in the atlas, names with non-ASCII letters, a rank above 3, missing pictures.
    auto raro = jugador("Jos\xC3\xA9 \xE6\x9D\x8E", "qq", 9);
    pantalla->showFinalResult({raro.get(), b.get()}, resultado(1, 3), 0);
    dibujarMarcador();
    ASSERT_EQ(pantalla->nameTexts.size(), 2u);
    EXPECT_EQ(pantalla->nameTexts[0]->getText(), raro->getNombreMostrado());
    for (Material3D* m : {&pantalla->headerMaterial, &pantalla->playerBarMaterial, &pantalla->scoreBoxMaterial,
                          &pantalla->rankMaterials[0], &pantalla->rankMaterials[3], &pantalla->flagMaterial})
        m->removeTextureStage(-1);
    dibujarMarcador();
    EXPECT_TRUE(oscuro(px(X0 - 370, Y0 + 30))) << "a header that did not load is drawn as nothing";
}

TEST_F(ResultadoTest, ExitViewReplayAndRematch) {
    const std::vector<Jugador*> dos{a.get(), b.get()};
    GUIWindow anterior(playing.get(), "DefaultWindow");

    // Exit during the fade-in: fade-out 0, the view told, the previous window shown.
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    pantalla->setPrevious(&anterior);
    reloj->avanzar(100);
    pantalla->update();
    clic(pantalla->exitButton);
    EXPECT_EQ(pantalla->fadeOutMs, 0u);
    EXPECT_EQ(salidas, 1);
    EXPECT_TRUE(anterior.isVisible());
    pantalla->update();
    EXPECT_FALSE(pantalla->isOnScreen());

    // View replay while the manager refuses: nothing.
    pantalla->setPrevious(nullptr);
    motor->respuestaIrATiro = false;
    auto replay = std::make_shared<Replay>(std::vector<CompetidorReplay>{}, nullptr, nullptr, nullptr, nullptr, 0);
    replay->agregarTiro(std::make_shared<ReplayTiro>(ReplayTiro::DatosGrabacion{}));
    motor->cursor.apuntarA(replay);
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    reloj->avanzar(1000);
    pantalla->update();
    clic(pantalla->viewReplayButton);
    EXPECT_EQ(motor->llamadas, std::vector<std::string>{"irATiro(-1)"});
    EXPECT_TRUE(pantalla->isVisible());
    EXPECT_FALSE(replayViewer->isVisible());
    // Accepted: fade-out 100 ms, the viewer shown returning here.
    motor->respuestaIrATiro = true;
    clic(pantalla->viewReplayButton);
    EXPECT_EQ(pantalla->fadeOutMs, 100u);
    EXPECT_FALSE(pantalla->isVisible());
    EXPECT_TRUE(replayViewer->isVisible());
    EXPECT_EQ(replayViewer->getPrevious(), pantalla.get());
    reloj->avanzar(50);
    pantalla->update();
    EXPECT_TRUE(pantalla->isOnScreen()) << "still fading out";
    reloj->avanzar(60);
    pantalla->update();
    EXPECT_FALSE(pantalla->isOnScreen());

    // Rematch: a new rack, the window hidden at once, no previous window shown.
    replayViewer->hide();
    replayViewer->update();
    pantalla->setPrevious(&anterior);
    anterior.hide();
    pantalla->showFinalResult(dos, resultado(1, 3), 0);
    reloj->avanzar(1000);
    pantalla->update();
    clic(pantalla->rematchButton);
    EXPECT_EQ(nuevasMesas, 1);
    EXPECT_FALSE(cegui07::isVisible(pantalla->getWindow(), true));
    EXPECT_FALSE(anterior.isVisible());
}

TEST_F(ResultadoTest, ACaptionChangePlacesTheThreeButtons) {
    cegui07::setText(pantalla->viewReplayButton, "Watch the last shot again");
    const float anchoVer = pantalla->viewReplayButton->getPixelSize().d_width;
    const CEGUI::UVector2 ver = pantalla->viewReplayButton->getPosition();
    EXPECT_TRUE(ver.d_x == CEGUI::UDim(0.0f, 10.0f));
    const CEGUI::UDim revancha = pantalla->rematchButton->getPosition().d_x;
    EXPECT_FLOAT_EQ(revancha.d_scale, pantalla->viewReplayButton->getSize().d_width.d_scale);
    EXPECT_FLOAT_EQ(revancha.d_offset, 10.0f + pantalla->viewReplayButton->getSize().d_width.d_offset + 25.0f);
    (void)anchoVer;
    cegui07::setText(pantalla->exitButton, "Leave");
    EXPECT_EQ(pantalla->exitButton->getHorizontalAlignment(), CEGUI::HA_RIGHT);
    EXPECT_FLOAT_EQ(pantalla->exitButton->getPosition().d_x.d_offset, -0.5f * pantalla->exitButton->getPixelSize().d_width);
}

TEST(ResultadoFuentes, FontsFollowTheLanguage) {
    struct Caso {
        const char* idioma;
        std::string texto, cursiva;
    };
    const std::string cjk = "../datafiles/fonts/NotoSansCJK/NotoSansCJK-Regular.otf";
    const std::string noto = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Medium.ttf";
    for (const Caso& c : {Caso{"en", noto, "../datafiles/fonts/exo2/Exo2-BoldItalic.otf"},
                          Caso{"ru", noto, "../datafiles/fonts/RobotoCondensed/RobotoCondensed-Italic.ttf"},
                          Caso{"ja", cjk, cjk}, Caso{"zh-hk", cjk, cjk}, Caso{"ko", cjk, cjk}}) {
        IdiomaActual idioma(c.idioma);
        EXPECT_EQ(resultTextFontFile(), c.texto) << c.idioma;
        EXPECT_EQ(resultItalicFontFile(), c.cursiva) << c.idioma;
    }
    IdiomaActual ingles("en");
    EXPECT_EQ(resultNameFontFile("Bob"), noto);
    EXPECT_EQ(resultNameFontFile("Jos\xC3\xA9"), cjk);
    IdiomaActual japones("ja");
    EXPECT_EQ(resultNameFontFile("Bob"), cjk);
}

}  // namespace
