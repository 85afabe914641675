// The widget builder on the Felt9 skin: each short type gets the properties, font and cursor
// of its row, its text (but "Spinner" and "HorizontalScrollbar"), place, size and parent;
// "Button" gets its padding markup, its height and a fitted width; unknown types are refused;
// comboboxes are fitted to their items.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWindow.h"
#include "gui/WidgetBuilder.h"

namespace {

using WidgetBuilderTest = GuiPrueba;

// Pure pixel offsets with a scale of 0, so the value does not depend on the parent's size. Serves
// for positions and sizes alike.
CEGUI::UVector2 pixeles(float x, float y) { return {CEGUI::UDim(0, x), CEGUI::UDim(0, y)}; }

// Property values are compared without regard to case, so "False" in a row matches "false" from
// CEGUI. The lambda takes an unsigned char because `tolower` is undefined for negative values.
std::string minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::tolower(c); });
    return texto;
}

// Passing false stops CEGUI from falling back to the default font, so a widget that was given no
// font yields an empty string instead of the default's name.
std::string fuentePropia(const CEGUI::Window* w) {
    const CEGUI::Font* fuente = w->getFont(false);
    return fuente ? fuente->getName().c_str() : "";
}

const char* const MANO = "set:Felt9 image:MouseHand";

// One expected set-up. Rows are filled by position, so a new field belongs at the end with a
// default, or the flags of existing rows shift.
struct Fila {
    std::string tipo;
    std::map<std::string, std::string> propiedades;
    std::string fuente;   // the window's own font; empty for none
    bool mano = false;    // the hand cursor on the window
    bool texto = true;    // the text is set
    // Extra checks, run last on the finished widget. A row that has them but no hand cursor also
    // skips the check for an empty cursor.
    std::function<void(CEGUI::Window*)> ademas = nullptr;
    bool tamano = true;   // the size is the one given (a popup menu sizes itself to its items)
    std::string sufijo{};  // what the widget adds to a text (a multi-line edit box its line end)
};

