// The local match set-up screen on real CEGUI with the Felt9 skin and the shipped content: the
// sides for one and two competitors and for a rule set played online only, the refills for a
// rule set (kept index, remembered item, game types, restrictions, item reuse and the message
// pump), the sides' layout and the "vs" picture, Play's refusals and hand-over with an engine
// that records what it gets, and the preselection from the last match.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../rules/ReglasPrueba.h"
#include "ContenidoPartido.h"
#include "PantallaMenuPrueba.h"
#include "gui/GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "foundation/TextUtils.h"
#include "foundation/UiLanguage.h"
#include "gui/BackgroundLayout.h"
#include "gui/FontTable.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgCarrouselItemPhoto.h"
#include "gui/WdgCarrouselStepbar.h"
#include "rules/RestriccionesPartida.h"
#include "screens/PantallaPartido.h"
#include "screens/UltimoPartido.h"

namespace {

using namespace contenido;

struct EntregaFalsa {
    std::vector<DatosSalaJuego> salas;
    std::vector<NetDatInitPartidoClient> inicios;
    std::int32_t respuesta = 0;
    MotorPartidoLocal motor() {
        return {[this](const DatosSalaJuego& s) { salas.push_back(s); return respuesta; },
                [this](const NetDatInitPartidoClient& i) { inicios.push_back(i); return 0; }};
    }
};

class PantallaPartidoTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        catalogos();
        cargarDiccionario("en", {{218, "Refused two"}, {300, "No cues"}});
    }
    void TearDown() override {
        pantalla.reset();
        PantallaMenuPrueba::TearDown();
    }
    // The screen over the shipped content, its engine and message box recorded.
    PantallaPartido& crear() {
        pantalla = std::make_unique<PantallaPartido>(VISTA, nullptr, catalogos());
        pantalla->motor = falso.motor();
        pantalla->bombaMensajes = [this] { ++bombeos; };
        pantalla->mostrarMensaje = [this](const std::string& t) { mensajes.push_back(t); };
        pantalla->rutaUltimo = utf8ToWide((dir.path() / "lastMatch.json").string());
        pantalla->reloj = [] { return std::int64_t{77}; };
        return *pantalla;
    }
    void elegirReglas(const std::string& nombre) {
        MatchRulesCfg cfg = pantalla->panelReglas->getConfig();
        cfg.ruleSet = elemento(catalogos().reglas, nombre);
        cfg.optionValues.clear();
        pantalla->panelReglas->setConfig(cfg);
    }
    std::vector<std::string> nombres(const WdgCarrousel& c) {
        std::vector<std::string> n;
        for (const WdgCarrouselItem* i : c.items) n.push_back(i->data ? i->data->getIdentificador() : i->name);
        return n;
    }

    cuevora::test::TempDir dir;
    Jugadores jugadores;
    EntregaFalsa falso;
    int bombeos = 0;
    std::vector<std::string> mensajes;
    std::unique_ptr<PantallaPartido> pantalla;
};

TEST(ElementoOfrecido, GameTypesAndRestrictions) {
    ElementoJuego pool("Pool table", {"pool"});
    ElementoJuego mixta("Mixed table", {"snooker", "pool"});
    ElementoJuego ajena("Carom table", {"carom"});
    ElementoJuego libre("Any table", {});
    ReglasBillar* nueve = elemento(catalogos().reglas, "9 Ball");
    ASSERT_NE(nueve->gameTypeMask, 0);
    EXPECT_TRUE(elementoOfrecido(pool, nueve, nullptr));
    EXPECT_TRUE(elementoOfrecido(mixta, nueve, nullptr));
    EXPECT_FALSE(elementoOfrecido(ajena, nueve, nullptr));
    EXPECT_TRUE(elementoOfrecido(libre, nueve, nullptr));
    EXPECT_TRUE(elementoOfrecido(ajena, nullptr, nullptr));
    // A rule set without game-type flags takes every element.
    const std::int32_t mascara = nueve->gameTypeMask;
    nueve->gameTypeMask = 0;
    EXPECT_TRUE(elementoOfrecido(ajena, nueve, nullptr));
    nueve->gameTypeMask = mascara;

    // Restrictions: four name lists that all name others skip the element; one naming it, or
    // one empty list, lets it through. Lists 2 and 4 are not looked at.
    RestriccionesPartida r;
    r.listasElementos = {{{"x"}, {"y"}, {"Pool table"}, {"z"}, {"Pool table"}, {"w"}}};
    EXPECT_FALSE(elementoOfrecido(pool, nueve, &r));
    for (const std::size_t lista : {0u, 1u, 3u, 5u}) {
        RestriccionesPartida una = r;
        una.listasElementos[lista] = {"a", "Pool table"};
        EXPECT_TRUE(elementoOfrecido(pool, nueve, &una)) << lista;
        RestriccionesPartida vacia = r;
        vacia.listasElementos[lista].clear();
        EXPECT_TRUE(elementoOfrecido(pool, nueve, &vacia)) << lista;
    }
}

