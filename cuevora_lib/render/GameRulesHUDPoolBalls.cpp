/*
 * Draws the ball icons of the head-up strips as tinted squares, with a centred number on top for
 * the numbered kind. The rule sets ask the installed factory for icons and get an object that owns
 * its ball pictures. The number text is held once for the process: a numbered strip creates or
 * replaces it when it needs another font size, and drawing changes its colour, string and place
 * for each ball. Construction and drawing belong on the graphics thread, and the shared text has
 * to be released before its GL context goes.
 */
#include "render/GameRulesHUDPoolBalls.h"

#include "platform/Paths.h"
#include "render/HiloGrafico.h"
#include "render/TextGL.h"
#include "rules/ReglasBillar.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <cmath>
#include <string>

namespace {

// The ball-number text every strip shares, and the face size of its font.
struct TextoNumeros {
    // The text may exist without a font, in which case size is 0.
    std::unique_ptr<TextGL> text;
    unsigned size = 0;
};

TextoNumeros& textoNumeros() {
    static TextoNumeros shared;
    return shared;
}

// A buffer font of `file` at `size` points (72 dpi) with display lists; null when the file does
// not load (FTGL's calls on such a font crash).
std::shared_ptr<FTFont> openNumberFont(const char* file, unsigned size) {
    const std::string path = platform::resolvePath(file).string();
    auto font = std::make_shared<FTBufferFont>(path.c_str());
    if (font->Error() != 0 || !font->FaceSize(size, 72)) return nullptr;
    font->UseDisplayList(true);
    return font;
}

}  // namespace

MaterialBolaHUD::MaterialBolaHUD(const char* picture) : material(std::make_shared<Material3D>(true)) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("MaterialBolaHUD::MaterialBolaHUD");
    material->addTextureFromFile(picture,
                                 std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f));
    // Without its picture the program would sample nothing (black): the fixed pipeline draws
    // the icon in its colour instead.
    if (material->getTextureStages().empty()) return;
    try {
        material->program.buildShared(ShaderInfo(kShader));
    } catch (const std::exception&) {
        material->program.release();
    }
}

MaterialBolaHUD::~MaterialBolaHUD() {
    material->removeTextureStage(-1);
    material->program.release();
}

void MaterialBolaHUD::draw(float x, float y, float z, const IconosHUD::Color& colour, float half) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("MaterialBolaHUD::draw");
    const bool program = textured();
    // Set before bind, which sends the material's opacity to the program.
    material->opacity = colour[3];
    if (program) {
        material->bind();
        const GLint at = glGetUniformLocation(static_cast<GLuint>(material->program.getId()), "color");
        if (at != -1) glUniform3f(at, colour[0], colour[1], colour[2]);
    } else {
        // GL_ENABLE_BIT covers the texture and blend switches but not the current colour, which is
        // why the colour is put back to white by hand after the pop.
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glColor4f(colour[0], colour[1], colour[2], colour[3]);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x - half, y + half, z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x + half, y + half, z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x + half, y - half, z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x - half, y - half, z);
    glEnd();
    if (program) {
        material->unbind();
    } else {
        glPopAttrib();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

GameRulesHUDPoolBalls::GameRulesHUDPoolBalls(float scaleIn) : scale(scaleIn) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("GameRulesHUDPoolBalls::GameRulesHUDPoolBalls");
    TextoNumeros& shared = textoNumeros();
    // A scale of 1.5 gives 16.5, cut to a 16 point font.
    const double points = std::trunc(11.0 * static_cast<double>(scale));
    // NaN, 0 and below give no font: FTGL is never handed a face size of 0.
    const unsigned size = points >= 1.0 && points < 4096.0 ? static_cast<unsigned>(points) : 0u;
    // After a font failed to load the stored size is 0, so the next strip that asks for a real
    // size tries the file again.
    if (shared.text && shared.size == size) return;
    std::shared_ptr<FTFont> font = size > 0 ? openNumberFont(kFontFile, size) : nullptr;
    shared.text = std::make_unique<TextGL>(font, "");
    shared.size = font ? size : 0u;
}

void GameRulesHUDPoolBalls::dibujarBola(std::int32_t numero, float x, float y, float z, const Color& color,
                                        float mitad) {
    (numero > 8 ? striped : solid).draw(x, y, z, color, mitad);
    TextGL* text = textoNumeros().text.get();
    if (!text || !text->getFont()) return;
    // An alpha of exactly 0.5 counts as out of play and gets the faint number.
    text->setColour(0.15f, 0.15f, 0.15f, color[3] > 0.5f ? 0.9f : 0.3f);
    text->setText(std::to_string(numero));
    const TextDimensions d = text->getDimensions();
    // A number 10 wide on a ball at x 100 starts at 95; the 1 would start at 93.
    float left = x - d[0] / 2.0f;
    // The 1 is narrow on its right: moved left it looks centred.
    if (numero == 1) left -= 0.2f * d[0];
    text->state[TextGL::kX] = left;
    text->state[TextGL::kY] = y - d[1] / 2.0f;
    text->draw();
}

// The pointer stays owned by the shared text, so it is not to be kept across the making of another
// strip or a release.
TextGL* GameRulesHUDPoolBalls::sharedNumberText() { return textoNumeros().text.get(); }
unsigned GameRulesHUDPoolBalls::sharedNumberSize() { return textoNumeros().size; }
void GameRulesHUDPoolBalls::releaseSharedNumberText() {
    textoNumeros().text.reset();
    textoNumeros().size = 0;
}

void IconosBolaLisa::dibujarBola(std::int32_t, float x, float y, float z, const Color& color, float mitad) {
    ball.draw(x, y, z, color, mitad);
}

void installIconosHUD() {
    // The icons load their pictures when they are made, so the rule sets must call this factory on
    // the graphics thread. Any kind other than numerados gets the plain ball.
    ReglasBillar::setFabricaIconos([](IconosHUD::Tipo tipo, float escala) -> std::unique_ptr<IconosHUD> {
        if (tipo == IconosHUD::Tipo::numerados) return std::make_unique<GameRulesHUDPoolBalls>(escala);
        return std::make_unique<IconosBolaLisa>();
    });
}

void uninstallIconosHUD() { ReglasBillar::setFabricaIconos({}); }
