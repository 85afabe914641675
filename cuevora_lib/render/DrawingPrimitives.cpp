/*
 * Sends every vertex from the CPU in immediate mode, on the graphics thread. The screen quad sets
 * up a pixel projection of its own and puts back the state it changed, while the band, disc and
 * tapered line go through whatever matrices are current. The tapered line is four bands laid end
 * to end and one over another. A colour set while drawing stays the current GL colour afterwards.
 */
#include "render/DrawingPrimitives.h"

#include "render/HiloGrafico.h"

#include <GL/glew.h>

#include <algorithm>

void drawScreenQuad(float width, float height, float flipSign, const Point3f& position) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawScreenQuad");
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The transform bit saves the matrix mode and the enable bit the depth test. The matrices
    // themselves are not attributes, so each needs its own push and pop.
    glPushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, viewport[2], 0.0, viewport[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    // A `flipSign` of -1 gives bottom 1 and top 0, which turns the image upside down; zero counts
    // as not negative.
    const float bottom = flipSign < 0.0f ? 1.0f : 0.0f;
    const float top = 1.0f - bottom;
    const auto [x, y, z] = position;
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(0.0f, bottom);
    glVertex3f(x, y, z);
    glTexCoord2f(1.0f, bottom);
    glVertex3f(x + width, y, z);
    glTexCoord2f(1.0f, top);
    glVertex3f(x + width, y + height, z);
    glTexCoord2f(0.0f, top);
    glVertex3f(x, y + height, z);
    glEnd();

    // A pop acts on the stack of the current mode, so each matrix is selected first. The
    // attributes come last because they bring back the caller's matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void drawBand(const ColourRgba* startColour, const ColourRgba* endColour, const Point2f& start, const Point2f& end,
              float z, float startWidth, float endWidth) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawBand");
    // (nx, ny) is the unit normal to the right of the direction of travel: a band along +x has a =
    // 0 and normal (0, -1), so side 1 is its lower edge. Equal end points give angle 0 and a band
    // without area.
    const float a = atan2Float(end[1] - start[1], end[0] - start[0]);
    const float nx = std::sin(a);
    const float ny = -std::cos(a);
    const float w0 = startWidth / 2.0f;
    const float w1 = endWidth / 2.0f;
    const auto startVertex = [&](float side) {
        if (startColour) glColor4fv(startColour->data());
        glVertex3f(start[0] + side * w0 * nx, start[1] + side * w0 * ny, z);
    };
    const auto endVertex = [&](float side) {
        if (endColour) glColor4fv(endColour->data());
        glVertex3f(end[0] + side * w1 * nx, end[1] + side * w1 * ny, z);
    };
    // Both triangles share the diagonal from the start's side 1 to the end's side -1 and wind the
    // same way, so face culling treats them alike.
    glBegin(GL_TRIANGLES);
    startVertex(1.0f);
    endVertex(1.0f);
    endVertex(-1.0f);
    endVertex(-1.0f);
    startVertex(-1.0f);
    startVertex(1.0f);
    glEnd();
}

void drawDisc(const Point3f& centre, int segments, float radius, float fraction) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawDisc");
    if (segments < 1) return;
    constexpr float kDegree = 3.14159265358979323846f / 180.0f;
    // The exact angle of one triangle; the loop advances by its whole part. With 7 segments the
    // span is 51.43 degrees and the step 51, so neighbours overlap slightly, and an eighth
    // triangle starts at 357.
    const float span = 360.0f / static_cast<float>(segments);
    // The running angle moves by whole degrees; at least one, so that a disc of more than 360
    // segments still ends.
    const int step = std::max(1, 360 / segments);
    const float limit = fraction * 360.0f;
    const auto point = [&](float degrees) {
        glVertex3f(centre[0] + radius * std::cos(degrees * kDegree), centre[1] + radius * std::sin(degrees * kDegree),
                   centre[2]);
    };
    glBegin(GL_TRIANGLES);
    // Only whole triangles are drawn, so the arc can pass the limit: 36 segments and a fraction of
    // 0.3 give a limit of 108, and the last triangle runs from 100 to 110. A fraction of zero or
    // less draws none.
    for (int angle = 0; static_cast<float>(angle) < limit; angle += step) {
        glVertex3f(centre[0], centre[1], centre[2]);
        point(static_cast<float>(angle) + 90.0f);
        point(static_cast<float>(angle) + 90.0f + span);
    }
    glEnd();
}

void drawTaperedLine(const Point3f& start, const Point3f& end, float startWidth, float endWidth, float tipLength,
                     float border, const ColourRgba& fill, const ColourRgba& fillTip, const ColourRgba& borderColour,
                     const ColourRgba& borderTip) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("drawTaperedLine");
    // The first band below passes no colours and depends on this one being current.
    glColor4fv(fill.data());
    const float dx = end[0] - start[0];
    const float dy = end[1] - start[1];
    const float dz = end[2] - start[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float ux = length > 0.0f ? dx / length : 0.0f;
    const float uy = length > 0.0f ? dy / length : 0.0f;

    // Shaft and tip add up to the length, so the tip ends at `end`. A line shorter than its tip
    // has no shaft: the neck falls on the start.
    const float shaft = std::max(length - tipLength, 0.0f);
    const float tip = std::min(length, tipLength);
    const Point2f from{start[0], start[1]};
    const Point2f neck{start[0] + ux * shaft, start[1] + uy * shaft};
    const Point2f point{neck[0] + ux * tip, neck[1] + uy * tip};

    // The width at the neck, on the straight taper from the start width to the end width. A
    // line of no length or no start width has no taper to follow.
    const float ratio = startWidth != 0.0f ? endWidth / startWidth : 1.0f;
    // With widths 4 to 2, length 10 and tip 2, the ratio is 0.5 and t = 1 + 8 * (-0.5) / 10 = 0.6,
    // a neck 2.4 wide. The clamp holds t at 1 when such a line is shorter than its tip.
    const float t = length > 0.0f ? std::clamp(1.0f + (length - tipLength) * (ratio - 1.0f) / length, 0.0f, 1.0f)
                                  : 1.0f;
    const float outer = startWidth + 2.0f * border;

    drawBand(nullptr, nullptr, from, neck, 0.003f, startWidth, t * startWidth);
    drawBand(&borderColour, &borderColour, from, neck, 0.0025f, outer, outer * t);
    drawBand(&fill, &fillTip, neck, point, 0.003f, t * startWidth, endWidth);
    // The border narrows in the same proportion as the fill: widths 4 to 2 with border 1 go from 6
    // outside to 2 + 2 * 0.5 = 3.
    drawBand(&borderColour, &borderTip, neck, point, 0.0025f, outer * t, endWidth + 2.0f * border * ratio);
}
