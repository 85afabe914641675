// The shared message box and the basic form on real CEGUI, a fake program clock and clicks
// injected through the adapter: geometry, hosting and modal state, the show forms, the
// "background" option, keys handed to embedded content, the complex-script font, the caption
// sets of forms, their red error line, and callbacks that are empty or throw.
#include <CEGUI/CEGUI.h>

#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GuiPrueba.h"
#include "foundation/EasingCurves.h"
#include "foundation/FontSelector.h"
#include "gui/CeguiAdapter.h"
#include "gui/FontTable.h"
#include "gui/FormBasic.h"
#include "gui/GUIMessageBox.h"
#include "gui/WidgetBuilder.h"
#include "support/RelojFalso.h"

namespace {

// Only the addresses of these two bytes matter: no Vista or JuegoBillar object stands behind them,
// so whatever receives the pointers may store and pass them on but must not read through them.
char vistaFalsa;
char juegoFalso;
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);
JuegoBillar* const JUEGO = reinterpret_cast<JuegoBillar*>(&juegoFalso);

// A UDim is a fraction of the parent plus a pixel offset; escala fills in only the first and pix
// only the second, so comparing with either also demands that the other half is zero.
CEGUI::UDim escala(float s) { return CEGUI::UDim(s, 0.0f); }
CEGUI::UDim pix(float o) { return CEGUI::UDim(0.0f, o); }

// The tree keeps values as text, so the flag is stored as "true" or "false" and read back by
// conversion.
boost::property_tree::ptree fondo(bool conFondo) {
    boost::property_tree::ptree opciones;
    opciones.put("background", conFondo);
    return opciones;
}

// The screen the box opens over: 800 × 300, wide enough for the bar 200 pixels right of centre.
class CajaTest : public GuiPrueba {
protected:
    // Has to agree with the ScreenSize handed to the screen in SetUp. The pixel probes depend on
    // it too: a 140-pixel frame centred in 300 starts at (300 - 140) / 2 = 80, the row sampled at
    // (400, 80).
    std::array<int, 2> windowSize() const override { return {800, 300}; }

    void SetUp() override {
        GuiPrueba::SetUp();
        registrarTiposPropios();
        // Loaded before the screen and its box exist, because the box already carries a translated
        // "OK" when it is built.
        cargarDiccionario("en", {{1, "OK"}, {2, "Continue"}, {93, "Cancel"}, {256, "Yes"}, {257, "No"}});
        // Must come before the first PantallaGUIAnimada: constructing that screen is what makes
        // the shared box, and without this step shared() would have nothing to return.
        installGUIMessageBox();
        pantalla = std::make_unique<PantallaGUIAnimada>(VISTA, JUEGO, ScreenSize{800, 300});
        caja = GUIMessageBox::shared();
        ASSERT_NE(caja, nullptr) << "made by the first animated screen";
        // Makes the screen the current window, which the box and the forms need in order to find a
        // host.
        pantalla->show(nullptr);
    }
    // The box goes first, then the screen it may still be hosted by, and CEGUI last, since both
    // own windows in it. caja dangles after the first call.
    void TearDown() override {
        destroySharedMessageBox();
        pantalla.reset();
        GuiPrueba::TearDown();
    }

    // The box's buttons' captions (without the builder's padding markup).
    std::vector<std::string> leyendas() {
        std::vector<std::string> textos;
        for (const auto& [llamada, b] : caja->buttons) {
            // Drops everything up to the first closing bracket: "[x]OK" has it at index 2, so the
            // text from index 3 on, "OK", is kept. Without a bracket, find gives npos, npos + 1
            // wraps to 0 and the whole text stays.
            const std::string t = cegui07::getText(b);
            textos.push_back(t.substr(t.find(']') + 1));
        }
        return textos;
    }
    // Buttons count from 0 in the order of their captions. Fetch the window anew after each show,
    // since a show form may replace the buttons; an index past the end throws.
    CEGUI::Window* boton(std::size_t i) { return caja->buttons.at(i).second; }
    // Fades the box in fully and draws it.
    void asentar(RelojFalso& reloj, std::uint32_t ms = 2000) {
        // The clock moves before the updates because they work out the alpha from it. The default
        // of 2000 ms is well past the box's 600 ms fade-in.
        reloj.avanzar(static_cast<std::int32_t>(ms));
        pantalla->update();
        caja->update();
        dibujar();
    }

