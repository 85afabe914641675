// The controls panel of the profile editor on real CEGUI with the Felt9 skin: capturing a
// binding with keys and mouse buttons pushed as SDL2 events and handed to the GUI as the
// program's input layer does (accepted, refused, moved, cancelled; other rows ignored while
// capturing), the settings' value mappings, defaults and linked limits, the defaults and the
// player's values carried in and out, the revert button against loaded files, the axis radio
// buttons, saving, and the layout helpers drawn at two screen sizes.
#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "GuiPrueba.h"
#include "foundation/FontSelector.h"
#include "foundation/JsonStore.h"
#include "foundation/KeyDisplayName.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/SistemaVentanas.h"
#include "gui/WdgCarrouselBool.h"
#include "gui/WdgCarrouselDecimal.h"
#include "gui/WdgCarrouselInt.h"
#include "gui/WdgCarrouselItem.h"
#include "gui/WdgCarrouselStepbar.h"
#include "platform/WindowMessages.h"
#include "players/Jugador.h"
#include "screens/FormsPerfilControles.h"
#include "screens/PanelProfileControls.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using C = ControlsProfile;

// Colour texts as CEGUI writes the TextColours property, one ARGB value per corner. The checks
// compare them as plain strings, so letter case and spacing must match exactly. In the capture
// cases grey marks a row showing its stored binding, yellow one waiting for input, green a binding
// just accepted and red a refused key.
constexpr const char* GRIS = "tl:FFD9D9D9 tr:FFD9D9D9 bl:FFD9D9D9 br:FFD9D9D9";
constexpr const char* AMARILLO = "tl:FFFFFF00 tr:FFFFFF00 bl:FFFFFF00 br:FFFFFF00";
constexpr const char* VERDE = "tl:FF00FF00 tr:FF00FF00 bl:FF00FF00 br:FF00FF00";
constexpr const char* ROJO = "tl:FFFF7070 tr:FFFF7070 bl:FFFF7070 br:FFFF7070";

// Hands every waiting SDL2 event to the GUI as the program's input layer does: keys by their
// GUI key code (0x80 added for extended keys), mouse buttons as CEGUI's buttons.
void entregarEventos() {
    platform::WindowMessage m;
    // Drains the whole queue, so a press and its release pushed together are both injected in one
    // call, in the order they were pushed.
    while (platform::pollWindowMessage(m)) {
        using platform::MessageKind;
        if (m.kind == MessageKind::KeyDown || m.kind == MessageKind::KeyUp) {
            // An extended key shares its base scan code with a keypad key, and the 0x80 bit tells
            // them apart: 0x48 is keypad 8, and 0x48 | 0x80 = 0xC8 is the up arrow.
            const unsigned scan = platform::scanCodeOf(m.key) | (m.extended ? 0x80u : 0u);
            if (m.kind == MessageKind::KeyDown)
                cegui07::injectKeyDown(scan);
            else
                cegui07::injectKeyUp(scan);
        } else if (m.kind == MessageKind::ButtonDown || m.kind == MessageKind::ButtonUp) {
            // Here m.key holds a button code, not SDL's button number: 1, 2, 4 and 5 are left,
            // right, middle and X1, and whatever else arrives falls through to X2.
            const cegui07::MouseButton b = m.key == 1   ? cegui07::MouseButton::Left
                                           : m.key == 2 ? cegui07::MouseButton::Right
                                           : m.key == 4 ? cegui07::MouseButton::Middle
                                           : m.key == 5 ? cegui07::MouseButton::X1
                                                        : cegui07::MouseButton::X2;
            if (m.kind == MessageKind::ButtonDown)
                cegui07::injectMouseButtonDown(b);
            else
                cegui07::injectMouseButtonUp(b);
        }
    }
}

