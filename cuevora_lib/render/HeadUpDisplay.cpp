/*
 * Builds the match's head-up display and draws it over the scene each time render is called. The
 * constructor loads fonts, makes the texts on them, sizes the faces, loads the materials and
 * places the elements, and this order matters because each stage uses what an earlier one made.
 * Afterwards the match changes texts, timers and flags through the small operations at the end,
 * and render shows whatever state they left. A new scale runs the sizing and placing again, while
 * a new screen size needs only the placing. Fonts are shared between texts, and a font that failed
 * to load is null, so drawing checks for it.
 */
#include "render/HeadUpDisplay.h"

#include "foundation/UiLanguage.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "render/HiloGrafico.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr const char* kColorShader = "../data/common/shaders/color.shd";
constexpr const char* kPlainShader = "../data/common/shaders/color_plain.shd";
constexpr const char* kMaskedFlagShader = "../data/common/shaders/maskedFlag.shd";
constexpr const char* kBannerFlagShader = "../data/common/shaders/frame_alpha.shd";
constexpr const char* kFlagMask = "..\\data\\gui\\hud\\flag_mask.png";
constexpr const char* kCountriesFolder = "..\\data\\gui\\countries\\";

// Tells whether the text has a byte outside ASCII; in UTF-8 an "é" is the bytes C3 A9, so it
// counts. The cast is needed because a plain char may be signed, and such a byte would then
// compare as negative.
bool holdsWideBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// An FTGL font of the game path `file` with display lists on; null when the file does not load
// (FTGL's calls on such a font crash, so it is never handed out).
std::shared_ptr<FTFont> openFont(const std::string& file, bool textureFont) {
    const std::string path = platform::resolvePath(file).string();
    std::shared_ptr<FTFont> font;
    if (textureFont)
        font = std::make_shared<FTTextureFont>(path.c_str());
    else
        font = std::make_shared<FTBufferFont>(path.c_str());
    if (font->Error() != 0) return nullptr;
    font->UseDisplayList(true);
    return font;
}

// A texture stage made in code on `unit` (from 1) for the sampler `name`.
std::shared_ptr<TextureStage> stageFor(int unit, const char* name) {
    return std::make_shared<TextureStage>(unit, TextureStage::kRefraction, 1, name, -1, 1.0f);
}

// Builds the material's program from the description at `shader`; one that does not build
// leaves the material on the fixed pipeline (drawn untextured or plain). Panels of one
// description share its program: each bind sends the material's own colour and opacity.
void buildProgram(Material3D& material, const char* shader) {
    try {
        material.program.buildShared(ShaderInfo(shader));
    } catch (const std::exception&) {
        material.program.release();
    }
}

// Sends "opac" and "factorDiffuse" of the material's program. Its samplers were pointed at
// their units by the build, in the order the description lists them.
void sendUniforms(Material3D& material) {
    // A material without a program is left alone, since uniforms can be set only while a program
    // is in use. The program is switched off again at the end so that later fixed-pipeline drawing
    // is not affected.
    if (material.program.getId() <= 0 || !material.program.use()) return;
    const auto program = static_cast<GLuint>(material.program.getId());
    // A location of -1 means the program has no such active uniform, which is normal for a
    // description that does not use it.
    if (const GLint at = glGetUniformLocation(program, "opac"); at != -1) glUniform1f(at, material.opacity);
    if (const GLint at = glGetUniformLocation(program, "factorDiffuse"); at != -1)
        glUniform3f(at, static_cast<float>(material.diffuse[0]), static_cast<float>(material.diffuse[1]),
                    static_cast<float>(material.diffuse[2]));
    glUseProgram(0);
}

void texturedMaterial(Material3D& material, const char* picture) {
    material.transparent = true;
    material.addTextureFromFile(picture, stageFor(1, "colormap"));
    buildProgram(material, kColorShader);
    // Opacity and tint must be in the material before sendUniforms, which reads them from there.
    material.opacity = 1.0f;
    material.diffuse = {1, 1, 1};
    sendUniforms(material);
}

void plainMaterial(Material3D& material, std::array<double, 3> colour, float opacity) {
    material.transparent = true;
    buildProgram(material, kPlainShader);
    material.diffuse = colour;
    material.opacity = opacity;
    sendUniforms(material);
}

}  // namespace

