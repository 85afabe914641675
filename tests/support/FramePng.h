// Pictures for the browser view's tests and benchmarks: an RGBA picture made by a function of
// the pixel, encoded as PNG (or JPEG) bytes and as the base64 text a screencast frame carries.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Base64.h"

namespace cuevora::test {

/// Red, green, blue, alpha.
using PixelRgba = std::array<std::uint8_t, 4>;

/// The picture `width` x `height` whose pixel (x, y) from the top left is `colour(x, y)`, encoded
/// as `format` (FIF_PNG keeps the alpha; FIF_JPEG drops it).
inline std::string encodePicture(int width, int height, const std::function<PixelRgba(int, int)>& colour,
                                 FREE_IMAGE_FORMAT format = FIF_PNG, int flags = 0) {
    FIBITMAP* image = FreeImage_Allocate(width, height, 32);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(image, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const PixelRgba c = colour(x, y);
            row[x * 4 + FI_RGBA_RED] = c[0];
            row[x * 4 + FI_RGBA_GREEN] = c[1];
            row[x * 4 + FI_RGBA_BLUE] = c[2];
            row[x * 4 + FI_RGBA_ALPHA] = c[3];
        }
    }
    if (format == FIF_JPEG) {
        FIBITMAP* opaque = FreeImage_ConvertTo24Bits(image);
        FreeImage_Unload(image);
        image = opaque;
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(format, image, memory, flags);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(image);
    return bytes;
}

/// The same picture as a screencast frame's base64 text.
inline std::string framePicture(int width, int height, const std::function<PixelRgba(int, int)>& colour,
                                FREE_IMAGE_FORMAT format = FIF_PNG) {
    const std::string bytes = encodePicture(width, height, colour, format);
    return base64Encode(bytes.data(), bytes.size());
}

}  // namespace cuevora::test
