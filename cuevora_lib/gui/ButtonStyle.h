// How a menu button looks: four colours (text normal, hover and pressed, and the background
// whose alpha is its full opacity) and the text's paddings. The menu screens take theirs from
// the "left" area of the menu description; `toArgbHex` writes a colour as CEGUI reads it.
#pragma once

#include <array>
#include <string>

/// A colour as red, green, blue and alpha from 0 to 1.
using ColourRGBA = std::array<float, 4>;

struct ButtonStyle {
    /// Roles of `colours`.
    enum Colour { normal = 0, hover = 1, pressed = 2, background = 3 };

    std::array<ColourRGBA, 4> colours{{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
    float paddingTop = 0;     ///< pixels
    float paddingRight = 0;   ///< pixels
    float paddingBottom = 0;  ///< pixels
    float paddingLeft = 0;    ///< pixels
};

/// "AARRGGBB": each channel × 255, truncated (and kept within 0…255), two upper-case
/// hexadecimal digits, alpha first.
std::string toArgbHex(float red, float green, float blue, float alpha);
/// The same for a colour record.
inline std::string toArgbHex(const ColourRGBA& c) { return toArgbHex(c[0], c[1], c[2], c[3]); }