// Settles once, from the display name and the member names, whether this side needs the wide
// faces. Changing a name in the structure afterwards does not update needsWideFont, so a new name
// should come through here again.
HudPlayerInfo HudPlayerInfo::make(std::string countryCode, std::vector<std::string> memberNames,
                                  std::string displayName) {
    HudPlayerInfo info;
    info.countryCode = std::move(countryCode);
    info.memberNames = std::move(memberNames);
    info.displayName = std::move(displayName);
    info.needsWideFont = holdsWideBytes(info.displayName) ||
                         std::any_of(info.memberNames.begin(), info.memberNames.end(), holdsWideBytes);
    return info;
}

// A text whose font did not load is skipped, because FTGL's calls on a missing face crash.
void HeadUpDisplay::drawIfShown(TextGL& text) {
    if (text.getFont() && text.isActive()) text.draw();
}

// Draws a rectangle with (x, y) as its lower left corner when y points up. Texture t runs against
// y, 1 on the bottom edge and 0 on the top one. The opacity given here is stored in the material
// and stays there after the call. With a null material the quad takes the GL state the caller has
// set, and opacity has no effect.
void drawHudQuad(float width, float height, float x, float y, float z, Material3D* material, float opacity) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawHudQuad");
    if (material) {
        material->opacity = opacity;
        material->bind();
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x, y, z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x, y + height, z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + width, y + height, z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x + width, y, z);
    glEnd();
    if (material) material->unbind();
}

// Makes a complete display for the given sides. The list is filled up to two, because the
// scoreboard has two rows and each needs a side. The rules and the strings are kept by the caller,
// who decides what they hold while the display runs.
HeadUpDisplay::HeadUpDisplay(std::vector<HudPlayerInfo> sidesIn, ReglasBillar& rulesIn, const StringsStore& miscIn,
                             std::int32_t width, std::int32_t height, float scale)
    : sides(std::move(sidesIn)), rules(rulesIn), misc(miscIn) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("HeadUpDisplay::HeadUpDisplay");
    while (sides.size() < 2) sides.push_back(HudPlayerInfo::make("zz", {}, ""));
    screenWidth = width;
    screenHeight = height;
    // NaN, infinity, 0 and negative scales all become 1, so the sizes and positions below can
    // multiply by it freely.
    hudScale = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    setTurn(0, 0);
    scoreboardEnabled = false;
    flagAtlas = TextureAtlas(kFlagAtlas);
    // From here on the order is fixed: the texts take their font pointers when they are made, the
    // sizing writes to the texts, and the placing measures them in their final size.
    createFonts();
    createTexts();
    setFontSizes();
    createMaterials();
    setElementPositions();
}

HeadUpDisplay::~HeadUpDisplay() {
    // The list has to name every material that createMaterials fills; one added there and not here
    // would skip this release.
    for (Material3D* m : {&namesBackground, &racetoBackground, &scoreBackground, &turnMarker, &turnArrow,
                          &turnArrowMini, &plainBlack, &plainGreen, &plainRed, &plainDark, &plainBand, &maskedFlag,
                          &bannerFlag}) {
        m->removeTextureStage(-1);
        m->program.release();
    }
}

// Fills the table of faces and opens them. Each slot keeps the file, the font kind and the size at
// scale 1, and setFontSizes later multiplies that size by the scale. A slot that was skipped or
// did not load holds a null font, which the texts and the sizing must allow for.
void HeadUpDisplay::createFonts() {
    const bool cjk = isCjkLanguage();
    // One side with a name outside ASCII is enough to load the wide faces, even when the interface
    // language does not need them.
    const bool wide = cjk || std::any_of(sides.begin(), sides.end(), [](const HudPlayerInfo& s) { return s.needsWideFont; });
    const std::string medium = cjk ? kCjkMediumFile : kMediumFile;
    const std::string regular = cjk ? kCjkRegularFile : kRegularFile;
    fonts[fontRegular13] = {regular, false, 13};
    fonts[fontMedium22] = {medium, false, 22};
    fonts[fontMedium17] = {medium, false, 17};
    fonts[fontMedium16] = {medium, false, 16};
    fonts[fontWide17] = {kCjkMediumFile, false, 17};
    fonts[fontWide22] = {kCjkMediumFile, false, 22};
    fonts[fontMedium11] = {medium, false, 11};
    fonts[fontScore11] = {kScoreFile, true, 11};
    fonts[fontScore17] = {kScoreFile, true, 17};
    // The large announcement face is swapped for the CJK one too, so that a translated
    // announcement finds its characters.
    fonts[fontBig] = {cjk ? medium : std::string(kBigFile), false, 100};
    fonts[fontMono14] = {kMonoFile, false, 14};
    for (int id = 0; id < kFontCount; ++id) {
        FontSlot& slot = fonts[static_cast<std::size_t>(id)];
        // The wide faces are loaded only when a language or a name needs them.
        if ((id == fontWide17 || id == fontWide22) && !wide) continue;
        slot.font = openFont(slot.file, slot.textureFont);
        slot.displayLists = slot.font != nullptr;
        // Selects the Unicode character map, so that characters are looked up by their Unicode
        // code.
        if (slot.font && (id == fontWide17 || id == fontWide22)) slot.font->CharMap(FT_ENCODING_UNICODE);
    }
}

