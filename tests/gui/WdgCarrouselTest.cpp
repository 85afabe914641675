// The carrousel selector on real CEGUI with a fake program clock: input injected through the
// adapter (arrow buttons held and repeating, wheel, keys, clicks, drags, typed characters), the
// scroll animation, the three display modes as drawn (item placement, scale and opacity read
// from the model-view matrix each item is drawn with, and pixels read back), layout, the
// remembered selections and the ownership of items.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "foundation/ElementoJuego.h"
#include "gui/CeguiAdapter.h"
#include "gui/WdgButtonAnimated.h"
#include "gui/WdgCarrousel.h"
#include "gui/WdgCarrouselItem.h"
#include "support/RelojFalso.h"

namespace {

// One drawing of an item: where the carrousel put it and how.
struct Dibujo {
    int id;
    float x, y;   // screen position of the item's centre
    float escala;
    float alfa;
};
// Filled by the items while the carrousel draws and emptied at the start of each cuadro, so after
// a frame its order is the drawing order: later entries were painted over earlier ones.
std::vector<Dibujo> dibujos;
// Raised by the ItemPrueba constructor and lowered by its destructor. The ownership tests read
// from it whether items were deleted, kept or leaked.
int vivos = 0;

// A test item of known size: a flat quad of its colour at the opacity it was given.
class ItemPrueba : public WdgCarrouselItem {
public:
    ItemPrueba(int identificador, float ancho, float alto, std::array<float, 3> rgb = {1, 1, 1}, std::string texto = "")
        : id(identificador), color(rgb) {
        size = {ancho, alto, 0};
        text = std::move(texto);
        // The name is derived from the id, "item2" for id 2, and is what selectByName looks for;
        // text is what typed letters are compared with.
        name = "item" + std::to_string(identificador);
        ++vivos;
    }
    ~ItemPrueba() override { --vivos; }
    // Only stored: the value takes effect in draw, where it is also recorded.
    void setAlpha(float a) override { alfa = a; }
    void draw() override {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // OpenGL stores the matrix by columns, so elements 12 and 13 are the translation, which is
        // the item's centre under this projection. The length of the first column (elements 0 and
        // 1) is the scale.
        dibujos.push_back({id, m[12], m[13], std::hypot(m[0], m[1]), alfa});
        glColor4f(color[0], color[1], color[2], alfa);
        glBegin(GL_QUADS);
        glVertex2f(-size[0] / 2, -size[1] / 2);
        glVertex2f(size[0] / 2, -size[1] / 2);
        glVertex2f(size[0] / 2, size[1] / 2);
        glVertex2f(-size[0] / 2, size[1] / 2);
        glEnd();
    }
    int id;
    std::array<float, 3> color;
    float alfa = 1;
};

// Counts the notifications and the selection each one saw.
class Oyente : public WdgCarrouselListener {
public:
    // The selection is read at the moment of the call, so vistos shows the order of the changes
    // and also that selected was already updated when the listener was told.
    void onSelectionChanged(WdgCarrousel* c) override { vistos.push_back(c->selected); }
    std::vector<int> vistos;
};

// Fixture that holds one carrousel, its listener and the fake clock. Events act on the widget as
// soon as they are injected; held buttons and the scroll animation only progress when a test moves
// the clock and then calls cuadro.
class WdgCarrouselTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        dibujos.clear();
        raiz = cegui07::createWindow("DefaultWindow", "raiz");
        raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setGUISheet(raiz);
        // Presses follow each other within microseconds here: each is a press of its own, never
        // the second half of a double click.
        CEGUI::System::getSingleton().getDefaultGUIContext().setMouseButtonMultiClickTimeout(1e-6f);
    }
    void TearDown() override {
        // The carrousel is destroyed before the count is checked, since its destructor is what
        // deletes the items it owns.
        carrousel.reset();
        EXPECT_EQ(vivos, 0) << "every owned item is deleted exactly once";
        // Reset after the check, so a leak in one test does not make the following ones fail too.
        vivos = 0;
        GuiPrueba::TearDown();
    }

    // A horizontal (or vertical) carrousel of `n` items `ancho` × `alto` with its top centre at
    // (160, 200) bottom-up, and a listener.
    WdgCarrousel& crear(int n, float ancho = 100, float alto = 40, bool vertical = false) {
        // The assignment destroys an earlier carrousel only after the new one is built. Tests that
        // need a second carrousel therefore call carrousel.reset() first, so that two never share
        // the screen.
        carrousel = std::make_unique<WdgCarrousel>(raiz, vertical);
        for (int i = 0; i < n; ++i) carrousel->addItem(new ItemPrueba(i, ancho, alto));
        // The position means the top centre of a horizontal carrousel but the centre of a vertical
        // one, hence the different y.
        carrousel->setPosition(160, vertical ? 120 : 200, 0);
        // The same listener serves each carrousel a test creates, so its list carries on across
        // them until the test clears it.
        carrousel->addListener(&oyente);
        return *carrousel;
    }

    // One frame of the widget under the screen projection, as the custom window types give it.
    void cuadro() {
        dibujos.clear();
        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, ANCHO, 0, ALTO, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        carrousel->update();
        glFinish();
    }

    // Presses and releases the left button over the centre of `w` (or at a point).
    void pulsar(float x, float y) {
        // The pointer is moved first because CEGUI sends a button press to the window under the
        // current pointer position.
        cegui07::injectMousePosition(x, y);
        cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    }
    void soltar() { cegui07::injectMouseButtonUp(cegui07::MouseButton::Left); }
    CEGUI::Vector2f centro(CEGUI::Window* w) {
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        return {r.left() + r.getWidth() / 2, r.top() + r.getHeight() / 2};
    }

    const Dibujo* dibujoDe(int id) const {
        // Returns the first record with this id, or null if the item was not drawn. An item can
        // appear twice in one frame, as in mode 0.
        for (const Dibujo& d : dibujos)
            if (d.id == id) return &d;
        return nullptr;
    }

    RelojFalso reloj{5000};
    CEGUI::Window* raiz = nullptr;
    std::unique_ptr<WdgCarrousel> carrousel;
    Oyente oyente;
};