TEST_F(PantallaPartidoTest, OneCompetitorHidesTheSecondSideAndTheVsPicture) {
    Jugador* ann = jugadores.agregar("Ann");
    PantallaPartido& p = crear();
    p.showRulesPanel();
    p.show(nullptr);
    // A catalogue of one player: both sides show that player at index 0.
    elegirReglas("9 Ball");
    for (auto& lado : p.lados) {
        ASSERT_EQ(lado->items.size(), 1u);
        EXPECT_EQ(lado->items[0]->data, ann);
        EXPECT_EQ(lado->selected, 0);
    }
    EXPECT_TRUE(p.lados[1]->isVisible());
    EXPECT_TRUE(p.lados[1]->enabled);
    // The picture is drawn between the sides at the texture's size.
    ASSERT_FALSE(p.vs.getTextureStages().empty());
    const float w = static_cast<float>(p.vs.getTextureStage(0).width);
    const float h = static_cast<float>(p.vs.getTextureStage(0).height);
    EXPECT_FLOAT_EQ(p.vs.opacity, 0.8f);
    const auto dibujarOverlay = [&] {
        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1280, 0, 720, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        p.drawOverlay(1);
        glFinish();
    };
    const int x = static_cast<int>((1280 - menuColumnWidth - w) / 2 + menuColumnWidth);
    const int top = static_cast<int>(p.lados[0]->position[1] - p.lados[0]->size[1] / 2 + h / 2);
    const int yArriba = 720 - top;  // from the top
    dibujarOverlay();
    EXPECT_GT(pixelesClaros(x, yArriba, static_cast<int>(w), static_cast<int>(h), 150), 200);

    elegirReglas("Carom Billiards Training");
    EXPECT_FALSE(p.lados[1]->isVisible());
    EXPECT_FALSE(p.lados[1]->enabled);
    dibujarOverlay();
    EXPECT_EQ(pixelesClaros(x, yArriba, static_cast<int>(w), static_cast<int>(h), 150), 0);

    // Play hands over one team.
    p.onPlay();
    EXPECT_TRUE(mensajes.empty()) << mensajes.front();
    ASSERT_EQ(falso.inicios.size(), 1u);
    EXPECT_EQ(falso.inicios[0].equipos.size(), 1u);
    EXPECT_EQ(falso.inicios[0].semilla, NetDatInitPartidoClient::semillaLocal(77));
}

TEST_F(PantallaPartidoTest, SidesTakeTheLargestCardAndStandEitherSideOfTheMiddle) {
    jugadores.agregar("Ann");
    jugadores.agregar("Bartholomew Longname");
    jugadores.agregar("Cy");
    PantallaPartido& p = crear();
    p.showRulesPanel();
    p.show(nullptr);
    elegirReglas("9 Ball");
    ASSERT_EQ(p.lados[0]->items.size(), 3u);
    EXPECT_EQ(p.lados[0]->selected, 0);
    EXPECT_EQ(p.lados[1]->selected, 1);
    float w = 0, h = 0;
    for (auto& lado : p.lados)
        for (const WdgCarrouselItem* i : lado->items) {
            EXPECT_FLOAT_EQ(i->size[0], p.lados[0]->items[0]->size[0]);
            w = std::max(w, i->size[0]);
            h = std::max(h, i->size[1]);
        }
    EXPECT_GT(w, 72.0f);
    const float c = (1280 - menuColumnWidth) / 2 + menuColumnWidth;
    EXPECT_FLOAT_EQ(p.lados[0]->position[0], c - w / 2 - 70);
    EXPECT_FLOAT_EQ(p.lados[1]->position[0], c + w / 2 + 70);
    EXPECT_FLOAT_EQ(p.lados[0]->position[1], 720 - 90);
    EXPECT_FLOAT_EQ(p.lados[1]->position[1], 720 - 90);
    // A new size places them again.
    p.resize(1024, 600);
    EXPECT_FLOAT_EQ(p.lados[1]->position[1], 600 - 90);
    // The side 2 choice survives a refill of the sides.
    p.lados[1]->selectIndex(2, false);
    p.refreshSides();
    EXPECT_EQ(p.lados[1]->selected, 2);
}

