// Flash buttons and animated image buttons on real CEGUI with a fake program clock: the caption's
// padding markup, the hover and leave glides of the text colour and the background, the pressed
// colour and the flash after a click, the side label, the background as drawn (pixels read back),
// a button whose window CEGUI could not build, and the arrow's opacity under the pointer.
#include <CEGUI/CEGUI.h>
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <string>

#include "GuiPrueba.h"
#include "gui/CeguiAdapter.h"
#include "gui/WdgButtonAnimated.h"
#include "gui/WdgButtonFlash.h"
#include "support/RelojFalso.h"

namespace {

// Each test here injects pointer events, moves the fake clock with reloj.avanzar, calls cuadro so
// the button works out its state for that time, and only then reads colours or pixels. Without the
// cuadro call the time-driven values still show the previous update.
class WdgButtonTest : public GuiPrueba {
protected:
    void SetUp() override {
        GuiPrueba::SetUp();
        raiz = cegui07::createWindow("DefaultWindow", "raiz");
        raiz->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        cegui07::setGUISheet(raiz);
        // With a multi-click timeout of a microsecond, presses that follow each other at once
        // still count as separate single clicks.
        CEGUI::System::getSingleton().getDefaultGUIContext().setMouseButtonMultiClickTimeout(1e-6f);
        // By index: 0 normal (red), 1 hover (green), 2 pressed (blue), 3 background at half
        // opacity. The pure primaries make each stage of a glide readable from the hex text.
        estilo.colours = {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.2f, 0.4f, 0.6f, 0.5f}}};
    }

    // The button's text colour as its normal-state property holds it (one colour, four corners).
    static std::string colorTexto(const WdgButtonFlash& b) {
        // The three states must hold the same value: the widget itself glides the colour, so a
        // CEGUI state change must not switch to another one.
        const std::string rect = cegui07::getProperty(b.button, "NormalTextColour");
        EXPECT_EQ(rect, cegui07::getProperty(b.button, "HoverTextColour"));
        EXPECT_EQ(rect, cegui07::getProperty(b.button, "PushedTextColour"));
        // The property reads like "tl:FFFF0000 tr:FFFF0000 ...", so skipping the 3 characters of
        // "tl:" and taking 8 gives the top left corner as alpha, red, green, blue.
        return rect.substr(3, 8);
    }
    void encima(const WdgButtonFlash& b) {
        const CEGUI::Rectf r = b.button->getUnclippedOuterRect().get();
        cegui07::injectMousePosition(r.left() + r.getWidth() / 2, r.top() + r.getHeight() / 2);
    }
    // This point is clear of the button the tests lay out at (40, 50) with size 120 x 30, which
    // ends at x 160 and y 80.
    void fuera() { cegui07::injectMousePosition(300, 230); }

    // One update of the button under the screen projection.
    void cuadro(WdgButtonFlash& b) {
        // The target is cleared first and CEGUI is not rendered here, so pixels read afterwards
        // come from b.update() alone.
        gl->bindTarget();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, ANCHO, 0, ALTO, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        b.update();
        glFinish();
    }

    RelojFalso reloj{20000};
    CEGUI::Window* raiz = nullptr;
    ButtonStyle estilo;
};

TEST_F(WdgButtonTest, TheCaptionCarriesTheStylesPaddings) {
    WdgButtonFlash b("_12_", raiz);
    EXPECT_EQ(cegui07::getText(b.button), "[padding='l:0 t:0 r:0 b:0']_12_");
    EXPECT_EQ(cegui07::getProperty(b.button, "HorzLabelFormatting"), "RightAligned");
    EXPECT_FLOAT_EQ(b.button->getAlpha(), 1.0f);
    estilo.paddingTop = 2;
    estilo.paddingRight = 10;
    // 3.9 must appear as b:3 in the markup: paddings are cut to whole pixels, not rounded.
    estilo.paddingBottom = 3.9f;
    estilo.paddingLeft = 5;
    b.setColours(estilo);
    EXPECT_EQ(cegui07::getText(b.button), "[padding='l:5 t:2 r:10 b:3']_12_");
    EXPECT_EQ(colorTexto(b), "FFFF0000");
    EXPECT_FLOAT_EQ(b.backgroundColour[0], 0.2f);
    EXPECT_FLOAT_EQ(b.backgroundColour[3], 0.0f) << "the background's alpha stays until a hover";
    b.setCaption("Play");
    EXPECT_EQ(cegui07::getText(b.button), "[padding='l:5 t:2 r:10 b:3']Play");
}