TEST_F(WdgCarrouselTest, HeldArrowsRepeatAfter550MsEvery50MsAndStopAtTheLastItem) {
    for (const bool repetir : {true, false}) {
        auto& c = crear(5);
        c.autoRepeat = repetir;
        // Wrapping is switched on so that stopping at the last item below can only be due to the
        // repeats themselves not wrapping.
        c.wrapOnButton = true;
        oyente.vistos.clear();
        pulsar(centro(c.nextButton->button).d_x, centro(c.nextButton->button).d_y);
        EXPECT_TRUE(c.nextHeld);
        EXPECT_EQ(c.selected, 1) << "the press moves at once";
        reloj.avanzar(549);
        cuadro();
        EXPECT_EQ(c.selected, 1);
        // 549 + 2 = 551 ms after the press. The next repeat counts from this update, so 49 ms
        // later nothing moves and 51 ms later it does.
        reloj.avanzar(2);
        cuadro();
        EXPECT_EQ(c.selected, repetir ? 2 : 1) << "first repeat just after 550 ms";
        reloj.avanzar(49);
        cuadro();
        EXPECT_EQ(c.selected, repetir ? 2 : 1);
        reloj.avanzar(2);
        cuadro();
        EXPECT_EQ(c.selected, repetir ? 3 : 1) << "then one every 50 ms";
        // Ten frames, each longer than the 50 ms interval, would give ten moves; the selection has
        // to stop at index 4 and the listener must not be told again.
        for (int i = 0; i < 10; ++i) {
            reloj.avanzar(60);
            cuadro();
        }
        EXPECT_EQ(c.selected, repetir ? 4 : 1) << "held repeats never wrap";
        EXPECT_EQ(oyente.vistos, repetir ? std::vector<int>({1, 2, 3, 4}) : std::vector<int>({1}));
        soltar();
        EXPECT_FALSE(c.nextHeld);
        // A press on the last item wraps with wrapOnButton.
        c.selectIndex(4, false);
        pulsar(centro(c.nextButton->button).d_x, centro(c.nextButton->button).d_y);
        soltar();
        // This holds in both rounds, since autoRepeat affects only a held button and not the press
        // itself.
        EXPECT_EQ(c.selected, 0);
        carrousel.reset();
    }
}

TEST_F(WdgCarrouselTest, TypedLettersWithinASecondSelectTheFirstItemStartingWithThemInAnyCase) {
    auto& c = crear(0);
    const char* textos[] = {"Apple", "Banana", "BROWN", "bread", "Cherry"};
    for (int i = 0; i < 5; ++i) c.addItem(new ItemPrueba(i, 100, 40, {1, 1, 1}, textos[i]));
    // Typed characters go to the active window, so the carrousel's window has to be activated
    // first.
    c.window->activate();
    cegui07::injectChar('b');
    EXPECT_EQ(c.selected, 1);
    // 900 ms is within the second, so the letter is added to the prefix. The next one comes 1200
    // ms after the first but only 300 ms after the second: the pause is measured from the last
    // letter.
    reloj.avanzar(900);
    cegui07::injectChar('r');
    EXPECT_EQ(c.selected, 2) << "\"br\" finds BROWN";
    reloj.avanzar(300);
    cegui07::injectChar('e');
    EXPECT_EQ(c.selected, 3) << "\"bre\" finds bread";
    reloj.avanzar(1001);
    cegui07::injectChar('c');
    EXPECT_EQ(c.selected, 4) << "after a pause a new prefix starts";
    // Typed right after "c", this makes the prefix "cx", which no text starts with.
    cegui07::injectChar('x');
    EXPECT_EQ(c.selected, 4) << "no match leaves the selection";
    EXPECT_TRUE(oyente.vistos.empty()) << "typing does not notify";
}

