// The browser helper program run as the client runs it, from its start to the end of its output:
// every browser creation and every language change a page asks for waits for one such run. The
// installation is temporary, its web texts a 2,000-text English file and a Spanish one that
// replaces every other text; "output_KiB" is the size of what the helper writes, "helper_cpu_ms"
// the processor time (user and system) of one run of the helper itself, which a loaded machine
// does not inflate as it does the wall clock.
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string textsFile(int count, const std::string& prefix) {
    std::string json = "{";
    for (int i = 0; i < count; ++i) {
        if (i) json += ",";
        json += "\"web.text." + std::to_string(i) + "\": \"" + prefix + " text number " + std::to_string(i) +
                " of the web pages, with \\\"quotes\\\" and ñ\"";
    }
    return json + "}";
}

// Runs the helper in `folder` and reads its whole output; the output's size, or 0 on failure.
// `cpuSeconds` gets the helper's processor time.
std::size_t runHelper(const fs::path& folder, std::vector<std::string> arguments, double& cpuSeconds) {
    arguments.insert(arguments.begin(), HELPER_PROGRAM);
    std::vector<char*> argv;
    for (std::string& text : arguments) argv.push_back(text.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    pid_t child = -1;
    const int failed = posix_spawn(&child, HELPER_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::size_t size = 0;
    char buffer[65536];
    for (ssize_t got; !failed && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) break;
        size += static_cast<std::size_t>(got);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (!failed) ::wait4(child, &status, 0, &usage);
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? size : 0;
}

void BM_HelperRun(benchmark::State& state, std::vector<std::string> arguments) {
    cuevora::test::TempDir dir;
    fs::create_directories(dir.path() / "bin");
    dir.write("lang/ui/web/en.lng", textsFile(2000, "English"));
    dir.write("lang/ui/web/es.lng", textsFile(1000, "Spanish"));
    std::size_t size = 0;
    double cpuSeconds = 0;
    double totalCpuSeconds = 0;
    for (auto _ : state) {
        size = runHelper(dir.path() / "bin", arguments, cpuSeconds);
        totalCpuSeconds += cpuSeconds;
        if (size == 0) {
            state.SkipWithError("the helper failed");
            break;
        }
    }
    state.counters["output_KiB"] = static_cast<double>(size) / 1024.0;
    state.counters["helper_cpu_ms"] =
        benchmark::Counter(totalCpuSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_HelperRun, start_2000_texts, std::vector<std::string>{"--type=bridge", "--language=en"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HelperRun, language_change_2000_texts,
                  std::vector<std::string>{"--type=bridge", "--language=en", "--change-language=es_es"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
