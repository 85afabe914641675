// The pool drills: every drill's layout, start and difficulty against the drill table, the
// computed layouts, rotation judging and its per-shot flags, the drills' pocket calls, the
// call-shot drills, the lowest ball in play, the state records, and the names and cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "EntornoReglas.h"
#include "PartidaIAPrueba.h"
#include "SerieEstado.h"
#include "TablaDrills.h"
#include "physics/Bola.h"
#include "physics/GolpeTaco.h"
#include "rules/DrillsPool.h"
#include "rules/ReglasDrillsPoolBase.h"
#include "support/ContenidoMesa.h"

namespace {

using billiardsRules::events::Event;

// The drill table as the drill set lists it: name, difficulty, start, layout ("ball (x, y)"
// entries separated by ';', or "computed (above)") and the cue-ball offset.
struct FilaEsperada {
    // The bare name, which getNombre() must return. The rule set's name and the folder of its card
    // picture hold the same text behind the prefix "Pool Drill - ".
    const char* nombre;
    int dificultad;
    // One word feeds two checks. "fixed" expects no placement area for the cue ball, "kitchen"
    // expects zonaCocina and every other value zonaMesa. Only the "pocket N" values expect a
    // called pocket at the start; the rest expect -1.
    const char* inicio;
    // Points are measured from the middle of the table, x as a fraction of the width W and y of
    // the length L: "4 (0.375, 0.4375)" stands for (0.375 W, 0.4375 L). In "9 Ball close to
    // cushion" an x of 1 or -1 instead means touching that side cushion.
    const char* layout;
    // Shifts the cue ball only, in the unit of the ball positions and not as a fraction: in "Zig
    // zag" the cue ball goes from (0, -0.375 L) to (0.25, -0.375 L + 0.05). Text with the word
    // "radius" gives multiples of the cue ball's radius. "none" stands only in computed rows,
    // where the offset is not read.
    const char* desplazamiento;
};

// Row i is compared with drill i of crearDrillsPool(), so the order of the rows is part of the
// check: a drill added or moved there needs its row at the same position here.
const std::vector<FilaEsperada> kTabla = {
        {"Corner", 1, "pocket 4", "0 (-0.25, 0.4375); 1 (0, 0.48125); 2 (0, 0.423435); 3 (0, 0.365625); 4 (0, 0.307815); 5 (0, 0.25); 6 (0.11563, 0.25); 7 (0.23125, 0.25); 8 (0.34688, 0.25); 9 (0.4625, 0.25)", "(0, 0)"},
        {"Up-down", 3, "pocket 3", "computed (above)", "none"},
        {"Wheel", 2, "base", "computed (above)", "none"},
        {"Basic 9 ball routine", 2, "base", "0 (-0.25, -0.25); 1 (-0.375, -0.4375); 2 (0.375, -0.4375); 3 (0.375, 0); 4 (0.375, 0.4375); 5 (-0.375, 0.4375); 6 (-0.375, 0); 7 (0, -0.25); 8 (0, 0); 9 (0, 0.25)", "(0, 0)"},
        {"Zig zag", 2, "base", "0 (0, -0.375); 1 (0, -0.375); 2 (-0.25, -0.25); 3 (0, -0.125); 4 (0.25, 0); 5 (0, 0.125); 6 (-0.25, 0.25); 7 (0, 0.375); 8 (0.25, 0.25); 9 (0.25, -0.25)", "(0.25, 0.05)"},
        {"Three three three", 2, "base", "0 (0.25, -0.375); 1 (0.25, -0.375); 2 (-0.25, -0.375); 3 (0, -0.375); 4 (0.25, 0.375); 5 (-0.25, 0.375); 6 (0, 0.375); 7 (0, 0.125); 8 (0, -0.125); 9 (0, 0)", "(0.2, 0.2)"},
        {"Long T", 4, "base", "0 (0, -0.410715); 1 (0, -0.410715); 2 (0, -0.32143); 3 (0, -0.232145); 4 (0, -0.142855); 5 (0, -0.05357); 6 (0, 0.035715); 7 (-0.45, 0.25); 8 (0.45, 0.25); 9 (-0.3375, 0.25); 10 (0.3375, 0.25); 11 (-0.225, 0.25); 12 (0.225, 0.25); 13 (-0.1125, 0.25); 14 (0.1125, 0.25); 15 (0, 0.25)", "(-0.25, 0.05)"},
        {"9 Ball short diagonal", 4, "pocket 4", "0 (0.41667, 0.041665); 1 (0.41667, 0.041665); 2 (0.31927, 0.090365); 3 (0.22188, 0.139065); 4 (0.12448, 0.18776); 5 (0.02708, 0.23646); 6 (-0.07031, 0.285155); 7 (-0.16771, 0.333855); 8 (-0.2651, 0.38255); 9 (-0.3625, 0.43125)", "(0.02, -0.4)"},
        {"Short T", 3, "base", "0 (-0.45, 0.25); 1 (-0.45, 0.25); 2 (0.45, 0.25); 3 (-0.3375, 0.25); 4 (0.3375, 0.25); 5 (-0.225, 0.25); 6 (0.225, 0.25); 7 (-0.1125, 0.25); 8 (0.1125, 0.25); 9 (0, 0.25); 10 (0, 0.475); 11 (0, 0.2875); 12 (0, 0.4375); 13 (0, 0.325); 14 (0, 0.4); 15 (0, 0.3625)", "(0.1, -0.4)"},
        {"Five five five", 4, "base", "0 (0.25, -0.375); 1 (0.25, -0.375); 2 (-0.25, -0.375); 3 (0.125, -0.375); 4 (-0.125, -0.375); 5 (0, -0.375); 6 (0.25, 0.375); 7 (-0.25, 0.375); 8 (0.125, 0.375); 9 (-0.125, 0.375); 10 (0, 0.375); 11 (0, 0.125); 12 (0, -0.125); 13 (0, 0.0625); 14 (0, -0.0625); 15 (0, 0)", "(-0.35, 0.2)"},
        {"9 Ball long diagonal", 5, "pocket 4", "0 (0.325, -0.45); 1 (0.325, -0.375); 2 (0.24375, -0.28125); 3 (0.1625, -0.1875); 4 (0.08125, -0.09375); 5 (0, 0); 6 (-0.08125, 0.09375); 7 (-0.1625, 0.1875); 8 (-0.24375, 0.28125); 9 (-0.325, 0.375)", "(0, 0)"},
        {"9 Ball close to cushion", 3, "base", "0 (1, -0.375); 1 (1, -0.375); 2 (1, 0.375); 3 (1, -0.125); 4 (1, 0.125); 5 (-1, 0.375); 6 (-1, -0.375); 7 (-1, 0.125); 8 (-1, -0.125); 9 (0, 0)", "(-0.1, 0.4)"},
        {"The rectangle", 4, "base", "0 (0, 0); 1 (-0.25, 0); 2 (-0.25, -0.25); 3 (0.25, -0.375); 4 (-0.25, -0.125); 5 (-0.25, -0.375); 6 (0.25, -0.125); 7 (0.25, -0.25); 8 (0, -0.375); 9 (0.25, 0.125); 10 (-0.25, 0.375); 11 (0.25, 0.375); 12 (0, 0.375); 13 (-0.25, 0.125); 14 (-0.25, 0.25); 15 (0.25, 0.25)", "(0, 0)"},
        {"The triangle", 4, "base", "0 (-0.25, -0.375); 1 (-0.25, -0.375); 2 (-0.125, -0.3125); 3 (0, -0.25); 4 (0.125, -0.1875); 5 (0.25, -0.125); 6 (0.375, -0.0625); 7 (0.375, 0.0625); 8 (0.25, 0.125); 9 (0.125, 0.1875); 10 (0, 0.25); 11 (-0.125, 0.3125); 12 (-0.25, 0.375); 13 (-0.25, 0.125); 14 (-0.25, 0); 15 (-0.25, -0.125)", "(0.4, 0.1)"},
        {"Snooker 9 Ball", 3, "fixed", "0 (-0.25, -0.0875); 1 (-0.25, 0.20625); 2 (0, 0); 3 (0, -0.3125); 4 (0, -0.225); 5 (0, 0.416665); 6 (0.25, 0.20625); 7 (0, 0.20625); 8 (0, -0.4); 9 (0, 0.458335)", "(0, 0)"},
        {"Varnel line", 4, "base", "0 (0, -0.4375); 1 (0, -0.4375); 2 (0, 0.4375); 3 (0, -0.328125); 4 (0, 0.328125); 5 (0, -0.21875); 6 (0, 0.21875); 7 (0, -0.109375); 8 (0, 0.109375); 9 (0, 0)", "(0.35, 0.35)"},
        {"Cross", 3, "base", "0 (0.125, -0.375); 1 (0, -0.416665); 2 (0, -0.333335); 3 (0, -0.25); 4 (0, -0.166665); 5 (0, -0.083335); 6 (0, 0); 7 (0.16667, 0); 8 (0.33333, 0); 9 (-0.16667, 0); 10 (-0.33333, 0); 11 (0, 0.416665); 12 (0, 0.333335); 13 (0, 0.25); 14 (0, 0.166665); 15 (0, 0.083335)", "(0, 0)"},
        {"Grid", 2, "base", "0 (0.125, -0.25); 1 (-0.25, -0.25); 2 (-0.25, -0.125); 3 (-0.25, 0); 4 (-0.25, 0.125); 5 (-0.25, 0.25); 6 (0, -0.25); 7 (0, -0.125); 8 (0, 0); 9 (0, 0.125); 10 (0, 0.25); 11 (0.25, -0.25); 12 (0.25, -0.125); 13 (0.25, 0); 14 (0.25, 0.125); 15 (0.25, 0.25)", "(0, 0)"},
        {"Flip the table", 3, "base", "0 (-0.125, -0.1875); 1 (-0.25, -0.375); 2 (-0.25, 0.375); 3 (0.25, -0.375); 4 (0.25, 0.375); 5 (-0.47, -0.375); 6 (-0.47, 0.375); 7 (0.47, -0.375); 8 (0.47, 0.375); 9 (-0.25, -0.485); 10 (-0.25, 0.485); 11 (0.25, -0.485); 12 (0.25, 0.485); 13 (0.47, 0.125); 14 (-0.47, -0.125); 15 (0, 0)", "(0, 0)"},
        {"9 Ball side to side", 4, "base", "0 (-0.25, 0.375); 1 (0, 0.464285); 2 (0, -0.464285); 3 (0, 0.42857); 4 (0, -0.42857); 5 (0, 0.392855); 6 (0, -0.392855); 7 (0, 0.35714); 8 (0, -0.35714); 9 (0, 0)", "(0, 0)"},
        {"Box to box", 4, "base", "0 (-0.125, 0); 1 (-0.375, 0.25); 2 (-0.25, 0.25); 3 (-0.125, 0.25); 4 (0, 0.25); 5 (-0.375, -0.25); 6 (-0.25, -0.25); 7 (-0.125, -0.25); 8 (0, -0.25); 9 (0, 0.4375); 10 (0, -0.4375); 11 (0, 0.375); 12 (0, -0.375); 13 (0, 0.3125); 14 (0, -0.3125); 15 (0, 0)", "(0, 0)"},
        {"Spider web", 5, "kitchen", "0 (0, -0.25); 1 (-0.4375, 0.46875); 2 (0.4375, -0.46875); 3 (0.4375, 0.46875); 4 (-0.4375, -0.46875); 5 (-0.25, 0.375); 6 (0.25, -0.375); 7 (0.25, 0.375); 8 (-0.25, -0.375); 9 (-0.125, 0.25); 10 (0.125, -0.25); 11 (0.125, 0.25); 12 (-0.125, -0.25); 13 (-0.25, 0); 14 (0.25, 0); 15 (0, 0)", "(0, 0)"},
        {"15 One pocket", 5, "pocket 6", "0 (-0.25, -0.485); 1 (-0.25, -0.485); 2 (-0.25, -0.42625); 3 (-0.25, -0.3675); 4 (-0.25, -0.30875); 5 (-0.25, -0.25); 6 (0, -0.25); 7 (0, -0.1875); 8 (0, -0.125); 9 (0, -0.0625); 10 (0, 0); 11 (0, 0.25); 12 (0.1175, 0.25); 13 (0.235, 0.25); 14 (0.3525, 0.25); 15 (0.47, 0.25)", "(-6, 1.5) x cue-ball radius"},
};

// A rotation drill of the table that counts its layouts and shows its state.
class DrillRotacion : public ReglasDrillPoolFila {
public:
    // Looks the row up by its bare name, "Corner" and not "Pool Drill - Corner", and so runs on
    // the drills' own rows instead of the expectations in kTabla.
    explicit DrillRotacion(const std::string& nombre) : ReglasDrillPoolFila(filaDe(filasDrillsPool(), nombre)) {}
    using ReglasDrillsPoolRotation::estadoRotacion;
    void colocarBolas(RackBolas& b) override {
        // The count is how the tests see a restart: starting the match lays the balls out once,
        // and each ended attempt lays them out again. After one shot, 1 means the attempt goes on
        // and 2 that it ended.
        ++colocaciones;
        ReglasDrillPoolFila::colocarBolas(b);
    }
    int colocaciones = 0;
};

// The call-shot drills, counting their layouts.
template <class Base>
class DrillLlamada : public Base {
public:
    void colocarBolas(RackBolas& b) override {
        // Same counter as in DrillRotacion. As a template it sits on either call-shot class, and
        // the layout itself is still the one of Base.
        ++colocaciones;
        Base::colocarBolas(b);
    }
    int colocaciones = 0;
};

// The set of balls, bolas, is inherited and shared by the helpers: empezar() replaces it, tirar()
// applies the pots to it, and a drill that ends its attempt lays it out again within the same
// call. After a bad shot bolas therefore shows the new layout, not what the shot left.
class DrillsPool : public tiros::MesaPool {
protected:
    // The playing area of the shipped nine-foot table.
    const double W = cuevora::test::contenidoPool().mesa.ancho();
    const double L = cuevora::test::contenidoPool().mesa.largo();

