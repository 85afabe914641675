// The match head-up display under Mesa's llvmpipe with the shipped fonts, pictures and shaders:
// its font table by language and names, its text elements, the layout after a resize and a
// new scale, the drawing order read back as pixels with the GL state kept, and its panel
// materials with the quad they are drawn on.
#include "render/HeadUpDisplay.h"

#include "foundation/StringsStore.h"
#include "render/CapturaFeedback.h"
#include "rules/Reglas8Ball.h"
#include "scene/Texturas.h"
#include "support/GlTestContext.h"
#include "support/IdiomaActual.h"
#include "support/RelojFalso.h"
#include "support/TestSupport.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using cuevora::test::contentDir;
using cuevora::test::Rgba8;
using HD = HeadUpDisplay;

// Fixture shared by the tests below. Its members are built before SetUp() runs, so the work folder
// is already content/bin when the relative "..\\lang" path is opened, and the GL window exists
// before a HUD is made in a test body.
class Hud : public cuevora::test::GlTest {
protected:
    // The pixel and scale numbers further down rest on this size, for example 480 * 1.05 / 1080
    // for the announcement after a new scale.
    std::array<int, 2> windowSize() const override { return {640, 480}; }
    void SetUp() override {
        // The base class has to run first, because the projection below reads the size from `gl`.
        GlTest::SetUp();
        misc.load(L"..\\lang\\misc\\en.lng", L"..\\lang\\misc\\en.lng");
        // With one unit per pixel, the coordinates given to drawHudQuad can be used directly to
        // read pixels back.
        cuevora::test::proyeccionPixeles(gl->width(), gl->height());
    }
    // Builds a HUD for the current window and the current language. A test that needs another
    // language or a fake clock must set it up before calling this, as the fonts are chosen during
    // construction.
    std::unique_ptr<HeadUpDisplay> crear(std::vector<HudPlayerInfo> lados, float escala = 1.0f) {
        return std::make_unique<HeadUpDisplay>(std::move(lados), reglas, misc, gl->width(), gl->height(), escala);
    }
    // Both names are plain ASCII, so in English these sides do not ask for the wide faces.
    static std::vector<HudPlayerInfo> dosLados() {
        return {HudPlayerInfo::make("es", {}, "Ana"), HudPlayerInfo::make("gb", {}, "Bob")};
    }

    // Declared first among the members, so it is in force before the others are built and is
    // undone after they are destroyed.
    cuevora::test::WorkFolderScope carpeta{contentDir() / "bin"};
    Reglas8Ball reglas{"8 Ball", "pool", true};
    StringsStore misc;
};

