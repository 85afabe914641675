// The snooker drills: every drill's layout, name and card against the drill table, the computed
// layouts, snooker judging over scripted shots, the ball on through the last red and the
// colours, the calls refused, the points text, the ball-on icon and the state record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EntornoReglas.h"
#include "SerieEstado.h"
#include "TablaDrills.h"
#include "TextoHUDGrabado.h"
#include "physics/Bola.h"
#include "rules/DibujanteReglas.h"
#include "rules/DrillsSnooker.h"
#include "rules/GeneralSnookerRules.h"
#include "support/ContenidoMesa.h"

namespace {

using billiardsRules::events::Event;
using tiros::choque;
using tiros::embocada;

// The drill table as the drill set lists it: name, difficulty, layout ("ball (x, y)" entries
// separated by ';', or "computed"), the cue-ball offset in metres ("r" = the cue ball's radius)
// and the colours: "spots" (re-spotted), "black" (the black alone) or "direct".
struct FilaEsperada {
    const char* nombre;
    // Only the tests' cards use this, but its position in the list matters too: a row that moves
    // is compared with a different drill.
    int dificultad;
    // Coordinates are fractions of the playing area measured from its centre, x of W and y of L,
    // so (0, 0.25) lies a quarter of the table's length above the middle. Balls left out of a row
    // are not checked by the table test.
    const char* layout;
    // Added to ball 0 alone. "(0, -3.85) r" moves the cue ball 3.85 radii down the table, while
    // "(-0.3, -0.2)" without the suffix is taken directly in metres.
    const char* desplazamiento;
    const char* colores;
};

// The order is part of what is tested: row i is compared with the i-th drill created, so inserting
// or moving a row shifts every pairing after it. Some rows give ball 0 the same point as a red, as
// in "Double line", where balls 0 and 1 both have (-0.033746, 0.381199). The offset of (-8, -4)
// radii is what separates them.
const std::vector<FilaEsperada> kTabla = {
        {"Line", 2, "computed", "", "direct"},
        {"T+Y", 2, "0 (0.125, 0.5); 1 (0, 0.469739); 2 (0, 0.439479); 3 (0, 0.377375); 4 (0, 0.345531); 5 (0, 0.313687); 6 (0, 0.281844); 7 (-0.164229, 0.281844); 8 (0.164229, 0.281844); 9 (-0.246344, 0.281844); 10 (0.246344, 0.281844); 11 (0, 0.166666); 12 (0, 0.124999); 13 (0, 0.083334); 14 (-0.082115, 0.041667); 15 (0.082115, 0.041667)", "(0, -3.85) r", "spots"},
        {"Double line", 5, "0 (-0.033746, 0.381199); 1 (-0.033746, 0.381199); 2 (-0.033746, 0.347576); 3 (-0.033746, 0.313953); 4 (-0.033746, 0.280331); 5 (-0.033746, 0.246708); 6 (-0.033746, 0.213085); 7 (-0.033746, 0.179462); 8 (-0.033746, 0.145839); 9 (0.033746, 0.364388); 10 (0.033746, 0.330765); 11 (0.033746, 0.297142); 12 (0.033746, 0.263519); 13 (0.033746, 0.229896); 14 (0.033746, 0.196273); 15 (0.033746, 0.162651)", "(-8, -4) r", "black"},
        {"Robot", 3, "0 (0.125, 0.5); 1 (0, 0.469739); 2 (0, 0.439479); 3 (0, 0.313673); 4 (-0.1, 0.313673); 5 (0.1, 0.313673); 6 (-0.393701, 0.25); 7 (0.393701, 0.25); 8 (0, 0.112076); 9 (-0.168729, 0.112076); 10 (0.168729, 0.112076); 11 (0, 0.056038); 12 (-0.168729, 0.056038); 13 (0.168729, 0.056038); 14 (-0.168729, -0.07285); 15 (0.168729, -0.07285)", "(0, -3.85) r", "spots"},
        {"Tree", 3, "0 (0.125, 0.5); 1 (0, 0.469739); 2 (0, 0.439479); 3 (-0.41, 0.409218); 4 (0.41, 0.409218); 5 (-0.2, 0.409218); 6 (0.2, 0.409218); 7 (-0.070304, 0.267913); 8 (0.070304, 0.267913); 9 (-0.303712, 0.25); 10 (0.303712, 0.25); 11 (0, 0.056038); 12 (-0.199663, 0.056038); 13 (0.199663, 0.056038); 14 (0, -0.056038); 15 (0, -0.112076)", "(0, -3.85) r", "spots"},
        {"Cross", 4, "0 (0.13, 0.35); 1 (0, 0.154427); 2 (0, 0.186285); 3 (0, 0.218142); 4 (0, 0.281844); 5 (0, 0.313687); 6 (0, 0.345531); 7 (0, 0.377375); 8 (0.063948, 0.25); 9 (0.127897, 0.25); 10 (0.191845, 0.25); 11 (0.255793, 0.25); 12 (-0.063948, 0.25); 13 (-0.127897, 0.25); 14 (-0.191845, 0.25); 15 (-0.255793, 0.25)", "(0, 0)", "direct"},
        {"Arrow", 5, "computed", "", "direct"},
        {"T+X", 4, "0 (0, 0.5); 1 (-0.164229, 0.454609); 2 (0.164229, 0.454609); 3 (0, 0.369414); 4 (0, 0.329611); 5 (-0.082115, 0.289804); 6 (0.082115, 0.289804); 7 (-0.164229, 0.25); 8 (0.164229, 0.25); 9 (0, 0.166666); 10 (0, 0.083334); 11 (0.082115, 0); 12 (-0.082115, 0); 13 (-0.164229, 0); 14 (0.164229, 0); 15 (0, -0.14675)", "(0, -8) r", "spots"},
        {"Orrin Vasko tough table challenge", 4, "0 (-0.45, 0.333334); 1 (-0.45, 0.333334); 2 (-0.45, 0.166666); 3 (-0.45, -0.166247); 4 (-0.224972, 0.474999); 5 (-0.224972, -0.474999); 6 (0.224972, 0.474999); 7 (0.224972, -0.474999); 8 (0.449944, 0.333334); 9 (0.449944, 0.166666); 10 (0.449944, -0.166247); 11 (0, 0.09); 12 (0, 0.367473); 13 (0, 0.333334)", "(0, -8) r", "spots"},
        {"T", 3, "0 (0.25, 0.38); 1 (-0.218971, 0.25); 2 (-0.164229, 0.25); 3 (-0.109488, 0.25); 4 (-0.054741, 0.25); 5 (0.054741, 0.25); 6 (0.109488, 0.25); 7 (0.164229, 0.25); 8 (0.218971, 0.25); 9 (0, 0.276537); 10 (0, 0.304483); 11 (0, 0.329611); 12 (0, 0.356145); 13 (0, 0.382681); 14 (0, 0.435755); 15 (0, 0.462292)", "(0, 0)", "spots"},
        {"Y", 4, "0 (-0.168729, 0.334057); 1 (-0.168729, 0.334057); 2 (0.168729, 0.334057); 3 (-0.126547, 0.313043); 4 (0.126547, 0.313043); 5 (-0.084364, 0.292029); 6 (0.084364, 0.292029); 7 (-0.042182, 0.271014); 8 (0.042182, 0.271014); 9 (0, 0.214287); 10 (0, 0.178571); 11 (0, 0.142858); 12 (0, 0.107142); 13 (0, 0.071429); 14 (0, 0.035713); 15 (0, -0.035724)", "(-0.3, -0.2)", "spots"},
        {"Triangle", 4, "0 (0.22, 0.289804); 1 (-0.28, 0.369414); 2 (-0.14, 0.369414); 3 (0, 0.369414); 4 (0.14, 0.369414); 5 (0.28, 0.369414); 6 (-0.21, 0.329611); 7 (-0.07, 0.329611); 8 (0.07, 0.329611); 9 (0.21, 0.329611); 10 (-0.14, 0.289804); 11 (0, 0.289804); 12 (0.14, 0.289804); 13 (-0.087497, 0.196133); 14 (0, 0.142351); 15 (0.087497, 0.196133)", "(0, 0)", "spots"},
        {"Tower", 3, "0 (0.25, 0.38); 1 (0, 0.465256); 2 (0, 0.437237); 3 (0, 0.381199); 4 (0, 0.35318); 5 (-0.220472, 0.25); 6 (0.220472, 0.25); 7 (0, 0.125001); 8 (-0.220472, 0.062499); 9 (0.220472, 0.062499); 10 (-0.220472, -0.062496); 11 (0.220472, -0.062496); 12 (-0.220472, -0.2935); 13 (-0.082115, -0.2935); 14 (0.082115, -0.2935); 15 (0.220472, -0.2935)", "(0, 0)", "spots"},
        {"Hungarian Snooker Gala 2023", 2, "0 (0, 0.3); 1 (-0.220472, 0.409218); 2 (-0.110236, 0.409218); 3 (0.110236, 0.409218); 4 (0.220472, 0.409218); 5 (-0.220472, 0.25); 6 (-0.110236, 0.25); 7 (0.110236, 0.25); 8 (0.220472, 0.25); 9 (-0.220472, 0.062499); 10 (0, 0.062499); 11 (0.220472, 0.062499); 12 (-0.220472, -0.062499); 13 (0, -0.062499); 14 (0.220472, -0.062499); 15 (0, -0.251373)", "(0, 0)", "spots"},
        {"Parallels", 3, "0 (0, 0.28); 1 (0.220472, 0.329611); 2 (-0.110236, 0.329611); 3 (0, 0.329611); 4 (0.110236, 0.329611); 5 (-0.220472, 0.329611); 6 (0.220472, 0.125001); 7 (-0.110236, 0.125001); 8 (0, 0.125001); 9 (0.110236, 0.125001); 10 (-0.220472, 0.125001); 11 (0.220472, -0.073376); 12 (-0.110236, -0.073376); 13 (0, -0.073376); 14 (0.110236, -0.073376); 15 (-0.220472, -0.073376)", "(0, 0)", "spots"},
        {"Diamonds", 4, "0 (0, 0.369414); 1 (-0.220472, 0.467918); 2 (0.220472, 0.467918); 3 (-0.110236, 0.369414); 4 (0.110236, 0.369414); 5 (-0.220472, 0.336615); 6 (0.220472, 0.336615); 7 (-0.110236, 0.303813); 8 (0.110236, 0.303813); 9 (0, 0.171874); 10 (-0.220472, 0.125001); 11 (0.220472, 0.125001); 12 (0, 0.062499); 13 (0, -0.048916); 14 (-0.220472, -0.097834); 15 (0.220472, -0.097834)", "(0, 0)", "spots"},
};

// A snooker drill of the table whose state the test may set up, counting its layouts.
class Drill : public ReglasDrillSnookerFila {
public:
    // The lookup takes the bare name from the table, without the "Snooker Drill - " prefix that
    // the finished drill carries in its name.
    explicit Drill(const std::string& nombre) : ReglasDrillSnookerFila(filaDe(filasDrillsSnooker(), nombre)) {}
    // Counting here shows whether an attempt went on or ended. Starting the game gives 1, a good
    // shot leaves it at 1, and a failure or a cleared table makes it 2 because the drill is laid
    // out again.
    void colocarBolas(RackBolas& b) override {
        ++colocaciones;
        ReglasDrillSnookerFila::colocarBolas(b);
    }
    // Writable access, needed by dejarRojas to set the red count without playing the shots that
    // would have lowered it.
    ReglasEstadoDataSnookerBaseDrill& estadoSnooker() { return estadoSnooker_; }
    using ReglasSnookerBaseDrill::refrescarEnMesa;
    int colocaciones = 0;
};

// A screen of 1280 x 720 for the overlay, and icons that record what they draw.
class Pantalla : public DibujanteReglas {
public:
    // The drawer is registered in a static setting shared by all drills, so the destructor must
    // clear it. Otherwise later tests would draw through a pointer to a destroyed local object.
    Pantalla() { ReglasBillar::setDibujante(this); }
    ~Pantalla() override { ReglasBillar::setDibujante(nullptr); }
    void estadoMarcas(const Color*) override {}
    void triangulos(const std::vector<Vector3d>&) override {}
    void quadTexturizado(const std::array<Vector3d, 4>&, const std::array<std::array<float, 2>, 4>&) override {}
    void drawArrow(const Color*, const Color*, float, float, float, float, float, float, float) override {}
    // The expected overlay positions depend on this size: heights are written as 720 minus a
    // distance, and the horizontal middle is 1280 / 2 = 640.
    float altoPantalla() const override { return 720.0f; }
    float anchoPantalla() const override { return 1280.0f; }
};

// The fields follow the order in which IconosGrabados fills them, half size before colour, which
// is the reverse of the last two arguments of dibujarBola.
struct IconoDibujado {
    IconosHUD::Tipo tipo;
    std::int32_t bola;
    float x, y, z, mitad;
    IconosHUD::Color color;
};

// Holds a reference to the test's vector, so that vector must outlive every icon set made from it.
class IconosGrabados : public IconosHUD {
public:
    IconosGrabados(Tipo t, std::vector<IconoDibujado>& d) : tipo(t), dibujados(d) {}
    void dibujarBola(std::int32_t n, float x, float y, float z, const Color& c, float mitad) override {
        dibujados.push_back({tipo, n, x, y, z, mitad, c});
    }
    Tipo tipo;
    std::vector<IconoDibujado>& dibujados;
};

// Each test gets a fresh fixture, so the balls, the event list and the last result start empty.
// Within a test they persist: empezar replaces the balls but leaves eventos and ultimo as they
// were.
class DrillsSnooker : public tiros::EntornoReglas {
protected:
    // The playing area of the shipped twelve-foot table.
    const double W = cuevora::test::contenidoSnooker().mesa.ancho();
    const double L = cuevora::test::contenidoSnooker().mesa.largo();

