// The element pages on real CEGUI: the base's menu button label built from the enabled
// carrousels' choices, selectElement (scroll target, unknown names), the order of the hooks
// around a change; the table page's cloths, wear bar and tables after a refill for rule sets
// with and without restrictions; the ball-set page's cue balls and restrictions; the venue text.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "../rules/ReglasPrueba.h"
#include "ContenidoPartido.h"
#include "content/CargaCatalogos.h"
#include "content/Escenario.h"
#include "PantallaMenuPrueba.h"
#include "gui/CeguiAdapter.h"
#include "gui/SistemaVentanas.h"
#include "gui/OptionsLayout.h"
#include "gui/WidgetBuilder.h"
#include "physics/ColorTapete.h"
#include "screens/PantallaPartido.h"
#include "support/FramePng.h"
#include "foundation/TextUtils.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrouselItemPhoto.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "physics/Spline.h"
#include "rules/RestriccionesPartida.h"
#include "screens/PanelesPartido.h"

namespace {

using contenido::catalogos;

// A page of two main carrousels that records its hooks; its reaction to a change also records
// whether the element chosen was already remembered then.
class PaginaPrueba : public DialogoElementSelector {
public:
    PaginaPrueba(CEGUI::Window* host) : DialogoElementSelector(nullptr, host, {false, false}) {}
    void beforeSelectionChange(WdgCarrousel* c) override { registro.push_back("before " + indice(c)); }
    void onSelectionChanged(WdgCarrousel* c) override {
        DialogoElementSelector::onSelectionChanged(c);
        ElementoJuego* e = elementoActual(*c);
        registro.push_back("changed " + indice(c) + (e && c->rememberedFor(listaPacks(*e)) == e ? " remembered" : ""));
    }
    void beforeFill(std::size_t i, ReglasBillar* r) override {
        registro.push_back("beforeFill " + std::to_string(i) + (r == reglas ? " stored" : ""));
    }
    void afterFill(std::size_t i, ReglasBillar*) override { registro.push_back("afterFill " + std::to_string(i)); }
    std::string indice(WdgCarrousel* c) const { return c == carrousel(0) ? "0" : "1"; }
    std::vector<std::string> registro;
};

class DialogoElementSelectorTest : public PantallaMenuPrueba {
protected:
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        raiz = crearHojaRaiz();
        boton = std::make_unique<WdgButtonFlash>("_17_", raiz);
    }
    void TearDown() override {
        pagina.reset();
        mesa.reset();
        boton.reset();
        PantallaMenuPrueba::TearDown();
    }
    template <class T>
    void llenar(WdgCarrousel& c, ListaCatalogo<T>& lista) {
        for (auto& e : lista) {
            auto* item = new WdgCarrouselItemText(e->getNombre());
            item->data = e.get();
            c.addItem(item);
        }
    }
    // The menu button's side label as the page set it (the label shows it cut to its width).
    std::string etiqueta() { return boton->sideLabel ? boton->sideLabelText : std::string(); }

    CEGUI::Window* raiz = nullptr;
    std::unique_ptr<WdgButtonFlash> boton;
    std::unique_ptr<PaginaPrueba> pagina;
    std::unique_ptr<DialogoTableSelector> mesa;
};

TEST_F(DialogoElementSelectorTest, LabelHooksAndSelectElement) {
    pagina = std::make_unique<PaginaPrueba>(raiz);
    PaginaPrueba& p = *pagina;
    p.extra = reinterpret_cast<std::intptr_t>(boton.get());
    WdgCarrousel& mesas = *p.carrousel(0);
    WdgCarrousel& escenarios = *p.carrousel(1);
    llenar(mesas, catalogos().mesas);
    llenar(escenarios, catalogos().escenarios);
    ASSERT_GE(mesas.items.size(), 2u);

    // selectElement: the scroll target of item i is (extent + spacing) x i; listeners are not
    // told; an unknown name changes nothing.
    const std::string segunda = mesas.items[1]->data->getIdentificador();
    EXPECT_TRUE(p.selectElement(0, segunda));
    EXPECT_EQ(mesas.selected, 1);
    EXPECT_FLOAT_EQ(mesas.targetPos, mesas.step());
    EXPECT_FLOAT_EQ(mesas.step(), mesas.itemLength() + mesas.spacing);
    EXPECT_TRUE(p.registro.empty());
    EXPECT_FALSE(p.selectElement(0, "No such table"));
    EXPECT_EQ(mesas.selected, 1);
    EXPECT_FLOAT_EQ(mesas.targetPos, mesas.step());

    // A change: before, then the page's reaction, with the label already made of both choices
    // and the element already remembered.
    p.onSelectionChanged(&mesas);
    EXPECT_EQ(p.registro, (std::vector<std::string>{"before 0", "changed 0 remembered"}));
    const std::string venue = escenarios.items[0]->data->getIdentificador();
    EXPECT_EQ(etiqueta(), segunda + ", " + venue);
    // A disabled carrousel is left out; an empty one too.
    escenarios.setEnabled(false);
    p.onSelectionChanged(&escenarios);
    EXPECT_EQ(etiqueta(), segunda);
    escenarios.setEnabled(true);
    mesas.clearItems(true);
    p.onSelectionChanged(&mesas);
    EXPECT_EQ(etiqueta(), venue);
}

TEST_F(DialogoElementSelectorTest, AnEmptyTablePageGivesTheRecordDefaults) {
    mesa = std::make_unique<DialogoTableSelector>(nullptr, raiz, catalogos());
    const TableChoice t = mesa->getSelection();
    EXPECT_EQ(t.table, nullptr);
    EXPECT_EQ(t.cloth, nullptr);
    EXPECT_FLOAT_EQ(t.clothUse, 0.2f);
    EXPECT_TRUE(t.clothColour.empty());
    // No rule set and nothing to remember: a change on the empty page is harmless.
    mesa->onSelectionChanged(mesa->carrousel(0));
    EXPECT_EQ(mesa->getSelection().table, nullptr);
}

}  // namespace