    std::unique_ptr<PantallaGUIAnimada> pantalla;
    GUIMessageBox* caja = nullptr;
};

TEST_F(CajaTest, GeometryHostingAndModalState) {
    // The box takes its fade start from the program clock, so the fake clock has to be in place
    // before the first show.
    RelojFalso reloj(5000);
    EXPECT_TRUE(caja->isOverlay);
    EXPECT_EQ(caja->fadeOutMs, 200u);
    EXPECT_EQ(caja->fadeInMs, 600u);
    // Curves are callables and cannot be compared with each other, so one sample at a quarter of
    // the way stands for the whole curve.
    EXPECT_FLOAT_EQ(caja->fadeInCurve(0.25f), reciprocalEaseOut(1.095f, 10.0f)(0.25f));
    CEGUI::Window* sombra = cegui07::getParent(caja->frame);
    EXPECT_EQ(cegui07::getParent(sombra), caja->getWindow());
    EXPECT_FLOAT_EQ(sombra->getAlpha(), 0.9f);
    EXPECT_TRUE(sombra->getSize().d_width == escala(1));
    EXPECT_TRUE(sombra->getSize().d_height == escala(1));
    EXPECT_TRUE(caja->frame->getSize().d_width == escala(1));
    EXPECT_TRUE(caja->frame->getSize().d_height == pix(140));
    // The frame hangs below the shade, whose alpha is 0.9. If it inherited that, it could never be
    // fully opaque, so the box sets the frame's alpha itself, as the check after the fade-in
    // shows.
    EXPECT_FALSE(caja->frame->inheritsAlpha());
    EXPECT_TRUE(caja->text->getSize().d_width == escala(0.95f));
    EXPECT_TRUE(caja->text->getSize().d_height == pix(40));
    EXPECT_TRUE(caja->text->getYPosition() == pix(-30));
    EXPECT_TRUE(caja->buttonBar->getXPosition() == pix(200));
    EXPECT_TRUE(caja->buttonBar->getYPosition() == pix(-10));
    EXPECT_EQ(cegui07::getParent(caja->buttonBar), caja->frame);
    EXPECT_TRUE(caja->getWindow()->isAlwaysOnTop());
    EXPECT_EQ(leyendas(), std::vector<std::string>{"OK"}) << "built with the default button";

    GUIMessageBox::showText("Hello");
    EXPECT_EQ(currentWindow, pantalla.get()) << "an overlay leaves the current window";
    EXPECT_EQ(caja->getParent(), pantalla.get());
    EXPECT_EQ(cegui07::getParent(caja->getWindow()), pantalla->getWindow());
    EXPECT_TRUE(caja->getWindow()->getModalState());
    EXPECT_TRUE(caja->isVisible());
    EXPECT_EQ(cegui07::getText(caja->text), "Hello");
    asentar(reloj);
    EXPECT_FLOAT_EQ(caja->frame->getAlpha(), 1.0f) << "the frame follows the box's alpha";
    // The frame's border is drawn across the middle of the screen.
    const auto borde = pixelArriba(400, 80);
    // Index 1 is the green channel. The frameless test wants this same pixel below 0x40, so no
    // single colour can satisfy both tests.
    EXPECT_GT(borde[1], 0x60) << "green border at the frame's top edge";

    // OK closes: modal state and host left at once, then the fade-out.
    clic(boton(0));
    EXPECT_FALSE(caja->getWindow()->getModalState());
    EXPECT_EQ(caja->getParent(), nullptr);
    EXPECT_EQ(cegui07::getParent(caja->getWindow()), nullptr);
    // Two different questions: isVisible turns false as soon as the box is told to close, while
    // isOnScreen stays true as long as the fade-out is running.
    EXPECT_FALSE(caja->isVisible());
    EXPECT_TRUE(caja->isOnScreen());
    // 250 ms is just past fadeOutMs, 200, so a single update is enough to end the fade-out.
    asentar(reloj, 250);
    EXPECT_FALSE(caja->isOnScreen());
    EXPECT_EQ(currentWindow, pantalla.get());

    // The box opens over the top-level ancestor of the current window.
    GUIWindow hijo(pantalla.get(), "DefaultWindow");
    // Unlike an overlay, this child becomes the current window, so the box now has to climb from
    // it to the screen instead of hosting itself in the child.
    hijo.show(nullptr);
    ASSERT_EQ(currentWindow, &hijo);
    GUIMessageBox::showText("Over the screen");
    EXPECT_EQ(caja->getParent(), pantalla.get());
    // Closing takes the box off its host before hijo, a local, is destroyed at the end of the
    // test.
    clic(boton(0));
}

