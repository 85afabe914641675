// Panels and option rows on real CEGUI with the Felt9 skin: the panel's area from the menu
// metrics and its host-driven fades on a fake clock, the option rows' frames, labels and
// columns (and their answer to a label that grows), the Tab order over edit boxes with input
// injected, the list row, and the column of flash buttons.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIPanel.h"
#include "gui/GUIWindow.h"
#include "gui/MyListBoxTextItem.h"
#include "gui/OptionsLayout.h"
#include "gui/SistemaVentanas.h"
#include "gui/TabNavigation.h"
#include "gui/WdgButtonFlashGroup.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItemBar.h"
#include "support/RelojFalso.h"

namespace {

// Reads only the pixel offset of the position and ignores the relative scale, so the tests that
// use it expect places given in absolute pixels.
float offsetX(const CEGUI::Window* w) { return w->getPosition().d_x.d_offset; }
float offsetY(const CEGUI::Window* w) { return w->getPosition().d_y.d_offset; }
// Unlike the two helpers above, this reads the size CEGUI has worked out in pixels, with any
// relative part already resolved.
float anchoPx(const CEGUI::Window* w) { return w->getPixelSize().d_width; }

// Gives each test a running CEGUI with the program's own window types registered and a fresh root
// sheet to hang its widgets on.
class PanelsTest : public GuiPrueba {
protected:
    void SetUp() override {
        // The base comes first because the steps after it need CEGUI to be running; the root sheet
        // comes last, once the types are registered.
        GuiPrueba::SetUp();
        // The condition is true at every call, so SuiGeneris_14 resolves to the Noto Sans font.
        // The option rows test relies on this when it expects that font's name on the labels.
        FontSelector::instance().addAlias("SuiGeneris_14", "notosansdisplay_regular_14", [] { return true; }, &ensureCeguiFont);
        registrarTiposPropios();
        raiz = crearHojaRaiz();
    }
    void TearDown() override {
        // The menu metrics are globals that outlive a test. Setting them back to zero keeps one
        // test's screen size from leaking into the next.
        updateMenuMetrics(0, 0);
        GuiPrueba::TearDown();
    }
    CEGUI::Window* raiz = nullptr;
};

TEST_F(PanelsTest, PanelFillsTheAreaRightOfTheMenuColumnAndBelowTheHeaderAndFollowsResizes) {
    updateMenuMetrics(ANCHO, ALTO);
    GUIPanel panel(this, raiz);
    CEGUI::Window* w = panel.getWindow();
    EXPECT_EQ(cegui07::getParent(w), raiz);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.owner, this);
    struct Caso {
        int ancho, alto;
    };
    // The first case skips resize() and so checks the area the constructor gave the panel; the
    // other two check what resize() makes of a smaller screen.
    for (const Caso caso : {Caso{ANCHO, ALTO}, Caso{300, 200}, Caso{280, 230}}) {
        // The metrics are renewed before the resize, and the expected values below read the same
        // globals, so both sides speak of the same screen size.
        updateMenuMetrics(static_cast<float>(caso.ancho), static_cast<float>(caso.alto));
        if (caso.ancho != ANCHO) panel.resize(caso.ancho, caso.alto);
        EXPECT_EQ(w->getSize(), CEGUI::USize(CEGUI::UDim(0, static_cast<float>(caso.ancho) - menuColumnWidth),
                                             CEGUI::UDim(0, static_cast<float>(caso.alto) - menuHeaderHeight)))
            << caso.ancho;
        EXPECT_FLOAT_EQ(offsetX(w), menuColumnWidth);
        EXPECT_FLOAT_EQ(offsetY(w), menuHeaderHeight);
    }
}

