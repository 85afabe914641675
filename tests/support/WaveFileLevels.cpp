#include "support/WaveFileLevels.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace cuevora::test {

namespace {

constexpr double BYTES_PER_SECOND = 44100.0 * 2;

std::string run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char piece[512];
    while (std::size_t got = std::fread(piece, 1, sizeof piece, pipe.get())) out.append(piece, got);
    return out;
}

// The number at the end of the stats line that begins with `label`.
double statsValue(const std::string& stats, const std::string& label) {
    std::istringstream lines(stats);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label, 0) != 0) continue;
        const std::string value = line.substr(line.find_last_of(' ') + 1);
        if (value == "-inf") return -1000.0;
        return std::stod(value);
    }
    throw std::runtime_error("sox stats without \"" + label + "\":\n" + stats);
}

}  // namespace

OutputLevels measureWaveFile(const std::filesystem::path& file, double from, double to, double floorDb,
                             const std::string& effects) {
    std::ostringstream command;
    command << "sox --ignore-length " << file << " -n ";
    if (!effects.empty()) command << effects << " ";
    command << "trim " << from << " =" << to;
    if (floorDb < 0.0)
        command << " silence 1 0.002 " << floorDb << "d reverse silence 1 0.002 " << floorDb << "d reverse";
    command << " stats -w 0.01";
    const std::string stats = run(command.str());
    OutputLevels levels;
    levels.peakDb = statsValue(stats, "Pk lev dB");
    levels.rmsDb = statsValue(stats, "RMS lev dB");
    levels.troughDb = statsValue(stats, "RMS Tr dB");
    levels.loudestDb = statsValue(stats, "RMS Pk dB");
    levels.seconds = statsValue(stats, "Length s");
    return levels;
}

double waveFileSeconds(const std::filesystem::path& file) {
    std::string head(256, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t data = head.find("data");
    if (data == std::string::npos) return 0.0;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    const std::uintmax_t start = data + 8;
    return error || size <= start ? 0.0 : static_cast<double>(size - start) / BYTES_PER_SECOND;
}

}  // namespace cuevora::test
