// The worker pool of the snooker computer opponent's stroke refinement: every variation of the
// chosen stroke is an independent trial (a full simulation of the shot and a rating of where the
// cue ball ends), so the trials are queued and run on as many worker threads as the machine has
// hardware threads. The pool lives for one refinement: the queue is filled, the workers drain
// it, and the search thread joins them all before it reads the results.
//
// Workers sleep on a condition variable while the queue has no task for them; taking a task and
// appending a result are the only locked steps, under two separate mutexes never held together.
// An error inside a trial never escapes its worker: the first one is raised on the search thread
// after every worker has been joined.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "rules/ShotTrial.h"

/// The pool of one refinement: its locks, its workers and how many to start.
struct ShotTrialPool {
    /// How a worker thread is started (std::thread by default); it may throw std::system_error.
    using Lanzador = std::function<std::thread(std::function<void()>)>;

    /// A pool of as many workers as the machine reports hardware threads (0 when it cannot tell).
    ShotTrialPool();

    std::mutex colaMutex;              ///< guards the task queue
    std::mutex resultadoMutex;         ///< guards the results
    std::condition_variable hayTarea;  ///< signalled when tasks are queued or the queue closes
    std::vector<std::thread> hilos;    ///< the workers started, in start order
    unsigned numHilos = 0;             ///< workers to start
    Lanzador lanzador;                 ///< starts one worker
};

/// The queue of one refinement: one callable per trial, and whether more may come.
struct ColaTrials {
    std::deque<std::function<ShotTrial()>> tareas;  ///< tasks not yet taken, in trial order
    bool cerrada = false;                          ///< no task will be added any more
    std::exception_ptr error;                      ///< the first error raised by a task
};

/// Runs `trial` on every trial of `trials` on the pool's workers and returns the trials it
/// returned, in completion order (empty with no worker). Raises std::system_error
/// (resource_unavailable_try_again) when a worker cannot be started, after joining the workers
/// already started; raises the first error of a trial after every worker has ended.
std::vector<ShotTrial> runTrialsInParallel(ShotTrialPool& pool, const std::function<ShotTrial(ShotTrial)>& trial,
                                           const std::vector<ShotTrial>& trials);

/// The body of every worker: takes the task at the front of `cola` (waiting while the queue is
/// open and empty), runs it and appends its trial to `resultados`, until the queue is closed
/// and empty.
void trialWorker(ShotTrialPool& pool, ColaTrials& cola, std::vector<ShotTrial>& resultados);