// A two-side pool rule set of the test's own that may only be played online.
class ReglasSoloOnline : public ReglasPrueba {
public:
    ReglasSoloOnline() : ReglasPrueba({}, 2, "Online only") {}
    bool getConfigTiempo(RestriccionesPartida& r) override {
        r = RestriccionesPartida();
        r.setSoloOnline(true);
        return true;
    }
};

TEST_F(PantallaPartidoTest, ARuleSetPlayedOnlineOnlyOffersOnlyTheOnlineProfiles) {
    jugadores.agregar("Ann");
    catalogos().jugadores.push_back(
        std::make_unique<Jugador>("Web", "Surname", "Web", 2, "es", "", true, 11, 12, false));
    Jugador* web = catalogos().jugadores.back().get();
    jugadores.agregar("Bob");
    catalogos().reglas.push_back(std::make_unique<ReglasSoloOnline>());
    struct Quitar {
        ~Quitar() { catalogos().reglas.pop_back(); }
    } quitar;
    PantallaPartido& p = crear();
    p.showRulesPanel();
    p.show(nullptr);

    elegirReglas("9 Ball");
    EXPECT_EQ(nombres(*p.lados[0]), (std::vector<std::string>{"Ann", "Web", "Bob"}));
    elegirReglas("Online only");
    for (auto& lado : p.lados) {
        ASSERT_EQ(lado->items.size(), 1u);
        EXPECT_EQ(lado->items[0]->data, web);
        EXPECT_EQ(lado->selected, 0);
    }
    // Back to a rule set of any profile, every player again.
    elegirReglas("9 Ball");
    EXPECT_EQ(p.lados[1]->items.size(), 3u);
}

TEST_F(PantallaPartidoTest, RefillsKeepTheIndexPreferTheRememberedItemAndReuseItems) {
    PantallaPartido& p = crear();
    p.showRulesPanel();
    elegirReglas("9 Ball");
    WdgCarrousel& mesas = *p.selectorMesa->carrousel(0);
    EXPECT_EQ(nombres(mesas), (std::vector<std::string>{"Halvorsen Classic 9ft", "Halvorsen Classic 9ft Tight"}));
    // The tables have no preview: a table photo of "no_preview.png".
    ASSERT_NE(dynamic_cast<WdgCarrouselItemTablePhoto*>(mesas.items[0]), nullptr);
    EXPECT_EQ(dynamic_cast<WdgCarrouselItemTablePhoto*>(mesas.items[0])->photoPath, rutaPreview(*mesas.items[0]->data));
    EXPECT_NE(rutaPreview(*mesas.items[0]->data).find("no_preview.png"), std::string::npos);

    // The second pool table, chosen by the player, is remembered for pool.
    mesas.selectIndex(1, false);
    p.selectorMesa->onSelectionChanged(&mesas);
    const std::vector<WdgCarrouselItem*> antes = mesas.items;

    // Snooker: one table; the index 1 modulo 1.
    const int bombeosAntes = bombeos;
    elegirReglas("Snooker");
    EXPECT_EQ(nombres(mesas), (std::vector<std::string>{"Ashcombe Championship 12ft"}));
    EXPECT_EQ(mesas.selected, 0);
    EXPECT_GT(bombeos, bombeosAntes);

    // Back to 9 Ball: index 0 modulo 2 would give the first, the remembered pool table wins; the
    // items are the same objects, and no new picture (so no pump) was needed for them.
    const int bombeosSnooker = bombeos;
    elegirReglas("9 Ball");
    EXPECT_EQ(mesas.items, antes);
    EXPECT_EQ(mesas.selected, 1);
    // The ball sets and cue balls of the venue and ball-set selectors were refilled too, but
    // they were all made before.
    EXPECT_EQ(bombeos, bombeosSnooker);
    EXPECT_EQ(nombres(*p.selectorBolas->carrousel(0)), (std::vector<std::string>{"Tessera Classic", "Tessera Nine"}));
    EXPECT_EQ(nombres(*p.selectorEscenario->carrousel(0)), (std::vector<std::string>{"Harbour Club"}));
}

