#include "TexturaTestSupport.h"

#include <memory>

namespace cuevora::test {

bool writeTestImage(const std::filesystem::path& file, FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, int bits,
                    int width, int height, float r, float g, float b, float a) {
    std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> image(
        type == FIT_BITMAP && bits == 16
            ? FreeImage_AllocateT(type, width, height, bits, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK)
            : FreeImage_AllocateT(type, width, height, bits),
        FreeImage_Unload);
    if (!image) return false;
    auto byte = [](float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); };
    auto word = [](float v) { return static_cast<std::uint16_t>(v * 65535.0f + 0.5f); };
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x) {
            switch (type) {
            case FIT_BITMAP:
                if (bits < 8) {
                    break;  // left black
                } else if (bits == 8) {
                    row[x] = byte(r);
                } else if (bits == 16) {
                    const auto texel = static_cast<std::uint16_t>(((byte(r) >> 3) << 11) | ((byte(g) >> 2) << 5) | (byte(b) >> 3));
                    reinterpret_cast<std::uint16_t*>(row)[x] = texel;
                } else {
                    BYTE* p = row + x * (bits / 8);
                    p[FI_RGBA_RED] = byte(r);
                    p[FI_RGBA_GREEN] = byte(g);
                    p[FI_RGBA_BLUE] = byte(b);
                    if (bits == 32) p[FI_RGBA_ALPHA] = byte(a);
                }
                break;
            case FIT_FLOAT: reinterpret_cast<float*>(row)[x] = r; break;
            case FIT_UINT16: reinterpret_cast<std::uint16_t*>(row)[x] = word(r); break;
            case FIT_RGB16: reinterpret_cast<FIRGB16*>(row)[x] = {word(r), word(g), word(b)}; break;
            case FIT_RGBA16: reinterpret_cast<FIRGBA16*>(row)[x] = {word(r), word(g), word(b), word(a)}; break;
            case FIT_RGBF: reinterpret_cast<FIRGBF*>(row)[x] = {r, g, b}; break;
            case FIT_RGBAF: reinterpret_cast<FIRGBAF*>(row)[x] = {r, g, b, a}; break;
            default: return false;
            }
        }
    }
    if (type == FIT_BITMAP && bits == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image.get());
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    return FreeImage_Save(format, image.get(), file.string().c_str(), 0) != 0;
}

}  // namespace cuevora::test
