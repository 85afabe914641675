#include "support/GlTestContext.h"

#include "support/XDisplay.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <FreeImage.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace cuevora::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

// SDL's video stays up from the first context to the end of the process: closing it would close
// the display connection and unload the GL driver, whose allocations the leak checker could
// then no longer tell apart from ours.
void startVideo() {
    static const bool started = [] {
        ensureXDisplay();
        ::setenv("SDL_VIDEODRIVER", "x11", 0);
        // No shader cache on disk: its writer thread may still run when the program ends and
        // the leak checker stops every thread (the checker's tracer then crashes), and tests
        // write nothing outside their temporary folders.
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        // Rasterise on the calling thread: llvmpipe's worker threads are still parked when the
        // program ends, and the leak checker's tracer has crashed stopping them on a loaded
        // machine. The tests' windows are small, so one thread draws them quickly enough.
        ::setenv("LP_NUM_THREADS", "0", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("SDL video did not start");
        return true;
    }();
    (void)started;
}

}  // namespace

GlTestContext::GlTestContext(int width, int height) : width_(width), height_(height) {
    startVideo();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow("cuevora-test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        fail("no OpenGL window");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        fail("no OpenGL context");
    }
    makeCurrent();
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW 2.2 built for GLX reports "no GLX display" on some set-ups although GL works.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        const std::string reason = reinterpret_cast<const char*>(glewGetErrorString(glew));
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        throw std::runtime_error("GLEW did not start: " + reason);
    }
    while (glGetError() != GL_NO_ERROR) {
    }

    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the off-screen test target is incomplete");
    bindTarget();
}

GlTestContext::~GlTestContext() {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

void GlTestContext::makeCurrent() {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) fail("cannot make the test context current");
}

void GlTestContext::bindTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

std::vector<std::uint8_t> GlTestContext::readPixels(int x, int y, int w, int h) const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
}

Rgba8 GlTestContext::pixel(int x, int y) const {
    const std::vector<std::uint8_t> one = readPixels(x, y, 1, 1);
    return {one[0], one[1], one[2], one[3]};
}

bool GlTestContext::savePng(const std::filesystem::path& file) const {
    std::vector<std::uint8_t> rgba = readPixels(0, 0, width_, height_);
    // FreeImage keeps pixels bottom-up like GL, in BGRA order on little-endian machines.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    std::unique_ptr<FIBITMAP, void (*)(FIBITMAP*)> image(
        FreeImage_ConvertFromRawBits(rgba.data(), width_, height_, width_ * 4, 32, FI_RGBA_RED_MASK,
                                     FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE),
        FreeImage_Unload);
    return image && FreeImage_Save(FIF_PNG, image.get(), file.string().c_str(), PNG_DEFAULT);
}

void GlTestContext::useScreenProjection() const {
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, 0, height_, 0, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::string GlTestContext::describe() const {
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    return text(GL_VERSION) + " / " + text(GL_RENDERER) + " / GLSL " + text(GL_SHADING_LANGUAGE_VERSION);
}

std::array<int, 4> liveGlObjects() {
    std::array<int, 4> n{0, 0, 0, 0};
    for (GLuint i = 1; i < 4096; ++i) {
        n[0] += glIsProgram(i) ? 1 : 0;
        n[1] += glIsShader(i) ? 1 : 0;
        n[2] += glIsTexture(i) ? 1 : 0;
        n[3] += glIsBuffer(i) ? 1 : 0;
    }
    return n;
}

std::filesystem::path testArtifactsDir() {
    std::filesystem::path folder = "test-artifacts";
    if (const char* env = std::getenv("CUEVORA_TEST_ARTIFACTS"); env && *env) folder = env;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

void GlTest::SetUp() {
    const auto size = windowSize();
    gl = std::make_unique<GlTestContext>(size[0], size[1]);
}

void GlTest::TearDown() {
    if (!gl) return;
    if (HasFailure()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
        gl->makeCurrent();
        gl->bindTarget();
        const std::filesystem::path file = testArtifactsDir() / name;
        if (gl->savePng(file)) std::cerr << "saved the frame as " << file << '\n';
    }
    gl.reset();
}

}  // namespace cuevora::test
