// One loaded 3D scene: the objects, lights, level-of-detail lists and reflection groups of one
// model, built from a scene description (DescripcionEscena) that names the model and says how
// its meshes are used. Loading reads the description and the model (".ase" parsed on a thread of
// its own, or its ".gmt" cache), finds textures, shaders and surfaces in the scene's folder
// lists, builds one material per object through a cache keyed by (model material, light mask),
// sorts the lists by material and connects the reflection cube maps. Drawing chooses one level
// of detail per list and binds a material only when it differs from the last one. Copies share
// the objects of their source and never release them. Graphics thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EscenaGrafica.h"
#include "physics/SuperficiesEscena.h"
#include "scene/EscenaObjetos.h"
#include "scene/Material3D.h"
#include "scenegfx/DescripcionMaterial.h"
#include "scenegfx/PlanosFrustum.h"

class GmtLoader;
class Objeto3d;
class Spotlight;
struct DescripcionEscena;

/// One drawable object in its levels of detail.
struct ListaLod {
    struct Entrada {
        Objeto3d* objeto = nullptr;
        /// Distance up to which this level is drawn.
        float distancia = 100000.0f;
    };
    /// Nearest level first; never empty.
    std::vector<Entrada> entradas;
    std::string nombre;
    /// Id of the reflection group whose cube map the object reflects; -1 for none.
    int grupoReflejo = -1;
};

/// One reflection cube map.
struct GrupoReflejo {
    /// World centre of the group's mesh.
    std::array<float, 3> centro{};
    int id = 0;
    /// The cube map texture; -1 when none.
    int cubeMap = -1;
    /// Edge of each cube face, texels.
    int tamano = 0;
    /// Bit n set: leave placeholder n out when the cube is filled (_TABLE_, _SCENE_, _CUE_,
    /// _SHAFT_, _BUTT_, _BALLS_, _BALLS_SHADOW_, _SELF_).
    std::uint8_t mascaraIgnorar = 0;
};

/// Fills `grupo` with centre, id and size, clears its ignore mask and creates its cube map: six
/// RGB16F faces of size x size texels, filled with zeros. Throws "Error creating cube map in
/// reflection group" when no texture can be made (also for a size of 0 or less, or beyond what
/// the GL takes).
void createReflectionCubeMap(GrupoReflejo& grupo, int id, int tamano, const std::array<float, 3>& centro);

/// The world position from which level-of-detail distances are measured; the renderer sets it
/// every frame before drawing.
std::array<double, 3>& posicionCamaraLod();
/// The factor by which every level-of-detail distance is multiplied (from the camera's field of
/// view).
float& factorDistanciaLod();

class Escena : public EscenaGrafica, public EscenaObjetos {
public:
    /// An entry of the material cache: the material built for a model material under a light
    /// mask.
    struct MaterialCacheado {
        int indice = 0;
        std::vector<bool> mascara;
        Material3D material;
    };

    /// An empty scene.
    Escena();
    /// A copy that shares the objects, shadow casters, lights, surface types and lists of
    /// `otra`, copies its reflection groups (the same cube maps), material cache, used-material
    /// set and search folders. Releasing or destroying the copy never releases what it shares.
    Escena(const Escena& otra);
    Escena& operator=(const Escena&) = delete;
    /// Frees the scene's own lists; an owner releases a loaded scene first (liberar).
    ~Escena() override;

    // Loading.

    /// Loads the description at `ruta` (or its "x" twin), its model, and the objects, lists and
    /// reflection groups it names; with `luces`, the model's target spot lights. `extras` are
    /// searched for textures, shaders and surfaces before the description's own folder. Returns
    /// true; every failure throws (the texts of DescripcionEscena, the model readers, the
    /// surfaces, the materials and the cube maps). What a failed load made stays until liberar;
    /// a scene that is not empty (or a copy) is released first.
    bool cargar(const std::string& ruta, bool luces, const std::vector<std::string>& extras) override;
    /// Releases this scene and rebuilds it from copies of the objects of `listas` (sharing their
    /// meshes and buffers, copying their materials).
    void cargarDesdeObjetos(const std::vector<std::shared_ptr<ListaLod>>& listas);
    void cargarDesdeObjetos(const EscenaGrafica& otra) override;
    /// Creates the object of mesh `malla` (every mesh when empty) unless one of that name exists:
    /// mesh, transform, vertex groups, surface and material. "shadowCaster..." meshes become
    /// shadow casters.
    void crearObjeto(const GmtLoader& modelo, const std::string& malla);
    /// Creates a spot light for every enabled target light of the model.
    void crearLuces(const GmtLoader& modelo);
    /// Reads the reflection groups and objects of `descripcion` into lists.
    void cargarSemantica(const DescripcionEscena& descripcion, const GmtLoader& modelo);
    /// Makes the material descriptions of the model (shader and texture paths resolved).
    void cargarMateriales(const GmtLoader& modelo);
    /// Builds the material of `objeto` from `descripcion`, or copies it from the cache.
    void cargarMaterial(const DescripcionMaterial& descripcion, Objeto3d& objeto);
    /// Looks `textura` up through the texture renaming rules (each in registration order, in the
    /// texture folders); true with the path in `ruta` when one found a file.
    bool buscarRuta(const std::string& textura, std::string& ruta) const;
    void setLucesEnTodo(bool luces) override { lucesEnTodo_ = luces; }
    bool lucesEnTodo() const { return lucesEnTodo_; }