// Walks one panel through a whole cycle: shown, fully opaque, fading out, hidden by stepFade(),
// and shown again. Nothing moves between steps, because the alpha changes only when the test
// advances the clock and calls stepFade().
TEST_F(PanelsTest, PanelFadingOutCannotBeShownUntilTheHostHasHiddenIt) {
    RelojFalso reloj{10000};
    GUIPanel panel(nullptr, raiz);
    CEGUI::Window* w = panel.getWindow();
    panel.beginShow();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FLOAT_EQ(w->getAlpha(), 0.01f);
    // Half the opacity is reached 200 ms after beginShow(), and at 500 ms in all the fade is over
    // and the alpha stays at 1.
    reloj.avanzar(200);
    panel.stepFade();
    EXPECT_NEAR(w->getAlpha(), 0.5f, 0.01f);
    reloj.avanzar(300);
    panel.stepFade();
    EXPECT_FLOAT_EQ(w->getAlpha(), 1.0f);

    panel.beginHide();
    // The fade-out is quicker than the fade-in: it is halfway after 100 ms, where the fade-in
    // needed 200.
    reloj.avanzar(100);
    panel.beginShow();  // still fading out: nothing
    panel.stepFade();
    EXPECT_TRUE(panel.hiding);
    EXPECT_NEAR(w->getAlpha(), 0.5f, 0.01f);
    // This makes 250 ms since beginHide(). Had the refused beginShow() restarted anything, the
    // panel would not be hidden at this step.
    reloj.avanzar(150);
    panel.stepFade();  // the fade has ended: the host hides it
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.hiding);
    panel.beginShow();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FLOAT_EQ(w->getAlpha(), 0.01f);
    // A shown panel is not shown again (its fade goes on).
    reloj.avanzar(200);
    // If this second call restarted the fade, the step after it would give an alpha near 0.01
    // instead of the 0.5 due 200 ms after the first call.
    panel.beginShow();
    panel.stepFade();
    EXPECT_NEAR(w->getAlpha(), 0.5f, 0.01f);
}

// Adds an option layout over the root sheet, and keeps the carrousels its rows point to.
class OptionsLayoutTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // Runs after the base has added the font alias and before the layout is built, so the rows
        // find their label font.
        resolveDefaultFonts();
        opciones = std::make_unique<OptionsLayout>(raiz);
    }
    void TearDown() override {
        // The rows hold plain pointers to the carrousels, so the layout goes first, then the
        // carrousels, and CEGUI last.
        opciones.reset();
        carrouseles.clear();
        PanelsTest::TearDown();
    }
    // The fixture owns the carrousel and the caller gets a plain pointer. It stays valid when the
    // vector grows, since only the unique_ptr moves. With items at 0 the loop adds nothing and the
    // carrousel is empty.
    WdgCarrousel* carrousel(int items, float anchoItem) {
        carrouseles.push_back(std::make_unique<WdgCarrousel>(raiz, false));
        for (int i = 0; i < items; ++i) carrouseles.back()->addItem(new WdgCarrouselItemBar(i, 4, anchoItem, 20));
        return carrouseles.back().get();
    }
    // The frame of a row is found as the direct parent of its label.
    static CEGUI::Window* marco(const OptionsLayout::Row& fila) { return cegui07::getParent(fila.label); }

    std::vector<std::unique_ptr<WdgCarrousel>> carrouseles;
    std::unique_ptr<OptionsLayout> opciones;
};

