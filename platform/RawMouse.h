// The mouse as the input controllers hold it: relative motion reports taken off SDL2's event
// stream while relative mode is on (where the game registers raw mouse input elsewhere), and
// the pointer's state - visible or hidden, captured by the window (mouse events reach it from
// outside its client area too), confined to the window.
//
// A motion report is queued by an SDL event watch on whatever thread queues the event (the
// Graphics thread while it pumps, a test's thread when it pushes one) and taken by the input
// thread, which blocks on the queue; so reports reach their receiver even while the Graphics
// thread draws. The events one pump reads arrive together, however far apart the mouse sent
// them: while the pump holds a RawMouseBurst they are summed into one report, so that the time
// between two reports is the time over which their motion was made (the stroke divides counts by
// it; reports a millisecond apart that carried a whole pass's motion would make a stroke of
// tens of metres a second).
//
// A key or button message read in the same pump as motion reports comes after them, as it does
// in the Windows message queue, where raw input and key messages share one queue: before the
// window's thread handles such a message it waits (briefly, bounded) until the input thread has
// handled every report queued before it. Otherwise a stroke pushed forward and its key released
// in one pump could lose the push to the release, which ends the stroke first.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

struct SDL_Window;

namespace platform {

/// Relative motion reports of the mouse, one queue for the process's input thread.
class RawMouseInput {
public:
    RawMouseInput() = default;
    /// Closes the source.
    ~RawMouseInput();
    RawMouseInput(const RawMouseInput&) = delete;
    RawMouseInput& operator=(const RawMouseInput&) = delete;

    /// Starts SDL's event subsystem and installs the watch that queues motion reports; false
    /// when SDL's events cannot start or another source is open.
    bool open();
    /// Removes the watch, stops queueing and wakes every waiting take (relative mode is left
    /// to the window's thread).
    void close();
    /// Relative mode on (`on`) or off; reports are queued only while it is on. Call on the
    /// thread that owns the window (the Graphics thread).
    void setRegistered(bool on);
    bool registered() const;

    /// Blocks until a report (dx, dy in mouse counts) is queued or the source closes; false
    /// once closed. The input thread's loop calls it again once it has handled the report
    /// taken before, which counts that report as handled.
    bool wait(std::int32_t& dx, std::int32_t& dy);
    /// Waits at most `bound` until every report queued so far has been handled by the taker
    /// (taken and its next wait begun) or the source closes; false when the bound ran out.
    bool waitUntilHandled(std::chrono::milliseconds bound);
    /// Queues a report as the watch does (while registered); reports beyond the queue's bound
    /// are added to the newest one. Inside a RawMouseBurst of the calling thread the report is
    /// added to the burst's sum instead.
    void queue(std::int32_t dx, std::int32_t dy);

    /// Most reports waiting at once.
    static constexpr std::size_t MAX_PENDING = 4096;

private:
    friend class RawMouseBurst;
    void queueNow(std::int32_t dx, std::int32_t dy);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::pair<std::int32_t, std::int32_t>> pending_;
    bool open_ = false;
    bool registered_ = false;
    /// Reports queued, and reports handled, since the source opened.
    std::uint64_t queued_ = 0;
    std::uint64_t handled_ = 0;
    /// The taker holds a report it has not handled yet.
    bool holding_ = false;
};

/// Sums the motion reports queued on the calling thread while it lives into one report, queued
/// when it dies (none when nothing was queued). Nests.
class RawMouseBurst {
public:
    RawMouseBurst();
    ~RawMouseBurst();
    RawMouseBurst(const RawMouseBurst&) = delete;
    RawMouseBurst& operator=(const RawMouseBurst&) = delete;
};

/// The pointer as the game holds it. Every operation acts on SDL's mouse; tests replace it.
class PointerControl {
public:
    virtual ~PointerControl();
    /// Shows or hides the system pointer over the window.
    virtual void showCursor(bool show);
    /// The window receives the mouse's events from outside its client area too (`on`), or only
    /// inside it.
    virtual void capture(bool on);
    /// Keeps the pointer inside `window`'s client area (`on`), or lets it leave.
    virtual void confine(SDL_Window* window, bool on);
    /// Whether `window` has the keyboard focus (is the foreground window).
    virtual bool isForeground(SDL_Window* window);
    /// The client area's size in pixels; false without a window.
    virtual bool clientSize(SDL_Window* window, std::int32_t& width, std::int32_t& height);
};

}  // namespace platform
