// The refinement's worker pool: every trial runs once on the workers, no worker means no trial,
// a worker that cannot start stops the refinement with a clear error after the others are
// joined, a trial's error reaches the caller instead of ending the process, and a worker waits
// for tasks while the queue is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include "rules/ShotTrialPool.h"

namespace {

std::vector<ShotTrial> trials(int n) {
    std::vector<ShotTrial> v(n);
    for (int i = 0; i < n; ++i) {
        v[i].orden = static_cast<std::uint32_t>(i);
        v[i].variation.velocidad = i;
    }
    return v;
}

ShotTrial doblar(ShotTrial t) {
    t.score = 2.0 * t.variation.velocidad;
    return t;
}

}  // namespace

TEST(ShotTrialPool, EveryTrialRunsOnceWhateverTheWorkerCount) {
    for (unsigned hilos : {1u, 3u, 8u}) {
        ShotTrialPool pool;
        pool.numHilos = hilos;
        auto r = runTrialsInParallel(pool, doblar, trials(57));
        ASSERT_EQ(r.size(), 57u) << hilos;
        std::sort(r.begin(), r.end(), [](const ShotTrial& a, const ShotTrial& b) { return a.orden < b.orden; });
        for (int i = 0; i < 57; ++i) {
            EXPECT_EQ(r[i].orden, static_cast<std::uint32_t>(i));
            EXPECT_EQ(r[i].score, 2.0 * i);
        }
        EXPECT_TRUE(pool.hilos.empty());
    }
}

TEST(ShotTrialPool, DefaultsToTheMachinesThreadsAndRunsNothingWithoutWorkers) {
    EXPECT_EQ(ShotTrialPool().numHilos, std::thread::hardware_concurrency());
    ShotTrialPool pool;
    pool.numHilos = 0;
    std::atomic<int> llamadas{0};
    auto r = runTrialsInParallel(pool, [&](ShotTrial t) { ++llamadas; return t; }, trials(5));
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(llamadas.load(), 0);
}

TEST(ShotTrialPool, AWorkerThatCannotStartJoinsTheStartedOnesAndFails) {
    ShotTrialPool pool;
    pool.numHilos = 4;
    int arrancados = 0;
    pool.lanzador = [&](std::function<void()> cuerpo) {
        if (arrancados == 2) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        ++arrancados;
        return std::thread(std::move(cuerpo));
    };
    std::atomic<int> llamadas{0};
    try {
        runTrialsInParallel(pool, [&](ShotTrial t) { ++llamadas; return t; }, trials(40));
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
        EXPECT_NE(std::string(e.what()).find("Unable to start a worker thread"), std::string::npos);
    }
    EXPECT_TRUE(pool.hilos.empty());
    EXPECT_LE(llamadas.load(), 40);
}

TEST(ShotTrialPool, ATrialErrorReachesTheCallerAfterAllWorkersEnd) {
    ShotTrialPool pool;
    pool.numHilos = 3;
    auto fallar = [](ShotTrial t) {
        if (t.orden == 7) throw std::runtime_error("trial failed");
        return t;
    };
    EXPECT_THROW(runTrialsInParallel(pool, fallar, trials(20)), std::runtime_error);
    EXPECT_TRUE(pool.hilos.empty());
}

TEST(ShotTrialPool, AWorkerWaitsOnAnOpenEmptyQueueUntilItCloses) {
    ShotTrialPool pool;
    ColaTrials cola;
    std::vector<ShotTrial> resultados;
    std::thread trabajador([&] { trialWorker(pool, cola, resultados); });

    // Hands one task to the waiting worker and waits (at most a minute, a guard only) for its
    // result: the worker must still be there after it found the queue empty.
    const auto entregar = [&](std::uint32_t orden, std::size_t esperados) {
        {
            std::lock_guard<std::mutex> cerrojo(pool.colaMutex);
            cola.tareas.emplace_back([orden] {
                ShotTrial t;
                t.orden = orden;
                return t;
            });
        }
        pool.hayTarea.notify_all();
        const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            {
                std::lock_guard<std::mutex> cerrojo(pool.resultadoMutex);
                if (resultados.size() == esperados) return true;
            }
            if (std::chrono::steady_clock::now() > limite) return false;
            std::this_thread::yield();
        }
    };
    const bool primero = entregar(1, 1);
    const bool segundo = primero && entregar(2, 2);
    {
        std::lock_guard<std::mutex> cerrojo(pool.colaMutex);
        cola.cerrada = true;
    }
    pool.hayTarea.notify_all();
    trabajador.join();
    EXPECT_TRUE(primero);
    EXPECT_TRUE(segundo);
    ASSERT_EQ(resultados.size(), 2u);
    EXPECT_EQ(resultados[0].orden, 1u);
    EXPECT_EQ(resultados[1].orden, 2u);
}
