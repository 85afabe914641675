/*
 * Turns the text of one screencast frame into pixels. The base64 text becomes image bytes,
 * FreeImage decodes them from memory, and the rows are copied out in the opposite vertical order.
 * FreeImage's handles are held by owning pointers, so each early return frees them. The result is
 * written after the last check, so a refused picture leaves the caller's earlier frame as it was.
 */
#include "web/ScreencastFrame.h"

#include <FreeImage.h>

#include <cstring>
#include <memory>

#include "foundation/Base64.h"

namespace web {

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP* image) const {
        if (image) FreeImage_Unload(image);
    }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct MemoryDeleter {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

}  // namespace

bool decodeFrameImage(const std::uint8_t* bytes, std::size_t size, FramePixels& out) {
    if (!bytes || size == 0) return false;
    // FreeImage only reads from the block; its interface asks for a writable pointer.
    std::unique_ptr<FIMEMORY, MemoryDeleter> memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes), static_cast<DWORD>(size)));
    if (!memory) return false;
    // The format is told from the leading bytes, and no other format that FreeImage knows gets as
    // far as being loaded.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format != FIF_PNG && format != FIF_JPEG) return false;
    Bitmap image(FreeImage_LoadFromMemory(format, memory.get(), format == FIF_JPEG ? JPEG_FAST : 0));
    // FIT_BITMAP means ordinary pixels of up to 8 bits a channel; a PNG with 16 bits a channel has
    // another type and is refused.
    if (!image || !FreeImage_HasPixels(image.get()) || FreeImage_GetImageType(image.get()) != FIT_BITMAP) return false;
    const int width = static_cast<int>(FreeImage_GetWidth(image.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(image.get()));
    // With both sides at most 8192, the output is at most 8192 x 8192 x 4 = 268435456 bytes.
    if (width <= 0 || height <= 0 || width > maxFrameSide || height > maxFrameSide) return false;
    if (FreeImage_GetBPP(image.get()) != 32) {
        // The conversion makes a new bitmap while the old one still lives; reset then frees the
        // old one, also when the conversion gave null.
        image.reset(FreeImage_ConvertTo32Bits(image.get()));
        if (!image) return false;
    }
    // FreeImage keeps 32-bit pixels as B, G, R, A on little-endian machines, rows bottom-up.
    out.width = width;
    out.height = height;
    out.bgra.resize(static_cast<std::size_t>(width) * height * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        const BYTE* source = FreeImage_GetScanLine(image.get(), height - 1 - row);
        std::memcpy(out.bgra.data() + row * rowBytes, source, rowBytes);
    }
    return true;
}

bool decodeScreencastFrame(std::string_view base64Image, FramePixels& out) {
    const std::vector<std::uint8_t> bytes = base64Decode(base64Image);
    return decodeFrameImage(bytes.data(), bytes.size(), out);
}

}  // namespace web