TEST_F(Hud, FontTableFollowsTheLanguageAndTheNames) {
    // The language must be set before the HUD is built, since the constructor picks the font files
    // from it.
    IdiomaActual ingles("en");
    auto hud = crear(dosLados(), 1.5f);
    // One row for each font that is present in English. The two wide fonts are missing here
    // because they load only on demand and are checked separately below.
    const struct {
        HD::FontId id;
        const char* file;
        bool textura;
        unsigned base;
    } tabla[] = {
        {HD::fontRegular13, HD::kRegularFile, false, 13}, {HD::fontMedium22, HD::kMediumFile, false, 22},
        {HD::fontMedium17, HD::kMediumFile, false, 17},   {HD::fontMedium16, HD::kMediumFile, false, 16},
        {HD::fontMedium11, HD::kMediumFile, false, 11},   {HD::fontScore11, HD::kScoreFile, true, 11},
        {HD::fontScore17, HD::kScoreFile, true, 17},      {HD::fontBig, HD::kBigFile, false, 100},
        {HD::fontMono14, HD::kMonoFile, false, 14},
    };
    for (const auto& f : tabla) {
        SCOPED_TRACE(f.file);
        const HD::FontSlot& slot = hud->fontSlot(f.id);
        EXPECT_EQ(slot.file, f.file);
        EXPECT_EQ(slot.baseSize, f.base);
        // A fatal check, because the lines below dereference the font.
        ASSERT_TRUE(slot.font) << "font did not load";
        EXPECT_TRUE(slot.displayLists);
        // Sizes are truncated, not rounded: at 1.5 a base of 13 gives 19.5 and so 19, and 17 gives
        // 25.5 and so 25.
        EXPECT_EQ(slot.font->FaceSize(), static_cast<unsigned>(f.base * 1.5f));
        // Only the two score fonts are texture fonts. The other rows must hold buffer fonts, and a
        // failed cast gives null and fails the check.
        if (f.textura)
            EXPECT_TRUE(dynamic_cast<FTTextureFont*>(slot.font.get()));
        else
            EXPECT_TRUE(dynamic_cast<FTBufferFont*>(slot.font.get()));
    }
    // ASCII names in English: no wide faces.
    EXPECT_FALSE(hud->fontSlot(HD::fontWide17).font);
    EXPECT_FALSE(hud->fontSlot(HD::fontWide22).font);
    // The comparison is between font pointers, so the text must share the very face held in the
    // slot and not merely one of equal size.
    EXPECT_EQ(hud->scoreNames[0]->getFont(), hud->fontSlot(HD::fontMedium17).font);
    EXPECT_EQ(hud->bannerMember->getFont(), hud->fontSlot(HD::fontMedium17).font);

    // A name with a byte of 0x80 or more loads the wide faces, and only its side uses them.
    auto ancho = crear({HudPlayerInfo::make("es", {}, "Ana"), HudPlayerInfo::make("jp", {}, "\xE5\xB1\xB1\xE7\x94\xB0")});
    ASSERT_TRUE(ancho->fontSlot(HD::fontWide17).font);
    ASSERT_TRUE(ancho->fontSlot(HD::fontWide22).font);
    EXPECT_EQ(ancho->fontSlot(HD::fontWide22).file, HD::kCjkMediumFile);
    // Side 1 holds the name with high bytes and takes the wide faces, while side 0 stays on the
    // medium one.
    EXPECT_EQ(ancho->scoreNames[1]->getFont(), ancho->fontSlot(HD::fontWide17).font);
    EXPECT_EQ(ancho->bannerNames[1]->getFont(), ancho->fontSlot(HD::fontWide22).font);
    EXPECT_EQ(ancho->scoreNames[0]->getFont(), ancho->fontSlot(HD::fontMedium17).font);
    // There is a single member text for both sides, so one side that needs the wide face is enough
    // to switch it.
    EXPECT_EQ(ancho->bannerMember->getFont(), ancho->fontSlot(HD::fontWide17).font);

    // Takes over from the English scope above for the rest of the test, so the next HUD is built
    // in Japanese.
    IdiomaActual japones("ja");
    // The names are ASCII again, so the CJK files and the wide faces that follow come from the
    // language alone.
    auto cjk = crear(dosLados());
    EXPECT_EQ(cjk->fontSlot(HD::fontRegular13).file, HD::kCjkRegularFile);
    EXPECT_EQ(cjk->fontSlot(HD::fontMedium22).file, HD::kCjkMediumFile);
    EXPECT_EQ(cjk->fontSlot(HD::fontBig).file, HD::kCjkMediumFile);
    // The score font keeps its own file in Japanese too.
    EXPECT_EQ(cjk->fontSlot(HD::fontScore17).file, HD::kScoreFile);
    EXPECT_TRUE(cjk->fontSlot(HD::fontWide17).font);
    EXPECT_EQ(cjk->bannerNames[0]->getFont(), cjk->fontSlot(HD::fontWide22).font);
    // The CJK face draws Japanese (it measures a width).
    EXPECT_GT(cjk->bannerNames[0]->getDimensions("\xE5\xB1\xB1")[0], 5.0f);
}

