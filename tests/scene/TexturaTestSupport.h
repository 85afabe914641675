// Images for texture tests, written through FreeImage into a temporary folder.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace cuevora::test {

/// Writes a `width` x `height` image of FreeImage type `type` and `bits` per pixel, every texel
/// of colour (r, g, b, a) in 0..1, in `format` at `file`. True when it was written.
bool writeTestImage(const std::filesystem::path& file, FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, int bits,
                    int width, int height, float r, float g, float b, float a);

}  // namespace cuevora::test