TEST_F(WdgCarrouselTest, DraggingKeepsTheScrollInRangeTellsEachIndexCrossedAndSettlesOnRelease) {
    auto& c = crear(5, 40, 60);
    c.minScale = 1;
    c.leftCount = c.rightCount = 3;
    // The fields were changed directly, so layout has to be called for the window to take its new
    // width.
    c.layout();
    // The arrows are hidden so that presses near the window's edges reach the carrousel and not a
    // button.
    c.hideButtons();
    const float paso = c.step();
    // A step is the item's length plus the default spacing: 40 + 12 = 52.
    ASSERT_FLOAT_EQ(paso, 52);
    const CEGUI::Rectf r = c.window->getUnclippedOuterRect().get();
    // Three unscaled neighbours on each side of the middle one: (6 x 1 + 1) x 40 = 280.
    ASSERT_FLOAT_EQ(r.getWidth(), 280);
    const float y = r.top() + 5;
    // The press is near the right edge so that 19 moves of 10 pixels to the left stay inside the
    // 280 pixel window.
    pulsar(r.right() - 2, y);
    for (int i = 0; i < 19; ++i) cegui07::injectMouseMove(-10, 0);
    // Dragging left scrolls forward pixel by pixel. 190 / 52 is about 3.65, nearest to index 4, so
    // the selection changes half a step before an item is centred.
    EXPECT_FLOAT_EQ(c.scrollPos, 190);
    EXPECT_EQ(oyente.vistos, std::vector<int>({1, 2, 3, 4})) << "each index crossed, as it is crossed";
    for (int i = 0; i < 8; ++i) cegui07::injectMouseMove(-10, 0);
    // 270 pixels were dragged in all, but the scroll is held at 4 x 52 - 1 = 207, and the drag
    // past the end brings no further notification.
    EXPECT_FLOAT_EQ(c.scrollPos, 4 * paso - 1) << "at most (n - 1) x step - 1";
    EXPECT_EQ(c.selected, 4);
    EXPECT_EQ(oyente.vistos.size(), 4u);
    soltar();
    EXPECT_FALSE(c.dragging);
    // 20 frames of 20 ms give the animation started by the release ample time to cover the last
    // pixel.
    for (int i = 0; i < 20; ++i) {
        reloj.avanzar(20);
        cuadro();
    }
    EXPECT_FLOAT_EQ(c.scrollPos, 4 * paso) << "settles on the nearest item reached";

    // Dragged back past the start: held at 0.
    pulsar(r.left() + 2, y);
    // One jump of 276 pixels to the right is more than the 208 scrolled, so the position would go
    // below 0 if it were not held.
    cegui07::injectMousePosition(r.right() - 2, y);
    EXPECT_FLOAT_EQ(c.scrollPos, 0);
    EXPECT_EQ(c.selected, 0);
    EXPECT_EQ(oyente.vistos.back(), 0);
    soltar();
}

TEST_F(WdgCarrouselTest, RemovingItemsHiddenJumpsAndTheAnimationTiming) {
    auto& c = crear(4);
    c.selectIndex(3, false);
    c.removeItem(3);
    EXPECT_EQ(c.selected, 2) << "removing the selected last item selects the new last";
    c.selectIndex(0, false);
    c.removeItem(2);
    EXPECT_EQ(c.selected, 0) << "removing after the selection keeps the index";
    c.selectIndex(1, false);
    c.removeItem(0);
    EXPECT_EQ(c.selected, 0) << "removing before the selection follows the item";
    // Indices past the end or below 0 are ignored; unlike in selectIndex, a negative one does not
    // count from the end.
    c.removeItem(5);
    c.removeItem(-1);
    EXPECT_EQ(c.items.size(), 1u);
    // One item is shown, yet four are alive: removeItem takes an item out of the row only, so
    // pointers to it stay valid while the carrousel owns it.
    EXPECT_EQ(vivos, 4) << "removed items stay alive and owned";
    carrousel.reset();

    // 100-pixel items + 12 spacing: one step of 112 pixels at 2000 t^2 takes about 0.24 s.
    auto& d = crear(3);
    cuadro();
    d.selectNext(false);
    EXPECT_TRUE(d.animating);
    reloj.avanzar(230);
    cuadro();
    EXPECT_TRUE(d.animating);
    // The scroll follows 2000 t^2 from the start of the move: 2000 x 0.23 x 0.23 = 105.8, still
    // short of 112.
    EXPECT_NEAR(d.scrollPos, 2000 * 0.23 * 0.23, 0.5);
    reloj.avanzar(10);
    cuadro();
    // At 0.24 s the formula gives 115.2, past the target, so the scroll is set to exactly 112 and
    // the animation ends.
    EXPECT_FALSE(d.animating);
    EXPECT_FLOAT_EQ(d.scrollPos, 112);

    // Hidden: asked to animate, the carrousel jumps.
    d.setVisible(false);
    d.selectNext(false);
    EXPECT_FALSE(d.animating);
    EXPECT_FLOAT_EQ(d.scrollPos, 224);
    // A carrousel hidden by an ancestor jumps too.
    d.setVisible(true);
    raiz->hide();
    // The carrousel's own window is set visible here and only its parent is hidden, so the widget
    // has to ask for the effective visibility, not its own flag.
    d.selectPrev(false);
    EXPECT_FALSE(d.animating);
    EXPECT_FLOAT_EQ(d.scrollPos, 112);
}

