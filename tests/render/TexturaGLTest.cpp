// The renderer's texture object under Mesa's llvmpipe: sizes, formats and the parameters every
// texture gets, its upload, and its deletion.
#include "render/TexturaGL.h"

#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using TexturaGLTest = cuevora::test::GlTest;

// Reads from whichever texture is bound to GL_TEXTURE_2D, so the caller binds first. A failed
// query leaves value at 0, which equals none of the constants expected below.
GLint parametro(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TEST_F(TexturaGLTest, EveryTextureGetsTheSameParameters) {
    // Six RGBA texels for a 3 x 2 picture; only the first is given, the other twenty floats are
    // zero.
    const float data[4 * 6] = {0.25f, 0.5f, 0.75f, 1.0f};
    // One colour and one depth format, because the depth-comparison parameters are expected on
    // both.
    for (const GLenum formato : {GLenum(GL_RGBA16F), GLenum(GL_DEPTH_COMPONENT24)}) {
        SCOPED_TRACE(formato);
        TexturaGL t;
        EXPECT_EQ(t.getTextureId(), -1);
        if (formato == GL_RGBA16F)
            t.create(3, 2, GL_RGBA16F, GL_RGBA, GL_FLOAT, data);
        else
            t.create(3, 2, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        ASSERT_NE(t.getTextureId(), -1);
        EXPECT_EQ(t.getWidth(), 3);
        EXPECT_EQ(t.getHeight(), 2);
        EXPECT_EQ(t.internalFormat, formato);
        EXPECT_EQ(t.pixelType, static_cast<unsigned>(GL_FLOAT));
        // The parameter, level and image queries below all act on the bound texture, not on t.
        glBindTexture(GL_TEXTURE_2D, t.textureId);
        EXPECT_EQ(parametro(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(parametro(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(parametro(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(parametro(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(parametro(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
        EXPECT_EQ(parametro(GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
        GLint ancho = 0, interno = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &ancho);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &interno);
        EXPECT_EQ(ancho, 3);
        EXPECT_EQ(interno, static_cast<GLint>(formato));
        // Only the colour texture was given data; the depth one got nullptr, so its contents are
        // undefined. Index 1 is the first texel's green, and 0.5 survives the half-float format
        // exactly.
        if (formato == GL_RGBA16F) {
            float leido[4 * 6] = {};
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, leido);
            EXPECT_FLOAT_EQ(leido[1], 0.5f);
        }
    }
}

TEST_F(TexturaGLTest, DestructionDeletesTheTexture) {
    GLuint nombre = 0;
    {
        // The inner block ends t's life before the last check, so the name is copied out while t
        // still exists.
        TexturaGL t;
        t.create(4, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        nombre = t.textureId;
        EXPECT_TRUE(glIsTexture(nombre));
    }
    EXPECT_FALSE(glIsTexture(nombre));
}

}  // namespace
