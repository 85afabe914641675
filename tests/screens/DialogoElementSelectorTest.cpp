// The element pages on real CEGUI: the base's menu button label built from the enabled
// carrousels' choices, selectElement (scroll target, unknown names), the order of the hooks
// around a change; the table page's cloths, wear bar and tables after a refill for rule sets
// with and without restrictions; the ball-set page's cue balls and restrictions; the venue text.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "../rules/ReglasPrueba.h"
#include "ContenidoPartido.h"
#include "content/Escenario.h"
#include "PantallaMenuPrueba.h"
#include "gui/CeguiAdapter.h"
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

// A page of two carrousels that records its hooks and the label seen by its own reaction.
class PaginaPrueba : public DialogoElementSelector {
public:
    PaginaPrueba(CEGUI::Window* host) : DialogoElementSelector(nullptr, host) {
        agregarCarrusel();
        agregarCarrusel();
    }
    void beforeSelectionChange(WdgCarrousel* c) override { registro.push_back("before " + indice(c)); }
    void onSelectionChanged(WdgCarrousel* c) override {
        DialogoElementSelector::onSelectionChanged(c);
        registro.push_back("changed " + indice(c));
    }
    std::string indice(WdgCarrousel* c) const { return c == carrousel(0) ? "0" : "1"; }
    using DialogoElementSelector::agregarCarrusel;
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
    std::string etiqueta() {
        const std::string t = boton->sideLabel ? cegui07::getText(boton->sideLabel) : std::string();
        const std::size_t fin = t.rfind(']');
        return fin == std::string::npos ? t : t.substr(fin + 1);
    }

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

    // A change: before, then the page's reaction, with the label already made of both choices.
    p.onSelectionChanged(&mesas);
    EXPECT_EQ(p.registro, (std::vector<std::string>{"before 0", "changed 0"}));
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
        EXPECT_EQ(identificadores(*p.carrousel(1)), caso.tapetes);
        EXPECT_EQ(identificadores(*p.carrousel(0)), caso.mesas);
        EXPECT_EQ(p.uso->enabled, caso.usoLibre);
        const TableChoice eleccion = p.getSelection();
        if (!caso.usoLibre) EXPECT_FLOAT_EQ(eleccion.clothUse, 0.25f);
        ASSERT_NE(eleccion.table, nullptr);
        EXPECT_EQ(eleccion.table->getIdentificador(), caso.mesas.front());
        // The label: table, ", " cloth, a space and the colour's name (the parts there are).
        std::string esperada = caso.mesas.front();
        if (eleccion.cloth) esperada += ", " + eleccion.cloth->getIdentificador();
        if (!eleccion.clothColour.empty()) esperada += " " + eleccion.clothColour;
        EXPECT_EQ(etiqueta(), esperada);
        if (eleccion.cloth) EXPECT_EQ(p.nombresColores.size(), eleccion.cloth->colours.size());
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
    WdgCarrousel& telas = *p.carrousel(1);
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

    // The same tables again: the row and its choice stay, nothing loads.
    const std::vector<WdgCarrouselItem*> antes = marcas.items;
    marcas.selectIndex(1, false);
    p.afterFill(0, nullptr);
    EXPECT_EQ(marcas.items, antes);
    EXPECT_EQ(marcas.selected, 1);
    EXPECT_EQ(bombeos, static_cast<int>(claves.size()));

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
