// The check that a GL or FTGL call runs on the Graphics thread: the thread on which the game's
// OpenGL context is current. A call from any other thread would draw into no context or race
// the frame, so in checked builds (debug builds, and the sanitizer build the tests run in) it
// ends the program at once with the name of the call; other builds compile the check away.
#pragma once

/// True when an OpenGL context is current on the calling thread.
bool onGraphicsThread();

/// Ends the program with "<where> called outside the Graphics thread" on stderr.
[[noreturn]] void failOutsideGraphicsThread(const char* where);

#if !defined(NDEBUG) || defined(CUEVORA_CHECK_GL_THREAD)
#define CUEVORA_REQUIRE_GRAPHICS_THREAD(where) \
    do {                                       \
        if (!onGraphicsThread()) failOutsideGraphicsThread(where); \
    } while (false)
#else
#define CUEVORA_REQUIRE_GRAPHICS_THREAD(where) \
    do {                                       \
    } while (false)
#endif

/// True when this build checks the thread of GL calls.
bool graphicsThreadChecksEnabled();