TEST_F(WdgCarrouselTest, ADisabledCarrouselDrawsFaintAndIgnoresInput) {
    auto& c = crear(3);
    // Mode 0 shows the selected item alone at full opacity, so the 0.2 measured below comes from
    // the disabled state.
    c.mode = 0;
    c.setEnabled(false);
    EXPECT_TRUE(cegui07::isDisabled(c.nextButton->button));
    cuadro();
    ASSERT_NE(dibujoDe(0), nullptr);
    EXPECT_FLOAT_EQ(dibujoDe(0)->alfa, 0.2f);

    const CEGUI::Vector2f centroVentana = centro(c.window);
    cegui07::injectMousePosition(centroVentana.d_x, centroVentana.d_y);
    cegui07::injectMouseWheelChange(-1);
    c.window->activate();
    // 205 is the right arrow key, which would move a horizontal carrousel if it were enabled.
    cegui07::injectKeyDown(205);
    cegui07::injectChar('x');
    cegui07::injectMousePosition(centroVentana.d_x + 60, centroVentana.d_y);
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    // The arrow covers heights 9 to 31 of the 40, so a press 15 below the middle, at 35, lands on
    // the carrousel itself and begins what would be a drag.
    pulsar(centroVentana.d_x + 60, centroVentana.d_y + 15);
    cegui07::injectMouseMove(-50, 0);
    soltar();
    pulsar(centro(c.nextButton->button).d_x, centro(c.nextButton->button).d_y);
    soltar();
    EXPECT_EQ(c.selected, 0);
    EXPECT_FLOAT_EQ(c.scrollPos, 0);
    EXPECT_TRUE(oyente.vistos.empty());

    // Enabled again, the same wheel moves.
    c.setEnabled(true);
    // The wheel goes to the window under the pointer, which the attempts above left over the arrow
    // button.
    cegui07::injectMousePosition(centroVentana.d_x, centroVentana.d_y);
    cegui07::injectMouseWheelChange(-1);
    EXPECT_EQ(c.selected, 1);
    cegui07::injectMouseWheelChange(0);
    // Only a negative change moves forward; 0 is treated like a positive one.
    EXPECT_EQ(c.selected, 0) << "a wheel change of 0 goes back";
    cegui07::injectMouseWheelChange(1);
    EXPECT_EQ(c.selected, 0) << "the wheel does not wrap";
}

TEST_F(WdgCarrouselTest, ModeZeroShowsTheNewItemAtOnceAndModeOneFadesTheOldOneOverIt) {
    auto& c = crear(3);
    c.mode = 0;
    cuadro();
    c.selectNext(false);
    reloj.avanzar(16);
    cuadro();
    ASSERT_EQ(dibujos.size(), 2u);
    EXPECT_EQ(dibujos[0].id, 1);
    EXPECT_FLOAT_EQ(dibujos[0].alfa, 1);
    EXPECT_EQ(dibujos[1].id, 1) << "mode 0: the new item stands alone at once";
    EXPECT_FLOAT_EQ(dibujos[0].x, 160);
    EXPECT_FLOAT_EQ(dibujos[0].escala, 1);
    carrousel.reset();

    auto& d = crear(3);
    d.mode = 1;
    cuadro();
    d.selectNext(false);
    // Starts above any possible opacity, so the first comparison passes and a value still at 2
    // after the loop would show that the old item was never seen fading.
    float anterior = 2;
    // The limit of 30 frames keeps the test from hanging if the animation never ends.
    for (int t = 0; t < 30 && d.animating; ++t) {
        reloj.avanzar(16);
        cuadro();
        ASSERT_EQ(dibujos.size(), 2u);
        EXPECT_EQ(dibujos[0].id, 1) << "the new item underneath, at full opacity";
        EXPECT_FLOAT_EQ(dibujos[0].alfa, 1);
        EXPECT_FLOAT_EQ(dibujos[0].x, 160) << "unmoved, unscaled";
        if (dibujos[1].id == 0) {
            // The old item fades out over half an item length, 50 pixels. After 7 frames (112 ms)
            // the scroll is about 25, so its opacity is about 0.5.
            const float esperado = std::clamp(1 - d.scrollPos / 50, 0.0f, 1.0f);
            EXPECT_NEAR(dibujos[1].alfa, esperado, 1e-4) << "the old item fades out over it";
            EXPECT_LE(dibujos[1].alfa, anterior);
            EXPECT_LT(d.scrollPos, 62) << "until the next item reaches the middle";
            anterior = dibujos[1].alfa;
        } else {
            EXPECT_FALSE(d.animating) << "past half a step the scroll jumps to the target";
            EXPECT_FLOAT_EQ(d.scrollPos, 112);
        }
    }
    EXPECT_LT(anterior, 1) << "the fade was seen";
    EXPECT_FALSE(d.animating);
}