TEST_F(Hud, TextElementsCarryTheirKindsFadesColoursAndTexts) {
    auto hud = crear({HudPlayerInfo::make("es", {}, "Ana")});
    // A single side is joined by an empty one without a flag.
    ASSERT_EQ(hud->sides.size(), 2u);
    EXPECT_EQ(hud->sides[1].countryCode, "zz");
    EXPECT_EQ(hud->sides[1].displayName, "");
    EXPECT_EQ(hud->scoreNames.size(), 2u);
    EXPECT_EQ(hud->bannerNames.size(), 2u);

    // Returns the slot's shared pointer, so the tables below can compare fonts by identity.
    const auto f = [&](HD::FontId id) { return hud->fontSlot(id).font; };
    using C = std::array<float, 4>;
    // Expected fades are in milliseconds and colours are red, green, blue and alpha. The rows
    // cover texts that fade in and out, and the plain texts have a table of their own further
    // down.
    const struct {
        const char* nombre;
        TextoTemporal* texto;
        std::shared_ptr<FTFont> fuente;
        std::uint32_t entrada, salida;
        C color;
    } temporales[] = {
        {"announcement", hud->announcement.get(), f(HD::fontBig), 400, 1000, {0.8f, 0, 0, 0.9f}},
        {"statusLeft", hud->statusLeft.get(), f(HD::fontRegular13), 400, 1000, {0.9f, 0.9f, 0.9f, 0.9f}},
        {"statusRight", hud->statusRight.get(), f(HD::fontRegular13), 400, 1000, {0.9f, 0.9f, 0.9f, 0.9f}},
        {"statusCentre", hud->statusCentre.get(), f(HD::fontRegular13), 400, 1000, {0.9f, 0.9f, 0.9f, 0.9f}},
        {"countdownTitle", hud->countdownTitle.get(), f(HD::fontMedium22), 250, 250, {1, 1, 1, 1}},
        {"countdownText", hud->countdownText.get(), f(HD::fontMono14), 250, 250, {1, 1, 1, 1}},
        {"message", hud->message.get(), f(HD::fontMedium22), 400, 1000, {0.85f, 0.85f, 0.85f, 0.85f}},
        {"feedback", hud->feedback.get(), f(HD::fontMedium17), 120, 300, {0.9f, 0.9f, 0.9f, 0.9f}},
        {"optionLines[9]", hud->optionLines[9].get(), f(HD::fontMedium16), 400, 1000, {0.9f, 0.9f, 0.9f, 0.9f}},
    };
    for (const auto& t : temporales) {
        SCOPED_TRACE(t.nombre);
        // Without this check a font that failed to load would go unnoticed, as a null font in the
        // text would equal the null one in the slot.
        ASSERT_TRUE(t.fuente);
        EXPECT_EQ(t.texto->getFont(), t.fuente);
        EXPECT_EQ(t.texto->fade().fadeIn, t.entrada);
        EXPECT_EQ(t.texto->fade().fadeOut, t.salida);
        // Elements 3 to 6 of the state are the colour. The extra parentheses keep the commas
        // inside the braces from being read as separate macro arguments.
        EXPECT_EQ((C{t.texto->state[3], t.texto->state[4], t.texto->state[5], t.texto->state[6]}), t.color);
        // For statusCentre the conditional gives false whatever its state, so that text is exempt.
        // The others must start inactive.
        EXPECT_FALSE(t.texto == hud->statusCentre.get() ? false : t.texto->isActive());
    }
    EXPECT_EQ(hud->announcement->getText(), misc.getText(1));
    EXPECT_EQ(hud->countdownTitle->getText(), misc.getText(31));
    EXPECT_EQ(hud->message->getText(), "");
    // statusCentre blinks twice after its fade.
    ASSERT_EQ(hud->statusCentre->getEffects().size(), 2u);
    // Effect 0 is the fade and effect 1 the blink. The cast gives null if the second effect is of
    // another type, which the next check catches.
    const auto* parpadeo = dynamic_cast<const TextFXBlink*>(hud->statusCentre->getEffects()[1].get());
    ASSERT_TRUE(parpadeo);
    EXPECT_EQ(parpadeo->firstPart, 250u);
    EXPECT_EQ(parpadeo->secondPart, 250u);
    EXPECT_EQ(parpadeo->count, 2u);

    // These texts have no fade and start empty, so only their font and colour are listed.
    const struct {
        const char* nombre;
        TextGL* texto;
        std::shared_ptr<FTFont> fuente;
        C color;
    } fijos[] = {
        {"scoreNames", hud->scoreNames[1].get(), f(HD::fontMedium17), {0, 0, 0, 0.9f}},
        {"bannerNames", hud->bannerNames[0].get(), f(HD::fontMedium22), {1, 1, 1, 1}},
        {"shotClockDigits", hud->shotClockDigits.get(), f(HD::fontMedium17), {0.98f, 0.98f, 0.98f, 0.7f}},
        {"bannerCentre", hud->bannerCentre.get(), f(HD::fontMedium22), {1, 1, 1, 1}},
        {"bannerBracket", hud->bannerBracket.get(), f(HD::fontMedium17), {1, 1, 1, 1}},
        {"scoreValues", hud->scoreValues[1].get(), f(HD::fontScore17), {0, 0, 0, 0.9f}},
        {"runValues", hud->runValues[0].get(), f(HD::fontScore11), {0, 0, 0, 0.9f}},
        {"bestRunValues", hud->bestRunValues[1].get(), f(HD::fontScore11), {0, 0, 0, 0.9f}},
        {"raceToText", hud->raceToText.get(), f(HD::fontScore11), {0, 0, 0, 0.9f}},
    };
    for (const auto& t : fijos) {
        SCOPED_TRACE(t.nombre);
        // The cast must fail: it proves that the element is a plain TextGL and not one that times
        // out.
        EXPECT_FALSE(dynamic_cast<TextoTemporal*>(t.texto));
        EXPECT_EQ(t.texto->getFont(), t.fuente);
        EXPECT_EQ((C{t.texto->state[3], t.texto->state[4], t.texto->state[5], t.texto->state[6]}), t.color);
        EXPECT_EQ(t.texto->getText(), "");
    }
}

