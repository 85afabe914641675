/*
 * Checks what rule sets inherit from their base class, using ReglasPrueba as a small concrete set.
 * It covers ball colours, drawing helpers, text loading and the default answers. Drawing is tested
 * by installing a recorder as the shared drawer and examining the shapes that arrive. The last two
 * tests need no rule set: they check that the texts and speech files are present in the installed
 * content.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "InstalacionReglas.h"
#include "ReglasPrueba.h"
#include "foundation/StringsStore.h"
#include "platform/Paths.h"
#include "rules/DibujanteReglas.h"

namespace {

class ReglasBase : public InstalacionReglas {};

// The results are compared with plain equality, so the palette has to give the very same floats as
// this single-precision division by 255.
std::array<float, 3> c255(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

TEST_F(ReglasBase, HeadUpColoursFollowTheFamilysPalette) {
    const std::array<float, 3> blanco{1, 1, 1};
    struct Caso {
        std::string familia;
        std::int32_t numero;
        std::array<float, 3> principal;
        std::array<float, 3> secundario;
    };
    // Numbers beyond a family's palette come back white in both colours: 16 in pool, 3 in carom
    // and 22 in snooker. Stripes in pool and poolchinese have white as second colour, whereas the
    // 14 in poolbritish repeats its main one.
    const std::vector<Caso> casos = {
        {"pool", 1, c255(220, 171, 41), c255(220, 171, 41)},
        {"pool", 8, c255(5, 5, 5), c255(5, 5, 5)},
        {"pool", 12, c255(248, 120, 143), blanco},   // a stripe keeps its white band
        {"pool", 16, blanco, blanco},
        {"poolchinese", 15, c255(119, 71, 33), blanco},
        {"carom", 2, c255(176, 42, 24), blanco},
        {"carom", 3, blanco, blanco},
        {"snooker", 7, c255(176, 42, 24), c255(176, 42, 24)},
        {"snooker", 16, c255(220, 171, 41), c255(220, 171, 41)},
        {"snooker", 19, c255(24, 41, 131), c255(24, 41, 131)},
        {"snooker", 21, c255(0, 0, 0), c255(0, 0, 0)},
        {"snooker", 22, blanco, blanco},
        {"poolbritish", 3, c255(176, 42, 24), c255(176, 42, 24)},
        {"poolbritish", 8, c255(0, 0, 0), c255(0, 0, 0)},
        {"poolbritish", 14, c255(220, 171, 41), c255(220, 171, 41)},
        {"pyramid", 1, blanco, blanco},
    };
    for (const Caso& caso : casos) {
        ReglasPrueba reglas({}, 2, "Prueba", caso.familia);
        // Both start as black, so a white result shows that the call has really written them.
        std::array<float, 3> p{}, s{};
        reglas.coloresBolaHUD(caso.numero, p, s);
        EXPECT_EQ(p, caso.principal) << caso.familia << " " << caso.numero;
        EXPECT_EQ(s, caso.secundario) << caso.familia << " " << caso.numero;
    }
}

// Records what the rules draw.
class DibujanteFalso : public DibujanteReglas {
public:
    void estadoMarcas(const Color* color) override { estados.push_back(color ? *color : Color{-1, -1, -1, -1}); }
    void triangulos(const std::vector<Vector3d>& v) override { vertices.insert(vertices.end(), v.begin(), v.end()); }
    // Keeps only the latest quad, unlike the vertices and segments, which pile up until a test
    // clears them.
    void quadTexturizado(const std::array<Vector3d, 4>& e, const std::array<std::array<float, 2>, 4>& c) override {
        esquinas = e;
        coordenadas = c;
    }
    // Segments must come without colours of their own. The check sits in the recorder, so it runs
    // for every segment drawn.
    void drawArrow(const Color* c1, const Color* c2, float x1, float y1, float x2, float y2, float z, float a1,
                   float a2) override {
        EXPECT_EQ(c1, nullptr);
        EXPECT_EQ(c2, nullptr);
        tramos.push_back({x1, y1, x2, y2, z, a1, a2});
    }
    float altoPantalla() const override { return 768.0f; }

    std::vector<Color> estados;
    std::vector<Vector3d> vertices;
    std::array<Vector3d, 4> esquinas{};
    std::array<std::array<float, 2>, 4> coordenadas{};
    std::vector<std::array<float, 7>> tramos;
};

// The drawer is a static setting of ReglasBillar, so it outlives the test. TearDown removes it
// before this fixture and its recorder are destroyed; otherwise a later test would draw through a
// dangling pointer.
class Dibujo : public ReglasBase {
protected:
    void SetUp() override {
        ReglasBase::SetUp();
        ReglasBillar::setDibujante(&dibujante);
    }
    void TearDown() override {
        ReglasBillar::setDibujante(nullptr);
        ReglasBase::TearDown();
    }
    DibujanteFalso dibujante;
    ReglasPrueba reglas;
};

TEST_F(Dibujo, LineIsAStripOfTwoTrianglesOnTheCloth) {
    reglas.dibujarLinea(-0.5f, 0.0f, 0.5f, 0.0f);
    ASSERT_EQ(dibujante.vertices.size(), 6u);
    double minY = 1, maxY = -1;
    for (const Vector3d& v : dibujante.vertices) {
        EXPECT_FLOAT_EQ(static_cast<float>(v.z), 0.000195f);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // The line runs along x, so the extent in y is its width.
    EXPECT_NEAR(maxY - minY, 0.0009, 1e-9);
}

TEST_F(Dibujo, DiscHas36TrianglesAndArcsChordsOfAtMostFiveDegrees) {
    reglas.dibujarDisco(0.002f, 0.1f, 0.2f);
    ASSERT_EQ(dibujante.vertices.size(), 36u * 3);
    // The vertices come in threes: the centre first, then two points on the rim. With 36 triangles
    // each covers 10 degrees.
    for (std::size_t i = 0; i < dibujante.vertices.size(); i += 3) {
        EXPECT_NEAR(dibujante.vertices[i].x, 0.1, 1e-7);
        EXPECT_NEAR((dibujante.vertices[i + 1] - dibujante.vertices[i]).length(), 0.002, 1e-7);
    }

    reglas.dibujarArco(0.3f, 0.0f, 180.0f, 0.0f, 0.0f, 0.001f);
    // Half a turn in steps of 5 degrees gives 36 chords, running from x = 0.3 to x = -0.3.
    ASSERT_EQ(dibujante.tramos.size(), 36u);
    EXPECT_NEAR(dibujante.tramos.front()[0], 0.3f, 1e-6);
    EXPECT_NEAR(dibujante.tramos.back()[2], -0.3f, 1e-6);
    for (const auto& t : dibujante.tramos) {
        EXPECT_FLOAT_EQ(t[4], 0.000195f);
        EXPECT_FLOAT_EQ(t[5], 0.001f);
        EXPECT_FLOAT_EQ(t[6], 0.001f);
    }
    // Without this the 36 segments of the first arc would be counted again below.
    dibujante.tramos.clear();
    reglas.dibujarArco(0.3f, 10.0f, 22.0f, 0.0f, 0.0f, 0.001f);
    // An arc of 12 degrees needs three chords, since two would span 6 degrees each and exceed the
    // limit.
    EXPECT_EQ(dibujante.tramos.size(), 3u);
}

TEST_F(Dibujo, TexturedQuadCornersAndWhenMarkingsShow) {
    reglas.drawTexturedQuad(Vector3d(100, 50, 0), Vector3d(8, 8, 0));
    // The second argument is half the size: around (100, 50) with 8 the corners lie at (92, 58)
    // and (108, 42), so the quad is 16 wide.
    EXPECT_EQ(dibujante.esquinas[0], Vector3d(92, 58, 0));
    EXPECT_EQ(dibujante.esquinas[2], Vector3d(108, 42, 0));
    EXPECT_EQ(dibujante.coordenadas[0], (std::array<float, 2>{0, 1}));
    EXPECT_EQ(dibujante.coordenadas[3], (std::array<float, 2>{0, 0}));

    // Painting before a game has started must do nothing, not even set a colour.
    reglas.pintar(nullptr);
    reglas.dibujarOverlay();
    EXPECT_TRUE(dibujante.estados.empty());  // no game yet
    RackBolas bolas = tiros::juegoBolas(16);
    reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, 1.27, 2.54);
    reglas.pintar(nullptr);
    reglas.dibujarOverlay();
    ASSERT_EQ(dibujante.estados.size(), 2u);
    EXPECT_EQ(dibujante.estados[0], (DibujanteReglas::Color{0.75f, 0.75f, 0.75f, 0.45f}));
    reglas.hudMargen = 40;
    // Without a strip of icons the limit is just the screen height less the margin, 768 - 40.
    EXPECT_FLOAT_EQ(reglas.getLimiteHUD(), 728.0f);

    reglas.setContextoGrafico(&bolas);
    EXPECT_TRUE(reglas.descargarGfx());
    EXPECT_EQ(reglas.contextoGrafico, nullptr);
}

TEST_F(ReglasBase, TextsComeFromTheDevFolderWhenTheirOwnFails) {
    // Only the _dev copy is written, so the names below can be found only through the fallback.
    // Help texts have a dictionary and a file of their own.
    escribir("lang/rules/_dev/Otra/en.lng", R"({"1": "Other rules"})");
    escribir("lang/rules/_dev/Otra/help/en.lng", R"({"1": "Other help"})");
    ReglasPrueba otra({}, 2, "Otra");
    EXPECT_EQ(otra.getNombre(), "Other rules");
    EXPECT_EQ(otra.diccionarioAyuda.getText(1), "Other help");

    // A rule set without texts anywhere is still built; loading its texts reports it.
    ReglasPrueba sinTextos({}, 2, "Nowhere");
    EXPECT_EQ(sinTextos.getNombre(), "__NO_STRING_DEFINED__");
    EXPECT_THROW(sinTextos.cargarTextos(), std::runtime_error);
    RackBolas bolas = tiros::juegoBolas(16);
    // Starting a game loads the texts as well, so it fails here too. The set must not be left
    // marked as running afterwards.
    EXPECT_THROW(
        sinTextos.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0, 0}, 1, 0, true, nullptr, {}, 1.27, 2.54),
        std::runtime_error);
    EXPECT_EQ(sinTextos.juegoEnCurso, 0);
}

TEST_F(ReglasBase, BaseAnswersOfTheRulesSlots) {
    ReglasPrueba reglas;
    EXPECT_TRUE(reglas.getSubReglas().empty());
    // -1 means that the rule set has no target and no score, which keeps 0 free as a real score.
    EXPECT_EQ(reglas.getPuntosObjetivo(), -1.0f);
    EXPECT_EQ(reglas.getPuntuacion(0), -1.0f);
    Vector3d punto(1, 2, 3);
    EXPECT_FALSE(reglas.saqueConPlantilla(punto, 0.028, 2.54));
    EXPECT_TRUE(reglas.esPartidaCompetitiva() && reglas.mostrarComoPartida() && reglas.rotarJugadorEquipo());
    EXPECT_TRUE(reglas.guardaEstadisticas() && reglas.finApunte() && reglas.flagReglasC() && reglas.flagReglasD());
    EXPECT_TRUE(reglas.nominacionAutomatica() && reglas.procesarComando(0, true));
    EXPECT_FALSE(reglas.flagReglasA() || reglas.flagReglasB() || reglas.bolaEnManoEnTodaLaMesa());
    EXPECT_EQ(reglas.getReglasActivas(), &reglas);
    EXPECT_EQ(reglas.getFicha().numero, 0);
    EXPECT_EQ(reglas.getParametrosResultado().fin, 0);
    EXPECT_EQ(reglas.getNombreRecursos(), "Prueba");
    EXPECT_EQ(reglas.name, "Prueba");
    EXPECT_EQ(reglas.gameTypeMask, 1);
    const auto zona = reglas.getZonaBolaEnMano(Vector3d(2, 4, 0));
    EXPECT_EQ(zona[1], Vector3d(0, -0.99996, 0));
    EXPECT_EQ(zona[2], Vector3d(0, 0.99996, 0));
    EXPECT_EQ(reglas.registroJugadorVacio().ballsPocketed, 0);  // through the rule set's normalisation
    // Sides are 0 and 1, so 2 has no recording. The file name counts from one: side 1 gives
    // player_2, and the flag adds the p.
    EXPECT_EQ(reglas.getLocucionJugador(2, false), nullptr);
    EXPECT_EQ(voz->ruta(reglas.getLocucionJugador(1, true)), L"..\\data\\sound\\speech/player_2p.ogg");
    EXPECT_EQ(voz->ruta(reglas.getLocucionReglas("pushout.ogg")), L"..\\data\\sound\\speech/rules/Prueba/pushout.ogg");

    ReglasBillar::MapaColoresBolas mapa{{1, {{1.0f, 0.5f, 0.0f, 1.0f}}}};
    reglas.setMapaReglas(mapa);
    EXPECT_EQ(reglas.coloresBolasHUD, mapa);

    DatosApunteTiro apunte;
    apunte.velocidad = 3.0;
    apunte.direccion = 45.0;
    // The radius has to be set before the shot is created, because the offsets are given as
    // fractions of it: 0.5 * 0.03 = 0.015 and -0.25 * 0.03 = -0.0075.
    reglas.radioBola = 0.03;
    reglas.setTiroGuardado(reglas.crearTiroGuardado(apunte, 0.5, -0.25));
    ASSERT_TRUE(reglas.tiroGuardado);
    EXPECT_DOUBLE_EQ(reglas.tiroGuardado->apunte.desvioX, 0.015);
    EXPECT_DOUBLE_EQ(reglas.tiroGuardado->apunte.desvioY, -0.0075);
    EXPECT_EQ(reglas.tiroGuardado->apunte.direccion, 45.0);
}

TEST(InstalacionRules, CommonRulesTextsAreInstalled) {
    // The paths below start with "..", so they resolve only from the bin folder; the scope object
    // has to stay alive while files are opened.
    cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
    StringsStore comun;
    comun.loadFile(L"..\\lang\\rules\\common\\en.lng");
    for (std::int32_t id : {500, 501, 502}) EXPECT_TRUE(comun.contains(id)) << id;
}

TEST(InstalacionRules, RefereeSpeechIsInstalledAsOggFiles) {
    cuevora::test::WorkFolderScope carpeta(cuevora::test::contentDir() / "bin");
    std::vector<std::string> archivos = {"player_1.ogg", "player_1p.ogg", "player_2.ogg", "player_2p.ogg", "silence.ogg",
                                         "to_break.ogg", "thankyou.ogg", "foul.ogg", "game.ogg"};
    // Numbers 1 to 21 in two forms add 42 files to the nine fixed names, 51 in all.
    for (int n = 1; n <= 21; ++n) {
        archivos.push_back(std::to_string(n) + ".ogg");
        archivos.push_back(std::to_string(n) + "_p.ogg");
    }
    for (const std::string& archivo : archivos) {
        std::FILE* f = platform::openFile("..\\data\\sound\\speech/" + archivo, "rb");
        // ASSERT stops the test here, since reading from or closing a null file would crash.
        ASSERT_NE(f, nullptr) << archivo;
        char cabecera[4] = {};
        EXPECT_EQ(std::fread(cabecera, 1, 4, f), 4u);
        std::fclose(f);
        // Ogg pages start with the four bytes "OggS". The buffer has no terminating zero, so the
        // length is passed explicitly.
        EXPECT_EQ(std::string(cabecera, 4), "OggS") << archivo;
    }
}

}  // namespace
