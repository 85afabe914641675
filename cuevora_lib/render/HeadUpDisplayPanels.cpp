// The panels of the head-up display that move with their content, drawn in window pixels (y up)
// in the order render gives: the compact scoreboard of a points game, the banner with the match
// score and the turn marker, the countdown band, the bottom bar with its three status texts and
// the shot clock with its extension ring. Each panel keeps the GL state it changes to itself.
// Graphics thread only.
#include "render/HeadUpDisplay.h"

#include "match/MatchTimeout.h"
#include "platform/Clock.h"
#include "players/ResultadoPartido.h"
#include "render/DrawingPrimitives.h"
#include "rules/ReglasBillar.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// The GL state a panel changes: enables, blending and the current colour.
class PanelState {
public:
    // The attribute groups cover the enables, blend function, depth function and mask, and current
    // colour. They do not cover the matrix stack, so a panel that translates must push and pop its
    // matrix itself.
    PanelState() { glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT); }
    ~PanelState() { glPopAttrib(); }
    // Each push on the GL attribute stack needs exactly one pop; a copy would pop twice.
    PanelState(const PanelState&) = delete;
    PanelState& operator=(const PanelState&) = delete;
};

// Panels that lie behind others by depth: later quads drawn farther are hidden where nearer
// ones were drawn.
void depthOrdered() {
    glEnable(GL_DEPTH_TEST);
    // With less-or-equal, quads of the same depth still cover each other in drawing order, while
    // one farther back stays hidden even when it is drawn last.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

void place(TextGL& text, float x, float y) {
    text.state[TextGLHandler::kX] = x;
    text.state[TextGLHandler::kY] = y;
}

float width(TextGL& text) { return text.getDimensions()[0]; }
float height(TextGL& text) { return text.getDimensions()[1]; }

std::string decimal(std::int32_t value) { return std::to_string(value); }

// The width comes from the character count and the width of "0", so a column keeps its size while
// digits change. With digits 10 wide, "7" and "12" both get a column of 20.
float longestTextWidth(const std::array<std::unique_ptr<TextGL>, 2>& texts, float digitWidth) {
    const std::size_t longest = std::max(texts[0]->getText().size(), texts[1]->getText().size());
    return digitWidth * static_cast<float>(longest);
}

void tint(Material3D& material, float red, float green, float blue) { material.diffuse = {red, green, blue}; }

}  // namespace

