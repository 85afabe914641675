#include "gui/WdgCarrouselItemText.h"

#include <FTGL/ftgl.h>

#include <algorithm>

#include "foundation/UiLanguage.h"
#include "platform/Paths.h"

namespace {

// An FTGL buffer font of the game path `file` at the items' face size with display lists on;
// null when the file does not load (FTGL crashes on such a font).
std::shared_ptr<FTFont> openItemFont(const char* file) {
    const std::string path = platform::resolvePath(file).string();
    auto font = std::make_shared<FTBufferFont>(path.c_str());
    if (font->Error() != 0) return nullptr;
    font->FaceSize(WdgCarrouselItemText::kFaceSize, 72);
    font->UseDisplayList(true);
    return font;
}

}  // namespace

std::shared_ptr<FTFont> WdgCarrouselItemText::fontFor(const std::string& text) {
    const bool wide = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (wide || isCjkLanguage()) {
        static const std::shared_ptr<FTFont> cjk = openItemFont(kCjkFont);
        return cjk;
    }
    static const std::shared_ptr<FTFont> latin = openItemFont(kLatinFont);
    return latin;
}

WdgCarrouselItemText::WdgCarrouselItemText(const std::string& t) : label(fontFor(t), t) {
    label.setColour(kColour, kColour, kColour, 1.0f);
    setText(t);
}

void WdgCarrouselItemText::draw() {
    if (label.getFont() && label.isActive()) label.draw();
}

void WdgCarrouselItemText::setText(const std::string& t) {
    label.setText(t);
    const TextDimensions d = label.getDimensions();
    size = {d[0] + 40, std::max(d[1], 26.0f), d[2]};
    label.state[TextGL::kX] = -d[0] / 2;
    label.state[TextGL::kY] = -d[1] / 2;
}

std::string WdgCarrouselItemText::getText() const { return label.getText(); }

void WdgCarrouselItemText::setAlpha(float alpha) { label.state[TextGL::kAlpha] = alpha; }

void WdgCarrouselItemText::setColour(float red, float green, float blue, float alpha) {
    label.setColour(red, green, blue, alpha);
}