// Pushes a press and a release of one key and then delivers both. A failed push leaves this helper
// before the delivery, but the calling test goes on, since a gtest ASSERT returns just from the
// function it stands in.
void pulsarTecla(SDL_Keycode tecla) {
    for (Uint32 tipo : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = tipo;
        e.key.keysym.sym = tecla;
        // The scan code is looked up from the key code through SDL's current keyboard layout, so
        // the two fields of the event agree.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(tecla);
        e.key.state = tipo == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    entregarEventos();
}

// Clicks mouse button `boton` (SDL's number) on the centre of `w`.
void pulsarBoton(CEGUI::Window* w, Uint8 boton) {
    // The rectangle is in screen pixels, so half its size added to its corner gives the point to
    // click. The widget must be visible and uncovered there for the click to reach it.
    const CEGUI::Rectf area = w->getUnclippedOuterRect().get();
    const float x = area.getPosition().d_x + area.getWidth() / 2;
    const float y = area.getPosition().d_y + area.getHeight() / 2;
    // CEGUI sends a button to the window under its own cursor, so the position has to be injected
    // before the buttons. The coordinates stored in the SDL events below are not read by
    // entregarEventos.
    cegui07::injectMousePosition(x, y);
    for (Uint32 tipo : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = tipo;
        e.button.button = boton;
        e.button.state = tipo == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    entregarEventos();
}

// The caller owns the player. A panel given its raw pointer must drop it, or be gone, before the
// player is destroyed.
std::unique_ptr<Jugador> jugadorNuevo() {
    return std::make_unique<Jugador>("Ann", "Lee", "Ace", 0, "es", "", false, 0, 0, false);
}

// Builds a visible panel on its keys tab with the default bindings loaded, inside a temporary
// controls folder. Row numbers and action numbers are the same thing here: row i edits teclas[i],
// which is why the C::CT_ constants serve as row indices.
class PanelProfileControlsTest : public GuiPrueba {
protected:
    // SetUp takes the menu metrics and the panel's size from this, so a derived fixture changes
    // the whole layout by overriding it.
    std::array<int, 2> windowSize() const override { return {1280, 720}; }
    void SetUp() override {
        GuiPrueba::SetUp();
        for (const char* alias : {"SuiGeneris_14", "default_complex_font"})
            FontSelector::instance().addAlias(alias, "notosansdisplay_regular_14", [] { return true; }, &ensureCeguiFont);
        registrarTiposPropios();
        // These texts are what the checks compare against, for example 306 for a waiting row and
        // 307 for a refused key. They have to be loaded before retranslate() fills the widgets.
        cargarDiccionario("en", {{1, "OK"}, {93, "Cancel"}, {172, "Shoot"}, {187, "Controls help"},
                                 {190, "Orbit"}, {191, "Turn"}, {192, "Nothing"}, {196, "Load"}, {197, "Save as"},
                                 {198, "Revert"}, {262, "On"}, {263, "Off"}, {306, "Press a key"},
                                 {307, "This key cannot be used"}, {333, "Keys"}, {334, "Shot and cue"}});
        const auto [ancho, alto] = windowSize();
        // The panel's layout depends on the menu metrics (its tabs take the screen width less
        // menuColumnWidth), so they are set before the panel is built and sized.
        updateMenuMetrics(static_cast<float>(ancho), static_cast<float>(alto));
        raiz = crearHojaRaiz();
        // Points loading and saving of bindings at the temporary folder. It must come before
        // loadDefaults(), which looks there for "default.ini"; the folder is still empty, so the
        // built-in defaults apply.
        ControlsProfile::fijarCarpetaControles(usuario.path().wstring());
        panel = std::make_unique<PanelProfileControls>(this, raiz);
        panel->retranslate();
        panel->resize(ancho, alto);
        panel->getWindow()->setVisible(true);
        // Tab 1 holds the key rows and tab 0 the settings. The rows have to be on the selected tab
        // to receive the clicks of capturar().
        panel->tabs->setSelectedTabAtIndex(1);
        panel->loadDefaults();
        dibujar();
    }
    void TearDown() override {
        // The panel must go before the base class takes down its part: left to the unique_ptr, it
        // would be destroyed with the fixture, after TearDown has finished. The folder and the
        // metrics are shared state, so they are put back for the next test.
        panel.reset();
        ControlsProfile::fijarCarpetaControles(L"");
        updateMenuMetrics(0, 0);
        GuiPrueba::TearDown();
    }
    // An index outside the rows throws through at() instead of reading past the vector.
    CEGUI::Window* tecla(int fila) { return panel->filasTeclas.at(static_cast<std::size_t>(fila)).key; }
    std::string texto(int fila) { return cegui07::getText(tecla(fila)); }
    std::string color(int fila) { return cegui07::getProperty(tecla(fila), "TextColours"); }
    // Starts a capture with a real left click and checks that it belongs to this row. No other
    // capture may be running: the click would then be ignored, or be bound as the left button if
    // the row is the same one.
    void capturar(int fila) {
        pulsarBoton(tecla(fila), SDL_BUTTON_LEFT);
        ASSERT_TRUE(panel->capturing);
        ASSERT_EQ(panel->capturaFila, static_cast<std::size_t>(fila));
    }

    cuevora::test::TempDir usuario;
    CEGUI::Window* raiz = nullptr;
    std::unique_ptr<PanelProfileControls> panel;
};

TEST_F(PanelProfileControlsTest, DefaultsShowEveryRowInGreyAndTheAxisMode) {
    const ControlsProfile defecto;
    // Two sets of bindings are kept: `working` is what the rows show and edit, `reference` is what
    // the revert button returns to. Loading the defaults sets both.
    EXPECT_EQ(panel->reference, defecto);
    EXPECT_EQ(panel->working, defecto);
    ASSERT_EQ(panel->filasTeclas.size(), 23u);
    for (int i = 0; i < C::NUM_ACCIONES; ++i) {
        EXPECT_EQ(texto(i), getKeyDisplayName(static_cast<unsigned>(defecto.teclas[static_cast<std::size_t>(i)]))) << i;
        EXPECT_EQ(color(i), GRIS) << i;
        EXPECT_FLOAT_EQ(tecla(i)->getAlpha(), 0.8f) << i;
    }
    // Zoom is bound to the left mouse button, code 1, whose display name is CEGUI image markup, so
    // the row shows a picture instead of words.
    EXPECT_EQ(texto(C::CT_ZOOM), "[image='set:Felt9 image:MouseL']");
    EXPECT_EQ(cegui07::getText(panel->filasTeclas[0].label), "Shoot");
    EXPECT_EQ(cegui07::getText(panel->filasTeclas[C::CT_HELP].label), "Controls help");
    // The index of the selected radio button is the value of Y_AXIS, which is 1 by default.
    EXPECT_FALSE(panel->ejeY[0]->isSelected());
    EXPECT_TRUE(panel->ejeY[1]->isSelected());
    EXPECT_EQ(cegui07::getText(panel->ejeY[2]), "Nothing");
    EXPECT_EQ(cegui07::getText(panel->tabs->getTabContentsAtIndex(0)), "Shot and cue");

    // The user's "default.ini" is the default when it reads.
    ControlsProfile propio;
    propio.teclas[C::CT_SHOOT] = 'Q';
    propio.Y_AXIS = 0;
    JsonStore doc;
    propio.write(doc);
    // Saved under the controls folder set in SetUp, where the second loadDefaults() finds it and
    // takes it in place of the built-in bindings.
    ASSERT_TRUE(doc.save((usuario.path() / "default.ini").wstring()));
    panel->loadDefaults();
    EXPECT_EQ(panel->reference, propio);
    EXPECT_EQ(texto(C::CT_SHOOT), "Q");
    EXPECT_TRUE(panel->ejeY[0]->isSelected());
    pulsarBoton(panel->ejeY[2], SDL_BUTTON_LEFT);
    EXPECT_EQ(panel->getValues().controles.Y_AXIS, 2);
}

TEST_F(PanelProfileControlsTest, CapturingBindsRefusesMovesAndCancelsAsKeysAndButtonsArrive) {
    // One input given to a capturing row and the state expected after it. Codes are virtual-key
    // numbers: letters are their capital's character code, 38 is the up arrow, 104 is keypad 8,
    // and 1, 2 and 4 are mouse buttons.
    struct Caso {
        const char* nombre;
        int fila;
        SDL_Keycode tecla;     // or 0 for a mouse button
        Uint8 boton;
        std::string mostrado;  // the row's text afterwards
        const char* color;
        bool sigue;            // still capturing
        std::int32_t codigo;   // the row's action afterwards
        int vaciada;           // the row left without a key, or -1
    };
    const std::string refused = "This key cannot be used";
    // Three outcomes are covered. An accepted input ends the capture and, if another row held it,
    // empties that row: A given to row 0 leaves CT_VIEW_AIM_LINES at 0. A refused one (H, even on
    // the help row, a function key, a top-row digit) keeps the old code and goes on waiting.
    // Escape ends the capture with the old binding shown again.
    const Caso casos[] = {
        {"free letter", 0, SDLK_q, 0, "Q", VERDE, false, 'Q', -1},
        {"letter of another row", 0, SDLK_a, 0, "A", VERDE, false, 'A', C::CT_VIEW_AIM_LINES},
        {"the help key", 0, SDLK_h, 0, refused, ROJO, true, 'S', -1},
        {"the help row's own key", C::CT_HELP, SDLK_h, 0, refused, ROJO, true, 'H', -1},
        {"the row's own key", 0, SDLK_s, 0, "S", VERDE, false, 'S', -1},
        {"escape", 0, SDLK_ESCAPE, 0, "S", GRIS, false, 'S', -1},
        {"function key", 0, SDLK_F1, 0, refused, ROJO, true, 'S', -1},
        {"digit", 0, SDLK_5, 0, refused, ROJO, true, 'S', -1},
        {"arrow (extended key)", 0, SDLK_UP, 0, "UP ARROW", VERDE, false, 38, -1},
        {"keypad digit", 0, SDLK_KP_8, 0, "KEYPAD 8", VERDE, false, 104, -1},
        {"keypad plus of another row", 0, SDLK_KP_PLUS, 0, "KEYPAD +", VERDE, false, 107, C::CT_SENS_INCR},
        {"enter of another row", 1, SDLK_RETURN, 0, "ENTER", VERDE, false, 13, C::CT_CHAT},
        {"right button of another row", 3, 0, SDL_BUTTON_RIGHT, getKeyDisplayName(2), VERDE, false, 2,
         C::CT_SELECT_BALL_POCKET},
        {"middle button", 3, 0, SDL_BUTTON_MIDDLE, getKeyDisplayName(4), VERDE, false, 4, -1},
        {"extra button binds the right one", 3, 0, SDL_BUTTON_X1, getKeyDisplayName(2), VERDE, false, 2,
         C::CT_SELECT_BALL_POCKET},
        {"left button of another row", 3, 0, SDL_BUTTON_LEFT, getKeyDisplayName(1), VERDE, false, 1, C::CT_ZOOM},
    };
    const ControlsProfile defecto;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Puts the default bindings back, so a key moved in one case does not affect the next.
        panel->showBindings(defecto);
        capturar(c.fila);
        EXPECT_EQ(texto(c.fila), "Press a key");
        EXPECT_EQ(color(c.fila), AMARILLO);
        // A zero key code selects the mouse path. The button is pressed over the capturing row
        // itself, because clicks on other rows are ignored during a capture.
        if (c.tecla != 0)
            pulsarTecla(c.tecla);
        else
            pulsarBoton(tecla(c.fila), c.boton);
        EXPECT_EQ(texto(c.fila), c.mostrado);
        EXPECT_EQ(color(c.fila), c.color);
        EXPECT_EQ(panel->capturing, c.sigue);
        EXPECT_EQ(panel->working.teclas[static_cast<std::size_t>(c.fila)], c.codigo);
        for (int i = 0; i < C::NUM_ACCIONES; ++i) {
            if (i == c.fila) continue;
            // Apart from the captured row, just the row that lost its key may differ from the
            // defaults, and its code must be 0.
            const std::int32_t esperado = i == c.vaciada ? 0 : defecto.teclas[static_cast<std::size_t>(i)];
            EXPECT_EQ(panel->working.teclas[static_cast<std::size_t>(i)], esperado) << "row " << i;
            if (i == c.vaciada) {
                EXPECT_EQ(texto(i), "") << "the row that lost its key";
            }
        }
        // A refused input leaves the capture running. It has to be ended here, or the next case's
        // opening click would not start a new one.
        if (panel->capturing) pulsarTecla(SDLK_ESCAPE);
        EXPECT_FALSE(panel->capturing);
    }
    // A moved key saves as unbound and reads back as a free letter.
    panel->showBindings(defecto);
    // Giving A to Shoot leaves CT_VIEW_AIM_LINES at 0, and the file stores that. On reading, the
    // unbound action receives a free letter: A now belongs to Shoot and B to row 2, and the search
    // ends at D.
    capturar(0);
    pulsarTecla(SDLK_a);
    ASSERT_TRUE(panel->saveProfileAs("moved"));
    ControlsProfile leido;
    ASSERT_TRUE(leido.loadFile((usuario.path() / "moved.ini").wstring()));
    EXPECT_EQ(leido.teclas[C::CT_SHOOT], 'A');
    EXPECT_EQ(leido.teclas[C::CT_VIEW_AIM_LINES], 'D') << "the first letter no action holds";
}

TEST_F(PanelProfileControlsTest, WhileCapturingOtherRowsAreIgnoredAndOtherButtonsDoNotStartACapture) {
    // The right button can be bound during a capture but does not begin one, so the row keeps its
    // B.
    pulsarBoton(tecla(2), SDL_BUTTON_RIGHT);
    EXPECT_FALSE(panel->capturing) << "only the left button starts a capture";
    EXPECT_EQ(texto(2), "B");
    pulsarTecla(SDLK_q);
    EXPECT_EQ(panel->working, ControlsProfile()) << "keys do nothing while not capturing";

    capturar(0);
    pulsarBoton(tecla(1), SDL_BUTTON_LEFT);
    pulsarBoton(tecla(1), SDL_BUTTON_RIGHT);
    // CEGUI sends keys to the active window, so this makes row 1 receive the Q while row 0 is the
    // one capturing. The key must be dropped, not redirected to row 0.
    tecla(1)->activate();
    pulsarTecla(SDLK_q);
    EXPECT_TRUE(panel->capturing);
    EXPECT_EQ(panel->capturaFila, 0u);
    EXPECT_EQ(texto(0), "Press a key");
    EXPECT_EQ(texto(1), "E");
    EXPECT_EQ(panel->working, ControlsProfile());
    // Called directly, the assignment still checks that the window is the capturing row and
    // returns false without changing a binding.
    EXPECT_FALSE(panel->assignCapturedCode(tecla(1), 'Q'));
    // Back on the captured row the key binds.
    tecla(0)->activate();
    pulsarTecla(SDLK_q);
    EXPECT_FALSE(panel->capturing);
    EXPECT_EQ(panel->working.teclas[C::CT_SHOOT], 'Q');
    // The window is the right one this time, but the capture ended with Q, so the code is refused.
    EXPECT_FALSE(panel->assignCapturedCode(tecla(0), 'W')) << "no capture any more";
}

TEST_F(PanelProfileControlsTest, SettingsMapTheirWidgetsAndKeepTheirLimits) {
    panel->resetSettings();
    ControlsPanelValues v = panel->getValues();
    // `selected` is a position in the carousel, not the setting: position 40 stands for 0.40, 25
    // for 0.25 * 1.75 + 0.25 = 0.6875, and 98 for 0.98 * 0.8 + 0.2 = 0.984.
    EXPECT_EQ(panel->Ysens->selected, 40);
    EXPECT_EQ(panel->maxBackSwing->selected, 25);
    EXPECT_EQ(panel->backStrokeSpeedFactor->selected, 98);
    EXPECT_FLOAT_EQ(v.Ysens, 0.4f);
    EXPECT_FLOAT_EQ(v.maxBackSwing, 0.25f * 1.75f + 0.25f);
    EXPECT_FLOAT_EQ(v.backStrokeSpeedFactor, 0.98f * 0.8f + 0.2f);
    EXPECT_EQ(v.shotSampling, 10);
    EXPECT_EQ(v.shotSpeedAccum, 50);
    EXPECT_TRUE(v.resetCue);
    EXPECT_FLOAT_EQ(v.distTipCueball, 0.003f);
    EXPECT_FLOAT_EQ(v.initialCueElevation, 1.5f);
    EXPECT_FALSE(v.invert_x);
    EXPECT_TRUE(v.invert_y);

    // The ends matter most: position 0 gives 0.25 and 0.2 for the first two settings, and position
    // 100 gives 2.0 and 1.0.
    for (int i : {0, 1, 37, 50, 99, 100}) {
        panel->maxBackSwing->selectIndex(i, false);
        panel->backStrokeSpeedFactor->selectIndex(i, false);
        panel->Ysens->selectIndex(i, false);
        v = panel->getValues();
        EXPECT_FLOAT_EQ(v.maxBackSwing, static_cast<float>(i / 100.0 * 1.75 + 0.25)) << i;
        EXPECT_FLOAT_EQ(v.backStrokeSpeedFactor, static_cast<float>(i / 100.0 * 0.8 + 0.2)) << i;
        EXPECT_FLOAT_EQ(v.Ysens, static_cast<float>(i / 100.0)) << i;
    }
    // The row counts in thousandths, so 17 reads back as 0.017.
    for (int d = 2; d <= 59; ++d) {
        panel->distTipCueball->setValue(d);
        EXPECT_FLOAT_EQ(panel->getValues().distTipCueball, d * 0.001f) << d;
    }
    // The loop left the row at 59, so the check holds whether 60 is ignored or brought down to the
    // end of the range.
    panel->distTipCueball->setValue(60);
    EXPECT_FLOAT_EQ(panel->getValues().distTipCueball, 0.059f) << "the range ends at 59";

    // Elevation: 0 to 8 in tenths with the degree sign.
    const auto& elevacion = panel->initialCueElevation->items;
    // Item i stands for i tenths, so 0.0 to 8.0 takes 81 items and item 15 reads 1.5. The two
    // escaped bytes are the UTF-8 form of U+00BA.
    ASSERT_EQ(elevacion.size(), 81u);
    EXPECT_EQ(elevacion.front()->getText(), "0.0\xC2\xBA");
    EXPECT_EQ(elevacion[15]->getText(), "1.5\xC2\xBA");
    EXPECT_EQ(elevacion.back()->getText(), "8.0\xC2\xBA");
    for (int i : {0, 1, 33, 80}) {
        panel->initialCueElevation->selectIndex(i, false);
        EXPECT_FLOAT_EQ(panel->getValues().initialCueElevation, static_cast<float>(i * 0.1)) << i;
    }

    // The two linked rows, stepped as the user steps them.
    panel->shotSampling->setValue(49);
    panel->shotSampling->selectNext(false);
    EXPECT_EQ(panel->getValues().shotSampling, 50);
    EXPECT_EQ(panel->getValues().shotSpeedAccum, 200);
    panel->shotSpeedAccum->setValue(8);
    panel->shotSpeedAccum->selectPrev(false);
    EXPECT_EQ(panel->getValues().shotSpeedAccum, 7);
    EXPECT_EQ(panel->getValues().shotSampling, 1);
    // Raising the sampling within the limit leaves the other alone.
    panel->shotSpeedAccum->setValue(100);
    panel->shotSampling->selectNext(false);
    EXPECT_EQ(panel->getValues().shotSpeedAccum, 100);
}

TEST_F(PanelProfileControlsTest, PlayersValuesComeInAndGoOutAndTheButtonsRestoreThem) {
    auto j = jugadorNuevo();
    PreferenciasJugador& p = j->preferencias();
    // The values set here differ from the defaults, so a setting that is not carried over shows
    // up. The linked pair, 20 and 120, is within its limit and comes through unadjusted.
    p.controles.teclas[C::CT_CHAT] = 'Y';
    p.controles.Y_AXIS = 2;
    p.Ysens = 0.73f;
    p.maxBackSwing = 1.2f;
    p.backStrokeSpeedFactor = 0.6f;
    p.shotSampling = 20;
    p.shotSpeedAccum = 120;
    p.resetCue = false;
    p.initialCueElevation = 3.3;
    p.invert_x = true;
    p.invert_y = false;
    j->setDistTipCueball(0.017f);
    // The panel holds a plain pointer to a player that dies at the end of this test, before
    // TearDown destroys the panel; the hide() further down clears it in time.
    panel->jugador = j.get();
    panel->loadFromPlayer();
    EXPECT_EQ(panel->reference, p.controles);
    EXPECT_EQ(texto(C::CT_CHAT), "Y");
    EXPECT_TRUE(panel->ejeY[2]->isSelected());
    ControlsPanelValues v = panel->getValues();
    EXPECT_EQ(v.controles, p.controles);
    EXPECT_FLOAT_EQ(v.Ysens, 0.73f);
    // The carousel rounds to its nearest position: (1.2 - 0.25) / 1.75 is about 0.543, so position
    // 54 is chosen and 1.195 comes back, not 1.2. The next setting is exact, since (0.6 - 0.2) /
    // 0.8 = 0.5.
    EXPECT_FLOAT_EQ(v.maxBackSwing, 0.54f * 1.75f + 0.25f);
    EXPECT_FLOAT_EQ(v.backStrokeSpeedFactor, 0.6f);
    EXPECT_EQ(v.shotSampling, 20);
    EXPECT_EQ(v.shotSpeedAccum, 120);
    EXPECT_FALSE(v.resetCue);
    EXPECT_FLOAT_EQ(v.distTipCueball, 0.017f);
    EXPECT_FLOAT_EQ(v.initialCueElevation, 3.3f);
    EXPECT_TRUE(v.invert_x);
    EXPECT_FALSE(v.invert_y);

    // Out-of-range stored values show the nearest end.
    p.maxBackSwing = 5.0f;
    panel->readSettingsFromPlayer();
    // 5.0 lies beyond the last position, 100, which stands for 1.75 + 0.25 = 2.0.
    EXPECT_FLOAT_EQ(panel->getValues().maxBackSwing, 2.0f);

    // "_413_" gives the defaults, "_414_" the player's values again.
    panel->tabs->setSelectedTabAtIndex(0);
    dibujar();
    clic(panel->botonDefecto);
    EXPECT_EQ(panel->getValues().shotSampling, 10);
    clic(panel->botonJugador);
    EXPECT_EQ(panel->getValues().shotSampling, 20);
    // Hidden, the panel forgets the player: "_414_" then gives the defaults as "_413_" does.
    panel->hide();
    EXPECT_EQ(panel->jugador, nullptr);
    // hide() also took the window off the screen, and it must be visible again to be clicked. The
    // player still exists here; the panel has just let go of it.
    panel->getWindow()->setVisible(true);
    dibujar();
    clic(panel->botonJugador);
    EXPECT_EQ(panel->getValues().shotSampling, 10);
    EXPECT_TRUE(panel->getValues().resetCue);
}

TEST_F(PanelProfileControlsTest, RevertGoesBackToTheOpeningBindingsAlsoAfterALoad) {
    // A folder apart from the controls folder, holding a single preset, so the load form's list
    // has exactly one entry.
    cuevora::test::TempDir presets;
    ControlsProfile otro;
    otro.teclas[C::CT_SHOOT] = 'P';
    otro.Y_AXIS = 0;
    ASSERT_TRUE(guardarPerfilControles(presets.path().wstring(), "Other", otro));
    panel->loadForm->carpetaPresets = presets.path().wstring();

    // Leaves an unsaved change on row 1. The load must replace the whole working set, this change
    // included.
    capturar(1);
    pulsarTecla(SDLK_q);
    // The load form's choice loads into the working bindings.
    panel->loadForm->beforeShow(nullptr);
    ASSERT_EQ(panel->loadForm->combo->getItemCount(), 1u);
    panel->loadForm->combo->setItemSelectState(std::size_t{0}, true);
    panel->loadForm->onOk();
    EXPECT_EQ(panel->working, otro);
    EXPECT_EQ(texto(C::CT_SHOOT), "P");
    EXPECT_TRUE(panel->ejeY[0]->isSelected());
    EXPECT_EQ(panel->reference, ControlsProfile()) << "loading leaves the reference";

    // A file that no longer reads leaves the bindings as they were.
    fs::remove(presets.path() / "Other.ini");
    panel->loadForm->onOk();
    EXPECT_EQ(panel->working, otro);

    // The revert button copies back `reference`, here the defaults from SetUp, and not the preset
    // loaded last.
    clic(panel->topButtons[2]);
    EXPECT_EQ(panel->working, ControlsProfile());
    EXPECT_EQ(texto(C::CT_SHOOT), "S");
    EXPECT_EQ(color(C::CT_MODIF_SPIN), GRIS);
}

TEST_F(PanelProfileControlsTest, SavingWritesTheNamedFileAndRefusesBadNames) {
    capturar(0);
    pulsarTecla(SDLK_z);  // moves Z from the pass-shot row
    ASSERT_TRUE(panel->saveProfileAs("My keys"));
    JsonStore doc;
    ASSERT_TRUE(doc.loadFile((usuario.path() / "My keys.ini").wstring()));
    EXPECT_EQ(doc.getString("name"), "My keys");
    // Codes are stored as lower-case hexadecimal text: 'Z' is 90, written "5a". The pass-shot row
    // lost its key to the move and is stored as "0".
    EXPECT_EQ(doc.getString("CT_SHOOT"), "5a");
    EXPECT_EQ(doc.getString("CT_PASS_SHOT"), "0");
    EXPECT_EQ(doc.getString("Y_AXIS"), "1");
    // An empty name, or one holding a slash or a backslash, is refused before a file is written.
    // "../out" would otherwise land in the parent of the temporary folder, which the check below
    // looks at.
    for (const char* malo : {"", "../out", "a/b", "a\\b"}) EXPECT_FALSE(panel->saveProfileAs(malo)) << malo;
    EXPECT_FALSE(fs::exists(usuario.path().parent_path() / "out.ini"));
}

// The bindings tab and the settings tab drawn at a screen size, with the layout helpers' results.
class PanelControlesDibujo : public PanelProfileControlsTest,
                             public ::testing::WithParamInterface<std::array<int, 2>> {
protected:
    // The inherited SetUp calls this, so the panel is built and laid out anew for the size under
    // test.
    std::array<int, 2> windowSize() const override { return GetParam(); }
};

TEST_P(PanelControlesDibujo, LayoutHelpersPlaceTheColumnsButtonsAndBar) {
    const auto [ancho, alto] = GetParam();
    // The columns: every label as wide as the widest, the keys after them.
    panel->fitBindingColumns();
    float etiqueta = 0;
    for (const auto& f : panel->filasTeclas) etiqueta = std::max(etiqueta, cegui07::renderedTextExtent(f.label).width);
    // The last row stands in for all of them: the row-width check in the loop fails if another
    // row's holder was sized for a different key width.
    const float anchoTecla = panel->filasTeclas.back().key->getPixelSize().d_width;
    EXPECT_GE(anchoTecla, cegui07::renderedTextExtent(tecla(0)).width);
    for (const auto& f : panel->filasTeclas) {
        // Ten pixels separate the label column from the key and ten more follow it. With a widest
        // label of 120 and keys of 100, the keys start at 130 and the row is 240 wide.
        EXPECT_FLOAT_EQ(f.key->getXPosition().d_offset, etiqueta + 10);
        EXPECT_FLOAT_EQ(f.label->getParent()->getPixelSize().d_width, etiqueta + 20 + anchoTecla);
        EXPECT_FLOAT_EQ(f.label->getParent()->getPixelSize().d_height, 20.0f);
    }
    // The bar's buttons 20 pixels apart from x 20.
    float x = 20;
    for (CEGUI::Window* b : panel->topButtons) {
        EXPECT_FLOAT_EQ(b->getXPosition().d_offset, x) << cegui07::getText(b);
        x += b->getPixelSize().d_width + 20;
    }
    // After the loop x includes a gap behind the last button, which the bar leaves out. Three
    // buttons 50, 60 and 70 wide would start at 20, 90 and 170, leave x at 260 and give a bar of
    // 240.
    EXPECT_FLOAT_EQ(panel->topBar->getPixelSize().d_width, x - 20);
    EXPECT_EQ(cegui07::getText(panel->topButtons[0]), "Load");
    // The settings bar under the ten rows at x 100.
    EXPECT_FLOAT_EQ(panel->settingsBar->getXPosition().d_offset, 100.0f);
    // The rows start at y 50 and are 40 pixels apart, so ten of them put the bar at 450.
    EXPECT_FLOAT_EQ(panel->settingsBar->getYPosition().d_offset, 50.0f + 10 * 40.0f);
    EXPECT_FLOAT_EQ(panel->tabs->getPixelSize().d_width, static_cast<float>(ancho) - menuColumnWidth);

    for (int tab : {1, 0}) {
        panel->tabs->setSelectedTabAtIndex(static_cast<std::size_t>(tab));
        dibujarPanel(*panel);
        // The tab and the screen size are both part of the name, as in
        // "controls-panel-keys-1280x720.png", so the pictures of the two runs do not overwrite one
        // another.
        const std::string nombre = std::string("controls-panel-") + (tab == 1 ? "keys-" : "settings-") +
                                   std::to_string(ancho) + "x" + std::to_string(alto) + ".png";
        EXPECT_TRUE(gl->savePng(cuevora::test::testArtifactsDir() / nombre));
        // The rows' area is drawn; nothing left of the panel.
        const int x0 = static_cast<int>(menuColumnWidth) + 60;
        const int y0 = static_cast<int>(menuHeaderHeight) + 120;
        const PixelesPanel n = contarSobreGris(x0, y0, 500, 300);
        EXPECT_GT(n.distintos, 500) << nombre;
        EXPECT_EQ(n.fuera, 0) << nombre;
    }
}

// Runs the drawing test once for each size, with a new fixture and panel each time.
INSTANTIATE_TEST_SUITE_P(Pantallas, PanelControlesDibujo,
                         ::testing::Values(std::array<int, 2>{1280, 720}, std::array<int, 2>{1920, 1080}));

}  // namespace
