/*
 * Runs a batch of independent shot trials on worker threads and collects what they return. The
 * search thread fills and closes the queue before starting any worker, then joins them all, so
 * queue and results can live on its stack. Results arrive in completion order, and a trial's error
 * is carried back through the queue.
 */
#include "rules/ShotTrialPool.h"

#include <system_error>
#include <utility>

ShotTrialPool::ShotTrialPool()
    : numHilos(std::thread::hardware_concurrency()),
      lanzador([](std::function<void()> cuerpo) { return std::thread(std::move(cuerpo)); }) {}

void trialWorker(ShotTrialPool& pool, ColaTrials& cola, std::vector<ShotTrial>& resultados) {
    for (;;) {
        std::function<ShotTrial()> tarea;
        {
            std::unique_lock<std::mutex> cerrojo(pool.colaMutex);
            pool.hayTarea.wait(cerrojo, [&] { return !cola.tareas.empty() || cola.cerrada; });
            // Waking with no task means the queue is closed, so the worker ends; with 3 trials and
            // 8 workers, at least 5 end without running one.
            if (cola.tareas.empty()) return;
            tarea = std::move(cola.tareas.front());
            cola.tareas.pop_front();
        }
        try {
            ShotTrial hecho = tarea();
            std::lock_guard<std::mutex> cerrojo(pool.resultadoMutex);
            resultados.push_back(std::move(hecho));
        } catch (...) {
            // A failed trial must not end the process from a worker thread: the first error
            // goes to the search thread, and the tasks still queued are dropped.
            std::lock_guard<std::mutex> cerrojo(pool.colaMutex);
            if (!cola.error) cola.error = std::current_exception();
            cola.tareas.clear();
        }
    }
}

namespace {

void unirTodos(ShotTrialPool& pool) {
    for (std::thread& h : pool.hilos)
        if (h.joinable()) h.join();
    pool.hilos.clear();
}

}  // namespace

std::vector<ShotTrial> runTrialsInParallel(ShotTrialPool& pool, const std::function<ShotTrial(ShotTrial)>& trial,
                                           const std::vector<ShotTrial>& trials) {
    std::vector<ShotTrial> resultados;
    resultados.reserve(trials.size());
    ColaTrials cola;
    {
        std::lock_guard<std::mutex> cerrojo(pool.colaMutex);
        // Each task copies its own t but only refers to trial, which must outlive the workers; the
        // joins below ensure that.
        for (const ShotTrial& t : trials) cola.tareas.emplace_back([&trial, t] { return trial(t); });
        cola.cerrada = true;
    }
    pool.hayTarea.notify_all();

    // With the room reserved, push_back cannot reallocate and throw once a thread has started;
    // destroying a joinable std::thread would terminate the process.
    pool.hilos.reserve(pool.hilos.size() + pool.numHilos);
    for (unsigned i = 0; i < pool.numHilos; ++i) {
        try {
            pool.hilos.push_back(pool.lanzador([&pool, &cola, &resultados] { trialWorker(pool, cola, resultados); }));
        } catch (...) {
            // The workers already running end with their current trial; nothing is returned.
            {
                std::lock_guard<std::mutex> cerrojo(pool.colaMutex);
                cola.tareas.clear();
            }
            unirTodos(pool);
            try {
                // Rethrown to sort by type: a std::system_error gets one uniform code and message,
                // anything else passes on unchanged.
                throw;
            } catch (const std::system_error&) {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "Unable to start a worker thread of the shot refinement");
            }
        }
    }
    unirTodos(pool);
    // No lock is needed, since the joins make the workers' writes visible here.
    if (cola.error) std::rethrow_exception(cola.error);
    return resultados;
}
