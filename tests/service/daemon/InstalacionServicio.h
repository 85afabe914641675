// A local service's installation in a temporary folder, for tests and benchmarks: bin/ as the
// service folder with its installation.json (pointed at for the object's life), and the shop's
// and the selector's picture folders.
#pragma once

#include "online/InstalacionPrueba.h"
#include "service/InstallPaths.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace cuevora::test {

class InstalacionServicio {
public:
    InstalacionServicio() : ajustes_(dir_.path() / "bin" / "installation.json") {
        std::filesystem::create_directories(carpetaServicio());
        std::filesystem::create_directories(dir_.path() / "Data/web/img/shop/products");
        std::filesystem::create_directories(dir_.path() / "Data/web/img/selector");
        ajustes(R"({"Version": "1.10.0"})");
    }
    const std::filesystem::path& raiz() const { return dir_.path(); }
    std::filesystem::path carpetaServicio() const { return dir_.path() / "bin"; }
    /// Writes the installation's settings file.
    void ajustes(const std::string& json) const { dir_.write("bin/installation.json", json); }
    /// Writes a picture of the catalogue ("shop/products") or the selector.
    std::filesystem::path imagen(const std::string& carpeta, const std::string& nombre, const std::string& bytes) const {
        return dir_.write("Data/web/img/" + carpeta + "/" + nombre, bytes);
    }
    InstallPaths rutas() const {
        const std::string bin = carpetaServicio().string();
        return {bin, bin + "/Cuevora Online", bin + "/Cuevora Updater"};
    }

private:
    TempDir dir_;
    InstalacionPrueba ajustes_;
};

}  // namespace cuevora::test