TEST_F(CajaTest, YesNoContinueAndCallbacksThatOpenTheBoxAgain) {
    RelojFalso reloj(5000);
    std::vector<bool> respuestas;
    GUIMessageBox::showYesNo([&](bool si) { respuestas.push_back(si); }, "Sure?");
    EXPECT_EQ(leyendas(), (std::vector<std::string>{"Yes", "No"}));
    asentar(reloj);
    // Index 1 is "No" and must reach the callback as false; index 0, "Yes", arrives as true
    // further down.
    clic(boton(1));
    EXPECT_EQ(respuestas, std::vector<bool>{false});
    EXPECT_FALSE(caja->isVisible());

    GUIMessageBox::showYesNo([&](bool si) { respuestas.push_back(si); }, "Really?");
    // No time passes between the show and this click, so the buttons have to answer while the
    // fade-in is still at its beginning.
    clic(boton(0));
    EXPECT_EQ(respuestas, (std::vector<bool>{false, true}));

    // A callback may open the box again: its own button goes while it runs.
    int seguidas = 0;
    GUIMessageBox::showTextWithCallback("Next", [&] {
        ++seguidas;
        GUIMessageBox::showText("Again");
    });
    EXPECT_EQ(leyendas(), std::vector<std::string>{"Continue"});
    clic(boton(0));
    EXPECT_EQ(seguidas, 1);
    // Holds only if the box closes before it runs the callback. Closing afterwards would take down
    // the "Again" box that the callback has just opened.
    EXPECT_TRUE(caja->isVisible());
    EXPECT_EQ(cegui07::getText(caja->text), "Again");
    EXPECT_EQ(leyendas(), std::vector<std::string>{"OK"});
    asentar(reloj);
    clic(boton(0));
    EXPECT_FALSE(caja->isVisible());
}

