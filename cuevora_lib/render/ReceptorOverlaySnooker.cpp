#include "render/ReceptorOverlaySnooker.h"

#include "platform/Paths.h"
#include "render/HiloGrafico.h"
#include "render/TextGL.h"
#include "rules/GeneralSnookerRules.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <string>

ReceptorOverlaySnooker::~ReceptorOverlaySnooker() = default;

TextGL* ReceptorOverlaySnooker::textAt(std::int32_t points) {
    if (points <= 0 || points >= 4096) return nullptr;
    if (!text || textSize != points) {
        const std::string path = platform::resolvePath(kFontFile).string();
        auto font = std::make_shared<FTBufferFont>(path.c_str());
        // A font that did not load is never handed to FTGL again (its calls crash on it).
        const bool usable = font->Error() == 0 && font->FaceSize(static_cast<unsigned>(points), 72);
        if (usable) font->UseDisplayList(true);
        text = std::make_unique<TextGL>(usable ? font : nullptr, "");
        textSize = points;
    }
    return text->getFont() ? text.get() : nullptr;
}

void ReceptorOverlaySnooker::dibujar(const OverlaySnooker& overlay, std::int32_t points) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("ReceptorOverlaySnooker::dibujar");
    TextGL* t = textAt(points);
    const auto drawText = [t](const std::string& s, float x, float y, const OverlaySnooker::Color& c, bool centred) {
        t->setText(s);
        t->setColour(c[0], c[1], c[2], c[3]);
        if (centred) {
            const TextDimensions d = t->getDimensions();
            x -= d[0] / 2.0f;
            y -= d[1] / 2.0f;
        }
        t->state[TextGL::kX] = x;
        t->state[TextGL::kY] = y;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, OverlaySnooker::PROFUNDIDAD_TEXTO);
        t->draw();
        glPopMatrix();
    };
    constexpr OverlaySnooker::Color kCount{0.9f, 0.9f, 0.9f, 0.9f};
    for (const OverlaySnooker::Icono& i : overlay.iconos) {
        icon.draw(i.x, i.y, OverlaySnooker::PROFUNDIDAD_ICONO, i.color, i.mitad);
        if (t && !i.cuenta.empty()) drawText(i.cuenta, i.x, i.y, kCount, true);
    }
    if (t)
        for (const OverlaySnooker::Texto& line : overlay.textos) drawText(line.texto, line.x, line.y, line.color, false);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void ReceptorOverlaySnooker::instalarEn(GeneralSnookerRules& rules) {
    rules.setSumideroOverlay(
        [this, &rules](const OverlaySnooker& overlay) { dibujar(overlay, rules.tamanoFuenteHUD()); });
}
