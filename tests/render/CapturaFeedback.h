// Captures what immediate-mode drawing sends to GL, through GL's own feedback mode: every
// polygon comes back as its vertices in window coordinates with colour and the first texture
// unit's coordinates, so tests compare shapes with the numbers they expect. Also the small
// pictures the drawing tests read back.
#pragma once

#include <GL/glew.h>

#include <array>
#include <functional>
#include <vector>

namespace cuevora::test {

struct VerticeCapturado {
    float x, y, z;       ///< window coordinates (z is the depth 0..1)
    std::array<float, 4> colour;
    std::array<float, 4> texture;  ///< s, t, r, q of unit 0
};

using PoligonoCapturado = std::vector<VerticeCapturado>;

/// The polygons `draw` sends, in order, captured in feedback mode.
inline std::vector<PoligonoCapturado> capturarPoligonos(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<PoligonoCapturado> polygons;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const auto count = static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]);
            PoligonoCapturado polygon;
            for (GLint v = 0; v < count; ++v) {
                const GLfloat* f = &buffer[static_cast<std::size_t>(i)];
                polygon.push_back({f[0], f[1], f[2], {f[4], f[5], f[6], f[7]}, {f[8], f[9], f[10], f[11]}});
                i += 12;
            }
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            break;  // points, lines and bitmaps are not drawn by the shapes under test
        }
    }
    return polygons;
}

/// A pixel projection of the current viewport (0..w, 0..h, depth -1..1), both matrices reset.
inline void proyeccionPixeles(int w, int h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

/// A `w` x `h` RGBA8 texture of `rgba` (rows bottom-up), nearest filtering and clamped to the
/// edge, left bound on GL_TEXTURE_2D. The caller deletes it.
inline GLuint texturaExacta(int w, int h, const unsigned char* rgba) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

/// The model z that `depth` (window depth under proyeccionPixeles) came from.
inline float zModelo(float depth) { return 1.0f - 2.0f * depth; }

}  // namespace cuevora::test
