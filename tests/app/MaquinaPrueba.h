// A machine whose description the error-report tests know: set as the process's system
// description for as long as it lives, the empty description put back afterwards.
#pragma once

#include "app/SystemInfo.h"

#include <string>

class MaquinaPrueba {
public:
    MaquinaPrueba() {
        SystemInfo& info = systemInfo();
        info.os = "Debian GNU/Linux 12 (bookworm)";
        info.cpu = "Procesador & Co = 8 n\u00FAcleos";
        info.physicalMemory = "16000.50";
        info.glVendor = "Mesa";
        info.glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
        info.glVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
    }
    ~MaquinaPrueba() { systemInfo() = SystemInfo(); }
    MaquinaPrueba(const MaquinaPrueba&) = delete;
    MaquinaPrueba& operator=(const MaquinaPrueba&) = delete;

    /// The machine's description as the reports and the fatal-error box give it.
    static inline const std::string DESCRIPCION =
        "OS: Debian GNU/Linux 12 (bookworm)\nCPU: Procesador & Co = 8 n\u00FAcleos\nPhysical memory: 16000.50 MBytes\n"
        "Display hardware: Mesa llvmpipe (LLVM 15.0.6, 256 bits)\nOpenGL: 4.5 (Compatibility Profile) Mesa 22.3.6";
};
