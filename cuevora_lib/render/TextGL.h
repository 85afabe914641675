// A line of text drawn straight into OpenGL through an FTGL font, with a position, a colour, a
// scale and a list of effects that modulate them over time (fades, blinks). A text and each of
// its effects carry the same eight-value state: x, y, z, red, green, blue, alpha, scale. When
// the text is drawn, each effect in list order adds its x, y and z to the text's and multiplies
// its colour, alpha and scale into the text's. Measuring the text is cached until the text or
// the scale it was last drawn with changes. Texts are UTF-8; they are drawn from a wide copy.
// FTGL and GL stay out of this header. Graphics thread only; no locks.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

class FTFont;

/// The base of texts and their effects: the eight-value state and the effect operations.
class TextGLHandler {
public:
    /// Indexes into `state`.
    enum Index : int { kX = 0, kY = 1, kZ = 2, kRed = 3, kGreen = 4, kBlue = 5, kAlpha = 6, kScale = 7 };

    virtual ~TextGLHandler() = default;

    /// The own alpha.
    virtual float getAlpha() const { return state[kAlpha]; }
    /// Advances an effect to now; nothing for the base.
    virtual void update() {}
    /// Starts an effect (the text was shown); nothing for the base.
    virtual void start() {}
    /// Stops an effect (the text is hidden; at once when `immediate`); nothing for the base.
    virtual void stop(bool immediate) {}
    /// Whether this keeps its text alive; true for the base.
    virtual bool isActive() const { return true; }

    /// Position (window pixels, origin lower left; z is not drawn), colour 0..1 and scale.
    std::array<float, 8> state{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

/// Width, height and depth of a text, pixels.
using TextDimensions = std::array<float, 3>;

class TextGL : public TextGLHandler {
public:
    /// A text in `font` (null, or a font whose file failed to load: such a text draws nothing
    /// and measures (0, 0, 0)); the font's Unicode character map is selected. Marked for
    /// measuring.
    TextGL(std::shared_ptr<FTFont> font, const std::string& text);
    ~TextGL() override;
    TextGL(const TextGL&) = delete;
    TextGL& operator=(const TextGL&) = delete;

    /// Stores `text`; a different text is measured again at the next getDimensions.
    void setText(const std::string& text);
    /// Writes the own colour, 0..1.
    void setColour(float red, float green, float blue, float alpha);
    /// Composes the effects into the drawing state and draws the text with it. Callers draw
    /// only a text that has a font and is active. Graphics thread only.
    void draw();
    /// The dimensions of the current text at the scale of the last drawing (1 before any),
    /// measured only when the text or that scale changed, or as fixed by setFixedDimensions.
    /// Throws std::runtime_error "TextGL::getDimensions(): " + the font's error text.
    TextDimensions getDimensions();
    /// The dimensions of `other` in this font at the same scale, not cached: (0, 0, 0) when
    /// memory runs out; other errors as "TextGL::getDimensions(txt): " + their text.
    TextDimensions getDimensions(const std::string& other);
    /// Fixes what getDimensions() answers from now on, whatever the text or scale.
    void setFixedDimensions(float width, float height, float depth);

    /// Makes the text active and starts every effect in list order.
    virtual void show();
    /// Makes the text inactive and stops every effect (at once when `immediate`).
    virtual void hide(bool immediate);
    void start() override { show(); }
    void stop(bool immediate) override { hide(immediate); }
    /// Active itself, or kept active by any effect.
    bool isActive() const override;

    /// Appends an effect the text owns from now on; marks the text for measuring.
    void addEffect(std::unique_ptr<TextGLHandler> effect);

    const std::string& getText() const { return text; }
    const std::wstring& getWideText() const { return wideText; }
    const std::shared_ptr<FTFont>& getFont() const { return font; }
    /// The state of the last drawing.
    const TextGLHandler& getComposed() const { return composed; }
    const std::vector<std::unique_ptr<TextGLHandler>>& getEffects() const { return effects; }
    /// Marks the text for measuring at the next getDimensions (a font's size changed).
    void markDirty() { dirty = true; }

protected:
    bool active = true;

private:
    // A font that opened: FTGL's calls on a font whose file failed to load crash.
    bool usable() const;
    TextDimensions measure(const std::wstring& wide) const;

    std::string text;
    std::wstring wideText;
    std::shared_ptr<FTFont> font;
    TextDimensions dimensions{0.0f, 0.0f, 0.0f};
    std::vector<std::unique_ptr<TextGLHandler>> effects;
    TextGLHandler composed;
    bool dirty = true;
    bool fixedDimensions = false;
};
