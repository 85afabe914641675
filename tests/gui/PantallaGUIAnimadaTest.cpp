// Screens with fades on real CEGUI and a fake program clock: the fade-in and fade-out with their
// hooks, shows and hides in every state, the postponed end of a fade-out, zero durations, empty
// curves, the alpha as drawn, and the shared message box made once by the first screen.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GuiPrueba.h"
#include "foundation/EasingCurves.h"
#include "gui/CeguiAdapter.h"
#include "gui/PantallaGUIAnimada.h"
#include "gui/WidgetBuilder.h"
#include "support/RelojFalso.h"

namespace {

using PantallaGUIAnimadaTest = GuiPrueba;

// Stand-ins for the view and the match manager: only their addresses travel.
char vistaFalsa;
// A second object, so that its address differs from the view's and a constructor that swapped the
// two would be noticed.
char juegoFalso;
// No Vista exists behind this pointer, so it may be stored and compared but must not be
// dereferenced. The same holds for JUEGO.
Vista* const VISTA = reinterpret_cast<Vista*>(&vistaFalsa);
JuegoBillar* const JUEGO = reinterpret_cast<JuegoBillar*>(&juegoFalso);

// A screen that counts its hooks; onFadeOutEnd answers `dejarOcultar`.
class PantallaPrueba : public PantallaGUIAnimada {
public:
    PantallaPrueba() : PantallaGUIAnimada(VISTA, JUEGO, ScreenSize{320, 240}) {}

    void onShow(GUIWindow*) override { ++mostradas; }
    bool onHidden() override {
        ++ocultadas;
        return true;
    }
    // Keeps each value it is given, so a test can tell how many times the end was asked for.
    // Returning false postpones the hiding.
    bool onFadeOutEnd(int valor) override {
        finales.push_back(valor);
        return dejarOcultar;
    }
    bool onFrame(float suavizado) override {
        cuadros.push_back(suavizado);
        return true;
    }
    // Counts the updates that did their work, which shows whether a hidden screen skips them.
    void afterUpdate() override { ++pasos; }

    float alfa() { return window->getAlpha(); }
    // Asks CEGUI's window and not the screen: during a fade-out the window is still visible while
    // isVisible() is already false.
    bool ceguiVisible() { return cegui07::isVisible(window, false); }

