// The menu screen base on real CEGUI with the shipped menu description and skin: the panels'
// cross-fade driven by injected clicks on a fake clock, showPanel, the fonts after a language
// change, the back button, the foot buttons' style and place, the column, and the OpenGL pass
// (what it draws, in which order, and the GL state it leaves).
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "gui/BackgroundLayout.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/GUIPanel.h"
#include "gui/PantallaMenu.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgButtonFlash.h"
#include "support/RelojFalso.h"

namespace {

// Two objects with distinct addresses serve as view and game; they are only handed to constructors
// and never read as a Vista or a JuegoBillar.
char vistaFalsa;
char juegoFalso;
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);
JuegoBillar* const JUEGO = reinterpret_cast<JuegoBillar*>(&juegoFalso);

// Shared by the panels and the overlay, which each append a name when drawn, so the sequence of
// names is the sequence of drawing.
std::vector<std::string> orden;

// A panel that records its drawing.
class PanelPrueba : public GUIPanel {
public:
    // The panel has no owner and sits directly in the host window it is given.
    PanelPrueba(CEGUI::Window* host, std::string n) : GUIPanel(nullptr, host), nombre(std::move(n)) {}
    void draw() override { orden.push_back(nombre); }
    std::string nombre;
};

// Replaces the overlay with a mark in orden, so the frame pass can be followed without drawing an
// overlay.
class MenuPrueba : public PantallaMenu {
public:
    MenuPrueba() : PantallaMenu("_7_", VISTA, JUEGO) {}
    void drawOverlay(float) override { orden.push_back("overlay"); }
};

// Asks the CEGUI button for the font it really uses, not the style for the one it should use.
std::string fuente(const WdgButtonFlash* b) { return b->button->getFont()->getName().c_str(); }

class PantallaMenuTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        // Each alias stands for the font of the same name, under a condition that is true at every
        // call.
        for (const char* alias : {"khand_light_25", "khand_semibold_26", "SuiGeneris_64"}) {
            const std::string f = std::string(alias) == "SuiGeneris_64" ? "SuiGeneris_64" : alias;
            FontSelector::instance().addAlias(alias, f, [] { return true; }, &ensureCeguiFont);
        }
        // The metrics must be set before the menu is built, since its column and buttons take
        // their sizes from them.
        updateMenuMetrics(ANCHO, ALTO);
        // A global flag, cleared here and again in TearDown(), so that no test depends on colours
        // loaded by another.
        menuColoursLoaded = false;
        // With a timeout this short, two clicks in a row on one button stay two single clicks and
        // are not joined into a double click.
        CEGUI::System::getSingleton().getDefaultGUIContext().setMouseButtonMultiClickTimeout(1e-6f);
        menu = std::make_unique<MenuPrueba>();
        menu->show(nullptr);
        // Whatever was recorded while the menu was built and shown is dropped, so each test starts
        // with an empty list.
        orden.clear();
    }
    void TearDown() override {
        // The panels live in the menu's window, so they are destroyed before the menu, and both
        // before CEGUI.
        paneles.clear();
        menu.reset();
        updateMenuMetrics(0, 0);
        menuColoursLoaded = false;
        GuiPrueba::TearDown();
    }
    // The fixture owns the panel; the pointer returned stays valid as more are added, because the
    // vector moves only the unique_ptr.
    PanelPrueba* panel(const std::string& nombre) {
        paneles.push_back(std::make_unique<PanelPrueba>(menu->getWindow(), nombre));
        return paneles.back().get();
    }
    void cuadro() {
        gl->bindTarget();
        // Calls onFrame() directly with the eased value 1, so the panels and buttons step while
        // the screen's own fade is left alone.
        menu->onFrame(1);
    }
    // Shown and not fading out, per panel.
    std::vector<std::array<bool, 2>> estados() const {
        // The second value is the hiding flag itself: {true, false} is a panel shown, {true, true}
        // one still seen while it fades out, and {false, false} one hidden.
        std::vector<std::array<bool, 2>> e;
        for (const auto& p : paneles) e.push_back({p->isVisible(), p->hiding});
        return e;
    }

    std::unique_ptr<MenuPrueba> menu;
    std::vector<std::unique_ptr<PanelPrueba>> paneles;
};

using E = std::vector<std::array<bool, 2>>;

