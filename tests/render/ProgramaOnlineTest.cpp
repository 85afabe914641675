#include "support/TestSupport.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Waits at most `plazo` for the child; its wait status, or -1 when it is still running.
int esperar(pid_t hijo, std::chrono::milliseconds plazo) {
    const auto fin = std::chrono::steady_clock::now() + plazo;
    int estado = 0;
    while (std::chrono::steady_clock::now() < fin) {
        if (::waitpid(hijo, &estado, WNOHANG) == hijo) return estado;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace

TEST(ProgramaOnline, ASigtermEndsTheGameThroughTheQuitPathWithCode0) {
    cuevora::test::ensureXDisplay();
    const fs::path construido = fs::absolute("bin/cuevora-online");
    ASSERT_TRUE(fs::exists(construido)) << construido;
    // The program runs from the test's private installation: it writes model caches beside
    // the models it loads, and the build tree's content is the source tree's.
    const fs::path programa = cuevora::test::contentDir() / "bin" / "cuevora-online";
    fs::copy_file(construido, programa, fs::copy_options::overwrite_existing);
    cuevora::test::TempDir dir;
    const fs::path salida = dir.path() / "out.txt";

    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);  // its sound plays on OpenAL Soft's null output
    ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);  // its settings stay here  // the child's SDL and GL drivers keep theirs
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acciones, 1, 2);
    const std::string nombre = programa.string();
    char* argumentos[] = {const_cast<char*>(nombre.c_str()), nullptr};
    pid_t hijo = 0;
    ASSERT_EQ(posix_spawn(&hijo, nombre.c_str(), &acciones, nullptr, argumentos, environ), 0);
    posix_spawn_file_actions_destroy(&acciones);

    // The model loop announces itself once the window is up and both threads run.
    bool listo = false;
    for (int i = 0; i < 500 && !listo; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        listo = cuevora::test::readFile(salida).find("cv_init") != std::string::npos;
        if (esperar(hijo, std::chrono::milliseconds(0)) != -1) break;
    }
    ASSERT_TRUE(listo) << cuevora::test::readFile(salida);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(hijo, SIGTERM);
    int estado = esperar(hijo, std::chrono::seconds(20));
    if (estado == -1) {
        ::kill(hijo, SIGKILL);
        ::waitpid(hijo, &estado, 0);
        FAIL() << "the game did not end on SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(estado)) << cuevora::test::readFile(salida);
    EXPECT_EQ(WEXITSTATUS(estado), 0) << cuevora::test::readFile(salida);
}