// Lays the rows out against the top edge H as if they hung there, then moves the whole panel down
// by one translation. Column widths are measured first because backgrounds, flags and texts all
// take their x from S and U.
void HeadUpDisplay::drawScoreboard() {
    if (scoreNames.size() < 2 || !scoreNames[0]->isActive() || !scoreboardEnabled) return;
    const float g = hudScale;
    const auto H = static_cast<float>(screenHeight);

    const float target = rules.getPuntosObjetivo();
    // A target of -1 stands for no target: the strip above the rows, its text and its share of the
    // shift are then left out.
    const bool targetCounts = static_cast<std::int32_t>(target) != -1;
    const auto X = static_cast<float>(static_cast<std::int32_t>(0.9f * 25.0f * g));

    const TextDimensions zero17 = scoreValues[0]->getDimensions("0");
    const TextDimensions zero11 = runValues[0]->getDimensions("0");
    const float d17 = zero17[0], h17 = zero17[1], d11 = zero11[0], h11 = zero11[1];
    const float nameW = std::max(width(*scoreNames[0]), width(*scoreNames[1]));
    const float scoreW = longestTextWidth(scoreValues, d17);
    const float runW = longestTextWidth(runValues, d11);
    const float bestW = longestTextWidth(bestRunValues, d11);

    const float F = 38.0f * g;
    // S is the width of the name column, flag included, and U that of the score column. At g = 1
    // with names 100 wide, S is 12 + 100 + 10 + 38 = 160.
    const float S = 12.0f * g + nameW + 10.0f * g + F;
    const float U = 24.0f * g + scoreW + std::max(runW, bestW);
    float shift = 45.0f * g;
    if (matchTimeout && matchTimeout->getConfiguracion().enabled) shift += 14.0f * g;
    // The target strip stands above H, so the shift grows by its height and the panel's top stays
    // put. At g = 1 with the timeout enabled, the top is 59 below the window's edge with the strip
    // (shift 81, strip up to H + 22) and without it (shift 59).
    if (targetCounts) shift += X;

    PanelState keep;
    glPushMatrix();
    glTranslatef(0.0f, -shift, 0.0f);
    glEnable(GL_TEXTURE_2D);
    depthOrdered();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);

    drawHudQuad(S, 25.0f * g, 0.0f, H - 25.0f * g, -0.01f, &namesBackground, 1.0f);
    drawHudQuad(S, 25.0f * g, 0.0f, H - 51.0f * g, -0.01f, &namesBackground, 1.0f);
    // The negative width makes the arrow extend to the left from the edge of the score column. Any
    // side other than 0 or 1 draws no arrow.
    if (currentSide == 0 || currentSide == 1)
        drawHudQuad(-6.0f * g, 23.0f * g, S - g, currentSide == 0 ? H - 24.0f * g : H - 50.0f * g, 0.0f,
                    &turnArrowMini, 1.0f);
    drawHudQuad(U, 25.0f * g, S, H - 25.0f * g, 0.0f, &scoreBackground, 1.0f);
    drawHudQuad(U, 25.0f * g, S, H - 51.0f * g, 0.0f, &scoreBackground, 1.0f);
    if (targetCounts) drawHudQuad(S + U - g, X - g, g, H + 1.0f, 0.0f, &scoreBackground, 1.0f);
    // The black backing reaches g beyond the rows on each side and shows through the g-wide gap
    // between them. It is drawn last but lies farthest back, so the depth test keeps it out of the
    // places already covered.
    drawHudQuad(S + U + 2.0f * g, targetCounts ? 53.0f * g + X : 53.0f * g, -g, H - 52.0f * g, -0.1f, &plainBlack,
                1.0f);

    maskedFlag.opacity = 1.0f;
    maskedFlag.bind();
    for (std::size_t i = 0; i < 2; ++i) {
        const float fi = static_cast<float>(i);
        // The flag starts 8 g below its row's bottom edge, and the last term adds the gap between
        // the rows: at g = 1 the two flags start at H - 33 and H - 59.
        drawAtlasImage(sides[i].countryCode, maskedFlag, F, -4.0f, H - (fi + 1.0f) * 25.0f * g - 8.0f * g - fi * g,
                       0.0f, flagAtlas);
    }
    maskedFlag.unbind();

    const float hn = height(*scoreNames[0]);
    // Names are right-aligned, ending 12 g before the score column. The first name's height
    // centres both.
    place(*scoreNames[0], S - 12.0f * g - width(*scoreNames[0]), H - 25.0f * g + (25.0f * g - hn) / 2.0f);
    place(*scoreNames[1], S - 12.0f * g - width(*scoreNames[1]), H - 50.0f * g + (25.0f * g - hn) / 2.0f);
    drawIfShown(*scoreNames[0]);
    drawIfShown(*scoreNames[1]);

    if (targetCounts) {
        raceToText->setText(misc.getTextWithArgs(463, {decimal(static_cast<std::int32_t>(target))}));
        // Centring by the height of "P" keeps the line at the same level whatever letters the
        // translated text has.
        const float hP = raceToText->getDimensions("P")[1];
        place(*raceToText, 10.0f * g, H + (X - hP) / 2.0f);
        drawIfShown(*raceToText);
    }
    place(*scoreValues[0], S + 8.0f * g, H - 25.0f * g + (25.0f * g - h17) / 2.0f);
    place(*scoreValues[1], S + 8.0f * g, H - 51.0f * g + (25.0f * g - h17) / 2.0f);
    // Each row holds two small lines, the best run at the top and the current run at the bottom.
    // Both are left-aligned in columns that end 4 g before the panel's edge at their widest.
    place(*runValues[0], S + U - std::max(runW, bestW) - 4.0f * g, H - 23.0f * g);
    place(*runValues[1], S + U - std::max(runW, bestW) - 4.0f * g, H - 49.0f * g);
    place(*bestRunValues[0], S + U - bestW - 4.0f * g, H - 2.0f * g - h11);
    place(*bestRunValues[1], S + U - bestW - 4.0f * g, H - 28.0f * g - h11);
    for (const auto* row : {&scoreValues, &runValues, &bestRunValues})
        for (const auto& t : *row) drawIfShown(*t);
    glPopMatrix();
}