TEST_F(PantallaPartidoTest, PlayRefusesAnIncompleteSetUpAndHandsOverACompleteOne) {
    PantallaPartido& p = crear();
    p.showRulesPanel();
    p.show(nullptr);
    elegirReglas("9 Ball");
    // No player on either side.
    p.onPlay();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(falso.salas.empty());

    jugadores.agregar("Ann");
    jugadores.agregar("Bob");
    p.refreshSides();
    // An empty cue-ball carrousel with a set that takes one: the error is shown.
    p.selectorBolas->carrousel(1)->clearItems(false);
    p.onPlay();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[1], "Invalid cueball selection.");
    EXPECT_TRUE(falso.salas.empty());

    // The engine's refusal 2: text 218; the screen stays and nothing is saved.
    elegirReglas("9 Ball");
    falso.respuesta = 2;
    p.onPlay();
    ASSERT_EQ(mensajes.size(), 3u);
    EXPECT_EQ(mensajes[2], "Refused two");
    EXPECT_TRUE(p.getWindow()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lastMatch.json"));
    // 4 (busy): nothing visible.
    falso.respuesta = 4;
    p.onPlay();
    EXPECT_EQ(mensajes.size(), 3u);

    // Accepted: hidden at once and remembered.
    falso.respuesta = 0;
    p.onPlay();
    EXPECT_EQ(mensajes.size(), 3u);
    EXPECT_FALSE(p.getWindow()->isVisible());
    ASSERT_EQ(falso.inicios.size(), 1u);
    EXPECT_EQ(falso.inicios[0].equipos.size(), 2u);
    EXPECT_EQ(falso.salas.back().nombreReglas(), "9 Ball");
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "lastMatch.json"));
}

TEST_F(PantallaPartidoTest, TheLastMatchIsPreselected) {
    Jugador* ann = jugadores.agregar("Ann");
    Jugador* bob = jugadores.agregar("Bob");
    jugadores.agregar("Cy");
    PantallaPartido& p = crear();
    LocalMatchSetup s;
    auto& c = catalogos();
    s.rules.ruleSet = elemento(c.reglas, "14.1 Straight Pool");
    s.rules.optionValues = {75};
    s.rules.games = 4;
    s.table.table = elemento(c.mesas, "Halvorsen Classic 9ft Tight");
    s.table.cloth = elemento(c.tapetes, "Valdora Tournament 860");
    s.table.clothColour = "Steel Grey";
    s.table.clothUse = 0.5f;
    s.ballset.ballSet = elemento(c.juegosBolas, "Tessera Nine");
    s.ballset.cueBall = elemento(c.juegosBolaBlanca, "Tessera Measle");
    s.ballset.dirtiness = 0.25f;
    s.venue = elemento(c.escenarios, "Harbour Club");
    s.players = {bob, ann};
    guardarUltimoPartido(s, p.rutaUltimo);

    p.show(nullptr);
    p.showRulesPanel();
    const LocalMatchSetup elegido = p.collectSetup();
    EXPECT_EQ(elegido.rules.ruleSet, s.rules.ruleSet);
    EXPECT_EQ(elegido.rules.optionValues, s.rules.optionValues);
    EXPECT_EQ(elegido.rules.games, 4);
    EXPECT_EQ(elegido.table.table, s.table.table);
    EXPECT_EQ(elegido.table.cloth, s.table.cloth);
    EXPECT_EQ(elegido.table.clothColour, "Steel Grey");
    EXPECT_FLOAT_EQ(elegido.table.clothUse, 0.5f);
    EXPECT_EQ(elegido.ballset.ballSet, s.ballset.ballSet);
    EXPECT_EQ(elegido.ballset.cueBall, s.ballset.cueBall);
    EXPECT_FLOAT_EQ(elegido.ballset.dirtiness, 0.25f);
    EXPECT_EQ(elegido.venue, s.venue);
    EXPECT_EQ(elegido.players, s.players);
}

}  // namespace