TEST_F(OptionsLayoutTest, RowsStackEveryFortyPixelsWithLabelsAndTwoAlignedColumns) {
    WdgCarrousel* estrecho = carrousel(3, 60);
    WdgCarrousel* ancho = carrousel(3, 100);
    WdgCarrousel* vacio = carrousel(0, 0);
    CEGUI::Window* caja = cegui07::createWindow("Felt9/Editbox", "caja");
    cegui07::addChildWindow(raiz, caja);
    caja->setSize(CEGUI::USize(CEGUI::UDim(0, 50), CEGUI::UDim(0, 30)));
    // Both gaps are read before any row is added, because addRow() evens them out and the original
    // values would be lost.
    const float huecoEstrecho = estrecho->getButtonGap();
    const float huecoAncho = ancho->getButtonGap();
    // With equal gaps the alignment check further down would pass without any alignment, so the
    // test stops here if they do not differ.
    ASSERT_LT(huecoEstrecho, huecoAncho);

    opciones->addRow({"Speed", estrecho, nullptr});
    opciones->addRow({"Nothing here", nullptr, nullptr});  // not recorded: the next row takes its place
    opciones->addRow({"A much longer label", ancho, nullptr});
    opciones->addRow({"Name", nullptr, caja});
    opciones->addRow({"Empty", vacio, nullptr});
    ASSERT_EQ(opciones->rows.size(), 4u);

    // Four recorded rows of 40 pixels make 160; the row without a widget adds no height.
    EXPECT_FLOAT_EQ(opciones->container->getPixelSize().d_height, 160.0f);
    const float w = std::max({estrecho->size[0], ancho->size[0], vacio->size[0]});
    const float finEtiquetas = opciones->maxLabelWidth + 50;
    const float borde = finEtiquetas + w;
    // The second column starts at the nearer of two limits. With labels 120 wide and w = 200,
    // finEtiquetas is 170, borde 370 and xWidget min(170, 250) = 170. With labels 300 wide they
    // are 350, 550 and 250, so the widget starts before the labels' column ends.
    const float xWidget = std::min(finEtiquetas, w + 50);
    for (std::size_t i = 0; i < opciones->rows.size(); ++i) {
        const OptionsLayout::Row& fila = opciones->rows[i];
        CEGUI::Window* m = marco(fila);
        EXPECT_FLOAT_EQ(offsetY(m), 40.0f * static_cast<float>(i)) << i;
        // A frame is 2 pixels shorter than the 40-pixel step, which leaves a thin gap between
        // rows.
        EXPECT_FLOAT_EQ(m->getPixelSize().d_height, 38.0f);
        // As ARGB this is black with an alpha of 0x15, 21 out of 255, so the frame only darkens
        // what is behind it slightly.
        EXPECT_EQ(CEGUI::PropertyHelper<CEGUI::ColourRect>::fromString(m->getProperty("ClientAreaColour")).d_top_left.getARGB(),
                  0x15000000u);
        EXPECT_FLOAT_EQ(offsetX(fila.label), 8.0f);
        EXPECT_EQ(fila.label->getFont()->getName(), "notosansdisplay_regular_14");
        // A carrousel lies inside its frame, which therefore reaches the right edge; a plain
        // widget lies beside its frame, which stops where the widget starts.
        EXPECT_FLOAT_EQ(m->getSize().d_width.d_offset, fila.carrousel ? borde : xWidget) << i;
        if (fila.carrousel) {
            EXPECT_EQ(cegui07::getParent(fila.carrousel->window), m);
            EXPECT_FLOAT_EQ(fila.carrousel->position[0], borde - w / 2);
            // This is the bottom edge of the carrousel when centred in the 38-pixel frame: a
            // height of 20 gives (38 - 20) / 2 + 20 = 29.
            EXPECT_FLOAT_EQ(fila.carrousel->position[1], (38 - fila.carrousel->size[1]) / 2 + fila.carrousel->size[1]);
        }
    }
    // Each label as wide as the widest so far; the arrows of the carrousels with items line up.
    float hastaAhora = 0;
    // The widths are a running maximum, so a short label above a long one keeps its narrower
    // width. The maximum after the last row must equal maxLabelWidth.
    for (const auto& fila : opciones->rows) {
        hastaAhora = std::max(hastaAhora, cegui07::renderedTextExtent(fila.label).width);
        EXPECT_FLOAT_EQ(fila.label->getSize().d_width.d_offset, hastaAhora);
    }
    EXPECT_FLOAT_EQ(hastaAhora, opciones->maxLabelWidth);
    // Both end with the wider gap, cut to whole pixels; the wider carrousel's own gap is truncated
    // too.
    EXPECT_FLOAT_EQ(estrecho->getButtonGap(), std::trunc(huecoAncho));
    EXPECT_FLOAT_EQ(ancho->getButtonGap(), std::trunc(huecoAncho));
    // The widget stretches over the second column at its row.
    EXPECT_FLOAT_EQ(offsetX(caja), xWidget);
    // The box belongs to the third recorded row, index 2, hence 2 * 40. It would be at 120 if the
    // row without a widget had been recorded.
    EXPECT_FLOAT_EQ(offsetY(caja), 80.0f);
    EXPECT_FLOAT_EQ(caja->getSize().d_width.d_offset, borde - xWidget);
    // Only the width is stretched; the height stays at the 30 pixels set above.
    EXPECT_FLOAT_EQ(caja->getPixelSize().d_height, 30.0f);
    // The frames light up under the pointer.
    EXPECT_TRUE(CEGUI::AnimationManager::getSingleton().isAnimationPresent("HighlightOn"));
    EXPECT_TRUE(CEGUI::AnimationManager::getSingleton().isAnimationPresent("HighlightOff"));
}