void HeadUpDisplay::drawBanner() {
    if (!matchResult) return;
    const float v = bannerTimer.value();
    // Written as a negation so that a value that is not a number also draws nothing. Above 0, the
    // same value is the opacity of the whole banner.
    if (!(v > 0.0f)) return;
    const float g = hudScale;
    const auto W = static_cast<float>(screenWidth);
    const auto H = static_cast<float>(screenHeight);

    // The texts: games of the current set in a match of one set, else sets with the games of
    // the current set in brackets.
    std::string centre, left, right, centreBracket, leftBracket, rightBracket;
    const std::int32_t setsPerMatch = matchResult->getSetsPorPartido();
    const std::int32_t gamesPerSet = matchResult->getJuegosPorSet();
    // One set of 7 games at 4 to 2 gives centre 7 and scores 4 and 2, with empty brackets. Three
    // sets of 7 games, at 1 to 0 sets and 4 to 2 games, give "3 (7)", "1 (4)" and "0 (2)".
    if (setsPerMatch < 2) {
        centre = decimal(gamesPerSet);
        left = decimal(matchResult->getJuegosSetActual(0));
        right = decimal(matchResult->getJuegosSetActual(1));
    } else {
        centre = decimal(setsPerMatch);
        left = decimal(matchResult->getSetsGanados(0));
        right = decimal(matchResult->getSetsGanados(1));
        centreBracket = " (" + decimal(gamesPerSet) + ")";
        leftBracket = " (" + decimal(matchResult->getJuegosSetActual(0)) + ")";
        rightBracket = " (" + decimal(matchResult->getJuegosSetActual(1)) + ")";
    }
    const std::string label = misc.getText(16) + " " + centre;

    const float B = 44.0f * g;
    bannerCentre->setText(label);
    bannerBracket->setText(centreBracket);
    // The width must be kept now: the same text object is given the scores further down, after
    // which it no longer measures the label.
    const float labelW = width(*bannerCentre);
    const float C = 60.0f * g + labelW + width(*bannerBracket);
    const auto scoreWidth = [&](const std::string& score, const std::string& bracket) {
        return bannerCentre->getDimensions(score)[0] + bannerBracket->getDimensions(bracket)[0];
    };
    const float leftW = scoreWidth(left, leftBracket);
    const float rightW = scoreWidth(right, rightBracket);
    // Both score boxes take the wider score's width, so the centre box stays in the middle of the
    // window. At g = 1, scores 12 and 30 wide give 24 + 30 = 54; narrow ones get the minimum of
    // 44.
    const float K = std::max(44.0f * g, 24.0f * g + std::max(leftW, rightW));
    const float x0 = (W - C) / 2.0f;

    PanelState keep;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    // The full-width strip goes first and the boxes after it, each placed outward from x0, the
    // centre box's left edge.
    drawHudQuad(W, B, 0.0f, H - B, -0.01f, &namesBackground, v);
    drawHudQuad(C, B, x0, H - B, 0.0f, &racetoBackground, v);
    drawHudQuad(K, B, x0 - K, H - B, 0.0f, &scoreBackground, v);
    drawHudQuad(K, B, x0 + C, H - B, 0.0f, &scoreBackground, v);
    if (currentSide == 0 || currentSide == 1) {
        // The marker sits on the outer edge of the box of the side in turn. The arrow continues
        // outward from it, with a negative width on the left so that it is mirrored.
        const float marker = currentSide == 1 ? x0 + C + K : x0 - K - 3.0f * g;
        drawHudQuad(3.0f * g, B, marker, H - B, 0.0f, &turnMarker, v);
        const float outer = currentSide == 1 ? marker + 3.0f * g : marker;
        const float arrow = currentSide == 1 ? 13.0f * g : -13.0f * g;
        drawHudQuad(arrow, B - 8.0f * g, outer, H - B + 4.0f * g, 0.0f, &turnArrow, 0.85f * v);
    }

    bannerFlag.opacity = 0.92f * v;
    bannerFlag.bind();
    drawAtlasImage(sides[0].countryCode, bannerFlag, 32.0f * g, x0 - K - 3.0f * g - 18.0f * g - 32.0f * g,
                   H - 38.0f * g, 0.0f, flagAtlas);
    drawAtlasImage(sides[1].countryCode, bannerFlag, 32.0f * g, x0 + C + K + 3.0f * g + 18.0f * g, H - 38.0f * g,
                   0.0f, flagAtlas);
    bannerFlag.unbind();

    for (const auto& t : bannerNames) t->setColour(0.9f, 0.9f, 0.9f, v);
    // The label and bracket colours have to be set again each time, because the scores at the end
    // leave both texts dark.
    bannerCentre->setColour(0.9f, 0.9f, 0.9f, v);
    bannerMember->setColour(0.9f, 0.9f, 0.9f, v);
    bannerBracket->setColour(0.9f, 0.9f, 0.9f, v);

    // Gives the y that centres a text of height h in the bar: with B = 44 and h = 20 it is H - 32,
    // leaving 12 above and below.
    const auto rowY = [&](float h) { return H - (B - (B - h) / 2.0f); };
    for (std::size_t i = 0; i < 2 && i < bannerNames.size(); ++i) bannerNames[i]->setText(sides[i].displayName);
    TextGL& name0 = *bannerNames[0];
    TextGL& name1 = *bannerNames[1];
    // The left name ends, and the right name begins, 62 g beyond the marker's outer edge. The flag
    // takes 18 g to 50 g of that, which leaves a gap of 12 g.
    place(name0, (x0 - K - 3.0f * g) + 6.0f * g - width(name0) - 36.0f * g - 32.0f * g, rowY(height(name0)));
    place(name1, (x0 + C + K + 3.0f * g) - 6.0f * g + 32.0f * g + 36.0f * g, rowY(height(name1)));
    drawIfShown(name0);
    drawIfShown(name1);

    if (currentSide >= 0 && static_cast<std::size_t>(currentSide) < sides.size()) {
        const std::vector<std::string>& members = sides[static_cast<std::size_t>(currentSide)].memberNames;
        // A member's name appears only for a side with more than one member and an index within
        // its list. Its margin of 20 pixels does not follow the HUD scale.
        if (members.size() > 1 && currentMember >= 0 && static_cast<std::size_t>(currentMember) < members.size()) {
            bannerMember->setText(members[static_cast<std::size_t>(currentMember)]);
            const float w = width(*bannerMember);
            place(*bannerMember, currentSide == 0 ? 20.0f : W - 20.0f - w, rowY(height(*bannerMember)));
            drawIfShown(*bannerMember);
        }
    }

    // Label and bracket share the taller one's height so that they are placed on the same line.
    const float hc = std::max(height(*bannerCentre), height(*bannerBracket));
    place(*bannerCentre, x0 + 30.0f * g, rowY(hc));
    place(*bannerBracket, x0 + 30.0f * g + labelW, rowY(hc));
    drawIfShown(*bannerCentre);
    drawIfShown(*bannerBracket);

    // The scores, dark on their boxes, each with its bracket right after it.
    bannerCentre->setColour(0.1f, 0.1f, 0.1f, v);
    bannerBracket->setColour(0.1f, 0.1f, 0.1f, v);
    // One height serves both scores, so they sit level even if their digits measure differently.
    const float hs = bannerCentre->getDimensions(right)[1];
    const auto drawScore = [&](const std::string& score, const std::string& bracket, float boxX, float total) {
        bannerCentre->setText(score);
        bannerBracket->setText(bracket);
        // Centres score and bracket together in the box: a total of 30 in a box of 54 starts 12
        // from its edge.
        const float x = boxX + (K - total) / 2.0f;
        place(*bannerCentre, x, rowY(hs));
        place(*bannerBracket, x + width(*bannerCentre), rowY(hs));
        drawIfShown(*bannerCentre);
        if (!bracket.empty()) drawIfShown(*bannerBracket);
    };
    drawScore(left, leftBracket, x0 - K, leftW);
    drawScore(right, rightBracket, x0 + C, rightW);
}

