#include "WaveOutput.h"

#include "sound/SoundSystem.h"

#include "platform/Paths.h"
#include "support/Esperas.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace cuevora::test {

namespace {

constexpr double BYTES_PER_SECOND = 44100.0 * 2;

// The folder of the output file, removed at exit (the writer keeps its open file to the end).
const TempDir& outputFolder() {
    static const TempDir folder;
    return folder;
}

std::filesystem::path outputFile() { return outputFolder().path() / "output.wav"; }

// Where the samples begin: after the "data" chunk header of the writer's header. The writer's
// thread creates the file and writes its header some time after the device opens; a loaded
// machine may take seconds, so the header is awaited.
std::uintmax_t dataStart() {
    static const std::uintmax_t start = [] {
        std::size_t data = std::string::npos;
        const bool written = esperarQue(
            [&] {
                std::error_code error;
                if (!std::filesystem::exists(outputFile(), error)) return false;
                data = readFile(outputFile()).substr(0, 256).find("data");
                return data != std::string::npos;
            },
            std::chrono::minutes(1));
        if (!written) throw std::runtime_error("no data chunk in the wave output");
        return static_cast<std::uintmax_t>(data + 8);
    }();
    return start;
}

class WaveOutputEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::filesystem::path config = outputFolder().path() / "alsoft.conf";
        std::ofstream(config) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                 "frequency = 44100\n[wave]\nfile = "
                              << outputFile().string() << "\n";
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        platform::setWorkFolder(sourceDir() / "bin");
        soundSystem();
        dataStart();
    }
};

[[maybe_unused]] ::testing::Environment* const waveOutput =
    ::testing::AddGlobalTestEnvironment(new WaveOutputEnvironment);

}  // namespace

double outputSeconds() {
    const std::uintmax_t size = std::filesystem::file_size(outputFile());
    return size <= dataStart() ? 0.0 : static_cast<double>(size - dataStart()) / BYTES_PER_SECOND;
}

bool waitForOutput(double seconds) {
    // The writer runs in real time: a second of output takes a second, more on a loaded machine.
    const auto bound = std::chrono::milliseconds(static_cast<long>(std::max(0.0, seconds - outputSeconds()) * 1000.0)) +
                       std::chrono::seconds(30);
    return esperarQue([seconds] { return outputSeconds() >= seconds; }, bound);
}

OutputLevels measureOutput(double from, double to, double floorDb, const std::string& effects) {
    return measureWaveFile(outputFile(), from, to, floorDb, effects);
}

}  // namespace cuevora::test