TEST_F(WdgButtonTest, HoverGlidesIn180MsAndLeavingStartsFromTheFullHoverColour) {
    WdgButtonFlash b("Play", raiz);
    b.setColours(estilo);
    b.setSize(120, 30, 0);
    b.setPosition(40, 50, 0);
    fuera();
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FFFF0000");
    encima(b);
    EXPECT_TRUE(b.hovering);
    reloj.avanzar(90);
    cuadro(b);
    // 90 of 180 ms is a factor of 0.5, so red falls to and green rises to 0.5 x 255 = 127.5, cut
    // to 7F. The background's alpha is 0.5 x 0.5 = 0.25.
    EXPECT_EQ(colorTexto(b), "FF7F7F00") << "half-way";
    EXPECT_FLOAT_EQ(b.backgroundColour[3], 0.25f);
    // Leaving 90 ms in: the leave glide starts from the full hover colour.
    fuera();
    EXPECT_TRUE(b.leaving);
    // No time has passed since the pointer left, so this reads the very start of the leave glide:
    // alpha is 0.5, not the 0.25 reached on the way in.
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FF00FF00");
    EXPECT_FLOAT_EQ(b.backgroundColour[3], 0.5f);
    reloj.avanzar(180);
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FFFF0000");
    EXPECT_FLOAT_EQ(b.backgroundColour[3], 0.0f);
    EXPECT_FALSE(b.leaving);

    encima(b);
    // One millisecond short of the glide's length the hovering flag must still be set; the update
    // at exactly 180 ms clears it.
    reloj.avanzar(179);
    cuadro(b);
    EXPECT_TRUE(b.hovering);
    reloj.avanzar(1);
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FF00FF00");
    EXPECT_FLOAT_EQ(b.backgroundColour[3], 0.5f) << "the background reaches colour 3's alpha";
    EXPECT_FALSE(b.hovering);
    reloj.avanzar(500);
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FF00FF00") << "the hover colour stays while the pointer stays";

    // The background as drawn: colour 3 at half opacity over black, only over the button.
    const CEGUI::Rectf r = b.button->getUnclippedOuterRect().get();
    EXPECT_FLOAT_EQ(r.left(), 40);
    EXPECT_FLOAT_EQ(r.top(), 50);
    // The button covers x 40 to 160 and y 50 to 80 from the top. Blue should be 0.6 x 0.5 x 255 =
    // 76.5 inside it, and the samples 5 pixels above, below and left of it must stay black.
    const auto dentro = pixelArriba(100, 65);
    EXPECT_NEAR(dentro[0], 0.2 * 0.5 * 255, 2);
    EXPECT_NEAR(dentro[1], 0.4 * 0.5 * 255, 2);
    EXPECT_NEAR(dentro[2], 0.6 * 0.5 * 255, 2);
    EXPECT_EQ(pixelArriba(100, 45)[2], 0);
    EXPECT_EQ(pixelArriba(100, 85)[2], 0);
    EXPECT_EQ(pixelArriba(35, 65)[2], 0);
    // With a fill of 0.5 only the lower 15 of the 30 rows are painted, from y 65 to 80, so row 60
    // is bare and row 70 is coloured.
    b.backgroundFill = 0.5f;
    cuadro(b);
    EXPECT_EQ(pixelArriba(100, 60)[2], 0) << "the upper half is left bare";
    EXPECT_GT(pixelArriba(100, 70)[2], 60);
}

TEST_F(WdgButtonTest, AClickShowsThePressedColourThenFlashesFromNormalToHover) {
    WdgButtonFlash b("Play", raiz);
    b.setColours(estilo);
    b.setSize(120, 30, 0);
    b.setPosition(40, 50, 0);
    encima(b);
    // 200 ms is past the 180 ms glide, so the press starts from a settled hover colour.
    reloj.avanzar(200);
    cuadro(b);
    ASSERT_EQ(colorTexto(b), "FF00FF00");
    cegui07::injectMouseButtonDown(cegui07::MouseButton::Left);
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FF0000FF");
    EXPECT_TRUE(b.wasPressed);
    cegui07::injectMouseButtonUp(cegui07::MouseButton::Left);
    // The clock stands still between release and update, so the flash is read at its first
    // instant: the normal colour, with hovering set again although the pointer never left.
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FFFF0000") << "jumps to the normal colour";
    EXPECT_TRUE(b.hovering);
    reloj.avanzar(90);
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FF7F7F00");
    reloj.avanzar(90);
    cuadro(b);
    EXPECT_EQ(colorTexto(b), "FF00FF00") << "and glides to hover again in 180 ms";

    // A disabled button ignores the pointer.
    fuera();
    // The leave glide is run out before disabling, so a hovering flag seen afterwards could only
    // come from the new pointer move.
    reloj.avanzar(200);
    cuadro(b);
    b.setEnabled(false);
    encima(b);
    EXPECT_FALSE(b.hovering);
}

