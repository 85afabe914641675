// The element selector on CEGUI with the skin: its construction (buttons, texts, the speciality
// filter, both carrousels), the fill from the shipped cue butts and shafts with the brands'
// logos, the maker, speciality and game-type filters, the photos' sizes and the reuse of items
// across refills, previews that do not load, the layout's maker counts, and accept and cancel.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ElementoJuego.h"
#include "foundation/FontSelector.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIWindowElementSelector.h"
#include "gui/GuiPrueba.h"
#include "gui/WdgButtonAnimated.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItem.h"
#include "support/CatalogoTacos.h"

namespace {

using cuevora::test::sourceDir;

// A catalogue element with a maker, a speciality, a preview and game types of the test's choice.
class ElementoPrueba : public ElementoJuego {
public:
    // An empty tipos list, the default, leaves the element open to every game type: it passes
    // whatever types the selector is filled for.
    ElementoPrueba(const std::string& nombre, std::string fabricante, const std::string& especialidad,
                   const std::string& preview, const std::vector<std::string>& tipos = {})
        : ElementoJuego(nombre, tipos), fabricante_(std::move(fabricante)) {
        speciality = especialidad;
        previewPath = preview;
    }
    std::string getFabricante() const override { return fabricante_; }

private:
    std::string fabricante_;
};

// Notes each acceptance with the element chosen at that moment.
struct Oyente : GUIWindowElementSelectorListener {
    void onElementAccepted(GUIWindowElementSelector* s) override {
        selectores.push_back(s);
        // A negative index turns into a huge unsigned number here, so the bounds check below
        // catches it along with an empty carrousel, and nullptr is noted.
        const auto i = static_cast<std::size_t>(s->elementCarrousel->selected);
        elegidos.push_back(i < s->elementCarrousel->items.size() ? s->elementCarrousel->items[i]->data : nullptr);
    }
    std::vector<GUIWindowElementSelector*> selectores;
    std::vector<ElementoJuego*> elegidos;
};

std::string foto(const std::string& nombre) { return (sourceDir() / "data/cues/butts" / nombre).string(); }

class GUIWindowElementSelectorTest : public GuiPrueba {
protected:
    // The expected numbers come from this size: photos are 1024 - 220 = 804 wide, and a height of
    // 768 gives 7 makers on each side.
    std::array<int, 2> windowSize() const override { return {1024, 768}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        registerGUIWindowElementSelector();
        // The constructor gives its texts and buttons the font behind "SuiGeneris_16", so the
        // aliases have to be registered before the window is created.
        registerFontAliases(FontSelector::instance(), &ensureCeguiFont);
        // Joins the selector's class to the look and renderer of the plain frame window under one
        // type name. createWindow below needs that name, and the type must already be registered.
        cegui07::addFalagardMapping("Felt9/GUIWindowElementSelector", "GUIWindowElementSelector", "Felt9/FrameWindow",
                                    "Falagard/FrameWindow");
        // Ids 247 to 250 are needed during construction, because the filter rows are translated
        // there. The captions of the two buttons keep their "_id_" form.
        cargarDiccionario("en", {{1, "OK"}, {3, "Cancel"}, {247, "All"}, {248, "Play"}, {249, "Break"}, {250, "Jump"}});
        raiz = crearHojaRaiz();
        // As the cue-case panel makes it.
        selector = static_cast<GUIWindowElementSelector*>(cegui07::createWindow("Felt9/GUIWindowElementSelector", ""));
        cegui07::addChildWindow(raiz, selector);
        // Takes away the frame window's border, title bar, close button and sizing, leaving a
        // plain panel that fills the root.
        for (const char* p : {"FrameEnabled", "TitlebarEnabled", "CloseButtonEnabled", "SizingEnabled"})
            cegui07::setProperty(selector, p, "False");
        selector->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
        selector->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setProperty(selector, "ClientAreaColour", "F0000000");
        selector->addListener(&oyente);
        selector->hide();
    }
    // destroyWindow only puts the window in the dead pool; cleanDeadPool deletes it. Both have to
    // happen before the base tears CEGUI down, and while oyente, still registered as a listener,
    // is alive.
    void TearDown() override {
        if (selector) CEGUI::WindowManager::getSingleton().destroyWindow(selector);
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
        GuiPrueba::TearDown();
    }
    // Filled before it is shown, so it never appears with an old list. The show has to precede
    // activate and the modal state, because CEGUI does not activate a hidden window.
    void abrir(const std::vector<ElementoJuego*>& lista, ElementoJuego* actual = nullptr, const std::vector<std::string>& tipos = {}) {
        selector->setElements(lista, actual, tipos);
        selector->show();
        selector->activate();
        selector->setModalState(true);
    }
    static std::vector<std::string> nombres(const WdgCarrousel& c) {
        std::vector<std::string> out;
        for (const WdgCarrouselItem* i : c.items) out.push_back(i->name);
        return out;
    }
    // Returns the element pointers, so comparisons are by identity and in carrousel order; two
    // elements with equal names would still be told apart.
    static std::vector<ElementoJuego*> datos(const WdgCarrousel& c) {
        std::vector<ElementoJuego*> out;
        for (const WdgCarrouselItem* i : c.items) out.push_back(i->data);
        return out;
    }
    // Chooses the maker item `i` as the player does: the carrousel moves, the selector hears it.
    void elegirFabricante(int i) {
        selector->makerCarrousel->selectIndex(i, false);
        // The listener method is called directly, so the element carrousel is refilled by the time
        // this helper returns, without any update or clock.
        selector->onSelectionChanged(selector->makerCarrousel);
    }
    void elegirEspecialidad(std::size_t fila) {
        // Clears the old row first, so that only `fila` is selected when the word is read. Rows
        // are 0 all, 1 play, 2 break and 3 jump.
        selector->specialityFilter->clearAllSelections();
        selector->specialityFilter->setItemSelectState(fila, true);
        selector->onSpecialityChosen();
    }

