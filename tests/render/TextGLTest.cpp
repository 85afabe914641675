// Text drawn with FTGL under Mesa's llvmpipe: the effects' composition read back as pixels,
// cached measurement, fixed dimensions, active state, measuring errors, texts that are not
// UTF-8 and fonts that did not load.
#include "render/TextGL.h"
#include "render/TextoTemporal.h"

#include "render/CapturaFeedback.h"
#include "render/FuentesPrueba.h"
#include "support/GlTestContext.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cuevora::test::fuenteNoto;
using cuevora::test::rutaFuente;

// A font that counts its measurements, or fails them with a given text.
class FuenteContada : public FTBufferFont {
public:
    // Size 24 at 72 dpi, where one point is one pixel. FTGL needs a face size before it can
    // measure.
    explicit FuenteContada(const char* path) : FTBufferFont(path) { FaceSize(24, 72); }
    // Counts first and throws afterwards, so a failed measurement counts too. Overriding this one
    // overload hides the base's others, which the using declaration below brings back.
    FTBBox BBox(const wchar_t* s, const int len, FTPoint position, FTPoint spacing) override {
        ++medidas;
        if (!fallo.empty()) throw std::runtime_error(fallo);
        return FTBufferFont::BBox(s, len, position, spacing);
    }
    using FTBufferFont::BBox;
    int medidas = 0;
    // Empty means measure normally; otherwise it is the text of the exception.
    std::string fallo;
};

// An effect with a fixed state that notes when it is updated.
class EfectoFijo : public TextGLHandler {
public:
    // `orden` is borrowed, so the vector must live for as long as the effect can still be updated.
    EfectoFijo(std::vector<int>* orden, int id) : orden(orden), id(id) {}
    void update() override { orden->push_back(id); }
    std::vector<int>* orden;
    int id;
};

class Texto : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {256, 64}; }
    void SetUp() override {
        // The base creates the context behind `gl`, so it must run before the projection reads its
        // size.
        GlTest::SetUp();
        cuevora::test::proyeccionPixeles(gl->width(), gl->height());
    }
    // Leftmost lit column and brightest red of the target after drawing `t`.
    std::pair<int, int> dibujar(TextGL& t) {
        // Cleared to black, so any red above 0 comes from the text. Blending makes alpha visible
        // as brightness: white at alpha 0.5 reads back as about 128.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        t.draw();
        glDisable(GL_BLEND);
        const std::vector<std::uint8_t> px = gl->readPixels(0, 0, gl->width(), gl->height());
        // If nothing is lit the result is {width, 0}, which is why a test that compares columns
        // first checks that the column is small.
        int izquierda = gl->width();
        int maximo = 0;
        for (int y = 0; y < gl->height(); ++y)
            for (int x = 0; x < gl->width(); ++x) {
                // Four bytes per pixel with red first: in a target 256 wide, column 3 of row 2
                // starts at byte (2 * 256 + 3) * 4 = 2060.
                const int r = px[static_cast<std::size_t>((y * gl->width() + x) * 4)];
                if (r > 0) izquierda = std::min(izquierda, x);
                maximo = std::max(maximo, r);
            }
        return {izquierda, maximo};
    }
};

