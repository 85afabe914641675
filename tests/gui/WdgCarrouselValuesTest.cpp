// The value carrousels on real CEGUI with their real text and bar items: each constructor's
// settings, the items they build (from the shared number and level caches where they have
// them), the setters with values in and out of range, the two-state toggle and the step bar's
// pointer handling through injected mouse input, and the first-item helpers.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "gui/CeguiAdapter.h"
#include "gui/WdgButtonAnimated.h"
#include "gui/WdgCarrouselBool.h"
#include "gui/WdgCarrouselDecimal.h"
#include "gui/WdgCarrouselGfxQuality.h"
#include "gui/WdgCarrouselInt.h"
#include "gui/WdgCarrouselItemBar.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"

namespace {

// Records the selected index of each notification in order, so a test can check both what was
// announced and that a setter announced nothing (`vistos` stays empty).
class Oyente : public WdgCarrouselListener {
public:
    void onSelectionChanged(WdgCarrousel* c) override { vistos.push_back(c->selected); }
    std::vector<int> vistos;
};

// Copies the texts in row order, so the result can be compared with a plain list of strings and
// does not depend on the items afterwards.
std::vector<std::string> textos(const WdgCarrousel& c) {
    std::vector<std::string> t;
    for (const WdgCarrouselItem* item : c.items) t.push_back(item->getText());
    return t;
}

// Reads the colour kept in the label's state, not drawn pixels. The item must be a text item: for
// a bar the cast gives null, and the result is dereferenced at once.
std::array<float, 4> colorDe(const WdgCarrouselItem* item) {
    const auto& s = dynamic_cast<const WdgCarrouselItemText*>(item)->label.state;
    return {s[TextGL::kRed], s[TextGL::kGreen], s[TextGL::kBlue], s[TextGL::kAlpha]};
}

// Gives each test a root window, English texts and a listener. The listener is a fixture member,
// so it outlives the carrousels that a test body creates and registers it with.
class ValoresTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        // The words the tests expect on the carrousels are loaded here, before a test body builds
        // its first carrousel.
        cargarDiccionario("en", {{82, "Low"}, {83, "Medium"}, {84, "High"}, {85, "Very high"}, {86, "Ultra"},
                                 {87, "Custom"}, {262, "On"}, {263, "Off"}});
        raiz = cegui07::createWindow("DefaultWindow", "raiz");
        // A scale of 1 on both axes makes the root fill the whole display, so injected mouse
        // positions anywhere on it reach the windows inside.
        raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setGUISheet(raiz);
        cegui07::setMouseCursorVisible(false);
        // CEGUI turns a second press within this timeout into a double click instead of a plain
        // button-down. The tests press the same carrousel several times in quick succession, so
        // the window is made too short to matter.
        CEGUI::System::getSingleton().getDefaultGUIContext().setMouseButtonMultiClickTimeout(1e-6f);
    }
    // Places the carrousel with its top centre at (160, 40) top-down, listened to.
    template <class C>
    C& colocar(std::unique_ptr<C>& c) {
        c->setPosition(160, 200, 0);
        c->addListener(&oyente);
        return *c;
    }
    // Clicks `dx` pixels right of the carrousel window's centre.
    void clicEn(WdgCarrousel& c, float dx) {
        // The centre comes from the laid-out pixel rectangle, so the click follows the window's
        // real place and size. The pointer has to move first, because CEGUI sends button events to
        // the window under the last known position.
        const CEGUI::Rectf area = c.window->getUnclippedOuterRect().get();
        cegui07::injectMousePosition(area.getPosition().d_x + area.getWidth() / 2 + dx,
                                     area.getPosition().d_y + area.getHeight() / 2);
        cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
        cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    }

    CEGUI::Window* raiz = nullptr;
    Oyente oyente;
};