    CEGUI::Window* raiz = nullptr;
    GUIWindowElementSelector* selector = nullptr;
    Oyente oyente;
};

TEST_F(GUIWindowElementSelectorTest, ConstructionPlacesButtonsTextsFilterAndCarrousels) {
    const CEGUI::UDim y(1.0f, -50.0f);
    // On 1024 pixels the accept button spans 512 - 145 = 367 to 487 and cancel starts at 512 + 25
    // = 537, so each keeps 25 pixels from the middle.
    EXPECT_EQ(selector->acceptButton->getPosition(), CEGUI::UVector2(CEGUI::UDim(0.5f, -145.0f), y));
    EXPECT_EQ(selector->cancelButton->getPosition(), CEGUI::UVector2(CEGUI::UDim(0.5f, 25.0f), y));
    for (CEGUI::Window* b : {selector->acceptButton, selector->cancelButton}) {
        EXPECT_EQ(b->getPixelSize(), CEGUI::Sizef(120, 30));
        EXPECT_TRUE(b->isAlwaysOnTop());
        EXPECT_EQ(cegui07::getProperty(b, "NormalTextColour"), "tl:AAFFFFFF tr:AAFFFFFF bl:AAFFFFFF br:AAFFFFFF");
        EXPECT_EQ(cegui07::getProperty(b, "HoverTextColour"), "tl:EEFFFFFF tr:EEFFFFFF bl:EEFFFFFF br:EEFFFFFF");
        EXPECT_EQ(std::string(b->getFont()->getName().c_str()), FontSelector::instance().getFont("SuiGeneris_16"));
    }
    EXPECT_EQ(cegui07::getText(selector->acceptButton), "_1_") << "captions by id, translated by the host screen";
    EXPECT_EQ(cegui07::getText(selector->cancelButton), "_3_");

    CEGUI::Window* id = selector->identifierText;
    EXPECT_EQ(id->getHorizontalAlignment(), CEGUI::HA_CENTRE);
    EXPECT_EQ(cegui07::getProperty(id, "HorzFormatting"), "HorzCentred");
    EXPECT_EQ(id->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 10)));
    EXPECT_EQ(id->getPixelSize(), CEGUI::Sizef(1024, 40));
    EXPECT_FLOAT_EQ(id->getAlpha(), 0.8f);
    EXPECT_TRUE(id->isDisabled()) << "the texts take no input";
    // Guards the comparison that follows: an unresolved alias gives an empty name, which could
    // match a window with no proper font name.
    ASSERT_FALSE(FontSelector::instance().getFont("SuiGeneris_16").empty());
    EXPECT_EQ(std::string(id->getFont()->getName().c_str()), FontSelector::instance().getFont("SuiGeneris_16"));
    EXPECT_FALSE(selector->descriptionText->isVisible());

    // The speciality filter: four rows in order, words as user data, the first selected.
    CEGUI::Combobox* filtro = selector->specialityFilter;
    ASSERT_EQ(filtro->getItemCount(), 4u);
    const std::pair<const char*, const char*> filas[] = {{"All", "all"}, {"Play", "play"}, {"Break", "break"}, {"Jump", "jump"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::string(filtro->getListboxItemFromIndex(i)->getText().c_str()), filas[i].first);
        // The user data is a bare pointer to a C string, hence the cast and the comparison by
        // content. The filter works with these words, so translating the rows does not change what
        // they select.
        EXPECT_STREQ(static_cast<const char*>(filtro->getListboxItemFromIndex(i)->getUserData()), filas[i].second);
    }
    EXPECT_EQ(filtro->getSelectedItem(), filtro->getListboxItemFromIndex(0));
    EXPECT_EQ(selector->specialityWord(), "all");
    // Sorted rows would read All, Break, Jump, Play, and row 2 would no longer be "break", which
    // the tests rely on when they choose by index.
    EXPECT_FALSE(filtro->isSortEnabled());

    const WdgCarrousel& e = *selector->elementCarrousel;
    EXPECT_TRUE(e.vertical);
    EXPECT_FLOAT_EQ(e.acceleration, 30.0f);
    EXPECT_FLOAT_EQ(e.leftCount, 5.0f);
    EXPECT_FLOAT_EQ(e.rightCount, 5.0f);
    EXPECT_FLOAT_EQ(e.spacing, 20.0f);
    EXPECT_FLOAT_EQ(e.minScale, 1.0f);
    EXPECT_FLOAT_EQ(e.maxSideAlpha, 0.3f);
    // The side counts are not checked for this carrousel here: they depend on the window's height
    // and are covered with the layout.
    const WdgCarrousel& m = *selector->makerCarrousel;
    EXPECT_TRUE(m.vertical);
    EXPECT_FLOAT_EQ(m.acceleration, 30.0f);
    EXPECT_FLOAT_EQ(m.spacing, 30.0f);
    EXPECT_FLOAT_EQ(m.minScale, 0.97f);
    EXPECT_FLOAT_EQ(m.maxSideAlpha, 0.35f);
    for (const WdgCarrousel* c : {&e, &m}) {
        EXPECT_FALSE(c->prevButton->visible);
        EXPECT_FALSE(c->nextButton->visible);
        EXPECT_EQ(cegui07::getParent(c->window), selector);
    }
    // One selector listens to both carrousels, so its handler has to tell from the carrousel it is
    // passed which of the two has moved.
    EXPECT_EQ(m.listeners, std::vector<WdgCarrouselListener*>{selector});
    EXPECT_EQ(e.listeners, std::vector<WdgCarrouselListener*>{selector});

    // The class-name test: its own name and the frame window's, not the animated frame's.
    EXPECT_TRUE(selector->testClassName("GUIWindowElementSelector"));
    EXPECT_TRUE(selector->testClassName("FrameWindow"));
    EXPECT_TRUE(selector->testClassName("Window"));
    EXPECT_FALSE(selector->testClassName("GUIFrameWindowAnimated"));
    EXPECT_FALSE(selector->testClassName("PushButton"));
    EXPECT_TRUE(cegui07::testClassName(selector, "GUIWindowElementSelector"));
}

