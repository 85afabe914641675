/*
 * Makes, binds and deletes framebuffers through one process-wide table of entry points. A
 * multisample target gets all its GL objects in the constructor, whereas a texture target gets
 * them in `bindTextures`, one set per size, and remembers them in `sizeCache`. The members
 * `framebuffer`, `width` and `height` describe the set in use, so binding at an unchanged size
 * skips the lookup. `release` chooses what to delete from the sample count and the colour
 * renderbuffer's name. Without framebuffer support the functions return before touching any GL
 * object.
 */
#include "render/FrameBufferObject.h"

#include "render/FuncionesFbo.h"
#include "render/HiloGrafico.h"
#include "scene/TextureStage.h"

#include <GL/glew.h>

#include <algorithm>
#include <mutex>

namespace {

// The entry points of this process's context, chosen once.
FuncionesFbo funciones;
std::once_flag elegidas;

// The first caller fixes the choice for the whole process. GLEW must be initialised by then, since
// its flags are false before that and the table would stay empty for good.
const FuncionesFbo& entryPoints() {
    std::call_once(elegidas, [] {
        funciones = tomarFuncionesFbo(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object, GLEW_EXT_framebuffer_object);
    });
    return funciones;
}

bool available(const FuncionesFbo& f) { return f.tipo != FuncionesFbo::Tipo::ninguno; }

}  // namespace

bool FrameBufferObject::framebuffersAvailable() { return available(entryPoints()); }

FrameBufferObject::FrameBufferObject(int samplesIn, int w, int h) : samples(samplesIn) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FrameBufferObject::FrameBufferObject");
    const FuncionesFbo& f = entryPoints();
    // Leaves the size at -1 and the framebuffer at `kNoName`, which makes the first `bindTextures`
    // build a set.
    if (w == 0 || h == 0 || !available(f)) return;

    width = w;
    height = h;
    GLint maximum = 0;
    glGetIntegerv(f.maxSamples, &maximum);
    // GL refuses storage with more samples than its maximum: 16 asked for with a maximum of 8
    // becomes 8. The colour and depth buffers must share one count for the framebuffer to be
    // complete.
    samples = std::min(samples, static_cast<int>(maximum));

    GLuint names[2] = {0, 0};
    f.genRenderbuffers(2, names);
    colorRenderbuffer = names[0];
    depthRenderbuffer = names[1];
    f.bindRenderbuffer(f.renderbuffer, colorRenderbuffer);
    f.renderbufferStorageMultisample(f.renderbuffer, samples, GL_RGBA16F, w, h);
    f.bindRenderbuffer(f.renderbuffer, depthRenderbuffer);
    f.renderbufferStorageMultisample(f.renderbuffer, samples, GL_DEPTH_COMPONENT, w, h);
    f.bindRenderbuffer(f.renderbuffer, 0);

    GLuint fb = 0;
    f.genFramebuffers(1, &fb);
    framebuffer = fb;
    f.bindFramebuffer(f.framebuffer, fb);
    f.framebufferRenderbuffer(f.framebuffer, f.colorAttachment0, f.renderbuffer, colorRenderbuffer);
    f.framebufferRenderbuffer(f.framebuffer, f.depthAttachment, f.renderbuffer, depthRenderbuffer);
    f.bindFramebuffer(f.framebuffer, 0);
}

FrameBufferObject::~FrameBufferObject() { release(); }

bool FrameBufferObject::bindTextures(const SimpleTextureInterface* const* textures, int count) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FrameBufferObject::bindTextures");
    const FuncionesFbo& f = entryPoints();
    // True here does not mean that something was bound: no support, no textures or a null first
    // texture also return it.
    if (!available(f) || count < 1 || !textures || !textures[0]) return true;

    const int w = textures[0]->getWidth();
    const int h = textures[0]->getHeight();
    // Only the first texture's size is compared, and it decides the depth-stencil buffer for all
    // of them. A target alternating between 1920x1080 and 960x540 ends up with two entries and
    // switches between them from then on.
    if (w != width || h != height || framebuffer == kNoName) {
        const auto cached = std::find_if(sizeCache.begin(), sizeCache.end(),
                                         [&](const SizeEntry& e) { return e.width == w && e.height == h; });
        if (cached != sizeCache.end()) {
            framebuffer = cached->framebuffer;
            depthStencilRenderbuffer = cached->depthStencilRenderbuffer;
        } else {
            GLuint fb = 0;
            GLuint depth = 0;
            f.genFramebuffers(1, &fb);
            f.genRenderbuffers(1, &depth);
            f.bindRenderbuffer(f.renderbuffer, depth);
            // One packed buffer serves both depth and stencil, hence the two attachments of the
            // same name below.
            f.renderbufferStorage(f.renderbuffer, f.depth24Stencil8, w, h);
            f.bindRenderbuffer(f.renderbuffer, 0);
            f.bindFramebuffer(f.framebuffer, fb);
            f.framebufferRenderbuffer(f.framebuffer, f.depthAttachment, f.renderbuffer, depth);
            f.framebufferRenderbuffer(f.framebuffer, f.stencilAttachment, f.renderbuffer, depth);
            framebuffer = fb;
            depthStencilRenderbuffer = depth;
            sizeCache.push_back({w, h, fb, depth});
        }
        width = w;
        height = h;
    }
    f.bindFramebuffer(f.framebuffer, framebuffer);
    bound = true;

    // Keeps the highest count, not the latest, because a bind with fewer textures leaves the
    // higher attachments of an earlier one in place for `soltarColores` to detach.
    coloresUsados = std::max(coloresUsados, count);
    std::vector<GLenum> drawBuffers;
    for (int j = 0; j < count; ++j) drawBuffers.push_back(f.colorAttachment0 + static_cast<GLenum>(j));
    // The draw buffer list belongs to the bound framebuffer, so it has to be set after the bind.
    glDrawBuffers(count, drawBuffers.data());
    for (int j = 0; j < count; ++j) {
        // A null texture or a negative id becomes 0, which detaches whatever that attachment held.
        const int id = textures[j] ? textures[j]->getTextureId() : 0;
        f.framebufferTexture2D(f.framebuffer, f.colorAttachment0 + static_cast<GLenum>(j), GL_TEXTURE_2D,
                               static_cast<GLuint>(std::max(id, 0)), 0);
    }
    return true;
}