TEST_F(WdgCarrouselTest, ModeTwoScalesAndFadesBySideDistanceAndDrawsLaterItemsOverEarlierOnes) {
    auto& c = crear(3, 100, 40);
    // The spacing is negative to force an overlap, since only overlapping items show which one is
    // painted last: 100 - 20 gives a step of 80.
    c.spacing = -20;  // step 80: the neighbours overlap the middle item
    c.minScale = 0.75f;
    c.layout();
    c.selectIndex(1, false);
    cuadro();
    ASSERT_EQ(dibujos.size(), 3u);
    // Order: before the middle, after it, then the middle itself.
    EXPECT_EQ(dibujos[0].id, 0);
    EXPECT_EQ(dibujos[1].id, 2);
    EXPECT_EQ(dibujos[2].id, 1);
    const float escalaVecino = 1 + (0.75f - 1) * 80 / 100;  // 0.8
    // The opacity falls with the distance over one item length less a pixel, with one neighbour
    // per side: 1 - 80 / 99 is about 0.19.
    const float alfaVecino = 1 - 80.0f / (100 * 1 - 1);
    for (const int lado : {0, 1}) {
        EXPECT_FLOAT_EQ(dibujos[lado].escala, escalaVecino);
        EXPECT_NEAR(dibujos[lado].alfa, alfaVecino, 1e-5);
    }
    EXPECT_FLOAT_EQ(dibujos[0].x, 160 - 80);
    EXPECT_FLOAT_EQ(dibujos[1].x, 160 + 80);
    EXPECT_FLOAT_EQ(dibujos[2].x, 160);
    EXPECT_FLOAT_EQ(dibujos[2].escala, 1);
    EXPECT_FLOAT_EQ(dibujos[2].alfa, 1);
    // Positions here count from the bottom: the top edge is at 200 and an item 40 high has its
    // centre 20 lower.
    EXPECT_FLOAT_EQ(dibujos[2].y, 200 - 20) << "the row hangs from the widget's top edge";

    // Pixels: red, green, blue items; the green middle covers both neighbours where they overlap.
    carrousel.reset();
    auto& d = crear(0);
    d.spacing = -20;
    d.minScale = 0.75f;
    const std::array<float, 3> colores[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) d.addItem(new ItemPrueba(i, 100, 40, colores[i]));
    d.setPosition(160, 200, 0);
    d.selectIndex(1, false);
    cuadro();
    const auto rojo = gl->pixel(160 - 100, 180);
    EXPECT_NEAR(rojo[0], alfaVecino * 255, 3) << "a faint neighbour";
    EXPECT_EQ(rojo[2], 0);
    // The first neighbour is centred on 80 and scaled to 80 pixels, so it ends at 120; the middle
    // item starts at 110. Column 115 lies in both, and so does 205 on the other side.
    const auto sobre = gl->pixel(160 - 45, 180);
    EXPECT_EQ(sobre[0], 0);
    EXPECT_EQ(sobre[1], 255) << "the middle item over the earlier neighbour";
    const auto tapada = gl->pixel(160 + 45, 180);
    EXPECT_EQ(tapada[2], 0);
    EXPECT_EQ(tapada[1], 255) << "and over the later one";
    const auto derecha = gl->pixel(160 + 100, 180);
    EXPECT_NEAR(derecha[2], alfaVecino * 255, 3);
    // The blue neighbour is centred on 240 and ends at 280 when scaled. Unscaled it would reach
    // 290 and light column 285.
    EXPECT_EQ(gl->pixel(160 + 125, 180)[2], 0) << "the neighbour is scaled to 80 pixels";

    // Between two items the middle one fades by 0.55 per item length and shrinks.
    d.scrollPos = d.prevScrollPos = d.targetPos = 80 + 20;
    // The current, previous and target positions were all set to the same value, so this update
    // has nothing to animate and draws the carrousel exactly 20 pixels past item 1.
    cuadro();
    const Dibujo* medio = &dibujos.back();
    EXPECT_EQ(medio->id, 1);
    // The middle item is drawn last. At 20 pixels off centre its opacity is 1 - 0.11 = 0.89 and
    // its scale 1 - 0.05 = 0.95.
    EXPECT_NEAR(medio->alfa, 1 - 0.55f * 20 / 100, 1e-5);
    EXPECT_NEAR(medio->escala, 1 + (0.75f - 1) * 20 / 100, 1e-5);
    EXPECT_FLOAT_EQ(medio->x, 160 - 20);
}