TEST_F(Texto, EffectsMoveAndFadeTheDrawnTextInListOrder) {
    TextGL texto(fuenteNoto(40), "HH");
    texto.state[TextGLHandler::kX] = 20;
    texto.state[TextGLHandler::kY] = 15;
    const auto [izquierda, brillo] = dibujar(texto);
    ASSERT_LT(izquierda, 60) << "the text was not drawn";
    EXPECT_GT(brillo, 240);

    std::vector<int> orden;
    auto mueve = std::make_unique<EfectoFijo>(&orden, 1);
    // The states are set before std::move gives the effects to the text, after which these
    // pointers are empty.
    mueve->state[TextGLHandler::kX] = 10;
    auto apaga = std::make_unique<EfectoFijo>(&orden, 2);
    apaga->state[TextGLHandler::kAlpha] = 0.5f;
    apaga->state[TextGLHandler::kX] = 0;
    texto.addEffect(std::move(mueve));
    texto.addEffect(std::move(apaga));
    const auto [izquierda2, brillo2] = dibujar(texto);
    // Positions add up, 20 + 10 + 0 = 30, so the text moves 10 pixels. Alphas multiply, 1 * 0.5,
    // so it is half as bright.
    EXPECT_EQ(izquierda2, izquierda + 10);
    EXPECT_NEAR(brillo2, brillo / 2, 3);
    // One entry for each effect: a draw updates every effect once, in the order they were added.
    EXPECT_EQ(orden, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(texto.getComposed().state[TextGLHandler::kX], 30.0f);
    EXPECT_FLOAT_EQ(texto.getComposed().state[TextGLHandler::kAlpha], 0.5f);
}

TEST_F(Texto, MeasuresOnlyWhenTheTextOrTheDrawnScaleChanged) {
    auto fuente = std::make_shared<FuenteContada>(rutaFuente("NotoSansDisplay/NotoSansDisplay-Regular.ttf").c_str());
    TextGL texto(fuente, "Cuevora");
    // The first call has to measure; the count checked below stays at 1 because setText with an
    // equal text keeps the cached result.
    const TextDimensions una = texto.getDimensions();
    EXPECT_GT(una[0], 50.0f);
    EXPECT_GT(una[1], 10.0f);
    EXPECT_EQ(una[2], 0.0f);
    texto.getDimensions();
    texto.setText("Cuevora");
    texto.getDimensions();
    EXPECT_EQ(fuente->medidas, 1);

    texto.setText("Cuevora Cuevora");
    // Twice the word plus a space should be over twice as wide; 1.8 leaves room for the bounding
    // box's edges.
    EXPECT_GT(texto.getDimensions()[0], una[0] * 1.8f);
    EXPECT_EQ(fuente->medidas, 2);

    // Drawn at the same scale: not measured again; at a new scale: measured at that scale.
    texto.draw();
    texto.getDimensions();
    EXPECT_EQ(fuente->medidas, 2);
    const TextDimensions antes = texto.getDimensions();
    // The new scale counts once it has been drawn, so draw() comes before the dimensions are asked
    // for, and the third measurement gives twice the width.
    texto.state[TextGLHandler::kScale] = 2.0f;
    texto.draw();
    EXPECT_NEAR(texto.getDimensions()[0], antes[0] * 2, 1e-3f);
    EXPECT_EQ(fuente->medidas, 3);

    // Another text is measured without touching the cache.
    texto.getDimensions("x");
    EXPECT_EQ(fuente->medidas, 4);
    EXPECT_NEAR(texto.getDimensions()[0], antes[0] * 2, 1e-3f);
    EXPECT_EQ(fuente->medidas, 4);

    // Fixed dimensions survive a longer text.
    texto.setFixedDimensions(7, 8, 9);
    texto.setText("a much longer text than before");
    EXPECT_EQ(texto.getDimensions(), (TextDimensions{7, 8, 9}));
    EXPECT_EQ(fuente->medidas, 4);
}

TEST_F(Texto, MeasuringErrorsCarryTheirOperation) {
    auto fuente = std::make_shared<FuenteContada>(rutaFuente("NotoSansDisplay/NotoSansDisplay-Regular.ttf").c_str());
    fuente->fallo = "bad glyph";
    // Built outside the try block: the constructor must not measure, or the exception would escape
    // here.
    TextGL texto(fuente, "x");
    try {
        texto.getDimensions();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The prefix names the overload that failed, and the font's own message follows it
        // unchanged.
        EXPECT_STREQ(e.what(), "TextGL::getDimensions(): bad glyph");
    }
    try {
        texto.getDimensions("y");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TextGL::getDimensions(txt): bad glyph");
    }
}

TEST_F(Texto, TextsThatAreNotUtf8AndFontsThatDidNotLoad) {
    // Bytes that are no UTF-8 fall back to the Windows code page and are measured and drawn.
    TextGL latin(fuenteNoto(40), std::string("\xC1\xE9\xED", 3));
    // 0xC1 cannot begin a valid UTF-8 sequence. In the Windows code page these three bytes have
    // the same values as their Unicode code points.
    EXPECT_EQ(latin.getWideText(), L"\u00C1\u00E9\u00ED");
    EXPECT_GT(latin.getDimensions()[0], 20.0f);
    latin.state[TextGLHandler::kX] = 5;
    latin.state[TextGLHandler::kY] = 15;
    // This also shows that something was drawn, since an empty target would give the full width of
    // 256.
    EXPECT_LT(dibujar(latin).first, 30);

    auto rota = std::make_shared<FTBufferFont>(rutaFuente("no-such-font.ttf").c_str());
    // FTGL reports a font it could not open through Error(), not by throwing, so the object exists
    // and can be handed to a text.
    ASSERT_NE(rota->Error(), 0);
    TextGL sinFuente(rota, "nothing");
    EXPECT_EQ(sinFuente.getDimensions(), (TextDimensions{0, 0, 0}));
    // A null font is accepted as well, and both ways of measuring give zeros.
    TextGL nula(nullptr, "nothing");
    EXPECT_EQ(nula.getDimensions(), (TextDimensions{0, 0, 0}));
    EXPECT_EQ(nula.getDimensions("x"), (TextDimensions{0, 0, 0}));
}

// Active means shown or with an active effect: hiding alone ends it, and adding the blink brings
// it back while the text is still hidden.
TEST_F(Texto, AHiddenTextStaysActiveWhileAnEffectIs) {
    TextGL texto(fuenteNoto(), "x");
    EXPECT_TRUE(texto.isActive());
    texto.hide(false);
    EXPECT_FALSE(texto.isActive());
    texto.addEffect(std::make_unique<TextFXBlink>(250, 250, 2));
    EXPECT_TRUE(texto.isActive());
    texto.show();
    EXPECT_TRUE(texto.isActive());
}

}  // namespace