    // Copies the shipped balls anew, so nothing potted in an earlier case carries over, then
    // starts the game on them. A largo of 0 means the table's own length; a positive value tries
    // the layout on a table of another length.
    void empezar(ReglasBillar& drill, double largo = 0.0) {
        bolas = cuevora::test::contenidoSnooker().bolas;
        drill.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, W, largo > 0.0 ? largo : L);
    }
    /// Fires a shot and has it judged with `ev` (after the cue strike) applied to the balls.
    void tirar(ReglasBillar& drill, std::vector<EventoTurno> ev) {
        // The order of the steps matters: the drill hears of the shot first, then the balls are
        // copied, and only afterwards do the events change them. Copying later would give the
        // drill a "before" in which the potted balls are already gone.
        drill.alEjecutarTiro();
        const RackBolas antes = bolas;
        // The list was passed by value, so the caller's events stay untouched. Because the strike
        // is always put in front, an empty list still describes a shot, one in which the cue ball
        // touched nothing.
        ev.insert(ev.begin(), tiros::golpe());
        tiros::aplicarSalidas(ev, bolas);
        drill.procesarTiro(ev, bolas, antes, antes);
    }
    /// Every red but those in `quedan` potted, as by earlier shots; the state follows.
    void dejarRojas(Drill& drill, std::vector<int> quedan) {
        // The numbers in quedan must be distinct reds from 1 to 15, since the size of the list is
        // used below as the count of reds left. No points are earned for the reds removed here.
        for (int n = 1; n <= 15; ++n) {
            if (std::find(quedan.begin(), quedan.end(), n) != quedan.end()) continue;
            bolas.balls[static_cast<std::size_t>(n)].pocketed = true;
            bolas.balls[static_cast<std::size_t>(n)].position = tiros::kFueraDeMesa;
        }
        // Must follow the loop, because the drill's record of what is on the table is refreshed
        // from the balls. The red count is set separately on the next line.
        drill.refrescarEnMesa(bolas);
        drill.estadoSnooker().rojasRestantes = static_cast<std::uint8_t>(quedan.size());
    }
    void escuchar(ReglasBillar& drill) {
        // The handler keeps references to the fixture and to the drill, so both must live as long
        // as the subscription. It stores plain numbers so that a test can compare a whole sequence
        // at once.
        for (Event e : {Event::EVENTO_INTENTO_PRACTICA, Event::EVENTO_RESULTADO_PRACTICA})
            drill.subscribe(e, [this, &drill](const ReglasBillar::EventData& d) {
                eventos.push_back(static_cast<int>(d.event));
                // The result is copied while the event is being delivered, so the test keeps what
                // was reported at that moment, whatever the drill does with its parameters
                // afterwards.
                if (d.event == Event::EVENTO_RESULTADO_PRACTICA) ultimo = drill.getParametrosResultado();
            });
    }
    // The expected place of a colour, numbered 16 for the yellow to 21 for the black, is worked
    // out from the same zone rules the game uses, so the tests hold no spot coordinates of their
    // own.
    Vector3d spot(int c, double largo = 0.0) const {
        return GeneralSnookerRules::getPuntoColor(c, GeneralSnookerRules::zonaSnooker(Vector3d(W, largo > 0.0 ? largo : L, 0.0)));
    }

