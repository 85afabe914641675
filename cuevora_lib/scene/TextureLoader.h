// The texture loader thread and its two queues: decode jobs, and the uploads of decoded jobs
// that the GL thread runs. Textures are decoded and uploaded at once by loadTexture, so nothing
// is ever queued; the thread waits on its empty queue from start-up until the program ends.
#pragma once

#include <functional>

/// A queued texture load: a decode step (any thread) and the upload step it leads to (GL thread).
struct TextureJob {
    std::function<bool()> decode;
    std::function<void()> upload;
};

/// Starts the loader thread, once; the program's initialisation step calls it.
void startTextureLoader();
/// Stops and joins the loader thread; the program's shut-down calls it (also done at exit).
void stopTextureLoader();
/// Queues a job for the loader thread (started when needed); false, nothing queued, once the
/// loader has stopped.
bool queueTextureJob(TextureJob job);
/// Runs at most one queued upload; true when it ran one. GL thread.
bool uploadPendingTextures();
/// Returns once both queues are empty, running queued uploads meanwhile; the number it ran.
int waitForTextureLoads();
