// The start-up's share of the system description (`SystemInfo`): the operating system, the
// physical memory and the processor. Facts that cannot be had are no failure: "UNKNOWN" and
// "(unknown)" stand in. The three OpenGL texts are the renderer's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/SystemInformation.h"

/// Where the description's facts come from; tests hand in their own.
struct FuentesSistema {
    /// The operating system's description; false when it cannot be had.
    std::function<bool(std::string&)> nombreSistema;
    /// Total physical memory in bytes.
    std::function<std::uint64_t()> memoriaTotal;
    /// Fills the processor record (clock estimate, then brand).
    std::function<void(CpuInfo&)> consultarProcesador;

    /// The running machine's own facts.
    static FuentesSistema delSistema();
};

/// Fills os, physicalMemory and cpu of the process-wide `SystemInfo` from `fuentes`.
void collectSystemInfo(const FuentesSistema& fuentes = FuentesSistema::delSistema());