    RackBolas bolas;
    std::vector<int> eventos;
    ParametrosResultado ultimo;
};

}  // namespace

TEST_F(DrillsSnooker, TheDrillsComeInTheDrillSetsOrderWithTheirNamesCardsAndLayouts) {
    std::vector<std::unique_ptr<ReglasBillar>> drills = crearDrillsSnooker();
    // An ASSERT, because the loop below indexes the drills up to the size of the table and a
    // shorter list would be read past its end.
    ASSERT_EQ(drills.size(), kTabla.size());
    for (std::size_t i = 0; i < kTabla.size(); ++i) {
        const FilaEsperada& e = kTabla[i];
        SCOPED_TRACE(e.nombre);
        ReglasBillar& drill = *drills[i];
        EXPECT_EQ(drill.name, std::string("Snooker Drill - ") + e.nombre);
        const FichaReglas ficha = drill.getFicha();
        EXPECT_EQ(ficha.numero, e.dificultad);
        EXPECT_EQ(ficha.imagen, std::string("..\\data\\gui\\rules\\Snooker Drill - ") + e.nombre + "\\layout.png");
        EXPECT_FALSE(ficha.titulo.empty());
        EXPECT_EQ(drill.getNombre(), e.nombre);
        // The cue ball is 0, the reds 1 to 15 and the colours 16 to 21. The count stays 22 even
        // for a drill that lays out fewer balls, such as "Double line".
        EXPECT_EQ(drill.numBolas, 22);
        EXPECT_TRUE(drill.usaNominacionBola());
        EXPECT_FALSE(drill.usaNominacionTronera());
        EXPECT_TRUE(drill.nominacionAutomatica());

        // The layout exists only after the game starts, so this has to come before any check of
        // the balls.
        empezar(drill);
        // The attempt starts with a red on, nothing called and the cue ball in hand anywhere.
        EXPECT_EQ(drill.getBolaNominada(), -1);
        // Compares addresses: the cue ball must point at this drill's own table zone, and an equal
        // rectangle held elsewhere would not pass.
        EXPECT_EQ(bolas.balls[0].placementArea(), &drill.zonaMesa);

        const std::string layout = e.layout;
        // Leaves only this row's position checks out; the name, card and starting state above have
        // already been checked for it. Rows that go on always have an offset to parse.
        if (layout == "computed") continue;
        const auto puntos = leerLayout(layout);
        const double r = bolas.balls[0].radius;
        double ox = 0.0, oy = 0.0;
        // The scan stops at the closing bracket and does not see a trailing " r", which is why the
        // suffix is searched for separately. Without it the numbers stay in metres.
        std::sscanf(e.desplazamiento, "(%lf, %lf)", &ox, &oy);
        if (std::string(e.desplazamiento).find(" r") != std::string::npos) {
            ox *= r;
            oy *= r;
        }
        const std::string colores = e.colores;
        for (std::size_t n = 0; n <= 15; ++n) {
            const Bola& b = bolas.balls[n];
            const auto p = puntos.find(static_cast<int>(n));
            if (p == puntos.end()) continue;  // computed reds: tested below
            EXPECT_TRUE(b.estaEnJuego()) << "ball " << n;
            // Fractions become metres here. In "Robot" the cue ball goes to x = 0.125 W and y =
            // 0.5 L - 3.85 r, while red 6 goes to x = -0.393701 W with nothing added.
            const double px = p->second.first * W + (n == 0 ? ox : 0.0);
            const double py = p->second.second * L + (n == 0 ? oy : 0.0);
            EXPECT_NEAR(b.position.x, px, 1e-9) << "ball " << n;
            EXPECT_NEAR(b.position.y, py, 1e-9) << "ball " << n;
        }
        for (int c = 16; c <= 21; ++c) {
            const Bola& b = bolas.balls[static_cast<std::size_t>(c)];
            // With "black" the colours 16 to 20 must be out of play and only 21 in play. With
            // "spots" or "direct" all six must stand on their spots.
            const bool enMesa = colores != "black" || c == 21;
            EXPECT_EQ(b.estaEnJuego(), enMesa) << "colour " << c;
            if (!enMesa) continue;
            EXPECT_NEAR(b.position.x, spot(c).x, 1e-9) << "colour " << c;
            EXPECT_NEAR(b.position.y, spot(c).y, 1e-9) << "colour " << c;
        }
    }
}

