// The set-up screen's rules page on real CEGUI with the Felt9 skin: the record's defaults, the
// break lists and spinners, the rows following the chosen rule set (the shipped rule sets, and
// small rule sets with the options and restrictions a test gives them), the option rows with
// their help, getConfig/setConfig and the last-match round trip, the listeners, and the layout.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../rules/ReglasPrueba.h"
#include "ContenidoPartido.h"
#include "PantallaMenuPrueba.h"
#include "foundation/StringsStore.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/WdgButtonFlash.h"
#include "rules/RestriccionesPartida.h"
#include "screens/PanelReglas.h"
#include "screens/UltimoPartido.h"

namespace {

using contenido::catalogos;
using contenido::elemento;

// A rule set whose restrictions and competitiveness the test chooses; its display name is read
// from its own dictionary as the shipped rule sets' names are.
class ReglasPanel : public ReglasPrueba {
public:
    ReglasPanel(const cuevora::test::TempDir& dir, const std::string& nombre, const std::vector<OpcionReglaBillar>& opciones,
                std::int16_t lados = 2, const std::string& familia = "pool")
        : ReglasPrueba(opciones, lados, nombre, familia) {
        // The name goes unescaped into both the file name and the JSON, so a test's name must hold
        // no quotes, backslashes or path separators. "Web" writes Web.lng with {"1": "Web"}.
        const auto ruta = dir.write(nombre + ".lng", "{\"1\": \"" + nombre + "\"}");
        diccionarioReglas.loadFile(ruta.wstring());
    }
    bool getConfigTiempo(RestriccionesPartida& r) override {
        // Without restrictions the caller's record is left untouched, so a caller has to look at
        // the result before it reads the record.
        if (!restricciones) return false;
        r = *restricciones;
        return true;
    }
    bool esPartidaCompetitiva() override { return competitiva; }
    std::vector<OpcionReglaBillar> getDescriptoresOpciones() const override { return opciones; }

    std::optional<RestriccionesPartida> restricciones;
    bool competitiva = true;
};

// Asks the panel for its configuration from inside the notice, so an entry shows the rule set the
// panel held when it told its listener. Entries pile up over the whole test, so tests compare
// counts or look at the last one.
struct Oyente : PanelReglasListener {
    std::vector<ReglasBillar*> avisos;
    void onRulesChanged(PanelReglas* p) override { avisos.push_back(p->getConfig().ruleSet); }
};

std::vector<std::string> textos(CEGUI::Combobox* lista) {
    std::vector<std::string> t;
    for (std::size_t i = 0; i < lista->getItemCount(); ++i) t.push_back(lista->getListboxItemFromIndex(i)->getText().c_str());
    return t;
}

// A text that shows a text id ("_58_") or the mark of a missing text instead of a text.
bool muestraId(const std::string& t) {
    // The pattern matches anywhere, so an id left inside a longer label is found too: "Play _58_"
    // matches, "10 Ball" and "RACK_A" do not.
    return std::regex_search(t, std::regex("_[0-9]+_")) || t.find(NO_STRING_DEFINED) != std::string::npos;
}

std::vector<std::uint32_t> valores(CEGUI::Combobox* lista) {
    std::vector<std::uint32_t> v;
    for (std::size_t i = 0; i < lista->getItemCount(); ++i) v.push_back(lista->getListboxItemFromIndex(i)->getID());
    return v;
}

// The helpers go in order: agregar puts rule sets into the catalogue, crear builds the page over
// it, fillGameTypes fills the lists, and then elegir (through setConfig) or aceptar (through the
// lists) chooses a rule set.
class PanelReglasTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        // Loaded before a page is built, since the break lists are expected to hold their texts
        // straight after construction. The game types' texts are here too, so "pool" shows as
        // "Pool".
        cargarDiccionario("en", {{27, "Alternate"}, {28, "Winner"}, {29, "Loser"}, {323, "Fewest"}, {324, "Most"},
                                 {243, "Lag"}, {244, "Random"}, {245, "First"}, {246, "Second"}, {235, "Pool"}, {236, "Carom"}, {237, "Snooker"},
                                 {238, "British"}, {239, "Pyramid"}, {241, "Chinese"}});
        raiz = crearHojaRaiz();
    }
    void TearDown() override {
        // The panel goes first because its extra field holds the button's address, then the
        // button, and both before the base class takes down what its SetUp built before them.
        panel.reset();
        boton.reset();
        PantallaMenuPrueba::TearDown();
    }
    // The page over `cat` at the window's size, with a menu button and a listener.
    PanelReglas& crear(CatalogosContenido& cat) {
        panel = std::make_unique<PanelReglas>(nullptr, raiz, cat);
        boton = std::make_unique<WdgButtonFlash>("_16_", raiz);
        // The page gets a bare address while the fixture keeps ownership. It is set before
        // fillGameTypes, because choosing a rule set writes its name to the button's side label.
        panel->extra = reinterpret_cast<std::intptr_t>(boton.get());
        panel->addListener(&oyente);
        panel->resize(1280, 720);
        return *panel;
    }
    // A rule set of the test's catalogue.
    ReglasPanel& agregar(const std::string& nombre, const std::vector<OpcionReglaBillar>& opciones = {},
                         std::int16_t lados = 2, const std::string& familia = "pool") {
        // Each rule set is held by its own pointer, so the reference returned stays valid while
        // later calls make the list grow. The cast holds because the last element is the one just
        // added.
        propias.reglas.push_back(std::make_unique<ReglasPanel>(dir, nombre, opciones, lados, familia));
        return static_cast<ReglasPanel&>(*propias.reglas.back());
    }
    void elegir(PanelReglas& p, ReglasBillar& r) {
        MatchRulesCfg cfg = p.getConfig();
        cfg.ruleSet = &r;
        // Option values go by index into a rule set's own options, so those read for the previous
        // rule set would mean something else here.
        cfg.optionValues.clear();
        p.setConfig(cfg);
        ASSERT_EQ(p.getConfig().ruleSet, &r);
    }

    // The player's way: the rule set's game type chosen, then the rule set itself.
    void aceptar(PanelReglas& p, ReglasBillar& r) {
        const CEGUI::ListboxItem* actual = p.gameTypeList->getSelectedItem();
        // The item's user data points to the game type's key, not to its shown text. Nothing may
        // be selected, hence the null test first. If the current type already admits the rule set,
        // the loop below is skipped altogether.
        const bool mismoTipo = actual && r.admiteTipoJuego(*static_cast<const std::string*>(actual->getUserData()));
        for (std::size_t i = 0; i < p.gameTypeList->getItemCount() && !mismoTipo; ++i) {
            CEGUI::ListboxItem* item = p.gameTypeList->getListboxItemFromIndex(i);
            if (!r.admiteTipoJuego(*static_cast<const std::string*>(item->getUserData()))) continue;
            // The item is selected by code and the page's handler called by hand, so no click in
            // the drop-down list is needed. The handler refills the rules list, so the search for
            // the rule set comes after it.
            p.gameTypeList->setItemSelectState(item, true);
            p.onGameTypeSelected();
            break;
        }
        for (std::size_t i = 0; i < p.rulesList->getItemCount(); ++i) {
            CEGUI::ListboxItem* item = p.rulesList->getListboxItemFromIndex(i);
            if (item->getUserData() != &r) continue;
            p.rulesList->setItemSelectState(item, true);
            p.onRulesSelected();
            break;
        }
        ASSERT_EQ(p.getConfig().ruleSet, &r);
    }

    CEGUI::Window* raiz = nullptr;
    cuevora::test::TempDir dir;
    // Declared before the listener and the page, so it is destroyed after them; both hold pointers
    // to its rule sets.
    CatalogosContenido propias;
    Oyente oyente;
    std::unique_ptr<WdgButtonFlash> boton;
    std::unique_ptr<PanelReglas> panel;
};

