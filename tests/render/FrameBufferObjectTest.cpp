// Render targets under Mesa's llvmpipe: the multisample target's buffers, texture-mode binds
// with their per-size cache and draw buffers, the linear blit read back, and release counted
// through the GL names.
#include "render/FrameBufferObject.h"
#include "render/TexturaGL.h"

#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Exercises render targets on a live GL context, checking results by asking GL itself as well as
// the object's fields. Two kinds of target appear: one built with a sample count and a size, which
// has its own renderbuffers, and one built with -1, 0, 0, which gets its framebuffer from the
// textures given to bindTextures. The checks run from creation, through the cache of framebuffers
// by size and the detaching of colours, to blits whose pixels are read back. The fixture has a
// target of its own, and tests return to it with gl->bindTarget() after binding others.
class Objetivos : public cuevora::test::GlTest {
protected:
    // Binds the renderbuffer to query it and leaves binding 0 behind, not the caller's earlier
    // one. A query that GL rejects leaves value at -1, which matches no expected size or format.
    GLint renderbuffer(unsigned name, GLenum what) {
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        GLint value = -1;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, what, &value);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return value;
    }
};

TEST_F(Objetivos, MultisampleTargetHasColourAndDepthAtItsSizeWithTheSamplesOffered) {
    GLint maximo = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maximo);
    ASSERT_GT(maximo, 0);
    // Asks for twice what the driver offers: with a maximum of 4 the request is 8 and the samples
    // field must read 4. GL refuses storage with more samples than its maximum.
    FrameBufferObject ms(maximo * 2, 96, 64);
    ASSERT_TRUE(FrameBufferObject::framebuffersAvailable());
    EXPECT_EQ(ms.samples, maximo);
    EXPECT_EQ(ms.width, 96);
    EXPECT_EQ(ms.height, 64);
    EXPECT_FALSE(ms.bound);
    EXPECT_EQ(renderbuffer(ms.colorRenderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA16F);
    EXPECT_EQ(renderbuffer(ms.colorRenderbuffer, GL_RENDERBUFFER_WIDTH), 96);
    EXPECT_EQ(renderbuffer(ms.colorRenderbuffer, GL_RENDERBUFFER_HEIGHT), 64);
    EXPECT_EQ(renderbuffer(ms.colorRenderbuffer, GL_RENDERBUFFER_SAMPLES), maximo);
    EXPECT_EQ(renderbuffer(ms.depthRenderbuffer, GL_RENDERBUFFER_WIDTH), 96);
    EXPECT_GT(renderbuffer(ms.depthRenderbuffer, GL_RENDERBUFFER_DEPTH_SIZE), 0);
    // glCheckFramebufferStatus looks at whatever is bound, so the target is bound first and the
    // fixture's own is put back before the release.
    glBindFramebuffer(GL_FRAMEBUFFER, ms.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl->bindTarget();

    // The names are copied first because the checks below need them after release(), whatever it
    // leaves in the fields.
    const unsigned nombres[3] = {ms.framebuffer, ms.colorRenderbuffer, ms.depthRenderbuffer};
    ms.release();
    EXPECT_FALSE(glIsFramebuffer(nombres[0]));
    EXPECT_FALSE(glIsRenderbuffer(nombres[1]));
    EXPECT_FALSE(glIsRenderbuffer(nombres[2]));
    ms.release();  // twice is harmless
}

TEST_F(Objetivos, TextureTargetKeepsOneFramebufferPerSizeAndItsDrawBuffers) {
    TexturaGL grande, pequena, otra;
    // grande and otra share a size so that one framebuffer can hold both; pequena differs, to
    // force a second cache entry.
    grande.create(1024, 768, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    pequena.create(512, 384, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    otra.create(1024, 768, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    FrameBufferObject fbo(-1, 0, 0);
    EXPECT_EQ(fbo.framebuffer, FrameBufferObject::kNoName);
    EXPECT_TRUE(fbo.sizeCache.empty());

    const SimpleTextureInterface* dos[2] = {&grande, &otra};
    ASSERT_TRUE(fbo.bindTextures(dos, 2));
    EXPECT_TRUE(fbo.bound);
    // Kept to recognise the same framebuffer when the 1024 by 768 size comes back.
    const unsigned primero = fbo.framebuffer;
    GLint drawBuffer = 0;
    // The list of draw buffers is stored in the framebuffer object, so this reads the setting of
    // the one just bound.
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT1);
    GLint adjunto = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &adjunto);
    EXPECT_EQ(static_cast<unsigned>(adjunto), otra.textureId);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &adjunto);
    EXPECT_EQ(static_cast<unsigned>(adjunto), fbo.depthStencilRenderbuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    const SimpleTextureInterface* una[1] = {&pequena};
    fbo.bindTextures(una, 1);
    EXPECT_NE(fbo.framebuffer, primero);
    EXPECT_EQ(fbo.width, 512);
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_NONE);

    // Back to the first size, now with one texture where two were attached. The cached framebuffer
    // must return without a third entry, and draw buffer 1 must be GL_NONE although this same
    // framebuffer had it on GL_COLOR_ATTACHMENT1 before: the list has to be set on each bind, not
    // just at creation.
    una[0] = &grande;
    fbo.bindTextures(una, 1);
    EXPECT_EQ(fbo.framebuffer, primero);
    ASSERT_EQ(fbo.sizeCache.size(), 2u);
    glGetIntegerv(GL_DRAW_BUFFER1, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_NONE);

    // Drawing reaches the bound texture.
    glViewport(0, 0, 1024, 768);
    // Opaque blue, so in the first RGBA texel byte 2 reads 255 and byte 0 reads 0.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo.unbind();
    EXPECT_FALSE(fbo.bound);
    GLint enlazado = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &enlazado);
    EXPECT_EQ(enlazado, 0);
    std::vector<std::uint8_t> texeles(1024 * 768 * 4);
    glBindTexture(GL_TEXTURE_2D, grande.textureId);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texeles.data());
    EXPECT_EQ(texeles[2], 255);
    EXPECT_EQ(texeles[0], 0);

    // A copy, since release() empties the cache that holds the names to check.
    const std::vector<FrameBufferObject::SizeEntry> hechos = fbo.sizeCache;
    fbo.release();
    EXPECT_TRUE(fbo.sizeCache.empty());
    for (const auto& e : hechos) {
        EXPECT_FALSE(glIsFramebuffer(e.framebuffer));
        EXPECT_FALSE(glIsRenderbuffer(e.depthStencilRenderbuffer));
    }
    gl->bindTarget();
}

