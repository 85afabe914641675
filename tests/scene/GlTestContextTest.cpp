// The headless GL context that the drawing tests stand on: a compatibility profile (immediate
// mode and the fixed-function state work), GLSL compiles, and pixels read back as drawn.
#include "support/GlTestContext.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

namespace {

using cuevora::test::GlTest;
using cuevora::test::Rgba8;

TEST_F(GlTest, ClearsAndDrawsInImmediateModeOnTheOffscreenTarget) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl->pixel(5, 5), (Rgba8{0, 0, 255, 255})) << gl->describe();

    // A red triangle over the right half through the fixed-function pipeline.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(0.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(gl->pixel(gl->width() - 2, 2), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(gl->pixel(2, gl->height() - 2), (Rgba8{0, 0, 255, 255}));
}

TEST_F(GlTest, OffersGlslAndFrameBufferObjects) {
    ASSERT_NE(glCreateShader, nullptr);
    const char* source = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    glDeleteShader(shader);
    EXPECT_EQ(compiled, GL_TRUE) << gl->describe();
    EXPECT_NE(gl->targetFramebuffer(), 0u);
}

TEST(GlTestContextTwice, OneProcessOpensContextsOneAfterAnother) {
    for (int i = 0; i < 2; ++i) {
        cuevora::test::GlTestContext context(32, 16);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(context.pixel(31, 15), (Rgba8{0, 255, 0, 255}));
    }
}

}  // namespace
