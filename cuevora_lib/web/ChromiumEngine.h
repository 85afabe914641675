// The online client's running Chromium: started once from the chromium program found on PATH,
// asked for its version (which the game's user agent names), and the owner of every page the
// game opens. Its one engine thread hands each page the events of its session and tells it when
// its target is gone, or when the browser itself went away.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web/BrowserEngine.h"
#include "web/Chromium.h"
#include "web/PageBridgeHelper.h"

namespace web {

/// The directory entries of `searchPath` (a PATH value) are searched in order for an executable
/// `program`; its full path, or empty when none has it.
std::string findOnPath(const std::string& program, const std::string& searchPath);

/// What a page hears from the engine, on the engine thread.
struct PageListener {
    /// An event of the page's own session.
    std::function<void(const BrowserEvent&)> onEvent;
    /// The page's target was destroyed (`browserGone` false), or the browser ended under it
    /// (`browserGone` true). Called once.
    std::function<void(bool browserGone)> onClosed;
};

class ChromiumEngine {
public:
    /// How long start-up and each page's set-up wait for the browser's answers. A browser that
    /// answers ends the wait at once; on a slow or busy machine its first start (a new profile
    /// folder, every process spawned) can take well over half a minute, and a cut there would
    /// leave the game without its web menu.
    static constexpr std::chrono::milliseconds defaultBound{120000};

    /// An engine that has not started its browser.
    ChromiumEngine();
    /// Stops the browser (see stop).
    ~ChromiumEngine();
    ChromiumEngine(const ChromiumEngine&) = delete;
    ChromiumEngine& operator=(const ChromiumEngine&) = delete;

    /// Starts `program` with the game's command line for `options` and asks for its version,
    /// waiting at most `bound`; false, with the reason in `lastError` and no browser left running,
    /// when it could not be started or did not answer (an engine starts once).
    bool start(const std::string& program, const ChromiumOptions& options,
               std::chrono::milliseconds bound = defaultBound);

    /// Opens a page of the game: a target on about:blank with a flat session, told the game's
    /// user agent and accept-language before anything is loaded. `listener` hears the page from
    /// the moment its target exists. On failure the page's error says why and nothing is kept.
    PageSession openPage(PageListener listener, std::chrono::milliseconds bound = defaultBound);
    /// Forgets the listener of the page `targetId` (its events are dropped from now on).
    void forgetPage(const std::string& targetId);

    /// The running browser's pipe (commands, answers, events).
    BrowserEngine& engine();
    /// The user agent that every page gets; set by start.
    std::string userAgent() const;
    /// The browser's version as it reports it ("156.0.8078.149"); set by start.
    std::string version() const;
    /// The reason the last start failed.
    std::string lastError() const;
    /// Ends the browser (closing its pipe first, see BrowserEngine::stop); every page still known
    /// hears it closed, as when the browser goes away. A second stop does nothing.
    StopOutcome stop();

    /// How the pages' bridge is made: the helper program, its folder and the facts it passes on.
    /// With no program every page gets the bridge without texts.
    PageBridgeSettings pageBridge;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace web
