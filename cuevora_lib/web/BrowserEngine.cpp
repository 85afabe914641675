#include "web/BrowserEngine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/RegistroPrograma.h"
#include "platform/ThreadNames.h"

extern char** environ;

namespace web {
namespace {

using Clock = std::chrono::steady_clock;

// The browser's end of the pipe passes through this descriptor on its way to 3 and 4, so that a
// parent descriptor numbered 3 or 4 is never overwritten before it has been copied.
constexpr int parkedDescriptor = 150;
// How often a bounded wait for the browser's end looks again.
constexpr auto reapInterval = std::chrono::milliseconds(2);

void logLine(const std::string& text) { anotarDiagnostico("Browser engine: " + text); }

std::string errnoText(const char* call, int error) {
    return std::string(call) + " failed: " + std::strerror(error) + " (" + std::to_string(error) + ")";
}

// A command's answer slot: filled by the engine thread, awaited by `call` or handed to `then`.
struct Slot {
    bool done = false;
    CommandResult result;
    BrowserEngine::AnswerHandler then;
};

// The right to write one message to the pipe, taken with a deadline: a flag under a mutex and a
// condition variable rather than a timed mutex, whose timed lock the thread checker cannot follow.
class WriteToken {
public:
    // Takes the token unless `deadline` passes first; true when taken.
    bool takeUntil(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        if (!freed_.wait_until(lock, deadline, [this] { return !taken_; })) return false;
        taken_ = true;
        return true;
    }
    void give() {
        {
            std::lock_guard lock(mutex_);
            taken_ = false;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    bool taken_ = false;
};

std::string serialise(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

struct BrowserEngine::State {
    EventHandler onEvent;
    ExitHandler onExit;
    std::size_t messageCap;

    mutable std::mutex mutex;
    std::condition_variable answered;
    std::map<long long, std::shared_ptr<Slot>> pending;
    long long nextId = 1;
    bool started = false;
    bool open = false;      // the pipe is usable: commands may be sent
    bool stopping = false;  // a stop is under way or done: the exit is not reported
    bool broken = false;    // a message was left half written: the stream can no longer be framed
    std::string lastError;
    std::atomic<std::size_t> dropped{0};

    pid_t pid = 0;
    bool reaped = false;
    int socket = -1;          // our end of the pipe, read and written
    int wake[2] = {-1, -1};   // wakes the engine thread for a stop
    WriteToken writing;       // one message written at a time
    std::thread thread;
    std::thread::id threadId;

    // ---- writing ----

    // Writes all of `bytes` before `deadline`; false when the browser took too little of it.
    bool writeAll(std::string_view bytes, Clock::time_point deadline) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd watch{socket, POLLOUT, 0};
            ::poll(&watch, 1, static_cast<int>(left.count()));
        }
        return true;
    }

    static std::string compose(long long id, std::string_view method, std::string_view params,
                               std::string_view sessionId) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("id");
        writer.Int64(id);
        writer.Key("method");
        writer.String(method.data(), static_cast<rapidjson::SizeType>(method.size()));
        writer.Key("params");
        if (params.empty()) params = "{}";
        writer.RawValue(params.data(), params.size(), rapidjson::kObjectType);
        if (!sessionId.empty()) {
            writer.Key("sessionId");
            writer.String(sessionId.data(), static_cast<rapidjson::SizeType>(sessionId.size()));
        }
        writer.EndObject();
        std::string message(buffer.GetString(), buffer.GetSize());
        message.push_back('\0');
        return message;
    }

    // Registers a slot and sends the command; the slot's id, or 0 with `error` set.
    long long send(std::string_view method, std::string_view params, std::string_view sessionId,
                   std::shared_ptr<Slot> slot, Clock::time_point deadline, std::string& error) {
        long long id = 0;
        {
            std::lock_guard lock(mutex);
            if (!open || broken) {
                error = broken ? "the browser stopped reading its pipe" : "no browser is running";
                return 0;
            }
            id = nextId++;
            pending.emplace(id, std::move(slot));
        }
        const std::string message = compose(id, method, params, sessionId);
        const bool writer = writing.takeUntil(deadline);
        const bool written = writer && writeAll(message, deadline);
        if (written) {
            writing.give();
            return id;
        }
        std::lock_guard lock(mutex);
        pending.erase(id);
        // A message cut short leaves the browser in the middle of it: nothing more can be sent.
        // The token is given back only once that is known, so no other message follows it.
        if (writer) {
            broken = true;
            writing.give();
        }
        error = "sending " + std::string(method) + " ran out of time";
        return 0;
    }

    // ---- reading (engine thread) ----

