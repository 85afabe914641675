/*
 * Draws one line of text through FTGL with its effects applied. Each draw rebuilds the composed
 * state from the text's own state and its effects, and measure later multiplies by the scale left
 * there, so sizes follow the last drawing. The dirty flag, raised by a new text, effect or scale,
 * tells getDimensions when its cached size no longer holds.
 */
#include "render/TextGL.h"

#include "foundation/TextUtils.h"
#include "render/HiloGrafico.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <new>
#include <stdexcept>

TextGL::TextGL(std::shared_ptr<FTFont> fontIn, const std::string& textIn) : font(std::move(fontIn)) {
    setText(textIn);  // dirty from the start: the wide copy is made here
    if (usable()) font->CharMap(FT_ENCODING_UNICODE);
}

TextGL::~TextGL() = default;

bool TextGL::usable() const { return font && font->Error() == 0; }

void TextGL::setText(const std::string& newText) {
    if (newText != text) dirty = true;
    text = newText;
    if (dirty) wideText = utf8ToWide(text);
}

void TextGL::setColour(float red, float green, float blue, float alpha) {
    state[kRed] = red;
    state[kGreen] = green;
    state[kBlue] = blue;
    state[kAlpha] = alpha;
}

void TextGL::draw() {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("TextGL::draw");
    // Compose the effects over the own state: positions add, colour, alpha and scale multiply.
    const float previousScale = composed.state[kScale];
    // Starts afresh from the own state, otherwise the effects would pile up from one drawing to
    // the next.
    composed.state = state;
    for (const auto& effect : effects) {
        // Updated before its state is read. An own alpha of 0.8 under two effects at 0.5 each
        // draws at 0.2.
        effect->update();
        for (int i = 0; i < 8; ++i) {
            if (i < kRed)
                composed.state[i] += effect->state[i];
            else
                composed.state[i] *= effect->state[i];
        }
    }
    if (composed.state[kScale] != previousScale) dirty = true;
    if (!usable()) return;

    const auto& s = composed.state;
    // Mesa does not give the current colour back through glPopAttrib once FTGL has drawn, so
    // it is put back by hand as well.
    GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(s[kRed], s[kGreen], s[kBlue], s[kAlpha]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(s[kX], s[kY], 0.0f);
    glScalef(s[kScale], s[kScale], 1.0f);
    // The -1 takes the whole string, up to its terminator.
    font->Render(wideText.c_str(), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
    glPopMatrix();
    glPopAttrib();
    glColor4fv(colour);
}

TextDimensions TextGL::measure(const std::wstring& wide) const {
    if (!usable()) return {0.0f, 0.0f, 0.0f};
    // Measured from the wide copy: the same glyphs as the UTF-8 text, and a text that was not
    // valid UTF-8 measures as it is drawn.
    const FTBBox box = font->BBox(wide.c_str());
    // The box is in the font's own size: 20 wide at scale 1.5 gives 30.
    const float scale = composed.state[kScale];
    return {static_cast<float>(box.Upper().X() - box.Lower().X()) * scale,
            static_cast<float>(box.Upper().Y() - box.Lower().Y()) * scale, 0.0f};
}

TextDimensions TextGL::getDimensions() {
    // Fixed dimensions win even over a dirty text.
    if (!dirty || fixedDimensions) return dimensions;
    CUEVORA_REQUIRE_GRAPHICS_THREAD("TextGL::getDimensions");
    try {
        dimensions = measure(wideText);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("TextGL::getDimensions(): ") + e.what());
    }
    // Reached only when measuring succeeded; after an exception the flag stays up and the next
    // call measures again.
    dirty = false;
    return dimensions;
}

TextDimensions TextGL::getDimensions(const std::string& other) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("TextGL::getDimensions");
    try {
        return measure(utf8ToWide(other));
    } catch (const std::bad_alloc&) {
        return {0.0f, 0.0f, 0.0f};
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("TextGL::getDimensions(txt): ") + e.what());
    }
}

void TextGL::setFixedDimensions(float width, float height, float depth) {
    dimensions = {width, height, depth};
    fixedDimensions = true;
}

void TextGL::show() {
    active = true;
    for (const auto& effect : effects) effect->start();
}

void TextGL::hide(bool immediate) {
    active = false;
    for (const auto& effect : effects) effect->stop(immediate);
}

bool TextGL::isActive() const {
    if (active) return true;
    // After hide, an effect that has not finished stopping can still keep the text active, which
    // leaves time for a fade-out.
    for (const auto& effect : effects)
        if (effect->isActive()) return true;
    return false;
}

void TextGL::addEffect(std::unique_ptr<TextGLHandler> effect) {
    effects.push_back(std::move(effect));
    dirty = true;
}