TEST_F(GUIWindowElementSelectorTest, TheShippedCuesFillTheMakersAndTheirPhotosAndTheFiltersNarrowThem) {
    cuevora::test::CatalogoTacos tacos;
    std::vector<ElementoJuego*> lista;
    for (auto& p : tacos.porras) lista.push_back(p.get());
    for (auto& f : tacos.flechas) lista.push_back(f.get());
    // Hands the list over in a different order from the catalogue's, so that the sorted result
    // below has to come from the selector.
    std::reverse(lista.begin(), lista.end());
    ASSERT_GE(lista.size(), 6u);
    abrir(lista);

    // Sorted by identifier; the makers in byte order of their texts, keyed lower case.
    std::vector<ElementoJuego*> ordenados = lista;
    // std::sort does not keep the order of equal keys, so this expectation relies on every
    // identifier being different.
    std::sort(ordenados.begin(), ordenados.end(), [](auto* a, auto* b) { return a->getIdentificador() < b->getIdentificador(); });
    EXPECT_EQ(selector->elements, ordenados);
    EXPECT_EQ(nombres(*selector->makerCarrousel), (std::vector<std::string>{"", "orbis", "tessera"}));
    EXPECT_EQ(datos(*selector->elementCarrousel), ordenados) << "the all-makers item shows every element";
    EXPECT_EQ(selector->elementCarrousel->selected, 0);
    EXPECT_EQ(cegui07::getText(selector->identifierText), ordenados[0]->getIdentificador());

    // Every photo is W - 220 wide with its own picture's aspect.
    for (const WdgCarrouselItem* i : selector->elementCarrousel->items) EXPECT_FLOAT_EQ(i->size[0], 1024.0f - 220.0f);
    dibujar();
    EXPECT_GT(pixelesClaros(0, 0, 1024, 768, 60), 0);

    // One maker: only its elements.
    elegirFabricante(2);
    // Index 2 is "tessera" after the all-makers item and "orbis". The expected list is picked from
    // the sorted one because narrowing keeps the order.
    std::vector<ElementoJuego*> deTessera;
    for (ElementoJuego* e : ordenados)
        if (e->getFabricante() == "Tessera") deTessera.push_back(e);
    // Without this, two empty lists would match and the filter would go untested.
    ASSERT_FALSE(deTessera.empty());
    EXPECT_EQ(datos(*selector->elementCarrousel), deTessera);

    // A speciality: both carrousels refill from the all-makers item.
    elegirEspecialidad(2);
    EXPECT_EQ(selector->specialityWord(), "break");
    // The makers left below are only "" and "tessera", so every break cue is Tessera's and the
    // element list would look the same with that maker still chosen. This index is what proves the
    // reset.
    EXPECT_EQ(selector->makerCarrousel->selected, 0);
    std::vector<ElementoJuego*> deRotura;
    for (ElementoJuego* e : ordenados)
        if (e->getEspecialidad() == "break") deRotura.push_back(e);
    ASSERT_FALSE(deRotura.empty());
    EXPECT_EQ(datos(*selector->elementCarrousel), deRotura);
    // Makers are listed from the elements that pass the filter, so "orbis" disappears when none of
    // its cues is for the break.
    EXPECT_EQ(nombres(*selector->makerCarrousel), (std::vector<std::string>{"", "tessera"}));
    dibujar();
}

