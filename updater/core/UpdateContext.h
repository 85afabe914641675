// What the work of a version step reaches: the shared state, the window, the web site, the
// local service's controller, the extractor, and a way to wait (tests step time instead).
#pragma once

#include "core/ManifestRequest.h"

#include <functional>
#include <string>

class UpdaterView;
struct UpdaterState;
namespace platform {
class ServiceController;
}

/// Debian's 7-Zip console extractor.
inline constexpr const char* DEFAULT_EXTRACTOR = "/usr/bin/7zr";

struct UpdateContext {
    UpdaterState& state;
    UpdaterView& view;
    UpdateSite site;
    platform::ServiceController& service;
    /// Waits the given milliseconds.
    std::function<void(int)> sleepMs;
    /// The extractor program.
    std::string extractor = DEFAULT_EXTRACTOR;
    /// Starts the updater anew (its program file was replaced and steps remain) and ends this
    /// process; returns false when it could not be started.
    std::function<bool()> startNewUpdater = [] { return false; };
};

/// A real wait of `ms` milliseconds.
void sleepMilliseconds(int ms);
