/*
 * Paints the scoreboard and the players screen into textures. Both go through one helper that
 * binds the target, sets up a pixel projection and painting state, runs a drawing callback and
 * puts the state back. The scoreboard first measures its font, turns the measure into a list of
 * placed labels and paints them with a single text object. The players screen loads its flag
 * materials before the target is bound and its fonts while drawing, and a flag or font that cannot
 * be had costs that part and not the rest.
 */
#include "render/TexturasPartida.h"

#include "platform/Paths.h"
#include "render/FrameBufferObject.h"
#include "render/HiloGrafico.h"
#include "render/TextGL.h"
#include "render/TextureAtlas.h"
#include "scene/Material3D.h"
#include "scene/ShaderInfo.h"
#include "scene/TextureStage.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr const char* kScoreFont = "../datafiles/fonts/exo2/Exo2-SemiBold.otf";
constexpr const char* kCjkFont = "../datafiles/fonts/NotoSansCJK/NotoSansCJK-Medium.otf";
constexpr const char* kFlagAtlas = "..\\data\\gui\\countries\\48.xml";
// The atlas's imagePath is appended directly, so the trailing separator has to stay.
constexpr const char* kCountriesFolder = "..\\data\\gui\\countries\\";
constexpr const char* kFlagShader = "../data/common/shaders/frame_alpha.shd";

// A text over a buffer font of `file` at `points` (72 dpi), display lists as asked; the text has
// no font when the file does not load (FTGL's calls on such a font crash).
std::unique_ptr<TextGL> makeLabelFont(const char* file, unsigned points, bool displayLists) {
    const std::string path = platform::resolvePath(file).string();
    auto font = std::make_shared<FTBufferFont>(path.c_str());
    const bool usable = font->Error() == 0 && font->FaceSize(points, 72);
    if (usable) font->UseDisplayList(displayLists);
    return std::make_unique<TextGL>(usable ? font : nullptr, "");
}