TEST_F(GUIWindowElementSelectorTest, OneMakerGivesTwoItemsAndACurrentElementPicksItsMakerAndItself) {
    const std::string a = foto("ash_one_piece_preview.png"), b = foto("break_jump_preview.png");
    // Declared out of order on purpose of the sort: "cue a", "cue b", "cue c" gives e2, e3, e1,
    // the order expected throughout this test.
    ElementoPrueba e1("cue c", "Orbis", "play", a), e2("cue a", "Orbis", "break", b), e3("cue b", "Orbis", "play", a);
    abrir({&e1, &e2, &e3});
    EXPECT_EQ(nombres(*selector->makerCarrousel), (std::vector<std::string>{"", "orbis"}));
    EXPECT_EQ(datos(*selector->elementCarrousel), (std::vector<ElementoJuego*>{&e2, &e3, &e1}));
    elegirFabricante(1);
    EXPECT_EQ(datos(*selector->elementCarrousel), (std::vector<ElementoJuego*>{&e2, &e3, &e1}));

    // A current element: its maker, then the element itself.
    selector->setElements({&e1, &e2, &e3}, &e1, {});
    EXPECT_EQ(selector->makerCarrousel->selected, 1);
    // Index 2 is the place of e1 in the sorted order e2, e3, e1, not its place in the list passed
    // in.
    EXPECT_EQ(selector->elementCarrousel->selected, 2);
    EXPECT_EQ(cegui07::getText(selector->identifierText), "cue c");

    // The filter on "break" excludes the current element: the element carrousel stays on its
    // first element; the maker keeps its item while another of its elements passes.
    selector->specialityFilter->clearAllSelections();
    // onSpecialityChosen is not called here: setElements has to read the selected row itself when
    // it fills the carrousels.
    selector->specialityFilter->setItemSelectState(std::size_t{2}, true);
    selector->setElements({&e1, &e2, &e3}, &e1, {});
    EXPECT_EQ(datos(*selector->elementCarrousel), std::vector<ElementoJuego*>{&e2});
    EXPECT_EQ(selector->elementCarrousel->selected, 0);
    // e2 is a "break" element of the same maker, so "orbis" is still listed at index 1 even though
    // e1 itself is filtered out.
    EXPECT_EQ(selector->makerCarrousel->selected, 1);

    // No other element of its maker passes: the all-makers item.
    ElementoPrueba t("cue t", "Tessera", "play", b);
    // The filter still stands on "break". t is for play and the only Tessera element, so its maker
    // gets no item and the choice falls back to index 0.
    selector->setElements({&e2, &t}, &t, {});
    EXPECT_EQ(nombres(*selector->makerCarrousel), (std::vector<std::string>{"", "orbis"}));
    EXPECT_EQ(selector->makerCarrousel->selected, 0);
    EXPECT_EQ(selector->elementCarrousel->selected, 0);
}

