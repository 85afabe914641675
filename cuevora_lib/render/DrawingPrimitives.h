// Immediate-mode shapes shared by the post effects, the ball graphics, the head-up display and
// the rules' overlays: the screen-aligned textured quad, and three flat shapes for aiming aids
// and table marks (a band, a disc and a tapered line with a border). They draw with whatever
// material, texture and colour the caller made current. Graphics thread only; GL stays out of
// this header.
#pragma once

#include <array>
#include <cmath>

/// A colour: red, green, blue and alpha from 0 to 1.
using ColourRgba = std::array<float, 4>;
/// A point in the table plane.
using Point2f = std::array<float, 2>;
/// A point in space.
using Point3f = std::array<float, 3>;

/// Draws a `width` x `height` textured quad with its lower-left corner at `position`, in an
/// orthographic projection of the current viewport (x right, y up, origin at the lower left,
/// depth -1 to 1), depth testing off. Texture coordinates run 0 to 1 across and from 0 at the
/// bottom to 1 at the top, or the reverse when `flipSign` is negative; normal (0, 0, -1). Both
/// matrices, the matrix mode and the enable bits are as before afterwards.
void drawScreenQuad(float width, float height, float flipSign, const Point3f& position);

/// One quadrilateral as two triangles in the plane `z`, from `start` to `end`, `startWidth`
/// wide at the start and `endWidth` at the end (half on each side of the centre line). With
/// colours, the start edge takes `startColour` and the end edge `endColour`; a null colour
/// leaves the current colour.
void drawBand(const ColourRgba* startColour, const ColourRgba* endColour, const Point2f& start, const Point2f& end,
              float z, float startWidth, float endWidth);

/// A fan of triangles in the plane of `centre` covering `fraction` x 360 degrees of a circle of
/// `radius`, counter-clockwise from +y, each triangle spanning 360 / `segments` degrees (the
/// running angle advances by whole degrees). Nothing for fewer than one segment.
void drawDisc(const Point3f& centre, int segments, float radius, float fraction);

/// The renderer's shot aid: a line from `start` to `end` whose width goes linearly from
/// `startWidth` to `endWidth`, its last `tipLength` drawn as a tip whose colours run to the tip
/// colours, under a border `border` wide on each side. The fill lies at z 0.003 over the border
/// at z 0.0025, so it covers the border's middle.
void drawTaperedLine(const Point3f& start, const Point3f& end, float startWidth, float endWidth, float tipLength,
                     float border, const ColourRgba& fill, const ColourRgba& fillTip, const ColourRgba& borderColour,
                     const ColourRgba& borderTip);

/// The angle of (x, y) in radians, as a float.
inline float atan2Float(float y, float x) { return std::atan2(y, x); }
