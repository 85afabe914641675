#include "platform/ProgramNames.h"

namespace platform {

std::string programFile(std::string_view name) {
    for (const ProgramName& program : PROGRAM_NAMES)
        if (name == program.name) return program.file;
    return std::string(name);
}

}  // namespace platform
