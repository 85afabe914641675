// The ball icons of the rules' head-up strips and overlays, drawn by the renderer: a picture of
// a ball tinted by the ball's colour, with or without its number. The rule sets lay out their
// strips without GL; the renderer installs a factory (ReglasBillar::setFabricaIconos) that makes
// the GL objects, and the rule sets make, replace and free them with their graphics (cargarGfx,
// cambiarEscalaHUD, descargarGfx). Graphics thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class IconosHUD {
public:
    /// An RGBA colour, components 0 to 1.
    using Color = std::array<float, 4>;
    /// What the icons show.
    enum class Tipo {
        numerados,  ///< the numbered ball pictures (solid up to 8, striped above)
        lisos       ///< one unnumbered ball picture
    };

    virtual ~IconosHUD() = default;
    /// The icon of ball `numero`: a square of side 2 `mitad` centred on (x, y) at depth z
    /// (pixels, y up), the picture tinted by the colour's red, green and blue at the colour's
    /// alpha.
    virtual void dibujarBola(std::int32_t numero, float x, float y, float z, const Color& color, float mitad) = 0;
};

/// Makes the icons of `tipo` for the HUD scale `escala` (null: none can be made).
using FabricaIconosHUD = std::function<std::unique_ptr<IconosHUD>(IconosHUD::Tipo tipo, float escala)>;