    void empezar(ReglasBillar& drill) {
        // A fresh set for each start, so that balls potted or removed under an earlier drill do
        // not reach the next one. Several tests start many drills on one fixture and depend on
        // this.
        bolas = tiros::juegoBolas(16);
        drill.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, W, L);
    }
    /// Fires a shot and has it judged with `ev` (after the cue strike) applied to the balls.
    void tirar(ReglasBillar& drill, std::vector<EventoTurno> ev) {
        // The order matters. The stroke is announced first, then the balls are copied while the
        // pots are still to come, and only then do the events change them. A copy made after
        // aplicarSalidas() would equal bolas, and the drill would get no state from before the
        // shot.
        drill.alEjecutarTiro();
        const RackBolas antes = bolas;
        // Callers list only what follows the stroke; the cue strike is put in front here, so the
        // drill receives a whole turn.
        ev.insert(ev.begin(), tiros::golpe());
        tiros::aplicarSalidas(ev, bolas);
        drill.procesarTiro(ev, bolas, antes, antes);
    }
    /// Collects the practice events of `drill`, noting the result as each result arrives.
    void escuchar(ReglasBillar& drill) {
        // Subscribe before the first shot, or its event is missed. The handler keeps a reference
        // to the drill and reads the result while the event is being delivered, so ultimo belongs
        // to the attempt that has just ended, although the drill starts again during the same
        // procesarTiro() call.
        for (Event e : {Event::EVENTO_INTENTO_PRACTICA, Event::EVENTO_RESULTADO_PRACTICA})
            drill.subscribe(e, [this, &drill](const ReglasBillar::EventData& d) {
                // Tests compare these numbers: 2 is the attempt event, seen after a good first
                // shot, and 1 is the result event, sent by the shot that ends the attempt whether
                // it failed or succeeded.
                eventos.push_back(static_cast<int>(d.event));
                if (d.event == Event::EVENTO_RESULTADO_PRACTICA) ultimo = drill.getParametrosResultado();
            });
    }