void HeadUpDisplay::drawCountdownBand() {
    if (!countdownTitle->isActive()) return;
    const float g = hudScale;
    const auto W = static_cast<float>(screenWidth);
    const auto H = static_cast<float>(screenHeight);
    const float a = countdownTitle->getAlpha() * 0.95f;

    // The minutes and seconds are formatted at most four times a second.
    const auto now = static_cast<std::uint32_t>(platform::programClockMs());
    // The first call formats at once because no time is stored. The unsigned difference stays
    // right when the 32-bit clock wraps: from 4294967200 to 100 it gives 196.
    if (!countdownRebuiltAt || now - *countdownRebuiltAt >= 250u) {
        countdownRebuiltAt = now;
        countdownText->setText(countdownTextNow());
    }

    {
        PanelState keep;
        glPushMatrix();
        glTranslatef(0.0f, 0.65f * H, 0.0f);
        depthOrdered();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        // The red band lies behind the grey one and shows 3 g above and below it.
        tint(plainBand, 0.2f, 0.2f, 0.2f);
        drawHudQuad(W, 78.0f * g, 0.0f, 0.0f, 0.0f, &plainBand, a);
        tint(plainBand, 0.75f, 0.0f, 0.0f);
        drawHudQuad(W, 84.0f * g, 0.0f, -3.0f * g, -0.001f, &plainBand, a);
        glPopMatrix();
    }
    const TextDimensions title = countdownTitle->getDimensions();
    // The translation has been popped by now, so the texts add the 0.65 H themselves. The title's
    // top lies 69 g above the grey band's bottom, and its height also sets the step down to the
    // time.
    const float titleY = 0.65f * H + 69.0f * g - title[1];
    place(*countdownTitle, (W - title[0]) / 2.0f, titleY);
    place(*countdownText, (W - width(*countdownText)) / 2.0f, titleY - title[1] - 5.0f * g);
    drawIfShown(*countdownTitle);
    drawIfShown(*countdownText);
}