    void handleMessage(char* text, std::size_t length) {
        rapidjson::Document document;
        document.ParseInsitu(text);
        if (document.HasParseError() || !document.IsObject()) {
            drop("a malformed message (" + std::to_string(length) + " bytes)");
            return;
        }
        const auto id = document.FindMember("id");
        if (id != document.MemberEnd()) {
            handleAnswer(document, id->value);
            return;
        }
        const auto method = document.FindMember("method");
        if (method == document.MemberEnd() || !method->value.IsString()) {
            drop("a message that is neither answer nor event");
            return;
        }
        BrowserEvent event;
        event.method.assign(method->value.GetString(), method->value.GetStringLength());
        const auto params = document.FindMember("params");
        event.params = params != document.MemberEnd() && params->value.IsObject() ? serialise(params->value) : "{}";
        const auto session = document.FindMember("sessionId");
        if (session != document.MemberEnd() && session->value.IsString())
            event.sessionId.assign(session->value.GetString(), session->value.GetStringLength());
        if (onEvent) onEvent(event);
    }

    void handleAnswer(const rapidjson::Document& document, const rapidjson::Value& id) {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(mutex);
            const auto found = id.IsInt64() ? pending.find(id.GetInt64()) : pending.end();
            if (found != pending.end()) {
                slot = found->second;
                pending.erase(found);
            }
        }
        if (!slot) {
            drop("an answer to an unknown command");
            return;
        }
        CommandResult result;
        const auto answer = document.FindMember("result");
        const auto error = document.FindMember("error");
        if (answer != document.MemberEnd() && answer->value.IsObject()) {
            result.ok = true;
            result.result = serialise(answer->value);
        } else if (error != document.MemberEnd()) {
            const auto message = error->value.IsObject() ? error->value.FindMember("message") : error->value.MemberEnd();
            result.error = error->value.IsObject() && message != error->value.MemberEnd() && message->value.IsString()
                               ? std::string(message->value.GetString(), message->value.GetStringLength())
                               : serialise(error->value);
        } else {
            result.error = "the answer holds neither result nor error";
        }
        complete(*slot, std::move(result));
    }

    void complete(Slot& slot, CommandResult result) {
        if (slot.then) {
            slot.then(result);
            return;
        }
        std::lock_guard lock(mutex);
        slot.result = std::move(result);
        slot.done = true;
        answered.notify_all();
    }

    void drop(const std::string& what) {
        ++dropped;
        logLine("dropped " + what);
    }

    // Reads the pipe until it closes or a stop wakes the thread, handing on each whole message.
    void run() {
        platform::setThreadName(platform::currentThreadId(), "Browser engine");
        {
            std::lock_guard lock(mutex);
            threadId = std::this_thread::get_id();
        }
        std::string buffer;
        bool skipping = false;  // inside a message over the cap: its bytes are thrown away
        char piece[65536];
        for (;;) {
            pollfd watch[2] = {{socket, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(watch, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (watch[1].revents != 0) break;
            const ssize_t got = ::recv(socket, piece, sizeof piece, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) break;
            std::size_t start = 0;
            for (std::size_t at = 0; at < static_cast<std::size_t>(got); ++at) {
                if (piece[at] != '\0') continue;
                if (!skipping) {
                    buffer.append(piece + start, at - start);
                    handleMessage(buffer.data(), buffer.size());
                }
                buffer.clear();
                skipping = false;
                start = at + 1;
            }
            if (!skipping) buffer.append(piece + start, static_cast<std::size_t>(got) - start);
            if (!skipping && buffer.size() > messageCap) {
                drop("a message over " + std::to_string(messageCap) + " bytes");
                buffer.clear();
                buffer.shrink_to_fit();
                skipping = true;
            }
        }
        finish();
    }

    // The pipe closed: fails every command still awaiting an answer, then reports the exit.
    void finish() {
        std::map<long long, std::shared_ptr<Slot>> left;
        bool report = false;
        {
            std::lock_guard lock(mutex);
            open = false;
            left.swap(pending);
            report = !stopping;
        }
        for (auto& [id, slot] : left) {
            CommandResult result;
            result.error = "the browser is gone";
            complete(*slot, std::move(result));
        }
        if (report && onExit) onExit();
    }

    // ---- ending ----

    // Waits up to `bound` for the browser to end, leaving it unreaped so that its process group
    // stays ours to signal; true when it ended.
    bool awaitEnd(std::chrono::milliseconds bound) {
        const auto deadline = Clock::now() + bound;
        for (;;) {
            siginfo_t info{};
            const int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
            if (waited == 0 && info.si_pid == pid) return true;
            if (waited < 0 && errno != EINTR) return true;  // not our child any more
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(reapInterval);
        }
    }

    void reap() {
        // Whatever the browser left in its process group goes with it.
        ::kill(-pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }
};

BrowserEngine::BrowserEngine(EventHandler onEvent, ExitHandler onExit, std::size_t messageCap)
    : state_(std::make_unique<State>()) {
    state_->onEvent = std::move(onEvent);
    state_->onExit = std::move(onExit);
    state_->messageCap = messageCap;
}

BrowserEngine::~BrowserEngine() {
    stop();
}

bool BrowserEngine::start(const BrowserLaunch& launch) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.started) {
        s.lastError = "the browser was started before";
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        s.lastError = errnoText("socketpair", errno);
        return false;
    }
    if (::pipe2(s.wake, O_CLOEXEC) != 0) {
        s.lastError = errnoText("pipe2", errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.program.c_str()));
    for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child reads commands on 3 and writes on 4, both the same end of the socket pair; its
    // standard input and output are /dev/null, and so is its error output unless kept.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!launch.keepErrorOutput)
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], parkedDescriptor);
    ::posix_spawn_file_actions_adddup2(&actions, parkedDescriptor, 3);
    ::posix_spawn_file_actions_adddup2(&actions, parkedDescriptor, 4);
    ::posix_spawn_file_actions_addclose(&actions, parkedDescriptor);

