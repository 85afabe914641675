// A carrousel item that is a text, drawn with an FTGL font centred on the origin in the skin's
// light grey, readable on the menus' dark ground.
// Texts of a CJK interface language, or with any byte of 0x80 or more, use Noto Sans CJK; the
// others Noto Sans Display; both at face size 18, created on first use and shared for the run.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "gui/WdgCarrouselItem.h"
#include "render/TextGL.h"

class WdgCarrouselItemText : public WdgCarrouselItem {
public:
    /// The text (UTF-8) in the grey kColour, opaque, measured.
    explicit WdgCarrouselItemText(const std::string& text);

    /// Draws the text when its font loaded and it is shown.
    void draw() override;
    /// Sets and measures the text: the item is 40 pixels wider than the text and at least 26
    /// high; the text is offset so that it is centred on the origin.
    void setText(const std::string& text) override;
    std::string getText() const override;
    /// The alpha of the text colour.
    void setAlpha(float alpha) override;
    /// The text colour (0…1).
    void setColour(float red, float green, float blue, float alpha);

    TextGL label;

    /// Red, green and blue of the text's grey (0…1).
    static constexpr float kColour = 0.85f;
    /// Red, green and blue of an item that stands for "off" (0…1): a light red, which keeps a
    /// contrast of over 4.5:1 with the menus' dark ground where a pure dark red reads at 3:1.
    static constexpr std::array<float, 3> kOffColour{1.0f, 0.6f, 0.6f};
    /// Face size of the item fonts, points at 72 dpi.
    static constexpr unsigned kFaceSize = 18;
    /// The two fonts' files.
    static constexpr const char* kCjkFont = "../datafiles/fonts/NotoSansCJK/NotoSansCJK-Regular.otf";
    static constexpr const char* kLatinFont = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Regular.ttf";
    /// The shared font for `text` (null when its file does not load).
    static std::shared_ptr<FTFont> fontFor(const std::string& text);
};
