// Points the installation's settings at a file of a test's own for the life of the object.
#pragma once

#include "platform/InstallSettings.h"

#include <filesystem>

namespace cuevora::test {

class InstalacionPrueba {
public:
    explicit InstalacionPrueba(const std::filesystem::path& archivo) { platform::setInstallSettingsPath(archivo); }
    ~InstalacionPrueba() { platform::setInstallSettingsPath({}); }
    InstalacionPrueba(const InstalacionPrueba&) = delete;
    InstalacionPrueba& operator=(const InstalacionPrueba&) = delete;
};

}  // namespace cuevora::test
