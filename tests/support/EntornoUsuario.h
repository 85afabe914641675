// A user account of a test's own: HOME and the three XDG folders point into a temporary folder
// for the test's length (the previous values come back afterwards), so that the user folders,
// the settings files and the locale a test makes never touch the real account.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/TestSupport.h"

class EntornoUsuario {
public:
    EntornoUsuario() {
        poner("HOME", (dir.path() / "home").string());
        poner("XDG_CONFIG_HOME", (dir.path() / "home/.config").string());
        poner("XDG_DATA_HOME", (dir.path() / "home/.local/share").string());
        poner("XDG_DOCUMENTS_DIR", (dir.path() / "home/Documents").string());
    }
    ~EntornoUsuario() {
        for (const auto& [nombre, valor] : anteriores) {
            if (valor) ::setenv(nombre.c_str(), valor->c_str(), 1);
            else ::unsetenv(nombre.c_str());
        }
    }
    EntornoUsuario(const EntornoUsuario&) = delete;
    EntornoUsuario& operator=(const EntornoUsuario&) = delete;

    /// Sets an environment variable (empty `valor`: removes it) until the object dies.
    void poner(const std::string& nombre, const std::string& valor) {
        if (!anteriores.count(nombre)) {
            const char* actual = std::getenv(nombre.c_str());
            anteriores[nombre] = actual ? std::optional<std::string>(actual) : std::nullopt;
        }
        if (valor.empty()) ::unsetenv(nombre.c_str());
        else ::setenv(nombre.c_str(), valor.c_str(), 1);
    }

    /// The account's home folder.
    std::filesystem::path home() const { return dir.path() / "home"; }

    cuevora::test::TempDir dir;

private:
    std::map<std::string, std::optional<std::string>> anteriores;
};
