// The messages that pages send the game (`AppAction`s): a name and a list of texts, reported by
// the page bridge's script through the page's binding as one JSON text {"name": ..., "args":
// [...]}. Handlers are registered by name on the Graphics thread; the engine thread accepts a
// message only when its name has a handler and queues it; the Graphics thread dispatches the
// queue once per frame, then the work deferred to it.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace web {

/// One page-to-game message.
struct AppAction {
    std::string name;
    /// The page's arguments after the name, each a text.
    std::vector<std::string> arguments;
    /// The URL of the frame that sent it ("" when unknown).
    std::string frameUrl;
};

/// Reads a binding payload: a JSON object with a string "name" and an array of strings "args".
/// False (and `out` untouched) for anything else, text that is not valid UTF-8 and text nested
/// deeper than such an object included.
bool parseAppAction(const std::string& payload, AppAction& out);

/// A handler's view of a message: its arguments.
using AppActionHandler = std::function<void(const std::vector<std::string>& arguments)>;

/// Handlers by action name, several a name in the order added. It has its own lock: handlers are
/// added on the Graphics thread while the engine thread asks whether a name has any.
class AppActionRegistry {
public:
    void add(const std::string& name, AppActionHandler handler);
    bool has(const std::string& name) const;
    /// Copies of the handlers of `name`, in the order added.
    std::vector<AppActionHandler> handlersOf(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<AppActionHandler>> handlers_;
};

/// The queue between the engine thread and the Graphics thread.
class AppActionQueue {
public:
    explicit AppActionQueue(const AppActionRegistry& registry) : registry_(registry) {}

    /// Engine thread: queues `action` when its name has a handler; false (the message is
    /// forgotten) when it has none.
    bool receive(AppAction action);
    /// Any thread: work that must run on the Graphics thread, after the next dispatch's messages.
    void defer(std::function<void()> work);
    /// Graphics thread, once per frame: takes the queued messages and the deferred work out under
    /// the queue's lock, then, outside it, runs every handler of each message in arrival order
    /// and then the deferred work in the order it came. Handlers may wait on the engine thread
    /// or queue more work (which runs at the next dispatch).
    void dispatch();
    /// Copies of the messages waiting for the next dispatch, oldest first.
    std::vector<AppAction> pending() const;
    /// Drops everything queued (the browser closes).
    void clear();

private:
    const AppActionRegistry& registry_;
    mutable std::mutex mutex_;
    std::vector<AppAction> messages_;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace web
