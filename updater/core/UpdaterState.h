// What the updater's window thread and its worker share for one run.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct UpdaterState {
    /// The installed version, read at start; a step's target after each applied step.
    std::string installedVersion;
    /// The optional test channel from "./_test" (worker only).
    std::string updateChannel;
    /// Guards `serverLocation`.
    std::mutex serverLocationMutex;
    /// "America", "Asia" or "Europe".
    std::string serverLocation;
    /// Set by Cancel; the worker stops at its next check point.
    std::atomic<bool> cancelRequested{false};
    /// Set when the location changes, so that a running download starts again there.
    std::atomic<bool> restartDownload{false};
    /// 0: Cancel asks to cancel; 1: cancel asked; 2: the worker has finished.
    std::atomic<int> buttonStage{0};
    /// 0: the window may close; 1: a step installs, so closing waits; 2: as 1, and a close was
    /// asked, which happens when the installation ends.
    std::atomic<int> closeHold{0};
    /// Overall download counters in bytes (worker only).
    std::int64_t totalBytes = 0;
    std::int64_t downloadedBytes = 0;

    /// A copy of `serverLocation` taken under its mutex.
    std::string location() {
        std::lock_guard<std::mutex> lock(serverLocationMutex);
        return serverLocation;
    }
};