    std::vector<int> eventos;
    ParametrosResultado ultimo;
};

}  // namespace

// Walks through the table and the created drills in step, starts each drill on the real table size
// and compares names, card, cue-ball area, called pocket and ball positions. The layouts of
// "Up-down" and "Wheel" are left to the next test.
TEST_F(DrillsPool, TheDrillsComeInTheDrillSetsOrderWithTheirNamesCardsStartsAndLayouts) {
    std::vector<std::unique_ptr<ReglasBillar>> drills = crearDrillsPool();
    // Must stop the test when it fails, because the loop below indexes drills with the row numbers
    // of kTabla.
    ASSERT_EQ(drills.size(), kTabla.size());
    for (std::size_t i = 0; i < kTabla.size(); ++i) {
        const FilaEsperada& e = kTabla[i];
        SCOPED_TRACE(e.nombre);
        ReglasBillar& drill = *drills[i];
        EXPECT_EQ(drill.name, std::string("Pool Drill - ") + e.nombre);
        const FichaReglas ficha = drill.getFicha();
        EXPECT_EQ(ficha.numero, e.dificultad);
        EXPECT_EQ(ficha.imagen, std::string("..\\data\\gui\\rules\\Pool Drill - ") + e.nombre + "\\layout.png");
        EXPECT_FALSE(ficha.titulo.empty());
        EXPECT_EQ(drill.getNombre(), e.nombre);
        EXPECT_TRUE(drill.usaNominacionBola());
        EXPECT_TRUE(drill.usaNominacionTronera());

        empezar(drill);
        // The start: where the cue ball may go and the pocket called.
        const std::string inicio = e.inicio;
        const Bola& blanca = bolas.balls[0];
        // Areas are compared by address, so the ball has to point at the zone of this very drill
        // and not at an equal one elsewhere. Null stands for "fixed", where the cue ball may not
        // be moved by hand. The cast gives both branches of the conditional one pointer type.
        const Area* zona = inicio == "fixed" ? nullptr : inicio == "kitchen" ? static_cast<const Area*>(&drill.zonaCocina)
                                                                             : &drill.zonaMesa;
        EXPECT_EQ(blanca.hasPlacementArea, zona != nullptr);
        EXPECT_EQ(blanca.placementArea(), zona);
        // Every pocket number used in the start column of kTabla needs its own branch here; an
        // unlisted "pocket N" would be expected as -1, no pocket called.
        const int tronera = inicio == "pocket 4" ? 4 : inicio == "pocket 6" ? 6 : inicio == "pocket 3" ? 3 : -1;
        EXPECT_EQ(drill.getTroneraNominada(), tronera);

        // The layout: listed balls on their points, the others off the table.
        const std::string layout = e.layout;
        // Computed rows hold no points to read. Their name, card, start zone and pocket have
        // already been checked above.
        if (layout.rfind("computed", 0) == 0) continue;
        const auto puntos = leerLayout(layout);
        ASSERT_FALSE(puntos.empty());
        double ox = 0.0, oy = 0.0;
        // Reads the two numbers and ignores what follows them, so "(-6, 1.5) x cue-ball radius"
        // gives -6 and 1.5, which the next step turns into lengths.
        std::sscanf(e.desplazamiento, "(%lf, %lf)", &ox, &oy);
        if (std::string(e.desplazamiento).find("radius") != std::string::npos) {
            ox *= blanca.radius;
            oy *= blanca.radius;
        }
        const bool juntoABanda = std::string(e.nombre) == "9 Ball close to cushion";
        for (std::size_t n = 0; n < bolas.balls.size(); ++n) {
            const Bola& b = bolas.balls[n];
            const auto p = puntos.find(static_cast<int>(n));
            // Checks both directions: a listed ball must be in play and an unlisted one must not.
            // "Corner" lists balls 0 to 9, so balls 10 to 15 have to be off the table.
            EXPECT_EQ(b.estaEnJuego(), p != puntos.end()) << "ball " << n;
            if (p == puntos.end()) continue;
            auto [x, y] = p->second;
            double px = x * W;
            // Puts the ball's edge on the cushion line: x = 1 gives W/2 - radius and x = -1 gives
            // -W/2 + radius. Ball 9 has x = 0 and stays in the middle. The cue ball starts from
            // the same point and then gets its offset of -0.1, which takes it off the cushion.
            if (juntoABanda && x != 0.0) px = W * 0.5 * x - x * b.radius;
            double py = y * L;
            if (n == 0) {
                px += ox;
                py += oy;
            }
            EXPECT_NEAR(b.position.x, px, 1e-9) << "ball " << n;
            EXPECT_NEAR(b.position.y, py, 1e-9) << "ball " << n;
        }
    }
}