TEST_F(DrillsSnooker, ComputedLayoutsLineArrowAndTheTwoReds) {
    // Expects ball n in play at (x, y) in metres from the table's centre, to within a billionth of
    // a metre.
    const auto en = [this](int n, double x, double y) {
        const Bola& b = bolas.balls[static_cast<std::size_t>(n)];
        EXPECT_TRUE(b.estaEnJuego()) << "ball " << n;
        EXPECT_NEAR(b.position.x, x, 1e-9) << "ball " << n;
        EXPECT_NEAR(b.position.y, y, 1e-9) << "ball " << n;
    };
    {
        SCOPED_TRACE("Line");
        Drill drill("Line");
        empezar(drill);
        const double r = bolas.balls[0].radius;
        // The black stands one eleventh of the length below the top cushion, the pink half way
        // between the centre and that cushion, and the blue on the centre.
        const double negra = L / 2 - L / 11, rosa = L / 4, azul = 0.0;
        // Groups of 2, 4, 7 and 2 reds below the top cushion, the black, the pink and the blue.
        const double s[5] = {L / 2 + r, negra, rosa, azul, azul - 10 * r - 2 * r};
        // How many reds go into each interval between neighbouring entries of s. They add up to
        // 15, so n runs through all the reds.
        const int c[4] = {2, 4, 7, 2};
        int n = 1;
        for (int i = 0; i < 4; ++i) {
            // The free length between two neighbours is their distance less one diameter. Taking
            // away the reds' own diameters leaves c + 1 equal gaps. Below the blue the distance is
            // 12 r, so 10 r are free, the two reds use 4 r and each of the three gaps is 2 r. The
            // entry L / 2 + r makes the cushion count as the edge of a ball.
            const double g = (std::abs(s[i] - s[i + 1] - 2 * r) - 2 * c[i] * r) / (c[i] + 1);
            // The first centre is one diameter and one gap below the upper neighbour, and each
            // next one a diameter and a gap lower. Below the blue, with g = 2 r, the reds stand at
            // -4 r and -8 r.
            for (int j = 0; j < c[i]; ++j) en(n++, 0.0, s[i] - 2 * r - g - j * (2 * r + g));
        }
        // Red 1 is the highest of the line, so the cue ball starts level with it, ten radii to the
        // right.
        en(0, 10 * r, bolas.balls[1].position.y);
        for (int k = 16; k <= 21; ++k) en(k, spot(k).x, spot(k).y);
    }
    // The two lengths lie on either side of 3.4, where the number of reds above the black changes,
    // so both forms of the arrow are tried.
    for (const double largo : {3.569, 3.2}) {
        SCOPED_TRACE(testing::Message() << "Arrow, L = " << largo);
        Drill drill("Arrow");
        empezar(drill, largo);
        const double r = bolas.balls[0].radius;
        const double r1 = bolas.balls[1].radius;
        const double negra = largo / 2 - largo / 11;
        en(0, 8 * r, largo / 2 - 3 * r);
        // On the shorter table only four reds go between the black and the top cushion; the fifth
        // moves below the black.
        const int arriba = largo < 3.4 ? 4 : 5;
        // The distance divided is L / 11 + r1, from one red radius beyond the cushion to the black
        // spot. At L = 3.2 that is (0.290909 + r1) / 5, at 3.569 it is (0.324455 + r1) / 6. The
        // last step would land on the black itself, so the reds take the steps before it.
        const double d = (largo / 2 + r1 - negra) / (arriba + 1);
        for (int k = 1; k <= arriba; ++k) en(k, 0.0, largo / 2 + r1 - k * d);
        // Red 5 mirrors red 4 about the black. Red 4 is one step d above the spot, so red 5 is one
        // step d below it.
        if (arriba == 4) en(5, 0.0, negra - (bolas.balls[4].position.y - negra));
        // The wings of the arrow from the table.
        en(6, 0.029528 * W, 0.26471 * largo);
        // The wings are fixed fractions of the table, so they stretch with the length, unlike the
        // shaft. Reds 6 and 10 are the ends of the right wing, and 11 and 15 mirror them on the
        // left.
        en(10, 0.147638 * W, 0.32355 * largo);
        en(11, -0.029528 * W, 0.26471 * largo);
        en(15, -0.147638 * W, 0.32355 * largo);
        en(21, 0.0, negra);
    }
    {
        SCOPED_TRACE("Orrin Vasko");
        Drill drill("Orrin Vasko tough table challenge");
        empezar(drill);
        const double r14 = bolas.balls[14].radius;
        // Dividing by W turns metres into the table's fractions, and the checks multiply it back.
        // Each red stands its radius plus 0.5 mm from the centre line, which leaves 1 mm between
        // the two.
        const double x = (r14 + 0.0005) / W, y = 0.333334 - 0.9 * r14 / W;
        en(14, -x * W, y * L);
        en(15, x * W, y * L);
    }
}

