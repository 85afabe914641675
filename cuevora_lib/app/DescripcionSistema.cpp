#include "app/DescripcionSistema.h"

#include "app/SystemInfo.h"
#include "foundation/TextUtils.h"
#include "platform/SystemQuery.h"

#include <cstdio>

FuentesSistema FuentesSistema::delSistema() {
    return {
        .nombreSistema = [](std::string& out) { return collectOsName(out); },
        .memoriaTotal = [] { return platform::totalPhysicalMemory(); },
        .consultarProcesador =
            [](CpuInfo& cpu) {
                estimateCpuClock(cpu);
                readCpuBrand(cpu);
            },
    };
}

void collectSystemInfo(const FuentesSistema& fuentes) {
    SystemInfo& info = systemInfo();

    std::string so;
    info.os = fuentes.nombreSistema && fuentes.nombreSistema(so) && !so.empty() ? so : "UNKNOWN";

    const std::uint64_t bytes = fuentes.memoriaTotal ? fuentes.memoriaTotal() : 0;
    char memoria[64];
    std::snprintf(memoria, sizeof memoria, "%.2f", static_cast<double>(bytes) / 1048576.0);
    info.physicalMemory = memoria;

    // The record's texts start as "(unknown)"; a processor without a brand text keeps it.
    CpuInfo cpu;
    if (fuentes.consultarProcesador) fuentes.consultarProcesador(cpu);
    std::string marca = cpu.brand;
    trimLine(marca);
    info.cpu = marca.empty() ? "(unknown)" : marca;
}
