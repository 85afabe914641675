// The surface types of one scene: each surface file its meshes name is read once and kept under
// its path. Both the physics scene and the drawing scene find their meshes' surfaces here, with
// the same look-up and the same errors.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class TipoSuperficie;

class SuperficiesEscena {
public:
    SuperficiesEscena();
    ~SuperficiesEscena();
    SuperficiesEscena(const SuperficiesEscena&) = delete;
    SuperficiesEscena& operator=(const SuperficiesEscena&) = delete;

    /// The surface of a mesh that names `nombre` (empty: the default surface): the file
    /// `nombre` + "x" (or "default.srfx") found in `carpetas` (CarpetasEscena.h), read the
    /// first time. Throws "Error: Surface " + nombre + "x not found.", "Error: Loading default
    /// surface" and the surface file's own errors.
    TipoSuperficie* cargar(const std::string& nombre, const std::vector<std::string>& carpetas);
    /// The surface registered under `clave`, or null.
    TipoSuperficie* buscar(const std::string& clave) const;
    /// Registers `superficie` under `clave` (replacing any) and returns it.
    TipoSuperficie* registrar(const std::string& clave, std::unique_ptr<TipoSuperficie> superficie);
    /// Destroys every surface (their sounds are dropped with them).
    void liberar();
    std::size_t cantidad() const { return superficies_.size(); }

private:
    std::map<std::string, std::unique_ptr<TipoSuperficie>> superficies_;
};
