/*
 * Checks a flag that threads can block on until it is raised: what a raise, a clear and a combined
 * run-and-wait do to the waiters, to the flag and to the callables passed along. A blocking call
 * runs on its own HiloAcotado thread, paired with a second callable that raises the flag and so
 * can end the wait. To show that a thread stays blocked, a test watches it for `vigilancia`, then
 * raises the flag and expects the thread to finish.
 */
#include "match/SyncFlag.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/Esperas.h"

using cuevora::test::HiloAcotado;

namespace {

// How long a thread that must stay blocked is watched before the test lets it go.
constexpr std::chrono::milliseconds vigilancia{100};

TEST(SyncFlag, WaitOnARaisedFlagReturnsAtOnceAndLeavesItRaised) {
    SyncFlag senal;
    senal.activar();
    HiloAcotado espera([&] { senal.esperar(); }, [&] { senal.activar(); });
    EXPECT_TRUE(espera.termina());
    EXPECT_TRUE(senal.estaActivo());
}

TEST(SyncFlag, SettingFalseRunsTheCallableAndWakesNobody) {
    SyncFlag senal;
    HiloAcotado espera([&] { senal.esperar(); }, [&] { senal.activar(); });
    int llamadas = 0;
    senal.fijar(false, [&] { ++llamadas; });
    // Read straight after the call, so the callable must have run before fijar returned.
    EXPECT_EQ(llamadas, 1);
    EXPECT_FALSE(espera.termina(vigilancia));
    EXPECT_FALSE(senal.estaActivo());

    senal.activar([&] { ++llamadas; });
    EXPECT_TRUE(espera.termina());
    EXPECT_EQ(llamadas, 2);
}

TEST(SyncFlag, OneRaiseReleasesEveryWaiter) {
    SyncFlag senal;
    HiloAcotado a([&] { senal.esperar(); }, [&] { senal.activar(); });
    HiloAcotado b([&] { senal.esperar(); }, [&] { senal.activar(); });
    EXPECT_FALSE(a.termina(vigilancia));
    // b was started before the watch on a, so that interval covers it too and no second one is
    // spent.
    EXPECT_FALSE(b.terminado());
    senal.activar();
    EXPECT_TRUE(a.termina());
    EXPECT_TRUE(b.termina());
}

TEST(SyncFlag, AnEmptyCallableThrowsBeforeTheFlagChanges) {
    const SyncFlag::Accion vacia;
    const SyncFlag::Accion nada = [] {};
    struct Caso {
        std::string nombre;
        bool activoAntes;
        std::function<void(SyncFlag&)> llamada;
    };
    // Each case starts from the state opposite to the one its call sets, so a change made before
    // the throw would show. ejecutarYEsperar starts raised because it clears the flag before it
    // waits.
    const std::vector<Caso> casos = {
        {"fijar(true) on a cleared flag", false, [&](SyncFlag& s) { s.fijar(true, vacia); }},
        {"fijar(false) on a raised flag", true, [&](SyncFlag& s) { s.fijar(false, vacia); }},
        {"activar", false, [&](SyncFlag& s) { s.activar(vacia); }},
        {"ejecutarYEsperar without its first", true, [&](SyncFlag& s) { s.ejecutarYEsperar(vacia, nada); }},
        {"ejecutarYEsperar without its second", true, [&](SyncFlag& s) { s.ejecutarYEsperar(nada, vacia); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        SyncFlag senal;
        senal.fijar(caso.activoAntes);
        EXPECT_THROW(caso.llamada(senal), std::bad_function_call);
        EXPECT_EQ(senal.estaActivo(), caso.activoAntes);
    }
}

TEST(SyncFlag, RunAndWaitReturnsOnlyAfterALaterRaise) {
    SyncFlag senal;
    // Raised beforehand: if an earlier raise counted, the call below would return at once instead
    // of staying blocked.
    senal.activar();
    std::mutex cerrojo;
    std::vector<std::string> orden;
    auto anotar = [&](const std::string& paso) {
        // The waiting thread and the test thread both add steps.
        std::lock_guard<std::mutex> g(cerrojo);
        orden.push_back(paso);
    };
    HiloAcotado espera([&] { senal.ejecutarYEsperar([&] { anotar("antes"); }, [&] { anotar("despues"); }); },
                       [&] { senal.activar(); });
    EXPECT_FALSE(espera.termina(vigilancia));
    senal.activar([&] { anotar("raise"); });
    EXPECT_TRUE(espera.termina());
    EXPECT_EQ(orden, (std::vector<std::string>{"antes", "raise", "despues"}));
    EXPECT_TRUE(senal.estaActivo());
}

TEST(SyncFlag, AnExceptionOfTheFirstCallableLeavesTheFlagAsItWas) {
    SyncFlag senal;
    senal.activar();
    EXPECT_THROW(senal.ejecutarYEsperar([] { throw std::runtime_error("x"); }, [] {}), std::runtime_error);
    EXPECT_TRUE(senal.estaActivo());
    // The lock was released: the flag can still be changed.
    senal.fijar(false);
    EXPECT_FALSE(senal.estaActivo());
}

}  // namespace
