// The browser engine: one headless browser process driven over its DevTools pipe. The process
// is started with posix_spawn from an argument vector; it reads commands on its descriptor 3 and
// writes answers and events on its descriptor 4, each message a JSON text ended by a NUL byte.
// Every command carries an id and its answer is awaited with a time bound; one engine thread
// reads the pipe and delivers events, answers of posted commands and the browser's exit. Stopping
// closes the pipe, then signals the browser's process group (SIGTERM, then SIGKILL) when it does
// not end within its bound, and always collects the browser's wait status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace web {

/// The answer to one command.
struct CommandResult {
    /// True when the browser answered with a result.
    bool ok = false;
    /// The answer's "result" object as JSON text (when ok).
    std::string result;
    /// Why there is no result: the browser's error message, a bound that ran out, a browser
    /// that is gone.
    std::string error;
};

/// A message of the browser that answers no command.
struct BrowserEvent {
    std::string method;
    /// The event's "params" object as JSON text ("{}" when it had none).
    std::string params;
    /// The session of the page it comes from; empty for the browser's own events.
    std::string sessionId;
};

/// How the browser is started.
struct BrowserLaunch {
    /// The program's path (no search of PATH here).
    std::string program;
    /// The arguments after the program's own name.
    std::vector<std::string> arguments;
    /// The browser's error output is discarded unless this is set (for diagnosis).
    bool keepErrorOutput = false;
};

/// How a stop ended the browser.
enum class StopOutcome {
    /// No browser was running (never started, or already stopped).
    NotRunning,
    /// It ended by itself once its pipe closed (or had ended before).
    Closed,
    /// It ended on SIGTERM.
    Terminated,
    /// It had to be killed.
    Killed,
};

class BrowserEngine {
public:
    /// Called on the engine thread for each event, in arrival order.
    using EventHandler = std::function<void(const BrowserEvent&)>;
    /// Called on the engine thread once when the browser's pipe closes (it exited or was killed);
    /// not called when the engine is stopped.
    using ExitHandler = std::function<void()>;
    /// Called on the engine thread with a posted command's answer.
    using AnswerHandler = std::function<void(const CommandResult&)>;

    /// How long a command's answer is awaited unless the caller says otherwise.
    static constexpr std::chrono::milliseconds defaultBound{10000};
    /// How long each step of a stop waits for the browser to end.
    static constexpr std::chrono::milliseconds defaultStopBound{3000};
    /// The longest message taken from the browser (page frames are a few megabytes).
    static constexpr std::size_t defaultMessageCap = 64u << 20;

    BrowserEngine(EventHandler onEvent, ExitHandler onExit, std::size_t messageCap = defaultMessageCap);
    /// Stops the browser (see stop); not from the engine thread.
    ~BrowserEngine();
    BrowserEngine(const BrowserEngine&) = delete;
    BrowserEngine& operator=(const BrowserEngine&) = delete;

    /// Starts the browser and the engine thread; false (with the reason in `lastError`) when the
    /// program could not be started. Once only.
    bool start(const BrowserLaunch& launch);

    /// Sends `method` with `params` (a JSON object's text) to the browser, or to the page
    /// session `sessionId`, and waits at most `bound` for its answer. Fails at once on the
    /// engine thread, where no answer could be read while waiting.
    CommandResult call(std::string_view method, std::string_view params = "{}", std::string_view sessionId = {},
                       std::chrono::milliseconds bound = defaultBound);
    /// Sends a command without waiting; `then`, when given, gets its answer on the engine thread
    /// (or the failure when the browser goes first). False when it could not be sent; `then` is
    /// then not called.
    bool post(std::string_view method, std::string_view params = "{}", std::string_view sessionId = {},
              AnswerHandler then = {});

    /// Ends the browser: closes the pipe and waits up to `bound` for it to end, then SIGTERM and
    /// up to `bound` again, then SIGKILL to its process group; collects its wait status and joins
    /// the engine thread. Not from the engine thread. A second stop does nothing.
    StopOutcome stop(std::chrono::milliseconds bound = defaultStopBound);

    /// True from a successful start until the browser's pipe closes or the engine stops.
    bool running() const;
    /// The browser's process id (0 before a start).
    pid_t processId() const;
    /// Why the last start failed.
    std::string lastError() const;
    /// Messages of the browser that were refused or dropped: malformed, over the cap, answers to
    /// unknown ids, messages that are neither answer nor event.
    std::size_t droppedMessages() const;
    /// True on the engine thread (in the handlers).
    bool onEngineThread() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace web