    // Drawing.

    /// Draws the chosen level of every list with its material; `punto` replaces the objects'
    /// own centres in the distance test when given.
    void dibujar(ContextoDibujo* contexto, const Vector3d* punto, bool saltarOpacos, bool saltarTransparentes) override;
    /// Draws every visible object without binding materials.
    void dibujarGeometria(int pasada, int modo) override;
    /// Draws every visible shadow caster without binding materials.
    void dibujarSombras(ContextoDibujo* contexto) override;
    /// The object of list `indice` (clamped) for a viewer at the level-of-detail camera position;
    /// null when no level reaches.
    Objeto3d* seleccionarLod(int indice, const Vector3d* punto);
    /// Draws every entry of `entradas` whose distance reaches `punto`.
    void dibujarListaLod(const std::vector<ListaLod::Entrada>& entradas, const std::array<double, 3>& punto,
                         ContextoDibujo* contexto);
    /// Sets the visible flag of every object from the six frustum planes.
    void recortarFrustum(const PlanosFrustum& planos);

    // Queries.

    /// Calls `visitar` for every entry of every list, in list order.
    void paraCadaObjeto(const std::function<void(Objeto3d&)>& visitar) const;
    void paraCadaObjeto(const std::function<void(const Matrix4f& modelo, int programa)>& visitar) const override;
    /// The first object named exactly `nombre` (shadow casters are not searched); null when none.
    Objeto3d* buscarObjeto(const std::string& nombre) const;
    std::vector<GrupoObjetosEscena> gruposObjetos() const override;
    /// The lists whose name contains "cushion_gfx", in list order.
    std::vector<ListaLod*> buscarObjetosCushion() const;
    int numListasLod() const { return static_cast<int>(listas_.size()); }
    /// The list at `indice` clamped to the lists; null when there are none.
    ListaLod* listaLod(int indice) const;
    int numLuces() const { return static_cast<int>(luces_.size()); }
    /// Removes the light at `indice` (the later ones move down); nothing when out of range.
    void quitarLuz(std::size_t indice);
    /// The reflection group of id `id`. Throws "Reflection group id out of bounds" for an id
    /// below 1 and "Reflection group id '<id>' not found" when no group has it.
    GrupoReflejo& getReflectionGroup(int id);

    /// Releases every cube map, list, object (buffers, stages, program, mesh), light, cached
    /// material and surface type; the scene can then be loaded again. A copy only forgets what
    /// it shares.
    void liberar() override;
    std::unique_ptr<EscenaGrafica> clonar() const override;

    const std::vector<std::shared_ptr<Objeto3d>>& objetos() const { return objetos_; }
    const std::vector<std::shared_ptr<Objeto3d>>& sombras() const { return sombras_; }
    const std::vector<std::shared_ptr<ListaLod>>& listas() const { return listas_; }
    const std::vector<std::shared_ptr<Spotlight>>& luces() const { return luces_; }
    const std::vector<GrupoReflejo>& gruposReflejo() const { return grupos_; }
    const std::vector<MaterialCacheado>& cacheMateriales() const { return cache_; }
    const std::vector<bool>& materialesUsados() const { return usados_; }
    const std::vector<std::string>& carpetasTexturas() const { return carpetasTexturas_; }
    const std::vector<std::string>& carpetasShaders() const { return carpetasShaders_; }
    const std::vector<std::string>& carpetasSuperficies() const { return carpetasSuperficies_; }
    std::size_t numSuperficies() const;

private:
    void rellenarCarpetas(const std::string& carpeta, const std::vector<std::string>& extras);
    void ordenarListas();
    void conectarGruposReflejo();
    std::string buscarTextura(const std::string& nombre) const;

    bool lucesEnTodo_ = false;
    /// False in a copy: the shared parts belong to the source.
    bool propietaria_ = true;
    std::shared_ptr<SuperficiesEscena> superficies_;
    std::vector<std::shared_ptr<Objeto3d>> objetos_;
    std::vector<std::shared_ptr<ListaLod>> listas_;
    std::vector<std::shared_ptr<Spotlight>> luces_;
    std::vector<std::shared_ptr<Objeto3d>> sombras_;
    std::vector<GrupoReflejo> grupos_;
    std::vector<MaterialCacheado> cache_;
    std::vector<bool> usados_;
    std::vector<DescripcionMaterial> descripciones_;
    std::vector<std::string> carpetasTexturas_;
    std::vector<std::string> carpetasShaders_;
    std::vector<std::string> carpetasSuperficies_;
};

/// Installs the factory that gives every graphic game element an Escena (the renderer calls it
/// when it starts).
void instalarEscenasGraficas();