// Makes every text with its colour and first string. Texts that take their string from the match
// start empty, and the announcement and countdown, which have one already, are hidden at once so
// that they do not show before they are asked for.
void HeadUpDisplay::createTexts() {
    const auto timed = [](std::shared_ptr<FTFont> f, std::uint32_t in, std::uint32_t out, const std::string& text) {
        return std::make_unique<TextoTemporal>(std::move(f), in, out, text);
    };
    // Sets alpha to the same value as the three colours, so 0.9 is a light grey that is also
    // slightly see-through.
    const auto grey = [](TextGL& t, float v) { t.setColour(v, v, v, v); };
    const bool cjk = isCjkLanguage();

    announcement = timed(font(fontBig), 400, 1000, misc.getText(1));
    announcement->setColour(0.8f, 0.0f, 0.0f, 0.9f);
    announcement->hide(true);
    statusLeft = timed(font(fontRegular13), 400, 1000, "");
    grey(*statusLeft, 0.9f);
    statusRight = timed(font(fontRegular13), 400, 1000, "");
    grey(*statusRight, 0.9f);
    statusCentre = timed(font(fontRegular13), 400, 1000, "");
    grey(*statusCentre, 0.9f);
    statusCentre->addEffect(std::make_unique<TextFXBlink>(250, 250, 2));
    countdownTitle = timed(font(fontMedium22), 250, 250, misc.getText(31));
    countdownTitle->hide(true);
    countdownText = timed(font(fontMono14), 250, 250, "");
    countdownText->hide(true);

    // One score name and one banner name per side, in the order of sides, so the same index serves
    // all three lists.
    for (const HudPlayerInfo& side : sides) {
        // A side with a wide name, or any side in a CJK language, takes the wide face. When that
        // face did not load, the medium one stands in, so the ASCII part of the name can still be
        // drawn.
        const bool wideName = side.needsWideFont || cjk;
        auto score = std::make_unique<TextGL>(wideName && font(fontWide17) ? font(fontWide17) : font(fontMedium17), "");
        score->setColour(0.0f, 0.0f, 0.0f, 0.9f);
        scoreNames.push_back(std::move(score));
        bannerNames.push_back(
            std::make_unique<TextGL>(wideName && font(fontWide22) ? font(fontWide22) : font(fontMedium22), ""));
    }
    raceToText = std::make_unique<TextGL>(font(fontScore11), "");
    raceToText->setColour(0.0f, 0.0f, 0.0f, 0.9f);
    // Always two rows, however many sides there are.
    for (std::size_t row = 0; row < 2; ++row) {
        scoreValues[row] = std::make_unique<TextGL>(font(fontScore17), "");
        runValues[row] = std::make_unique<TextGL>(font(fontScore11), "");
        bestRunValues[row] = std::make_unique<TextGL>(font(fontScore11), "");
        for (TextGL* t : {scoreValues[row].get(), runValues[row].get(), bestRunValues[row].get()})
            t->setColour(0.0f, 0.0f, 0.0f, 0.9f);
    }
    feedback = timed(font(fontMedium17), 120, 300, "");
    grey(*feedback, 0.9f);
    shotClockDigits = std::make_unique<TextGL>(font(fontMedium17), "");
    shotClockDigits->setColour(0.98f, 0.98f, 0.98f, 0.7f);
    for (auto& line : optionLines) {
        line = timed(font(fontMedium16), 400, 1000, "");
        grey(*line, 0.9f);
    }
    bannerCentre = std::make_unique<TextGL>(font(fontMedium22), "");
    // This one text serves the members of all sides, so it takes the wide face as soon as it is
    // loaded for any of them.
    bannerMember = std::make_unique<TextGL>(font(fontWide17) ? font(fontWide17) : font(fontMedium17), "");
    bannerBracket = std::make_unique<TextGL>(font(fontMedium17), "");
    message = timed(font(fontMedium22), 400, 1000, "");
    grey(*message, 0.85f);
}