TEST_F(WdgCarrouselTest, LayoutSizesTheWidgetAndPlacesTheArrowsAtTheMiddleItemOrButtonGapApart) {
    auto& c = crear(3, 100, 40);
    // ((1 + 1) x 0.2 + 1) x 100 = 140 wide, 40 high; top centre at (160, 200) bottom-up.
    EXPECT_FLOAT_EQ(c.size[0], 140);
    EXPECT_FLOAT_EQ(c.size[1], 40);
    const CEGUI::Rectf r = c.window->getUnclippedOuterRect().get();
    EXPECT_FLOAT_EQ(r.left(), 160 - 70);
    // CEGUI counts from the top and the carrousel's position from the bottom, hence 240 - 200 =
    // 40.
    EXPECT_FLOAT_EQ(r.top(), 240 - 200);
    EXPECT_FLOAT_EQ(r.getHeight(), 40);
    const auto posicion = [](WdgButtonAnimated& b) {
        return CEGUI::Vector2f(b.button->getPosition().d_x.d_offset, b.button->getPosition().d_y.d_offset);
    };
    // The previous arrow's right edge touches the middle item's left edge: 70 - 50 = 20, less its
    // own width of 20, puts it at 0. The next arrow starts at the item's right edge, 120.
    EXPECT_FLOAT_EQ(posicion(*c.prevButton).d_x, 70 - 50 - 20);
    EXPECT_FLOAT_EQ(posicion(*c.nextButton).d_x, 70 + 50);
    // The arrow is 22 high, so 11 above the middle of the 40 pixel window centres it.
    EXPECT_FLOAT_EQ(posicion(*c.nextButton).d_y, 20 - 11);
    // Until a gap is set, it equals the length of the middle item.
    EXPECT_FLOAT_EQ(c.getButtonGap(), 100);

    c.setButtonGap(160);
    EXPECT_FLOAT_EQ(c.getButtonGap(), 160);
    // The gap grew from 100 to 160, so the width grows by the same 60, from 140 to 200, and the
    // arrows stay inside the window.
    EXPECT_FLOAT_EQ(c.size[0], 200) << "widened by the gap's growth";
    EXPECT_TRUE(c.autoSize);
    EXPECT_FLOAT_EQ(posicion(*c.prevButton).d_x, 100 - 80 - 20);

    // Vertical: 40 wide, ((1 + 1) x 0.2 + 1) x 40 = 56 high, centred on (160, 120).
    carrousel.reset();
    auto& v = crear(3, 100, 40, true);
    // A vertical carrousel takes the item's full width of 100, and the neighbours' share is added
    // to the height instead: 1.4 x 40 = 56.
    EXPECT_FLOAT_EQ(v.size[0], 100);
    EXPECT_FLOAT_EQ(v.size[1], 56);
    const CEGUI::Rectf rv = v.window->getUnclippedOuterRect().get();
    // The position is the centre, so the top edge is half the height, 28, above it.
    EXPECT_FLOAT_EQ(rv.top(), 240 - 120 - 28);
    v.setButtonGap(500);
    EXPECT_FLOAT_EQ(v.size[0], 100) << "no gap on a vertical carrousel";
}

TEST_F(WdgCarrouselTest, ArrowKeysMoveAlongTheCarrouselsAxisWithWrap) {
    for (const bool vertical : {false, true}) {
        auto& c = crear(3, 100, 40, vertical);
        c.window->activate();
        // These are the keyboard scan codes CEGUI uses: 205 right, 203 left, 208 down, 200 up.
        const unsigned siguiente = vertical ? 208 : 205;
        const unsigned anterior = vertical ? 200 : 203;
        const unsigned ajena = vertical ? 205 : 208;
        cegui07::injectKeyDown(anterior);
        EXPECT_EQ(c.selected, 2) << "wraps to the last";
        cegui07::injectKeyDown(siguiente);
        EXPECT_EQ(c.selected, 0) << "wraps to the first";
        cegui07::injectKeyDown(siguiente);
        EXPECT_EQ(c.selected, 1);
        cegui07::injectKeyDown(ajena);
        EXPECT_EQ(c.selected, 1) << "the other axis's keys do nothing";
        // Three moves gave three notifications; the key of the other axis added none.
        EXPECT_EQ(oyente.vistos, std::vector<int>({2, 0, 1}));
        oyente.vistos.clear();
        carrousel.reset();
    }
}