    int mostradas = 0;
    int ocultadas = 0;
    int pasos = 0;
    bool dejarOcultar = true;
    std::vector<int> finales;
    std::vector<float> cuadros;
};

// Uses the default fades of 400 ms with a linear curve, so each expected alpha is the elapsed time
// divided by 400, counted down from 1 on the way out.
TEST_F(PantallaGUIAnimadaTest, FadesInWhenShownAndOutBeforeItHides) {
    RelojFalso reloj(10000);
    PantallaPrueba p;
    EXPECT_FLOAT_EQ(p.alfa(), 0);
    EXPECT_FLOAT_EQ(p.shownAlpha, 1);
    EXPECT_EQ(p.game, JUEGO);
    EXPECT_EQ(p.view, VISTA);
    EXPECT_EQ(p.getWindow()->getPixelSize(), CEGUI::Sizef(320, 240));

    p.show(nullptr);
    EXPECT_EQ(p.mostradas, 1);
    EXPECT_TRUE(p.isVisible());
    // Pairs of milliseconds since show() and the alpha expected: 100 / 400 = 0.25. At 1000 ms the
    // alpha is held at 1.
    const std::pair<int, float> subida[] = {{0, 0}, {100, 0.25f}, {200, 0.5f}, {400, 1}, {1000, 1}};
    for (const auto& [ms, alfa] : subida) {
        reloj.fijar(10000 + ms);
        EXPECT_TRUE(p.update());
        EXPECT_FLOAT_EQ(p.alfa(), alfa) << ms;
    }
    // The alpha is limited but the value handed to onFrame() is not: 1000 / 400 gives 2.5, so an
    // onFrame() must cope with values above 1.
    EXPECT_EQ(p.cuadros, (std::vector<float>{0, 0.25f, 0.5f, 1, 2.5f})) << "the eased value, every frame";

    // Showing a shown screen neither restarts the fade nor calls onShow.
    p.show(nullptr);
    EXPECT_EQ(p.mostradas, 1);
    EXPECT_EQ(p.fadeInStart, 10000u);

    reloj.fijar(20000);
    p.hide();
    // Three answers differ during a fade-out: isVisible() is already false, while isOnScreen() and
    // the CEGUI window stay true until it ends.
    EXPECT_TRUE(p.fadingOut);
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(p.isOnScreen());
    EXPECT_TRUE(p.ceguiVisible()) << "the window stays until the fade-out ends";
    reloj.fijar(20100);
    p.update();
    EXPECT_FLOAT_EQ(p.alfa(), 0.75f);
    reloj.fijar(20300);
    p.hide();  // a second hide keeps the first start
    // The start stays at 20000, so 300 ms have passed and the alpha is 1 - 300 / 400 = 0.25. A
    // restarted fade would show 1 here.
    EXPECT_EQ(p.fadeOutStart, 20000u);
    p.update();
    EXPECT_FLOAT_EQ(p.alfa(), 0.25f);
    EXPECT_TRUE(p.finales.empty());
    reloj.fijar(20400);
    p.update();
    // onFadeOutEnd() is called once, with the curve's value at exactly 400 ms, and its true answer
    // lets the window be hidden in the same update.
    EXPECT_EQ(p.finales, (std::vector<int>{1}));
    EXPECT_FALSE(p.fadingOut);
    EXPECT_FALSE(p.ceguiVisible());
    EXPECT_FLOAT_EQ(p.alfa(), 0);
    EXPECT_EQ(p.ocultadas, 1);
    EXPECT_EQ(cegui07::getGUISheet(), nullptr);
    EXPECT_FALSE(p.isOnScreen());
    // The count is kept before one more update, which must leave it unchanged.
    const int pasos = p.pasos;
    p.update();
    EXPECT_EQ(p.pasos, pasos) << "a hidden screen does nothing";
}

TEST_F(PantallaGUIAnimadaTest, ShowingDuringTheFadeOutStartsTheFadeInAgain) {
    RelojFalso reloj(500);
    PantallaPrueba p;
    // A start above zero tells a fade that begins from startAlpha apart from one that begins from
    // 0 or from the present alpha.
    p.startAlpha = 0.2f;
    p.show(nullptr);
    reloj.avanzar(400);
    p.update();
    p.hide();
    reloj.avanzar(200);
    p.update();
    EXPECT_FLOAT_EQ(p.alfa(), 0.5f);

    p.show(nullptr);
    // This show counts as a new one, so onShow() runs again, unlike a show on a screen that is not
    // fading out.
    EXPECT_EQ(p.mostradas, 2);
    EXPECT_FALSE(p.fadingOut);
    EXPECT_EQ(p.fadeInStart, static_cast<std::uint32_t>(reloj.ahora()));
    p.update();
    // The alpha jumps from 0.5 down to 0.2: the new fade does not carry on from where the old one
    // stopped.
    EXPECT_FLOAT_EQ(p.alfa(), 0.2f) << "from startAlpha";
    reloj.avanzar(200);
    p.update();
    // Halfway through, 0.2 + (1 - 0.2) * 0.5 = 0.6.
    EXPECT_FLOAT_EQ(p.alfa(), 0.6f);
    // The fade-out was cut short, so onHidden() never ran.
    EXPECT_EQ(p.ocultadas, 0);
}

TEST_F(PantallaGUIAnimadaTest, AFadeOutEndThatIsRefusedIsAskedAgainEveryFrame) {
    RelojFalso reloj;
    PantallaPrueba p;
    p.hiddenAlpha = 0.1f;
    p.dejarOcultar = false;
    p.show(nullptr);
    reloj.avanzar(400);
    p.update();
    p.hide();
    reloj.avanzar(400);
    p.update();
    reloj.avanzar(16);
    p.update();
    // One call at 400 ms and another at 416 ms: the refusal is not remembered, and each update
    // past the end asks again.
    EXPECT_EQ(p.finales.size(), 2u);
    EXPECT_TRUE(p.fadingOut);
    EXPECT_TRUE(p.ceguiVisible());
    // While it waits the screen rests at hiddenAlpha and does not fade any further.
    EXPECT_FLOAT_EQ(p.alfa(), 0.1f);
    EXPECT_EQ(p.ocultadas, 0);
    p.dejarOcultar = true;
    reloj.avanzar(16);
    p.update();
    EXPECT_EQ(p.finales.size(), 3u);
    EXPECT_FALSE(p.ceguiVisible());
    EXPECT_EQ(p.ocultadas, 1);
}

TEST_F(PantallaGUIAnimadaTest, TheFadeInEnablesADisabledScreenAndZeroDurationsEndAtOnce) {
    RelojFalso reloj;
    PantallaPrueba p;
    // With zero durations the elapsed fraction cannot be a plain division by the duration, so the
    // first step must count as the end even though the clock has not moved.
    p.fadeInMs = 0;
    p.fadeOutMs = 0;
    p.getWindow()->disable();
    p.show(nullptr);
    p.update();
    EXPECT_FLOAT_EQ(p.alfa(), 1) << "a zero fade-in is over in the first step";
    EXPECT_FALSE(cegui07::isDisabled(p.getWindow()));
    p.hide();
    p.update();
    EXPECT_FALSE(p.ceguiVisible()) << "a zero fade-out is over in the first step";
    EXPECT_FLOAT_EQ(p.alfa(), 0);
    ASSERT_EQ(p.finales.size(), 1u);
    // For a zero duration only the lower limit is checked; the value may be greater than 1.
    EXPECT_GE(p.finales[0], 1);

    // Hiding a screen that was never shown still runs its fade-out to the end.
    PantallaPrueba nunca;
    // This screen keeps its default durations, so it needs the 400 ms below before it is hidden.
    nunca.hide();
    EXPECT_TRUE(nunca.isOnScreen());
    reloj.avanzar(400);
    nunca.update();
    EXPECT_FALSE(nunca.fadingOut);
    EXPECT_EQ(nunca.ocultadas, 1);
}

// Calling an empty std::function throws std::bad_function_call. show() and hide() do not call the
// curve, so the exception comes only from update().
TEST_F(PantallaGUIAnimadaTest, AnEmptyCurveIsABadCallAtTheStep) {
    RelojFalso reloj;
    PantallaPrueba p;
    p.fadeInCurve = nullptr;
    p.show(nullptr);
    EXPECT_THROW(p.update(), std::bad_function_call);
    // The fade-in curve is set again so that the second exception can come only from the fade-out
    // curve.
    p.fadeInCurve = linearEase;
    p.fadeOutCurve = nullptr;
    p.hide();
    EXPECT_THROW(p.update(), std::bad_function_call);
}

TEST_F(PantallaGUIAnimadaTest, TheAlphaIsWhatIsDrawn) {
    RelojFalso reloj;
    PantallaPrueba p;
    p.fadeInCurve = reciprocalEaseOut(1.095f, 10.0f);
    CEGUI::Window* blanco = nullptr;
    // The white image covers 20 to 120 in both directions, so pixel (70, 70) is its centre and (5,
    // 5) lies outside it.
    createChildWindow(blanco, "Felt9/StaticImage", {CEGUI::UDim(0, 20), CEGUI::UDim(0, 20)}, p.getWindow(),
                      "set:Felt9 image:White", {CEGUI::UDim(0, 100), CEGUI::UDim(0, 100)});
    p.show(nullptr);
    p.update();
    dibujar();
    EXPECT_LT(pixelArriba(70, 70)[0], 2) << "the fade starts transparent";
    reloj.avanzar(100);  // the eased curve is at 0.80 a quarter of the way
    p.update();
    dibujar();
    // White at an alpha of 0.80 over black gives 204; the tolerance of 4 allows for rounding in
    // the curve and the blending.
    EXPECT_NEAR(pixelArriba(70, 70)[0], 0.80 * 255, 4);
    EXPECT_EQ(pixelArriba(5, 5)[0], 0) << "outside the image";
    // This makes 500 ms since show(), past the end of the fade, so the white must be exact in all
    // three channels.
    reloj.avanzar(400);
    p.update();
    dibujar();
    for (int canal = 0; canal < 3; ++canal) EXPECT_EQ(pixelArriba(70, 70)[canal], 255);
    p.hide();
    reloj.avanzar(200);
    p.update();
    dibujar();
    // The fade-out keeps its linear curve, so halfway the white is at 0.5 * 255, about 128.
    EXPECT_NEAR(pixelArriba(70, 70)[0], 128, 4);
    reloj.avanzar(200);
    p.update();
    dibujar();
    EXPECT_EQ(pixelArriba(70, 70)[0], 0) << "hidden";
}

TEST_F(PantallaGUIAnimadaTest, TheFirstAnimatedScreenMakesTheSharedBoxOnce) {
    // Holds the arguments of one call to the factory, to check that the first screen passes on its
    // own view, game and parent.
    struct Llamada {
        Vista* vista;
        JuegoBillar* juego;
        GUIWindow* padre;
    };
    std::vector<Llamada> llamadas;
    std::unique_ptr<PantallaGUIAnimada> caja;
    // The lambda refers to the test's local variables. caja owns the box, and the pointer returned
    // is only lent.
    installMessageBoxFactory([&](Vista* vista, JuegoBillar* juego, GUIWindow* padre) {
        llamadas.push_back({vista, juego, padre});
        // The box is an animated screen too: building it must not ask for another box.
        caja = std::make_unique<PantallaGUIAnimada>(vista, juego, nullptr, "DefaultWindow");
        return caja.get();
    });
    // Installing the factory does not call it; the box is made when a screen is built.
    EXPECT_EQ(sharedMessageBox(), nullptr);
    // A plain GUIWindow has no fades and does not ask for the box, so the host can be built before
    // the first animated screen.
    GUIWindow anfitrion(nullptr, "DefaultWindow");
    PantallaGUIAnimada primera(VISTA, JUEGO, &anfitrion, "DefaultWindow");
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].vista, VISTA);
    EXPECT_EQ(llamadas[0].juego, JUEGO);
    EXPECT_EQ(llamadas[0].padre, &anfitrion);
    EXPECT_EQ(sharedMessageBox(), caja.get());
    // Both ways of building a screen are tried, by subclass and directly, and neither calls the
    // factory again.
    PantallaPrueba segunda;
    PantallaGUIAnimada tercera(VISTA, JUEGO, ScreenSize{10, 10});
    EXPECT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(sharedMessageBox(), caja.get());

    // Without a factory the first screen marks the box made and makes none.
    installMessageBoxFactory(nullptr);
    // Replacing the factory also forgets the earlier box, though caja still holds it, and leaves
    // no stored lambda that refers to this test's locals.
    PantallaPrueba sinCaja;
    EXPECT_EQ(sharedMessageBox(), nullptr);
}

}  // namespace
