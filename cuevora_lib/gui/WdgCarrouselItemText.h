// A carrousel item that is a text, drawn with an FTGL font centred on the origin in dark grey.
// Texts of a CJK interface language, or with any byte of 0x80 or more, use Noto Sans CJK; the
// others Noto Sans Display; both at face size 18, created on first use and shared for the run.
#pragma once

#include <memory>
#include <string>

#include "gui/WdgCarrouselItem.h"
#include "render/TextGL.h"

class WdgCarrouselItemText : public WdgCarrouselItem {
public:
    /// The text (UTF-8) in colour (0.2, 0.2, 0.2, 0.8), measured.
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

    /// Face size of the item fonts, points at 72 dpi.
    static constexpr unsigned kFaceSize = 18;
    /// The two fonts' files.
    static constexpr const char* kCjkFont = "../datafiles/fonts/NotoSansCJK/NotoSansCJK-Regular.otf";
    static constexpr const char* kLatinFont = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Regular.ttf";
    /// The shared font for `text` (null when its file does not load).
    static std::shared_ptr<FTFont> fontFor(const std::string& text);
};