// Works out both layouts from their formulas, independently of the drill code, and compares ball
// by ball with a tolerance of 1e-12.
TEST_F(DrillsPool, UpDownAndWheelComputeTheirLayouts) {
    {
        SCOPED_TRACE("Up-down");
        DrillRotacion drill("Up-down");
        empezar(drill);
        // Slightly more than a radius. The first ball of each row stands 2 d from its cushion and
        // the next ones 4 d further each, which leaves a gap of about one ball between neighbours.
        // Ball 5, third of the odd row, is therefore at 2 d + 2 * 4 d = 10 d from the -x cushion.
        const double d = 1.0001 * bolas.balls[1].radius;
        // Odd balls along y = +L/4 from the -x cushion, even balls along y = -L/4 from the +x one.
        const std::map<int, std::pair<double, double>> esperado = {
            {1, {-(W / 2 - 2 * d), L / 4}}, {3, {-(W / 2 - 6 * d), L / 4}},  {5, {-(W / 2 - 10 * d), L / 4}},
            {7, {-(W / 2 - 14 * d), L / 4}}, {9, {-(W / 2 - 18 * d), L / 4}}, {2, {W / 2 - 2 * d, -L / 4}},
            {4, {W / 2 - 6 * d, -L / 4}},    {6, {W / 2 - 10 * d, -L / 4}},   {8, {W / 2 - 14 * d, -L / 4}},
            {0, {-W / 4, 0.0}},
        };
        for (std::size_t n = 0; n < 16; ++n) {
            // Balls missing from the map, 10 to 15, must be out of play, so a row that is one ball
            // too long fails here.
            const auto p = esperado.find(static_cast<int>(n));
            EXPECT_EQ(bolas.balls[n].estaEnJuego(), p != esperado.end()) << "ball " << n;
            if (p == esperado.end()) continue;
            EXPECT_NEAR(bolas.balls[n].position.x, p->second.first, 1e-12) << "ball " << n;
            EXPECT_NEAR(bolas.balls[n].position.y, p->second.second, 1e-12) << "ball " << n;
        }
        EXPECT_EQ(bolas.balls[0].placementArea(), &drill.zonaMesa);
    }
    {
        SCOPED_TRACE("Wheel");
        ReglasDrillsPool2 drill;
        empezar(drill);
        for (int n = 1; n <= 12; ++n) {
            // Twelve balls at steps of 30 degrees, starting on the +x axis: ball 1 is at (0.3, 0)
            // and ball 4, at 90 degrees, at (0, 0.3). The radius 0.3 is a length and does not grow
            // with the table.
            const double a = (n - 1) * std::numbers::pi / 6.0;
            EXPECT_NEAR(bolas.balls[static_cast<std::size_t>(n)].position.x, 0.3 * std::cos(a), 1e-12) << n;
            EXPECT_NEAR(bolas.balls[static_cast<std::size_t>(n)].position.y, 0.3 * std::sin(a), 1e-12) << n;
            EXPECT_TRUE(bolas.balls[static_cast<std::size_t>(n)].estaEnJuego());
        }
        for (std::size_t n = 13; n < 16; ++n) EXPECT_FALSE(bolas.balls[n].estaEnJuego()) << n;
        EXPECT_NEAR(bolas.balls[0].position.x, 0.0, 1e-12);
        EXPECT_NEAR(bolas.balls[0].position.y, 0.0, 1e-12);
        EXPECT_TRUE(bolas.balls[0].estaEnJuego());
        EXPECT_EQ(bolas.balls[0].placementArea(), &drill.zonaMesa);
    }
}

// Feeds event lists straight into registrarEventos() and compares all seven flags, without judging
// a shot. The target stays ball 1 and the called pocket 4 for every case.
TEST_F(DrillsPool, ShotEventsSetTheRotationFlags) {
    using tiros::banda;
    using tiros::choque;
    using tiros::embocada;
    using tiros::fuera;
    struct Caso {
        const char* nombre;
        std::vector<EventoTurno> eventos;
        // scratch, off table, contact, other ball hit, wrong pocketing, cue cushion after
        // contact, cue cushion
        std::array<bool, 7> banderas;
    };
    // Points that are easy to miss: a potted cue ball counts as a scratch and as a wrong
    // pocketing, while a ball off the table sets only its own flag. The cue ball's cushion counts
    // as "after contact" only if the contact came earlier in the list. Ball numbers outside the
    // set leave every flag alone, even when the cue ball is the other ball of the collision.
    const std::vector<Caso> casos = {
        {"the cue ball strikes the target", {choque(0, 1)}, {0, 0, 1, 0, 0, 0, 0}},
        {"the cue ball strikes another ball", {choque(0, 2)}, {0, 0, 1, 1, 0, 0, 0}},
        {"the target strikes another ball", {choque(0, 1), choque(1, 3)}, {0, 0, 1, 1, 0, 0, 0}},
        {"the cue ball reaches a cushion first", {banda(0), choque(0, 1)}, {0, 0, 1, 0, 0, 0, 1}},
        {"the cue ball reaches a cushion after the contact", {choque(0, 1), banda(0)}, {0, 0, 1, 0, 0, 1, 1}},
        {"an object ball's cushion alone", {banda(3)}, {0, 0, 0, 0, 0, 0, 0}},
        {"an object ball's cushion after the contact", {choque(0, 1), banda(1)}, {0, 0, 1, 0, 0, 0, 0}},
        {"the called ball in the called pocket", {choque(0, 1), embocada(1, 4)}, {0, 0, 1, 0, 0, 0, 0}},
        {"the called ball in another pocket", {embocada(1, 3)}, {0, 0, 0, 0, 1, 0, 0}},
        {"another ball potted", {embocada(5, 4)}, {0, 0, 0, 0, 1, 0, 0}},
        {"the cue ball potted", {embocada(0, 2)}, {1, 0, 0, 0, 1, 0, 0}},
        {"a ball off the table", {fuera(7)}, {0, 1, 0, 0, 0, 0, 0}},
        {"balls the set does not have", {choque(0, 40), banda(-3), embocada(40, 4), fuera(99)}, {0, 0, 0, 0, 0, 0, 0}},
    };
    // "Corner" calls ball 1 into pocket 4 by itself, which the cases on right and wrong pockets
    // need; the assertions below hold that precondition.
    DrillRotacion drill("Corner");
    empezar(drill);
    ASSERT_EQ(drill.getObjetivo(), 1);
    ASSERT_EQ(drill.getBolaNominada(), 1);
    ASSERT_EQ(drill.getTroneraNominada(), 4);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // One drill serves all cases, so the flags of the previous one have to be cleared first;
        // otherwise they would add up from case to case.
        drill.reiniciarDatosTiro(bolas);
        drill.registrarEventos(c.eventos);
        const auto& b = drill.banderas();
        // Same order as in Caso::banderas; the two lists have to be changed together.
        const std::array<bool, 7> vistas = {b.blancaEmbocada, b.fueraMesa, b.contacto, b.otraBolaTocada,
                                           b.embocadaIncorrecta, b.bandaBlancaTrasContacto, b.bandaBlanca};
        EXPECT_EQ(vistas, c.banderas);
    }
}

