// A background job of the GUI that runs once on a thread of its own: the thread is started and
// detached by `start`, runs `run`, then the job's completion callback. The thread holds a shared
// reference to the job, so whoever else owns it may drop it at any time; the job lives until its
// thread is done with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class GUIConcurrentJob : public std::enable_shared_from_this<GUIConcurrentJob> {
public:
    /// The job's states, in the order they are taken.
    enum State : int { created = 0, running = 1, finished = 2 };

    /// Takes the next number of the process-wide job counter (from 1).
    GUIConcurrentJob();
    virtual ~GUIConcurrentJob() = default;
    GUIConcurrentJob(const GUIConcurrentJob&) = delete;
    GUIConcurrentJob& operator=(const GUIConcurrentJob&) = delete;

    /// Starts the job's thread, detached, and returns the job's id. The thread runs `run`, then
    /// `onFinished` when it is not empty; an exception of either is caught there and ends the
    /// job. The job must be owned by a std::shared_ptr. Throws std::system_error when the thread
    /// cannot be created, and std::logic_error when the job was started before.
    int start(std::function<void()> onFinished);

    /// The job's work, on its thread.
    virtual void run() = 0;

    /// created, running or finished.
    int state() const { return jobState.load(); }

    const int id;  ///< unique job number

protected:
    std::atomic<int> jobState{created};

private:
    std::function<void()> onFinished_;
    std::atomic<bool> started_{false};
};