TEST_F(WidgetBuilderTest, EachShortTypeGetsTheSetUpOfItsRow) {
    const auto listaSimple = [](bool multiple) {
        // The flag is captured by value because the returned check runs later, from the table,
        // when the outer parameter is gone.
        return [multiple](CEGUI::Window* w) { EXPECT_EQ(static_cast<CEGUI::Listbox*>(w)->isMultiselectEnabled(), multiple); };
    };
    const auto combo = [](CEGUI::Window* w) {
        auto* c = static_cast<CEGUI::Combobox*>(w);
        EXPECT_TRUE(c->isReadOnly());
        EXPECT_TRUE(c->isSortEnabled());
        EXPECT_FALSE(c->isClippedByParent());
        EXPECT_EQ(cegui07::getMouseCursor(w), MANO);
        // The pointer over a combobox is really over one of its child windows, and CEGUI shows the
        // cursor of the window under it, so each child needs the hand too.
        for (std::size_t i = 0; i < w->getChildCount(); ++i) EXPECT_EQ(cegui07::getMouseCursor(w->getChildAtIdx(i)), MANO);
    };
    const std::vector<Fila> filas = {
        {"DefaultWindow", {}, ""},
        {"Felt9/TextButton", {}, "button", true, true,
         [](CEGUI::Window* w) { EXPECT_EQ(w->getPixelSize().d_width, 70) << "fitted: at least 70"; }},
        {"Felt9/StaticText", {{"BackgroundEnabled", "False"}, {"FrameEnabled", "False"}}, ""},
        {"Felt9/StaticImage", {{"Image", "set:Felt9 image:Tick"}, {"FrameEnabled", "False"}}, ""},
        {"Felt9/StaticTextChat", {{"BackgroundEnabled", "True"}, {"VertScrollbar", "True"}, {"FrameEnabled", "True"}}, ""},
        {"Felt9/RadioButton", {}, "notosansdisplay_medium_11", true},
        {"Felt9/Editbox", {}, ""},
        {"Felt9/ChatEditbox", {}, ""},
        {"Felt9/Spinner", {}, "notosansdisplay_medium_11", true, false},
        {"Felt9/HorizontalScrollbar", {}, "", false, false,
         [](CEGUI::Window* w) { EXPECT_FLOAT_EQ(static_cast<CEGUI::Scrollbar*>(w)->getStepSize(), 0.01f); }},
        {"Felt9/Checkbox", {}, "notosansdisplay_medium_11", true},
        {"Felt9/Combobox", {}, "notosansdisplay_medium_11", true, true, combo},
        {"Felt9/ComboboxStyle2", {}, "notosansdisplay_medium_11", true, true, combo},
        {"Felt9/ScrollablePane", {}, ""},
        {"Felt9/Listbox", {}, "", false, true, listaSimple(false)},
        {"Felt9/ChatUserListbox", {}, "", false, true, listaSimple(false)},
        {"Felt9/DrillsListbox", {}, "", false, true, listaSimple(false)},
        {"Felt9/OnlineMatchPlayersListbox", {}, "", false, true, listaSimple(true)},
        {"Felt9/FrameWindow",
         {{"TitlebarEnabled", "False"}, {"FrameEnabled", "False"}, {"CloseButtonEnabled", "False"}, {"RollUpEnabled", "False"}},
         ""},
        {"Felt9/ModernMessageBoxWindow", {{"TitlebarEnabled", "False"}, {"FrameEnabled", "True"}, {"CloseButtonEnabled", "False"}}, ""},
        {"Felt9/ModernFrameWindow", {{"TitlebarEnabled", "False"}, {"FrameEnabled", "True"}, {"CloseButtonEnabled", "False"}}, ""},
        {"Felt9/MultiLineEditbox", {}, "", false, true, nullptr, true, "\n"},
        {"Felt9/PopupMenu", {}, "", false, true, nullptr, false, ""},
        {"Felt9/MenuItem", {}, "notosansdisplay_regular_10", true},
    };

    // The parent gets a real size before any child is made. All the rows' widgets are added to
    // this one window and drawn together at the end.
    GUIWindow ventana(nullptr, "DefaultWindow");
    ventana.resize(ANCHO, ALTO);
    for (const Fila& fila : filas) {
        SCOPED_TRACE(fila.tipo);
        // For a static image the text argument is the image to show, so it must be a valid image
        // name, and the row expects it back in the `Image` property as well.
        const std::string texto = fila.tipo == "Felt9/StaticImage" ? "set:Felt9 image:Tick" : "Hello";
        CEGUI::Window* w = nullptr;
        createChildWindow(w, fila.tipo, pixeles(5, 7), ventana.getWindow(), texto.c_str(), pixeles(100, 30));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getType(), fila.tipo.c_str());
        EXPECT_EQ(cegui07::getParent(w), ventana.getWindow());
        EXPECT_EQ(w->getPosition(), pixeles(5, 7));
        // The text button is left out because its width is fitted to the text: given 100, it ends
        // at 70, which its own extra check covers.
        if (fila.tamano && fila.tipo != "Felt9/TextButton") {
            EXPECT_EQ(cegui07::getSize(w), pixeles(100, 30));
        }
        for (const auto& [nombre, valor] : fila.propiedades)
            EXPECT_EQ(minusculas(cegui07::getProperty(w, nombre)), minusculas(valor)) << nombre;
        EXPECT_EQ(fuentePropia(w), fila.fuente);
        if (fila.mano) {
            EXPECT_EQ(cegui07::getMouseCursor(w), MANO);
        } else if (!fila.ademas) {
            EXPECT_EQ(cegui07::getMouseCursor(w), "");
        }
        if (fila.texto) {
            EXPECT_EQ(cegui07::getText(w), texto + fila.sufijo);
        } else {
            // For the types whose text is not set, it is enough that the given text did not
            // arrive; what they hold instead is left open.
            EXPECT_NE(cegui07::getText(w), texto);
        }
        if (fila.ademas) fila.ademas(w);
    }
    // The skinned widgets draw without complaint.
    ventana.show(nullptr);
    dibujar();
}