void HeadUpDisplay::createMaterials() {
    texturedMaterial(namesBackground, "..\\data\\gui/hud/namesBackground.png");
    texturedMaterial(racetoBackground, "..\\data\\gui/hud/racetoBackground.png");
    texturedMaterial(scoreBackground, "..\\data\\gui/hud/scoreBackground.png");
    texturedMaterial(turnMarker, "..\\data\\gui/hud/turn.png");
    texturedMaterial(turnArrow, "..\\data\\gui/hud/arrowTurn.png");
    texturedMaterial(turnArrowMini, "..\\data\\gui/hud/arrowTurnMini.png");
    plainMaterial(plainBlack, {0.0, 0.0, 0.0}, 0.9f);
    plainMaterial(plainGreen, {0.0, 0.8, 0.0}, 0.9f);
    plainMaterial(plainRed, {0.8, 0.0, 0.0}, 0.9f);
    plainMaterial(plainDark, {0.05, 0.05, 0.05}, 0.8f);
    plainMaterial(plainBand, {1.0, 1.0, 1.0}, 1.0f);

    // Without a picture name in the atlas the path stays empty, instead of naming the countries
    // folder itself.
    const std::string atlasPicture = flagAtlas.imagePath.empty() ? "" : kCountriesFolder + flagAtlas.imagePath;
    maskedFlag.transparent = true;
    maskedFlag.addTextureFromFile(atlasPicture, stageFor(1, "colormap"));
    // The mask goes on the second unit because the flag picture already holds the first; the
    // program reads both in one pass.
    maskedFlag.addTextureFromFile(kFlagMask, stageFor(2, "mask"));
    buildProgram(maskedFlag, kMaskedFlagShader);
    sendUniforms(maskedFlag);
    bannerFlag.transparent = true;
    bannerFlag.addTextureFromFile(atlasPicture, stageFor(1, "colormap"));
    buildProgram(bannerFlag, kBannerFlagShader);
    sendUniforms(bannerFlag);
}

// Applies the current scale to the faces and then to what depends on their size. The texts must
// exist, since several are written to and measured here.
void HeadUpDisplay::setFontSizes() {
    const float g = hudScale;
    for (FontSlot& slot : fonts) {
        if (!slot.font) continue;
        // A tiny scale still gives FTGL a face of one point, never of none.
        const auto size = std::max(1u, static_cast<unsigned>(static_cast<float>(slot.baseSize) * g));
        slot.font->FaceSize(size, 72);
    }
    statusLeft->state[TextGLHandler::kX] = 10.0f * g;
    statusLeft->state[TextGLHandler::kY] = 5.0f * g;
    // The faces were changed behind the texts' backs, so every text is marked before the measuring
    // below.
    for (TextGL* t : allTexts()) t->markDirty();
    placeStatusRight();
    // The box of the countdown is taken from a full label with minutes and seconds, because the
    // text itself may still be empty.
    const TextDimensions sample = countdownText->getDimensions(countdownLabel(countdownSeconds));
    countdownText->setFixedDimensions(sample[0], sample[1], sample[2]);
}

// Keeps the right end of the text 10 scaled units from the screen's right edge. On a screen 1920
// wide at scale 1, a text 200 wide starts at 1710. Since the start depends on the width, it has to
// run again after each change of the text, the scale or the screen.
void HeadUpDisplay::placeStatusRight() {
    const float g = hudScale;
    statusRight->state[TextGLHandler::kX] = static_cast<float>(screenWidth) - 10.0f * g - statusRight->getDimensions()[0];
    statusRight->state[TextGLHandler::kY] = 5.0f * g;
}

void HeadUpDisplay::placeMessage() {
    const TextDimensions d = message->getDimensions();
    message->state[TextGLHandler::kX] = (static_cast<float>(screenWidth) - d[0]) / 2.0f;
    // The text's top sits 40 below the 0.65 line where the announcement stands: at height 1080 and
    // a text 22 high, y is 702 - 40 - 22 = 640.
    message->state[TextGLHandler::kY] = 0.65f * static_cast<float>(screenHeight) - 40.0f - d[1];
}