TEST_F(WdgButtonTest, TheSideLabelSitsFourPixelsUnderTheButtonInTheNormalColour) {
    WdgButtonFlash b("Table", raiz);
    b.setColours(estilo);
    b.setSize(120, 30, 0);
    b.setPosition(40, 50, 0);
    b.setSideLabel("Felt green");
    ASSERT_NE(b.sideLabel, nullptr);
    // The label has a right padding of its own, 15 pixels, while the style's paddings are still at
    // their defaults here.
    EXPECT_EQ(cegui07::getText(b.sideLabel), "[padding='l:0 t:0 r:15 b:0']Felt green");
    EXPECT_FLOAT_EQ(b.sideLabel->getAlpha(), 0.85f);
    // The colour text keeps full alpha because the label's 0.85 opacity is set on the window
    // instead.
    EXPECT_EQ(cegui07::getProperty(b.sideLabel, "TextColours"), "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000");
    EXPECT_EQ(cegui07::getProperty(b.sideLabel, "HorzFormatting"), "RightAligned");
    const CEGUI::Rectf r = b.sideLabel->getUnclippedOuterRect().get();
    EXPECT_FLOAT_EQ(r.left(), 40);
    EXPECT_FLOAT_EQ(r.top(), 50 + 30 + 4);
    EXPECT_FLOAT_EQ(r.getWidth(), 120);
    b.setPosition(10, 20, 0);
    EXPECT_FLOAT_EQ(b.sideLabel->getUnclippedOuterRect().get().top(), 20 + 30 + 4);
    estilo.colours[0] = {0, 0, 1, 1};
    b.setColours(estilo);
    EXPECT_EQ(cegui07::getProperty(b.sideLabel, "TextColours"), "tl:FF0000FF tr:FF0000FF bl:FF0000FF br:FF0000FF");
    // The window pointer is kept to show that a second setSideLabel reuses the window; an empty
    // text then removes it and nulls b.sideLabel.
    CEGUI::Window* etiqueta = b.sideLabel;
    b.setSideLabel("Blue");
    EXPECT_EQ(b.sideLabel, etiqueta) << "one label, new text";
    b.setSideLabel("");
    EXPECT_EQ(b.sideLabel, nullptr);
}

TEST_F(WdgButtonTest, ASideLabelTooLongForTheButtonEndsWithAnEllipsisInsideIt) {
    WdgButtonFlash b("Table", raiz);
    b.setColours(estilo);
    b.setSize(120, 30, 0);
    b.setPosition(40, 50, 0);
    const std::string largo = "Halvorsen Classic 9ft, Valdora Tournament 860 Championship Green";
    b.setSideLabel(largo);
    ASSERT_NE(b.sideLabel, nullptr);
    const std::string mostrado = cegui07::getText(b.sideLabel);
    // The check must come before substr: with fewer than 3 characters, size() - 3 would wrap round
    // to a huge unsigned position.
    ASSERT_GE(mostrado.size(), 3u);
    EXPECT_EQ(mostrado.substr(mostrado.size() - 3), "...") << mostrado;
    // rfind with position 0 can only match at the start, so a result of 0 means the padding tag
    // and the first word survived the cut.
    EXPECT_EQ(mostrado.rfind("[padding='l:0 t:0 r:15 b:0']Halvorsen", 0), 0u) << mostrado;
    EXPECT_LE(cegui07::renderedTextExtent(b.sideLabel).width, 120.0f);
    // The uncut text is kept beside the shown one, which lets a later setSize work out the cut
    // again from the whole text.
    EXPECT_EQ(b.sideLabelText, largo);
    // Widened until the text fits (the label is at most as wide as the display), the button
    // shows the whole text; a short text is never cut.
    const std::string medio = "Halvorsen Classic 9ft";
    b.setSideLabel(medio);
    EXPECT_EQ(cegui07::getText(b.sideLabel).substr(cegui07::getText(b.sideLabel).size() - 3), "...");
    b.setSize(320, 30, 0);
    EXPECT_EQ(cegui07::getText(b.sideLabel), "[padding='l:0 t:0 r:15 b:0']" + medio);
    b.setSize(120, 30, 0);
    b.setSideLabel("Felt");
    EXPECT_EQ(cegui07::getText(b.sideLabel), "[padding='l:0 t:0 r:15 b:0']Felt");
}

