// A context that offers no framebuffers: GLEW is told that neither GL 3.0 nor either
// framebuffer extension is there before the first target of the process chooses its entry
// points, so targets make no GL object and the blit leaves the destination alone.
#include "render/FrameBufferObject.h"
#include "render/TexturaGL.h"

#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

using SinFramebuffers = cuevora::test::GlTest;

TEST_F(SinFramebuffers, TargetsMakeNothingAndTheBlitDoesNothing) {
    __GLEW_VERSION_3_0 = GL_FALSE;
    __GLEW_ARB_framebuffer_object = GL_FALSE;
    __GLEW_EXT_framebuffer_object = GL_FALSE;
    FrameBufferObject ms(4, 32, 32);
    if (FrameBufferObject::framebuffersAvailable())
        GTEST_SKIP() << "another test of this process chose the entry points first";
    EXPECT_EQ(ms.framebuffer, FrameBufferObject::kNoName);
    EXPECT_EQ(ms.colorRenderbuffer, FrameBufferObject::kNoName);

    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TexturaGL t;
    t.create(16, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    FrameBufferObject fbo(-1, 0, 0);
    const SimpleTextureInterface* una[1] = {&t};
    EXPECT_TRUE(fbo.bindTextures(una, 1));
    EXPECT_TRUE(fbo.sizeCache.empty());
    blitFramebuffer(ms, fbo, 32, 32, 16, 16);
    GLint enlazado = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &enlazado);
    EXPECT_EQ(static_cast<unsigned>(enlazado), gl->targetFramebuffer());
    EXPECT_EQ(gl->pixel(4, 4), (cuevora::test::Rgba8{0, 255, 0, 255}));
}

}  // namespace
