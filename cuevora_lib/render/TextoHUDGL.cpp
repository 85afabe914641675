#include "render/TextoHUDGL.h"

#include "platform/Paths.h"
#include "render/HiloGrafico.h"
#include "render/TextoTemporal.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <cmath>
#include <exception>

namespace {

// The face size for `points`: 0 (no font) for sizes FTGL cannot be given, NaN and infinities
// included.
unsigned tamanoCara(float points) {
    if (!std::isfinite(points)) return 0;
    const double truncated = std::trunc(static_cast<double>(points));
    return truncated >= 1.0 && truncated < 4096.0 ? static_cast<unsigned>(truncated) : 0u;
}

// A texture font of the game path `file` at `size` points; null when the file does not load
// (FTGL's calls on such a font crash, so it is never handed out).
std::shared_ptr<FTFont> abrirFuente(const std::string& file, unsigned size) {
    if (size == 0 || file.empty()) return nullptr;
    const std::string path = platform::resolvePath(file).string();
    auto font = std::make_shared<FTTextureFont>(path.c_str());
    if (font->Error() != 0 || !font->FaceSize(size, 72)) return nullptr;
    font->UseDisplayList(true);
    return font;
}

}  // namespace

TextoHUDGL::TextoHUDGL(const Formato& f) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("TextoHUDGL::TextoHUDGL");
    const unsigned size = tamanoCara(f.puntos);
    std::shared_ptr<FTFont> font = abrirFuente(f.fuente, size);
    puntos_ = font ? size : 0u;
    texto_ = std::make_unique<TextoTemporal>(std::move(font), f.fadeIn, f.fadeOut, "");
    texto_->setColour(f.color[0], f.color[1], f.color[2], f.color[3]);
    colocar(f.x, f.y);
}

TextoHUDGL::~TextoHUDGL() = default;

void TextoHUDGL::setTexto(const std::string& texto) { texto_->setText(texto); }

float TextoHUDGL::ancho(const std::string& texto) {
    if (!texto_->getFont()) return 0.0f;
    try {
        return texto_->getDimensions(texto)[0];
    } catch (const std::exception&) {
        return 0.0f;
    }
}

void TextoHUDGL::colocar(float x, float y) {
    texto_->state[TextGL::kX] = x;
    texto_->state[TextGL::kY] = y;
}

void TextoHUDGL::mostrar() { texto_->showFor(TextoTemporal::kForever, true); }

bool TextoHUDGL::visible() const { return texto_->isActive(); }

void TextoHUDGL::dibujar(float z) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("TextoHUDGL::dibujar");
    if (!texto_->getFont() || !texto_->isActive()) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, z);
    texto_->draw();
    glPopMatrix();
}

void installTextoHUD() {
    setFabricaTextoHUD(
        [](const TextoHUD::Formato& f) -> std::unique_ptr<TextoHUD> { return std::make_unique<TextoHUDGL>(f); });
}

void uninstallTextoHUD() { setFabricaTextoHUD({}); }