TEST_F(GUIWindowElementSelectorTest, ItemsAreReusedAcrossRefillsAndPhotosTakeTheFirstPhotosAspectOnLayout) {
    const std::string a = foto("ash_one_piece_preview.png"), b = foto("break_jump_preview.png");
    ElementoPrueba e1("one", "Orbis", "play", a), e2("two", "Tessera", "play", b);
    abrir({&e1, &e2});
    // A copy of the pointers, not of the items: the later comparisons hold only if the very same
    // objects come back in the same order.
    const std::vector<WdgCarrouselItem*> antes = selector->elementCarrousel->items;
    const std::vector<WdgCarrouselItem*> fabricantes = selector->makerCarrousel->items;
    ASSERT_EQ(antes.size(), 2u);
    ASSERT_EQ(fabricantes.size(), 3u);
    // Choosing one maker takes the other's photo out of the carrousel, so the selector has to keep
    // that item aside and not destroy it, or going back to all makers would have to build a new
    // one.
    elegirFabricante(1);
    elegirFabricante(0);
    selector->setElements({&e1, &e2}, nullptr, {});
    EXPECT_EQ(selector->elementCarrousel->items, antes) << "the same items, not loaded again";
    EXPECT_EQ(selector->makerCarrousel->items, fabricantes) << "the maker items too";
    elegirEspecialidad(1);
    elegirEspecialidad(0);
    EXPECT_EQ(selector->makerCarrousel->items, fabricantes);

    // The layout: the maker column at the left, the photos right of it, every photo with the
    // first photo's aspect.
    selector->layout();
    const WdgCarrousel& m = *selector->makerCarrousel;
    const float ancho = m.size[0] + 2.0f;
    // Positions are centres: with a column width of 200 the centre lies at 100 + 20 = 120, which
    // leaves a 20-pixel margin at the left.
    EXPECT_FLOAT_EQ(m.position[0], ancho / 2 + 20.0f);
    EXPECT_FLOAT_EQ(m.position[1], 768.0f / 2);
    // The photos are centred in what the column leaves free: for a width of 200 that is (1024 -
    // 200) / 2 + 200 = 612.
    EXPECT_FLOAT_EQ(selector->elementCarrousel->position[0], (1024.0f - ancho) / 2 + ancho);
    const auto& primero = antes[0]->size;
    for (const WdgCarrouselItem* i : selector->elementCarrousel->items) {
        EXPECT_FLOAT_EQ(i->size[0], 1024.0f - 220.0f);
        // If the first photo ends up 804 by 201, every other one becomes 201 high as well,
        // whatever its own picture's proportions are.
        EXPECT_FLOAT_EQ(i->size[1], (1024.0f - 220.0f) * primero[1] / primero[0]);
    }
    EXPECT_FLOAT_EQ(m.leftCount, 7.0f) << "768 pixels high";
    // Samples on both sides of each step: still 7 at 768, 9 at 900, 11 at 1000 and no more than
    // that at 1200. The exact thresholds lie between these heights and are not fixed here.
    const std::vector<std::pair<float, int>> cuentas = {{600.0f, 7}, {768.0f, 7}, {900.0f, 9}, {1000.0f, 11}, {1200.0f, 11}};
    for (const auto& [alto, n] : cuentas)
        EXPECT_EQ(GUIWindowElementSelector::makerSideCount(alto), n) << alto;
}

