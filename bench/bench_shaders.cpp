// Shader programs of the shipped content (every ".shd" under data/): assembling each program's
// stage sources from its description, the shared files and its own files (no GL), and building
// it (assemble, compile, link, set samplers and parameters) under Mesa's llvmpipe in a hidden
// window (a private Xvfb when no display is set). Start-up cost per program, and any re-reading
// of shared files per build, show here between runs.
//
// Run in the optimised tree: scripts/bench.sh bench_shaders.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Paths.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"
#include "ContextoGl.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::filesystem::path> shippedPrograms() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cuevora::test::sourceDir() / "data"))
        if (entry.is_regular_file() && entry.path().extension() == ".shd") found.push_back(entry.path());
    return found;
}


// Shared sources are named relative to the program folder, as in an installation.
void useSourceTreeAsInstallation() { platform::setWorkFolder(cuevora::test::contentDir() / "bin"); }

void assemble(benchmark::State& state, const std::string& path) {
    useSourceTreeAsInstallation();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const ShaderInfo info(path);
        const ShaderSources sources = assembleShaderSources(info, {});
        bytes += sources.vertex.size() + sources.fragment.size() + sources.geometry.size();
        benchmark::DoNotOptimize(sources);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void build(benchmark::State& state, const std::string& path) {
    useSourceTreeAsInstallation();
    cuevora::bench::contextoGl().makeCurrent();
    const ShaderInfo info(path);
    for (auto _ : state) {
        ShaderProgram program(info);
        benchmark::DoNotOptimize(program.getId());
        program.release();
    }
}

const int registered = [] {
    for (const std::filesystem::path& file : shippedPrograms()) {
        const std::string name = file.filename().string();
        benchmark::RegisterBenchmark(("assemble/" + name).c_str(), assemble, file.string());
        benchmark::RegisterBenchmark(("build/" + name).c_str(), build, file.string())->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
