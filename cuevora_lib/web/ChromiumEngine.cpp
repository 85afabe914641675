#include "web/ChromiumEngine.h"

#include <unistd.h>

#include <rapidjson/document.h>

#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace web {

std::string findOnPath(const std::string& program, const std::string& searchPath) {
    std::stringstream folders(searchPath);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry would mean the current folder; the client never runs a browser from there.
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

namespace {

// The string at `path` (members by name, one level after another) of the JSON object `json`.
std::string jsonPath(const std::string& json, std::initializer_list<const char*> path) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) return {};
    const rapidjson::Value* value = &document;
    for (const char* name : path) {
        if (!value->IsObject()) return {};
        const auto found = value->FindMember(name);
        if (found == value->MemberEnd()) return {};
        value = &found->value;
    }
    return value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : std::string();
}

// Whether an attached target waits for its debugger before it runs.
bool heldOnStart(const std::string& params) {
    rapidjson::Document document;
    document.Parse(params.c_str(), params.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    const auto waiting = document.FindMember("waitingForDebugger");
    return waiting != document.MemberEnd() && waiting->value.IsBool() && waiting->value.GetBool();
}

}  // namespace

struct ChromiumEngine::State {
    std::mutex mutex;
    // Pages by target id, and the target of each attached session.
    std::map<std::string, PageListener> pages;
    std::map<std::string, std::string> sessions;
    std::string userAgent, version, locale, lastError;
    bool started = false;
    // Last member: its thread calls into the members above until it is stopped or destroyed.
    std::unique_ptr<BrowserEngine> engine;

    void onEvent(const BrowserEvent& event) {
        PageListener listener;
        bool closed = false;
        std::string release;
        {
            std::lock_guard lock(mutex);
            if (event.method == "Target.attachedToTarget") {
                const std::string session = jsonPath(event.params, {"sessionId"});
                const std::string target = jsonPath(event.params, {"targetInfo", "targetId"});
                if (session.empty()) return;
                if (!heldOnStart(event.params)) {
                    if (pages.count(target)) sessions[session] = target;
                    return;
                }
                // A new page held before it loads. A pop-up of a page of the game is its
                // opener's to judge, and its session's events go to the opener; any other (a page
                // the game opens itself, a pop-up of a pop-up) goes on at once.
                const auto opener = pages.find(jsonPath(event.params, {"targetInfo", "openerId"}));
                if (opener == pages.end()) {
                    release = session;
                } else {
                    sessions[session] = opener->first;
                    listener = opener->second;
                }
            } else if (event.method == "Target.detachedFromTarget") {
                const auto session = sessions.find(jsonPath(event.params, {"sessionId"}));
                if (session == sessions.end()) return;
                const auto page = pages.find(session->second);
                if (page != pages.end()) listener = page->second;
                sessions.erase(session);
            } else if (event.method == "Target.targetDestroyed") {
                const auto page = pages.find(jsonPath(event.params, {"targetId"}));
                if (page == pages.end()) return;
                listener = std::move(page->second);
                pages.erase(page);
                closed = true;
            } else {
                const auto session = sessions.find(event.sessionId);
                if (session == sessions.end()) return;
                const auto page = pages.find(session->second);
                if (page == pages.end()) return;
                listener = page->second;
            }
        }
        // Outside the lock: a listener may open or forget pages.
        if (!release.empty()) {
            engine->post("Runtime.runIfWaitingForDebugger", "{}", release);
            engine->post("Target.detachFromTarget", jsonObject({{"sessionId", release}}));
        } else if (closed) {
            if (listener.onClosed) listener.onClosed(false);
        } else if (listener.onEvent) {
            listener.onEvent(event);
        }
    }

    // The browser went away: every page known hears it, once.
    void closeAll() {
        std::map<std::string, PageListener> gone;
        {
            std::lock_guard lock(mutex);
            gone.swap(pages);
            sessions.clear();
        }
        for (auto& [target, listener] : gone)
            if (listener.onClosed) listener.onClosed(true);
    }
};