TEST_F(WdgCarrouselTest, ClicksSelectTheItemUnderThePointer) {
    struct Clic : WdgCarrousel {
        using WdgCarrousel::WdgCarrousel;
        // Overrides the hook that receives the pointer's distance from the widget's centre, so the
        // test can check the value the click was worked out from.
        void onPointerOffset(float d) override { desplazamientos.push_back(d); }
        std::vector<float> desplazamientos;
    };
    // Built here because crear makes a plain WdgCarrousel, without the recording override.
    carrousel = std::make_unique<Clic>(raiz, false);
    auto& c = static_cast<Clic&>(*carrousel);
    for (int i = 0; i < 4; ++i) c.addItem(new ItemPrueba(i, 100, 40));
    c.setPosition(160, 200, 0);
    c.addListener(&oyente);
    // Middle item 0: a click 60 pixels right of the centre is on item 1.
    const float y = 240 - 200 + 5;
    // The index is trunc(0 + (60 + 56) / 112) = trunc(1.04) = 1: half a step is added so that each
    // item owns the space around its centre. The press near the top edge passes above the arrow.
    cegui07::injectMousePosition(160 + 60, y);
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    EXPECT_EQ(c.selected, 1);
    ASSERT_EQ(c.desplazamientos.size(), 1u);
    EXPECT_FLOAT_EQ(c.desplazamientos[0], 60);
    EXPECT_EQ(oyente.vistos, std::vector<int>({1}));
    // Far left of the middle item 0: a negative index counts from the end.
    c.selectIndex(0, false);
    // The window starts at x 90, so 91 is about as far left as a click can land. The quotient is
    // about -0.12, which truncation turns into 0; rounding down would give -1, the last item.
    cegui07::injectMousePosition(160 - 69, y);
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    EXPECT_EQ(c.selected, 0) << "trunc(0 + (-69 + 56) / 112) = 0";
}

TEST_F(WdgCarrouselTest, SelectionOperationsNormaliseAndNotifyAsTheirTableSays) {
    auto& c = crear(3);
    c.selectIndex(-1, false);
    // -1 + 3 items = 2; below, 7 modulo 3 = 1.
    EXPECT_EQ(c.selected, 2) << "negative counts from the end";
    c.selectIndex(7, false);
    EXPECT_EQ(c.selected, 1) << "modulo the count";
    c.selectIndex(2, false);
    c.selectNext(false);
    EXPECT_EQ(c.selected, 2);
    // The selectIndex calls above did not notify either, so the list stays empty until a real move
    // by selectNext.
    EXPECT_TRUE(oyente.vistos.empty()) << "nothing happens without wrap on the last item";
    c.selectNext(true);
    EXPECT_EQ(c.selected, 0);
    c.selectPrev(false);
    EXPECT_EQ(oyente.vistos, std::vector<int>({0}));
    EXPECT_TRUE(c.selectByName("item2", false));
    EXPECT_EQ(c.selected, 2);
    // Names are compared exactly, capitals included, unlike typed letters. A failed search leaves
    // the selection where it was.
    EXPECT_FALSE(c.selectByName("Item2", false));
    EXPECT_EQ(c.selected, 2);
    carrousel.reset();

    auto& uno = crear(1);
    oyente.vistos.clear();
    uno.selectNext(true);
    EXPECT_EQ(oyente.vistos, std::vector<int>({0})) << "one item: kept, still notified";
}

TEST_F(WdgCarrouselTest, RemembersTheElementPerGameTypeList) {
    ElementoJuego pool("Mesa A", {"pool"});
    ElementoJuego snooker("Mesa B", {"snooker"});
    auto& c = crear(0);
    auto* a = new ItemPrueba(0, 100, 40);
    // The elements are local objects that outlive the row's use of them; the items only point to
    // them.
    a->data = &pool;
    auto* b = new ItemPrueba(1, 100, 40);
    b->data = &snooker;
    c.addItem(a);
    c.addItem(b);
    // Looking up an unknown key adds an entry for it without an element, so there is nothing to
    // select and the result is false.
    EXPECT_FALSE(c.selectByKey({"snooker"}));
    ASSERT_EQ(c.rememberedSelection.size(), 1u) << "a missing key gets an empty entry";
    // rememberedFor returns a reference, so the assignment writes into the entry made for
    // "snooker": one shared string is enough to match.
    c.rememberedFor({"snooker", "carom"}) = &snooker;
    EXPECT_EQ(c.rememberedSelection.size(), 1u) << "a key sharing a string is the same key";
    EXPECT_TRUE(c.selectByKey({"pool", "snooker"}));
    EXPECT_EQ(c.selected, 1);
    // "pool" shares no string with the stored key "snooker", even though the previous lookup
    // contained both, so it gets a second, empty entry.
    EXPECT_FALSE(c.selectByKey({"pool"}));
    EXPECT_EQ(c.rememberedSelection.size(), 2u);
    EXPECT_EQ(c.selected, 1);
    // Two empty lists count as the same key although they share no string; an empty list does not
    // match a filled one.
    EXPECT_TRUE(WdgCarrousel::sameKey({}, {}));
    EXPECT_FALSE(WdgCarrousel::sameKey({"a"}, {}));
    EXPECT_FALSE(WdgCarrousel::sameKey({"a", "b"}, {"c"}));
}

