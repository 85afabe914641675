// A real OpenGL context for tests that draw, compile shaders or upload textures, headless:
// a hidden SDL2 window on the test display (ensureXDisplay: a private Xvfb with Mesa's
// llvmpipe when none is set) with a compatibility-profile context, GLEW initialised, and an
// off-screen RGBA8 target of the window's size whose pixels tests read back and, on failure,
// save as a PNG beside the test run. GL headers stay out of this header: names are plain
// unsigned numbers, as GL defines them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct SDL_Window;

namespace cuevora::test {

/// One RGBA pixel, 8 bits a channel.
using Rgba8 = std::array<std::uint8_t, 4>;

class GlTestContext {
public:
    /// Opens the hidden window (`width` x `height` pixels) with a compatibility-profile
    /// context of OpenGL 2.1 or later, makes it current, initialises GLEW and creates and binds
    /// the off-screen target. Throws std::runtime_error with SDL's or GLEW's reason on failure.
    explicit GlTestContext(int width = 256, int height = 256);
    /// Deletes the target, the context and the window.
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Window* window() const { return window_; }

    /// Makes this context current on the calling thread.
    void makeCurrent();
    /// Binds the off-screen target for drawing and reading, with a viewport of its full size.
    void bindTarget();
    /// Viewport of the whole target and a projection of one unit a pixel with the origin at
    /// the lower left and depths 0 to 10, as the head-up display draws; model-view reset.
    void useScreenProjection() const;
    /// The GL name of the off-screen frame buffer.
    unsigned targetFramebuffer() const { return framebuffer_; }

    /// RGBA bytes of the rectangle read from the bound read frame buffer, rows bottom-up as GL
    /// gives them.
    std::vector<std::uint8_t> readPixels(int x, int y, int w, int h) const;
    /// One pixel of the bound read frame buffer (x, y from the lower left corner).
    Rgba8 pixel(int x, int y) const;
    /// Writes the whole bound read frame buffer as a PNG; false when it cannot be written.
    bool savePng(const std::filesystem::path& file) const;

    /// The GL_VERSION, GL_RENDERER and GLSL version texts, for messages.
    std::string describe() const;

private:
    int width_;
    int height_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
};

/// How many GL programs, shaders, textures and buffers exist in the current context (names 1 to
/// 4095 probed), to check that a load and its release leave none behind.
std::array<int, 4> liveGlObjects();

/// Where failure images go: $CUEVORA_TEST_ARTIFACTS, else "test-artifacts" under the current
/// folder (the build folder when CTest runs the test). Created when missing.
std::filesystem::path testArtifactsDir();

/// Fixture that gives every test its own context (`gl`) with the target bound, and saves the
/// target as "<suite>.<test>.png" in testArtifactsDir() when the test failed.
class GlTest : public ::testing::Test {
protected:
    /// Window size of the fixture's context; a derived fixture may change it before SetUp.
    virtual std::array<int, 2> windowSize() const { return {128, 128}; }
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<GlTestContext> gl;
};

}  // namespace cuevora::test