void HeadUpDisplay::drawBottomBar() {
    const float g = hudScale;
    const auto W = static_cast<float>(screenWidth);
    {
        PanelState keep;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Two translucent layers fill the same rectangle; their order decides the blended colour.
        drawHudQuad(W, 20.0f * g, 0.0f, 0.0f, -0.001f, &namesBackground, 0.7f);
        drawHudQuad(W, 20.0f * g, 0.0f, 0.0f, -0.001f, &racetoBackground, 0.4f);
    }
    drawIfShown(*statusRight);
    if (!statusLeft->getText().empty()) drawIfShown(*statusLeft);

    if (statusCentre->getText().empty() || !statusCentre->getFont() || !statusCentre->isActive()) return;
    // The red rules label, followed by the rules' text when the line fits between the side texts.
    const std::string own = statusCentre->getText();
    const std::string label = misc.getText(1);
    const std::string rest = "  " + own;
    const float labelW = statusCentre->getDimensions(label)[0];
    const float lineW = statusCentre->getDimensions(label + rest)[0];
    const float room = W / 2.0f - 20.0f * g;
    // The line is centred, so half of it plus the wider side text must stay under the room in half
    // the window. At W = 1000 and g = 1 the room is 480: a line of 600 fits beside a text of 170
    // but not one of 190.
    const bool fits = room > lineW / 2.0f + width(*statusRight) && room > lineW / 2.0f + width(*statusLeft);
    const float x = (W - (fits ? lineW : labelW)) / 2.0f;

    statusCentre->setText(label);
    statusCentre->setColour(1.0f, 0.0f, 0.0f, 1.0f);
    place(*statusCentre, x, 5.0f * g);
    statusCentre->draw();
    if (fits) {
        statusCentre->setText(rest);
        statusCentre->setColour(0.9f, 0.9f, 0.9f, 1.0f);
        place(*statusCentre, x + labelW, 5.0f * g);
        statusCentre->draw();
    }
    // The text object was lent to the label and the rest. Without its own text back, the next
    // frame would read the wrong string as the status.
    statusCentre->setText(own);
    statusCentre->setColour(0.9f, 0.9f, 0.9f, 0.9f);
}