TEST_F(PantallaMenuTest, MenuButtonsCrossFadeTheirPanelsAndShowPanelFadesTheOthers) {
    RelojFalso reloj{50000};
    PanelPrueba* a = panel("a");
    PanelPrueba* b = panel("b");
    // No button is linked to this panel, which is what the showPanel() part below depends on.
    PanelPrueba* suelto = panel("suelto");
    WdgButtonFlash* botonA = menu->addMenuButton("A", a);
    WdgButtonFlash* botonB = menu->addMenuButton("B", b);
    menu->addMenuButton("Nothing", nullptr);
    // The panel keeps the address of its button as an integer in extra.
    EXPECT_EQ(a->extra, reinterpret_cast<std::intptr_t>(botonA));
    // Three buttons but two links: a button without a panel is added to the column and not linked.
    EXPECT_EQ(menu->panelLinks.size(), 2u);
    // A frame places the buttons of the column, so it must come before the first injected click.
    cuadro();
    dibujar();

    clic(botonA->button);
    EXPECT_EQ(estados(), (E{{true, false}, {false, false}, {false, false}}));
    reloj.avanzar(500);
    cuadro();
    EXPECT_FLOAT_EQ(a->getWindow()->getAlpha(), 1.0f);
    clic(botonA->button);  // its panel is shown already: nothing
    EXPECT_EQ(estados(), (E{{true, false}, {false, false}, {false, false}}));
    clic(botonB->button);
    // Both panels are visible at once: a fades out while b fades in.
    EXPECT_EQ(estados(), (E{{true, true}, {true, false}, {false, false}}));
    clic(botonA->button);  // a still fading out: nothing at all
    // The click neither revives a nor makes b fade out, so b is not lost for a panel that cannot
    // be shown yet.
    EXPECT_EQ(estados(), (E{{true, true}, {true, false}, {false, false}}));
    reloj.avanzar(250);
    cuadro();  // the fade-out has ended: the frame hides a
    EXPECT_EQ(estados(), (E{{false, false}, {true, false}, {false, false}}));

    // showPanel: a panel without a button is never shown, but the others fade all the same.
    menu->showPanel(suelto);
    // b starts to fade although nothing takes its place, which leaves the menu without a panel
    // once the fade ends.
    EXPECT_EQ(estados(), (E{{false, false}, {true, true}, {false, false}}));
    reloj.avanzar(250);
    cuadro();
    menu->showPanel(a);
    // Sets the alpha by hand so that a counts as fully shown without running its fade-in.
    a->getWindow()->setAlpha(1);
    // Called on the panel and not through the menu, which gives two panels shown together,
    // something the buttons do not do.
    b->beginShow();
    menu->showPanel(a);  // a is shown already; b fades out anyway
    EXPECT_EQ(estados(), (E{{true, false}, {true, true}, {false, false}}));
}

TEST_F(PantallaMenuTest, FootButtonsTakeTheRedStyleAndStandHigherOnTallerScreens) {
    const ButtonStyle izquierda = menuAreaLeft.buttonStyle();
    for (const WdgButtonFlash* b : {menu->backButton.get(), menu->actionButton.get()}) {
        EXPECT_EQ(b->style.colours[ButtonStyle::hover], PantallaMenu::footHoverColour);
        EXPECT_EQ(b->style.colours[ButtonStyle::pressed], PantallaMenu::footHoverColour);
        // Index 3 is the alpha: the foot buttons take the left area's alpha times 0.65, so 0.8
        // would become 0.52.
        EXPECT_FLOAT_EQ(b->style.colours[ButtonStyle::normal][3], izquierda.colours[ButtonStyle::normal][3] * 0.65f);
        EXPECT_FALSE(b->drawBackground);
        EXPECT_EQ(fuente(b), "khand_semibold_26");
        EXPECT_FLOAT_EQ(b->size[1], 60.0f);
    }
    EXPECT_EQ(menu->backButton->button->getHorizontalAlignment(), CEGUI::HA_LEFT);
    EXPECT_EQ(menu->actionButton->button->getHorizontalAlignment(), CEGUI::HA_RIGHT);

    struct Caso {
        float alto, sobreElFondo;
    };
    // Pairs of screen height and distance from the bottom edge. A height of 672 puts the buttons
    // at 672 - 100 = 572. The distance does not fall below 70 at 500 or rise above 120 at 1080.
    for (const Caso caso : {Caso{600, 70}, Caso{672, 100}, Caso{744, 120}, Caso{1080, 120}, Caso{500, 70}}) {
        menu->layout(caso.alto);
        EXPECT_FLOAT_EQ(caso.alto - menu->backButton->position[1], caso.sobreElFondo) << caso.alto;
        EXPECT_FLOAT_EQ(menu->actionButton->position[1], menu->backButton->position[1]);
        EXPECT_FLOAT_EQ(menu->backButton->position[0], 0.15f * menuColumnWidth);
        // The button is aligned to the right, so a negative offset moves it inwards from that
        // edge, mirroring the back button.
        EXPECT_FLOAT_EQ(menu->actionButton->position[0], -0.15f * menuColumnWidth);
        EXPECT_FLOAT_EQ(menu->menuColumn->getSize().d_height.d_offset, caso.alto);
    }

    // The column of menu buttons: its height, and each button 75 pixels under the one before.
    for (const char* t : {"One", "Two", "Three"}) menu->addMenuButton(t, nullptr);
    // Three buttons of 40 with two gaps of 35 between them, 190 in all; no gap follows the last
    // one.
    EXPECT_FLOAT_EQ(menu->buttonColumn.size[1], 2 * 35 + 3 * 40);
    // The loop above left the layout at a height of 500, so the real screen size is restored
    // before the places are read.
    menu->resize(ANCHO, ALTO);
    cuadro();
    for (std::size_t i = 0; i < 3; ++i) {
        const CEGUI::Window* w = menu->buttonColumn.buttons[i]->button;
        // The first button is 100 pixels below the header, and the step of 75 is the height of 40
        // plus the gap of 35.
        EXPECT_FLOAT_EQ(w->getPosition().d_y.d_offset, menuHeaderHeight + 100 + 75 * static_cast<float>(i));
        EXPECT_FLOAT_EQ(w->getSize().d_width.d_offset, menuColumnWidth - 2);
    }
}

