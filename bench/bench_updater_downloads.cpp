// The updater's package work at full speed: a 256 MiB package downloaded from the loopback
// HTTPS package server through the whole loop (window texts recorded, MD5 check included), and
// the MD5 digest of a 1 GiB file. Both run on the worker's one core; the download's memory is
// its one block buffer, whatever the package's size.
//
// The download reports, beside the wall clock, the CPU time of the thread that downloads (the
// benchmark's own, as the updater's worker) per byte, "core_MB_per_s": what one core does,
// whatever the server and the machine's other work add to the wall clock. "heap_peak_KiB" is the
// most heap the process took through operator new during a download, beyond what it held before.
#include "ContadorAsignaciones.h"
#include "PackageServer.h"

#include "core/PackageDownload.h"
#include "core/UpdateContext.h"
#include "core/UpdaterState.h"
#include "core/UpdaterView.h"
#include "foundation/MD5.h"
#include "platform/ServiceControl.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// A window that only counts what it is told.
class CountingView : public UpdaterView {
public:
    void setText(UpdaterControl, const std::string&) override { ++calls; }
    void setBar(UpdaterControl, int) override { ++calls; }
    void setVisible(UpdaterControl, bool) override {}
    void setTitle(const std::string&) override { ++calls; }
    void setLocations(const std::vector<std::string>&, const std::string&) override {}
    void showErrorBox(const std::string&) override {}
    void close() override {}
    long calls = 0;
};

class NoService : public platform::ServiceController {
public:
    platform::ServiceState state() override { return platform::ServiceState::NotInstalled; }
    platform::ServiceRequest stop() override { return platform::ServiceRequest::Failed; }
    platform::ServiceRequest start() override { return platform::ServiceRequest::Failed; }
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t value = 12345;
    for (char& c : bytes) {
        value = value * 1103515245u + 12345u;
        c = static_cast<char>(value >> 16);
    }
    return bytes;
}

void BM_DownloadPackage256MiB(benchmark::State& state) {
    const std::size_t size = 256u << 20;
    PackageServer server;
    const std::string bytes = patterned(size);
    server.setFile("big.7z", bytes);
    MD5 digest;
    digest.update(bytes.data(), static_cast<std::uint32_t>(bytes.size()));

    cuevora::test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::create_directories(dir.path() / "updates");
    cuevora::test::WorkFolderScope work(dir.path() / "bin");
    UpdaterState shared;
    shared.serverLocation = "Europe";
    CountingView view;
    NoService service;
    UpdateSite site;
    site.host = "127.0.0.1";
    site.port = server.port();
    site.caFile = server.authorityFile();
    UpdateContext context{shared, view, site, service, [](int) {}};
    DownloadEntry entry;
    entry.name = "big.7z";
    entry.localPath = "..\\updates\\big.7z";
    entry.size = static_cast<std::int64_t>(size);
    entry.checks["md5"] = digest.finalize().hexdigest();

    double cpuSeconds = 0.0;
    std::int64_t heapPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(dir.path() / "updates/big.7z");
        shared.totalBytes = entry.size;
        shared.downloadedBytes = 0;
        const std::int64_t heapBefore = cuevora::bench::bytesVivos();
        cuevora::bench::reiniciarPicoBytes();
        state.ResumeTiming();
        const double cpuStart = threadCpuSeconds();
        downloadAndVerify(context, entry, {"1.0", "1.1"});
        cpuSeconds += threadCpuSeconds() - cpuStart;
        heapPeak = std::max(heapPeak, cuevora::bench::picoBytes() - heapBefore);
    }
    if (std::filesystem::file_size(dir.path() / "updates/big.7z") != size) state.SkipWithError("incomplete download");
    const double bytesDone = static_cast<double>(state.iterations()) * static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytesDone));
    state.counters["core_MB_per_s"] = bytesDone / cpuSeconds / 1e6;
    state.counters["wall_MB_per_s"] = benchmark::Counter(bytesDone / 1e6, benchmark::Counter::kIsRate);
    state.counters["heap_peak_KiB"] = static_cast<double>(heapPeak) / 1024.0;
    state.counters["window_calls"] = static_cast<double>(view.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DownloadPackage256MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FileMd5OneGiB(benchmark::State& state) {
    const std::size_t size = 1u << 30;
    cuevora::test::TempDir dir;
    {
        const std::string block = patterned(1u << 20);
        std::ofstream out(dir.path() / "one.gib", std::ios::binary);
        for (std::size_t written = 0; written < size; written += block.size()) out.write(block.data(), block.size());
    }
    const std::string path = (dir.path() / "one.gib").string();
    for (auto _ : state) benchmark::DoNotOptimize(computeFileMd5(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_FileMd5OneGiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
