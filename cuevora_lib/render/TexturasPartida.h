// What the renderer paints into the venue's LED-screen textures during a match: lists of text
// labels (text, scale, position) drawn with FTGL into a texture through a texture-mode frame
// target. The scoreboard shows the two scores (and, in a points game, each side's games of the
// set in brackets) or the two sides' games. Graphics thread only; GL and FTGL stay out of this
// header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FrameBufferObject;
class SimpleTextureInterface;
class TextGL;

/// One text painted into a texture: its lower-left corner at (x, y), pixels, y up.
struct EtiquetaTextura {
    std::string texto;
    float escala = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

/// The scoreboard's labels for a texture `ancho` x `alto` in a font in which "000" measures
/// `a` x `b`: with `conPuntos`, the two scores big and the games in brackets beside them;
/// otherwise the two games big.
std::vector<EtiquetaTextura> etiquetasMarcador(float ancho, float alto, float a, float b, bool conPuntos,
                                               const std::array<std::int32_t, 2>& puntos,
                                               const std::array<std::int32_t, 2>& juegos);

/// Paints `etiquetas` with `texto` (its colour and font as they are) into `textura`, cleared
/// first, through `objetivo`: its own viewport and pixel projection, no culling, texturing or
/// lighting, blending, alpha test and colour material on. The matrices, the viewport and the
/// enable bits are as before afterwards; the frame target is unbound (framebuffer 0 bound) and
/// the texture filters linearly.
void pintarEtiquetas(const SimpleTextureInterface& textura, FrameBufferObject& objetivo, TextGL& texto,
                     const std::vector<EtiquetaTextura>& etiquetas);

/// One competitor as the players screen shows it.
struct FilaJugadores {
    std::string nombre;  ///< display name, UTF-8
    std::string pais;    ///< country code of the flag
};

/// The players screen painted into `textura` (w x h), cleared first: two rows at y = h/2 - 0.1 w
/// - 36.1 and h - 0.1 w - 36.1, row i showing competitor (i - 1) modulo their number: the name
/// at (86, y) at alpha 0.95 in a 72-point font (the CJK face for a name with a byte of 128 or
/// more), the flag of the 48-pixel countries atlas as a 76 x 76 square at (0, y - 14). Without
/// competitors the rows stay empty; a missing font or flag picture leaves its part undrawn.
void paintPlayers(const SimpleTextureInterface& textura, FrameBufferObject& objetivo,
                  const std::vector<FilaJugadores>& competidores);

/// The scoreboard painted into `textura` (see etiquetasMarcador) in the score font at
/// (int)(height x 0.5 x 0.45) points; nothing without the font.
void paintScoreboard(const SimpleTextureInterface& textura, FrameBufferObject& objetivo, bool conPuntos,
                     const std::array<std::int32_t, 2>& puntos, const std::array<std::int32_t, 2>& juegos);