TEST_F(DrillsPool, RotationEndsTheAttemptAtTheFirstBadShot) {
    using tiros::choque;
    using tiros::embocada;
    struct Caso {
        const char* nombre;
        const char* drill;
        int tronera;                // pocket the player calls first, -1 none
        std::vector<EventoTurno> tiro;
        bool termina;
        int puntos = 0;  // the ended attempt's score: the pots made, its last one included
    };
    // When the shot fails on the pot itself, on a scratch, on a ball off the table or on a touched
    // ball, the score stays 0 even if ball 1 fell into its pocket. The cases with puntos = 1 fail
    // only the cushion rule of their drill, and there the pot still counts.
    const std::vector<Caso> casos = {
        {"a clean pot goes on", "Corner", -1, {choque(0, 1), embocada(1, 4)}, false},
        {"the target with another ball", "Corner", -1, {choque(0, 1), embocada(1, 4), embocada(2, 4)}, true},
        {"the wrong pocket", "Corner", -1, {choque(0, 1), embocada(1, 3)}, true},
        {"no pot", "Corner", -1, {choque(0, 1)}, true},
        {"a scratch", "Corner", -1, {choque(0, 1), embocada(1, 4), embocada(0, 2)}, true},
        {"a ball off the table", "Corner", -1, {choque(0, 1), embocada(1, 4), tiros::fuera(6)}, true},
        {"a non-target ball touched", "Corner", -1, {choque(0, 2), choque(2, 1), embocada(1, 4)}, true},
        {"a non-target ball touched on the Varnel line", "Varnel line", 1, {choque(0, 2), choque(2, 1), embocada(1, 1)},
         false},
        {"a pot with no pocket called", "Basic 9 ball routine", -1, {choque(0, 1), embocada(1, 2)}, true},
        {"a pot into the pocket called", "Basic 9 ball routine", 2, {choque(0, 1), embocada(1, 2)}, false},
        {"the rectangle: the cue ball must not reach a cushion", "The rectangle", 5,
         {choque(0, 1), embocada(1, 5), tiros::banda(0)}, true, 1},
        {"the rectangle without a cushion", "The rectangle", 5, {choque(0, 1), embocada(1, 5)}, false},
        {"box to box: no cushion after the contact", "Box to box", 3, {choque(0, 1), embocada(1, 3)}, true, 1},
        {"box to box: a cushion before the contact only", "Box to box", 3,
         {tiros::banda(0), choque(0, 1), embocada(1, 3)}, true, 1},
        {"box to box with a cushion after the contact", "Box to box", 3,
         {choque(0, 1), embocada(1, 3), tiros::banda(0)}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DrillRotacion drill(c.drill);
        empezar(drill);
        // With -1 the pocket stays as the drill set it: 4 in "Corner", none in "Basic 9 ball
        // routine". "Corner" would refuse a call, so its cases must not make one.
        if (c.tronera > 0) {
            ASSERT_TRUE(drill.nominarTronera(c.tronera));
        }
        tirar(drill, c.tiro);
        // This is the check that tells a restart apart. The target alone would not, because it is
        // 1 before the shot as well.
        EXPECT_EQ(drill.colocaciones, c.termina ? 2 : 1);
        if (c.termina) {
            // Restarted from its first ball; the attempt failed.
            EXPECT_EQ(drill.getObjetivo(), 1);
            EXPECT_EQ(drill.getParametrosResultado().completado, 0);
            EXPECT_EQ(drill.getParametrosResultado().puntuacion, c.puntos);
        } else {
            EXPECT_EQ(drill.getPuntuacionIntento(bolas), 1);
            EXPECT_EQ(drill.getObjetivo(), 2);
            EXPECT_EQ(drill.getBolaNominada(), 2);
            // The pot also has to reach the player's own record, which is kept apart from the
            // attempt's score.
            const RegistroJugador& r = drill.estado->resultado.registros[0];
            EXPECT_EQ(r.shotsMade, 1);
            EXPECT_EQ(r.turns, 1);
            EXPECT_EQ(r.serieActual, 1);
            EXPECT_EQ(r.maxRun, 1);
        }
    }
}

// Follows one "Short T" drill through three attempts: a pot and then a miss, a cleared table, and
// the new layout after the success. Removing balls by hand shortens the way and also shows that
// they do not count as pots.
TEST_F(DrillsPool, RotationMovesTheTargetToTheLowestBallAndSucceedsOnAClearTable) {
    using tiros::choque;
    using tiros::embocada;
    DrillRotacion drill("Short T");
    escuchar(drill);
    empezar(drill);
    // Balls 2 and 3 already down: after ball 1 the target is 4, called in pocket 3.
    quitar(2);
    quitar(3);
    // Pocket 4 is allowed but is not the drill's own choice. After the pot the drill calls pocket
    // 3 for the new target, so the player's call does not carry over.
    ASSERT_TRUE(drill.nominarTronera(4));
    tirar(drill, {choque(0, 1), embocada(1, 4)});
    EXPECT_EQ(drill.getObjetivo(), 4);
    EXPECT_EQ(drill.getBolaNominada(), 4);
    EXPECT_EQ(drill.getTroneraNominada(), 3);
    EXPECT_EQ(eventos, (std::vector<int>{2}));

    // A bad shot after a good one: a failure scoring the one pot, recorded.
    tirar(drill, {choque(0, 4)});
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(ultimo.completado, 0);
    EXPECT_EQ(ultimo.puntuacion, 1);
    EXPECT_GT(ultimo.fin, 0);
    // One layout from the start and one after the failure. The balls removed by hand above are
    // back on the table for the next attempt.
    EXPECT_EQ(drill.colocaciones, 2);

    // The last object ball potted cleanly: success, the pots as score.
    eventos.clear();
    ASSERT_TRUE(drill.nominarTronera(3));
    tirar(drill, {choque(0, 1), embocada(1, 3)});
    // Leaves ball 2 as the only object ball. No pocket is called for it here because the drill has
    // already called pocket 3. The score below is 2, the two pots, although 15 balls are gone.
    for (std::size_t n = 3; n < 16; ++n) quitar(n);
    tirar(drill, {choque(0, 2), embocada(2, 3)});
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(ultimo.completado, 1);
    EXPECT_EQ(ultimo.puntuacion, 2);
    // Success lays the table out again just as a failure does: start, failure, success.
    EXPECT_EQ(drill.colocaciones, 3);

    // With nothing left the lowest ball in play is the set's last.
    RackBolas vacias = tiros::juegoBolas(16);
    // The cue ball stays in play, so the results below also show that it is never taken for the
    // lowest ball.
    for (std::size_t n = 1; n < 16; ++n) vacias.balls[n].pocketed = true;
    EXPECT_EQ(vacias.getBolaMenorEnMesa(), 15);
    vacias.balls[9].pocketed = false;
    EXPECT_EQ(vacias.getBolaMenorEnMesa(), 9);
    // Ball 4 is not marked as potted but lies off the table, which also keeps it out of the
    // search: the answer stays 9.
    vacias.balls[4].offTable = true;
    vacias.balls[4].pocketed = false;
    EXPECT_EQ(vacias.getBolaMenorEnMesa(), 9);
    vacias.balls[2].pocketed = false;
    EXPECT_EQ(vacias.getBolaMenorEnMesa(), 2);
}

// Pots two balls into the called pocket, the second with a cue-ball cushion that "The rectangle"
// forbids. The attempt fails, yet its score is 2 because the last pot is included.
TEST_F(DrillsPool, ACushionRuleEndsTheAttemptWithItsOwnResult) {
    using tiros::choque;
    using tiros::embocada;
    DrillRotacion drill("The rectangle");
    escuchar(drill);
    empezar(drill);
    ASSERT_TRUE(drill.nominarTronera(5));
    tirar(drill, {choque(0, 1), embocada(1, 5)});
    ASSERT_TRUE(drill.nominarTronera(5));
    // Taken between the two shots, so that fin >= antes proves the end time belongs to the shot
    // that ended the attempt.
    const std::int64_t antes = GameRulesDrillBase::ahoraMs();
    tirar(drill, {choque(0, 2), embocada(2, 5), tiros::banda(0)});
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(ultimo.completado, 0);
    EXPECT_EQ(ultimo.puntuacion, 2);
    EXPECT_GE(ultimo.fin, antes);
    EXPECT_EQ(drill.colocaciones, 2);
}

// For each target two things are checked: whether the player may call a pocket, and which one the
// drill calls itself. They are separate rules, since a drill may accept a pocket it would not
// choose: "Long T" takes pocket 6 for ball 6 and then calls 1.
TEST_F(DrillsPool, DrillsAcceptOnlyTheirPockets) {
    struct Caso {
        const char* drill;
        // Written directly into the drill's state, so a late target can be tested without potting
        // the balls before it.
        int objetivo;
        int tronera;
        // Drills that dictate the pocket refuse every call, even of that same pocket: "Corner"
        // refuses 4. Elsewhere the number must be one the drill allows for this target, and 0, 7
        // and -1 are refused.
        bool aceptada;
        int tras;  // the pocket the drill calls for that target after a good shot
    };
    // Free drills call nothing after a shot: the pocket stays as the call left it.
    const std::vector<Caso> casos = {
        {"Corner", 1, 4, false, 4},
        {"Corner", 3, 1, false, 4},
        {"9 Ball short diagonal", 2, 4, false, 4},
        {"9 Ball long diagonal", 5, 2, false, 4},
        {"15 One pocket", 1, 6, false, 6},
        {"Up-down", 1, 3, false, 3},
        {"Up-down", 2, 6, false, 6},
        {"Up-down", 5, 6, false, 3},
        {"Long T", 6, 1, true, 1},
        {"Long T", 6, 6, true, 1},
        {"Long T", 6, 3, false, 1},
        {"Long T", 7, 3, true, 3},
        {"Long T", 7, 4, true, 3},
        {"Long T", 7, 1, false, 3},
        {"Short T", 1, 3, true, 3},
        {"Short T", 1, 4, true, 3},
        {"Short T", 1, 1, false, 3},
        {"Varnel line", 1, 1, true, 1},
        {"Varnel line", 1, 3, true, 1},
        {"Varnel line", 1, 2, false, 1},
        {"Box to box", 4, 3, true, 6},
        {"Box to box", 4, 4, false, 6},
        {"Box to box", 5, 1, true, 5},
        {"Box to box", 8, 6, false, 5},
        {"Box to box", 9, 3, true, 6},
        {"Box to box", 9, 1, false, 6},
        {"Box to box", 10, 6, true, 5},
        {"Box to box", 10, 4, false, 5},
        {"Box to box", 13, 4, true, 6},
        {"Box to box", 14, 1, true, 5},
        {"Box to box", 15, 5, true, 2},
        {"Basic 9 ball routine", 3, 5, true, 5},
        {"Cross", 7, 2, true, 2},
        {"Basic 9 ball routine", 1, 0, false, -1},
        {"Basic 9 ball routine", 1, 7, false, -1},
        {"Varnel line", 1, -1, false, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.drill << ", target " << c.objetivo << ", pocket " << c.tronera);
        DrillRotacion drill(c.drill);
        empezar(drill);
        // Read before the target is changed: a refused call must leave this pocket untouched. In
        // "Up-down" it is 3, called for ball 1. With target 2 the call of pocket 6 is refused and
        // 3 stays, until nominarTroneraObjetivo() sets 6.
        const int inicial = drill.getTroneraNominada();
        drill.estadoRotacion.objetivo = c.objetivo;
        EXPECT_EQ(drill.nominarTronera(c.tronera), c.aceptada);
        EXPECT_EQ(drill.getTroneraNominada(), c.aceptada ? c.tronera : inicial);
        // Called by hand because no shot is played here. It replaces even a pocket the player has
        // just called with success.
        drill.nominarTroneraObjetivo();
        EXPECT_EQ(drill.getTroneraNominada(), c.tras);
        // The player never calls a ball in a rotation drill.
        EXPECT_FALSE(drill.nominarBola(c.objetivo));
        EXPECT_FALSE(drill.nominacionAutomatica());
        // "Varnel line" is the one drill of these cases that lets other balls be touched, which is
        // why such a shot goes on there in the earlier test and ends the attempt in "Corner".
        EXPECT_EQ(drill.permiteTocarOtrasBolas(), std::string(c.drill) == "Varnel line");
    }
}

TEST_F(DrillsPool, CallShotDrillsWantOneCleanCalledPotPerShot) {
    using tiros::banda;
    using tiros::choque;
    using tiros::embocada;
    struct Caso {
        const char* nombre;
        // When false, the same shot that passes with a call has to fail, which shows that both
        // ball and pocket must be called.
        bool llama;  // ball 3 and pocket 2 called before the shot
        std::vector<EventoTurno> tiro;
        bool termina;
    };
    // Stricter than rotation: the cue ball may not reach a cushion and the called ball may not
    // touch another ball, even if it still drops. Only the object ball itself may use a cushion.
    const std::vector<Caso> casos = {
        {"a clean called pot", true, {choque(0, 3), embocada(3, 2)}, false},
        {"a kiss before the drop", true, {choque(0, 3), choque(3, 4), embocada(3, 2)}, true},
        {"the cue ball strikes another ball first", true, {choque(0, 4), choque(4, 3), embocada(3, 2)}, true},
        {"a cue-ball cushion", true, {choque(0, 3), banda(0), embocada(3, 2)}, true},
        {"an object ball's cushion", true, {choque(0, 3), banda(3), embocada(3, 2)}, false},
        {"the called ball in another pocket", true, {choque(0, 3), embocada(3, 5)}, true},
        {"another ball potted too", true, {choque(0, 3), embocada(3, 2), embocada(7, 1)}, true},
        {"nothing potted", true, {choque(0, 3)}, true},
        {"a scratch", true, {choque(0, 3), embocada(3, 2), embocada(0, 4)}, true},
        {"a ball off the table", true, {choque(0, 3), embocada(3, 2), tiros::fuera(5)}, true},
        {"no call", false, {choque(0, 3), embocada(3, 2)}, true},
    };
    for (const bool grid : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << (grid ? "Grid: " : "Wheel: ") << c.nombre);
            std::unique_ptr<ReglasDrillsPool2> drill;
            // The counter belongs to the derived DrillLlamada, out of reach through the base
            // pointer, so its address is noted before the object is handed over. Moving the
            // unique_ptr does not move the object, and the address stays valid as long as drill
            // owns it.
            int* colocaciones = nullptr;
            if (grid) {
                auto d = std::make_unique<DrillLlamada<ReglasDrillsPoolGrid>>();
                colocaciones = &d->colocaciones;
                drill = std::move(d);
            } else {
                auto d = std::make_unique<DrillLlamada<ReglasDrillsPool2>>();
                colocaciones = &d->colocaciones;
                drill = std::move(d);
            }
            empezar(*drill);
            EXPECT_EQ(drill->getDificultad(), 2);
            // Opposite of the rotation drills, where nominacionAutomatica() is false and the
            // player cannot call a ball at all.
            EXPECT_TRUE(drill->nominacionAutomatica());
            if (c.llama) {
                ASSERT_TRUE(drill->nominarBola(3));
                ASSERT_TRUE(drill->nominarTronera(2));
            }
            tirar(*drill, c.tiro);
            EXPECT_EQ(*colocaciones, c.termina ? 2 : 1);
            if (!c.termina) {
                // The next ball must be called again.
                EXPECT_EQ(drill->getBolaNominada(), 0);
                EXPECT_EQ(drill->getPuntuacionIntento(bolas), 1);
            }
        }
    }

    // Clearing the table succeeds; the score counts the good shots.
    ReglasDrillsPool2 wheel;
    escuchar(wheel);
    empezar(wheel);
    ASSERT_TRUE(wheel.nominarBola(1));
    ASSERT_TRUE(wheel.nominarTronera(3));
    tirar(wheel, {choque(0, 1), embocada(1, 3)});
    // Leaves ball 2 alone on the table, so potting it clears the drill. The score is still 2: good
    // shots are counted, not missing balls.
    for (std::size_t n = 3; n < 16; ++n) quitar(n);
    ASSERT_TRUE(wheel.nominarBola(2));
    ASSERT_TRUE(wheel.nominarTronera(6));
    tirar(wheel, {choque(0, 2), embocada(2, 6)});
    EXPECT_EQ(eventos, (std::vector<int>{2, 1}));
    EXPECT_EQ(ultimo.completado, 1);
    EXPECT_EQ(ultimo.puntuacion, 2);
    // Balls the set does not have are never called.
    EXPECT_FALSE(wheel.nominarBola(16));
    // Calls are checked at both ends: balls below the set and above its last, 15, are refused, and
    // so are pockets outside 1 to 6.
    EXPECT_FALSE(wheel.nominarBola(-2));
    EXPECT_FALSE(wheel.nominarTronera(0));
    EXPECT_FALSE(wheel.nominarTronera(7));
}