TEST_F(PantallaMenuTest, ALanguageChangeGivesTheLightFontToFootButtonsAndPanelButtonsOnly) {
    WdgButtonFlash* conPanel = menu->addMenuButton("A", panel("a"));
    WdgButtonFlash* sinPanel = menu->addMenuButton("B", nullptr);
    // All four start with the same other font, so a button that the language change skips can be
    // told from one that it sets.
    for (WdgButtonFlash* b : {conPanel, sinPanel, menu->backButton.get(), menu->actionButton.get()})
        b->button->setFont("button");
    menu->onLanguageChanged();
    EXPECT_EQ(fuente(menu->backButton.get()), "khand_light_25");
    EXPECT_EQ(fuente(menu->actionButton.get()), "khand_light_25");
    EXPECT_EQ(fuente(conPanel), "khand_light_25");
    // The button without a panel has no link and keeps the font it had.
    EXPECT_EQ(fuente(sinPanel), "button");
}

TEST_F(PantallaMenuTest, BackHidesTheScreenWithItsFadeAndShowsThePreviousWindowAtOnce) {
    RelojFalso reloj{70000};
    PantallaGUIAnimada antes(VISTA, JUEGO, ScreenSize{ANCHO, ALTO});
    // SetUp() has already shown the menu without a previous window; this second show gives it the
    // one that the back button must return to.
    menu->show(&antes);
    // Enough time for the fade-in to end, so that the click reaches a fully shown menu.
    reloj.avanzar(500);
    menu->update();
    dibujar();
    clic(menu->backButton->button);
    // The two screens overlap: the menu is still fading out when the previous one is already
    // visible.
    EXPECT_TRUE(menu->fadingOut);
    EXPECT_TRUE(antes.isVisible());
}

TEST_F(PantallaMenuTest, TheFramePassDrawsInOrderAndRestoresTheGlState) {
    RelojFalso reloj{90000};
    PanelPrueba* visible = panel("visible");
    // Linked to a button but not shown, so its name must be missing from the recorded order.
    PanelPrueba* oculto = panel("oculto");
    menu->addMenuButton("A", visible);
    menu->addMenuButton("B", oculto);
    visible->beginShow();
    gl->bindTarget();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The state is set to recognisable values before the pass: depth test on, and a modelview
    // matrix that is not the identity, so a pass that merely reset the matrix would be caught.
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    std::array<float, 16> proyeccion{}, modelo{}, p2{}, m2{};
    glGetFloatv(GL_PROJECTION_MATRIX, proyeccion.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelo.data());
    EXPECT_TRUE(menu->onFrame(1));
    glFinish();
    glGetFloatv(GL_PROJECTION_MATRIX, p2.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, m2.data());
    // The matrices are compared exactly, which holds only if they are put back as they were and
    // not computed again.
    EXPECT_EQ(proyeccion, p2);
    EXPECT_EQ(modelo, m2);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(cegui07::isMouseCursorVisible());
    // The whole list is compared: the shown panel is drawn once, the overlay comes after it, and
    // the hidden panel is not drawn.
    EXPECT_EQ(orden, (std::vector<std::string>{"visible", "overlay"}));
    // The background's menu column is painted in the left area's colour.
    const auto columna = pixelArriba(10, ALTO / 2);
    const auto esperado = menuAreaLeft.bgcolor;
    // The target was cleared to black, so a blended channel is colour * alpha * 255: 0.5 with an
    // alpha of 0.8 would give 102.
    EXPECT_NEAR(columna[1], esperado[1] * esperado[3] * 255, 12);
    EXPECT_GT(columna[1], columna[0]);
}

}  // namespace
