// Timed and blinking texts stepped through the fake program clock: the fade's rise, hold and
// fall, showing again while visible, hiding with and without a fade, and the blink's pulses.
#include "render/TextoTemporal.h"

#include "render/CapturaFeedback.h"
#include "render/FuentesPrueba.h"
#include "support/GlTestContext.h"
#include "support/RelojFalso.h"

#include <gtest/gtest.h>

namespace {

class Temporal : public cuevora::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        cuevora::test::proyeccionPixeles(gl->width(), gl->height());
    }
    // The alpha the text is drawn with at the fake time `t`.
    float alfaEn(TextGL& texto, std::int32_t t) {
        reloj.fijar(t);
        texto.draw();
        return texto.getComposed().state[TextGLHandler::kAlpha];
    }
    RelojFalso reloj{0};
};

TEST_F(Temporal, FadesInHoldsAndFadesOut) {
    TextoTemporal texto(cuevora::test::fuenteNoto(), 400, 1000, "x");
    EXPECT_FALSE(texto.isActive());
    EXPECT_EQ(texto.showFor(500, true), 1500u);
    EXPECT_NEAR(alfaEn(texto, 200), 0.5f, 1e-6f);
    EXPECT_NEAR(alfaEn(texto, 450), 1.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(texto, 1000), 0.5f, 1e-6f);
    EXPECT_TRUE(texto.isActive());
    EXPECT_NEAR(alfaEn(texto, 1500), 0.0f, 1e-6f);
    EXPECT_FALSE(texto.isActive());

    // Shown for less than the fade-in, it still stays fade-in + fade-out.
    TextoTemporal corto(cuevora::test::fuenteNoto(), 400, 1000, "x");
    reloj.fijar(10000);
    EXPECT_EQ(corto.showFor(100, true), 1400u);
    EXPECT_NEAR(alfaEn(corto, 10000 + 900), 0.5f, 1e-6f);
}

TEST_F(Temporal, ShownAgainWhileVisibleItKeepsItsStartAndStaysTheNewTime) {
    TextoTemporal texto(cuevora::test::fuenteNoto(), 400, 1000, "x");
    EXPECT_EQ(texto.showFor(2000, true), 3000u);
    EXPECT_NEAR(alfaEn(texto, 600), 1.0f, 1e-6f);
    // Without restart nothing changes; with it, no second fade-in and a new remaining time.
    EXPECT_EQ(texto.fade().showFor(9000, false), 2400u);
    EXPECT_EQ(texto.showFor(5000, true), 6000u);
    EXPECT_NEAR(alfaEn(texto, 610), 1.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(texto, 600 + 5000), 1.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(texto, 600 + 5500), 0.5f, 1e-6f);
    alfaEn(texto, 600 + 6000);
    EXPECT_FALSE(texto.isActive());

    // showFor without restart on a shown text: the start of every effect leaves it shown
    // without limit.
    TextoTemporal otro(cuevora::test::fuenteNoto(), 400, 1000, "x");
    otro.showFor(500, true);
    EXPECT_EQ(otro.showFor(500, false), TextoTemporal::kForever);
}

TEST_F(Temporal, HidingFadesOutFromWhereItIsOrAtOnce) {
    TextoTemporal texto(cuevora::test::fuenteNoto(), 400, 1000, "x");
    texto.showFor(6000, true);
    EXPECT_NEAR(alfaEn(texto, 1000), 1.0f, 1e-6f);
    texto.hide(false);
    EXPECT_NEAR(alfaEn(texto, 1500), 0.5f, 1e-6f);
    EXPECT_TRUE(texto.isActive());
    alfaEn(texto, 2000);
    EXPECT_FALSE(texto.isActive());

    // At once: invisible now, though a blink keeps the text active.
    TextoTemporal parpadea(cuevora::test::fuenteNoto(), 400, 1000, "x");
    parpadea.addEffect(std::make_unique<TextFXBlink>(250, 250, 2));
    parpadea.showFor(6000, true);
    alfaEn(parpadea, 3000);
    parpadea.hide(true);
    EXPECT_EQ(alfaEn(parpadea, 3001), 0.0f);
    EXPECT_TRUE(parpadea.isActive());
}

TEST_F(Temporal, ShowMeansWithoutLimit) {
    TextoTemporal texto(cuevora::test::fuenteNoto(), 400, 1000, "x");
    texto.show();
    EXPECT_EQ(texto.fade().remaining, TextoTemporal::kForever);
    alfaEn(texto, 100);
    EXPECT_NEAR(alfaEn(texto, 100000000), 1.0f, 1e-6f);
    EXPECT_TRUE(texto.isActive());
    EXPECT_NEAR(texto.getAlpha(), 1.0f, 1e-6f);
}

TEST_F(Temporal, BlinksPulseAndStopAtFullAlphaOrGoOnForEver) {
    TextGL dos(cuevora::test::fuenteNoto(), "x");
    dos.addEffect(std::make_unique<TextFXBlink>(250, 250, 2));
    TextGL siempre(cuevora::test::fuenteNoto(), "x");
    siempre.addEffect(std::make_unique<TextFXBlink>(250, 250, 0));
    dos.show();
    siempre.show();
    EXPECT_NEAR(alfaEn(dos, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(dos, 125), 0.5f, 1e-6f);
    EXPECT_NEAR(alfaEn(dos, 250), 1.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(dos, 500), 0.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(dos, 1000), 0.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(dos, 1249), 0.996f, 1e-3f);
    EXPECT_NEAR(alfaEn(dos, 1250), 1.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(dos, 1400), 1.0f, 1e-6f);
    EXPECT_NEAR(alfaEn(siempre, 1400), 0.4f, 1e-3f);
    EXPECT_NEAR(alfaEn(siempre, 500 * 10000 + 125), 0.5f, 1e-2f);
    EXPECT_NEAR(alfaEn(siempre, 500 * 10000 + 500), 0.0f, 1e-2f);
}

}  // namespace
