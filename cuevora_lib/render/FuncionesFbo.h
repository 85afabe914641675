// The frame-buffer functions the frame code calls, taken once at GL start-up: the core entry
// points on GL 3.0 or with ARB_framebuffer_object, the EXT ones with EXT_framebuffer_object
// only, none otherwise; and the ten GL constants handed to them. Kept in a table so that the
// frame code never asks which kind it got.
#pragma once

#include <GL/glew.h>

struct FuncionesFbo {
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    GLenum maxSamples = 0;
    GLenum framebuffer = 0;
    GLenum renderbuffer = 0;
    GLenum depthAttachment = 0;
    GLenum colorAttachment0 = 0;
    GLenum stencilAttachment = 0;
    GLenum depth24Stencil8 = 0;
    GLenum readFramebuffer = 0;
    GLenum drawFramebuffer = 0;
    GLenum framebufferComplete = 0;

    /// Which entry points were taken.
    enum class Tipo { ninguno, nucleo, ext };
    Tipo tipo = Tipo::ninguno;
};

/// The table for what the context offers: core entry points when `nucleo`, else EXT ones when
/// `ext`, else an empty table (no entry point, no constant).
FuncionesFbo tomarFuncionesFbo(bool nucleo, bool ext);
