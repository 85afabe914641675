#include "platform/RawMouse.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace platform {
namespace {

// The open source: SDL's event watch is process-wide, and so is the raw input it stands for.
std::atomic<RawMouseInput*> openSource{nullptr};

// The burst open on this thread: how deep, and the motion summed so far.
struct Burst {
    int depth = 0;
    bool any = false;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};
thread_local Burst burst;

int watchMotion(void* userdata, SDL_Event* event) {
    if (event->type == SDL_MOUSEMOTION && event->motion.which != SDL_TOUCH_MOUSEID)
        static_cast<RawMouseInput*>(userdata)->queue(event->motion.xrel, event->motion.yrel);
    return 1;
}

}  // namespace

RawMouseInput::~RawMouseInput() { close(); }

bool RawMouseInput::open() {
    RawMouseInput* none = nullptr;
    if (!openSource.compare_exchange_strong(none, this)) return false;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        openSource = nullptr;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        pending_.clear();
        queued_ = handled_ = 0;
        holding_ = false;
    }
    SDL_AddEventWatch(watchMotion, this);
    return true;
}

void RawMouseInput::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) return;
        open_ = false;
        registered_ = false;
        pending_.clear();
    }
    SDL_DelEventWatch(watchMotion, this);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    openSource = nullptr;
    cv_.notify_all();
}

void RawMouseInput::setRegistered(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        registered_ = on;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool RawMouseInput::registered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registered_;
}

bool RawMouseInput::wait(std::int32_t& dx, std::int32_t& dy) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (holding_) {
        holding_ = false;
        ++handled_;
        cv_.notify_all();
    }
    cv_.wait(lock, [this] { return !open_ || !pending_.empty(); });
    if (!open_) return false;
    dx = pending_.front().first;
    dy = pending_.front().second;
    pending_.pop_front();
    holding_ = true;
    return true;
}

bool RawMouseInput::waitUntilHandled(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t target = queued_;
    return cv_.wait_for(lock, bound, [&] { return !open_ || handled_ >= target; });
}

void RawMouseInput::queue(std::int32_t dx, std::int32_t dy) {
    if (burst.depth > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || !registered_) return;
        burst.any = true;
        burst.dx += dx;
        burst.dy += dy;
        return;
    }
    queueNow(dx, dy);
}

void RawMouseInput::queueNow(std::int32_t dx, std::int32_t dy) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || !registered_) return;
        if (pending_.size() >= MAX_PENDING) {
            pending_.back().first += dx;
            pending_.back().second += dy;
        } else {
            pending_.emplace_back(dx, dy);
            ++queued_;
        }
    }
    cv_.notify_all();
}

RawMouseBurst::RawMouseBurst() { ++burst.depth; }

RawMouseBurst::~RawMouseBurst() {
    if (--burst.depth > 0 || !burst.any) return;
    const Burst summed = burst;
    burst = Burst{};
    if (RawMouseInput* source = openSource.load()) source->queueNow(summed.dx, summed.dy);
}

PointerControl::~PointerControl() = default;

void PointerControl::showCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void PointerControl::capture(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void PointerControl::confine(SDL_Window* window, bool on) {
    if (window) SDL_SetWindowMouseGrab(window, on ? SDL_TRUE : SDL_FALSE);
}

bool PointerControl::isForeground(SDL_Window* window) {
    return window && SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() == window;
}

bool PointerControl::clientSize(SDL_Window* window, std::int32_t& width, std::int32_t& height) {
    if (!window) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    width = w;
    height = h;
    return true;
}

}  // namespace platform
