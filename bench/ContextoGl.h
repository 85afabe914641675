// The one headless GL context a drawing benchmark program runs in, opened on first use and kept
// until the program ends (a context per run would measure the window system, not the work).
#pragma once

#include "support/GlTestContext.h"

namespace cuevora::bench {

/// The program's context, `width` x `height` pixels (64 x 64 unless said); the first call's
/// size holds for the program's life. Callers make it current on their thread.
inline cuevora::test::GlTestContext& contextoGl(int width = 64, int height = 64) {
    static cuevora::test::GlTestContext gl(width, height);
    return gl;
}

}  // namespace cuevora::bench
