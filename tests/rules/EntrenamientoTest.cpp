// The training rule sets: the paged tool menu of pool training, its tools and their order,
// the racks by ball count, repeat with and without a fired shot, the UK menu and rack, the
// snooker training's menu, re-spot switch and racks, and the training state record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EntornoReglas.h"
#include "SerieEstado.h"
#include "SnookerPrueba.h"
#include "physics/Bola.h"
#include "rules/ReglasEntrenamientoPool.h"
#include "rules/ReglasEntrenamientoSnooker.h"

namespace {

using P = ReglasEntrenamientoPool;

// Lists the offered keys in menu order, so comparing against it checks both content and order.
// They are widened to int so that a failed comparison prints numbers rather than characters.
std::vector<int> claves(const ReglasBillar& r) {
    std::vector<int> v;
    for (const OpcionTurno& o : r.opcionesTurnoActivas) v.push_back(o.clave);
    return v;
}

// Translates a key into its position in the offered list, because procesarComando takes a
// position, not a key. The position holds only for the page now shown; -1 means the key is not
// offered.
int indiceDe(const ReglasBillar& r, std::uint8_t clave) {
    for (std::size_t i = 0; i < r.opcionesTurnoActivas.size(); ++i)
        if (r.opcionesTurnoActivas[i].clave == clave) return static_cast<int>(i);
    return -1;
}

// Counts object balls in play. The loop starts at 1 to skip the cue ball, so a cleared table gives
// 0 even with the cue ball on it.
int enMesa(const RackBolas& bolas) {
    int n = 0;
    for (std::size_t i = 1; i < bolas.balls.size(); ++i) n += bolas.balls[i].estaEnJuego() ? 1 : 0;
    return n;
}

// Builds the cue record of a shot. Direction 33.0 and speed 2.5 are fixed, while the seed and cue
// position vary, so a test can recognise its own record when repeat brings it back.
EventoTurno datosTaco(std::int32_t semilla, double posicion) {
    EventoTurno e(EV_DATOS_TACO, 0);
    DatosTacoEvento* t = e.datosTaco();
    t->direccion = 33.0;
    t->velocidad = 2.5;
    t->posicionTaco = posicion;
    t->semilla = semilla;
    return e;
}

// These strings are named arrays because a template argument of type const char* needs an object
// with static storage; a string literal is not accepted there.
constexpr char kPool[] = "Pool training";
constexpr char kFamiliaPool[] = "pool";
constexpr char kUK[] = "UK Pool training";
constexpr char kFamiliaUK[] = "poolbritish";

// Fixture shared by the pool and UK training tests: empezar starts a match, elegir picks a tool,
// and tirar, or a direct procesarTiro call with no events, has the rule set judge and apply it.
// The rule set is built with the fixture, before SetUp installs the rules texts, so a match must
// be started from the test body.
template <class R, const char* Nombre, const char* Familia>
class Entrenamiento : public tiros::MesaPool {
protected:
    // Starts a one-player match with `n` balls, cue ball included, so the default 16 means 15
    // object balls. It can be called again on the same rule set to start over with another count.
    void empezar(std::size_t n = 16) {
        bolas = tiros::juegoBolas(n);
        reglas.iniciarPartida(bolas, 6, false, 0, {1}, {0.0f}, 1, 0, true, nullptr, {}, tiros::W, tiros::L);
    }
    /// The player picks option `clave` as the match does (procesarComando, then the value).
    void elegir(std::uint8_t clave) {
        // The position is taken before the command runs. It is used again for the toggle below, so
        // this helper suits tools that leave the page as it is, not page keys.
        const int i = indiceDe(reglas, clave);
        // A fatal assertion leaves only this helper; the calling test carries on after the failure
        // is recorded.
        ASSERT_GE(i, 0) << "option " << int(clave) << " not offered";
        // The option is toggled only if the command is accepted, so picking the same tool twice
        // before a shot would switch it off again.
        if (reglas.procesarComando(i, true)) reglas.opcionesTurnoActivas[static_cast<std::size_t>(i)].elegida ^= 1;
    }
    /// A shot with `eventos` (a cue strike put in front), the balls at the stroke as they are.
    void tirar(std::vector<EventoTurno> eventos) {
        // The copy must be taken before aplicarSalidas moves potted balls away; it is the layout
        // that repeat later restores.
        const RackBolas alGolpe = bolas;
        eventos.insert(eventos.begin(), tiros::golpe());
        tiros::aplicarSalidas(eventos, bolas);
        reglas.procesarTiro(eventos, bolas, alGolpe, alGolpe);
    }
    R reglas{Nombre, Familia};
};

using EntrenamientoPool = Entrenamiento<P, kPool, kFamiliaPool>;

// Walks through the menu pages and checks that turning a page replaces the whole offered list
// without choosing anything on the new page.
TEST_F(EntrenamientoPool, PagesOfferTheirOptionsAndPageKeysTurnThem) {
    empezar();
    EXPECT_EQ(claves(reglas), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(reglas.opcionesTurnoActivas[0].texto, "Repeat the last shot");
    EXPECT_EQ(reglas.opcionesTurnoActivas[0].valor, 1);
    EXPECT_EQ(reglas.opcionesTurnoActivas[1].valor, 0);

    struct Paso {
        std::uint8_t clave;
        std::vector<int> pagina;
    };
    // Each step starts from the page the previous one left, which is why VOLVER stands between two
    // sub-pages.
    const std::vector<Paso> pasos = {
        {P::PAGINA_RACKS, {0, 4, 18, 5, 6, 7, 8, 9, 10, 11}},
        {P::VOLVER, {0, 1, 3, 2}},
        {P::PAGINA_DOS, {0, 4, 12, 13, 14}},
        {P::VOLVER, {0, 1, 3, 2}},
        {P::PAGINA_DISTANCIAS, {0, 4, 15, 16, 17}},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(int(p.clave));
        // Looked up before the command, since the command replaces the list the index refers to.
        const int i = indiceDe(reglas, p.clave);
        ASSERT_GE(i, 0);
        EXPECT_TRUE(reglas.procesarComando(i, true));
        EXPECT_EQ(claves(reglas), p.pagina);
        // The same index now names an option of the new page: position 1, for example, holds key 4
        // on the racks page but key 1 on the first menu. The page turn must not leave that option
        // chosen.
        EXPECT_EQ(reglas.opcionesTurnoActivas[static_cast<std::size_t>(i)].elegida, 0);
    }
    // Indexes outside the offered list are refused and change nothing.
    for (int i : {-1, 5, 200}) EXPECT_FALSE(reglas.procesarComando(i, true));
    // This page has five options at indexes 0 to 4, so 5 was the first index past the end.
    EXPECT_EQ(claves(reglas), (std::vector<int>{0, 4, 15, 16, 17}));
    // The page stays after a shot.
    tirar({});
    EXPECT_EQ(claves(reglas), (std::vector<int>{0, 4, 15, 16, 17}));
}

// Chooses several tools at once and checks that only the one with the highest priority shows its
// effect.
TEST_F(EntrenamientoPool, TheFirstChosenToolInPriorityOrderApplies) {
    empezar();
    const double d = 2.0 * reglas.radioBola;
    // Makes a check for a distance exercise with nominal gap `a`: ball 1 on the centre of the
    // table and the cue ball one diameter plus `a` away, give or take a quarter. For a = 0.15 the
    // gap runs from 0.1125 to 0.1875 m. `a` is captured by value because the returned check
    // outlives the call that made it.
    const auto distancia = [&](double a) {
        return [&, a](const RackBolas& b) {
            EXPECT_EQ(enMesa(b), 2);
            EXPECT_NEAR(b.balls[1].position.length(), 0.0, 1e-12);
            const double c = (b.balls[0].position - b.balls[1].position).length();
            EXPECT_GE(c, d + a - a / 4.0 - 1e-9);
            EXPECT_LT(c, d + a + a / 4.0 + 1e-9);
        };
    };
    // Keys from highest to lowest priority. Entry k of efectos checks key k of this list, so the
    // two must be changed together.
    const std::vector<std::uint8_t> orden = {9, 10, 8, 7, 11, 6, 5, 0, 15, 16, 17, 12, 18};
    const std::vector<std::function<void(const RackBolas&)>> efectos = {
        [](const RackBolas& b) { EXPECT_EQ(enMesa(b), 15); },
        [](const RackBolas& b) {
            // The count alone would not tell which balls were racked, so ball 10 is checked to be
            // out.
            EXPECT_EQ(enMesa(b), 9);
            EXPECT_FALSE(b.balls[10].estaEnJuego());
        },
        [](const RackBolas& b) { EXPECT_EQ(enMesa(b), 7); },
        [](const RackBolas& b) { EXPECT_EQ(enMesa(b), 6); },
        [](const RackBolas& b) { EXPECT_EQ(enMesa(b), 10); },
        [](const RackBolas& b) { EXPECT_EQ(enMesa(b), 3); },
        [](const RackBolas& b) {
            EXPECT_EQ(enMesa(b), 0);
            EXPECT_NEAR(b.balls[0].position.y, -tiros::L / 4.0, 1e-12);
        },
        [](const RackBolas& b) {  // the stored layout: ball 5 alone
            EXPECT_EQ(enMesa(b), 1);
            EXPECT_TRUE(b.balls[5].estaEnJuego());
        },
        distancia(0.15),
        distancia(0.4),
        distancia(0.6),
        [](const RackBolas& b) {
            EXPECT_EQ(enMesa(b), 1);
            EXPECT_LT(b.balls[0].position.x * b.balls[1].position.x, 0.0);  // opposite cushions
        },
        [](const RackBolas& b) { EXPECT_EQ(enMesa(b), 15); },
    };
    // The stored layout for repeat.
    reglas.estadoEntrenamiento.bolas = bolas;
    // Only ball 5 stays in play, a layout no rack produces, so the check for key 0 can recognise
    // it. Repeat is eighth in the order, so the stored layout has to survive the seven tools
    // applied before it.
    for (std::size_t i = 1; i < 16; ++i) reglas.estadoEntrenamiento.bolas.balls[i].pocketed = i != 5;
    reglas.estadoEntrenamiento.bolas.balls[5].position = Vector3d(0.3, 0.3, 0.0);

    for (std::size_t k = 0; k < orden.size(); ++k) {
        SCOPED_TRACE(int(orden[k]));
        // The key and every key after it chosen at once (13 and 14 too, which do nothing).
        reglas.herramientas.reset();
        // With k = 1, for instance, keys 10, 8, 7 and the rest are set together, and nine balls
        // must appear, not the seven of key 8.
        for (std::size_t j = k; j < orden.size(); ++j) reglas.herramientas.set(orden[j]);
        reglas.herramientas.set(P::SIN_EFECTO_A).set(P::SIN_EFECTO_B);
        EXPECT_TRUE(reglas.aplicarHerramienta(bolas, bolas));
        efectos[k](bolas);
        for (const Bola& b : bolas.balls) EXPECT_TRUE(b.hasPlacementArea);
    }

    // 13 and 14 alone, or nothing chosen: nothing moves, every ball merely placeable.
    for (auto elegidas : {std::vector<std::uint8_t>{13, 14}, std::vector<std::uint8_t>{}}) {
        const RackBolas antes = bolas;
        // Cleared first so that the check below proves this call sets the flag, not an earlier
        // tool.
        for (Bola& b : bolas.balls) b.hasPlacementArea = false;
        reglas.herramientas.reset();
        for (std::uint8_t c : elegidas) reglas.herramientas.set(c);
        // False reports that no tool was applied, yet the call still makes the balls placeable.
        EXPECT_FALSE(reglas.aplicarHerramienta(bolas, bolas));
        for (std::size_t i = 0; i < bolas.balls.size(); ++i) {
            EXPECT_EQ(bolas.balls[i].position, antes.balls[i].position);
            EXPECT_TRUE(bolas.balls[i].hasPlacementArea);
            // Compares addresses: the balls must refer to the rule set's own zonaMesa, and an
            // equal copy would not pass.
            EXPECT_EQ(bolas.balls[i].placementArea(), &reglas.zonaMesa);
        }
    }
}

TEST_F(EntrenamientoPool, TheStartRackFollowsTheBallCount) {
    // Pairs of total balls, cue ball included, and object balls racked. The largest rack that the
    // object balls can fill is used: 15 balls leave 14 object balls, too few for 15, so 10 are
    // racked; 3 balls leave 2, too few for the rack of three, so none are.
    const std::vector<std::pair<std::size_t, int>> casos = {{16, 15}, {15, 10}, {11, 10}, {10, 9}, {9, 7}, {8, 7},
                                                            {7, 6},   {6, 3},   {4, 3},   {3, 0},  {2, 0}, {1, 0}};
    for (const auto& [n, objeto] : casos) {
        SCOPED_TRACE(n);
        empezar(n);
        EXPECT_EQ(enMesa(bolas), objeto);
        EXPECT_TRUE(bolas.balls[0].estaEnJuego());
        for (const Bola& b : bolas.balls) EXPECT_TRUE(b.hasPlacementArea);
        // Object balls left over from the rack must be parked at the off-table position, not
        // merely flagged as out of play.
        for (std::size_t i = 1; i < n; ++i)
            if (!bolas.balls[i].estaEnJuego()) EXPECT_EQ(bolas.balls[i].position, P::FUERA_DE_MESA);
    }
}

// Covers repeat in both situations: before any shot it can only bring back the starting layout,
// and after one it also restores the cue from the recorded data.
TEST_F(EntrenamientoPool, RepeatRestoresTheLayoutAndAfterAShotTheCue) {
    empezar();
    const RackBolas inicial = bolas;
    // Before any shot: the layout back, the cue left where it is.
    bolas.balls[3].position = Vector3d(0.2, -0.5, 0.0);
    elegir(P::REPETIR);
    // An empty event list, without even a cue strike, makes the rule set apply the chosen tool
    // with no shot fired.
    reglas.procesarTiro({}, bolas, bolas, bolas);
    EXPECT_EQ(bolas.balls[3].position, inicial.balls[3].position);
    EXPECT_EQ(reglas.tiroGuardado, nullptr);

    // A shot with its cue record, then repeat: the layout at that stroke and the cue put back.
    bolas.balls[4].position = Vector3d(-0.3, -0.6, 0.0);
    const RackBolas alGolpe = bolas;
    tirar({tiros::choque(0, 4), tiros::embocada(4), datosTaco(1234, 0.07)});
    EXPECT_FALSE(bolas.balls[4].estaEnJuego());
    // Recording the shot is not enough; the saved cue appears only once repeat is applied.
    EXPECT_EQ(reglas.tiroGuardado, nullptr);
    elegir(P::REPETIR);
    // All three layouts passed here have ball 4 potted, so its return can only come from the
    // layout the rule set stored at the stroke.
    reglas.procesarTiro({}, bolas, bolas, bolas);
    EXPECT_TRUE(bolas.balls[4].estaEnJuego());
    EXPECT_EQ(bolas.balls[4].position, alGolpe.balls[4].position);
    ASSERT_NE(reglas.tiroGuardado, nullptr);
    // The seed of the cue record comes back as inicioTurno, and its cue position as posicionGolpe.
    EXPECT_EQ(reglas.tiroGuardado->inicioTurno, 1234);
    EXPECT_DOUBLE_EQ(reglas.tiroGuardado->posicionGolpe, 0.07);
    EXPECT_DOUBLE_EQ(reglas.tiroGuardado->apunte.direccion, 33.0);
}

TEST_F(EntrenamientoPool, ClearDistanceAndRandomLayouts) {
    empezar();
    const double r = reglas.radioBola;
    // Clear: every object ball parked off the table, the cue ball at (0, -L/4).
    reglas.herramientas.reset().set(P::LIMPIAR);
    reglas.aplicarHerramienta(bolas, bolas);
    for (std::size_t i = 1; i < 16; ++i) {
        EXPECT_TRUE(bolas.balls[i].pocketed);
        EXPECT_EQ(bolas.balls[i].position, Vector3d(1000.0, 1000.0, 1000.0));
    }
    EXPECT_EQ(bolas.balls[0].position, Vector3d(0.0, -tiros::L / 4.0, 0.0));

    // The placements are drawn at random, so they are tried repeatedly; the fixture seeds the
    // generators with fixed values, which keeps a failure reproducible.
    for (int vez = 0; vez < 25; ++vez) {
        SCOPED_TRACE(vez);
        // Distance exercise 2: the cue ball (d + 0.4 +- 0.1) m from ball 1.
        reglas.herramientas.reset().set(P::DISTANCIA_2);
        reglas.aplicarHerramienta(bolas, bolas);
        const double c = (bolas.balls[0].position - bolas.balls[1].position).length();
        EXPECT_GE(c, 2.0 * r + 0.3);
        EXPECT_LT(c, 2.0 * r + 0.5);

        // Random layout: the cue ball stays, every ball within the cushions by r + 0.00001.
        const Vector3d blanca = bolas.balls[0].position;
        reglas.herramientas.reset().set(P::ALEATORIO);
        reglas.aplicarHerramienta(bolas, bolas);
        EXPECT_EQ(bolas.balls[0].position, blanca);
        for (std::size_t i = 1; i < 16; ++i) {
            ASSERT_TRUE(bolas.balls[i].estaEnJuego());
            EXPECT_LE(std::abs(bolas.balls[i].position.x), tiros::W / 2.0 - (r + 0.00001));
            EXPECT_LE(std::abs(bolas.balls[i].position.y), tiros::L / 2.0 - (r + 0.00001));
            // holgura also measures against the cue ball and goes negative on overlap; the small
            // allowance covers rounding when balls touch.
            EXPECT_GE(holgura(i), -1e-9);
        }
    }
}

TEST_F(EntrenamientoPool, APottedCueBallComesBackAndEveryObjectBallMayBeMoved) {
    empezar();
    tirar({tiros::choque(0, 1), tiros::embocada(0)});
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
    EXPECT_EQ(bolas.balls[0].position, Vector3d(0.0, -tiros::L / 4.0, 0.0));
    for (const Bola& b : bolas.balls) EXPECT_TRUE(b.hasPlacementArea);
    // The cue ball has a placement area like the others, but permiteMoverBola still refuses it;
    // the two answers are separate.
    EXPECT_FALSE(reglas.permiteMoverBola(0));
    for (std::int32_t n = 1; n < 16; ++n) EXPECT_TRUE(reglas.permiteMoverBola(n));
    EXPECT_FALSE(reglas.esPartidaCompetitiva());
    EXPECT_FALSE(reglas.guardaEstadisticas());
    // Events of unknown types or naming no ball are ignored.
    EventoTurno raro(4242, 0);
    // With 16 balls the valid indexes are 0 to 15, so 77 and -3 name none. aplicarSalidas skips
    // them too, which leaves the rule set to cope with the raw events.
    tirar({raro, tiros::embocada(77), tiros::fuera(-3)});
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
}

// Checks the saved record's fixed size, its reset, a round trip through bytes, and the refusal of
// malformed input.
TEST(EntrenamientoEstado, TrainingRecordsReadBackAndRefuseBadBytes) {
    using E = P::ReglasEstadoDataEntrenamientoPool;
    E e;
    EXPECT_EQ(e.tamano, 1067);
    e.resultado.porPuntos = 1;
    e.ultimoSaque = 1;
    e.reiniciar();
    EXPECT_EQ(e.resultado.porPuntos, 0);
    EXPECT_EQ(e.ultimoSaque, 0);
    e.jugador = 1;
    e.mensajeId = 12;
    const ByteVector bytes = tiros::serie(e);
    const E leido = tiros::releer<E>(bytes);
    EXPECT_EQ(leido.mensajeId, 12);
    // Three inputs must be refused: a record cut short by three bytes, the bytes of the base rules
    // record, and an empty vector.
    ByteVector corto(bytes.begin(), bytes.end() - 3);
    tiros::rechazados<E>({corto, tiros::serie(ReglasBillar::ReglasEstadoData{}), {}});
}

// Runs the shared fixture on the UK rule set, whose menu is a single list of four tools without
// pages.
class EntrenamientoUK : public Entrenamiento<ReglasEntrenamientoUKPool, kUK, kFamiliaUK> {};

TEST_F(EntrenamientoUK, FourToolsAndTheBlackballRack) {
    empezar();
    EXPECT_EQ(claves(reglas), (std::vector<int>{0, 1, 2, 3}));
    std::vector<std::string> textos;
    for (const OpcionTurno& o : reglas.opcionesTurnoActivas) textos.push_back(o.texto);
    EXPECT_EQ(textos, (std::vector<std::string>{"Repeat the last shot", "Rack the balls", "Clear the table",
                                                "Random layout"}));
    // The blackball template: the black on the foot spot.
    EXPECT_EQ(enMesa(bolas), 15);
    EXPECT_NEAR(bolas.balls[8].position.x, 0.0, 1e-9);
    EXPECT_NEAR(bolas.balls[8].position.y, tiros::L / 4.0, 1e-9);

    elegir(ReglasEntrenamientoUKPool::UK_LIMPIAR);
    reglas.procesarTiro({}, bolas, bolas, bolas);
    EXPECT_EQ(enMesa(bolas), 0);
    // Racking straight after a clear shows that balls parked off the table are brought back into
    // play.
    elegir(ReglasEntrenamientoUKPool::UK_RACK);
    reglas.procesarTiro({}, bolas, bolas, bolas);
    EXPECT_EQ(enMesa(bolas), 15);
    EXPECT_NEAR(bolas.balls[8].position.y, tiros::L / 4.0, 1e-9);
    EXPECT_EQ(claves(reglas), (std::vector<int>{0, 1, 2, 3}));
}

// Fixture for snooker training. Unlike the pool fixture, it starts the match in SetUp, so each
// test begins with the balls racked and the menu offered.
class EntrenamientoSnooker : public SnookerPrueba {
protected:
    void SetUp() override {
        SnookerPrueba::SetUp();
        bolas = juegoSnooker();
        reglas.iniciarPartida(bolas, 6, false, 0, {1, 1}, {0.0f, 0.0f}, 1, 0, true, nullptr, {}, W, L);
    }
    // Writes `valor` directly instead of toggling, because the re-spot option is a lasting switch
    // that a test must be able to set to 0 as well as 1.
    void elegir(std::uint8_t clave, std::uint8_t valor = 1) {
        const int i = indiceDe(reglas, clave);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(reglas.procesarComando(i, valor != 0));
        reglas.opcionesTurnoActivas[static_cast<std::size_t>(i)].elegida = valor;
    }
    void tirar(std::vector<EventoTurno> eventos) {
        // Taken before the potted balls are moved, so the rule set receives the layout as it was
        // at the stroke.
        const RackBolas alGolpe = bolas;
        eventos.insert(eventos.begin(), tiros::golpe());
        tiros::aplicarSalidas(eventos, bolas);
        reglas.procesarTiro(eventos, bolas, alGolpe, alGolpe);
    }
    // Reds are balls 1 to 15; the colours follow as 16 to 21.
    int rojas() const {
        int n = 0;
        for (int i = 1; i <= 15; ++i) n += bolas.balls[static_cast<std::size_t>(i)].estaEnJuego() ? 1 : 0;
        return n;
    }
    ReglasEntrenamientoSnooker reglas{"Snooker training", "snooker"};
    RackBolas bolas;
};

TEST_F(EntrenamientoSnooker, MenuAndRespotSwitch) {
    EXPECT_EQ(claves(reglas), (std::vector<int>{0, 4, 1, 2, 3}));
    std::vector<std::string> textos;
    for (const OpcionTurno& o : reglas.opcionesTurnoActivas) textos.push_back(o.texto);
    EXPECT_EQ(textos, (std::vector<std::string>{"Repeat the last shot", "Re-spot the colours", "Rack with 15 reds",
                                                "Rack with 6 reds", "Clear the table"}));
    EXPECT_TRUE(reglas.reponerColores);
    EXPECT_EQ(reglas.opcionesTurnoActivas[1].elegida, 1);
    EXPECT_EQ(rojas(), 15);

    // Switch on: a potted pink is back on its spot.
    tirar({tiros::choque(0, 20), tiros::embocada(20)});
    EXPECT_TRUE(bolas.balls[20].estaEnJuego());
    EXPECT_NEAR((bolas.balls[20].position - reglas.getPuntoColor(20)).length(), 0.0, 1e-9);
    // Switch off: it stays potted, and the switch keeps its value.
    elegir(ReglasEntrenamientoSnooker::REPONER_COLORES, 0);
    // The first shot's re-spot left the pink in play, so the same shot can be played again with
    // only the switch changed.
    tirar({tiros::choque(0, 20), tiros::embocada(20)});
    EXPECT_FALSE(bolas.balls[20].estaEnJuego());
    EXPECT_FALSE(reglas.reponerColores);
    EXPECT_EQ(reglas.opcionesTurnoActivas[1].elegida, 0);

    // A scratch with no tool: the cue ball at y = -0.3 L on the centre line (the brown, whose
    // spot is next to it, potted in the same shot and left down by the switch).
    tirar({tiros::embocada(18), tiros::embocada(0)});
    EXPECT_NEAR(bolas.balls[0].position.x, 0.0, 1e-12);
    EXPECT_NEAR(bolas.balls[0].position.y, -0.3 * L, 1e-12);
}

TEST_F(EntrenamientoSnooker, SixRedRackAtTheNextJudgementAndEveryBallPlaceable) {
    elegir(ReglasEntrenamientoSnooker::RACK_6);
    // A red is potted in this very shot, yet six must stand afterwards: the rack is laid when the
    // shot is judged and replaces its outcome.
    tirar({tiros::choque(0, 1), tiros::embocada(1)});
    EXPECT_EQ(rojas(), 6);
    for (int c = 16; c <= 21; ++c) EXPECT_TRUE(bolas.balls[static_cast<std::size_t>(c)].estaEnJuego());
    EXPECT_FALSE(reglas.permiteMoverBola(0));
    for (std::int32_t n = 1; n < 22; ++n) EXPECT_TRUE(reglas.permiteMoverBola(n));
    for (const Bola& b : bolas.balls) {
        EXPECT_TRUE(b.hasPlacementArea);
        EXPECT_EQ(b.placementArea(), &reglas.zonaMesa);
    }
    // Clear: only the cue ball stays.
    elegir(ReglasEntrenamientoSnooker::LIMPIAR);
    // No shot is needed for the clear; judging an empty event list applies it.
    reglas.procesarTiro({}, bolas, bolas, bolas);
    EXPECT_EQ(enMesa(bolas), 0);
    EXPECT_TRUE(bolas.balls[0].estaEnJuego());
}

}  // namespace