// Runs `dibujar` with `textura` as the render target, cleared, in its own pixel projection and
// viewport with the painting state; everything is put back afterwards, the frame target
// unbound and the texture set to filter linearly.
void pintarEn(const SimpleTextureInterface& textura, FrameBufferObject& objetivo, const std::function<void()>& dibujar) {
    const int w = textura.getWidth(), h = textura.getHeight();
    // Without a usable texture the callback is not run and no GL state is touched.
    if (textura.getTextureId() < 0 || w <= 0 || h <= 0) return;
    const SimpleTextureInterface* destinos[] = {&textura};
    objetivo.bindTextures(destinos, 1);
    // Covers the enables, current colour, viewport, blend function and clear colour changed below.
    // Matrices are not part of the attribute stack, so they are pushed separately.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one texel with the origin at the lower left, so label positions are plain pixel
    // coordinates.
    glOrtho(0.0, w, 0.0, h, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    dibujar();
    // The matrix mode is not among the saved attributes; popping the model-view matrix last leaves
    // that mode current.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    // Comes after the attribute pop, so white replaces the colour just restored.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    objetivo.unbind();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textura.getTextureId()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Tells whether a UTF-8 name goes beyond ASCII. The cast matters where char is signed, since such
// bytes would be negative and never reach 0x80. An accented Latin letter counts too: "é" is the
// bytes C3 A9.
bool conBytesAnchos(const std::string& texto) {
    return std::any_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::vector<EtiquetaTextura> etiquetasMarcador(float ancho, float alto, float a, float b, bool conPuntos,
                                               const std::array<std::int32_t, 2>& puntos,
                                               const std::array<std::int32_t, 2>& juegos) {
    const std::array<std::int32_t, 2>& grandes = conPuntos ? puntos : juegos;
    // Centres the text height and lifts it by 30 pixels: for alto 256 and b 60, y is 98 + 30 =
    // 128.
    const float y = (alto - b) / 2.0f + 30.0f;
    std::vector<EtiquetaTextura> etiquetas{{std::to_string(grandes[0]), 1.0f, 2.0f, y},
                                           {std::to_string(grandes[1]), 1.0f, ancho - 2.0f - a, y}};
    if (conPuntos) {
        // The bracketed games sit 10 pixels inside the big numbers. With ancho 512 and a 100, the
        // big ones start at 2 and 410 and the brackets at 112 and 300; the right bracket reserves
        // a full a although it is drawn at 0.65.
        etiquetas.push_back({"(" + std::to_string(juegos[0]) + ")", 0.65f, a + 2.0f + 10.0f, y});
        etiquetas.push_back({"(" + std::to_string(juegos[1]) + ")", 0.65f, ancho - 2.0f - a - 10.0f - a, y});
    }
    return etiquetas;
}

void pintarEtiquetas(const SimpleTextureInterface& textura, FrameBufferObject& objetivo, TextGL& texto,
                     const std::vector<EtiquetaTextura>& etiquetas) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("pintarEtiquetas");
    pintarEn(textura, objetivo, [&] {
        // Tested inside the callback, so the texture is still cleared when there is no font.
        if (!texto.getFont()) return;
        for (const EtiquetaTextura& e : etiquetas) {
            // The one text object is reused for the whole list and keeps the last label's text,
            // position and scale afterwards.
            texto.setText(e.texto);
            texto.state[TextGL::kX] = e.x;
            texto.state[TextGL::kY] = e.y;
            texto.state[TextGL::kScale] = e.escala;
            texto.draw();
        }
    });
}

void paintPlayers(const SimpleTextureInterface& textura, FrameBufferObject& objetivo,
                  const std::vector<FilaJugadores>& competidores) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("paintPlayers");
    const float w = static_cast<float>(textura.getWidth()), h = static_cast<float>(textura.getHeight());
    TextureAtlas atlas;
    try {
        // The assignment happens only if the constructor completes, so after an exception the
        // atlas is still the empty one.
        atlas = TextureAtlas(kFlagAtlas);
    } catch (const std::exception&) {
        // A description without its parts: no flags.
    }
    std::array<Material3D, 2> banderas{Material3D(true), Material3D(true)};
    for (Material3D& m : banderas) {
        if (!atlas.imagePath.empty())
            m.addTextureFromFile(kCountriesFolder + atlas.imagePath,
                                 std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f));
        try {
            if (!m.getTextureStages().empty()) m.program.buildShared(ShaderInfo(kFlagShader));
        } catch (const std::exception&) {
            // A shader that fails to build is dropped here instead of ending the call, so the
            // names are still painted.
            m.program.release();
        }
    }
    // Made on first use and shared by both rows when their names need the same face; two ASCII
    // names never load the CJK font.
    std::unique_ptr<TextGL> latino, cjk;
    pintarEn(textura, objetivo, [&] {
        if (competidores.empty()) return;
        const float r = 0.1f * w;
        // Index 0 is the lower row. For a 1024 x 512 texture r is 102.4 and the rows lie at 117.5
        // and 373.5.
        const std::array<float, 2> filas{h / 2.0f - r - 36.1f, h - r - 36.1f};
        for (std::size_t i = 0; i < 2; ++i) {
            // The modulo repeats a sole competitor in both rows; a third or later one is not
            // shown.
            const FilaJugadores& c = competidores[i % competidores.size()];
            std::unique_ptr<TextGL>& texto = conBytesAnchos(c.nombre) ? cjk : latino;
            if (!texto) texto = makeLabelFont(conBytesAnchos(c.nombre) ? kCjkFont : kScoreFont, 72, false);
            if (texto->getFont()) {
                texto->setText(c.nombre);
                texto->state[TextGL::kX] = 86.0f;
                texto->state[TextGL::kY] = filas[i];
                texto->state[TextGL::kAlpha] = 0.95f;
                texto->draw();
            }
            Material3D& bandera = banderas[i];
            if (bandera.program.getId() <= 0) continue;
            bandera.opacity = 1.0f;
            bandera.bind();
            drawAtlasImage(c.pais, bandera, 76.0f, 0.0f, filas[i] - 14.0f, 0.0f, atlas);
            bandera.unbind();
        }
    });
    for (Material3D& m : banderas) {
        m.removeTextureStage(-1);
        m.program.release();
    }
}

void paintScoreboard(const SimpleTextureInterface& textura, FrameBufferObject& objetivo, bool conPuntos,
                     const std::array<std::int32_t, 2>& puntos, const std::array<std::int32_t, 2>& juegos) {
    const int h = textura.getHeight();
    // Truncated to whole points: a height of 256 gives 57.6, so 57, and a height of 4 or less
    // gives 0. That return and the font one below come before any painting, so the texture keeps
    // its old contents.
    const int puntosFuente = static_cast<int>(h * 0.5 * 0.45);
    if (puntosFuente <= 0) return;
    const std::string ruta = platform::resolvePath(kScoreFont).string();
    auto fuente = std::make_shared<FTBufferFont>(ruta.c_str());
    // A font that did not load is never handed to FTGL (its calls crash on it).
    if (fuente->Error() != 0 || !fuente->FaceSize(static_cast<unsigned>(puntosFuente), 72)) return;
    fuente->UseDisplayList(true);
    TextGL texto(fuente, "");
    // Three digits set the room for a score, so positions depend on the font and texture size and
    // do not shift as the numbers change.
    const TextDimensions d = texto.getDimensions("000");
    pintarEtiquetas(textura, objetivo, texto,
                    etiquetasMarcador(static_cast<float>(textura.getWidth()), static_cast<float>(h), d[0], d[1],
                                      conPuntos, puntos, juegos));
}
