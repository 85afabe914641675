// What the rules need of the renderer to draw their table markings and overlays: the
// fixed-function state for markings, filled triangles and textured quads in the current
// colour, the renderer's strip routine (drawArrow) and the screen size. The renderer
// installs one on the Graphics thread (ReglasBillar::setDibujante); with none installed the
// rules' drawing routines draw nothing. Coordinates are metres on the table (z up) in the 3D
// pass and pixels (y up) in the 2D pass.
#pragma once

#include <array>
#include <vector>

#include "foundation/Vector3d.h"

class DibujanteReglas {
public:
    /// An RGBA colour, components 0 to 1.
    using Color = std::array<float, 4>;

    virtual ~DibujanteReglas() = default;

    /// Sets the state for markings: no texture, blending and alpha test on, colour material on,
    /// lighting off; and the current colour when `color` is given.
    virtual void estadoMarcas(const Color* color) = 0;
    /// Filled triangles in the current colour, three vertices each.
    virtual void triangulos(const std::vector<Vector3d>& vertices) = 0;
    /// A textured quad: corners top left, top right, bottom right, bottom left, each with its
    /// texture coordinates.
    virtual void quadTexturizado(const std::array<Vector3d, 4>& esquinas,
                                 const std::array<std::array<float, 2>, 4>& coordenadas) = 0;
    /// The renderer's strip from (x1, y1) to (x2, y2) at height z, its width going from
    /// `anchoInicio` to `anchoFin`, each end in its colour when given, else the current colour.
    virtual void drawArrow(const Color* colorInicio, const Color* colorFin, float x1, float y1, float x2,
                           float y2, float z, float anchoInicio, float anchoFin) = 0;
    /// Height of the current view, pixels.
    virtual float altoPantalla() const = 0;
    /// Width of the current view, pixels (0 when the renderer does not tell).
    virtual float anchoPantalla() const { return 0.0f; }
};