TEST_F(ValoresTest, EachConstructorChangesTheSettingsOfItsKind) {
    // One row per kind of carrousel with its expected settings. `flechas` is compared with "both
    // arrow buttons visible", so false means that at least one is hidden.
    struct Ajustes {
        const char* nombre;
        // A factory and not an instance, so each carrousel is built only when its row is reached.
        std::function<std::unique_ptr<WdgCarrousel>()> crear;
        bool autoRepeat, wrapOnButton;
        int mode;
        float acceleration, maxSideAlpha;
        bool flechas;
    };
    const Ajustes casos[] = {
        {"step bar", [&] { return std::make_unique<WdgCarrouselStepbar>(raiz, 4); }, true, false, 0, 40, 1, true},
        {"int", [&] { return std::make_unique<WdgCarrouselInt>(raiz, 1, 3); }, true, false, 0, 40, 1, true},
        {"bool", [&] { return std::make_unique<WdgCarrouselBool>(raiz); }, false, true, 2, 120, 0.2f, false},
        {"decimal", [&] { return std::make_unique<WdgCarrouselDecimal>(raiz, 0.5, "", 0, 1); }, true, false, 0, 40, 1, true},
        {"quality", [&] { return std::make_unique<WdgCarrouselGfxQuality>(raiz, false); }, false, false, 2, 120, 1, true},
    };
    for (const Ajustes& caso : casos) {
        // Owned by the loop body, so each carrousel is destroyed before the next is built on the
        // same root.
        const std::unique_ptr<WdgCarrousel> c = caso.crear();
        EXPECT_FALSE(c->vertical) << caso.nombre;
        EXPECT_TRUE(c->autoSize) << caso.nombre;
        EXPECT_EQ(c->autoRepeat, caso.autoRepeat) << caso.nombre;
        EXPECT_EQ(c->wrapOnButton, caso.wrapOnButton) << caso.nombre;
        EXPECT_EQ(c->mode, caso.mode) << caso.nombre;
        EXPECT_FLOAT_EQ(c->acceleration, caso.acceleration) << caso.nombre;
        EXPECT_FLOAT_EQ(c->maxSideAlpha, caso.maxSideAlpha) << caso.nombre;
        EXPECT_EQ(c->prevButton->visible && c->nextButton->visible, caso.flechas) << caso.nombre;
    }
}

