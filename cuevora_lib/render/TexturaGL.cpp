/*
 * Makes one GL texture, records its size and formats, and deletes its name with the object.
 */
#include "render/TexturaGL.h"

#include "render/HiloGrafico.h"

#include <GL/glew.h>

#include <new>

TexturaGL::~TexturaGL() {
    // An object that never got a texture skips both the thread check and the GL call.
    if (textureId != 0xFFFFFFFFu) {
        CUEVORA_REQUIRE_GRAPHICS_THREAD("TexturaGL::~TexturaGL");
        glDeleteTextures(1, &textureId);
    }
}

void TexturaGL::create(int w, int h, unsigned internal, unsigned format, unsigned type, const void* data) {
    CUEVORA_REQUIRE_GRAPHICS_THREAD("TexturaGL::create");
    // A texture made again replaces the earlier one rather than leaking it.
    if (textureId != 0xFFFFFFFFu) glDeleteTextures(1, &textureId);
    GLuint name = 0;
    glGenTextures(1, &name);
    textureId = name;
    width = w;
    height = h;
    internalFormat = internal;
    pixelFormat = format;
    pixelType = type;
    glBindTexture(GL_TEXTURE_2D, name);
    // Clear earlier errors (bounded: a lost context keeps reporting one).
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, data);
    // Read before the parameter calls so that it tells of the upload; the throw waits until the
    // end, when textureId already holds the name and the destructor can delete it.
    const GLenum uploadError = glGetError();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The comparison takes effect on depth formats; colour textures ignore it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (uploadError == GL_OUT_OF_MEMORY) throw std::bad_alloc();
}