TEST_F(Objetivos, LettingGoOfTheColoursDetachesThemAtEverySizeAndKeepsTheBinding) {
    // A texture deleted while a framebuffer that is not bound holds it stays alive (and its
    // memory taken) until the framebuffer lets it go.
    TexturaGL a, b, c;
    a.create(64, 32, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    b.create(64, 32, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    c.create(16, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    FrameBufferObject fbo(-1, 0, 0);
    const SimpleTextureInterface* dos[2] = {&a, &b};
    fbo.bindTextures(dos, 2);
    const SimpleTextureInterface* una[1] = {&c};
    // The second size makes cache entry 1 with c, while entry 0 keeps a and b. Binding the
    // fixture's target next means neither entry is current when the colours are let go.
    fbo.bindTextures(una, 1);
    gl->bindTarget();
    // Puts the previous binding back after looking, so that the later check of the binding sees
    // what soltarColores() left and not a trace of this helper.
    const auto adjunto = [](unsigned framebuffer, GLenum punto) {
        GLint previo = 0, nombre = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previo);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, punto, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &nombre);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previo));
        return nombre;
    };
    ASSERT_EQ(fbo.sizeCache.size(), 2u);
    EXPECT_EQ(static_cast<unsigned>(adjunto(fbo.sizeCache[0].framebuffer, GL_COLOR_ATTACHMENT1)), b.textureId);
    EXPECT_EQ(static_cast<unsigned>(adjunto(fbo.sizeCache[1].framebuffer, GL_COLOR_ATTACHMENT0)), c.textureId);

    fbo.soltarColores();
    // Both colour points must be empty at both sizes, while the depth renderbuffer stays attached
    // so that the entry can be used again.
    for (const FrameBufferObject::SizeEntry& e : fbo.sizeCache) {
        EXPECT_EQ(adjunto(e.framebuffer, GL_COLOR_ATTACHMENT0), 0) << e.width;
        EXPECT_EQ(adjunto(e.framebuffer, GL_COLOR_ATTACHMENT1), 0) << e.width;
        EXPECT_EQ(static_cast<unsigned>(adjunto(e.framebuffer, GL_DEPTH_ATTACHMENT)), e.depthStencilRenderbuffer);
    }
    GLint enlazado = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &enlazado);
    EXPECT_EQ(static_cast<unsigned>(enlazado), gl->targetFramebuffer());
    // The target binds as before afterwards.
    fbo.bindTextures(una, 1);
    EXPECT_EQ(static_cast<unsigned>(adjunto(fbo.sizeCache[1].framebuffer, GL_COLOR_ATTACHMENT0)), c.textureId);
    fbo.release();
    gl->bindTarget();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Objetivos, BlitResolvesTheSceneAndScalesWithLinearFiltering) {
    // The multisample scene resolved into a texture of its size.
    FrameBufferObject escena(4, 32, 32);
    glBindFramebuffer(GL_FRAMEBUFFER, escena.framebuffer);
    glViewport(0, 0, 32, 32);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TexturaGL resuelta;
    resuelta.create(32, 32, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    FrameBufferObject destino(-1, 0, 0);
    const SimpleTextureInterface* t[1] = {&resuelta};
    destino.bindTextures(t, 1);
    // A multisample source can only be resolved between rectangles of equal size, hence 32 by 32
    // on both sides.
    blitFramebuffer(escena, destino, 32, 32, 32, 32);
    std::vector<std::uint8_t> texeles(32 * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, resuelta.textureId);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texeles.data());
    EXPECT_EQ(texeles[0], 255);
    EXPECT_EQ(texeles[1], 0);

    // A black and a white texel stretched over eight: linear filtering gives the steps between.
    const unsigned char dos[] = {0, 0, 0, 255, 255, 255, 255, 255};
    TexturaGL origen;
    origen.create(2, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, dos);
    TexturaGL ancha;
    ancha.create(8, 1, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    FrameBufferObject fuente(-1, 0, 0);
    const SimpleTextureInterface* o[1] = {&origen};
    fuente.bindTextures(o, 1);
    const SimpleTextureInterface* a[1] = {&ancha};
    destino.bindTextures(a, 1);
    // The centre of output pixel i falls at (i + 0.5) / 4 in the source, whose texel centres lie
    // at 0.5 and 1.5. Pixel 2 falls at 0.625, an eighth of the way to white, or about 32; pixels
    // 3, 4 and 5 give about 96, 159 and 223. Nearest filtering would give only 0 and 255.
    blitFramebuffer(fuente, destino, 2, 1, 8, 1);
    std::vector<std::uint8_t> fila(8 * 4);
    glBindTexture(GL_TEXTURE_2D, ancha.textureId);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, fila.data());
    int intermedios = 0;
    for (int i = 0; i < 8; ++i)
        if (fila[static_cast<std::size_t>(i * 4)] > 10 && fila[static_cast<std::size_t>(i * 4)] < 245) ++intermedios;
    // Exact arithmetic gives four steps between; asking for two leaves room for the driver's
    // filtering precision.
    EXPECT_GE(intermedios, 2);
    EXPECT_LT(fila[0], fila[4 * 4]);
    gl->bindTarget();
}

}  // namespace