void FrameBufferObject::unbind() {
    // A target that is not marked bound leaves the binding alone, so it cannot displace another
    // target's framebuffer.
    if (!bound) return;
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FrameBufferObject::unbind");
    const FuncionesFbo& f = entryPoints();
    if (available(f)) f.bindFramebuffer(f.framebuffer, 0);
    bound = false;
}

void FrameBufferObject::soltarColores() {
    const FuncionesFbo& f = entryPoints();
    if (!available(f) || samples != -1 || sizeCache.empty()) return;
    CUEVORA_REQUIRE_GRAPHICS_THREAD("FrameBufferObject::soltarColores");
    // Detaching requires binding each framebuffer in turn, so the current binding is noted here
    // and put back at the end.
    GLint previo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previo);
    for (const SizeEntry& e : sizeCache) {
        f.bindFramebuffer(f.framebuffer, e.framebuffer);
        // The count is the peak over all sizes, so some framebuffers may have fewer textures;
        // detaching an empty attachment changes nothing.
        for (int j = 0; j < coloresUsados; ++j)
            f.framebufferTexture2D(f.framebuffer, f.colorAttachment0 + static_cast<GLenum>(j), GL_TEXTURE_2D, 0, 0);
    }
    f.bindFramebuffer(f.framebuffer, static_cast<GLuint>(previo));
}

void FrameBufferObject::release() {
    const FuncionesFbo& f = entryPoints();
    if (!available(f)) {
        sizeCache.clear();
        return;
    }
    // Also reached by a multisample target that made no objects or has already released them. Its
    // cache is then normally empty, so a second release deletes nothing.
    if (samples == -1 || colorRenderbuffer == kNoName) {
        if (!sizeCache.empty()) CUEVORA_REQUIRE_GRAPHICS_THREAD("FrameBufferObject::release");
        for (const SizeEntry& e : sizeCache) {
            GLuint fb = e.framebuffer;
            GLuint depth = e.depthStencilRenderbuffer;
            f.bindFramebuffer(f.framebuffer, fb);
            f.framebufferTexture2D(f.framebuffer, f.colorAttachment0, GL_TEXTURE_2D, 0, 0);
            f.framebufferRenderbuffer(f.framebuffer, f.depthAttachment, f.renderbuffer, 0);
            f.framebufferRenderbuffer(f.framebuffer, f.stencilAttachment, f.renderbuffer, 0);
            f.deleteFramebuffers(1, &fb);
            f.deleteRenderbuffers(1, &depth);
            // Framebuffer 0 stays bound afterwards; unlike `soltarColores`, this does not bring
            // back the earlier binding.
            f.bindFramebuffer(f.framebuffer, 0);
        }
        if (!sizeCache.empty()) {
            // Forgetting the names and the size makes the next `bindTextures` build a new set
            // instead of binding a deleted framebuffer.
            framebuffer = kNoName;
            depthStencilRenderbuffer = kNoName;
            width = height = -1;
            bound = false;
        }
    } else {
        CUEVORA_REQUIRE_GRAPHICS_THREAD("FrameBufferObject::release");
        GLuint fb = framebuffer;
        GLuint names[2] = {colorRenderbuffer, depthRenderbuffer};
        f.deleteFramebuffers(1, &fb);
        f.deleteRenderbuffers(2, names);
        framebuffer = colorRenderbuffer = depthRenderbuffer = kNoName;
        bound = false;
    }
    sizeCache.clear();
}

void blitFramebuffer(const FrameBufferObject& source, const FrameBufferObject& destination, int sourceWidth,
                     int sourceHeight, int destinationWidth, int destinationHeight) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("blitFramebuffer");
    const FuncionesFbo& f = entryPoints();
    if (!available(f)) return;
    // A target without a framebuffer stands for framebuffer 0, the window's own.
    const auto name = [](unsigned n) { return n == FrameBufferObject::kNoName ? 0u : n; };
    f.bindFramebuffer(f.readFramebuffer, name(source.framebuffer));
    // Both bindings remain after the copy and neither target's `bound` changes, so the caller must
    // bind what it draws to next.
    f.bindFramebuffer(f.drawFramebuffer, name(destination.framebuffer));
    // GL accepts a multisampled source only when both rectangles have the same dimensions; scaling
    // needs a single-sampled one.
    f.blitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, destinationWidth, destinationHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
}
