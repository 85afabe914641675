// The camera values that the scene pass publishes at its start and materials send to their
// programs: the camera-to-world matrix, the camera rotation and position. Graphics thread only.
#pragma once

#include <array>

struct PublishedCamera {
    /// Camera to world, 16 floats in OpenGL column order; identity until a pass publishes one.
    std::array<float, 16> cameraToWorld{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    /// Camera rotation, 3x3 in OpenGL column order.
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    /// Camera position, world metres.
    std::array<float, 3> position{};
    /// Camera position and viewing direction (unit), world metres, in double precision.
    std::array<double, 3> positionExact{};
    std::array<double, 3> direction{};
};

/// The values the current scene pass published.
PublishedCamera& publishedCamera();