// Places the elements that depend on the screen size or on measured text. It measures with the
// faces as they are, so after a scale change setFontSizes has to come first.
void HeadUpDisplay::setElementPositions() {
    try {
        const float w = static_cast<float>(screenWidth);
        const float h = static_cast<float>(screenHeight);
        const float g = hudScale;
        const auto centre = [&](TextGL& t, float y) {
            t.state[TextGLHandler::kX] = (w - t.getDimensions()[0]) / 2.0f;
            t.state[TextGLHandler::kY] = y;
        };
        // The announcement keeps its proportion to a screen 1080 high: at height 720 and scale 1.5
        // the factor is 1.
        announcement->state[TextGLHandler::kScale] = h * g / 1080.0f;
        centre(*announcement, 0.65f * h);
        placeMessage();
        placeStatusRight();
        centre(*feedback, 0.25f * h);
        // The option lines may be empty, so a sample digit gives the line height.
        const float h0 = optionLines[0]->getDimensions("0")[1];
        for (std::size_t i = 0; i < optionLines.size(); ++i) {
            optionLines[i]->state[TextGLHandler::kX] = 10.0f * g;
            optionLines[i]->state[TextGLHandler::kY] = 0.5f * h - (g * h0 + 4.0f * g) * static_cast<float>(i);
        }
    } catch (const std::exception& e) {
        // The message gains the name of this step, and the caller gets a runtime_error whatever
        // standard exception was thrown.
        throw std::runtime_error(std::string("HeadUpDisplay::setElementPositions(): ") + e.what());
    }
}

void HeadUpDisplay::setScale(float g) {
    // An unusable scale is ignored and the present one stays, unlike in the constructor, which
    // falls back to 1.
    if (!std::isfinite(g) || g <= 0.0f) return;
    hudScale = g;
    setFontSizes();
    setElementPositions();
    // A scale of 1.25 reads "HUD scale: 125%"; the fraction of a percent is cut off.
    feedback->setText("HUD scale: " + std::to_string(static_cast<int>(g * 100.0f)) + "%");
    feedback->showFor(500, true);
}

// The font sizes follow the scale and not the screen, so nothing but the positions and the
// announcement's factor is worked out again.
void HeadUpDisplay::setScreenSize(std::int32_t width, std::int32_t height) {
    screenWidth = width;
    screenHeight = height;
    setElementPositions();
}

void HeadUpDisplay::render() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("HeadUpDisplay::render");
    // Mesa's glPopAttrib does not always give back the current colour and the matrix mode
    // after FTGL has drawn: both are put back by hand as well.
    GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLint matrixMode = GL_MODELVIEW;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blending mixes each element with what is already on the screen, so the order of these calls
    // is part of the picture.
    drawScoreboard();
    drawBanner();
    drawCountdownBand();
    drawIfShown(*message);
    drawIfShown(*announcement);
    drawBottomBar();
    drawShotClock();
    drawIfShown(*feedback);
    for (const auto& line : optionLines) drawIfShown(*line);
    glPopAttrib();
    glColor4fv(colour);
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

// Lists the texts for setFontSizes. A text added to the class has to be added here too, or it is
// not marked after a change of face size. The pointers stay owned by the display.
std::vector<TextGL*> HeadUpDisplay::allTexts() const {
    std::vector<TextGL*> all{announcement.get(), statusLeft.get(),      statusRight.get(),   statusCentre.get(),
                             countdownTitle.get(), countdownText.get(), message.get(),       feedback.get(),
                             shotClockDigits.get(), bannerCentre.get(), bannerMember.get(), bannerBracket.get(),
                             raceToText.get()};
    for (const auto& t : optionLines) all.push_back(t.get());
    for (const auto& t : scoreNames) all.push_back(t.get());
    for (const auto& t : bannerNames) all.push_back(t.get());
    for (const auto* row : {&scoreValues, &runValues, &bestRunValues})
        for (const auto& t : *row) all.push_back(t.get());
    return all;
}

// Writes the time as minutes and seconds after the translated caption: 75 gives " 01:15". Minutes
// are not turned into hours, so 3600 gives " 60:00".
std::string HeadUpDisplay::countdownLabel(std::int32_t seconds) const {
    char clock[32];
    std::snprintf(clock, sizeof clock, " %02d:%02d", seconds / 60, seconds % 60);
    return misc.getText(32) + clock;
}

// The operations below follow the match.

void HeadUpDisplay::hideAll() {
    // The banner is only told to fade out and the right status is hidden without the immediate
    // flag, so both may stay visible for a moment after this returns, while the texts hidden with
    // true go at once.
    fadeOutBanner(0);
    disableScoreboard();
    hideAnnouncement(true);
    hideTurnOptions(true);
    hideShotClock(true);
    clearClockValue();
    hideMessage(true);
    hideStatusLeft(true);
    hideStatusRight();
    hideCountdown();
}