TEST_F(OptionsLayoutTest, ALabelThatGrowsWidensItsRowAndTheRowsAfterIt) {
    // The three carrousels are built alike, so only the labels can change the widths in this test.
    for (const char* texto : {"One", "Two", "Three"}) opciones->addRow({texto, carrousel(2, 60), nullptr});
    const float antes = opciones->maxLabelWidth;
    // Reads the widths anew at each call, so the same lambda serves before and after a change.
    const auto anchos = [&] {
        std::vector<float> a;
        for (const auto& fila : opciones->rows) a.push_back(fila.label->getSize().d_width.d_offset);
        return a;
    };
    // The test calls nothing on the layout: the change of text alone must make it measure and
    // place the rows again.
    cegui07::setText(opciones->rows[1].label, "A label grown by a new language");
    const float despues = opciones->maxLabelWidth;
    // The new text must be wider by a clear margin, so that the comparisons below cannot pass on
    // nearly equal widths.
    EXPECT_GT(despues, antes + 50);
    // The row above the grown label stands at the old maximum, while the grown row and the one
    // after it take the new one. The frame of the first row already ends by the new maximum, as
    // the next check shows.
    EXPECT_EQ(anchos(), (std::vector<float>{antes, despues, despues}));
    EXPECT_FLOAT_EQ(marco(opciones->rows[0])->getSize().d_width.d_offset, despues + 50 + opciones->rows[0].carrousel->size[0]);
    // The next change brings the earlier rows up too.
    cegui07::setText(opciones->rows[0].label, "Uno");
    // "Uno" is a short text, yet its label takes the full width: the maximum does not shrink, and
    // a new pass starts from it.
    EXPECT_EQ(anchos(), (std::vector<float>{despues, despues, despues}));
}

TEST_F(PanelsTest, TabMovesToTheNextVisibleEnabledEditBoxAndOnlyTabIsHandled) {
    std::vector<CEGUI::Window*> cajas;
    for (int i = 0; i < 3; ++i) {
        // The boxes need names of their own, because TabNavigation is given names and not window
        // pointers.
        cajas.push_back(cegui07::createWindow("Felt9/Editbox", "caja" + std::to_string(i)));
        cegui07::addChildWindow(raiz, cajas.back());
        cajas.back()->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 10), CEGUI::UDim(0, 40.0f * static_cast<float>(i))));
        cajas.back()->setSize(CEGUI::USize(CEGUI::UDim(0, 100), CEGUI::UDim(0, 30)));
    }
    TabNavigation tab;
    for (int i = 0; i < 3; ++i) tab.add("caja" + std::to_string(i));
    tab.add("no such box");
    // The test has activated no box itself, so adding the names must leave the first one active.
    // The unknown name is dropped, which keeps the count at 3.
    EXPECT_TRUE(cajas[0]->isActive());
    EXPECT_EQ(tab.names.size(), 3u);

    // The lists hold box indexes; atendida is what injectChar() must return, true only if Tab
    // found another box to go to.
    struct Caso {
        const char* nombre;
        int activa;
        std::vector<int> desactivadas, ocultas;
        int esperada;
        bool atendida;
    };
    // The search wraps round: from box 2 with box 0 hidden it tries 0, skips it and stops at 1. In
    // the last case no other box can take the focus, so box 2 keeps it and the character counts as
    // not handled.
    const Caso casos[] = {
        {"next", 0, {}, {}, 1, true},
        {"last to first", 2, {}, {}, 0, true},
        {"skips a disabled box", 0, {1}, {}, 2, true},
        {"skips a hidden box", 2, {}, {0}, 1, true},
        {"every other box disabled", 2, {0, 1}, {}, 2, false},
    };
    for (const Caso& caso : casos) {
        // The boxes are shared by the cases, so each case first undoes what the one before
        // disabled or hid.
        for (int i = 0; i < 3; ++i) {
            cajas[static_cast<std::size_t>(i)]->setEnabled(true);
            cajas[static_cast<std::size_t>(i)]->setVisible(true);
        }
        for (int i : caso.desactivadas) cajas[static_cast<std::size_t>(i)]->setEnabled(false);
        for (int i : caso.ocultas) cajas[static_cast<std::size_t>(i)]->setVisible(false);
        cajas[static_cast<std::size_t>(caso.activa)]->activate();
        // Activating a box directly, without Tab, must also move current; otherwise the next Tab
        // would start from the wrong box.
        EXPECT_EQ(tab.current, static_cast<std::size_t>(caso.activa)) << caso.nombre;
        EXPECT_EQ(cegui07::injectChar(9), caso.atendida) << caso.nombre;
        EXPECT_TRUE(cajas[static_cast<std::size_t>(caso.esperada)]->isActive()) << caso.nombre;
        EXPECT_EQ(tab.current, static_cast<std::size_t>(caso.esperada)) << caso.nombre;
    }
    // Another character goes to the box as typing.
    cajas[0]->setEnabled(true);
    // The last case left box 0 disabled, so it is enabled again before it is activated.
    cajas[0]->activate();
    cegui07::injectChar('a');
    EXPECT_TRUE(cajas[0]->isActive());
    EXPECT_EQ(cegui07::getText(cajas[0]), "a");
}