namespace {

TEST_F(DialogoElementSelectorTest, TheVenueInfoHasItsNameVenueAndWrappedDescription) {
    DialogoLocationSelector p(nullptr, raiz);
    p.resize(1280, 720);
    EXPECT_FALSE(p.info->isVisible());
    // Without a venue the text stays as it was.
    p.updateVenueInfo();
    EXPECT_TRUE(cegui07::getText(p.info).empty());

    auto& venues = catalogos().escenarios;
    ASSERT_FALSE(venues.empty());
    ElementoJuego& venue = *venues.front();
    const auto* escenario = dynamic_cast<const Escenario*>(&venue);
    const std::string lugar = escenario ? escenario->getLocalizacion() : venue.properties.getString("location");
    auto* item = new WdgCarrouselItemText(venue.getNombre());
    item->data = &venue;
    p.carrousel(0)->addItem(item);
    // The shipped venue: its name line, its venue line and its description after a blank line,
    // each part only where the venue has it.
    p.onSelectionChanged(p.carrousel(0));
    std::string esperado = "[colour='FFFFFFFF']Location name:[colour='FFBBBBBB'] " + venue.getIdentificador();
    if (!lugar.empty()) esperado += "\n[colour='FFFFFFFF']Venue:[colour='FFBBBBBB'] " + lugar;
    const std::string texto = cegui07::getText(p.info);
    ASSERT_EQ(texto.substr(0, esperado.size()), esperado);
    const std::string descripcion = venue.textoTraducido();
    if (descripcion.empty()) {
        EXPECT_EQ(texto, esperado);
    } else {
        ASSERT_EQ(texto.substr(esperado.size(), 3), "\n \n");
        const std::string cuerpo = texto.substr(esperado.size() + 3);
        // Word-wrapped: the same words, lines no longer than 95 % of the page.
        std::string junto = cuerpo;
        std::replace(junto.begin(), junto.end(), '\n', ' ');
        EXPECT_EQ(junto, descripcion.substr(0, junto.size()));
        const CEGUI::Font* fuente = p.info->getFont();
        ASSERT_NE(fuente, nullptr);
        const float limite = p.getWindow()->getPixelSize().d_width * 0.95f;
        std::size_t inicio = 0;
        while (inicio < cuerpo.size()) {
            const std::size_t fin = std::min(cuerpo.find('\n', inicio), cuerpo.size());
            EXPECT_LE(fuente->getTextExtent(cuerpo.substr(inicio, fin - inicio)), limite * 1.3f);
            inicio = fin + 1;
        }
    }
}

}  // namespace