namespace {

// The ring's growth: 0 as an extension begins, 1 and above once its first second is over.
float ringGrowth(float extensionSeconds, float extensionLeft) {
    // The exponent makes the growth start near 0 (e^-3.5 is about 0.0302, less 0.03) and rise ever
    // faster; with E at 0.25 it passes 1 after about 0.45 seconds. For long elapsed times it can
    // overflow to infinity, which the callers' clamps turn into their upper limit.
    const float D = std::exp((extensionSeconds - extensionLeft - 0.7f) * 5.0f);
    // The divisor is 0 for an extension of no length; drawShotClock asks for the ring only when
    // secondsExt is above 0.
    const float E = std::min(0.25f, extensionSeconds * 0.5f);
    return (D - 0.03f) / E;
}

}  // namespace

float HeadUpDisplay::extensionRingRadius(float inner, float outer, float extensionSeconds, float extensionLeft) {
    const float t = ringGrowth(extensionSeconds, extensionLeft);
    // Needs inner no greater than outer, as std::clamp requires; the growth itself has no upper
    // bound.
    return std::clamp(inner + (outer - inner) * t, inner, outer);
}

float HeadUpDisplay::extensionRingBrightness(float extensionSeconds, float extensionLeft) {
    // Reaches 0.85 when the growth reaches 1, the same moment at which the radius reaches its
    // outer limit.
    return std::clamp(ringGrowth(extensionSeconds, extensionLeft) * 0.25f + 0.6f, 0.6f, 0.85f);
}