ChromiumEngine::ChromiumEngine() : state_(std::make_shared<State>()) {
    State* state = state_.get();
    state->engine = std::make_unique<BrowserEngine>([state](const BrowserEvent& event) { state->onEvent(event); },
                                                    [state] { state->closeAll(); });
}

ChromiumEngine::~ChromiumEngine() { stop(); }

bool ChromiumEngine::start(const std::string& program, const ChromiumOptions& options,
                           std::chrono::milliseconds bound) {
    auto fail = [this](const std::string& why) {
        state_->engine->stop();
        std::lock_guard lock(state_->mutex);
        state_->lastError = why;
        return false;
    };
    {
        std::lock_guard lock(state_->mutex);
        if (state_->started) {
            state_->lastError = "the browser was started already";
            return false;
        }
        state_->started = true;
    }
    if (!state_->engine->start({program, chromiumArguments(options)}))
        return fail("cannot start " + program + ": " + state_->engine->lastError());
    const CommandResult version = state_->engine->call("Browser.getVersion", "{}", {}, bound);
    if (!version.ok) return fail("Browser.getVersion: " + version.error);
    const std::string product = jsonMember(version.result, "product");
    // A page's end is reported (Target.targetDestroyed) only while targets are discovered.
    const CommandResult discover = state_->engine->call("Target.setDiscoverTargets", R"({"discover":true})", {}, bound);
    if (!discover.ok) return fail("Target.setDiscoverTargets: " + discover.error);
    // Every new page is held before it loads, so that a page's pop-up is judged before it shows.
    const CommandResult hold = state_->engine->call(
        "Target.setAutoAttach",
        R"({"autoAttach":true,"waitForDebuggerOnStart":true,"flatten":true,"filter":[{"type":"page"}]})", {}, bound);
    if (!hold.ok) return fail("Target.setAutoAttach: " + hold.error);
    std::lock_guard lock(state_->mutex);
    state_->userAgent = gameUserAgent(jsonMember(version.result, "userAgent"), product);
    state_->version = product.substr(product.find('/') + 1);
    state_->locale = options.locale;
    return true;
}

PageSession ChromiumEngine::openPage(PageListener listener, std::chrono::milliseconds bound) {
    BrowserEngine& pipe = *state_->engine;
    PageSession page = web::openPage(pipe, bound, [&](const std::string& targetId) {
        std::lock_guard lock(state_->mutex);
        state_->pages[targetId] = std::move(listener);
    });
    if (page.error.empty()) {
        std::string agent, locale;
        {
            std::lock_guard lock(state_->mutex);
            agent = state_->userAgent;
            locale = state_->locale;
        }
        const CommandResult told = pipe.call("Emulation.setUserAgentOverride",
                                             jsonObject({{"userAgent", agent}, {"acceptLanguage", locale}}),
                                             page.sessionId, bound);
        if (!told.ok) page.error = "Emulation.setUserAgentOverride: " + told.error;
    }
    if (!page.error.empty() && !page.targetId.empty()) {
        // A page that is not set up is not kept.
        forgetPage(page.targetId);
        pipe.post("Target.closeTarget", jsonObject({{"targetId", page.targetId}}));
    }
    return page;
}

void ChromiumEngine::forgetPage(const std::string& targetId) {
    std::lock_guard lock(state_->mutex);
    state_->pages.erase(targetId);
    for (auto session = state_->sessions.begin(); session != state_->sessions.end();)
        session = session->second == targetId ? state_->sessions.erase(session) : std::next(session);
}

BrowserEngine& ChromiumEngine::engine() { return *state_->engine; }

std::string ChromiumEngine::userAgent() const {
    std::lock_guard lock(state_->mutex);
    return state_->userAgent;
}

std::string ChromiumEngine::version() const {
    std::lock_guard lock(state_->mutex);
    return state_->version;
}

std::string ChromiumEngine::lastError() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastError;
}

StopOutcome ChromiumEngine::stop() {
    const StopOutcome outcome = state_->engine->stop();
    state_->closeAll();
    return outcome;
}

}  // namespace web
