/*
 * Copies GLEW's function pointers and the matching constants into a table returned by value. Core
 * is tested first, so a context offering both kinds gets the core functions. `tipo` leaves
 * `ninguno` only where every pointer is assigned, so testing it is enough before calling through
 * the table.
 */
#include "render/FuncionesFbo.h"

FuncionesFbo tomarFuncionesFbo(bool nucleo, bool ext) {
    FuncionesFbo f;
    if (nucleo) {
        // The pointers are copied as they are now, so GLEW must have loaded them already; a table
        // taken earlier would keep nulls.
        f.genRenderbuffers = glGenRenderbuffers;
        f.bindRenderbuffer = glBindRenderbuffer;
        f.deleteRenderbuffers = glDeleteRenderbuffers;
        f.genFramebuffers = glGenFramebuffers;
        f.bindFramebuffer = glBindFramebuffer;
        f.deleteFramebuffers = glDeleteFramebuffers;
        f.renderbufferStorageMultisample = glRenderbufferStorageMultisample;
        f.renderbufferStorage = glRenderbufferStorage;
        f.framebufferRenderbuffer = glFramebufferRenderbuffer;
        f.framebufferTexture2D = glFramebufferTexture2D;
        f.checkFramebufferStatus = glCheckFramebufferStatus;
        f.blitFramebuffer = glBlitFramebuffer;
        f.tipo = FuncionesFbo::Tipo::nucleo;
    } else if (ext) {
        // The EXT functions take the same parameters as the core ones, so they fit the same
        // pointer types.
        f.genRenderbuffers = glGenRenderbuffersEXT;
        f.bindRenderbuffer = glBindRenderbufferEXT;
        f.deleteRenderbuffers = glDeleteRenderbuffersEXT;
        f.genFramebuffers = glGenFramebuffersEXT;
        f.bindFramebuffer = glBindFramebufferEXT;
        f.deleteFramebuffers = glDeleteFramebuffersEXT;
        f.renderbufferStorageMultisample = glRenderbufferStorageMultisampleEXT;
        f.renderbufferStorage = glRenderbufferStorageEXT;
        f.framebufferRenderbuffer = glFramebufferRenderbufferEXT;
        f.framebufferTexture2D = glFramebufferTexture2DEXT;
        f.checkFramebufferStatus = glCheckFramebufferStatusEXT;
        f.blitFramebuffer = glBlitFramebufferEXT;
        f.tipo = FuncionesFbo::Tipo::ext;
    } else {
        // Every pointer is still null and every constant 0, from the member defaults.
        return f;
    }
    // The EXT constants have the same values as the core ones.
    f.maxSamples = GL_MAX_SAMPLES;
    // Binding to this target sets both the read and the draw framebuffer; the two separate targets
    // below let a blit use different ones.
    f.framebuffer = GL_FRAMEBUFFER;
    f.renderbuffer = GL_RENDERBUFFER;
    f.depthAttachment = GL_DEPTH_ATTACHMENT;
    f.colorAttachment0 = GL_COLOR_ATTACHMENT0;
    f.stencilAttachment = GL_STENCIL_ATTACHMENT;
    f.depth24Stencil8 = GL_DEPTH24_STENCIL8;
    f.readFramebuffer = GL_READ_FRAMEBUFFER;
    f.drawFramebuffer = GL_DRAW_FRAMEBUFFER;
    f.framebufferComplete = GL_FRAMEBUFFER_COMPLETE;
    return f;
}