// Builds the clock from stacked discs, each covering the middle of those before it so that only
// rims stay visible. The digits follow once the GL state and matrix are restored.
void HeadUpDisplay::drawShotClock() {
    if (!shotClockDigits->isActive() || !matchTimeout) return;
    const MatchTimeoutCfg& cfg = matchTimeout->getConfiguracion();
    if (!cfg.enabled) return;
    const float g = hudScale;
    const float R = 25.0f * g, m = 10.0f * g, r = 2.75f * g;
    const float cx = static_cast<float>(screenWidth) - R - m;
    const float cy = shotClockLimit - R - m;

    const MatchTimeout::Lectura reading = matchTimeout->getTiempoRestante();
    const float remaining = reading.tiempoRestante;
    const auto c = static_cast<std::int32_t>(std::ceil(remaining));
    // Within each of the last five seconds the digits fade out.
    const float f = c <= 5 ? remaining - std::floor(remaining) : 1.0f;
    shotClockDigits->setText(decimal(c));
    shotClockDigits->setColour(0.98f, 0.98f, 0.98f, 0.7f * f * f);
    shotClockDigits->show();

    {
        PanelState keep;
        glPushMatrix();
        glTranslatef(cx, cy, 0.0f);
        glEnable(GL_BLEND);
        // A zero destination factor makes each disc replace what lies under it instead of mixing
        // with it, so opacity only darkens the disc's own colour.
        glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
        glEnable(GL_ALPHA_TEST);
        float z = -0.008f;
        const auto disc = [&](Material3D& material, float opacity, float radius, float fraction) {
            material.opacity = opacity;
            material.bind();
            drawDisc({0.0f, 0.0f, z}, 360, radius, fraction);
            material.unbind();
            // Each disc lies a step nearer than the last, and the squares drawn after them use the
            // final z.
            z += 0.001f;
        };
        const auto green = [&](float k) { tint(plainGreen, k * 0.2627f, k * 0.8156f, k * 0.3088f); };

        green(0.15f);
        disc(plainGreen, 0.85f, 0.975f * R, 1.0f);
        // The bright part over the dim disc is the share of time left: 12 of 30 seconds fill 0.4.
        // It is left out during an extension and when the configured time would divide by zero.
        if (!reading.enExtension && cfg.seconds > 0) {
            green(0.65f);
            disc(plainGreen, 0.85f, R, remaining / static_cast<float>(cfg.seconds));
        }

        const std::int32_t extensionsLeft = cfg.extensions - matchTimeout->extensionesUsadas();
        const float extensionLeft = matchTimeout->tiempoExtensionRestante();
        // The second test keeps the ring while an extension is still running and no further ones
        // are left.
        const bool ring = (extensionsLeft > 0 || extensionLeft > 0.0f) && cfg.secondsExt > 0;
        if (ring) {
            const auto extSeconds = static_cast<float>(cfg.secondsExt);
            const float G = extensionRingBrightness(extSeconds, extensionLeft);
            const float J = R - 1.3f * r;
            const auto grown = [&](float outer) { return extensionRingRadius(J, outer, extSeconds, extensionLeft); };
            tint(plainRed, 0.12f, 0.028815f, 0.028815f);
            // The dark red disc is the track and the brighter one the share of the extension left.
            // Both start at J, leaving the green rim outside, and grow over it.
            disc(plainRed, 0.85f, grown(0.975f * R), 1.0f);
            tint(plainRed, 0.8f * G, 0.1921f * G, 0.1921f * G);
            disc(plainRed, 0.85f, grown(R), extensionLeft / extSeconds);
        }
        tint(plainDark, 0.0f, 0.0f, 0.0f);
        // Covers the middle, leaving a rim r wide, or 2 r wide when the red ring needs room inside
        // the green one.
        disc(plainDark, 0.8f, ring ? R - 2.0f * r : R - r, 1.0f);

        if (extensionsLeft > 0) {
            const auto n = static_cast<float>(extensionsLeft);
            const float side = 3.0f * g;
            tint(plainGreen, 0.0f, 0.5f, 0.0f);
            for (std::int32_t k = 0; k < extensionsLeft; ++k)
                drawHudQuad(side, side, static_cast<float>(k) * (side + 1.0f) - (n * side + n - 1.0f) / 2.0f,
                            -12.0f * g, z, &plainGreen, 0.85f);
        }
        glPopMatrix();
    }
    // Measuring zeros of the same length keeps the number from shifting as its digits change.
    const TextDimensions d = shotClockDigits->getDimensions(std::string(shotClockDigits->getText().size(), '0'));
    place(*shotClockDigits, cx - d[0] / 2.0f, cy - d[1] / 2.0f);
    drawIfShown(*shotClockDigits);
}