TEST_F(Hud, ElementsArePlacedFromTheWindowSizeAndTheScale) {
    auto hud = crear(dosLados(), 1.25f);
    const float g = 1.25f;
    // The texts are set before the resize, because the centred and right-aligned positions depend
    // on the widths measured at that moment.
    hud->setStatusRight("Press F1 for help");
    hud->message->setText("A message");
    hud->feedback->setText("Feedback");
    // Only the HUD is told about the new size. The GL window stays at 640 x 480, which does not
    // matter here as nothing is drawn.
    hud->setScreenSize(800, 600);
    const float W = 800, H = 600;
    const auto x = [](const std::unique_ptr<TextoTemporal>& t) { return t->state[TextGLHandler::kX]; };
    const auto y = [](const std::unique_ptr<TextoTemporal>& t) { return t->state[TextGLHandler::kY]; };

    // The announcement is scaled against a height of 1080: 600 * 1.25 / 1080 is about 0.694.
    EXPECT_FLOAT_EQ(hud->announcement->state[TextGLHandler::kScale], H * g / 1080.0f);
    const auto a = hud->announcement->getDimensions();
    // Guards the centring check below, which would say little about a text that measured almost
    // nothing.
    EXPECT_GT(a[0], 50.0f);
    EXPECT_FLOAT_EQ(x(hud->announcement), (W - a[0]) / 2);
    EXPECT_FLOAT_EQ(y(hud->announcement), 0.65f * H);
    const auto m = hud->message->getDimensions();
    EXPECT_FLOAT_EQ(x(hud->message), (W - m[0]) / 2);
    // The message hangs below the announcement's line at 390 by its own height and a gap of 40
    // pixels, and that gap does not grow with the scale.
    EXPECT_FLOAT_EQ(y(hud->message), 0.65f * H - 40 - m[1]);
    const auto r = hud->statusRight->getDimensions();
    EXPECT_GT(r[0], 50.0f);
    // The right edge keeps a margin of 10 units, 12.5 pixels at this scale, so the start moves
    // left as the text gets wider.
    EXPECT_FLOAT_EQ(x(hud->statusRight), W - 10 * g - r[0]);
    EXPECT_FLOAT_EQ(y(hud->statusRight), 5 * g);
    const auto fb = hud->feedback->getDimensions();
    EXPECT_FLOAT_EQ(x(hud->feedback), (W - fb[0]) / 2);
    EXPECT_FLOAT_EQ(y(hud->feedback), 0.25f * H);
    // The row spacing is taken from the height of a "0", not from each line's own text, so empty
    // option lines are spaced like full ones.
    const float h0 = hud->optionLines[0]->getDimensions("0")[1];
    EXPECT_GT(h0, 5.0f);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(x(hud->optionLines[i]), 10 * g);
        // Row 0 sits at half the height, 300, and each following row is lower by 1.25 * h0 + 5
        // pixels.
        EXPECT_FLOAT_EQ(y(hud->optionLines[i]), 0.5f * H - (g * h0 + 4 * g) * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(x(hud->statusLeft), 10 * g);
    EXPECT_FLOAT_EQ(y(hud->statusLeft), 5 * g);
}

TEST_F(Hud, ScaleResizesEveryFaceAndFixesTheCountdownOnce) {
    // Stops the clock at 0, so that the remaining time of the feedback message can be compared
    // exactly.
    RelojFalso reloj(0);
    auto hud = crear(dosLados(), 1.0f);
    hud->setScale(1.05f);
    EXPECT_EQ(hud->getScale(), 1.05f);
    for (int id = 0; id < HD::kFontCount; ++id) {
        const HD::FontSlot& slot = hud->fontSlot(static_cast<HD::FontId>(id));
        // Wide slots are empty for these ASCII names, hence the test for a font. The product is
        // truncated: 13 stays 13, 22 becomes 23, and 100 becomes 104 because the float lies just
        // under 1.05.
        if (slot.font) EXPECT_EQ(slot.font->FaceSize(), static_cast<unsigned>(slot.baseSize * 1.05f)) << slot.file;
    }
    // 1.05 held as a float is 1.0499999...: the percentage is truncated.
    EXPECT_EQ(hud->feedback->getText(), "HUD scale: 104%");
    EXPECT_TRUE(hud->feedback->isActive());
    // The time left is 500 ms of display plus the 300 ms fade-out of the feedback text.
    EXPECT_EQ(hud->feedback->fade().remaining, 500u + 300u);
    // A new scale also lays the elements out again, without a call to setScreenSize.
    EXPECT_FLOAT_EQ(hud->statusLeft->state[TextGLHandler::kX], 10 * 1.05f);
    EXPECT_FLOAT_EQ(hud->announcement->state[TextGLHandler::kScale], 480 * 1.05f / 1080.0f);

    // The countdown text measures as its sample, whatever it shows later.
    const TextDimensions muestra = hud->countdownText->getDimensions("Time left 00:00");
    EXPECT_GT(muestra[0], 30.0f);
    // The call without an argument returns the stored size of the sample, even though no countdown
    // has started. The fixed width keeps the text from shifting as its digits change.
    EXPECT_EQ(hud->countdownText->getDimensions(), muestra);
    // 125 seconds are two minutes and five seconds, shown with two digits each.
    hud->startCountdown(125);
    EXPECT_EQ(hud->countdownText->getText(), "Time left 02:05");
    EXPECT_TRUE(hud->countdownTitle->isActive());
    hud->countdownText->setText("Time left 02:05 and a much longer tail");
    EXPECT_EQ(hud->countdownText->getDimensions(), muestra);

    // Scales that are no positive number are refused: no face of size 0 reaches FTGL.
    for (const float malo : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // NaN makes every ordered comparison false and infinity is greater than zero, so a plain
        // check for "zero or less" would let both through.
        hud->setScale(malo);
        EXPECT_EQ(hud->getScale(), 1.05f);
        // Still the truncated 13 * 1.05 = 13.65, so the refused value has not touched the face.
        EXPECT_EQ(hud->fontSlot(HD::fontRegular13).font->FaceSize(), 13u);
    }
    // setFps and the reserved slots change nothing.
    hud->setFps(12);
    hud->reserved3();
    hud->reserved32(5);
    EXPECT_EQ(hud->getScale(), 1.05f);
    // The inner parentheses protect the comma between the template arguments from the macro.
    EXPECT_EQ(hud->getTurn(), (std::pair<std::int32_t, std::int32_t>{0, 0}));
}

TEST_F(Hud, RenderDrawsItsTextsInOrderAndKeepsTheGlState) {
    RelojFalso reloj(0);
    auto hud = crear(dosLados());
    // Five texts of one place, each in its own colour, drawn in the order of render.
    struct Capa {
        TextoTemporal* texto;
        Rgba8 color;
        float escala;  // about 40 pixels high for each font
    };
    // Faces three times their size, so that glyph stems are solid when drawn smaller.
    hud->setScale(3.0f);
    // Listed in the order render() is expected to draw them. The factors even out the tripled
    // faces: 66 * 0.6, 300 * 0.13, 39 * 1.0, 51 * 0.8 and 48 * 0.85 all come to about 40 pixels.
    const Capa capas[] = {{hud->message.get(), {255, 0, 0, 255}, 0.6f},
                          {hud->announcement.get(), {0, 255, 0, 255}, 0.13f},
                          {hud->statusRight.get(), {0, 0, 255, 255}, 1.0f},
                          {hud->feedback.get(), {255, 255, 255, 255}, 0.8f},
                          {hud->optionLines[0].get(), {255, 255, 0, 255}, 0.85f}};
    // This has to follow setScale, which lays the texts out again and would overwrite the
    // positions and scales set here. Equal text at an equal place makes the glyphs overlap.
    for (const Capa& c : capas) {
        c.texto->setText("MWMWMWMW");
        c.texto->setColour(c.color[0] / 255.0f, c.color[1] / 255.0f, c.color[2] / 255.0f, 1.0f);
        c.texto->state[TextGLHandler::kX] = 20;
        c.texto->state[TextGLHandler::kY] = 200;
        c.texto->state[TextGLHandler::kScale] = c.escala;
        c.texto->hide(true);
    }
    // Where each one alone lights a pixel fully.
    const int w = gl->width(), h = gl->height();
    // Draws only the given texts on a cleared window and returns the whole window as RGBA bytes.
    const auto dibujar = [&](std::initializer_list<const Capa*> visibles) {
        for (const Capa& c : capas) c.texto->hide(true);
        for (const Capa* c : visibles) c->texto->show();
        // Two seconds outlast the longest fade in the list, 400 ms in and 1000 ms out, so shown
        // texts have reached full opacity when render() reads the clock.
        reloj.fijar(reloj.ahora() + 2000);
        glClear(GL_COLOR_BUFFER_BIT);
        hud->render();
        return gl->readPixels(0, 0, w, h);
    };
    const auto pixel = [](const std::vector<std::uint8_t>& px, std::size_t i) {
        return Rgba8{px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]};
    };
    // Scaled glyphs are filtered: a pixel counts as lit in a colour within a few steps of it.
    const auto cerca = [](const Rgba8& p, const Rgba8& c) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(p[static_cast<std::size_t>(k)]) - int(c[static_cast<std::size_t>(k)])) > 12) return false;
        return true;
    };
    std::vector<std::vector<std::uint8_t>> solo;
    // One picture per text, at the same index as in `capas`, tells later which pixels that text
    // covers completely.
    for (const Capa& c : capas) solo.push_back(dibujar({&c}));
    // Two texts drawn together: where both light a pixel fully, the later one shows.
    for (std::size_t a = 0; a + 1 < std::size(capas); ++a) {
        SCOPED_TRACE(a);
        const auto juntos = dibujar({&capas[a], &capas[a + 1]});
        int comparados = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(w * h); ++i) {
            // Glyph edges are blends of text and background and say nothing about order, so only
            // pixels lit fully by both texts count.
            if (!cerca(pixel(solo[a], i), capas[a].color) || !cerca(pixel(solo[a + 1], i), capas[a + 1].color)) continue;
            EXPECT_TRUE(cerca(pixel(juntos, i), capas[a + 1].color));
            if (++comparados == 5) break;
        }
        // Without this the loop could pass by never finding a pixel to compare.
        EXPECT_GT(comparados, 0) << "the two texts share no pixel";
    }
    // All five are shown at full opacity, so that render() really draws texts while the GL state
    // is being watched.
    for (const Capa& c : capas) c.texto->show();
    reloj.fijar(reloj.ahora() + 2000);

    // Some GL state of the caller's, to be found again afterwards.
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    // The matrix mode is left on projection, so render() must both switch to what it needs and
    // switch back.
    glMatrixMode(GL_PROJECTION);
    glClear(GL_COLOR_BUFFER_BIT);
    hud->render();
    GLint modo = 0, origen = 0;
    glGetIntegerv(GL_MATRIX_MODE, &modo);
    glGetIntegerv(GL_BLEND_SRC, &origen);
    std::array<float, 4> color{};
    glGetFloatv(GL_CURRENT_COLOR, color.data());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(origen, GL_ONE);
    EXPECT_EQ(modo, GL_PROJECTION);
    EXPECT_NEAR(color[2], 0.3f, 1e-6f);
    // Puts the matrix mode back for whatever uses the context next.
    glMatrixMode(GL_MODELVIEW);

}