TEST_F(CajaTest, ButtonsWhoseCallbacksAreEmptyOrThrowOnlyCloseTheBox) {
    RelojFalso reloj(5000);
    int despues = 0;
    // Three different ways to fail: calling an empty std::function throws std::bad_function_call,
    // the second throws a std::exception, and the third throws an int, which a handler for
    // std::exception alone would let through.
    const std::vector<MessageBoxButton> malos = {
        {nullptr, "Empty"},
        {[] { throw std::runtime_error("broken"); }, "Throws"},
        {[] { throw 7; }, "Throws an int"},
        {[&] { ++despues; }, "Fine"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        GUIMessageBox::showButtons("Pick", malos, {});
        EXPECT_EQ(leyendas().size(), 4u);
        EXPECT_NO_THROW(clic(boton(i))) << i;
        EXPECT_FALSE(caja->isVisible()) << i;
    }
    GUIMessageBox::showButtons("Pick", malos, {});
    clic(boton(3));
    // Exactly 1 also shows that none of the three failing clicks ran the fourth button's callback
    // by mistake.
    EXPECT_EQ(despues, 1) << "the box still works";
}

TEST_F(CajaTest, WithoutBackgroundOnlyTextAndButtonsShowUntilAFormWithOptions) {
    RelojFalso reloj(5000);
    GUIMessageBox::showButtons("No frame", {{[] {}, "Fine"}}, fondo(false));
    EXPECT_FLOAT_EQ(caja->frameAlphaFactor, 0.0f);
    // Text and button bar are children of the frame, whose alpha is now 0. They have to stop
    // inheriting it, or they would vanish together with the frame.
    EXPECT_EQ(cegui07::getProperty(caja->text, "InheritsAlpha"), "false");
    EXPECT_EQ(cegui07::getProperty(caja->buttonBar, "InheritsAlpha"), "false");
    EXPECT_EQ(cegui07::getProperty(caja->frame, "FrameEnabled"), "false");
    asentar(reloj);
    EXPECT_FLOAT_EQ(caja->frame->getAlpha(), 0.0f);
    EXPECT_LT(pixelArriba(400, 80)[1], 0x40) << "no border drawn";
    EXPECT_GT(pixelesClaros(300, 120, 200, 40), 10) << "the text is drawn";

    // showText applies no options: still no frame.
    GUIMessageBox::showText("Still no frame");
    asentar(reloj);
    EXPECT_FLOAT_EQ(caja->frame->getAlpha(), 0.0f);

    // An absent key counts as true; so does a value that is no boolean.
    boost::property_tree::ptree raro;
    // "perhaps" cannot be converted to bool, so it has to end in the same default as a key that is
    // not there.
    raro.put("background", "perhaps");
    // Only the first pass starts from the frameless state and proves that the frame comes back.
    // The second starts with the frame on and proves that an unreadable value does not take it
    // off.
    for (const boost::property_tree::ptree& opciones : {boost::property_tree::ptree(), raro}) {
        GUIMessageBox::showButtons("Frame again", {}, opciones);
        asentar(reloj);
        EXPECT_FLOAT_EQ(caja->frameAlphaFactor, 1.0f);
        EXPECT_FLOAT_EQ(caja->frame->getAlpha(), 1.0f);
        EXPECT_EQ(cegui07::getProperty(caja->text, "InheritsAlpha"), "true");
        EXPECT_EQ(cegui07::getProperty(caja->frame, "FrameEnabled"), "true");
    }
    EXPECT_GT(pixelArriba(400, 80)[1], 0x60);
}

TEST_F(CajaTest, ContentIsReplacedByTextAndReceivesTheKeysPressedOverTheBox) {
    RelojFalso reloj(5000);
    GUIWindow contenido(pantalla.get(), "DefaultWindow");
    contenido.resize(300, 60);
    std::vector<CEGUI::Key::Scan> teclas;
    // EventKeyDown carries KeyEventArgs, which makes the downcast valid. Returning true marks the
    // key as handled.
    contenido.getWindow()->subscribeEvent(CEGUI::Window::EventKeyDown, [&](const CEGUI::EventArgs& args) {
        teclas.push_back(static_cast<const CEGUI::KeyEventArgs&>(args).scancode);
        return true;
    });

    GUIMessageBox::showContent(&contenido, {});
    // The box only borrows the content: contenido is a local of this test, and it still exists
    // after a text has replaced it.
    EXPECT_EQ(caja->content, &contenido);
    EXPECT_EQ(cegui07::getParent(contenido.getWindow()), caja->frame);
    // The frame takes the content's height, 60 from the resize above, in place of the 140 pixels
    // it has for texts.
    EXPECT_TRUE(caja->frame->getSize().d_height == pix(60));
    EXPECT_FALSE(cegui07::isVisible(caja->buttonBar, true));
    EXPECT_TRUE(caja->buttons.empty());
    EXPECT_TRUE(caja->isVisible());
    EXPECT_TRUE(contenido.isVisible());

    // A key over the box reaches the content.
    CEGUI::KeyEventArgs tecla(caja->getWindow());
    tecla.scancode = CEGUI::Key::Return;
    caja->getWindow()->fireEvent(CEGUI::Window::EventKeyDown, tecla);
    EXPECT_EQ(teclas, std::vector<CEGUI::Key::Scan>{CEGUI::Key::Return});
    // fireEvent above names its target window, while an injected key leaves the choice to CEGUI's
    // own routing. Only the last key is checked here, not how many arrived.
    cegui07::injectKeyDown(CEGUI::Key::Escape);
    EXPECT_FALSE(teclas.empty());
    EXPECT_EQ(teclas.back(), CEGUI::Key::Escape) << "an injected key arrives too";

    // A text replaces the content and the fade-in runs again.
    reloj.avanzar(300);
    caja->update();
    // After 300 of 600 ms an ease-out is beyond the halfway alpha. This makes the later drop below
    // 0.05 proof of a restart and not of a fade that never got going.
    EXPECT_GT(caja->getWindow()->getAlpha(), 0.5f);
    GUIMessageBox::showText("Plain");
    EXPECT_EQ(caja->content, nullptr);
    // The content is detached, not destroyed, and it does not return to the screen it was created
    // under.
    EXPECT_EQ(cegui07::getParent(contenido.getWindow()), nullptr);
    EXPECT_EQ(leyendas(), std::vector<std::string>{"OK"});
    EXPECT_TRUE(cegui07::isVisible(caja->buttonBar, true));
    EXPECT_TRUE(caja->frame->getSize().d_height == pix(140));
    // The clock stood at 5000 for the content and moved on by 300, so the new fade starts at 5300.
    // The update that follows, at the same instant, computes the alpha for zero elapsed time.
    EXPECT_EQ(caja->fadeInStart, static_cast<std::uint32_t>(reloj.ahora()));
    caja->update();
    EXPECT_LT(caja->getWindow()->getAlpha(), 0.05f);

    // Without content, keys stay with the box.
    const std::size_t antes = teclas.size();
    // Fires the same event that reached the content before, so a link left over to the detached
    // window would add one more entry.
    caja->getWindow()->fireEvent(CEGUI::Window::EventKeyDown, tecla);
    EXPECT_EQ(teclas.size(), antes);
    clic(boton(0));
}

TEST_F(CajaTest, TextsBeyondAsciiUseTheComplexScriptFontAndOutsideTextsShowAsTheyStand) {
    // The condition returns true without looking at anything, so nothing about the machine running
    // the test decides whether this font is taken.
    FontSelector::instance().addAlias(COMPLEX_FONT_ALIAS, "notosansdisplay_regular_14", [] { return true; },
                                      &ensureCeguiFont);
    const CEGUI::Font* porDefecto = caja->defaultFont;
    ASSERT_NE(porDefecto, nullptr);
    // C3 B1 is one letter in UTF-8, two bytes above the ASCII range. The "o" ends the hex escape
    // because it is no hex digit; a letter from a to f would have been read into it.
    GUIMessageBox::showText("Ni\xC3\xB1o");
    EXPECT_EQ(caja->text->getFont()->getName(), "notosansdisplay_regular_14");
    GUIMessageBox::showText("Plain again");
    // The font is chosen anew for each text: a plain one goes back to the default instead of
    // keeping the font of the text before it.
    EXPECT_EQ(caja->text->getFont(), porDefecto);

    // A peer's name with markup in it shows as text.
    GUIMessageBox::showText(cegui07::escapeMarkup("[colour='FFFF0000']"));
    EXPECT_GT(cegui07::renderedTextExtent(caja->text).width, 0);
    // showText passes markup through untouched, so a caller with text from outside has to escape
    // it first, as the call above does. The bare tag leaves no letters to draw and the width is 0.
    GUIMessageBox::showText("[colour='FFFF0000']");
    EXPECT_EQ(cegui07::renderedTextExtent(caja->text).width, 0) << "unescaped it is markup";
    clic(boton(0));
}

// ---- forms ---------------------------------------------------------------------------------------

// The button bar of a form's frame.
CEGUI::Window* barraDe(const FormBasic& f) {
    // Looks only at direct children of the frame and returns the first button bar, or nullptr if
    // there is none.
    for (std::size_t k = 0; k < f.frame->getChildCount(); ++k) {
        CEGUI::Window* w = f.frame->getChildAtIdx(k);
        if (cegui07::testClassName(w, "GUIBotonera")) return w;
    }
    return nullptr;
}

// A form whose accept fails while `fallos` is positive; a subclass widget of 40 pixels.
class Formulario : public FormBasic {
public:
    // Both callbacks capture this, so a form must stay at its address. The base is constructed
    // before the counters below are initialised, so neither callback may run during construction.
    explicit Formulario(int juego = 1, bool conCampo = false)
        : FormBasic(VISTA, JUEGO, juego, [this] { aceptar(); }, [this] { ++cancelados; }) {
        if (conCampo) {
            CEGUI::Window* campo = nullptr;
            createChildWindow(campo, "Felt9/Editbox", {pix(0), pix(10)}, frame, "", {escala(0.5f), pix(40)});
        }
    }
    void aceptar() {
        // The counter drops before the throw, so fallos = 1 makes one click fail and the next one
        // succeed. The bracket in the message is there to test the escaping of the error line.
        if (fallos > 0) {
            --fallos;
            throw std::runtime_error("Name [taken]");
        }
        ++aceptados;
    }
    CEGUI::Window* boton(std::size_t i) { return barraDe(*this)->getChildAtIdx(i); }
    std::string leyenda(std::size_t i) {
        const std::string t = cegui07::getText(boton(i));
        return t.substr(t.find(']') + 1);
    }
    int fallos = 0;
    int aceptados = 0;
    int cancelados = 0;
};

using FormTest = CajaTest;

TEST_F(FormTest, CaptionSetsGeometryAndFades) {
    // Captions stay in their "_id_" form until retranslate runs. The third set leaves its first
    // caption empty.
    const std::vector<std::pair<std::string, std::string>> juegos = {{"_256_", "_257_"}, {"_1_", "_93_"}, {"", "_2_"}};
    for (int juego = 0; juego < 3; ++juego) {
        Formulario f(juego);
        EXPECT_EQ(f.leyenda(0), juegos[juego].first) << juego;
        EXPECT_EQ(f.leyenda(1), juegos[juego].second) << juego;
    }
    // Three caption sets exist, 0 to 2; the nearest value on either side must throw and not pick a
    // set.
    EXPECT_THROW(Formulario(3), std::out_of_range);
    EXPECT_THROW(Formulario(-1), std::out_of_range);

    Formulario f;
    EXPECT_TRUE(f.isOverlay);
    EXPECT_EQ(f.fadeOutMs, 200u);
    EXPECT_EQ(f.fadeInMs, 2000u);
    EXPECT_FLOAT_EQ(f.fadeInCurve(0.05f), reciprocalEaseOut(1.02f, 50.0f)(0.05f));
    // A twentieth of 2000 ms is 100 ms: by then the form is already at about 0.73, so the long
    // fade spends most of its time on the last quarter.
    EXPECT_NEAR(f.fadeInCurve(0.05f), 0.73f, 0.01f);
    EXPECT_TRUE(f.frame->getSize().d_height == pix(130)) << "the error line's 30 pixels + 100";
    // The property lists a colour for each corner, so the test searches it for the ARGB value:
    // alpha EE, red EE, no green and no blue.
    EXPECT_NE(cegui07::getProperty(f.messageLine, "TextColours").find("EEEE0000"), std::string::npos);
    Formulario conCampo(1, true);
    // 40 + 100: the field's height takes the place of the error line's 30 and is not added to it,
    // which would give 170. The field is created after the base constructor, so the height has to
    // follow later children.
    EXPECT_TRUE(conCampo.frame->getSize().d_height == pix(140));

    // Translated captions.
    f.retranslate();
    EXPECT_EQ(f.leyenda(0), "OK");
    EXPECT_EQ(f.leyenda(1), "Cancel");
}

TEST_F(FormTest, AFailingAcceptShowsItsErrorAndKeepsTheFormOpen) {
    RelojFalso reloj(5000);
    Formulario f;
    f.retranslate();
    f.fallos = 1;
    f.show(nullptr);
    EXPECT_EQ(currentWindow, pantalla.get());
    EXPECT_EQ(f.getParent(), pantalla.get()) << "hosted by the current top-level window";
    EXPECT_TRUE(f.getWindow()->getModalState());
    reloj.avanzar(2000);
    f.update();
    dibujar();

    clic(f.boton(0));
    // The form escapes the exception's text before showing it, so "[taken]" is drawn as letters
    // and not read as a tag.
    EXPECT_EQ(cegui07::getText(f.messageLine), "Name \\[taken]");
    EXPECT_GT(cegui07::renderedTextExtent(f.messageLine).width, 0) << "shown as it stands";
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.getWindow()->getModalState());
    EXPECT_EQ(f.aceptados, 0);

    clic(f.boton(0));
    // The second attempt removes the old error, and only an accept that returns normally closes
    // the form.
    EXPECT_EQ(cegui07::getText(f.messageLine), "");
    EXPECT_EQ(f.aceptados, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.getWindow()->getModalState());
    // Unlike the message box, which drops its parent on closing, a form keeps its host and can be
    // shown again from there.
    EXPECT_EQ(f.getParent(), pantalla.get()) << "stays with its host";

    // Cancel clears a shown error and closes.
    f.fallos = 1;
    // The clock has not moved since the form closed, so it reopens before its fade-out has had any
    // time to run.
    f.show(nullptr);
    clic(f.boton(0));
    EXPECT_NE(cegui07::getText(f.messageLine), "");
    clic(f.boton(1));
    EXPECT_EQ(f.cancelados, 1);
    EXPECT_EQ(cegui07::getText(f.messageLine), "");
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FormTest, EmptyOrNonStandardFailuresLeaveTheFormAsItWas) {
    RelojFalso reloj(5000);
    FormBasic vacio(VISTA, JUEGO, 1, nullptr, nullptr);
    vacio.show(nullptr);
    CEGUI::Window* barra = barraDe(vacio);
    ASSERT_NE(barra, nullptr);
    // With an empty callback neither button closes the form, not even cancel. The message box
    // behaves the other way round and closes on an empty callback.
    for (std::size_t i : {0u, 1u}) {
        EXPECT_NO_THROW(clic(barra->getChildAtIdx(i))) << i;
        EXPECT_TRUE(vacio.isVisible()) << i;
        EXPECT_EQ(cegui07::getText(vacio.messageLine), "") << i;
    }
    vacio.hide();

    // An int has no what() to put in the error line. The cancel callback throws a standard
    // exception instead, and the form has to stay open and modal after either.
    FormBasic raro(VISTA, JUEGO, 1, [] { throw 42; }, [] { throw std::logic_error("cancel failed"); });
    raro.show(nullptr);
    barra = barraDe(raro);
    ASSERT_NE(barra, nullptr);
    for (std::size_t i : {0u, 1u}) {
        EXPECT_NO_THROW(clic(barra->getChildAtIdx(i))) << i;
        EXPECT_TRUE(raro.isVisible()) << i;
        EXPECT_TRUE(raro.getWindow()->getModalState()) << i;
    }
    raro.hide();
}

}  // namespace
