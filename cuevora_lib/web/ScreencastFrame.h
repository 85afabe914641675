// The pictures of a page's screencast: each frame comes as base64 text of an image (PNG, or
// JPEG when asked), which is decoded here into the view's pixel layout: 4 bytes a pixel in the
// order blue, green, red, alpha, rows from the top, no padding. Decoding runs on the engine
// thread before the view's lock is taken, so the Graphics thread never waits on it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace web {

/// One decoded frame.
struct FramePixels {
    int width = 0;
    int height = 0;
    /// width x height x 4 bytes: B, G, R, A, rows top to bottom.
    std::vector<std::uint8_t> bgra;
};

/// The largest side of a frame that is decoded; larger pictures are refused.
inline constexpr int maxFrameSide = 8192;

/// Decodes the base64 text of one frame's image. False (and `out` untouched) when the text is no
/// image FreeImage reads, or one wider or taller than maxFrameSide.
bool decodeScreencastFrame(std::string_view base64Image, FramePixels& out);

/// Decodes the image bytes themselves (the decoding step of decodeScreencastFrame).
bool decodeFrameImage(const std::uint8_t* bytes, std::size_t size, FramePixels& out);

}  // namespace web
