#include "gui/BrowserView.h"

#include <GL/glew.h>

#include <chrono>
#include <utility>

#include "render/DrawingPrimitives.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"

int browserCursorType(const std::string& cssCursor) {
    if (cssCursor == "default" || cssCursor == "auto") return 0;
    if (cssCursor == "pointer") return 2;
    if (cssCursor == "text") return 3;
    if (cssCursor == "grab") return 41;
    if (cssCursor == "grabbing") return 42;
    return -1;
}

std::string browserCursorImage(int cursorType) {
    switch (cursorType) {
    case 0: return "MouseArrow";
    case 2: return "MouseHand";
    case 3: return "MouseText";
    case 41: return "MouseGrab";
    case 42: return "MouseGrabbing";
    default: return {};
    }
}

namespace {

// A texture with linear filters and clamped edges, allocated at the size without pixels.
GLuint createTexture(int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

BrowserView::BrowserView(int width, int height)
    : viewBuffer_(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4, 0),
      textureSize_{width, height},
      viewSize_{width, height} {}

// The textures stay until the program ends: the view may go after its GL context.
BrowserView::~BrowserView() = default;

void BrowserView::setViewSize(int width, int height) {
    std::lock_guard lock(mutex_);
    viewSize_ = {width, height};
}

std::array<int, 2> BrowserView::viewSize() const {
    std::lock_guard lock(mutex_);
    return viewSize_;
}

std::array<int, 2> BrowserView::textureSize() const {
    std::lock_guard lock(mutex_);
    return textureSize_;
}

std::array<std::uint8_t, 4> BrowserView::pixelAt(int x, int y) const {
    std::lock_guard lock(mutex_);
    if (x < 0 || y < 0 || x >= textureSize_[0] || y >= textureSize_[1]) return {0, 0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * textureSize_[0] + x) * 4;
    if (at + 4 > viewBuffer_.size()) return {0, 0, 0, 0};
    return {viewBuffer_[at], viewBuffer_[at + 1], viewBuffer_[at + 2], viewBuffer_[at + 3]};
}

bool BrowserView::acceptFrame(int width, int height, std::vector<std::uint8_t>&& bgra) {
    if (width <= 0 || height <= 0 || bgra.size() != static_cast<std::size_t>(width) * height * 4) return false;
    std::lock_guard lock(mutex_);
    if (viewSize_[0] != width || viewSize_[1] != height) return false;
    textureSize_ = {width, height};
    viewBuffer_.swap(bgra);
    newPixels_.exchange(true);
    return true;
}

void BrowserView::draw(const std::array<float, 3>& position, float opacity) {
    if (!shader_) {
        viewTexture_ = createTexture(textureSize()[0], textureSize()[1]);
        popupTexture_ = createTexture(2, 2);
        shader_ = std::make_unique<ShaderProgram>(ShaderInfo(kBrowserFrameShader));
    }
    std::lock_guard lock(mutex_);
    const auto start = std::chrono::steady_clock::now();
    if (newPixels_.exchange(false)) {
        glBindTexture(GL_TEXTURE_2D, viewTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureSize_[0], textureSize_[1], 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     viewBuffer_.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        ++uploads_;
    }
    // Pages keep their transparency: the view is blended over the game whatever the caller left.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, viewTexture_);
    const bool own = shader_->use();
    if (own) {
        ShaderParam opac;
        opac.name = "opac";
        opac.values[0] = opacity;
        shader_->setUniform(opac);
    }
    // Flipped: the buffer's first row is the page's top.
    drawScreenQuad(static_cast<float>(textureSize_[0]), static_cast<float>(textureSize_[1]), -1.0f,
                   {position[0], position[1], position[2]});
    if (own) glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    lastHold_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}
