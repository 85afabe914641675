#include "gui/ButtonStyle.h"

#include <cmath>
#include <cstdio>

namespace {

// One channel as a byte; NaN and values outside 0…1 are kept within the byte's range.
unsigned channelByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<unsigned>(scaled);
}

}  // namespace

std::string toArgbHex(float red, float green, float blue, float alpha) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", channelByte(alpha), channelByte(red), channelByte(green),
                  channelByte(blue));
    return text;
}
