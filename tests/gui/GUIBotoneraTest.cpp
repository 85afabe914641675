// The program's own CEGUI window types on real CEGUI: the button bar laying out its buttons as
// they come, go, change caption or font, and the animated frame window's fade-in, its one
// fade-out and the hiding and enabling done by its rendering step.
#include <CEGUI/CEGUI.h>

#include <gtest/gtest.h>

#include "GuiPrueba.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIBotonera.h"
#include "gui/GUIFrameWindowAnimated.h"
#include "gui/WidgetBuilder.h"

namespace {

using TiposPropiosTest = GuiPrueba;

CEGUI::UVector2 px(float x, float y) { return {CEGUI::UDim(0.0f, x), CEGUI::UDim(0.0f, y)}; }

CEGUI::Window* hoja() {
    CEGUI::Window* raiz = cegui07::createWindow("DefaultWindow");
    cegui07::setGUISheet(raiz);
    return raiz;
}

CEGUI::Window* boton(float ancho, float alto) {
    CEGUI::Window* b = nullptr;
    createPlainChildWindow(b, "Felt9/Button", nullptr, nullptr);
    cegui07::setSize(b, px(ancho, alto));
    return b;
}

float x(CEGUI::Window* w) { return w->getXPosition().d_offset; }

TEST_F(TiposPropiosTest, TheBarLaysOutItsButtonsInTheOrderTheyCameAndFollowsEveryChange) {
    registrarTiposPropios();
    CEGUI::Window* raiz = hoja();
    CEGUI::Window* barra = cegui07::createWindow("GUIBotonera");
    cegui07::addChildWindow(raiz, barra);
    EXPECT_TRUE(cegui07::testClassName(barra, "GUIBotonera"));
    EXPECT_TRUE(cegui07::testClassName(barra, "GUISheet"));

    CEGUI::Window* a = boton(80, 28);
    CEGUI::Window* b = boton(100, 28);
    cegui07::addChildWindow(barra, a);
    cegui07::addChildWindow(barra, b);
    EXPECT_EQ(x(a), 0);
    EXPECT_EQ(x(b), 90);
    EXPECT_EQ(barra->getPixelSize(), CEGUI::Sizef(200, 28)) << "one gap after the last button too";

    // A child added later goes after the others; the tallest child gives the height.
    CEGUI::Window* c = boton(60, 34);
    cegui07::addChildWindow(barra, c);
    EXPECT_EQ(x(c), 200);
    EXPECT_EQ(barra->getPixelSize(), CEGUI::Sizef(270, 34));

    // Removing one closes its gap.
    cegui07::removeChildWindow(barra, b);
    EXPECT_EQ(x(c), 90);
    EXPECT_EQ(barra->getPixelSize(), CEGUI::Sizef(160, 34));
    cegui07::setText(b, "Gone");
    EXPECT_EQ(b->getPixelSize().d_width, 100) << "a removed button is no longer fitted";

    // A caption change refits the button to its text, and the row follows.
    cegui07::setText(a, "A much longer caption than before");
    const float ancho = cegui07::renderedTextExtent(a).width;
    ASSERT_GT(ancho, 80);
    EXPECT_EQ(a->getPixelSize().d_width, ancho);
    EXPECT_EQ(x(c), ancho + 10);
    cegui07::setText(a, "Ok");
    EXPECT_EQ(a->getPixelSize().d_width, 70) << "a push button keeps 70 pixels at least";
    EXPECT_EQ(x(c), 80);

    // So does a font change.
    cegui07::setText(c, "Big letters");
    const float antes = c->getPixelSize().d_width;
    cegui07::loadFont("khand_light_25.font");
    c->setFont("khand_light_25");
    EXPECT_GT(c->getPixelSize().d_width, antes);
    EXPECT_EQ(barra->getPixelSize().d_width, 80 + c->getPixelSize().d_width + 10);

    // A child the bar never saw added is ignored when it is removed.
    CEGUI::Window* extrano = boton(50, 28);
    CEGUI::ElementEventArgs quitado(extrano);
    EXPECT_NO_THROW(barra->fireEvent(CEGUI::Element::EventChildRemoved, quitado));
    EXPECT_EQ(x(c), 80);

    // A destroyed button leaves the row too.
    cegui07::destroyWindow(a);
    EXPECT_EQ(x(c), 0);
    for (CEGUI::Window* w : {b, extrano, raiz}) cegui07::destroyWindow(w);
}


class VentanaAnimadaTest : public GuiPrueba {
protected:
    void pasar(float segundos) {
        for (float t = 0; t < segundos - 1e-4f; t += 0.05f) {
            cegui07::injectTimePulse(0.05f);
            dibujar();
        }
    }
};

TEST_F(VentanaAnimadaTest, FadesInWhenShownFadesOutOnceAndHidesInItsRenderingStep) {
    registrarTiposPropios();
    CEGUI::Window* raiz = hoja();
    auto& animaciones = CEGUI::AnimationManager::getSingleton();
    const std::size_t instancias = animaciones.getNumAnimationInstances();

    auto* ventana = dynamic_cast<GUIFrameWindowAnimated*>(cegui07::createWindow("Felt9/GUIFrameWindowAnimated"));
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(cegui07::testClassName(ventana, "GUIFrameWindowAnimated"));
    EXPECT_TRUE(cegui07::testClassName(ventana, "FrameWindow"));
    auto* otra = dynamic_cast<GUIFrameWindowAnimated*>(cegui07::createWindow("GUIFrameWindowAnimated"));
    ASSERT_NE(otra, nullptr) << "every window has its own fade-out";
    EXPECT_NE(otra->fadeOutAnimation, ventana->fadeOutAnimation);
    EXPECT_FLOAT_EQ(ventana->fadeOutAnimation->getDuration(), 0.25f);

    // The fade-in runs on every show.
    ventana->hide();
    cegui07::addChildWindow(raiz, ventana);
    cegui07::setSize(ventana, px(200, 100));
    ventana->show();
    pasar(0.1f);
    EXPECT_GT(ventana->getAlpha(), 0.0f);
    EXPECT_LT(ventana->getAlpha(), 0.5f);
    pasar(0.3f);
    EXPECT_FLOAT_EQ(ventana->getAlpha(), 1.0f);

    // Twice: one fade. The window is disabled at once and hidden about 0.25 s later.
    ventana->fadeOutAndHide();
    EXPECT_TRUE(ventana->closing);
    EXPECT_TRUE(cegui07::isDisabled(ventana, true));
    pasar(0.1f);
    ventana->fadeOutAndHide();
    const float aMitad = ventana->getAlpha();
    EXPECT_GT(aMitad, 0.4f);
    EXPECT_LT(aMitad, 1.0f);
    pasar(0.1f);
    EXPECT_TRUE(cegui07::isVisible(ventana, true)) << "still fading out";
    EXPECT_LT(ventana->getAlpha(), aMitad);
    pasar(0.1f);
    EXPECT_FALSE(cegui07::isVisible(ventana, true)) << "0.3 s after the first call, not restarted by the second";
    EXPECT_FALSE(ventana->closing);
    EXPECT_TRUE(cegui07::isDisabled(ventana, true)) << "enabled again only when rendered visible";

    // Shown again: the next drawing enables it.
    ventana->show();
    dibujar();
    EXPECT_FALSE(cegui07::isDisabled(ventana, true));
    pasar(0.35f);
    EXPECT_FLOAT_EQ(ventana->getAlpha(), 1.0f);

    // Nothing of the windows' animations outlives them.
    const CEGUI::String fundido = otra->fadeOutAnimation->getName();
    cegui07::destroyWindow(ventana);
    cegui07::destroyWindow(otra);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    EXPECT_EQ(animaciones.getNumAnimationInstances(), instancias);
    EXPECT_FALSE(animaciones.isAnimationPresent(fundido));
    pasar(0.1f);
    cegui07::destroyWindow(raiz);
}

}  // namespace