TEST_F(WidgetBuilderTest, ButtonsGetPaddingMarkupAButtonHeightAndAFittedWidth) {
    GUIWindow ventana(nullptr, "DefaultWindow");
    ventana.resize(ANCHO, ALTO);
    CEGUI::Window* boton = nullptr;
    // The text is long enough to pass the minimum width of 70, so the equality below tests the
    // fitting and not the minimum.
    createPlainChildWindow(boton, "Felt9/Button", ventana.getWindow(), "Play a long game now");
    EXPECT_EQ(cegui07::getText(boton), "[padding='l:18 t:0 r:18 b:3']Play a long game now");
    EXPECT_EQ(fuentePropia(boton), "button");
    EXPECT_EQ(cegui07::getMouseCursor(boton), MANO);
    EXPECT_EQ(boton->getPixelSize().d_height, 28) << "no height given: 28";
    // Measured from the text with its markup, so the 18 pixels of padding on each side are part of
    // the extent that the button's width must equal.
    const float ancho = cegui07::renderedTextExtent(boton).width;
    EXPECT_GT(ancho, 70);
    EXPECT_FLOAT_EQ(boton->getPixelSize().d_width, ancho) << "the padding counts";

    CEGUI::Window* alto = nullptr;
    // A width of 0 is replaced by the fitted one, here the minimum of 70 since "OK" is short,
    // while the given height of 40 replaces the default 28.
    createChildWindow(alto, "Felt9/Button", pixeles(0, 40), ventana.getWindow(), "OK", pixeles(0, 40));
    EXPECT_EQ(alto->getPixelSize().d_height, 40);
    EXPECT_EQ(alto->getPixelSize().d_width, 70);
    CEGUI::Window* sinTexto = nullptr;
    // With neither parent nor text, no padding markup is added either. The size is checked as
    // scale and offset, not in pixels, because it is the 0.1 scale that must survive.
    createChildWindow(sinTexto, "Felt9/Button", pixeles(0, 90), nullptr, nullptr,
                      {CEGUI::UDim(0, 0), CEGUI::UDim(0.1f, 0)});
    EXPECT_EQ(cegui07::getText(sinTexto), "");
    EXPECT_EQ(cegui07::getSize(sinTexto).d_y, CEGUI::UDim(0.1f, 0)) << "a height by scale is kept";
    EXPECT_EQ(cegui07::getParent(sinTexto), nullptr);
    // No parent will destroy this window, so the test does it.
    cegui07::destroyWindow(sinTexto);

    // What is shown: the button's felt with its text in white.
    ventana.show(nullptr);
    dibujar();
    // The point (3, 3) lies inside the 18-pixel left padding, where no letter can cover the felt
    // colour.
    EXPECT_EQ(pixelArriba(3, 3), (cuevora::test::Rgba8{0x1E, 0x5C, 0x3A, 0xFF}));
    EXPECT_GT(pixelesClaros(0, 0, static_cast<int>(ancho), 28), 20);
}

TEST_F(WidgetBuilderTest, UnknownShortTypesAreRefusedBeforeAnythingIsMade) {
    CEGUI::Window* w = nullptr;
    // Covers an unknown name with the prefix, one without it, and the prefix with nothing after
    // it.
    for (const char* tipo : {"Felt9/Slider", "ProgressBar", "Felt9/"}) {
        try {
            createPlainChildWindow(w, tipo, nullptr, "x");
            // Reached only if the call did not throw. The explicit try block is there so that the
            // message can be compared exactly, and the pointer must still be null afterwards.
            ADD_FAILURE() << tipo;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), std::string("Type ") + tipo + " not rocognized.");
        }
        EXPECT_EQ(w, nullptr);
    }
}

TEST_F(WidgetBuilderTest, ComboboxesAreFittedToTheirItems) {
    GUIWindow ventana(nullptr, "DefaultWindow");
    CEGUI::Window* w = nullptr;
    createChildWindow(w, "Felt9/Combobox", pixeles(0, 0), ventana.getWindow(), nullptr, pixeles(120, 77));
    auto* combo = static_cast<CEGUI::Combobox*>(w);
    fitComboboxHeight(combo, 50, 150);
    EXPECT_EQ(combo->getPixelSize().d_height, 77) << "no items: left alone";
    // The list takes the items over and deletes them itself, as `ListboxTextItem` is auto-deleted
    // by default.
    for (const char* item : {"b", "a", "c"}) combo->addItem(new CEGUI::ListboxTextItem(item));
    // The item height depends on the font, so it is measured and the expected heights are worked
    // out from it.
    const float alto = combo->getListboxItemFromIndex(0)->getPixelSize().d_height;
    ASSERT_GT(alto, 0);
    struct Caso {
        float minimo, maximo, esperado;
    };
    // Three items count as four lines plus 30 pixels: at 20 pixels a line that would be 110, kept
    // as it is between 50 and 500. The second case is raised to its minimum of 1000, the third cut
    // to its maximum of 60.
    for (const Caso& c : {Caso{50, 500, 4 * alto + 30}, Caso{1000, 2000, 1000}, Caso{10, 60, 60}}) {
        fitComboboxHeight(combo, c.minimo, c.maximo);
        EXPECT_EQ(combo->getSize().d_height, CEGUI::UDim(0, c.esperado)) << c.minimo << " " << c.maximo;
        // The drop list gets the same height as the combobox, in absolute pixels with no scale
        // part.
        EXPECT_EQ(combo->getDropList()->getSize().d_height, CEGUI::UDim(0, c.esperado));
    }
}

}  // namespace
