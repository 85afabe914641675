/*
 * Checks the constant tables and the first and last steps of the process. The table tests compare
 * contents directly, while the process tests observe side effects: the sounds requested through an
 * installed recorder, the loader's thread name under /proc, and whether the texture queue accepts
 * a job. The process steps act on global state, so the order of install, start, stop and queue
 * calls matters.
 */
#include "app/SonidoGrabado.h"
#include "app/TablasEstaticas.h"
#include "physics/BilliardsBallsClusterSolver.h"
#include "scene/TextureLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

TEST(TablasEstaticas, CountryTableHas248CodesInOrderWithoutSS) {
    std::set<std::string> vistos;
    // Starts empty so that the first code passes the comparison. Being strict, that comparison
    // rejects duplicates as well as disorder.
    std::string anterior;
    for (const Pais& p : tablaPaises) {
        ASSERT_EQ(std::strlen(p.codigo), 2u);
        EXPECT_LT(anterior, p.codigo);
        anterior = p.codigo;
        for (const char* c = p.nombre; *c; ++c) {
            // Without the cast, a platform with signed char would see bytes from 128 up as
            // negative and let them pass.
            EXPECT_LT(static_cast<unsigned char>(*c), 128u) << p.codigo;
            EXPECT_NE(*c, '\'') << p.codigo;
        }
        vistos.insert(p.codigo);
    }
    EXPECT_EQ(vistos.size(), 248u);
    EXPECT_EQ(vistos.count("SS"), 0u);
    const auto nombre = [](const char* codigo) {
        for (const Pais& p : tablaPaises)
            if (std::string(p.codigo) == codigo) return std::string(p.nombre);
        return std::string();
    };
    EXPECT_EQ(nombre("AX"), "Aland Islands");
    EXPECT_EQ(nombre("CI"), "Cote DIvoire");
    EXPECT_EQ(nombre("KP"), "Korea, Democratic Peoples Republic of");
    EXPECT_EQ(nombre("KR"), "Korea, Republic of");
    EXPECT_EQ(nombre("MK"), "Macedonia, the Former Yugoslav Republic of");
    EXPECT_EQ(nombre("PS"), "Palestinian Territory, Occupied");
    EXPECT_EQ(nombre("SZ"), "Swaziland");
    EXPECT_EQ(nombre("VA"), "Holy See (Vatican City State)");
}

TEST(TablasEstaticas, NamesMapsAndDefaults) {
    EXPECT_STREQ(NOMBRES_CALIDAD[0], "MIN");
    EXPECT_STREQ(NOMBRES_CALIDAD[4], "MAX");
    EXPECT_STREQ(NOMBRES_ETAPA_REGLAS[3], "PREALPHA");
    EXPECT_STREQ(NOMBRES_ETAPA_REGLAS[0], "");
    // The four doubles are compared exactly, so even a tiny change to the table fails here.
    EXPECT_EQ(tablaSelectoresPorFamilia().at("carom"), (std::array<double, 4>{0.0035, 0.0055, 0.0065, 0.0085}));
    EXPECT_EQ(cursoresNavegador(), (std::map<int, std::string>{{0, "MouseArrow"}, {2, "MouseHand"}, {3, "MouseText"},
                                                               {41, "MouseGrab"}, {42, "MouseGrabbing"}}));
    EXPECT_STREQ(PERFIL_POR_DEFECTO, "default");
}

TEST(TablasEstaticas, TheFirstStepLoadsTheButtonSoundsOnceAndTheNineBallSolverAnswers) {
    SoundSystemGrabador sonidos;
    installSoundSystem(&sonidos);
    inicializarProceso();
    inicializarProceso();
    // The recorder is a local object, so the global pointer is cleared before it goes away. Its
    // list of calls can still be read below.
    installSoundSystem(nullptr);
    EXPECT_NE(buscarSolverCluster(1), nullptr);
    const auto llamadas = sonidos.llamadas();
    // Two starts give two loads, not four: the second start must not load the sounds again.
    ASSERT_EQ(llamadas.size(), 2u);
    EXPECT_EQ(llamadas[0].ruta, L"../Data/sound/game/botonClick.wav");
    EXPECT_EQ(llamadas[1].ruta, L"../Data/sound/game/botonBeep.wav");
}

namespace {

// True once a thread of this process carries `name` (a thread names itself when it starts, so
// this waits up to 5 s for it).
bool threadRuns(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        // Linux keeps one directory per thread here, with the thread's name in its comm file. A
        // thread that ends during the scan just fails to read and is skipped.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string line;
            if (std::getline(comm, line) && line == name) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace

TEST(TablasEstaticas, TheFirstStepStartsTheTextureLoaderAndTheLastStopsIt) {
    inicializarProceso();
    EXPECT_TRUE(threadRuns("TextureLoader")) << "started before any texture is queued";
    EXPECT_TRUE(queueTextureJob({[] { return false; }, [] {}}));
    EXPECT_EQ(waitForTextureLoads(), 0);  // the running loader took the job
    finalizarProceso();
    // After the last step the queue must refuse work, as no loader is left to run it.
    EXPECT_FALSE(queueTextureJob({[] { return true; }, [] {}}));
}