TEST_F(PanelsTest, ListRowCarriesThePaddingMarkupOnlyWhenPaddedAndTheSkinColours) {
    // Only the address matters: it must come back unchanged from getUserData().
    int dato = 7;
    struct Caso {
        bool relleno;
        void* datos;
        std::string texto;
    };
    for (const Caso& caso : {Caso{true, &dato, "[padding='l:15 t:10 r:0 b:10']Row"}, Caso{false, nullptr, "Row"}}) {
        // The item lives on the stack although it is marked as auto-deleted. That holds only
        // because it is never added to a list box, which would delete it.
        MyListBoxTextItem item("Row", caso.datos, caso.relleno);
        EXPECT_EQ(std::string(item.getText().c_str()), caso.texto);
        EXPECT_EQ(item.getUserData(), caso.datos);
        EXPECT_EQ(item.getID(), 0u);
        EXPECT_FALSE(item.isDisabled());
        EXPECT_TRUE(item.isAutoDeleted());
        // Stops the test here on a null image, since the next check dereferences it.
        ASSERT_NE(item.getSelectionBrushImage(), nullptr);
        EXPECT_EQ(item.getSelectionBrushImage()->getName(), "Felt9/ListboxSelectionBrush");
        EXPECT_EQ(item.getTextColours().d_top_left, CEGUI::Colour(0.85f, 0.85f, 0.85f, 1));
        EXPECT_EQ(item.getSelectionColours().d_bottom_right,
                  CEGUI::Colour(30.0f / 255.0f, 92.0f / 255.0f, 58.0f / 255.0f, 1));
    }
}

// Position, button size and gap are set after the buttons are added, so it is update() that must
// place them.
TEST_F(PanelsTest, FlashButtonColumnPlacesAndSizesEveryButtonBelowTheOneBefore) {
    WdgButtonFlashGroup grupo;
    for (const char* texto : {"One", "Two", "Three"}) grupo.add(std::make_unique<WdgButtonFlash>(texto, raiz));
    grupo.position = {10, 30, 0};
    grupo.buttonSize = {150, 40, 0};
    grupo.gap = 35;
    gl->bindTarget();
    grupo.update();
    for (std::size_t i = 0; i < grupo.buttons.size(); ++i) {
        CEGUI::Window* boton = grupo.buttons[i]->button;
        ASSERT_NE(boton, nullptr);
        EXPECT_FLOAT_EQ(offsetX(boton), 10.0f);
        // One step is a height of 40 plus the gap of 35, so the three tops are at 30, 105 and 180.
        EXPECT_FLOAT_EQ(offsetY(boton), 30.0f + 75.0f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(anchoPx(boton), 150.0f);
        EXPECT_FLOAT_EQ(boton->getPixelSize().d_height, 40.0f);
    }
}

}  // namespace
