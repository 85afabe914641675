// Render targets. A FrameBufferObject works in one of two modes fixed when it is made:
// multisample (one framebuffer over a multisampled RGBA16F colour and depth renderbuffer, for
// the scene, resolved afterwards by a blit) or texture (the caller hands colour textures at
// every bind and the target renders into them over a depth-stencil buffer of their size). A
// texture-mode target keeps one framebuffer with its depth-stencil buffer per size it met, so
// binding at a known size allocates nothing. The framebuffer entry points (core, EXT or none)
// are chosen once per process, at the first construction. Graphics thread only; GL stays out
// of this header.
#pragma once

#include <vector>

class SimpleTextureInterface;

class FrameBufferObject {
public:
    /// A GL name not yet made.
    static constexpr unsigned kNoName = 0xFFFFFFFFu;

    /// One framebuffer with its depth-stencil buffer, per size (texture mode).
    struct SizeEntry {
        int width;
        int height;
        unsigned framebuffer;
        unsigned depthStencilRenderbuffer;
    };

    /// With a non-zero `width` and `height`: multisample mode at that size with min(`samples`,
    /// GL_MAX_SAMPLES) samples. With a zero size (and `samples` -1): texture mode, no GL objects
    /// until the first bind. Without framebuffer support no GL object is ever made.
    FrameBufferObject(int samples, int width, int height);
    /// Releases the GL objects.
    ~FrameBufferObject();
    FrameBufferObject(const FrameBufferObject&) = delete;
    FrameBufferObject& operator=(const FrameBufferObject&) = delete;

    /// Texture mode: binds the framebuffer of the first texture's size (made on first use) with
    /// `textures`[0 .. count - 1] as colour attachments 0 .. count - 1 and as the draw buffers.
    /// Returns true.
    bool bindTextures(const SimpleTextureInterface* const* textures, int count);
    /// When bound: binds framebuffer 0 and clears `bound`.
    void unbind();
    /// Texture mode: detaches the colour textures from the framebuffer of every size met; the
    /// framebuffer binding stays as it was. GL keeps a texture alive while a framebuffer that is not
    /// bound holds it, so a texture deleted while still attached is freed only once this runs
    /// or its framebuffer takes another texture; temporaries are let go this way before they go.
    void soltarColores();
    /// Deletes every GL object this target made and empties `sizeCache`.
    void release();

    /// Whether this process's context offers framebuffers (after the first construction).
    static bool framebuffersAvailable();

    unsigned colorRenderbuffer = kNoName;         ///< multisample colour (multisample mode)
    unsigned depthRenderbuffer = kNoName;         ///< multisample depth (multisample mode)
    int width = -1;                               ///< size of the current attachment set
    int height = -1;
    unsigned framebuffer = kNoName;               ///< framebuffer in use
    unsigned depthStencilRenderbuffer = kNoName;  ///< depth-stencil of the current size (texture mode)
    bool bound = false;                           ///< this target is the bound framebuffer
    int samples = -1;                             ///< -1: texture mode; else the sample count used
    std::vector<SizeEntry> sizeCache;             ///< texture mode: every size met so far
    int coloresUsados = 0;                        ///< most colour attachments one bind used
};

/// Copies the colour of `source` (0,0 .. source size) onto `destination` (0,0 .. destination
/// size) with linear filtering, the source bound for reading and the destination for drawing.
/// Does nothing without framebuffer support.
void blitFramebuffer(const FrameBufferObject& source, const FrameBufferObject& destination, int sourceWidth,
                     int sourceHeight, int destinationWidth, int destinationHeight);