TEST_F(WdgCarrouselTest, EveryOwnedItemIsDeletedOnceAndSharedItemsNever) {
    auto& c = crear(0);
    auto* primero = new ItemPrueba(0, 100, 40);
    c.addItem(primero);
    // The row may show an item twice, but a second owner entry would delete it twice.
    c.addItem(primero);  // added twice: one owner entry
    EXPECT_EQ(c.ownedItems.size(), 1u);
    c.clearItems(false);
    EXPECT_EQ(vivos, 1) << "kept alive for refilling";
    // 256 newer items push the first out of the recent list; not shown, it goes.
    for (int i = 1; i <= 256; ++i) c.addItem(new ItemPrueba(i, 100, 40));
    // 257 items were made. The first is no longer shown and has left the list of the 256 most
    // recent ones, and only when both are true is an item deleted.
    EXPECT_EQ(vivos, 256);
    EXPECT_EQ(c.ownedItems.size(), WdgCarrousel::recentItemsLimit);
    // One more pushes out item 1, which is still shown: it lives until the row is cleared.
    c.addItem(new ItemPrueba(257, 100, 40));
    EXPECT_EQ(vivos, 257);
    // This item lives on the test's stack, so a carrousel that tried to delete it would corrupt
    // memory. It too is counted in vivos.
    ItemPrueba compartido(999, 100, 40);
    c.addSharedItem(&compartido);
    c.release();
    EXPECT_EQ(vivos, 1) << "only the shared item is left";
    EXPECT_TRUE(c.items.empty());
    // Added again to cover the destructor as well as release: neither may delete a shared item.
    c.addSharedItem(&compartido);
    carrousel.reset();
    EXPECT_EQ(vivos, 1);
    // Reading the id after the carrousel is gone shows that the object is still intact.
    EXPECT_EQ(compartido.id, 999);
}

TEST_F(WdgCarrouselTest, AnEmptyCarrouselDrawsOnlyItsButtonsAndIgnoresClicksDragsAndTyping) {
    auto& c = crear(0);
    // With no items there is nothing to take a size from, so it is set by hand to give the clicks
    // a window to land on.
    c.setSize(140, 40, 0);
    cuadro();
    EXPECT_TRUE(dibujos.empty());
    const CEGUI::Vector2f m = centro(c.window);
    // 15 pixels above the middle keeps the press clear of the arrows, so the empty carrousel
    // itself receives it.
    pulsar(m.d_x + 30, m.d_y - 15);
    cegui07::injectMouseMove(-20, 0);
    soltar();
    c.window->activate();
    cegui07::injectChar('a');
    EXPECT_EQ(c.selected, 0);
    EXPECT_TRUE(oyente.vistos.empty());
    // Bringing -3 into range must not take a modulo by the item count, which is 0 here.
    c.selectIndex(-3, true);
    EXPECT_EQ(c.selected, 0);
    c.selectNext(true);
    EXPECT_EQ(oyente.vistos, std::vector<int>({0})) << "wrapping moves still notify";
    // The arrows are drawn: the next arrow's pixels are lit.
    dibujar();
    const CEGUI::Rectf flecha = c.nextButton->button->getUnclippedOuterRect().get();
    EXPECT_GT(pixelesClaros(static_cast<int>(flecha.left()), static_cast<int>(flecha.top()), 20, 22, 30), 0);
}

TEST_F(WdgCarrouselTest, AWindowDestroyedWithItsParentIsNotDestroyedAgain) {
    CEGUI::Window* padre = cegui07::createWindow("DefaultWindow");
    cegui07::addChildWindow(raiz, padre);
    carrousel = std::make_unique<WdgCarrousel>(padre, false);
    carrousel->addItem(new ItemPrueba(0, 100, 40));
    // CEGUI destroys child windows with their parent, so the widget has to notice this and null
    // its pointers, also for the buttons inside its window.
    cegui07::destroyWindow(padre);
    EXPECT_EQ(carrousel->window, nullptr);
    EXPECT_EQ(carrousel->nextButton->button, nullptr);
    // An update without a window must be harmless, since the widget can outlive its windows.
    cuadro();
    // The destructor runs with null windows and must not destroy them again, yet it still has to
    // delete the item, which TearDown checks through vivos.
    carrousel.reset();
}

}  // namespace