TEST_F(GUIWindowElementSelectorTest, BadPreviewsMissingMakersAndGameTypesNeverStopTheFill) {
    const std::string a = foto("ash_one_piece_preview.png");
    // From here on each element carries one oddity: a file that is not there, an empty preview
    // path, no maker, brackets in both names, a second spelling of a maker, and a restricted game
    // type.
    ElementoPrueba roto("broken", "Orbis", "play", (sourceDir() / "data/cues/butts/missing_preview.png").string());
    ElementoPrueba sinFoto("no photo", "Orbis", "", "");
    ElementoPrueba sinFabricante("no maker", "", "", a);
    ElementoPrueba marca("[b]odd", "Zeta [x]", "jump", a);
    ElementoPrueba minuscula("lower", "orbis", "play", a);
    ElementoPrueba snooker("snooker only", "Orbis", "play", a, {"snooker"});
    ElementoPrueba sinTipos("any game", "Orbis", "play", a);
    abrir({&roto, &sinFoto, &sinFabricante, &marca, &minuscula, &snooker, &sinTipos}, nullptr, {"pool"});

    // Every element but the snooker-only one; the two without a usable picture show the
    // placeholder (the same size).
    std::vector<ElementoJuego*> esperados{&marca, &sinTipos, &roto, &minuscula, &sinFabricante, &sinFoto};
    // Byte order puts "[" (0x5B) before the small letters, so "[b]odd" comes first, followed by
    // "any game", "broken", "lower", "no maker" and "no photo".
    EXPECT_EQ(datos(*selector->elementCarrousel), esperados);
    // Makers by byte order of their texts ("" of the maker-less element too), the same key
    // twice for two spellings, a maker without a logo shown by the placeholder.
    EXPECT_EQ(nombres(*selector->makerCarrousel), (std::vector<std::string>{"", "", "orbis", "zeta [x]", "orbis"}));
    EXPECT_EQ(cegui07::getText(selector->identifierText), "\\[b]odd") << "names never become markup";
    dibujar();

    // The game type of a snooker table lists it.
    selector->setElements({&snooker, &sinTipos}, nullptr, {"snooker"});
    // The element without game types is listed for snooker too, just as it was for pool; only a
    // list that names other games excludes an element.
    EXPECT_EQ(datos(*selector->elementCarrousel), (std::vector<ElementoJuego*>{&sinTipos, &snooker}));
    selector->setElements({&snooker}, nullptr, {"carom"});
    EXPECT_TRUE(selector->elementCarrousel->items.empty());
    // An empty result also has to clear the text, or the name of the last chosen element would
    // remain on screen.
    EXPECT_EQ(cegui07::getText(selector->identifierText), "");
}

TEST_F(GUIWindowElementSelectorTest, AcceptTellsTheListenersAndBothButtonsCloseWithAFadeOut) {
    const std::string a = foto("ash_one_piece_preview.png");
    ElementoPrueba e1("one", "Orbis", "play", a), e2("two", "Orbis", "play", a);
    Oyente otro;
    selector->addListener(&otro);
    abrir({&e1, &e2}, &e2);
    dibujar();
    // Makes sure the modal state was really on, so that finding it off after the click means
    // something.
    ASSERT_TRUE(selector->getModalState());

    clic(selector->acceptButton);
    EXPECT_EQ(oyente.selectores, std::vector<GUIWindowElementSelector*>{selector});
    // Listeners run while the choice can still be read from the carrousel; e2 was passed as the
    // current element, so it is the one chosen at index 1.
    EXPECT_EQ(oyente.elegidos, std::vector<ElementoJuego*>{&e2});
    EXPECT_EQ(otro.selectores.size(), 1u);
    EXPECT_FALSE(selector->getModalState());
    EXPECT_TRUE(selector->closing) << "the fade-out runs";
    // Disabled during the fade-out, so a second click cannot accept again while the window is
    // still on screen.
    EXPECT_TRUE(selector->isDisabled());

    // Reopened, cancel only closes.
    selector->closing = false;
    selector->setEnabled(true);
    abrir({&e1, &e2});
    dibujar();
    clic(selector->cancelButton);
    // Still the single call from the accept above: cancelling adds none.
    EXPECT_EQ(oyente.selectores.size(), 1u);
    EXPECT_FALSE(selector->getModalState());
    EXPECT_TRUE(selector->closing);
}

}  // namespace