    // Its own process group, so that a stop reaches every process it started; default signal
    // dispositions and no blocked signals, whatever this process ignores or blocks.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, launch.program.c_str(), &actions, &attributes, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (spawned != 0) {
        s.lastError = "Unable to start " + launch.program + ": " + errnoText("posix_spawn", spawned);
        ::close(ends[0]);
        ::close(s.wake[0]);
        ::close(s.wake[1]);
        s.wake[0] = s.wake[1] = -1;
        return false;
    }
    s.started = true;
    s.open = true;
    s.pid = child;
    s.socket = ends[0];
    s.thread = std::thread([&s] { s.run(); });
    return true;
}

CommandResult BrowserEngine::call(std::string_view method, std::string_view params, std::string_view sessionId,
                                  std::chrono::milliseconds bound) {
    State& s = *state_;
    CommandResult result;
    if (onEngineThread()) {
        result.error = "a command's answer cannot be awaited on the engine thread";
        return result;
    }
    const auto deadline = Clock::now() + bound;
    auto slot = std::make_shared<Slot>();
    const long long id = s.send(method, params, sessionId, slot, deadline, result.error);
    if (id == 0) return result;
    std::unique_lock lock(s.mutex);
    if (s.answered.wait_until(lock, deadline, [&] { return slot->done; })) return std::move(slot->result);
    s.pending.erase(id);
    result.error = std::string(method) + " got no answer in " + std::to_string(bound.count()) + " ms";
    return result;
}

bool BrowserEngine::post(std::string_view method, std::string_view params, std::string_view sessionId,
                         AnswerHandler then) {
    State& s = *state_;
    auto slot = std::make_shared<Slot>();
    slot->then = then ? std::move(then) : [](const CommandResult&) {};
    std::string error;
    if (s.send(method, params, sessionId, std::move(slot), Clock::now() + defaultBound, error) != 0) return true;
    logLine(error);
    return false;
}

StopOutcome BrowserEngine::stop(std::chrono::milliseconds bound) {
    State& s = *state_;
    if (onEngineThread()) {
        logLine("a stop cannot wait on the engine thread");
        return StopOutcome::NotRunning;
    }
    {
        std::lock_guard lock(s.mutex);
        if (!s.started || s.stopping) return StopOutcome::NotRunning;
        s.stopping = true;
        s.open = false;
    }
    // Closing our writing side is the browser's sign to end.
    ::shutdown(s.socket, SHUT_WR);
    StopOutcome outcome = StopOutcome::Closed;
    if (!s.awaitEnd(bound)) {
        ::kill(-s.pid, SIGTERM);
        outcome = StopOutcome::Terminated;
        if (!s.awaitEnd(bound)) outcome = StopOutcome::Killed;
    }
    s.reap();
    const char wake = 1;
    while (::write(s.wake[1], &wake, 1) < 0 && errno == EINTR) {
    }
    s.thread.join();
    ::close(s.socket);
    ::close(s.wake[0]);
    ::close(s.wake[1]);
    s.socket = s.wake[0] = s.wake[1] = -1;
    return outcome;
}

bool BrowserEngine::running() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

pid_t BrowserEngine::processId() const {
    std::lock_guard lock(state_->mutex);
    return state_->pid;
}

std::string BrowserEngine::lastError() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastError;
}

bool BrowserEngine::onEngineThread() const {
    std::lock_guard lock(state_->mutex);
    return std::this_thread::get_id() == state_->threadId;
}

std::size_t BrowserEngine::droppedMessages() const { return state_->dropped.load(); }

}  // namespace web