TEST_F(DrillsSnooker, BallValuesAndTheGoodAndBadShots) {
    // A red counts 1 and a colour its number less 14, so 16 gives 2 and 21 gives 7. The cue ball
    // and numbers outside the set, here -1 and 22, give 0.
    for (const auto& [n, v] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {15, 1}, {16, 2}, {19, 5}, {21, 7}, {-1, 0}, {22, 0}})
        EXPECT_EQ(ReglasSnookerBaseDrill::valorBola(n), v) << "ball " << n;

    struct Caso {
        const char* nombre;
        bool colorOn;  // a red was potted first: the colour is on
        int nominada;  // the ball called for the shot, -1 none
        std::vector<EventoTurno> tiro;
        bool buena;
        int puntos;  // the attempt's points after the shot
    };
    const std::vector<Caso> casos = {
            {"a red potted", false, 5, {choque(0, 5), embocada(5)}, true, 1},
            {"two reds potted score one", false, 5, {choque(0, 5), embocada(5), embocada(6)}, true, 1},
            {"any red first is right with a red called", false, 5, {choque(0, 7), embocada(7)}, true, 1},
            {"a red and a colour potted", false, 5, {choque(0, 5), embocada(5), embocada(20)}, false, 0},
            {"a colour hit first with a red called", false, 5, {choque(0, 20), choque(20, 5), embocada(5)}, false, 0},
            {"no contact", false, 5, {}, false, 0},
            {"nothing potted", false, 5, {choque(0, 5)}, false, 0},
            {"a ball off the table", false, 5, {choque(0, 5), embocada(5), tiros::fuera(9)}, false, 0},
            {"the cue ball potted", false, 5, {choque(0, 5), embocada(5), embocada(0)}, false, 0},
            {"no ball called", false, -1, {choque(0, 5), embocada(5)}, false, 0},
            {"the pink after a red", true, 20, {choque(0, 20), embocada(20)}, true, 7},
            {"the called colour and another colour", true, 20, {choque(0, 20), embocada(20), embocada(19)}, false, 1},
            {"another colour of another value first", true, 20, {choque(0, 19), choque(19, 20), embocada(20)}, false, 1},
            {"the called colour with a red", true, 20, {choque(0, 20), embocada(20), embocada(3)}, false, 1},
            {"the called colour not potted", true, 20, {choque(0, 20)}, false, 1},
            {"a red hit with a colour on", true, 20, {choque(0, 3), embocada(3)}, false, 1},
    };
    // Each case plays on its own drill. In the bad cases the expected points are those made before
    // the shot, so a called colour that drops together with a red adds nothing and the attempt
    // stays at 1.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Drill drill("T");
        escuchar(drill);
        // The event list belongs to the fixture and survives from one case to the next, so it is
        // emptied before the new game starts.
        eventos.clear();
        empezar(drill);
        if (c.colorOn) {
            // This opening shot pots red 1, which brings the attempt to 1 point and puts a colour
            // on, before the shot under test is played.
            ASSERT_TRUE(drill.nominarBola(1));
            tirar(drill, {choque(0, 1), embocada(1)});
            // Nobody called the black: the drill does so itself after a red. The call in the case
            // then replaces it.
            ASSERT_EQ(drill.getBolaNominada(), 21);
            ASSERT_EQ(drill.estadoSnookerDrill().colorSiguiente, 1);
        }
        // A case with -1 makes no call and keeps what the drill has. As that case starts with a
        // red on, the shot is judged with no ball called.
        if (c.nominada > 0) {
            ASSERT_TRUE(drill.nominarBola(c.nominada));
        }
        tirar(drill, c.tiro);
        if (c.buena) {
            EXPECT_EQ(drill.colocaciones, 1);
            EXPECT_EQ(drill.getPuntuacionIntento(bolas), c.puntos);
            // After a red the black is on (any colour may be called), after a colour a red.
            EXPECT_EQ(drill.getBolaNominada(), c.colorOn ? 1 : 21);
            // The flag swings between 1, a colour is on, and 0, a red is on. When it returns to 0
            // the called ball is number 1, which stands for the reds in general, since red 1
            // itself was potted in the opening shot.
            EXPECT_EQ(drill.estadoSnookerDrill().colorSiguiente, c.colorOn ? 0 : 1);
            if (c.colorOn) {
                // The pink potted after a red is back on its spot.
                EXPECT_TRUE(bolas.balls[20].estaEnJuego());
                EXPECT_NEAR(bolas.balls[20].position.y, spot(20).y, 1e-9);
            }
        } else {
            // The attempt is over: a failure with the points made, and the drill laid out again.
            EXPECT_EQ(drill.colocaciones, 2);
            EXPECT_EQ(drill.getParametrosResultado().completado, 0);
            // The result still describes the attempt that has just ended, although the drill has
            // been laid out again and the running points, checked below, are back at 0.
            EXPECT_EQ(drill.getParametrosResultado().puntuacion, c.puntos);
            // A result is recorded only for an attempt that had a good shot.
            EXPECT_EQ(eventos, (c.colorOn ? std::vector<int>{2, 1} : std::vector<int>{2}));
            if (c.colorOn) {
                EXPECT_EQ(ultimo.puntuacion, c.puntos);
                EXPECT_GT(ultimo.fin, 0);
            }
            EXPECT_EQ(drill.getPuntuacionIntento(bolas), 0);
        }
    }
}