TEST_F(WdgButtonTest, AButtonWithoutAWindowDoesNothing) {
    auto& fabricas = CEGUI::WindowFactoryManager::getSingleton();
    // Without this mapping CEGUI cannot create the window type, so the constructor leaves button
    // null and each later call has to cope with that.
    fabricas.removeFalagardWindowMapping("Felt9/TextButton");
    {
        WdgButtonFlash b("Play", raiz);
        EXPECT_EQ(b.button, nullptr);
        b.setColours(estilo);
        b.setCaption("Again");
        b.setSize(120, 30, 0);
        b.setPosition(40, 50, 0);
        b.setVisible(false);
        b.setVisible(true);
        b.setEnabled(false);
        b.setSideLabel("Label");
        EXPECT_EQ(b.sideLabel, nullptr);
        cuadro(b);
        // The caption is stored even though there is no window to show it.
        EXPECT_EQ(b.caption, "Again");
    }
    // The mapping goes back only after the windowless button's scope has ended, so its destructor
    // also runs with a null window. The new button shows that the type can be built again.
    cegui07::addFalagardMapping("Felt9/TextButton", "CEGUI/PushButton", "Felt9/TextButton", "Core/Button");
    WdgButtonFlash b("Play", raiz);
    EXPECT_NE(b.button, nullptr);
}

TEST_F(WdgButtonTest, TheArrowRestsAt03AndBrightensTo08UnderThePointer) {
    WdgButtonAnimated flecha("set:Felt9 image:ButtonSelectNext", raiz);
    ASSERT_NE(flecha.button, nullptr);
    EXPECT_EQ(cegui07::getProperty(flecha.button, "NormalImage"), "set:Felt9 image:ButtonSelectNext");
    EXPECT_EQ(cegui07::getProperty(flecha.button, "DisabledImage"), "set:Felt9 image:ButtonSelectNext");
    EXPECT_FLOAT_EQ(flecha.button->getPixelSize().d_width, 20);
    EXPECT_FLOAT_EQ(flecha.button->getPixelSize().d_height, 22);
    flecha.update();
    EXPECT_FLOAT_EQ(flecha.button->getAlpha(), 0.3f);
    // Time alone must not brighten the arrow; the glide needs the pointer to enter first.
    reloj.avanzar(5000);
    flecha.update();
    EXPECT_FLOAT_EQ(flecha.button->getAlpha(), 0.3f) << "never hovered";
    // The arrow was never positioned and lies at the top left corner, so (10, 11) is the centre of
    // its 20 x 22 pixels.
    cegui07::injectMousePosition(10, 11);
    reloj.avanzar(100);
    flecha.update();
    const float subiendo = flecha.button->getAlpha();
    EXPECT_GT(subiendo, 0.3f);
    EXPECT_LT(subiendo, 0.8f);
    // 100 + 400 ms brings the time since entering to exactly 500 ms, when the end value must be
    // reached.
    reloj.avanzar(400);
    flecha.update();
    EXPECT_FLOAT_EQ(flecha.button->getAlpha(), 0.8f) << "within 500 ms of entering";
    reloj.avanzar(3000);
    flecha.update();
    EXPECT_FLOAT_EQ(flecha.button->getAlpha(), 0.8f);
    cegui07::injectMousePosition(200, 200);
    reloj.avanzar(100);
    flecha.update();
    EXPECT_LT(flecha.button->getAlpha(), 0.8f);
    reloj.avanzar(400);
    flecha.update();
    EXPECT_FLOAT_EQ(flecha.button->getAlpha(), 0.3f) << "within 500 ms of leaving";
    // Drawn: the arrow's pixels are lit.
    dibujar();
    EXPECT_GT(pixelesClaros(0, 0, 20, 22, 40), 0);
}

}  // namespace
