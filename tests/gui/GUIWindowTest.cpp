// The window base on real CEGUI: translation of text ids with button fitting and language
// changes, the show/hide discipline over the GUI sheet, the window list, layouts and their
// errors, the cursor and width helpers, the default fonts and the game-family names.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "foundation/ElementoTraducible.h"
#include "foundation/FontSelector.h"
#include "foundation/UiLanguage.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWindow.h"
#include "gui/WidgetBuilder.h"
#include "support/IdiomaActual.h"

namespace {

using GUIWindowTest = GuiPrueba;

// Builds small window trees in a live CEGUI, drives GUIWindow through them and reads the results
// back from CEGUI and from shared globals. The fixture starts CEGUI before a TEST_F body, and the
// windows a body owns go at its end, before TearDown. `pantalla` gives a hidden root and `hijo`
// hangs plain CEGUI windows under it, after which a test calls retranslate, show or hide. The
// window list, currentWindow, the UI dictionary and FontSelector are shared state, so list sizes
// are compared with a count taken first. The last test uses no CEGUI window, only the dictionary.
CEGUI::UVector2 pixeles(float x, float y) { return {CEGUI::UDim(0, x), CEGUI::UDim(0, y)}; }

// A CEGUI child of `padre` of `tipo` with a text, at (x, y) and of w × h pixels.
CEGUI::Window* hijo(CEGUI::Window* padre, const std::string& tipo, const std::string& texto, float x, float y,
                    float w, float h) {
    CEGUI::Window* ventana = cegui07::createWindow(tipo);
    cegui07::setText(ventana, texto);
    // Position and size have scale 0, so they are absolute pixels: the numbers a test passes are
    // the ones its size and pixel checks meet, whatever the parent's size.
    ventana->setPosition(pixeles(x, y));
    cegui07::setSize(ventana, pixeles(w, h));
    cegui07::addChildWindow(padre, ventana);
    return ventana;
}

std::unique_ptr<GUIWindow> pantalla() {
    // The null parent makes it a top-level window, one that can become the GUI sheet. At 320 × 240
    // it covers the fixture's whole target, so window coordinates are also pixel coordinates.
    auto ventana = std::make_unique<GUIWindow>(nullptr, "DefaultWindow");
    ventana->resize(320, 240);
    return ventana;
}

TEST_F(GUIWindowTest, TranslatesIdsFitsButtonsOutsideBarsAndTranslatesAgainAfterALanguageChange) {
    // The type must be registered before the bar below is created, as CEGUI refuses to create a
    // window of an unknown type.
    registrarBotoneraPrueba();
    cargarDiccionario("en", {{304, "Play"}, {305, "Start a new match against the computer"}, {306, "Big"}});
    auto ventana = pantalla();
    CEGUI::Window* raiz = ventana->getWindow();
    cegui07::setText(raiz, "_304_");
    CEGUI::Window* etiqueta = hijo(raiz, "Felt9/StaticText", "Press _304_ now", 0, 0, 200, 20);
    CEGUI::Window* corto = hijo(raiz, "Felt9/Button", "_304_", 10, 30, 40, 20);
    CEGUI::Window* largo = hijo(raiz, "Felt9/Button", "_305_", 10, 60, 40, 20);
    CEGUI::Window* grande = hijo(raiz, "Felt9/Button", "_306_", 10, 90, 40, 20);
    // The font has to exist before setFont names it. It is taller than the 28-pixel minimum, which
    // makes this button the case where the text decides the height.
    cegui07::loadFont("khand_light_25.font");
    grande->setFont("khand_light_25");
    CEGUI::Window* barra = hijo(raiz, "GUIBotonera", "", 10, 140, 200, 40);
    CEGUI::Window* enBarra = hijo(barra, "Felt9/Button", "_304_", 0, 0, 40, 20);
    CEGUI::Window* fijo = hijo(raiz, "Felt9/StaticText", "No ids here", 0, 200, 200, 20);
    // Created last but nested in the first child, so the remembered order below can tell a
    // depth-first walk from creation order.
    CEGUI::Window* anidado = hijo(etiqueta, "Felt9/StaticText", "_305_", 0, 0, 100, 20);

    ventana->retranslate();

    EXPECT_EQ(cegui07::getText(raiz), "_304_") << "the root's own text stays";
    EXPECT_EQ(cegui07::getText(etiqueta), "Press Play now");
    EXPECT_EQ(cegui07::getText(anidado), "Start a new match against the computer");
    EXPECT_EQ(cegui07::getText(fijo), "No ids here");
    EXPECT_EQ(cegui07::getText(enBarra), "Play");

    // Outside a bar: max(text width + 25, 60) wide, at least 28 (or the text's height) high.
    const auto textoCorto = cegui07::renderedTextExtent(corto);
    // Makes sure the minimum is what decides: a text 30 wide would give 30 + 25 = 55, which is
    // raised to 60. With a wider text the next check would test the other branch.
    ASSERT_LT(textoCorto.width + 25, 60);
    EXPECT_EQ(corto->getPixelSize().d_width, 60);
    EXPECT_EQ(corto->getPixelSize().d_height, 28);
    const auto textoLargo = cegui07::renderedTextExtent(largo);
    ASSERT_GT(textoLargo.width + 25, 60);
    // The fraction of the text width is dropped before the margin is added: 210.6 gives 210 + 25 =
    // 235.
    EXPECT_EQ(largo->getPixelSize().d_width, std::trunc(textoLargo.width) + 25);
    const auto textoGrande = cegui07::renderedTextExtent(grande);
    ASSERT_GT(textoGrande.height, 28);
    // Reads the stored offset, so a fractional height is compared as it is. The button starts 20
    // high, and a text of 31.5 adds 11.5 to reach 31.5.
    EXPECT_FLOAT_EQ(cegui07::getSize(grande).d_y.d_offset, textoGrande.height) << "grown by the difference";
    // Inside a bar the button keeps its size.
    EXPECT_EQ(enBarra->getPixelSize().d_width, 40);
    EXPECT_EQ(enBarra->getPixelSize().d_height, 20);

    // Windows met in depth-first order, each with the text it had; the window without ids is absent.
    const std::vector<std::pair<CEGUI::Window*, std::string>> recordados = {
        {etiqueta, "Press _304_ now"}, {anidado, "_305_"}, {corto, "_304_"}, {largo, "_305_"},
        {grande, "_306_"},             {enBarra, "_304_"}};
    // The list holds the texts with their ids, not the translations, since a later language can
    // only be looked up from the id. The root is absent too, although its text has an id.
    EXPECT_EQ(ventana->translatedTexts, recordados);

    // What is shown: the translated buttons carry their texts in white over the felt.
    ventana->show(nullptr);
    dibujar();
    // The rectangle lies inside `largo`, which starts at (10, 60). Its light pixels can only come
    // from the caption.
    EXPECT_GT(pixelesClaros(12, 62, 56, 16), 10);
    // Two pixels right of and three below the corner of `corto`, clear of the centred caption, so
    // the button's own face shows.
    EXPECT_EQ(pixelArriba(12, 33), (cuevora::test::Rgba8{0x1E, 0x5C, 0x3A, 0xFF}));

    // A language change: every remembered window shows its id in the new language.
    cegui07::setText(fijo, "Still _304_ free");
    cargarDiccionario("es", {{304, "Jugar"}, {305, "Empezar"}, {306, "Grande"}});
    retranslateAll();
    EXPECT_EQ(cegui07::getText(etiqueta), "Press Jugar now");
    EXPECT_EQ(cegui07::getText(anidado), "Empezar");
    EXPECT_EQ(cegui07::getText(corto), "Jugar");
    EXPECT_EQ(cegui07::getText(largo), "Empezar");
    EXPECT_EQ(cegui07::getText(enBarra), "Jugar");
    EXPECT_EQ(ventana->translatedTexts, recordados);
    const auto textoNuevo = cegui07::renderedTextExtent(largo);
    // The width is worked out afresh from the new caption, so a button can shrink again after a
    // long text: 50.4 would give 75, and 30.4 would give 55 and so 60.
    EXPECT_EQ(largo->getPixelSize().d_width, std::max(std::trunc(textoNuevo.width) + 25, 60.0f));
}

TEST_F(GUIWindowTest, ShowAndHideTakeTurnsOnTheGuiSheet) {
    auto a = pantalla();
    auto b = pantalla();
    // Both children are declared after their parent and so are destroyed before it.
    auto hijoDeA = std::make_unique<GUIWindow>(a.get(), "Felt9/StaticText");
    auto superpuesta = std::make_unique<GUIWindow>(a.get(), "Felt9/StaticText");
    // Set after construction and before show, which is where it takes effect.
    superpuesta->isOverlay = true;
    EXPECT_FALSE(a->isVisible()) << "a window starts hidden";
    EXPECT_EQ(hijoDeA->getParent(), a.get());
    EXPECT_EQ(cegui07::getParent(hijoDeA->getWindow()), a->getWindow());

    // Showing a child first shows its parent, which becomes the sheet.
    hijoDeA->show(nullptr);
    // The sheet is the top of the tree, while currentWindow names the window that was asked for;
    // the two differ whenever a child is shown.
    EXPECT_EQ(cegui07::getGUISheet(), a->getWindow());
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(hijoDeA->isVisible());
    EXPECT_EQ(currentWindow, hijoDeA.get());
    // An overlay leaves the current window where it was.
    superpuesta->show(nullptr);
    EXPECT_EQ(currentWindow, hijoDeA.get());
    // Hiding a window that is not the sheet only hides it.
    hijoDeA->hide();
    EXPECT_FALSE(hijoDeA->isVisible());
    EXPECT_EQ(cegui07::getGUISheet(), a->getWindow());
    // Hiding a child does not reset currentWindow, so it can name a window that is not visible.
    EXPECT_EQ(currentWindow, hijoDeA.get());

    // b over a remembers a; hiding b shows a again, and the memory stays.
    b->show(a.get());
    EXPECT_EQ(cegui07::getGUISheet(), b->getWindow());
    EXPECT_EQ(currentWindow, b.get());
    EXPECT_FALSE(a->isVisible());
    b->hide();
    EXPECT_EQ(cegui07::getGUISheet(), a->getWindow());
    EXPECT_EQ(currentWindow, a.get());
    // The link to the previous window survives hide, which is what lets the show(nullptr) below
    // come back to `a`.
    EXPECT_EQ(b->getPrevious(), a.get());
    b->show(nullptr);  // a null previous keeps the remembered one
    b->hide();
    EXPECT_EQ(cegui07::getGUISheet(), a->getWindow());

    // A top-level sheet without a previous window empties the sheet.
    a->hide();
    // `a` came back through b's hide without taking `b` as its own previous window, so there is
    // nothing to return to and currentWindow becomes null as well.
    EXPECT_EQ(cegui07::getGUISheet(), nullptr);
    EXPECT_EQ(currentWindow, nullptr);
    EXPECT_FALSE(a->isOnScreen());
    EXPECT_FALSE(a->capturesInput());
}

TEST_F(GUIWindowTest, WindowListHoldsLiveWindowsInConstructionOrder) {
    // The list is shared by the whole process and may already hold windows, so only its growth and
    // its last entries are compared.
    const std::size_t antes = windowList.size();
    auto a = pantalla();
    auto b = pantalla();
    auto c = std::make_unique<GUIWindow>(a.get(), "DefaultWindow");
    auto d = pantalla();
    ASSERT_EQ(windowList.size(), antes + 4);
    // The list is flat: `c` stands in its place by construction, although it is a child of `a`.
    EXPECT_EQ(std::vector<GUIWindow*>(windowList.end() - 4, windowList.end()),
              (std::vector<GUIWindow*>{a.get(), b.get(), c.get(), d.get()}));
    b.reset();
    EXPECT_EQ(std::vector<GUIWindow*>(windowList.end() - 3, windowList.end()),
              (std::vector<GUIWindow*>{a.get(), c.get(), d.get()}));
    // A destroyed parent leaves its child window alive and parentless.
    a.reset();
    // The link is cut on both sides, in GUIWindow and in CEGUI. Otherwise destroying the parent
    // would take the child's CEGUI window with it.
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(cegui07::getParent(c->getWindow()), nullptr);
    c->show(nullptr);
    // With no parent left, `c` is a top-level window and becomes the sheet itself.
    EXPECT_EQ(cegui07::getGUISheet(), c->getWindow());
    c.reset();
    d.reset();
    EXPECT_EQ(windowList.size(), antes);
    // `c` was the sheet when it was destroyed, and the sheet must not go on pointing at its
    // window.
    EXPECT_EQ(cegui07::getGUISheet(), nullptr);
}

TEST_F(GUIWindowTest, LayoutsLoadHiddenAndTheirFailuresNameCegui) {
    cuevora::test::TempDir disenos;
    disenos.write("prueba.layout",
                  "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n"
                  "<Window type=\"DefaultWindow\" name=\"Raiz\">\n"
                  "  <Window type=\"Felt9/Button\" name=\"Jugar\"><Property name=\"Text\" value=\"_304_\" /></Window>\n"
                  "</Window>\n</GUILayout>\n");
    disenos.write("roto.layout", "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\"><Window type=\"NoSuchType\" /></GUILayout>\n");
    // Points the group at the temporary folder for this test alone, as SetUp sets it to the
    // repository's layouts each time.
    cegui07::setResourceGroupDirectory("layouts", disenos.path().string());
    cargarDiccionario("en", {{304, "Play"}});

    GUIWindow ventana("prueba.layout", nullptr);
    EXPECT_FALSE(cegui07::isVisible(ventana.getWindow(), true));
    ventana.retranslate();
    EXPECT_EQ(cegui07::getText(ventana.getWindow()->getChild("Jugar")), "Play");

    // One file does not exist and the other is readable but asks for an unknown window type. Both
    // must come out as the same kind of error.
    for (const char* archivo : {"missing.layout", "roto.layout"}) {
        try {
            GUIWindow fallida(archivo, nullptr);
            ADD_FAILURE() << archivo << " loaded";
        } catch (const std::runtime_error& error) {
            const std::string texto = error.what();
            const std::string prefijo = "Error starting PantallaGUI ";
            EXPECT_EQ(texto.substr(0, prefijo.size()), prefijo) << texto;
            // The 1 stands for the closing newline, so at least one character must lie between
            // prefix and newline.
            EXPECT_GT(texto.size(), prefijo.size() + 1) << "CEGUI's message follows";
            EXPECT_EQ(texto.back(), '\n');
        }
    }
}

// A CEGUI window type whose factory makes no window.
class FabricaNula : public CEGUI::WindowFactory {
public:
    FabricaNula() : CEGUI::WindowFactory("NoWindowAtAll") {}
    CEGUI::Window* createWindow(const CEGUI::String&) override { return nullptr; }
    // Nothing was made, so there is nothing to free.
    void destroyWindow(CEGUI::Window*) override {}
};

TEST_F(GUIWindowTest, AWindowCeguiDoesNotMakeIsAStartError) {
    FabricaNula fabrica;
    // The manager keeps only a pointer to this local object, so the factory has to be removed
    // before the test body ends.
    CEGUI::WindowFactoryManager::getSingleton().addFactory(&fabrica);
    const std::size_t antes = windowList.size();
    try {
        GUIWindow ventana(nullptr, "NoWindowAtAll");
        ADD_FAILURE() << "a window without a CEGUI window";
    } catch (const std::runtime_error& error) {
        // Without a CEGUI exception there is no message to add, so the newline follows the name
        // directly, with no space between.
        EXPECT_STREQ(error.what(), "Error starting PantallaGUI\n");
    }
    // The constructor threw, so no destructor will run for the window and it must not leave an
    // entry in the list.
    EXPECT_EQ(windowList.size(), antes);
    CEGUI::WindowFactoryManager::getSingleton().removeFactory("NoWindowAtAll");
    abandonarCegui();
}

TEST_F(GUIWindowTest, HandCursorReachesDirectChildrenOnly) {
    auto ventana = pantalla();
    CEGUI::Window* hijoDirecto = hijo(ventana->getWindow(), "Felt9/StaticText", "", 0, 0, 10, 10);
    CEGUI::Window* nieto = hijo(hijoDirecto, "Felt9/StaticText", "", 0, 0, 10, 10);
    setHandCursor(ventana->getWindow());
    EXPECT_EQ(cegui07::getMouseCursor(ventana->getWindow()), "set:Felt9 image:MouseHand");
    EXPECT_EQ(cegui07::getMouseCursor(hijoDirecto), "set:Felt9 image:MouseHand");
    // Only one level is reached; windows nested deeper need a call on their own parent.
    EXPECT_EQ(cegui07::getMouseCursor(nieto), "");
}

TEST_F(GUIWindowTest, FitButtonWidthGivesPushButtonsAtLeastSeventyPixels) {
    auto ventana = pantalla();
    CEGUI::Window* boton = hijo(ventana->getWindow(), "Felt9/Button", "OK", 0, 0, 200, 33);
    CEGUI::Window* texto = hijo(ventana->getWindow(), "Felt9/StaticText", "OK", 0, 40, 200, 20);
    CEGUI::Window* largo = hijo(ventana->getWindow(), "Felt9/Button", "A rather long caption for a button", 0, 80, 20, 20);
    // The function has the form of a CEGUI event handler: it finds its window in the arguments and
    // returns true for handled.
    for (CEGUI::Window* w : {boton, texto, largo}) EXPECT_TRUE(fitButtonWidth(CEGUI::WindowEventArgs(w)));
    EXPECT_EQ(boton->getPixelSize().d_width, 70);
    EXPECT_EQ(boton->getPixelSize().d_height, 33) << "the height is kept";
    // The 70-pixel minimum belongs to the button type. A static text with the same "OK" gets just
    // its text's width.
    EXPECT_FLOAT_EQ(texto->getPixelSize().d_width, cegui07::renderedTextExtent(texto).width);
    EXPECT_LT(texto->getPixelSize().d_width, 70);
    // Above the minimum the width is the text's own, without the 25-pixel margin that retranslate
    // adds.
    EXPECT_FLOAT_EQ(largo->getPixelSize().d_width, cegui07::renderedTextExtent(largo).width);
    EXPECT_GT(largo->getPixelSize().d_width, 70);
}

TEST_F(GUIWindowTest, DefaultFontsAreResolvedInOrderForTheCurrentLanguage) {
    std::vector<std::string> pedidas;
    // Stands in for the font loader and notes which alias was asked for, so the order of the
    // requests can be checked without loading a font.
    const auto anotar = [&pedidas](const std::string& alias, const std::string&) { pedidas.push_back(alias); };
    const auto ruso = [] { return isLanguageRu(); };
    const auto siempre = [] { return true; };
    auto& fuentes = FontSelector::instance();
    // The first candidate whose condition holds is taken. The one for Russian must therefore come
    // before the one that always holds, or it would never be chosen.
    fuentes.addAlias("PTSans_10", {{"notosansdisplay_regular_9", ruso}, {"notosansdisplay_regular_10", siempre}}, anotar);
    fuentes.addAlias("SuiGeneris_14", {{"notosansdisplay_regular_14", siempre}}, anotar);
    fuentes.addAlias("khand_light_25", {{"notosansdisplay_regular_22", ruso}, {"khand_light_25", siempre}}, anotar);

    IdiomaActual ingles("en");
    resolveDefaultFonts();
    // This is not the order of registration above, where PTSans_10 came first, so it is
    // resolveDefaultFonts that sets it.
    EXPECT_EQ(pedidas, (std::vector<std::string>{"khand_light_25", "SuiGeneris_14", "PTSans_10"}));
    EXPECT_EQ(fontKhandLight25, "khand_light_25");
    EXPECT_EQ(fontSuiGeneris14, "notosansdisplay_regular_14");
    EXPECT_EQ(fontPTSans10, "notosansdisplay_regular_10");

    IdiomaActual rusa("ru");
    pedidas.clear();
    auto ventana = pantalla();  // every window resolves them on construction
    EXPECT_EQ(pedidas, (std::vector<std::string>{"khand_light_25", "SuiGeneris_14", "PTSans_10"}));
    // The conditions are evaluated again at each resolve, so the same aliases now give other
    // fonts. SuiGeneris_14 has a single candidate and does not depend on the language.
    EXPECT_EQ(fontKhandLight25, "notosansdisplay_regular_22");
    EXPECT_EQ(fontPTSans10, "notosansdisplay_regular_9");
}

TEST(GameTypeDisplayName, FamiliesShowTheShippedTextsOthersTheirCapitalisedName) {
    // The dictionary path below is relative to bin, so the work folder must be set before loading.
    cuevora::test::WorkFolderScope carpeta(cuevora::test::sourceDir() / "bin");
    IdiomaActual ingles("en");
    loadUiDictionary("../lang/ui");
    // The ids are written out because they do not follow from the position: 240 is not among them.
    const std::pair<const char*, int> familias[] = {{"pool", 235},        {"carom", 236},   {"snooker", 237},
                                                    {"poolbritish", 238}, {"pyramid", 239}, {"poolchinese", 241}};
    for (const auto& [familia, id] : familias) {
        // Stops at a missing id, so the comparison below is not made against a text that does not
        // exist.
        ASSERT_TRUE(uiDictionary.contains(id)) << id;
        EXPECT_EQ(gameTypeDisplayName(familia), uiDictionary.getText(id)) << familia;
    }
    EXPECT_EQ(gameTypeDisplayName("pool"), "Pool");
    // Not one of the families above, so the name itself is shown with its first letter raised.
    EXPECT_EQ(gameTypeDisplayName("billiards"), "Billiards");
    EXPECT_EQ(gameTypeDisplayName("Pool"), "Pool");
    // An empty name has no first letter to raise and stays empty.
    EXPECT_EQ(gameTypeDisplayName(""), "");
}

}  // namespace