TEST_F(DrillsSnooker, AfterTheLastRedAnyColourThenTheColoursInOrderUntilTheTableIsClear) {
    Drill drill("Parallels");
    escuchar(drill);
    empezar(drill);
    // Jumps to the end of the reds: fourteen are taken off by hand and red 8 is the only one left
    // to play.
    dejarRojas(drill, {8});
    EXPECT_EQ(drill.getBolasNominables(bolas), std::vector<std::int32_t>{8});
    EXPECT_FALSE(drill.nominarBola(20));  // a red is on
    EXPECT_FALSE(drill.nominarBola(3));   // not on the table
    ASSERT_TRUE(drill.nominarBola(8));
    tirar(drill, {choque(0, 8), embocada(8)});
    // Potting the last red does not end the attempt, since the colours are still to be cleared.
    ASSERT_EQ(drill.colocaciones, 1);

    // The last red down: the black is on and any colour may be called.
    EXPECT_EQ(drill.getBolaNominada(), 21);
    EXPECT_EQ(drill.getBolasNominables(bolas), (std::vector<std::int32_t>{16, 17, 18, 19, 20, 21}));
    // Any colour would do here. The blue replaces the black the drill had called and is worth 5,
    // which with the red makes 6.
    ASSERT_TRUE(drill.nominarBola(19));
    tirar(drill, {choque(0, 19), embocada(19)});
    EXPECT_EQ(drill.getPuntuacionIntento(bolas), 6);
    EXPECT_TRUE(bolas.balls[19].estaEnJuego());  // re-spotted
    EXPECT_NEAR(bolas.balls[19].position.y, spot(19).y, 1e-9);

    // From now on only the lowest colour: yellow, green, ... black, none re-spotted.
    int puntos = 6;
    for (int c = 16; c <= 21; ++c) {
        SCOPED_TRACE(testing::Message() << "colour " << c);
        EXPECT_EQ(drill.getBolaNominada(), c);
        EXPECT_EQ(drill.getBolasNominables(bolas), std::vector<std::int32_t>{c});
        // The next colour up is still on the table, but it is refused because only the lowest one
        // is on. The black has no colour after it.
        if (c < 21) {
            EXPECT_FALSE(drill.nominarBola(c + 1));
        }
        ASSERT_TRUE(drill.nominarBola(c));
        tirar(drill, {choque(0, c), embocada(c)});
        // Adds the colour's value, so the total runs 8, 11, 15, 20, 26 and finally 33.
        puntos += c - 14;
        // Potting the black ends the attempt and lays the drill out again, so the black is back in
        // play and the points are reset. Its score is therefore checked through the result after
        // the loop.
        if (c < 21) {
            EXPECT_FALSE(bolas.balls[static_cast<std::size_t>(c)].estaEnJuego());
            EXPECT_EQ(drill.getPuntuacionIntento(bolas), puntos);
        }
    }
    // The table is clear: a success scoring every point, and the drill laid out again.
    EXPECT_EQ(drill.colocaciones, 2);
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(ultimo.completado, 1);
    // The total is 33. The fourteen reds removed by dejarRojas were never potted in a shot and add
    // nothing.
    EXPECT_EQ(ultimo.puntuacion, 1 + 5 + 27);  // a red, the blue, then every colour
}

TEST_F(DrillsSnooker, CallsOutsideTheSetAreRefusedAndDoubleLineKeepsOnlyTheBlack) {
    Drill drill("Double line");
    empezar(drill);
    // 0 is the cue ball, and -1 and 22 are just outside the balls that can be called. 127 and -128
    // are the limits of a signed byte and 1000 does not fit in one, so a number must be refused
    // before it could be narrowed to a valid ball.
    for (int n : {-1, 0, 22, 127, 1000, -128}) EXPECT_FALSE(drill.nominarBola(n)) << n;
    EXPECT_EQ(drill.getBolaNominada(), -1);
    // Shots naming balls the set does not have change nothing.
    drill.reiniciarDatosTiro(bolas);
    // The events go straight to the recording step and no shot is judged. The attempt therefore
    // goes on, and the checks below see only what recording did with the unknown numbers.
    drill.registrarEventos({choque(40, -2), embocada(99), tiros::fuera(-5)});
    EXPECT_EQ(drill.datosTiro().contactos, 0);
    EXPECT_EQ(drill.datosTiro().bolasFuera, 0);
    EXPECT_EQ(drill.estadoSnookerDrill().rojasRestantes, 15);

    ASSERT_TRUE(drill.nominarBola(1));
    tirar(drill, {choque(0, 1), embocada(1)});
    ASSERT_EQ(drill.colocaciones, 1);
    // The colours but the black stay off the table, and only the black can be called.
    for (int c = 16; c <= 20; ++c) {
        EXPECT_FALSE(bolas.balls[static_cast<std::size_t>(c)].estaEnJuego()) << c;
        EXPECT_FALSE(drill.nominarBola(c)) << c;
    }
    // After a red the other drills offer six colours; here the list is limited to those actually
    // on the table.
    EXPECT_EQ(drill.getBolasNominables(bolas), std::vector<std::int32_t>{21});
    ASSERT_TRUE(drill.nominarBola(21));
    tirar(drill, {choque(0, 21), embocada(21)});
    // One for the red and seven for the black.
    EXPECT_EQ(drill.getPuntuacionIntento(bolas), 8);
    // The black is put back because reds remain. Doing so must not bring back the five colours
    // this drill leaves out, as the next line checks.
    EXPECT_TRUE(bolas.balls[21].estaEnJuego());
    for (int c = 16; c <= 20; ++c) EXPECT_FALSE(bolas.balls[static_cast<std::size_t>(c)].estaEnJuego()) << c;
}

