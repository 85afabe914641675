// The callable that long loads (scene loading above all) call between their steps, and every
// 100 ms while they wait for a loader thread, so that the window stays responsive. The renderer
// installs the window's message pump when it starts; until then nothing is called.
#pragma once

#include <functional>

/// Installs the callable (an empty one removes it).
void instalarCallbackCarga(std::function<void()> callback);
/// Calls the installed callable, if any, on the calling thread.
void llamarCallbackCarga();