TEST(RestriccionesPartidaNombres, NamedFieldsMapTheRecordOnceAndStartUnlimited) {
    RestriccionesPartida r;
    EXPECT_TRUE(r.mesasPermitidas().empty());
    EXPECT_EQ(r.maxSets(), -1);
    EXPECT_EQ(r.minGames(), -1);
    EXPECT_FLOAT_EQ(r.desgasteFijo(), -1.0f);
    EXPECT_FLOAT_EQ(r.suciedadFija(), -1.0f);
    EXPECT_FALSE(r.soloOnline());
    EXPECT_FALSE(r.temporizadorProhibido());
    r.mesasPermitidas() = {"t"};
    r.tapetesPermitidos() = {"c"};
    r.juegosBolasPermitidos() = {"b"};
    r.bolasBlancasPermitidas() = {"w"};
    // The numbers all differ, so a name mapped to the wrong slot shows up below. In ids the
    // maximum comes before the minimum: sets take slots 0 and 1, games 2 and 3.
    r.maxSets() = 1;
    r.minSets() = 2;
    r.maxGames() = 3;
    r.minGames() = 4;
    r.desgasteFijo() = 0.5f;
    r.suciedadFija() = 0.25f;
    r.setSoloOnline(true);
    r.setTemporizadorProhibido(true);
    EXPECT_EQ(r.listasElementos[0], std::vector<std::string>{"t"});
    EXPECT_EQ(r.listasElementos[1], std::vector<std::string>{"c"});
    EXPECT_EQ(r.listasElementos[2], std::vector<std::string>{"b"});
    EXPECT_EQ(r.listasElementos[3], std::vector<std::string>{"w"});
    EXPECT_EQ(r.ids, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(r.valores, (std::array<float, 2>{0.5f, 0.25f}));
    EXPECT_EQ(r.banderas, (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
    const RestriccionesPartida& c = r;
    EXPECT_EQ(c.minSets(), 2);
    EXPECT_EQ(c.bolasBlancasPermitidas(), std::vector<std::string>{"w"});
}

TEST(MatchRulesCfgDefaults, OneSetOfTwoGamesAndNoTimer) {
    const MatchRulesCfg cfg;
    EXPECT_EQ(cfg.ruleSet, nullptr);
    EXPECT_EQ(cfg.breakPolicy, 0);
    EXPECT_EQ(cfg.startBreakPolicy, 0);
    EXPECT_EQ(cfg.sets, 1);
    EXPECT_EQ(cfg.games, 2);
    EXPECT_FALSE(cfg.timer.enabled);
    // These defaults belong to the bare record. The page's spinners start at 1 extension of 40
    // seconds, so a new page's configuration does not equal a default record.
    EXPECT_EQ(cfg.timer.seconds, 30);
    EXPECT_EQ(cfg.timer.extensions, 0);
    EXPECT_EQ(cfg.timer.secondsExt, 30);
    EXPECT_FALSE(cfg.timer.saveExt);
    EXPECT_TRUE(cfg.optionValues.empty());
    EXPECT_EQ(nombreEstadoLanzamiento(0), "");
    EXPECT_EQ(nombreEstadoLanzamiento(1), "BETA");
    EXPECT_EQ(nombreEstadoLanzamiento(2), "ALPHA");
    EXPECT_EQ(nombreEstadoLanzamiento(3), "PREALPHA");
    EXPECT_EQ(nombreEstadoLanzamiento(9), "");
}

TEST_F(PanelReglasTest, BuiltWithTheBreakListsTimerSpinnersAndNoRuleSet) {
    PanelReglas& p = crear(propias);
    EXPECT_EQ(textos(p.breakList), (std::vector<std::string>{"Alternate", "Winner", "Loser", "Fewest", "Most"}));
    EXPECT_EQ(valores(p.breakList), (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(textos(p.startBreakList), (std::vector<std::string>{"Lag", "Random", "First", "Second"}));
    // Order and values differ: "Lag" comes first but carries 2. Code that took the item's position
    // for the policy would give 0 here.
    EXPECT_EQ(valores(p.startBreakList), (std::vector<std::uint32_t>{2, 3, 0, 1}));
    struct Caso {
        CEGUI::Spinner* s;
        double minimo, maximo, valor;
    };
    for (const Caso& c : {Caso{p.seconds, 0, 999, 30}, Caso{p.extensions, 0, 999, 1}, Caso{p.secondsExt, 5, 999, 40}}) {
        EXPECT_EQ(c.s->getMinimumValue(), c.minimo);
        EXPECT_EQ(c.s->getMaximumValue(), c.maximo);
        EXPECT_EQ(c.s->getCurrentValue(), c.valor);
    }
    EXPECT_TRUE(p.saveExt->isSelected());
    EXPECT_FALSE(p.saveExt->isClippedByParent());
    // No rule set: the settings only, first items of both lists.
    const MatchRulesCfg cfg = p.getConfig();
    EXPECT_EQ(cfg.ruleSet, nullptr);
    EXPECT_TRUE(cfg.optionValues.empty());
    EXPECT_EQ(cfg.breakPolicy, 0);
    // The first item is "Lag", whose ID is 2, so a new page gives 2 where a default record has 0.
    EXPECT_EQ(cfg.startBreakPolicy, 2);
    EXPECT_EQ(cfg.timer.seconds, 30);
    EXPECT_EQ(cfg.timer.extensions, 1);
    EXPECT_EQ(cfg.timer.secondsExt, 40);
    // An empty catalogue: no game type, no rules, no crash.
    p.fillGameTypes();
    EXPECT_EQ(p.gameTypeList->getItemCount(), 0u);
    EXPECT_EQ(p.rulesList->getItemCount(), 0u);
    // Extensions 0 turns off what only extensions use.
    p.extensions->setCurrentValue(0);
    EXPECT_TRUE(p.secondsExt->isDisabled());
    EXPECT_TRUE(p.saveExt->isDisabled());
    p.extensions->setCurrentValue(2);
    EXPECT_FALSE(p.secondsExt->isDisabled());
}

TEST_F(PanelReglasTest, TheShippedRuleSetsDriveTheRows) {
    PanelReglas& p = crear(catalogos());
    p.fillGameTypes();
    // "pool" is chosen, shown by its text; the rules are the pool rule sets in catalogue order.
    EXPECT_EQ(std::string(p.gameTypeList->getSelectedItem()->getText().c_str()), "Pool");
    std::vector<std::string> pool;
    for (const auto& r : catalogos().reglas)
        if (r->admiteTipoJuego("pool")) pool.push_back(r->getNombre());
    EXPECT_EQ(textos(p.rulesList), pool);
    ASSERT_FALSE(oyente.avisos.empty());
    EXPECT_EQ(std::string(p.rulesList->getSelectedItem()->getText().c_str()), pool.front());
    // Only the end of the side label is compared, since other text may precede the name. std::min
    // keeps the start from going below zero: a label of 4 characters against a name of 6 starts at
    // 4 - 4 = 0.
    const std::string etiqueta = cegui07::getText(boton->sideLabel);
    EXPECT_EQ(etiqueta.substr(etiqueta.size() - std::min(etiqueta.size(), pool.front().size())), pool.front()) << etiqueta;

    // Every shipped rule set, through setConfig: break rows, timer and option rows as it says.
    for (const auto& r : catalogos().reglas) {
        SCOPED_TRACE(r->getIdentificador());
        // Set again before each rule set, because the page carries its values over. Otherwise a
        // timer turned off or games brought down to 1 earlier would let the checks below pass for
        // the wrong reason.
        p.timerOn->setSelected(true);
        p.games->setCurrentValue(3);
        const std::size_t antes = oyente.avisos.size();
        aceptar(p, *r);
        // A change of game type can give a notice of its own first, so the count must only grow
        // and the last notice decides.
        EXPECT_GT(oyente.avisos.size(), antes);
        EXPECT_EQ(oyente.avisos.back(), r.get());
        const bool varios = r->numJugadores >= 2;
        EXPECT_EQ(!p.breakRow->isDisabled(), varios);
        EXPECT_EQ(!p.startBreakRow->isDisabled(), varios);
        if (!varios) {
            EXPECT_EQ(p.games->getCurrentValue(), 1);
            EXPECT_EQ(p.sets->getCurrentValue(), 1);
        }
        RestriccionesPartida restr;
        const bool restringido = r->getConfigTiempo(restr);
        // restr holds an answer only when getConfigTiempo returned true, so its flag is read after
        // that test. A rule set that is not competitive gets no clock, restricted or not.
        const bool reloj = r->esPartidaCompetitiva() && !(restringido && restr.temporizadorProhibido());
        EXPECT_EQ(!p.timerOn->isDisabled(), reloj);
        // (a change of game type passed through that type's first rule set, which may have
        // turned the timer off)
        if (!reloj) EXPECT_FALSE(p.timerOn->isSelected());
        EXPECT_EQ(p.seconds->isVisible(), p.timerOn->isSelected());
        // 10000 is the page's own ceiling, which stands when the rule set has no restrictions or
        // gives a maximum of -1.
        if (!restringido || restr.maxSets() == -1) EXPECT_EQ(p.sets->getMaximumValue(), 10000);
        // The rows read the rule set's own texts: labels, group entries and help, never an id.
        std::vector<std::string> leidos;
        for (CEGUI::Window* w : p.optionWidgets) {
            if (dynamic_cast<CEGUI::ToggleButton*>(w)) leidos.push_back(cegui07::getText(w));
            leidos.push_back(w->getTooltipText().c_str());
        }
        for (CEGUI::Window* w : p.optionLabels) leidos.push_back(cegui07::getText(w));
        for (CEGUI::Combobox* g : p.optionGroups) {
            for (const std::string& t : textos(g)) leidos.push_back(t);
            leidos.push_back(g->getTooltipText().c_str());
        }
        for (const std::string& t : leidos) EXPECT_FALSE(muestraId(t)) << t;
        // One widget per option the player may change (groups share a combobox).
        const std::vector<OpcionReglaBillar> opciones = r->getDescriptoresOpciones();
        const MatchRulesCfg cfg = p.getConfig();
        // There is one value per option, also for options without a widget, so an index into the
        // options is an index into the values as well.
        EXPECT_EQ(cfg.optionValues.size(), opciones.size());
        for (std::size_t i = 0; i < opciones.size(); ++i) {
            EXPECT_EQ(p.findOptionWidget(static_cast<int>(i)).window != nullptr, opciones[i].userCustomizable != 0)
                << opciones[i].name;
            // A BOOL counts by its low byte alone: 0x101 & 0xFF is 1 and equals 1. For the other
            // types the mask -1 keeps all 32 bits, so a float's bits are compared whole.
            EXPECT_EQ(cfg.optionValues[i] & (opciones[i].dataType == TipoDataOpcionReglaBillar::BOOL ? 0xFF : -1),
                      opciones[i].defaultValue & (opciones[i].dataType == TipoDataOpcionReglaBillar::BOOL ? 0xFF : -1))
                << opciones[i].name;
        }
    }
}

TEST_F(PanelReglasTest, TenBallsOptionsReadTheirRuleSetsTexts) {
    PanelReglas& p = crear(catalogos());
    p.fillGameTypes();
    ReglasBillar* diez = elemento(catalogos().reglas, "10 Ball");
    ASSERT_NE(diez, nullptr);
    aceptar(p, *diez);
    const std::vector<OpcionReglaBillar> opciones = diez->getDescriptoresOpciones();
    ASSERT_FALSE(opciones.empty());
    EXPECT_EQ(opciones[0].texto, "_58_");  // declared as an id of the rule set's texts
    auto* caja = dynamic_cast<CEGUI::ToggleButton*>(p.findOptionWidget(0).window);
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(cegui07::getText(caja), std::string("Money ball on a combination") + PanelReglas::HELP_SUFFIX);
    // The help, word-wrapped for its tooltip.
    std::string ayuda = caja->getTooltipText().c_str();
    // Wrapping is expected to put a line break in place of a space and add nothing else, so
    // turning the breaks back must give the sentence unchanged, wherever the lines ended.
    std::replace(ayuda.begin(), ayuda.end(), '\n', ' ');
    EXPECT_EQ(ayuda, "The money ball may be pocketed early, on a combination or carom, and still win.");
}

TEST_F(PanelReglasTest, RestrictionsLimitSetsGamesTimerAndMarkOnlineRuleSets) {
    // The fields up to restringida describe the rule set, those after it what the page must show.
    // restringida decides whether the limits reach the rule set at all.
    struct Caso {
        const char* nombre;
        std::int16_t lados;
        bool competitiva;
        std::int32_t minSets, maxSets, minGames, maxGames;
        bool online, sinReloj;
        bool restringida;
        double setsMin, setsMax, gamesMin, gamesMax;
        bool reloj;
    };
    // A limit of -1 becomes the page's own 1 or 10000. Equal limits, as 3 and 3 in "Three sets",
    // pin the spinner to one value. The zeros of "Free" are not handed over, as its restringida is
    // false.
    const Caso casos[] = {
        {"Free", 2, true, 0, 0, 0, 0, false, false, false, 1, 10000, 1, 10000, true},
        {"Three sets", 2, true, 3, 3, -1, -1, false, false, true, 3, 3, 1, 10000, true},
        {"Games 2 to 9", 2, true, -1, -1, 2, 9, false, false, true, 1, 10000, 2, 9, true},
        {"No clock", 2, true, -1, -1, -1, -1, false, true, true, 1, 10000, 1, 10000, false},
        {"Friendly", 2, false, -1, -1, -1, -1, false, false, false, 1, 10000, 1, 10000, false},
        {"Web", 2, true, -1, -1, -1, -1, true, false, true, 1, 10000, 1, 10000, true},
        {"Solo", 1, true, -1, -1, -1, -1, false, false, false, 1, 10000, 1, 10000, true},
    };
    for (const Caso& c : casos) {
        ReglasPanel& r = agregar(c.nombre, {}, c.lados);
        r.competitiva = c.competitiva;
        if (c.restringida) {
            RestriccionesPartida restr;
            restr.minSets() = c.minSets;
            restr.maxSets() = c.maxSets;
            restr.minGames() = c.minGames;
            restr.maxGames() = c.maxGames;
            restr.setSoloOnline(c.online);
            restr.setTemporizadorProhibido(c.sinReloj);
            r.restricciones = restr;
        }
    }
    PanelReglas& p = crear(propias);
    p.fillGameTypes();
    // The cases are all pool rule sets, so the list keeps the order of casos and index 5 is "Web".
    const std::vector<std::string> nombres = textos(p.rulesList);
    EXPECT_EQ(nombres[5], "Web (online)");
    EXPECT_EQ(nombres[0], "Free");
    auto it = propias.reglas.begin();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ReglasBillar& r = **it++;
        p.timerOn->setSelected(true);
        // 5 lies within every games range in the table, so it is accepted whichever rule set was
        // chosen before, and it makes the drop to 1 for "Solo" visible.
        p.games->setCurrentValue(5);
        aceptar(p, r);
        EXPECT_EQ(p.sets->getMinimumValue(), c.setsMin);
        EXPECT_EQ(p.sets->getMaximumValue(), c.setsMax);
        EXPECT_EQ(p.games->getMinimumValue(), c.gamesMin);
        EXPECT_EQ(p.games->getMaximumValue(), c.gamesMax);
        EXPECT_EQ(!p.timerOn->isDisabled(), c.reloj);
        EXPECT_EQ(p.timerOn->isSelected(), c.reloj);
        // The timer's other widgets show only with the timer on; the checkbox always.
        EXPECT_TRUE(p.timerOn->isVisible());
        for (CEGUI::Window* w : {static_cast<CEGUI::Window*>(p.seconds), static_cast<CEGUI::Window*>(p.extensions),
                                 static_cast<CEGUI::Window*>(p.saveExt)})
            EXPECT_EQ(w->isVisible(), c.reloj);
        EXPECT_EQ(p.breakRow->isDisabled(), c.lados < 2);
        if (c.lados < 2) {
            EXPECT_EQ(p.games->getCurrentValue(), 1);
            EXPECT_EQ(p.sets->getCurrentValue(), 1);
        }
    }
}

TEST_F(PanelReglasTest, OptionRowsCheckboxesGroupsSpinnersAndHelp) {
    std::string larga;
    for (int i = 0; i < 600; ++i) larga += "word ";
    // The entries cover a lone yes/no option, two sharing group 3, a whole number with default,
    // minimum and maximum, one whose minimum 50 exceeds its maximum 20, a hidden one and one
    // turned into FLOAT below. Their positions matter, since options are looked up by index.
    std::vector<OpcionReglaBillar> opciones = {
        OpcionReglaBillar::booleana("CALL", "Call shots", "Call every shot", 1),
        OpcionReglaBillar::booleana("RACK_A", "Rack A", "", 0, 3),
        OpcionReglaBillar::booleana("RACK_B", "Rack B", "Help of B", 1, 3),
        OpcionReglaBillar::entera("POINTS", "Points", "", 75, 10, 150),
        OpcionReglaBillar::entera("WRONG", "Limits the wrong way", larga, 5, 50, 20),
        OpcionReglaBillar::booleana("HIDDEN", "Hidden", "", 1),
        OpcionReglaBillar::entera("FLOAT", "Float", "", 3, 1, 9),
    };
    opciones[2].releaseState = 2;
    opciones[5].userCustomizable = 0;
    opciones[6].dataType = TipoDataOpcionReglaBillar::FLOAT;
    ReglasPanel& r = agregar("Options", opciones);
    PanelReglas& p = crear(propias);
    p.fillGameTypes();
    ASSERT_EQ(p.getConfig().ruleSet, &r);

    // A lone yes/no option: a checkbox with the help mark and a tooltip.
    auto* llamar = dynamic_cast<CEGUI::ToggleButton*>(p.findOptionWidget(0).window);
    ASSERT_NE(llamar, nullptr);
    EXPECT_EQ(cegui07::getText(llamar), std::string("Call shots") + PanelReglas::HELP_SUFFIX);
    EXPECT_TRUE(llamar->isSelected());
    EXPECT_EQ(llamar->getID(), 0u);
    ASSERT_NE(llamar->getTooltip(), nullptr);
    EXPECT_FLOAT_EQ(llamar->getTooltip()->getHoverTime(), 0.2f);
    EXPECT_FLOAT_EQ(llamar->getTooltip()->getMaxSize().d_width.d_offset, 400.0f);
    EXPECT_EQ(std::string(llamar->getTooltipText().c_str()), "Call every shot");

    // A group: one combobox, the release state after the name, the default-on option selected.
    const PanelReglas::WidgetOpcion a = p.findOptionWidget(1);
    const PanelReglas::WidgetOpcion b = p.findOptionWidget(2);
    ASSERT_NE(a.window, nullptr);
    EXPECT_EQ(a.window, b.window);
    ASSERT_EQ(p.optionGroups.size(), 1u);
    EXPECT_EQ(p.optionGroups[0]->getID(), 3u);
    EXPECT_EQ(textos(p.optionGroups[0]), (std::vector<std::string>{"Rack A", "Rack B (ALPHA)"}));
    EXPECT_FALSE(a.itemElegido);
    EXPECT_TRUE(b.itemElegido);

    // Whole numbers: a spinner with its limits and a label beside it; help only where given.
    auto* puntos = dynamic_cast<CEGUI::Spinner*>(p.findOptionWidget(3).window);
    ASSERT_NE(puntos, nullptr);
    EXPECT_EQ(puntos->getMinimumValue(), 10);
    EXPECT_EQ(puntos->getMaximumValue(), 150);
    EXPECT_EQ(puntos->getCurrentValue(), 75);
    // Three labels for the three spinners: the points, the reversed limits and the float.
    // Checkboxes carry their own caption and the group has no label.
    ASSERT_EQ(p.optionLabels.size(), 3u);
    EXPECT_EQ(cegui07::getText(p.optionLabels[0]), "Points");
    EXPECT_TRUE(p.optionLabels[0]->getTooltipText().empty());
    EXPECT_FLOAT_EQ(p.optionLabels[0]->getPosition().d_x.d_offset, 70.0f);
    EXPECT_FLOAT_EQ(p.optionLabels[0]->getPosition().d_y.d_offset, puntos->getPosition().d_y.d_offset);
    // Limits the wrong way round and a help text of any length: laid out, wrapped, no crash.
    auto* mal = dynamic_cast<CEGUI::Spinner*>(p.findOptionWidget(4).window);
    ASSERT_NE(mal, nullptr);
    const std::string ayuda = mal->getTooltipText().c_str();
    EXPECT_NE(ayuda.find('\n'), std::string::npos);
    EXPECT_EQ(cegui07::getText(p.optionLabels[1]), std::string("Limits the wrong way") + PanelReglas::HELP_SUFFIX);
    // An option the player may not change has no row, and keeps its default by index.
    EXPECT_EQ(p.findOptionWidget(5).window, nullptr);
    // FLOAT reads its limits as whole numbers and gives the float's bits.
    auto* decimal = dynamic_cast<CEGUI::Spinner*>(p.findOptionWidget(6).window);
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(decimal->getMaximumValue(), 9);
    const MatchRulesCfg cfg = p.getConfig();
    // Seven values although option 5 has no widget. Leaving it out would move the float from index
    // 6 to 5 and mislead readers that go by index.
    ASSERT_EQ(cfg.optionValues.size(), 7u);
    float f = 0;
    // The value is the float's bit pattern kept in a 32-bit integer, so its bytes are copied. A
    // cast would convert the large integer to a number instead of giving back 3.0.
    std::memcpy(&f, &cfg.optionValues[6], sizeof f);
    EXPECT_FLOAT_EQ(f, 3.0f);
    EXPECT_EQ(cfg.optionValues[0], 1);
    EXPECT_EQ(cfg.optionValues[1], 0);
    EXPECT_EQ(cfg.optionValues[2], 1);
    EXPECT_EQ(cfg.optionValues[3], 75);
    EXPECT_EQ(cfg.optionValues[5], 1);

    // Rows stack in creation order: each row below the one before.
    float y = -1;
    for (std::size_t i = 0; i < p.optionsContainer->getChildCount(); ++i) {
        const float yi = p.optionsContainer->getChildAtIdx(i)->getPosition().d_y.d_offset;
        // Equal heights are allowed because a label and its spinner are separate children at the
        // same height; y starts at -1 so that a first row at 0 passes.
        EXPECT_GE(yi, y);
        y = yi;
    }
    // The page draws with its rows.
    p.beginShow();
    dibujar();

    // The most options a rule set can have, each with a long help: still rows for all of them.
    std::vector<OpcionReglaBillar> muchas;
    for (int i = 0; i < 15; ++i)
        muchas.push_back(OpcionReglaBillar::entera("O" + std::to_string(i), std::string(200, 'n'), larga, i, 0, 100));
    ReglasPanel& llena = agregar("Full", muchas);
    // This rule set joined the catalogue after the lists were filled, so aceptar would not find it
    // in the rules list. setConfig, which elegir uses, is expected to reach it all the same.
    elegir(p, llena);
    EXPECT_EQ(p.optionWidgets.size(), 15u);
    EXPECT_EQ(p.getConfig().optionValues.size(), 15u);
    dibujar();
}

TEST_F(PanelReglasTest, GetConfigSetConfigAndTheLastMatchRoundTrip) {
    std::vector<OpcionReglaBillar> opciones = {
        OpcionReglaBillar::booleana("CALL", "Call shots", "", 0),
        OpcionReglaBillar::booleana("RACK_A", "Rack A", "", 1, 3),
        OpcionReglaBillar::booleana("RACK_B", "Rack B", "", 0, 3),
        OpcionReglaBillar::entera("POINTS", "Points", "", 75, 10, 150),
    };
    // "Options" goes second so that fillGameTypes does not choose it by itself; finding it later
    // shows that setConfig did. The end of the test relies on "Carom" being last.
    agregar("Other", {});
    ReglasPanel& r = agregar("Options", opciones);
    agregar("Carom", {}, 2, "carom");
    PanelReglas& p = crear(propias);
    p.fillGameTypes();

    MatchRulesCfg cfg;
    cfg.ruleSet = &r;
    cfg.breakPolicy = 3;
    cfg.startBreakPolicy = 1;
    cfg.sets = 4;
    cfg.games = 7;
    cfg.timer.enabled = true;
    cfg.timer.seconds = 45;
    cfg.timer.extensions = 2;
    cfg.timer.secondsExt = 20;
    cfg.timer.saveExt = true;
    cfg.optionValues = {1, 0, 1, 120};
    p.setConfig(cfg);
    const MatchRulesCfg leida = p.getConfig();
    EXPECT_EQ(leida.ruleSet, &r);
    EXPECT_EQ(leida.breakPolicy, 3);
    EXPECT_EQ(leida.startBreakPolicy, 1);
    EXPECT_EQ(leida.sets, 4);
    EXPECT_EQ(leida.games, 7);
    EXPECT_TRUE(leida.timer.enabled);
    EXPECT_EQ(leida.timer.seconds, 45);
    EXPECT_EQ(leida.timer.extensions, 2);
    EXPECT_EQ(leida.timer.secondsExt, 20);
    EXPECT_TRUE(leida.timer.saveExt);
    // The group's single combobox has to be spread back over two values, 0 for Rack A and 1 for
    // Rack B.
    EXPECT_EQ(leida.optionValues, (std::vector<std::int32_t>{1, 0, 1, 120}));

    // Through the last-match file and back into a fresh page.
    // (the file is read only with its list of players)
    propias.jugadores.push_back(std::make_unique<Jugador>("Ann", "Surname", "Ann", 2, "es", "", false, 0, 0, false));
    LocalMatchSetup s;
    s.players[0] = propias.jugadores.back().get();
    s.rules = leida;
    const auto ruta = (dir.path() / "lastMatch.json").wstring();
    guardarUltimoPartido(s, ruta);
    LocalMatchSetup vuelta;
    leerUltimoPartido(vuelta, ruta, propias);
    // The old page goes before the new one is built, so what the new one shows cannot be left over
    // from it.
    panel.reset();
    PanelReglas& otra = crear(propias);
    otra.fillGameTypes();
    otra.setConfig(vuelta.rules);
    const MatchRulesCfg otraCfg = otra.getConfig();
    EXPECT_EQ(otraCfg.ruleSet, &r);
    EXPECT_EQ(otraCfg.breakPolicy, 3);
    EXPECT_EQ(otraCfg.startBreakPolicy, 1);
    EXPECT_EQ(otraCfg.sets, 4);
    EXPECT_EQ(otraCfg.games, 7);
    EXPECT_EQ(otraCfg.timer.seconds, 45);
    EXPECT_EQ(otraCfg.timer.secondsExt, 20);
    EXPECT_EQ(otraCfg.optionValues, leida.optionValues);

    // getConfig then setConfig leaves everything as it was; an empty record changes nothing.
    const std::size_t avisos = oyente.avisos.size();
    MatchRulesCfg vacia = otraCfg;
    // Without a rule set setConfig leaves even the settings that do not depend on one: the 1 put
    // into games is ignored, the 7 stays, and no notice goes out.
    vacia.ruleSet = nullptr;
    vacia.games = 1;
    otra.setConfig(vacia);
    EXPECT_EQ(otra.getConfig().games, 7);
    EXPECT_EQ(oyente.avisos.size(), avisos);
    otra.setConfig(otra.getConfig());
    EXPECT_EQ(otra.getConfig().optionValues, leida.optionValues);
    EXPECT_EQ(otra.getConfig().games, 7);
    // A start-break value no item carries leaves that list without a choice: 0.
    MatchRulesCfg rara = otra.getConfig();
    rara.startBreakPolicy = 9;
    otra.setConfig(rara);
    // 0 is also the value of "First", so the result alone does not tell an empty choice from that
    // one.
    EXPECT_EQ(otra.getConfig().startBreakPolicy, 0);

    // A carom rule set switches the game type; choosing it tells the listener.
    ReglasBillar& carom = *propias.reglas.back();
    elegir(otra, carom);
    // setConfig has to change the game type as well, since the rules list shows one type at a time
    // and held only pool rule sets until now.
    EXPECT_EQ(std::string(otra.gameTypeList->getSelectedItem()->getText().c_str()), "Carom");
    EXPECT_EQ(textos(otra.rulesList), std::vector<std::string>{"Carom"});
    EXPECT_EQ(oyente.avisos.back(), &carom);
}

TEST_F(PanelReglasTest, LayoutFollowsThePanelWidth) {
    PanelReglas& p = crear(propias);
    // (wider than the test's 1280-pixel display)
    p.getWindow()->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 4000), CEGUI::UDim(0, 4000)));
    for (const float W : {1280.0f, 1920.0f}) {
        SCOPED_TRACE(W);
        p.getWindow()->setSize(CEGUI::USize(CEGUI::UDim(0, W), CEGUI::UDim(0, 720)));
        p.relayout();
        // Column width c and gap g grow in a straight line with W: 200 and 60 at 600, 400 and 200
        // at 1920. The columns stand either side of the middle. For 1280: c = 303.03, g = 132.12,
        // x0 = 640 - 303.03 - 66.06 = 270.91 and x1 = 706.06.
        const float c = (W - 600) * 200 / 1320 + 200;
        const float g = (W - 600) * 140 / 1320 + 60;
        const float x0 = W / 2 - c - g / 2;
        const float x1 = x0 + c + g;
        struct Caso {
            CEGUI::Window* w;
            float x, y, ancho;
        };
        for (const Caso& k : {Caso{p.gameTypeLabel, x0, 110, c}, Caso{p.gameTypeList, x0, 130, c},
                              Caso{p.rulesLabel, x0, 190, c}, Caso{p.rulesList, x0, 210, c},
                              Caso{p.optionsContainer, x0, 259, c}, Caso{p.breakRow, x1, 110, c},
                              Caso{p.startBreakRow, x1, 190, c}, Caso{p.gamesSetsRow, x1, 260, c},
                              Caso{p.timerRow, x1, 360, W - x1}}) {
            EXPECT_NEAR(k.w->getPosition().d_x.d_offset, k.x, 0.01);
            EXPECT_NEAR(k.w->getPosition().d_y.d_offset, k.y, 0.01);
            EXPECT_NEAR(k.w->getSize().d_width.d_offset, k.ancho, 0.01);
        }
        EXPECT_NEAR(p.optionsContainer->getSize().d_height.d_offset, 720 - 259, 0.01);
        EXPECT_NEAR(p.timerRow->getSize().d_height.d_offset, 160, 0.01);
    }
    // 1920: c 400, g 200.
    EXPECT_NEAR(p.gameTypeLabel->getPosition().d_x.d_offset, 460, 0.01);
    // Plain numbers for the last pass, 460 + 400 + 200 = 1060, so an error in the formulas above
    // would show here.
    EXPECT_NEAR(p.breakRow->getPosition().d_x.d_offset, 1060, 0.01);
}

}  // namespace