// Covers the records alone first, then the records inside whole rule sets. A record must refuse
// bytes that are cut short and also the complete bytes of the other record type.
TEST_F(DrillsPool, StateRecordsResetReadBackAndRefuseBadBytes) {
    using Rotacion = ReglasDrillsPoolRotation::ReglasEstadoDataDrillsPoolRotation;
    using Base = ReglasDrillsPoolBase::ReglasEstadoDataDrillsPoolBase;
    EXPECT_EQ(Base{}.tamano, 1932);
    Rotacion e;
    EXPECT_EQ(e.tamano, 1936);
    e.objetivo = 7;
    e.bolaNominada = 7;
    e.troneraNominada = 2;
    // A reset returns the target and the called ball to 1 and the pocket to -1, but keeps the
    // record's size, which is not part of the game state.
    e.reiniciar();
    EXPECT_EQ(e.objetivo, 1);
    EXPECT_EQ(e.bolaNominada, 1);
    EXPECT_EQ(e.troneraNominada, -1);
    EXPECT_EQ(e.intentoNuevo, 1);
    EXPECT_EQ(e.tamano, 1936);

    e.jugador = 0;
    e.textoFalta = 12;
    const ByteVector bytes = tiros::serie(e);
    EXPECT_EQ(tiros::releer<Rotacion>(bytes).textoFalta, 12);
    const ByteVector corto(bytes.begin(), bytes.end() - 1);
    tiros::rechazados<Rotacion>({corto, tiros::serie(Base{}), {}});
    // The other direction as well: a base record does not simply read the front part of the longer
    // rotation record and ignore the rest.
    tiros::rechazados<Base>({ByteVector(bytes.begin(), bytes.begin() + 10), tiros::serie(Rotacion{})});

    // The rule sets copy their own records and read their own serial form back.
    DrillRotacion corner("Corner");
    empezar(corner);
    // The size shows that the copy is the full record of the derived class and not only its base
    // part.
    EXPECT_EQ(corner.copiarEstado()->tamano, 1936);
    ReglasDrillsPool2 wheel;
    empezar(wheel);
    EXPECT_EQ(wheel.copiarEstado()->tamano, 1932);
    ByteVector forma;
    corner.serialize(forma);
    DrillRotacion otro("Corner");
    ByteCursor cursor(forma);
    otro.deserialize(cursor);
    // Everything written has to be read back; bytes left over would mean that serialize() and
    // deserialize() disagree about a field.
    EXPECT_TRUE(cursor.atEnd());
    ByteVector truncada(forma.begin(), forma.end() - 3);
    ByteCursor corta(truncada);
    EXPECT_THROW(otro.deserialize(corta), BadRecord);
}

