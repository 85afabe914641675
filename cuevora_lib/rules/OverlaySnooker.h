// What the snooker head-up overlay shows, laid out in screen pixels (y up, origin at the lower
// left): the icon of the ball on, the balls of the current break with their counts, the points
// difference and the touching-ball and free-ball lines. The rule set computes it from its
// state; the renderer draws it (icons with the head-up ball material tinted by their colour,
// texts with the head-up font).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct OverlaySnooker {
    /// An RGBA colour, components 0 to 1.
    using Color = std::array<float, 4>;

    /// A ball icon: a square of side 2·mitad centred on (x, y).
    struct Icono {
        std::int32_t bola = 0;   ///< ball number shown (1 stands for every red)
        Color color{};           ///< tint of the ball material (uniform "color")
        float x = 0.0f;          ///< centre, pixels
        float y = 0.0f;          ///< centre, pixels
        float mitad = 0.0f;      ///< half the side, pixels
        std::string cuenta;      ///< count written centred on the icon ("" for none)
    };

    /// A line of text with its lower-left corner at (x, y).
    struct Texto {
        std::string texto;
        float x = 0.0f;          ///< pixels
        float y = 0.0f;          ///< pixels
        Color color{};
    };

    /// Depth of the texts.
    static constexpr float PROFUNDIDAD_TEXTO = -1.95e-4f;
    /// Depth of the icons.
    static constexpr float PROFUNDIDAD_ICONO = -0.001195f;

    std::vector<Icono> iconos;   ///< in drawing order
    std::vector<Texto> textos;   ///< in drawing order
};
