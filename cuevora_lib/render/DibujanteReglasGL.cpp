/*
 * Draws rule markings with immediate-mode OpenGL and reads the screen size from the current
 * viewport. estadoMarcas sets blending and unlit colour state, which stays in force for later
 * drawing.
 */
#include "render/DibujanteReglasGL.h"

#include "render/DrawingPrimitives.h"
#include "render/HiloGrafico.h"

#include <GL/glew.h>

void DibujanteReglasGL::estadoMarcas(const Color* color) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("DibujanteReglasGL::estadoMarcas");
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    // A null colour leaves the current GL colour in place.
    if (color) glColor4f((*color)[0], (*color)[1], (*color)[2], (*color)[3]);
}

// Each three consecutive vertices form one triangle; GL ignores an incomplete last group.
void DibujanteReglasGL::triangulos(const std::vector<Vector3d>& vertices) {
    glBegin(GL_TRIANGLES);
    for (const Vector3d& v : vertices) glVertex3d(v.x, v.y, v.z);
    glEnd();
}

void DibujanteReglasGL::quadTexturizado(const std::array<Vector3d, 4>& esquinas,
                                        const std::array<std::array<float, 2>, 4>& coordenadas) {
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < 4; ++i) {
        // The texture coordinate must precede its vertex, because glVertex takes the current one.
        glTexCoord2f(coordenadas[i][0], coordenadas[i][1]);
        glVertex3d(esquinas[i].x, esquinas[i].y, esquinas[i].z);
    }
    glEnd();
}

void DibujanteReglasGL::drawArrow(const Color* colorInicio, const Color* colorFin, float x1, float y1, float x2,
                                  float y2, float z, float anchoInicio, float anchoFin) {
    drawBand(colorInicio, colorFin, {x1, y1}, {x2, y2}, z, anchoInicio, anchoFin);
}

float DibujanteReglasGL::altoPantalla() const {
    // GL_VIEWPORT yields x, y, width and height, so index 3 is the height in pixels.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return static_cast<float>(v[3]);
}

float DibujanteReglasGL::anchoPantalla() const {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return static_cast<float>(v[2]);
}
