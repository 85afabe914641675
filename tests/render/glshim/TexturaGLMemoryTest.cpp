// Running out of GPU memory during an upload, which Mesa never does: this program stands its
// own glGetError in for the library's (the executable's definition is the one every call of the
// program binds to), answering GL_OUT_OF_MEMORY once when told and forwarding otherwise.
#include "render/TexturaGL.h"

#include "support/GlTestContext.h"

#include <GL/glew.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <new>

namespace {

bool faltaMemoria = false;

}  // namespace

extern "C" GLenum glGetError() {
    using GetError = GLenum (*)();
    static const auto real = reinterpret_cast<GetError>(dlsym(RTLD_NEXT, "glGetError"));
    // The shim answers only for the upload: the call right after glTexImage2D is the second
    // since the flag was raised (the first clears earlier errors).
    static int llamadas = 0;
    if (faltaMemoria && ++llamadas == 2) {
        faltaMemoria = false;
        llamadas = 0;
        return GL_OUT_OF_MEMORY;
    }
    return real ? real() : GL_NO_ERROR;
}

namespace {

using TexturaSinMemoria = cuevora::test::GlTest;

TEST_F(TexturaSinMemoria, AnUploadOutOfMemoryRaisesBadAlloc) {
    TexturaGL t;
    faltaMemoria = true;
    EXPECT_THROW(t.create(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE), std::bad_alloc);
    EXPECT_FALSE(faltaMemoria);
    // Another error is ignored, and a later upload works.
    TexturaGL u;
    EXPECT_NO_THROW(u.create(-1, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE));
    EXPECT_NO_THROW(t.create(8, 8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE));
    EXPECT_TRUE(glIsTexture(t.textureId));
}

}  // namespace
