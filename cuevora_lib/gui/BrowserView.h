// The pixels of an embedded browser's page and their drawing in the game's window. The engine
// thread hands in each decoded frame of the page; the Graphics thread uploads the newest one
// into a texture and draws it on a quad at the view's position, with the view's opacity, through
// the browser frame shader. One lock guards the pixels between the two threads: a frame is
// swapped in under it, and a draw holds it through its upload and drawing. Until a frame
// arrives the view draws a transparent picture of its constructed size.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ShaderProgram;

/// The browser frame shader: the page's texture on unit 0 and the float "opac".
inline constexpr const char* kBrowserFrameShader = "../data/common/shaders//frame_browser.shd";

/// The cursor number a page's CSS cursor name stands for ("default" and "auto" 0, "pointer" 2,
/// "text" 3, "grab" 41, "grabbing" 42); -1 for any other name.
int browserCursorType(const std::string& cssCursor);
/// The GUI skin's image of a cursor number ("MouseArrow", "MouseHand", "MouseText", "MouseGrab",
/// "MouseGrabbing"); empty for a number outside that table, which leaves the cursor as it is.
std::string browserCursorImage(int cursorType);
/// The imageset of those images.
inline constexpr const char* kBrowserCursorImageset = "Felt9";

class BrowserView {
public:
    /// A view of `width` x `height` pixels, all transparent black, that uploads at its first draw.
    BrowserView(int width, int height);
    ~BrowserView();
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    /// The size that the page is asked to paint at.
    void setViewSize(int width, int height);
    std::array<int, 2> viewSize() const;
    /// The size of the last accepted frame (the view size until one came).
    std::array<int, 2> textureSize() const;

    /// Engine thread: takes a decoded frame of B, G, R, A bytes, rows top to bottom. A frame of
    /// another size than the view's (painted before a resize) is refused, and so is a buffer of
    /// the wrong length; false then, and the view keeps its picture.
    bool acceptFrame(int width, int height, std::vector<std::uint8_t>&& bgra);

    /// The pixel at (x, y) from the top left as B, G, R, A; zeros outside the picture.
    std::array<std::uint8_t, 4> pixelAt(int x, int y) const;

    /// True when a frame came since the last upload (true when created).
    bool newPixels() const { return newPixels_; }
    /// How many times the view texture was filled from the pixels.
    int uploads() const { return uploads_; }
    /// The view's texture (0 before the first draw).
    unsigned texture() const { return viewTexture_; }

    /// Graphics thread, with a GL context: uploads new pixels, then draws the view with its
    /// lower-left corner at `position` (window pixels from the lower left), the first row at the
    /// top, blended over what is there at `opacity`. The textures and the shader are made at
    /// the first draw.
    void draw(const std::array<float, 3>& position, float opacity);

    /// How long the last draw held the lock, in microseconds.
    long long lastHoldMicroseconds() const { return lastHold_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> viewBuffer_;
    // The page's frames come whole, open drop-down lists included: no pop-up is painted apart,
    // so its rectangle stays empty and its 2 x 2 texture is never drawn.
    std::array<int, 4> popupRect_{0, 0, 0, 0};
    std::array<int, 2> textureSize_;
    std::array<int, 2> viewSize_;
    std::atomic<bool> newPixels_{true};
    std::atomic<int> uploads_{0};
    std::atomic<long long> lastHold_{0};
    unsigned viewTexture_ = 0;
    unsigned popupTexture_ = 0;
    std::unique_ptr<ShaderProgram> shader_;
};
