// The short description of the machine that every crash and error report carries: the
// operating system, the physical memory, the processor and the three OpenGL texts. Start-up
// fills the first three; the renderer's GL start-up fills the OpenGL texts once a context
// exists (they stay empty before). Written on the main thread during start-up only.
#pragma once

#include <string>

struct SystemInfo {
    std::string os;               ///< operating system, or "UNKNOWN"
    std::string physicalMemory;   ///< total physical memory in MB, "%.2f"
    std::string cpu;              ///< the processor's brand text, or "(unknown)"
    std::string glVersion;        ///< GL_VERSION
    std::string glRenderer;       ///< GL_RENDERER
    std::string glVendor;         ///< GL_VENDOR
};

/// The process-wide record.
SystemInfo& systemInfo();
