// The physics scene of a table: the objects of the table's physics model as the scene
// description lists them, each with its name, transform and mesh, and the surface types their
// meshes name, loaded once per file from the surface folders. Read without graphics: the
// physics needs no materials, lights or drawing resources, and loads in headless simulators
// too. The table fills its geometry from it and registers its shared cloth surface in the same
// surface map.
#pragma once

#include "foundation/Matrix4f.h"
#include "foundation/Vector3d.h"
#include "physics/SuperficiesEscena.h"
#include "scene/Malla3D.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class GmtLoader;
class TipoSuperficie;

class EscenaFisica {
public:
    /// One object: a mesh of the model with its name and transform.
    struct Objeto {
        std::string nombre;
        /// Model matrix, column-major (x' = m0 x + m4 y + m8 z + m12).
        Matrix4f matriz;
        Malla3D malla;

        /// The world centre of the mesh's bounding box: the matrix applied to its local centre
        /// (single precision), metres.
        Vector3d centro() const;
        /// A mesh vertex in world coordinates (single precision, w = 1), metres.
        Vector3d verticeMundo(std::size_t i) const;
    };

    EscenaFisica();
    ~EscenaFisica();
    EscenaFisica(const EscenaFisica&) = delete;
    EscenaFisica& operator=(const EscenaFisica&) = delete;

    /// Releases what the scene holds, then loads the scene description at `ruta` (or its
    /// enciphered twin), its model (".ase", or the ".gmt" cache) and the surface of every mesh,
    /// searched in each extra folder and then the description's folder (each with all its
    /// subfolders) and "../data/common/surfaces". Objects come in the order the description
    /// names them; meshes named "shadowCaster..." are kept apart. Throws the description's
    /// errors, the model readers' errors, "Error: Surface " + name + "x not found.", "Error:
    /// Loading default surface" and the surface file's own errors; the scene is then empty.
    void cargar(const std::string& ruta, const std::vector<std::string>& carpetasExtra = {});
    /// Releases the objects and surfaces.
    void liberar();

    /// The objects, in the description's order.
    const std::vector<Objeto>& objetos() const { return objetos_; }
    std::vector<Objeto>& objetos() { return objetos_; }

    /// The surface registered under `clave` (a surface file's path, or a name the owner chose),
    /// or null.
    TipoSuperficie* superficie(const std::string& clave) const;
    /// Registers `superficie` under `clave` (replacing any) and returns it; the scene owns it.
    TipoSuperficie* registrarSuperficie(const std::string& clave, std::unique_ptr<TipoSuperficie> superficie);

private:
    void crearObjeto(const GmtLoader& modelo, const std::string& malla);
    bool tieneObjeto(const std::string& nombre) const;

    std::vector<Objeto> objetos_;
    std::vector<Objeto> sombras_;
    SuperficiesEscena superficies_;
    std::vector<std::string> carpetasSuperficies_;
};
