// Profile files for the player tests: a JSON profile of Ana 'Pike' Ruiz with keys replaced or
// added, written into a temporary players folder and loaded with the shipped cue catalogues.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TextUtils.h"
#include "players/Jugador.h"
#include "support/CatalogoTacos.h"
#include "support/TestSupport.h"

namespace perfil_prueba {

/// Keys of a profile document: (key, JSON value as written in the file).
using Claves = std::vector<std::pair<std::string, std::string>>;

/// The JSON text of a profile named Ana, surname Ruiz, nickname Pike, with `claves` replacing
/// those keys or added after them (a value of nullptr-like "-" leaves the key out).
inline std::string texto(const Claves& claves) {
    Claves todas = {{"name", "\"Ana\""}, {"surname", "\"Ruiz\""}, {"nickname", "\"Pike\""}};
    for (const auto& [clave, valor] : claves) {
        bool reemplazada = false;
        for (auto& [c, v] : todas)
            if (c == clave) {
                v = valor;
                reemplazada = true;
            }
        if (!reemplazada) todas.emplace_back(clave, valor);
    }
    std::string json = "{";
    for (const auto& [clave, valor] : todas) {
        if (valor == "-") continue;
        if (json.size() > 1) json += ", ";
        json += "\"" + clave + "\": " + valor;
    }
    return json + "}";
}

/// A JSON text value.
inline std::string q(const std::string& s) { return "\"" + s + "\""; }

/// The wide game path of a file.
inline std::wstring ancha(const std::filesystem::path& p) { return utf8ToWide(p.string()); }

/// A temporary players folder whose profiles load with the shipped cue catalogues.
class CarpetaPerfiles : public ::testing::Test {
protected:
    /// Writes the profile `nombre` with `claves` and returns its path.
    std::filesystem::path escribir(const std::string& nombre, const Claves& claves) const {
        return dir.write(nombre, texto(claves));
    }
    /// Loads the profile file at `ruta`.
    std::unique_ptr<Jugador> cargarArchivo(const std::filesystem::path& ruta) const {
        const auto& c = cuevora::test::catalogoTacos();
        return Jugador::cargarPerfil(ancha(ruta), c.porras, c.flechas);
    }
    /// Writes and loads a profile.
    std::unique_ptr<Jugador> cargar(const Claves& claves) const { return cargarArchivo(escribir("ana.ply", claves)); }

    cuevora::test::TempDir dir;
};

}  // namespace perfil_prueba
