// The six planes of the camera's view frustum, derived once a frame from the view and projection
// matrices; scene objects and ball graphics are culled against them. No GL.
#pragma once

#include <array>

/// One plane (a, b, c, d): a point lies inside when a x + b y + c z + d > 0, and that value is
/// its distance from the plane ((a, b, c) has length 1).
using PlanoFrustum = std::array<float, 4>;
/// Right, left, bottom, top, far and near planes, in this order.
using PlanosFrustum = std::array<PlanoFrustum, 6>;

/// The planes of the frustum of the view matrix `vista` (world to camera) and the perspective
/// projection `proyeccion`, both 16 floats in OpenGL column order.
PlanosFrustum extractFrustumPlanes(const float vista[16], const float proyeccion[16]);