// The level comes from a fading float, so a tiny remainder counts as gone instead of testing for
// exactly 0.
bool HeadUpDisplay::isBannerVisible() { return bannerTimer.value() > 0.000001f; }

float HeadUpDisplay::getBannerLevel() { return bannerTimer.value(); }

void HeadUpDisplay::startCountdown(std::int32_t seconds) {
    const bool shown = countdownTitle->isActive();
    // A repeated call with the same length leaves a running countdown alone, so it can be made
    // again and again without setting the clock back. Another length, or a hidden title, starts
    // afresh.
    if (shown && seconds == countdownSeconds) return;
    countdownStart = platform::programClockMs();
    countdownSeconds = seconds;
    countdownText->setText(countdownTextNow());
    if (!shown) {
        countdownText->show();
        countdownTitle->show();
    }
}

void HeadUpDisplay::hideCountdown() {
    countdownText->hide(true);
    countdownTitle->hide(true);
}

// Stores the indices as they come; the caller has to keep them within the sides and their members.
void HeadUpDisplay::setTurn(std::int32_t side, std::int32_t member) {
    currentSide = side;
    currentMember = member;
}

// The centre status goes together with the announcement, so there is no separate call for it.
void HeadUpDisplay::hideAnnouncement(bool immediate) {
    announcement->hide(immediate);
    statusCentre->hide(immediate);
}

void HeadUpDisplay::setMatchResult(std::int32_t show, std::shared_ptr<ResultadoPartido> result) {
    // The result is stored even when show is 0, so a later showBanner can present it. It must be
    // in place before showBannerTexts, which does nothing without one.
    matchResult = std::move(result);
    if (show == 0) return;
    bannerTimer.fadeIn();
    showBannerTexts();
}

void HeadUpDisplay::showBanner(std::int32_t holdMs) {
    // Every negative time becomes -1, so the timer sees a single negative value: both -1 and -500
    // arrive as -1.
    bannerTimer.hold = holdMs < 0 ? -1 : holdMs;
    bannerTimer.fadeIn();
    showBannerTexts();
}

void HeadUpDisplay::showBannerTexts() {
    // Without a result the banner level still rises, but its centre and name texts are left as
    // they were.
    if (!matchResult) return;
    bannerCentre->show();
    for (const auto& t : bannerNames) t->show();
}

// The argument is ignored; the timer's own fade decides how long the banner takes to go.
void HeadUpDisplay::fadeOutBanner(std::int32_t) { bannerTimer.fadeOut(); }

void HeadUpDisplay::setStatusRight(const std::string& text) {
    statusRight->setText(text);
    statusRight->show();
    // Placed after the new string is set, because the start depends on its width.
    placeStatusRight();
}

void HeadUpDisplay::hideStatusRight() { statusRight->hide(false); }

void HeadUpDisplay::showShotSensitivity(float value, std::int32_t ms) {
    // A value of 0.75 reads "Shot sensitivity: 75%". The line is the one setScale uses, so the
    // later of the two notices replaces the earlier.
    feedback->setText("Shot sensitivity: " + std::to_string(static_cast<int>(value * 100.0f)) + "%");
    // The time must not be negative: the cast would turn -1 into 4294967295 milliseconds.
    feedback->showFor(static_cast<std::uint32_t>(ms), true);
}

void HeadUpDisplay::setStatusLeft(const std::string& text) {
    // No placing is needed, since this text starts at a fixed distance from the left edge whatever
    // its width.
    statusLeft->setText(text);
    statusLeft->show();
}

void HeadUpDisplay::hideStatusLeft(bool immediate) { statusLeft->hide(immediate); }

void HeadUpDisplay::showMessage(const std::string& text, std::int32_t ms) {
    message->setText(text);
    // The new string has another width and maybe another height, so it is centred again before it
    // appears.
    placeMessage();
    message->showFor(static_cast<std::uint32_t>(ms), true);
}

void HeadUpDisplay::hideMessage(bool immediate) { message->hide(immediate); }

void HeadUpDisplay::hideTurnOptions(bool immediate) {
    for (const auto& line : optionLines) line->hide(immediate);
}

// Hides the digits and nothing else; hideAll clears the clock's value in a separate step.
void HeadUpDisplay::hideShotClock(bool immediate) { shotClockDigits->hide(immediate); }