TEST_F(DrillsSnooker, TheBallOnIconIsDrawnOnlyForACalledBallWithAColour) {
    std::vector<IconoDibujado> dibujados;
    ReglasBillar::setFabricaIconos([&](IconosHUD::Tipo t, float) -> std::unique_ptr<IconosHUD> {
        return std::make_unique<IconosGrabados>(t, dibujados);
    });
    {
        // The inner block destroys the drill and the screen before the icon factory is cleared and
        // before the vector that the icons write to goes away.
        Pantalla pantalla;
        Drill drill("Cross");
        empezar(drill);
        drill.escalaHUD = 1.5f;
        ASSERT_TRUE(drill.cargarGfx(false, {}));
        // Ball 5 gets a colour, while ball 21 is listed with an empty value. The draw made after
        // the red is potted expects no icon for it.
        drill.coloresBolasHUD = {{5, {{0.8f, 0.1f, 0.1f, 1.0f}}}, {21, {}}};
        drill.dibujarOverlayReglas();  // no ball called
        EXPECT_TRUE(dibujados.empty());
        ASSERT_TRUE(drill.nominarBola(5));
        drill.dibujarOverlayReglas();
        ASSERT_EQ(dibujados.size(), 1u);
        const IconoDibujado& i = dibujados[0];
        EXPECT_EQ(i.tipo, IconosHUD::Tipo::lisos);
        EXPECT_EQ(i.bola, 5);
        // The icon's centre is a margin of 8 plus half its size of 16.8, both scaled: 12 + 25.2 =
        // 37.2. The height is 720 - 175.5 = 544.5.
        EXPECT_FLOAT_EQ(i.x, 1.5f * 8.0f + 1.5f * 16.8f);
        EXPECT_FLOAT_EQ(i.y, 720.0f - 1.5f * 117.0f);
        EXPECT_FLOAT_EQ(i.mitad, 1.5f * 16.8f);
        EXPECT_FLOAT_EQ(i.color[0], 0.8f);
        EXPECT_FLOAT_EQ(i.color[1], 0.1f);
        // A called ball without a colour in the list draws nothing; nor does a drill without
        // its graphics.
        tirar(drill, {choque(0, 5), embocada(5)});
        // The black is now called by the drill itself, and as it has no colour the count of icons
        // below stays at 1.
        ASSERT_EQ(drill.getBolaNominada(), 21);
        drill.dibujarOverlayReglas();
        EXPECT_EQ(dibujados.size(), 1u);
        ASSERT_TRUE(drill.nominarBola(16));  // a colour is on: yellow
        // The graphics are released before ball 16 is given a colour. The ball is then both called
        // and coloured, so only the released graphics can explain that nothing is drawn.
        ASSERT_TRUE(drill.descargarGfx());
        drill.coloresBolasHUD[16] = {{1.0f, 1.0f, 0.0f, 1.0f}};
        drill.dibujarOverlayReglas();
        EXPECT_EQ(dibujados.size(), 1u);
    }
    ReglasBillar::setFabricaIconos({});
}