namespace {

using contenido::elemento;

// A rule set of the given packs whose restrictions the test chooses (none: unrestricted).
class ReglasRestringidas : public ReglasPrueba {
public:
    explicit ReglasRestringidas(std::vector<std::string> deLosPacks = {}) { packs = std::move(deLosPacks); }
    bool getConfigTiempo(RestriccionesPartida& r) override {
        if (!restricciones) return false;
        r = *restricciones;
        return true;
    }
    std::optional<RestriccionesPartida> restricciones;
};

// The identifiers of a carrousel's elements, in order.
std::vector<std::string> identificadores(const WdgCarrousel& c) {
    std::vector<std::string> v;
    for (const WdgCarrouselItem* i : c.items) v.push_back(i->data ? i->data->getIdentificador() : "-");
    return v;
}

// Copies of the shipped cloths in a catalogue of the test's own: the first of the pack "carom",
// the second of the pack "club", the rest of no pack; the last one rolls at 0.006 whatever its
// wear.
struct TapetesPrueba {
    TapetesPrueba() {
        for (auto& t : catalogos().tapetes) propios.tapetes.push_back(std::make_unique<Tapete>(*t));
        auto it = propios.tapetes.begin();
        (*it++)->packs = {"carom"};
        (*it)->packs = {"club"};
        propios.tapetes.back()->rollCurve = std::make_unique<Spline>(std::vector<double>{0, 0.5, 1},
                                                                     std::vector<double>{0.006, 0.006, 0.006});
    }
    std::vector<std::string> nombres() const {
        std::vector<std::string> v;
        for (auto& t : propios.tapetes) v.push_back(t->getIdentificador());
        return v;
    }
    CatalogosContenido propios;
};

TEST_F(DialogoElementSelectorTest, TheTablePageFollowsTheRuleSetAndItsRestrictions) {
    TapetesPrueba tapetes;
    ASSERT_GE(tapetes.propios.tapetes.size(), 3u);
    const std::vector<std::string> todos = tapetes.nombres();
    auto& mesasCatalogo = catalogos().mesas;
    ASSERT_GE(mesasCatalogo.size(), 2u);
    std::vector<std::string> mesasDe12, todasLasMesas;
    for (auto& m : mesasCatalogo) {
        todasLasMesas.push_back(m->getIdentificador());
        if (m->tableSize.rfind("12", 0) == 0) mesasDe12.push_back(m->getIdentificador());
    }
    ASSERT_FALSE(mesasDe12.empty());
    ASSERT_LT(mesasDe12.size(), todasLasMesas.size());

    RestriccionesPartida soloPrimerTapete;
    soloPrimerTapete.tapetesPermitidos() = {todos[2]};
    RestriccionesPartida mesasDe12Pies;
    mesasDe12Pies.limiteInferior = mesasDe12Pies.limiteSuperior = 12;
    mesasDe12Pies.desgasteFijo() = 0.25f;
    RestriccionesPartida unaMesa;
    unaMesa.mesasPermitidas() = {todasLasMesas[1]};
    RestriccionesPartida ningunTapete;
    ningunTapete.tapetesPermitidos() = {"No such cloth"};
    struct Caso {
        const char* nombre;
        bool conReglas;
        std::vector<std::string> packs;
        const RestriccionesPartida* restricciones;
        std::vector<std::string> tapetes;
        std::vector<std::string> mesas;
        bool usoLibre;
    };
    std::vector<std::string> sinClub = todos;
    sinClub.erase(sinClub.begin() + 1);
    std::vector<std::string> sinPacks(todos.begin() + 2, todos.end());
    const std::vector<Caso> casos = {
        {"no rule set", false, {}, nullptr, todos, todasLasMesas, true},
        {"carom: its pack and the cloths of no pack", true, {"carom"}, nullptr, sinClub, todasLasMesas, true},
        {"club, no game type: every cloth", true, {"club"}, nullptr, todos, todasLasMesas, true},
        {"pool: the cloths of no pack", true, {"pool"}, nullptr, sinPacks, todasLasMesas, true},
        {"allowed cloths", true, {}, &soloPrimerTapete, {todos[2]}, todasLasMesas, true},
        {"12 to 12 feet, fixed wear", true, {}, &mesasDe12Pies, todos, mesasDe12, false},
        {"allowed tables", true, {}, &unaMesa, todos, {todasLasMesas[1]}, true},
        {"no cloth allowed", true, {}, &ningunTapete, {}, todasLasMesas, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        DialogoTableSelector p(nullptr, raiz, tapetes.propios);
        p.extra = reinterpret_cast<std::intptr_t>(boton.get());
        llenar(*p.carrousel(0), mesasCatalogo);
        ReglasRestringidas reglas(caso.packs);
        if (caso.restricciones) reglas.restricciones = *caso.restricciones;
        p.reglas = caso.conReglas ? &reglas : nullptr;
        p.afterFill(0, p.reglas);
        EXPECT_EQ(identificadores(*p.telas), caso.tapetes);
        EXPECT_EQ(identificadores(*p.carrousel(0)), caso.mesas);
        EXPECT_EQ(p.uso->enabled, caso.usoLibre);
        const TableChoice eleccion = p.getSelection();
        if (!caso.usoLibre) {
            EXPECT_FLOAT_EQ(eleccion.clothUse, 0.25f);
        }
        ASSERT_NE(eleccion.table, nullptr);
        EXPECT_EQ(eleccion.table->getIdentificador(), caso.mesas.front());
        // The label: table, ", " cloth, a space and the colour's name (the parts there are).
        std::string esperada = caso.mesas.front();
        if (eleccion.cloth) esperada += ", " + eleccion.cloth->getIdentificador();
        if (!eleccion.clothColour.empty()) esperada += " " + eleccion.clothColour;
        EXPECT_EQ(etiqueta(), esperada);
        if (eleccion.cloth) {
            EXPECT_EQ(p.nombresColores.size(), eleccion.cloth->colours.size());
        }
    }
}

TEST_F(DialogoElementSelectorTest, ClothsAreNamedWithHowFastTheyPlayAndKeptOverARefill) {
    TapetesPrueba tapetes;
    const Tapete& lento = *tapetes.propios.tapetes.back();
    ReglasRestringidas carambola({"carom"});
    ReglasRestringidas pool({"pool"});
    EXPECT_EQ(DialogoTableSelector::velocidadTapete(lento, &carambola), "medium");
    EXPECT_EQ(DialogoTableSelector::velocidadTapete(lento, &pool), "very fast");
    EXPECT_EQ(DialogoTableSelector::velocidadTapete(lento, nullptr), "very fast");
    Tapete prueba(lento);
    for (const auto& [valor, carom, otros] : std::vector<std::tuple<double, const char*, const char*>>{
             {0.0035, "very fast", "very fast"}, {0.005, "fast", "very fast"}, {0.008, "slow", "very fast"},
             {0.0087, "very slow", "fast"}, {0.0109, "very slow", "medium"}, {0.012, "very slow", "slow"},
             {0.02, "very slow", "very slow"}}) {
        SCOPED_TRACE(valor);
        prueba.rollCurve = std::make_unique<Spline>(std::vector<double>{0, 0.5, 1}, std::vector<double>{valor, valor, valor});
        EXPECT_EQ(DialogoTableSelector::velocidadTapete(prueba, &carambola), carom);
        EXPECT_EQ(DialogoTableSelector::velocidadTapete(prueba, &pool), otros);
    }

    // The item's text; the cloth chosen before a refill is chosen after it.
    DialogoTableSelector p(nullptr, raiz, tapetes.propios);
    llenar(*p.carrousel(0), catalogos().mesas);
    p.reglas = &carambola;
    p.afterFill(0, p.reglas);
    WdgCarrousel& telas = *p.telas;
    ASSERT_EQ(telas.items.back()->data, &lento);
    EXPECT_EQ(telas.items.back()->getText(), lento.getIdentificador() + " (medium)");
    telas.selectIndex(static_cast<int>(telas.items.size()) - 1, false);
    p.onSelectionChanged(&telas);
    p.afterFill(0, p.reglas);
    EXPECT_EQ(p.getSelection().cloth, &lento);
}

// Flags of a shipped ball set changed for one test and put back.
struct FlagsJuego {
    FlagsJuego(RackBolas& j, bool acepta, bool comparte)
        : juego(j), aceptaAntes(j.acceptCueBall), comparteAntes(j.shareCueBall) {
        j.acceptCueBall = acepta;
        j.shareCueBall = comparte;
    }
    ~FlagsJuego() {
        juego.acceptCueBall = aceptaAntes;
        juego.shareCueBall = comparteAntes;
    }
    RackBolas& juego;
    bool aceptaAntes, comparteAntes;
};

TEST_F(DialogoElementSelectorTest, TheBallSetPageOffersCueBallsAsTheSetAllows) {
    auto& juegos = catalogos().juegosBolas;
    ASSERT_GE(juegos.size(), 2u);
    RackBolas& cerrado = *juegos.front();
    RackBolas& abierto = **std::next(juegos.begin());
    FlagsJuego f1(cerrado, false, false);
    FlagsJuego f2(abierto, true, false);

    DialogoBallsetSelector p(nullptr, raiz);
    p.extra = reinterpret_cast<std::intptr_t>(boton.get());
    WdgCarrousel& sets = *p.carrousel(0);
    WdgCarrousel& blancas = *p.carrousel(1);
    llenar(sets, juegos);
    llenar(blancas, catalogos().juegosBolaBlanca);
    const std::size_t blancasCatalogo = blancas.items.size();

    // A set that takes no other cue ball hides the cue balls; the label names the set alone.
    sets.selectIndex(0, false);
    p.onSelectionChanged(&sets);
    EXPECT_FALSE(blancas.visible);
    EXPECT_FALSE(blancas.enabled);
    EXPECT_EQ(etiqueta(), cerrado.getIdentificador());

    // One that takes others but does not offer its own adds its own cue ball and chooses it.
    sets.selectIndex(1, false);
    p.onSelectionChanged(&sets);
    EXPECT_TRUE(blancas.visible);
    EXPECT_TRUE(blancas.enabled);
    ASSERT_EQ(blancas.items.size(), blancasCatalogo + 1);
    EXPECT_EQ(blancas.items[static_cast<std::size_t>(blancas.selected)]->data, &abierto.ownCueBall);
    EXPECT_EQ(etiqueta(), abierto.getIdentificador() + ", " + abierto.ownCueBall.getIdentificador());

    // Another set takes it away again; coming back adds the same item once more.
    const WdgCarrouselItem* propio = blancas.items.back();
    sets.selectIndex(0, false);
    p.onSelectionChanged(&sets);
    EXPECT_EQ(blancas.items.size(), blancasCatalogo);
    EXPECT_EQ(p.blancaAgregada, nullptr);
    sets.selectIndex(1, false);
    p.onSelectionChanged(&sets);
    ASSERT_EQ(blancas.items.size(), blancasCatalogo + 1);
    EXPECT_EQ(blancas.items.back(), propio);
}

TEST_F(DialogoElementSelectorTest, TheBallSetRestrictionsFilterTheCarrouselsAndLockTheDirtiness) {
    auto& juegos = catalogos().juegosBolas;
    auto& blancasCatalogo = catalogos().juegosBolaBlanca;
    ASSERT_GE(juegos.size(), 2u);
    ASSERT_GE(blancasCatalogo.size(), 2u);
    const std::string segundoJuego = (*std::next(juegos.begin()))->getIdentificador();
    const std::string primeraBlanca = blancasCatalogo.front()->getIdentificador();
    RestriccionesPartida listas;
    listas.juegosBolasPermitidos() = {segundoJuego};
    listas.bolasBlancasPermitidas() = {primeraBlanca};
    listas.suciedadFija() = 0.3f;
    RestriccionesPartida vacias;
    struct Caso {
        const char* nombre;
        const RestriccionesPartida* restricciones;
        std::size_t juegos, blancas;
        bool suciedadLibre;
    };
    for (const Caso& caso : std::vector<Caso>{{"no restrictions", nullptr, juegos.size(), blancasCatalogo.size(), true},
                                              {"empty lists", &vacias, juegos.size(), blancasCatalogo.size(), true},
                                              {"lists and dirtiness", &listas, 1, 1, false}}) {
        SCOPED_TRACE(caso.nombre);
        DialogoBallsetSelector p(nullptr, raiz);
        ReglasRestringidas reglas;
        if (caso.restricciones) reglas.restricciones = *caso.restricciones;
        p.reglas = &reglas;
        llenar(*p.carrousel(0), juegos);
        llenar(*p.carrousel(1), blancasCatalogo);
        p.afterFill(1, &reglas);
        // (the shipped sets offer their own cue ball: nothing is added)
        EXPECT_EQ(p.carrousel(0)->items.size(), caso.juegos);
        EXPECT_EQ(p.carrousel(1)->items.size(), caso.blancas);
        EXPECT_EQ(p.suciedad->enabled, caso.suciedadLibre);
        if (!caso.suciedadLibre) {
            EXPECT_EQ(identificadores(*p.carrousel(0)), std::vector<std::string>{segundoJuego});
            EXPECT_EQ(identificadores(*p.carrousel(1)), std::vector<std::string>{primeraBlanca});
            EXPECT_EQ(p.suciedad->selected, 30);
        }
    }
}

}  // namespace

namespace {

TEST_F(DialogoElementSelectorTest, BrandLogosAreLookedUpInOrderWithThePlaceholderLast) {
    const std::string sinMarca = "..\\Data\\common\\textures\\gui\\placeholders\\no_manufacturer_preview.png";
    EXPECT_EQ(DialogoElementSelector::logosMarca("halvorsen"),
              (std::vector<std::string>{"..\\data\\brands\\halvorsen\\halvorsen.pngx",
                                        "..\\data\\brands\\_dev\\halvorsen\\halvorsen.pngx", sinMarca}));
    // A name that is not a single path element never reaches a path.
    for (const std::string nombre : {"", "..", "../x", "a/b", "a\\b", "x..y"}) {
        SCOPED_TRACE(nombre);
        EXPECT_EQ(DialogoElementSelector::logosMarca(nombre), std::vector<std::string>{sinMarca});
    }
}

TEST_F(DialogoElementSelectorTest, TheBrandRowNarrowsTheTablesByMaker) {
    mesa = std::make_unique<DialogoTableSelector>(nullptr, raiz, catalogos());
    DialogoTableSelector& p = *mesa;
    int bombeos = 0;
    p.bombaMensajes = [&] { ++bombeos; };
    WdgCarrousel& mesas = *p.carrousel(0);
    p.rellenarPrimero = [&] {
        mesas.clearItems(true);
        llenar(mesas, catalogos().mesas);
    };
    p.rellenarPrimero();
    p.afterFill(0, nullptr);

    // The all-makers logo, then one logo per maker in sorted lower-case order (no maker ships a
    // logo: each is the placeholder), the window's messages handled before each.
    std::vector<std::string> fabricantes;
    for (auto& m : catalogos().mesas) fabricantes.push_back(toLower(m->getFabricante()));
    std::sort(fabricantes.begin(), fabricantes.end());
    fabricantes.erase(std::unique(fabricantes.begin(), fabricantes.end()), fabricantes.end());
    ASSERT_GE(fabricantes.size(), 2u);
    std::vector<std::string> claves{""};
    claves.insert(claves.end(), fabricantes.begin(), fabricantes.end());
    WdgCarrousel& marcas = *p.marcas;
    std::vector<std::string> vistas;
    for (const WdgCarrouselItem* i : marcas.items) vistas.push_back(i->name);
    EXPECT_EQ(vistas, claves);
    EXPECT_EQ(bombeos, static_cast<int>(claves.size()));
    ASSERT_NE(dynamic_cast<WdgCarrouselItemPhoto*>(marcas.items[1]), nullptr);
    EXPECT_FLOAT_EQ(marcas.items[1]->size[0], 192.0f);

    // The same tables again: the row and its choice stay, nothing loads, and the chosen maker
    // narrows the refilled tables again.
    const std::vector<WdgCarrouselItem*> antes = marcas.items;
    marcas.selectIndex(1, false);
    p.rellenarPrimero();
    p.afterFill(0, nullptr);
    EXPECT_EQ(marcas.items, antes);
    EXPECT_EQ(marcas.selected, 1);
    EXPECT_EQ(bombeos, static_cast<int>(claves.size()));
    ASSERT_FALSE(mesas.items.empty());
    for (const WdgCarrouselItem* i : mesas.items) EXPECT_EQ(toLower(i->data->getFabricante()), fabricantes[0]);

    // A maker keeps its tables alone (compared in lower case); all makers give every table back.
    p.onSelectionChanged(&marcas);
    ASSERT_FALSE(mesas.items.empty());
    for (const WdgCarrouselItem* i : mesas.items) EXPECT_EQ(toLower(i->data->getFabricante()), fabricantes[0]);
    EXPECT_LT(mesas.items.size(), catalogos().mesas.size());
    EXPECT_EQ(marcas.items, antes);
    marcas.selectIndex(0, false);
    p.onSelectionChanged(&marcas);
    EXPECT_EQ(mesas.items.size(), catalogos().mesas.size());

    // No tables: no logos. The tables back: the logos shown before come back without loading.
    mesas.clearItems(true);
    p.afterFill(0, nullptr);
    EXPECT_TRUE(marcas.items.empty());
    p.rellenarPrimero();
    p.afterFill(0, nullptr);
    EXPECT_EQ(marcas.items, antes);
    EXPECT_EQ(bombeos, static_cast<int>(claves.size()));
}

}  // namespace

namespace {

// The tables of the catalogue a rule set of `pack` is offered (its game types hold it).
std::vector<Mesa*> mesasDe(const std::string& pack) {
    std::vector<Mesa*> v;
    for (auto& m : catalogos().mesas)
        if (std::find(m->gameTypes.begin(), m->gameTypes.end(), pack) != m->gameTypes.end()) v.push_back(m.get());
    return v;
}

// `c` refilled as the set-up screen does: the elements, index 0, the one remembered for the
// rule set's pack list, the change reported.
template <class T>
void rellenarComoPantalla(DialogoElementSelector& p, WdgCarrousel& c, const std::vector<T*>& elementos) {
    c.clearItems(true);
    for (T* e : elementos) {
        auto* item = new WdgCarrouselItemText(e->getNombre());
        item->data = e;
        c.addItem(item);
    }
    c.selectIndex(0, false);
    if (p.reglas) c.selectByKey(listaPacks(*p.reglas));
    p.onSelectionChanged(&c);
}

TEST_F(DialogoElementSelectorTest, RefillRunsItsHooksInOrderAndEveryChangeIsRememberedUnderItsPackList) {
    // The pack list: "packs" when an element names any, else its game types.
    ElementoJuego e;
    e.gameTypes = {"pool"};
    EXPECT_EQ(listaPacks(e), std::vector<std::string>{"pool"});
    e.packs = {"club", "pool"};
    EXPECT_EQ(listaPacks(e), (std::vector<std::string>{"club", "pool"}));

    pagina = std::make_unique<PaginaPrueba>(raiz);
    PaginaPrueba& p = *pagina;
    WdgCarrousel& c = *p.carrousel(0);
    ReglasRestringidas pool({"pool"});
    const std::vector<Mesa*> mesasPool = mesasDe("pool");
    ASSERT_GE(mesasPool.size(), 2u);
    // The rule set is stored before beforeFill; the refill reports its change in between.
    p.rellenar(0, &pool, [&] { rellenarComoPantalla(p, c, mesasPool); });
    EXPECT_EQ(p.registro,
              (std::vector<std::string>{"beforeFill 0 stored", "before 0", "changed 0 remembered", "afterFill 0"}));
    EXPECT_EQ(p.reglas, &pool);

    // Every change is remembered, also without a rule set.
    p.reglas = nullptr;
    c.selectIndex(1, false);
    p.onSelectionChanged(&c);
    EXPECT_EQ(c.rememberedFor({"pool"}), mesasPool[1]);
    // The next refill for the rule set chooses it again.
    p.rellenar(0, &pool, [&] { rellenarComoPantalla(p, c, mesasPool); });
    EXPECT_EQ(p.elementoElegido(0), mesasPool[1]);
    // An empty refill: no element, nothing remembered, nothing broken.
    p.rellenar(0, &pool, [&] { rellenarComoPantalla(p, c, std::vector<Mesa*>{}); });
    EXPECT_EQ(p.elementoElegido(0), nullptr);
    EXPECT_EQ(c.rememberedFor({"pool"}), mesasPool[1]);
}

TEST_F(DialogoElementSelectorTest, TheTablePageChoosesTheRememberedTableAndColourPerRuleSet) {
    mesa = std::make_unique<DialogoTableSelector>(nullptr, raiz, catalogos());
    DialogoTableSelector& p = *mesa;
    WdgCarrousel& mesas = *p.carrousel(0);
    ReglasRestringidas pool({"pool"});
    ReglasRestringidas snooker({"snooker"});
    const std::vector<Mesa*> mesasPool = mesasDe("pool");
    const std::vector<Mesa*> mesasSnooker = mesasDe("snooker");
    ASSERT_GE(mesasPool.size(), 2u);
    ASSERT_FALSE(mesasSnooker.empty());
    const auto refill = [&](ReglasRestringidas& r, const std::vector<Mesa*>& lista) {
        p.rellenar(0, &r, [&] { rellenarComoPantalla(p, mesas, lista); });
    };

    // Pool: the second pool table, a cloth of several colours and its second colour.
    refill(pool, mesasPool);
    mesas.selectIndex(1, false);
    p.onSelectionChanged(&mesas);
    WdgCarrousel& telas = *p.telas;
    int varios = -1;
    for (std::size_t i = 0; varios < 0 && i < telas.items.size(); ++i)
        if (static_cast<const Tapete*>(telas.items[i]->data)->colours.size() >= 3) varios = static_cast<int>(i);
    ASSERT_GE(varios, 0);
    telas.selectIndex(varios, false);
    p.onSelectionChanged(&telas);
    p.colores->selectIndex(1, false);
    p.onSelectionChanged(p.colores.get());
    const TableChoice enPool = p.getSelection();
    EXPECT_EQ(enPool.table, mesasPool[1]);
    EXPECT_EQ(enPool.clothColour, p.nombresColores[1]);

    // Snooker: its own table and another colour; the pool swatches are gone with their copies.
    refill(snooker, mesasSnooker);
    EXPECT_EQ(p.getSelection().table, mesasSnooker[0]);
    EXPECT_EQ(p.getSelection().cloth, enPool.cloth);
    p.colores->selectIndex(2, false);
    p.onSelectionChanged(p.colores.get());

    // Back to pool: the pool table and the pool colour again; then snooker's again.
    refill(pool, mesasPool);
    EXPECT_EQ(p.getSelection().table, mesasPool[1]);
    EXPECT_EQ(p.getSelection().clothColour, enPool.clothColour);
    refill(snooker, mesasSnooker);
    EXPECT_EQ(p.getSelection().clothColour, p.nombresColores[2]);
}

TEST_F(DialogoElementSelectorTest, SwatchesAreTintedSixfoldAndTheTablePhotoTakesTheColour) {
    mesa = std::make_unique<DialogoTableSelector>(nullptr, raiz, catalogos());
    DialogoTableSelector& p = *mesa;
    p.extra = reinterpret_cast<std::intptr_t>(boton.get());
    ReglasRestringidas pool({"pool"});
    WdgCarrousel& mesas = *p.carrousel(0);
    for (Mesa* m : mesasDe("pool")) mesas.addItem(new WdgCarrouselItemTablePhoto(rutaPreview(*m), m));
    p.reglas = &pool;
    p.afterFill(0, &pool);

    const auto* tapete = static_cast<const Tapete*>(p.elementoActual(*p.telas));
    ASSERT_NE(tapete, nullptr);
    WdgCarrousel& colores = *p.colores;
    ASSERT_EQ(colores.items.size(), tapete->colours.size());
    const float h = mesas.size[1];
    ASSERT_GT(h, 0.0f);
    for (std::size_t i = 0; i < colores.items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* muestra = dynamic_cast<const WdgCarrouselItemClothColor*>(colores.items[i]);
        ASSERT_NE(muestra, nullptr);
        const ColorTapete& original = tapete->colours[i];
        for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(muestra->swatchColour[k], original.components[k] * 6.0f);
        // Its own copy of the colour, under the rule set's pack list; a square h / 7.
        const auto* copia = dynamic_cast<const ColorTapete*>(muestra->data);
        ASSERT_NE(copia, nullptr);
        EXPECT_NE(copia, &original);
        EXPECT_TRUE(muestra->ownsData);
        EXPECT_EQ(copia->getIdentificador(), original.getIdentificador());
        EXPECT_EQ(copia->packs, std::vector<std::string>{"pool"});
        EXPECT_NEAR(muestra->size[0], h / 7, 1e-3);
        EXPECT_NEAR(muestra->size[1], h / 7, 1e-3);
        // The swatch window: 3 + 3 neighbours and the middle one make the photo's height.
        EXPECT_NEAR(colores.size[1], h, 1e-2);
    }

    // A colour chosen: the photo shown is tinted with its components; the label names it.
    colores.selectIndex(1, false);
    p.onSelectionChanged(&colores);
    const ColorTapete& elegido = tapete->colours[1];
    const auto* foto = dynamic_cast<const WdgCarrouselItemTablePhoto*>(mesas.items[static_cast<std::size_t>(mesas.selected)]);
    ASSERT_NE(foto, nullptr);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(static_cast<float>(foto->material.diffuse[k]), elegido.components[k]);
    EXPECT_EQ(etiqueta(), p.elementoElegido(0)->getIdentificador() + ", " + tapete->getIdentificador() + " " + elegido.getNombre());
}

// The top left of `c`'s window in its parent, pixels.
std::pair<float, float> esquina(const WdgCarrousel& c) {
    const CEGUI::UVector2 p = c.window->getPosition();
    return {p.d_x.d_offset, p.d_y.d_offset};
}

// The size of the picture of `ruta`, as a photo item takes it.
std::array<float, 3> tamanoFoto(const std::string& ruta) { return WdgCarrouselItemPhoto(ruta).size; }

// The pages in a window of the parameter's size, with the menus' metrics for it.
class PaginasTamanoTest : public PantallaMenuPrueba, public ::testing::WithParamInterface<std::array<int, 2>> {
protected:
    std::array<int, 2> windowSize() const override { return GetParam(); }
    void SetUp() override {
        PantallaMenuPrueba::SetUp();
        updateMenuMetrics(static_cast<float>(GetParam()[0]), static_cast<float>(GetParam()[1]));
    }
};

TEST_P(PaginasTamanoTest, ThePagesAreLaidOutFromTheHostSize) {
    // CEGUI aligns windows to whole pixels: the page is its area rounded, and the places
    // computed from it are within a pixel of the formulas' exact values.
    constexpr float UN_PIXEL = 1.0f;
    {
        CEGUI::Window* host = crearHojaRaiz();
        const float W = static_cast<float>(GetParam()[0]), H = static_cast<float>(GetParam()[1]);
        const float mx = menuColumnWidth, my = menuHeaderHeight;
        const float b = std::clamp((H - 600) * 100 / 480 + 100, 100.0f, 200.0f);
        const float pm = (W - mx) * 0.02f;
        const float altoPagina = H - my;

        // The table page: s = (W - 800) x 40 / 1120 + 40, c = 100 + (W - 1920) x 40 / 896.
        {
            DialogoTableSelector p(nullptr, host, catalogos());
            WdgCarrousel& mesas = *p.carrousel(0);
            const std::array<float, 3> foto = tamanoFoto(rutaPreview(*catalogos().mesas.front()));
            for (auto& m : catalogos().mesas) mesas.addItem(new WdgCarrouselItemTablePhoto(rutaPreview(*m), m.get()));
            p.afterFill(0, nullptr);
            const float r = foto[0] / foto[1];
            const float s = (W - 800) * 40 / 1120 + 40;
            const float c = 100 + (W - 1920) * 40 / 896;
            const float w = std::min(r * (H - my - b - 90), W - mx - (pm + 20) - pm - c - s);
            const float h = w / r;
            EXPECT_NEAR(mesas.size[0], w + 100, UN_PIXEL);
            EXPECT_NEAR(mesas.size[1], h, UN_PIXEL);
            for (const WdgCarrouselItem* i : mesas.items) EXPECT_NEAR(i->size[0], w, UN_PIXEL);
            // The photo spans p + 20 to p + 20 + w, 90 below the page's top.
            EXPECT_NEAR(esquina(mesas).first + 50, pm + 20, UN_PIXEL);
            EXPECT_NEAR(esquina(mesas).second, 90, UN_PIXEL);
            // The swatches: c right of the photo, their top 2 below the photo's.
            const WdgCarrousel& colores = *p.colores;
            ASSERT_FALSE(colores.items.empty());
            EXPECT_NEAR(colores.items[0]->size[0], h / 7, UN_PIXEL);
            EXPECT_NEAR(esquina(colores).first + colores.size[0] / 2, pm + 20 + w + c, UN_PIXEL);
            EXPECT_NEAR(esquina(colores).second, 92, UN_PIXEL);
            // The brand row centred 70 below the top; the options box at (30, height - 90).
            EXPECT_NEAR(esquina(*p.marcas).first + p.marcas->size[0] / 2, (W - mx) / 2, UN_PIXEL);
            EXPECT_NEAR(esquina(*p.marcas).second, 70, UN_PIXEL);
            const CEGUI::UVector2 o = p.opciones->container->getPosition();
            EXPECT_NEAR(o.d_x.d_offset, 30, UN_PIXEL);
            EXPECT_NEAR(o.d_y.d_offset, altoPagina - 90, UN_PIXEL);
            EXPECT_NEAR(p.opciones->container->getPixelSize().d_width, 700, UN_PIXEL);
        }
        // The ball-set page: s = (W - 1280) x 20 / 640 + 100, c = 100; cue balls h / 5.
        {
            DialogoBallsetSelector p(nullptr, host);
            WdgCarrousel& juegos = *p.carrousel(0);
            WdgCarrousel& blancas = *p.carrousel(1);
            const std::array<float, 3> foto = tamanoFoto(rutaPreview(*catalogos().juegosBolas.front()));
            for (auto& j : catalogos().juegosBolas) {
                auto* item = new WdgCarrouselItemPhoto(rutaPreview(*j));
                item->data = j.get();
                juegos.addItem(item);
            }
            for (auto& j : catalogos().juegosBolaBlanca) {
                auto* item = new WdgCarrouselItemPhoto(rutaPreview(*j));
                item->data = j.get();
                blancas.addItem(item);
            }
            p.afterFill(0, nullptr);
            const float r = foto[0] / foto[1];
            const float s = (W - 1280) * 20 / 640 + 100;
            const float w = std::min(r * (H - my - b - 90), W - mx - (pm + 20) - pm - 100 - s);
            const float h = w / r;
            EXPECT_NEAR(juegos.size[0], w + 100, UN_PIXEL);
            EXPECT_NEAR(juegos.items[0]->size[1], h, UN_PIXEL);
            EXPECT_NEAR(esquina(juegos).first + 50, pm + 20, UN_PIXEL);
            EXPECT_NEAR(esquina(juegos).second, 90, UN_PIXEL);
            for (const WdgCarrouselItem* i : blancas.items) {
                EXPECT_NEAR(i->size[0], h / 5, UN_PIXEL);
                EXPECT_NEAR(i->size[1], h / 5, UN_PIXEL);
            }
            EXPECT_NEAR(esquina(blancas).first + blancas.size[0] / 2, pm + 20 + w + 100, UN_PIXEL);
            EXPECT_NEAR(esquina(blancas).second, 92, UN_PIXEL);
            EXPECT_NEAR(p.opciones->container->getPosition().d_y.d_offset, altoPagina - 90, UN_PIXEL);
        }
        // The venue page: a = H - my - 255, w = min(a r, 0.6 page width - 100), neighbours overlap.
        {
            DialogoLocationSelector p(nullptr, host);
            WdgCarrousel& venues = *p.carrousel(0);
            const std::array<float, 3> foto = tamanoFoto(rutaPreview(*catalogos().escenarios.front()));
            for (auto& e : catalogos().escenarios) {
                auto* item = new WdgCarrouselItemPhoto(rutaPreview(*e));
                item->data = e.get();
                venues.addItem(item);
            }
            p.afterFill(0, nullptr);
            const float r = foto[0] / foto[1];
            const float a = H - my - 170 - 85;
            const float w = std::min(a * r, (W - mx) * 0.6f - 100);
            const float h = std::min(w / r, a);
            EXPECT_NEAR(venues.size[0], w + 100, UN_PIXEL);
            EXPECT_NEAR(venues.items[0]->size[0], w, UN_PIXEL);
            EXPECT_NEAR(venues.items[0]->size[1], h, UN_PIXEL);
            EXPECT_NEAR(venues.spacing, -(w + 100) * 0.3f, UN_PIXEL);
            EXPECT_NEAR(esquina(venues).first + venues.size[0] / 2, (W - mx) / 2, UN_PIXEL);
            EXPECT_NEAR(esquina(venues).second, 85, UN_PIXEL);
            const CEGUI::UVector2 i = p.info->getPosition();
            EXPECT_NEAR(i.d_x.d_scale * (W - mx) + i.d_x.d_offset, (W - mx) * 0.05f, UN_PIXEL);
            EXPECT_NEAR(i.d_y.d_scale * altoPagina + i.d_y.d_offset, altoPagina - 150, UN_PIXEL);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tamanos, PaginasTamanoTest, ::testing::Values(std::array<int, 2>{1280, 720},
                                                                       std::array<int, 2>{1920, 1080}));

TEST_F(DialogoElementSelectorTest, EmptyCataloguesAndExcludingRestrictionsLeaveEmptyPages) {
    CatalogosContenido vacios;
    mesa = std::make_unique<DialogoTableSelector>(nullptr, raiz, vacios);
    DialogoTableSelector& p = *mesa;
    p.extra = reinterpret_cast<std::intptr_t>(boton.get());
    ReglasRestringidas nada({"pool"});
    RestriccionesPartida r;
    r.mesasPermitidas() = {"No such table"};
    r.tapetesPermitidos() = {"No such cloth"};
    r.juegosBolasPermitidos() = {"No such set"};
    r.bolasBlancasPermitidas() = {"No such cue ball"};
    nada.restricciones = r;
    llenar(*p.carrousel(0), catalogos().mesas);
    p.rellenar(0, &nada, {});
    EXPECT_TRUE(p.carrousel(0)->items.empty());
    EXPECT_TRUE(p.telas->items.empty());
    EXPECT_TRUE(p.colores->items.empty());
    EXPECT_TRUE(p.marcas->items.empty());
    const TableChoice t = p.getSelection();
    EXPECT_EQ(t.table, nullptr);
    EXPECT_FLOAT_EQ(t.clothUse, 0.2f);
    p.resize(1280, 720);
    dibujarPanel(p);

    DialogoBallsetSelector b(nullptr, raiz);
    llenar(*b.carrousel(0), catalogos().juegosBolas);
    llenar(*b.carrousel(1), catalogos().juegosBolaBlanca);
    b.rellenar(0, &nada, {});
    EXPECT_TRUE(b.carrousel(0)->items.empty());
    EXPECT_TRUE(b.carrousel(1)->items.empty());
    EXPECT_TRUE(b.marcas->items.empty());
    b.resize(1280, 720);
    dibujarPanel(b);

    DialogoLocationSelector l(nullptr, raiz);
    l.rellenar(0, &nada, {});
    l.resize(1280, 720);
    EXPECT_TRUE(cegui07::getText(l.info).empty());
}

TEST_F(DialogoElementSelectorTest, LongNamesAreCutInTheClothItems) {
    CatalogosContenido propios;
    auto largo = std::make_unique<Tapete>(*catalogos().tapetes.front());
    largo->name = std::string(300, 'x') + "\xC3\xA9\xC3\xA9";
    propios.tapetes.push_back(std::move(largo));
    DialogoTableSelector p(nullptr, raiz, propios);
    llenar(*p.carrousel(0), catalogos().mesas);
    p.afterFill(0, nullptr);
    ASSERT_EQ(p.telas->items.size(), 1u);
    const std::string texto = p.telas->items[0]->getText();
    EXPECT_LT(texto.size(), 80u);
    EXPECT_NE(texto.find("..."), std::string::npos);
    // The whole name stays the item's key.
    EXPECT_EQ(p.telas->items[0]->name, propios.tapetes.front()->getIdentificador());
}

// Writes the frame as a PNG named `nombre` into CUEVORA_SCREENSHOT_DIR when set, else into `tmp`;
// returns the picture's bytes.
std::string guardarCaptura(const cuevora::test::GlTestContext& gl, int ancho, int alto, const std::string& nombre,
                           const cuevora::test::TempDir& tmp) {
    const std::string png = cuevora::test::encodePicture(ancho, alto, [&](int x, int y) {
        const auto c = gl.pixel(x, alto - 1 - y);
        return cuevora::test::PixelRgba{c[0], c[1], c[2], 255};
    });
    const char* carpeta = std::getenv("CUEVORA_SCREENSHOT_DIR");
    if (carpeta && *carpeta) {
        std::ofstream(std::filesystem::path(carpeta) / nombre, std::ios::binary) << png;
    } else {
        tmp.write(nombre, png);
    }
    return png;
}

TEST_F(DialogoElementSelectorTest, ThePagesAreDrawnAt1280x720) {
    cuevora::test::TempDir capturas;
    ReglasRestringidas pool({"pool"});
    const float pm = (1280 - menuColumnWidth) * 0.02f;
    {
        DialogoTableSelector p(nullptr, raiz, catalogos());
        for (Mesa* m : mesasDe("pool")) p.carrousel(0)->addItem(new WdgCarrouselItemTablePhoto(rutaPreview(*m), m));
        p.rellenar(0, &pool, {});
        p.colores->selectIndex(1, false);
        p.onSelectionChanged(p.colores.get());
        p.getWindow()->show();
        dibujarPanel(p);
        dibujarPanel(p);
        EXPECT_GT(guardarCaptura(*gl, 1280, 720, "table_page.png", capturas).size(), 1000u);
        // The photo from p + 20 across, 90 below the page's top; the swatches right of it.
        const WdgCarrousel& mesas = *p.carrousel(0);
        const int x = static_cast<int>(menuColumnWidth + pm + 20);
        const int y = static_cast<int>(menuHeaderHeight + 90);
        const int w = static_cast<int>(mesas.items[0]->size[0]);
        const int h = static_cast<int>(mesas.size[1]);
        const PixelesPanel foto = contarSobreGris(x + 4, y + 4, w - 8, h - 8);
        EXPECT_GT(foto.distintos, (w / 2) * (h / 2) / 2);
        EXPECT_EQ(foto.fuera, 0);
        const WdgCarrousel& colores = *p.colores;
        const int xc = static_cast<int>(menuColumnWidth + esquina(colores).first);
        const PixelesPanel muestras = contarSobreGris(xc + 2, y + 4, static_cast<int>(colores.size[0]) - 4, h - 8);
        EXPECT_GT(muestras.distintos, 0);
    }
    {
        DialogoBallsetSelector p(nullptr, raiz);
        for (auto& j : catalogos().juegosBolas) {
            auto* item = new WdgCarrouselItemPhoto(rutaPreview(*j));
            item->data = j.get();
            p.carrousel(0)->addItem(item);
        }
        p.rellenar(0, &pool, {});
        p.getWindow()->show();
        dibujarPanel(p);
        dibujarPanel(p);
        EXPECT_GT(guardarCaptura(*gl, 1280, 720, "ballset_page.png", capturas).size(), 1000u);
        const WdgCarrousel& juegos = *p.carrousel(0);
        const int x = static_cast<int>(menuColumnWidth + pm + 20);
        const int y = static_cast<int>(menuHeaderHeight + 90);
        const PixelesPanel foto = contarSobreGris(x + 4, y + 4, static_cast<int>(juegos.items[0]->size[0]) - 8,
                                                  static_cast<int>(juegos.size[1]) - 8);
        EXPECT_GT(foto.distintos, 0);
    }
    {
        DialogoLocationSelector p(nullptr, raiz);
        for (auto& e : catalogos().escenarios) {
            auto* item = new WdgCarrouselItemPhoto(rutaPreview(*e));
            item->data = e.get();
            p.carrousel(0)->addItem(item);
        }
        p.rellenar(0, &pool, {});
        p.onSelectionChanged(p.carrousel(0));
        p.getWindow()->show();
        p.info->show();
        dibujarPanel(p);
        dibujarPanel(p);
        EXPECT_GT(guardarCaptura(*gl, 1280, 720, "location_page.png", capturas).size(), 1000u);
        const WdgCarrousel& venues = *p.carrousel(0);
        const int x = static_cast<int>(menuColumnWidth + esquina(venues).first + 50);
        const int y = static_cast<int>(menuHeaderHeight + 85);
        const PixelesPanel foto = contarSobreGris(x + 4, y + 4, static_cast<int>(venues.items[0]->size[0]) - 8,
                                                  static_cast<int>(venues.size[1]) - 8);
        EXPECT_GT(foto.distintos, 0);
    }
}

}  // namespace

namespace {

// A fixture tree of element files, read by the catalogues' own loaders: four tables of two
// makers and two sizes (copies of the shipped nine-foot table's file), the shipped tournament
// cloth with its colours and a copy of it that belongs to the pack "carom".
struct ArbolFixture {
    ArbolFixture() {
        const std::filesystem::path datos = cuevora::test::sourceDir() / "data";
        std::filesystem::create_directories(dir.path() / "tables");
        std::filesystem::create_directories(dir.path() / "cloths");
        const std::string mesa = leer(datos / "tables/pool_9ft/halvorsen_classic_9ft.mes");
        for (const auto& [fabricante, pies] : std::vector<std::pair<std::string, std::string>>{
                 {"Alder", "9"}, {"Alder", "12"}, {"Birch", "9"}, {"Birch", "12"}}) {
            std::string texto = mesa;
            reemplazar(texto, "\"Halvorsen\"", "\"" + fabricante + "\"");
            reemplazar(texto, "\"tableSize\": \"9\"", "\"tableSize\": \"" + pies + "\"");
            reemplazar(texto, "\"Classic\"", "\"Fixture " + pies + "\"");
            escribir(dir.path() / "tables" / (fabricante + pies + ".mes"), texto);
        }
        const std::string tela = leer(datos / "cloths/valdora_tournament.clt");
        escribir(dir.path() / "cloths/tournament.clt", tela);
        std::string carambola = tela;
        reemplazar(carambola, "\"Tournament 860\"", "\"Fixture Carom\"");
        reemplazar(carambola, "\"version\": \"1\",", "\"version\": \"1\",\n    \"packs\": [\"carom\"],");
        escribir(dir.path() / "cloths/carom.clt", carambola);
        std::filesystem::copy_file(datos / "cloths/valdora_colours.json", dir.path() / "cloths/valdora_colours.json");
        loadTableCatalogue("mes", (dir.path() / "tables").wstring(), catalogos);
        loadClothCatalogue("clt", (dir.path() / "cloths").wstring(), catalogos);
    }
    static std::string leer(const std::filesystem::path& ruta) {
        std::ifstream f(ruta, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static void escribir(const std::filesystem::path& ruta, const std::string& texto) {
        std::ofstream(ruta, std::ios::binary) << texto;
    }
    static void reemplazar(std::string& texto, const std::string& de, const std::string& a) {
        const std::size_t en = texto.find(de);
        ASSERT_NE(en, std::string::npos) << de;
        texto.replace(en, de.size(), a);
    }
    cuevora::test::TempDir dir;
    CatalogosContenido catalogos;
};

TEST_F(DialogoElementSelectorTest, TheTablePageOverAFixtureTreeFollowsRuleSetsRestrictionsAndMakers) {
    ArbolFixture arbol;
    ASSERT_EQ(arbol.catalogos.mesas.size(), 4u);
    ASSERT_EQ(arbol.catalogos.tapetes.size(), 2u);
    std::vector<std::string> todas, de12, birch;
    for (auto& m : arbol.catalogos.mesas) {
        todas.push_back(m->getIdentificador());
        if (m->tableSize == "12") de12.push_back(m->getIdentificador());
        if (m->manufacturer == "Birch") birch.push_back(m->getIdentificador());
    }
    std::string torneo, carambola;
    for (auto& t : arbol.catalogos.tapetes) (t->packs.empty() ? torneo : carambola) = t->getIdentificador();
    ASSERT_FALSE(carambola.empty());

    RestriccionesPartida doce;
    doce.limiteInferior = doce.limiteSuperior = 12;
    RestriccionesPartida unaBirch;
    unaBirch.mesasPermitidas() = {birch.front()};
    struct Caso {
        const char* nombre;
        std::vector<std::string> packs;
        const RestriccionesPartida* restricciones;
        std::string marca;
        std::vector<std::string> mesas;
        std::vector<std::string> tapetes;
    };
    const std::vector<Caso> casos = {
        {"no restrictions", {}, nullptr, "", todas, {}},
        {"pool drops the carom cloth", {"pool"}, nullptr, "", todas, {torneo}},
        {"carom keeps its own cloth", {"carom"}, nullptr, "", todas, {}},
        {"12 to 12 feet", {"pool"}, &doce, "", de12, {torneo}},
        {"one allowed table", {"pool"}, &unaBirch, "", {birch.front()}, {torneo}},
        {"the maker birch", {"pool"}, nullptr, "birch", birch, {torneo}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        DialogoTableSelector p(nullptr, raiz, arbol.catalogos);
        ReglasRestringidas reglas(caso.packs);
        if (caso.restricciones) reglas.restricciones = *caso.restricciones;
        WdgCarrousel& mesas = *p.carrousel(0);
        p.rellenarPrimero = [&] { rellenarComoPantalla(p, mesas, [&] {
                                      std::vector<Mesa*> v;
                                      for (auto& m : arbol.catalogos.mesas) v.push_back(m.get());
                                      return v;
                                  }()); };
        p.rellenar(0, &reglas, p.rellenarPrimero);
        // The brand row: all makers, then the two makers in lower case.
        std::vector<std::string> claves;
        for (const WdgCarrouselItem* i : p.marcas->items) claves.push_back(i->name);
        if (!caso.restricciones) EXPECT_EQ(claves, (std::vector<std::string>{"", "alder", "birch"}));
        if (!caso.marca.empty()) {
            ASSERT_TRUE(p.marcas->selectByName(caso.marca, false));
            p.onSelectionChanged(p.marcas.get());
        }
        EXPECT_EQ(identificadores(mesas), caso.mesas);
        if (!caso.tapetes.empty()) EXPECT_EQ(identificadores(*p.telas), caso.tapetes);
        if (caso.tapetes.empty()) EXPECT_EQ(p.telas->items.size(), 2u);
        // Every cloth offered has its colours as swatches; the default wear is 0.2.
        const TableChoice t = p.getSelection();
        ASSERT_NE(t.cloth, nullptr);
        EXPECT_EQ(p.colores->items.size(), t.cloth->colours.size());
        EXPECT_FLOAT_EQ(t.clothUse, 0.2f);
    }
}

}  // namespace