// Joins drill and physics: the events come from the simulator instead of a hand-written list, so
// the order and ball numbers it reports are tested against what the drill expects.
TEST_F(DrillsPool, CornerOnTheShotSimulatorPotsBallOneAndMovesOnToBallTwo) {
    // The drill on the shipped table and ball set; one stroke of the real shot simulator, aimed
    // as a ghost-ball cut of ball 1 into the called pocket, judged from the simulator's events.
    cuevora::test::ContenidoMesa& c = cuevora::test::contenidoPool();
    // A copy, because the layout and the stroke change the balls while contenidoPool() is shared
    // with other tests.
    RackBolas juego = c.bolas;
    DrillRotacion drill("Corner");
    escuchar(drill);
    drill.iniciarPartida(juego, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, W, L);
    ASSERT_EQ(drill.getTroneraNominada(), 4);

    // A reference, read after the drill has placed the balls; the aim below depends on that
    // layout. The position of ball 1 is copied instead.
    const Bola& blanca = juego.balls.at(0);
    const Vector3d objeto = juego.balls.at(1).position;
    Vector3d haciaTronera = c.mesa.getTronera(4).centro - objeto;
    haciaTronera.z = 0.0;
    // To send ball 1 towards the pocket, the cue ball's centre must be two radii behind it on the
    // line to the pocket at the moment of contact. The height was set to 0 above so that this line
    // stays level with the cloth.
    const Vector3d fantasma = objeto - haciaTronera.normalized() * (2.0 * blanca.radius);
    double grados = std::atan2(fantasma.y - blanca.position.y, fantasma.x - blanca.position.x) * 180.0 / std::numbers::pi;
    // atan2 gives angles from -180 to 180 degrees; negative ones are moved into the range up to
    // 360, so -30 would become 330.
    if (grados < 0.0) grados += 360.0;

    std::shared_ptr<Taco> taco = partida_ia::tacoDe(c);
    DatosApunteTiro apunte;
    apunte.velocidad = 1.4;
    apunte.direccion = grados;
    apunte.desvioY = -0.012;
    apunte.elevacion = 1.0;
    apunte.puntoApunte[0] = blanca.position.x;
    apunte.puntoApunte[1] = blanca.position.y;
    apunte.puntoApunte[2] = blanca.radius;
    // The cue is placed, then aimed, and only then is the stroke computed from it; golpe receives
    // the result that predecir() plays.
    taco->colocarEnBola(blanca);
    taco->aplicarApunte(apunte, c.mesa, juego);
    OpcionesGolpe opciones;
    opciones.velocidadApuntada = 1;
    ResultadoGolpe golpe;
    calcularGolpeTaco(blanca, *taco, golpe, opciones);

    std::unique_ptr<SimuladorFisicoBillar> sim = partida_ia::simuladorPartida(c.mesa, juego);
    drill.alEjecutarTiro();
    // Has to be copied before predecir(), which changes the balls in juego itself. Neither golpe()
    // nor aplicarSalidas() is needed here, since the simulator supplies both the events and their
    // outcome.
    const RackBolas antes = juego;
    std::vector<EventoTurno> ev;
    sim->predecir(golpe, apunte, *taco, 1, &ev);

    // What the simulator made of the stroke: ball 1 down in pocket 4, the cue ball on the table.
    ASSERT_TRUE(juego.balls.at(1).pocketed);
    ASSERT_EQ(juego.balls.at(1).pocketNumber, 4);
    ASSERT_FALSE(juego.balls.at(0).pocketed);
    const auto primerChoque = std::find_if(ev.begin(), ev.end(), [](const EventoTurno& e) { return e.tipo() == EV_CHOQUE_BOLAS; });
    ASSERT_NE(primerChoque, ev.end());
    // A set, because the event may name the two balls in either order.
    const std::set<std::int32_t> par = {primerChoque->leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaA),
                                        primerChoque->leer<std::int32_t>(EventoTurno::ChoqueBolas::bolaB)};
    EXPECT_EQ(par, (std::set<std::int32_t>{0, 1}));

    drill.procesarTiro(ev, juego, antes, antes);
    EXPECT_EQ(drill.colocaciones, 1);  // the attempt goes on
    EXPECT_EQ(drill.getPuntuacionIntento(juego), 1);
    EXPECT_EQ(drill.getObjetivo(), 2);
    EXPECT_EQ(drill.getBolaNominada(), 2);
    EXPECT_EQ(drill.getTroneraNominada(), 4);
    EXPECT_EQ(eventos, (std::vector<int>{2}));
    // The flags of the judged shot can still be read after procesarTiro() when the attempt goes
    // on.
    EXPECT_FALSE(drill.banderas().blancaEmbocada);
    EXPECT_FALSE(drill.banderas().embocadaIncorrecta);
    EXPECT_FALSE(drill.banderas().otraBolaTocada);
}