TEST_F(ValoresTest, TwoStateCarrouselShowsOnInGreenAndOffInRedAndAClickTogglesTheShownValue) {
    auto c = std::make_unique<WdgCarrouselBool>(raiz);
    colocar(c);
    EXPECT_EQ(textos(*c), (std::vector<std::string>{"On", "Off"}));
    // The fourth number is the alpha: 0.2 is also the `maxSideAlpha` that the settings table
    // expects of this kind.
    EXPECT_EQ(colorDe(c->items[0]), (std::array<float, 4>{0, 0.8f, 0, 0.2f}));
    // A light red, readable on the menus' dark ground.
    EXPECT_EQ(colorDe(c->items[1]), (std::array<float, 4>{1.0f, 0.6f, 0.6f, 0.2f}));

    // Hidden, the move is immediate: the row then stands on the red item when it is clicked.
    c->setVisible(false);
    // False maps to index 1, because the items stand in the order "On", "Off".
    c->setValue(false);
    c->setVisible(true);
    EXPECT_EQ(c->selected, 1);
    // Setting the value from code moves the selection without telling the listener; only the click
    // below is announced.
    EXPECT_TRUE(oyente.vistos.empty());
    clicEn(*c, 0);
    EXPECT_EQ(c->selected, 0);
    // Index 1 was selected already, yet the click announces it before the toggle moves on to 0. A
    // listener therefore gets two calls for one click and must take the last as the result.
    EXPECT_EQ(oyente.vistos, (std::vector<int>{1, 0})) << "the click selects the shown item, then toggles";
    // Once disabled, the same click must leave the selection at 0.
    c->setEnabled(false);
    clicEn(*c, 0);
    EXPECT_EQ(c->selected, 0);

    // The first item's colour can be changed; on a bar the call does nothing.
    c->setFirstItemColour(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(colorDe(c->items[0]), (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    WdgCarrouselStepbar barra(raiz, 2);
    barra.setFirstItemColour(0.1f, 0.2f, 0.3f, 0.4f);
    // The alpha of 0.4 passed in must not reach the bar, which keeps its 1.0.
    EXPECT_FLOAT_EQ(static_cast<WdgCarrouselItemBar*>(barra.items[0])->barAlpha, 1.0f);
}

TEST_F(ValoresTest, IntegerCarrouselsShareOneGrowingNumberCacheThatOutlivesThem) {
    // The higher range comes first, so the cache has to grow downwards when 1 to 5 is asked for:
    // 3..8 joined with 1..5 gives 1..8, eight numbers. The exact figures hold only while nothing
    // outside 1 to 8 has been cached before; the settings test asks just for 1 to 3.
    auto mayor = std::make_unique<WdgCarrouselInt>(raiz, 3, 8);
    auto menor = std::make_unique<WdgCarrouselInt>(raiz, 1, 5);
    EXPECT_EQ(WdgCarrouselInt::cacheMin(), 1);
    EXPECT_EQ(WdgCarrouselInt::cacheMax(), 8);
    EXPECT_EQ(WdgCarrouselInt::cacheSize(), 8u);
    EXPECT_EQ(textos(*menor), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Compares pointers, not texts: both rows must hold the very same item. The number 3 is at
    // index 2 in the row starting at 1 and at index 0 in the row starting at 3.
    for (int v = 3; v <= 5; ++v)
        EXPECT_EQ(menor->items[static_cast<std::size_t>(v - 1)], mayor->items[static_cast<std::size_t>(v - 3)]) << v;
    // Now the cache grows upwards while items from it are in use. The 7 is first in this row and
    // fifth in the row from 3 (3 + 4), and it must still be the same object.
    auto masAlla = std::make_unique<WdgCarrouselInt>(raiz, 7, 10);
    EXPECT_EQ(WdgCarrouselInt::cacheMax(), 10);
    EXPECT_EQ(masAlla->items[0], mayor->items[4]);

    struct Caso {
        int valor, indice;
    };
    colocar(menor);
    // In range, the index is the value less the minimum, so 4 gives 3. Outside, the nearest end is
    // taken: 100 gives index 4 and -7 gives index 0.
    for (const Caso caso : {Caso{4, 3}, Caso{1, 0}, Caso{5, 4}, Caso{100, 4}, Caso{-7, 0}}) {
        menor->setValue(caso.valor);
        EXPECT_EQ(menor->selected, caso.indice) << caso.valor;
    }
    EXPECT_TRUE(oyente.vistos.empty());

    // Releasing or destroying a carrousel leaves the cached items alive.
    WdgCarrouselItem* tres = menor->items[2];
    menor->release();
    menor.reset();
    mayor.reset();
    EXPECT_EQ(tres->getText(), "3");
    EXPECT_EQ(textos(*masAlla), (std::vector<std::string>{"7", "8", "9", "10"}));
}

TEST_F(ValoresTest, DecimalCarrouselFormatsOneDecimalWithTheSuffixAndMapsValuesToIndexes) {
    // 0.1 has no exact binary form, so the list is checked to its end: eleven texts, with 1.0
    // neither lost to rounding nor followed by an extra step.
    WdgCarrouselDecimal decimas(raiz, 0.1, "", 0, 1);
    EXPECT_EQ(textos(decimas), (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8",
                                                         "0.9", "1.0"}));
    // From 1 to 3 in steps of 0.5 there are (3 - 1) / 0.5 + 1 = 5 items, and the suffix is
    // appended as given, with its leading space.
    WdgCarrouselDecimal segundos(raiz, 0.5, " s", 1, 3);
    EXPECT_EQ(textos(segundos), (std::vector<std::string>{"1.0 s", "1.5 s", "2.0 s", "2.5 s", "3.0 s"}));
    struct Caso {
        WdgCarrouselDecimal& c;
        double valor;
        int indice;
    };
    // The index is the distance from the minimum in steps: 2.0 s gives (2 - 1) / 0.5 = 2. A value
    // of 0.95 lies midway between 0.9 and 1.0 and goes to the upper one, and values beyond either
    // end take the end item.
    const Caso casos[] = {{decimas, 0.5, 5}, {decimas, -2, 0}, {decimas, 7, 10}, {decimas, 0.95, 10},
                          {segundos, 2.0, 2}, {segundos, 0.5, 0}, {segundos, 3.5, 4}};
    for (const Caso& caso : casos) {
        caso.c.setValue(caso.valor);
        EXPECT_EQ(caso.c.selected, caso.indice) << caso.valor;
    }
    // A step that would never reach the maximum gives the minimum alone.
    for (double paso : {0.0, -1.0, std::nan("")}) {
        WdgCarrouselDecimal roto(raiz, paso, "", 2, 5);
        EXPECT_EQ(textos(roto), (std::vector<std::string>{"2.0"})) << paso;
    }
}

TEST_F(ValoresTest, QualityCarrouselShowsTheCustomEntryOnlyWhenAskedAndSelectsLevelsEitherWay) {
    // With the custom entry at index 0, level n stands at index n + 1; without it, level n stands
    // at index n. The shared-item check below therefore compares index 1 with index 0.
    WdgCarrouselGfxQuality conPropio(raiz, true);
    WdgCarrouselGfxQuality sinPropio(raiz, false);
    EXPECT_EQ(textos(conPropio), (std::vector<std::string>{"Custom", "Low", "Medium", "High", "Very high", "Ultra"}));
    EXPECT_EQ(textos(sinPropio), (std::vector<std::string>{"Low", "Medium", "High", "Very high", "Ultra"}));
    EXPECT_EQ(conPropio.items[1], sinPropio.items[0]) << "the level items are shared";
    struct Caso {
        int nivel;
        std::string conTexto, sinTexto;
    };
    // Level -1 is the custom entry. A row without one falls back to its first level, "Low", and
    // numbers past either end take the nearest item.
    const Caso casos[] = {{0, "Low", "Low"}, {-1, "Custom", "Low"}, {4, "Ultra", "Ultra"}, {9, "Ultra", "Ultra"}, {-5, "Custom", "Low"}};
    for (const Caso& caso : casos) {
        conPropio.selectLevel(caso.nivel);
        sinPropio.selectLevel(caso.nivel);
        EXPECT_EQ(conPropio.items[static_cast<std::size_t>(conPropio.selected)]->getText(), caso.conTexto) << caso.nivel;
        EXPECT_EQ(sinPropio.items[static_cast<std::size_t>(sinPropio.selected)]->getText(), caso.sinTexto) << caso.nivel;
    }
    // A text of the caller's stands in for the first item; the cache keeps its own.
    conPropio.setFirstItemText("Mine");
    // The second call has to replace the text item left by the first, not only the cached one, so
    // it is made twice before checking.
    conPropio.setFirstItemText("Mine again");
    EXPECT_EQ(conPropio.items[0]->getText(), "Mine again");
    EXPECT_EQ(WdgCarrouselGfxQuality::levelItems()[0]->getText(), "Custom");
    // Releasing a row that holds its own first item must still leave all six cached levels in
    // place, the custom one included.
    conPropio.release();
    EXPECT_EQ(WdgCarrouselGfxQuality::levelItems().size(), 6u);
}

TEST_F(ValoresTest, StepBarPicksTheStepUnderThePointerByClickAndDrag) {
    auto c = std::make_unique<WdgCarrouselStepbar>(raiz, 10);
    colocar(c);
    // Ten steps need eleven items, since a bar with nothing lit is a choice too; the item at index
    // i has i segments lit.
    ASSERT_EQ(c->items.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        const auto* barra = static_cast<const WdgCarrouselItemBar*>(c->items[static_cast<std::size_t>(i)]);
        EXPECT_EQ(barra->litSegments, i);
        EXPECT_EQ(barra->segmentCount, 10);
        EXPECT_EQ(barra->size, (std::array<float, 3>{100, 24, 0}));
    }
    // 55 % across the 100-pixel bar: 5 pixels right of its centre.
    clicEn(*c, 5);
    EXPECT_EQ(c->selected, 5);
    EXPECT_EQ(oyente.vistos.back(), 5);
    struct Caso {
        float desplazamiento;
        int paso;
    };
    // Offsets are pixels from the centre of the 100-pixel bar, ten pixels to a step, with the
    // fraction dropped. So 49.9 is 99.9 from the left and gives step 9, -30 is 20 from the left
    // and gives 2. The full 10 needs the right edge or beyond, and -70 stops at 0.
    for (const Caso caso : {Caso{-70, 0}, Caso{49.9f, 9}, Caso{80, 10}, Caso{-30, 2}}) {
        c->onPointerOffset(caso.desplazamiento);
        EXPECT_EQ(c->selected, caso.paso) << caso.desplazamiento;
    }
    // Fractions follow the same rule: 0.35 of ten steps is 3.5 and gives 3, while 2.0 is held to
    // the last step.
    c->setFraction(0.35f);
    EXPECT_EQ(c->selected, 3);
    c->setFraction(2.0f);
    EXPECT_EQ(c->selected, 10);

    // Dragging with the button down follows the pointer; leaving the window ends the drag.
    const CEGUI::Rectf area = c->window->getUnclippedOuterRect().get();
    const float centro = area.getPosition().d_x + area.getWidth() / 2;
    const float medio = area.getPosition().d_y + area.getHeight() / 2;
    cegui07::injectMousePosition(centro, medio);
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    // 31 right of the centre is 81 pixels along, step 8; the later move to 20 left of it is 30
    // along, step 3. Both need only a move, with no new press.
    cegui07::injectMousePosition(centro + 31, medio);
    EXPECT_EQ(c->selected, 8);
    EXPECT_TRUE(c->dragging);
    cegui07::injectMousePosition(centro - 20, medio);
    EXPECT_EQ(c->selected, 3);
    // The pointer goes outside while the button is still down, so it is the leaving and not the
    // release that ends the drag. The release after it pairs the injected press.
    cegui07::injectMousePosition(1, 1);
    EXPECT_FALSE(c->dragging);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
}

}  // namespace