TEST_F(Hud, TextsWithoutAFontAreNotDrawn) {
    // An installation without the fonts folder.
    cuevora::test::TempDir sinFuentes;
    // The fonts come from the datafiles folder, which is not linked here, while pictures, shaders
    // and texts remain available.
    std::filesystem::create_directories(sinFuentes.path() / "bin");
    std::filesystem::create_directory_symlink(contentDir() / "data", sinFuentes.path() / "data");
    std::filesystem::create_directory_symlink(contentDir() / "lang", sinFuentes.path() / "lang");
    // Declared after the temporary folder and so undone before it, which means the process has
    // left the folder by the time that object is destroyed.
    cuevora::test::WorkFolderScope alli(sinFuentes.path() / "bin");
    auto hud = crear(dosLados());
    EXPECT_FALSE(hud->fontSlot(HD::fontMedium22).font);
    EXPECT_FALSE(hud->message->getFont());
    // The calls from here on measure, lay out and draw texts that have no font, and all of them
    // must cope with a null one.
    hud->showMessage("not drawn", 3000);
    hud->setStatusRight("not drawn");
    // At scale 2 the bottom bar is 20 * 2 = 40 pixels high, which is where the reading below
    // starts.
    hud->setScale(2.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    hud->render();
    // Only the bottom bar's strip (20 g high) is drawn: it carries no text.
    const int barra = 40;
    const auto px = gl->readPixels(0, barra, gl->width(), gl->height() - barra);
    // Fatal, so a failure stops at the first byte instead of reporting up to 640 * 440 * 4 of
    // them. Alpha is compared too, so the clear colour has to be zero in all four channels.
    for (std::uint8_t v : px) ASSERT_EQ(v, 0);
}

TEST_F(Hud, WithoutPicturesShadersOrFlagsThePanelsStayUntextured) {
    // An installation with the fonts and texts but an empty data folder.
    cuevora::test::TempDir vacia;
    std::filesystem::create_directories(vacia.path() / "bin");
    std::filesystem::create_directories(vacia.path() / "data");
    std::filesystem::create_directory_symlink(contentDir() / "lang", vacia.path() / "lang");
    // This link supplies the fonts, so only the pictures, the shaders and the flags are absent.
    std::filesystem::create_directory_symlink(contentDir() / "datafiles", vacia.path() / "datafiles");
    cuevora::test::WorkFolderScope alli(vacia.path() / "bin");
    auto hud = crear(dosLados());
    EXPECT_TRUE(hud->flagAtlas.subtextures.empty());
    for (const Material3D* m : {&hud->namesBackground, &hud->plainRed, &hud->maskedFlag, &hud->bannerFlag}) {
        EXPECT_TRUE(m->getTextureStages().empty());
        // Program 0 is OpenGL's fixed-function pipeline, so such a panel takes the current colour.
        EXPECT_EQ(m->program.getId(), 0);
    }
    // Drawn all the same, in the current colour.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0, 0, 1, 1);
    // The arguments are width, height and then the lower left corner, so this quad covers 10 to 30
    // both ways and the pixel read is its centre.
    drawHudQuad(20, 20, 10, 10, 0, &hud->namesBackground, 1.0f);
    EXPECT_EQ(gl->pixel(20, 20)[2], 255);
    // Makes sure that the text below is drawn with a real font, so that only the panels are
    // without their files.
    ASSERT_TRUE(hud->message->getFont());
    hud->showMessage("still drawn", 3000);
    hud->render();
}

TEST_F(Hud, PanelMaterialsAreBuiltInTableOrderAndTransparent) {
    auto hud = crear(dosLados());
    const char* fotos[] = {"namesBackground.png", "racetoBackground.png", "scoreBackground.png",
                           "turn.png",            "arrowTurn.png",        "arrowTurnMini.png"};
    // The textures entered the shared cache in the table's order.
    std::vector<std::size_t> lugares;
    const auto& cache = textureCacheEntries();
    for (const char* foto : fotos) {
        // Finds an entry by the end of its path. The comparison is case-sensitive, so "turn.png"
        // does not match "arrowTurn.png".
        const auto en = std::find_if(cache.begin(), cache.end(), [&](const TextureCacheEntry& e) {
            const std::wstring p = e.path;
            const std::wstring f(foto, foto + std::strlen(foto));
            // The size test comes first because the subtraction is unsigned and would wrap around
            // for a path shorter than the name.
            return p.size() >= f.size() && p.compare(p.size() - f.size(), f.size(), f) == 0;
        });
        ASSERT_NE(en, cache.end()) << foto;
        lugares.push_back(static_cast<std::size_t>(en - cache.begin()));
    }
    EXPECT_TRUE(std::is_sorted(lugares.begin(), lugares.end()));

    // Reads the first `n` components of a uniform. The array starts at -1, so a uniform the
    // program lacks comes back as -1 and cannot pass for the expected 1.
    const auto uniforme = [](const Material3D& m, const char* nombre, int n) {
        std::array<float, 4> v{-1, -1, -1, -1};
        const GLint at = glGetUniformLocation(static_cast<GLuint>(m.program.getId()), nombre);
        if (at != -1) glGetUniformfv(static_cast<GLuint>(m.program.getId()), at, v.data());
        return std::vector<float>(v.begin(), v.begin() + n);
    };
    for (const Material3D* m : {&hud->namesBackground, &hud->racetoBackground, &hud->scoreBackground, &hud->turnMarker,
                                &hud->turnArrow, &hud->turnArrowMini}) {
        ASSERT_GT(m->program.getId(), 0);
        ASSERT_EQ(m->getTextureStages().size(), 1u);
        EXPECT_GT(m->getTextureStages()[0]->getWidth(), 0);
        // Starts at -1 so that the expected unit 0 can only come from the program itself.
        GLint unidad = -1;
        glGetUniformiv(static_cast<GLuint>(m->program.getId()),
                       glGetUniformLocation(static_cast<GLuint>(m->program.getId()), "colormap"), &unidad);
        EXPECT_EQ(unidad, 0);
        EXPECT_EQ(uniforme(*m, "opac", 1), (std::vector<float>{1}));
        EXPECT_EQ(uniforme(*m, "factorDiffuse", 3), (std::vector<float>{1, 1, 1}));
    }
    // The plain panels share one program; each draws its own colour at its own opacity over black.
    const struct {
        Material3D* m;
        std::array<float, 3> color;
        float opacidad;
    } planos[] = {{&hud->plainBlack, {0, 0, 0}, 0.9f},
                  {&hud->plainGreen, {0, 0.8f, 0}, 0.9f},
                  {&hud->plainRed, {0.8f, 0, 0}, 0.9f},
                  {&hud->plainDark, {0.05f, 0.05f, 0.05f}, 0.8f},
                  {&hud->plainBand, {1, 1, 1}, 1.0f}};
    // Checked first, because equal ids would mean nothing if every program had failed to load and
    // were 0.
    ASSERT_GT(hud->plainBlack.program.getId(), 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Because the program is shared, a colour left over from the previous panel would show up
    // here. Over black, green gives 0.8 * 0.9 * 255, about 184.
    for (const auto& p : planos) {
        EXPECT_EQ(p.m->program.getId(), hud->plainBlack.program.getId());
        EXPECT_FLOAT_EQ(p.m->opacity, p.opacidad);
        glClear(GL_COLOR_BUFFER_BIT);
        drawHudQuad(50, 50, 10, 10, 0, p.m, p.m->opacity);
        const auto pixel = gl->pixel(30, 30);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], p.color[c] * p.opacidad * 255.0f, 2) << c;
    }
    ASSERT_GT(hud->maskedFlag.program.getId(), 0);
    EXPECT_EQ(hud->maskedFlag.getTextureStages().size(), 2u);
    for (const Material3D* m : {&hud->namesBackground, &hud->turnArrowMini, &hud->plainBlack, &hud->plainBand,
                                &hud->maskedFlag, &hud->bannerFlag})
        EXPECT_TRUE(m->transparent);

    // A plain panel draws its colour at its opacity over black.
    glClear(GL_COLOR_BUFFER_BIT);
    // The opacity argument counts here and not the material's own 0.9: 0.8 * 1.0 * 255 = 204.
    drawHudQuad(50, 50, 10, 10, 0, &hud->plainRed, 1.0f);
    EXPECT_NEAR(gl->pixel(30, 30)[0], 204, 2);
    EXPECT_EQ(gl->pixel(30, 30)[1], 0);
    // Drawing a transparent panel must leave blending switched off again.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(Hud, QuadCornersAndTextureCoordinatesAndItsMirror) {
    // Captures the vertices that GL receives instead of pixels, so corners and texture coordinates
    // can be checked exactly.
    const auto polys = cuevora::test::capturarPoligonos([] { drawHudQuad(40, 20, 10, 30, 0, nullptr, 1.0f); });
    std::vector<cuevora::test::VerticeCapturado> v;
    for (const auto& p : polys) v.insert(v.end(), p.begin(), p.end());
    // Each row is x, y and the two texture coordinates. The second one is 1 at the bottom and 0 at
    // the top, so the first row of the picture lands at the upper edge.
    const float esperado[4][4] = {{10, 30, 0, 1}, {10, 50, 0, 0}, {50, 50, 1, 0}, {50, 30, 1, 1}};
    for (const auto& e : esperado) {
        // Corners are looked up by position, as the captured polygons may repeat them or list them
        // in another order.
        const auto en = std::find_if(v.begin(), v.end(), [&](const auto& c) {
            return std::abs(c.x - e[0]) < 1e-3f && std::abs(c.y - e[1]) < 1e-3f;
        });
        ASSERT_NE(en, v.end());
        EXPECT_FLOAT_EQ(en->texture[0], e[2]);
        EXPECT_FLOAT_EQ(en->texture[1], e[3]);
    }
    // The first corner sent is the lower left.
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(v[0].x, 10, 1e-3f);
    EXPECT_NEAR(v[0].y, 30, 1e-3f);

    // A picture red on the left and green on the right, mirrored by a negative width.
    const unsigned char texeles[] = {255, 0, 0, 255, 0, 255, 0, 255};
    const GLuint tex = cuevora::test::texturaExacta(2, 1, texeles);
    Material3D m(true);
    auto stage = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", static_cast<int>(tex), 1.0f);
    m.addTextureStage(stage);
    glEnable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT);
    drawHudQuad(64, 32, 0, 0, 0, &m, 1.0f);
    // A negative width starts at x = 64 and runs left to 0. Pixel 8 then lies at (64 - 8) / 64 =
    // 0.875 of the picture, in its green half, and pixel 56 at 0.125, in the red half.
    drawHudQuad(-64, 32, 64, 40, 0, &m, 1.0f);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(gl->pixel(8, 16), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(56, 16), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(gl->pixel(8, 56), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(gl->pixel(56, 56), (Rgba8{255, 0, 0, 255}));
    glDeleteTextures(1, &tex);
}

}  // namespace
