// The renderer's drawing interface for the rules (DibujanteReglas): their table markings in the
// 3D pass and their head-up strips and overlays in the 2D pass, drawn in immediate mode in the
// current projection. The screen size is the current viewport's. Graphics thread only; GL stays
// out of this header.
#pragma once

#include "rules/DibujanteReglas.h"

class DibujanteReglasGL : public DibujanteReglas {
public:
    /// No texture, blending, alpha test and colour material on, lighting off; the colour when
    /// given.
    void estadoMarcas(const Color* color) override;
    void triangulos(const std::vector<Vector3d>& vertices) override;
    void quadTexturizado(const std::array<Vector3d, 4>& esquinas,
                         const std::array<std::array<float, 2>, 4>& coordenadas) override;
    /// The renderer's band (drawBand).
    void drawArrow(const Color* colorInicio, const Color* colorFin, float x1, float y1, float x2, float y2, float z,
                   float anchoInicio, float anchoFin) override;
    /// The current viewport's height and width, pixels.
    float altoPantalla() const override;
    float anchoPantalla() const override;
};