TEST_F(DrillsSnooker, ThePointsTextIsCentredOnThreeDigitsAndFollowsTheScale) {
    // Declared before the drill so that it is destroyed after it: the texts the drill owns are
    // counted in this object's record.
    tiros::FabricaTextosGrabados fabrica;
    tiros::RegistroTextos& r = fabrica.registro;
    Pantalla pantalla;
    Drill drill("Cross");
    empezar(drill);
    drill.escalaHUD = 1.5f;
    ASSERT_TRUE(drill.cargarGfx(false, {}));
    ASSERT_EQ(r.formatos.size(), 1u);
    {
        const TextoHUD::Formato& f = r.formatos[0];
        EXPECT_EQ(f.fuente, "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Bold.ttf");
        EXPECT_FLOAT_EQ(f.puntos, 1.5f * 35.0f);
        EXPECT_EQ(f.fadeIn, 250u);
        EXPECT_EQ(f.fadeOut, 200u);
        EXPECT_EQ(f.color, (TextoHUD::Color{0.8f, 0.8f, 0.8f, 0.65f}));
        // The text is made at a provisional place, x = 500 and y = 670. Each draw then gives its
        // own x, as the checks on the drawn texts show.
        EXPECT_FLOAT_EQ(f.x, 1280.0f * 0.5f - 140.0f);
        EXPECT_FLOAT_EQ(f.y, 720.0f - 50.0f);
    }

    // Every frame the points are shown and drawn centred on the width of "000", measured once.
    for (int frame = 0; frame < 3; ++frame) drill.dibujarOverlayReglas();
    ASSERT_EQ(r.dibujos.size(), 3u);
    EXPECT_EQ(r.mostrados, 3);
    // Three frames ask for a single measurement, so the width is kept between frames.
    EXPECT_EQ(r.medidos, std::vector<std::string>{"000"});
    for (const auto& d : r.dibujos) {
        EXPECT_EQ(d.texto, "0");
        // The 60 is the recorded width of "000", which gives x = 610. Centring on a fixed string
        // keeps the number from moving as the points change.
        EXPECT_FLOAT_EQ(d.x, (1280.0f - 60.0f) * 0.5f);
        EXPECT_FLOAT_EQ(d.y, 670.0f);
        EXPECT_FLOAT_EQ(d.z, -0.000195f);
    }
    // A red, then the pink: the text follows the attempt's points.
    ASSERT_TRUE(drill.nominarBola(8));
    tirar(drill, {choque(0, 8), embocada(8)});
    drill.dibujarOverlayReglas();
    EXPECT_EQ(r.dibujos.back().texto, "1");
    ASSERT_TRUE(drill.nominarBola(20));
    tirar(drill, {choque(0, 20), embocada(20)});
    drill.dibujarOverlayReglas();
    EXPECT_EQ(r.dibujos.back().texto, "7");
    // Compares the draw of "7" with the first draw of "0": the start of the text has not moved.
    EXPECT_EQ(r.dibujos.back().x, r.dibujos.front().x);
    // A text that does not show (faded out) is not drawn.
    r.visibles = false;
    drill.dibujarOverlayReglas();
    // Three frames and the two draws after the potted balls make five; the hidden text added none.
    EXPECT_EQ(r.dibujos.size(), 5u);
    r.visibles = true;

    // A new HUD scale makes the text again at its size, measured again once.
    drill.cambiarEscalaHUD(2.0f);
    ASSERT_EQ(r.formatos.size(), 2u);
    EXPECT_FLOAT_EQ(r.formatos[1].puntos, 70.0f);
    // Two texts have been made but only one is alive, so the old one was released when the scale
    // changed.
    EXPECT_EQ(r.vivos, 1);
    drill.dibujarOverlayReglas();
    drill.dibujarOverlayReglas();
    // One measurement for each text made. The width kept for the old size cannot serve the new
    // one, yet the second frame at the new scale does not measure again.
    EXPECT_EQ(r.medidos, (std::vector<std::string>{"000", "000"}));

    // Released with the graphics: nothing more is drawn, and a scale change makes nothing.
    ASSERT_TRUE(drill.descargarGfx());
    EXPECT_EQ(r.vivos, 0);
    EXPECT_EQ(drill.textoPuntos(), nullptr);
    const std::size_t dibujos = r.dibujos.size();
    drill.dibujarOverlayReglas();
    // The new scale must not bring the text back after the release, so the number of texts made
    // stays at 2.
    drill.cambiarEscalaHUD(1.0f);
    EXPECT_EQ(r.dibujos.size(), dibujos);
    EXPECT_EQ(r.formatos.size(), 2u);
}

TEST_F(DrillsSnooker, WithoutTheRenderersFactoriesTheOverlayDrawsNothing) {
    Drill drill("Line");
    empezar(drill);
    // Loading succeeds without a text factory; the drill simply has no points text.
    ASSERT_TRUE(drill.cargarGfx(false, {}));
    EXPECT_EQ(drill.textoPuntos(), nullptr);
    // No drawing interface either: the overlay is a no-op, also with a ball called.
    ASSERT_TRUE(drill.nominarBola(1));
    drill.dibujarOverlayReglas();
    {
        tiros::FabricaTextosGrabados fabrica;
        // The scale is remembered even though no text exists yet. The load below uses it and makes
        // the text at 1.25 x 35 = 43.75 points.
        drill.cambiarEscalaHUD(1.25f);
        EXPECT_TRUE(fabrica.registro.formatos.empty());  // no graphics loaded: none made
        ASSERT_TRUE(drill.cargarGfx(false, {}));
        ASSERT_EQ(fabrica.registro.formatos.size(), 1u);
        EXPECT_FLOAT_EQ(fabrica.registro.formatos[0].puntos, 1.25f * 35.0f);
        drill.dibujarOverlayReglas();  // no drawing interface: nothing drawn
        EXPECT_TRUE(fabrica.registro.dibujos.empty());
        // Here the drill outlives the factory, so its text has to be released before the block
        // ends and the record that counts it is gone.
        ASSERT_TRUE(drill.descargarGfx());
    }
}

TEST_F(DrillsSnooker, StateRecordResetsCopiesAndRefusesBadBytes) {
    using Estado = ReglasSnookerBaseDrill::ReglasEstadoDataSnookerBaseDrill;
    Estado e;
    EXPECT_EQ(e.tamano, 1107);
    // These five fields are set to values other than their defaults, so that the checks after the
    // reset prove that each one was restored.
    e.rojasRestantes = 3;
    e.bolaEnJuego = 19;
    e.colorSiguiente = 1;
    e.enMesa[4] = 0;
    e.resultado.porPuntos = 0;
    e.reiniciar();
    EXPECT_EQ(e.rojasRestantes, 15);
    // The reset state has a red on: ball 1 stands for the reds, and no ball is called.
    EXPECT_EQ(e.bolaEnJuego, 1);
    EXPECT_EQ(e.colorSiguiente, 0);
    EXPECT_EQ(e.enMesa, (std::array<std::uint8_t, 22>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(e.resultado.porPuntos, 1);
    EXPECT_EQ(e.bolaNominada, -1);
    EXPECT_EQ(e.tamano, 1107);

    const ByteVector bytes = tiros::serie(e);
    tiros::releer<Estado>(bytes);
    // A record one byte short and an empty one must both be refused, so no partial state is
    // accepted.
    tiros::rechazados<Estado>({ByteVector(bytes.begin(), bytes.end() - 1), {}});

    Drill drill("Tower");
    empezar(drill);
    EXPECT_EQ(drill.copiarEstado()->tamano, 1107);
    ByteVector forma;
    drill.serialize(forma);
    // The receiving drill has not started a game, so whatever it holds afterwards came from the
    // record.
    Drill otro("Tower");
    ByteCursor cursor(forma);
    otro.deserialize(cursor);
    // Reading must use up exactly what was written. A field written but not read would leave bytes
    // behind here.
    EXPECT_TRUE(cursor.atEnd());
    ByteVector truncada(forma.begin(), forma.end() - 3);
    ByteCursor corta(truncada);
    // Cutting three bytes off the end makes the read run out of data, which must surface as
    // BadRecord.
    EXPECT_THROW(otro.deserialize(corta), BadRecord);
}
