// One drawable mesh of a scene: its mesh data (shared with copies of the object), its material,
// its transform and, from its first draw, its vertex buffers. The mesh is drawn de-indexed,
// three vertices a face, with normals, tangents, the texture-coordinate sets the material's
// program reads and, for skinned meshes, joint weights and indices. The world centre and
// bounding sphere are cached behind stale flags, so that per-frame culling and level-of-detail
// choice cost a few multiplications. Graphics thread only for buffers and drawing; GL stays out
// of this header.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/EscenaObjetos.h"
#include "scene/GmtObj.h"
#include "scene/Malla3D.h"
#include "scene/Material3D.h"

class ContextoDibujo;

class Objeto3d : public ObjetoEscena {
public:
    using Punto = std::array<float, 3>;
    using Matriz = std::array<float, 16>;
    /// A bounding sphere: centre and radius.
    struct Esfera {
        Punto centro{};
        float radio = 0.0f;
    };

    /// A new object of `malla` (may be null) named `nombre`: the default material, the identity
    /// transform, no buffers, centre and sphere stale, visible.
    explicit Objeto3d(std::shared_ptr<Malla3D> malla, std::string nombre = std::string());
    /// A copy for another scene: shares the mesh and every buffer, copies the material (sharing
    /// its program and stages), transform, vertex groups, name, flags and cached bounds. A copy
    /// borrows what it shares: its release forgets those without deleting them.
    Objeto3d(const Objeto3d& otro);
    Objeto3d& operator=(const Objeto3d&) = delete;
    virtual ~Objeto3d();

    /// Removes the material's stages (releasing their textures), releases its program, forgets
    /// the mesh (emptying its lists when this object made it), deletes the vertex buffers and
    /// marks bounds stale. A borrowing copy only forgets. Afterwards nothing is drawn.
    virtual void liberar();
    /// Draws the object with its material (building the buffers first when needed): nothing
    /// without a mesh, when not visible, or when the buffers cannot be built.
    virtual void dibujar(ContextoDibujo* contexto);

    /// Orders the faces (farthest from the mesh origin first for a transparent material, nearest
    /// first otherwise) and builds the buffers; false, with one log line, when the mesh holds an
    /// index outside its lists (the object is then skipped by every draw).
    bool prepararBuffers();
    /// Binds the buffers and draws the triangles; the caller has bound a material or program.
    void dibujarVBO() const;

    /// World centre: the transform applied to the mesh's local centre (cached).
    const Punto& centro();
    /// World bounding sphere (cached): the local sphere moved by the transform, its radius
    /// scaled by the largest column length of the transform's upper 3 x 3.
    const Esfera& esferaEnvolvente();
    /// Replaces the transform (16 floats, OpenGL element order); marks centre and sphere stale.
    void setMatriz(const Matriz& matriz);
    const Matriz& getMatriz() const { return transformacion_; }

    /// The channel number of the mesh's UV layer named `nombre`; 0 when none has that name.
    int numeroCapaUV(const std::string& nombre) const;
    /// The three corner tangents of face `cara` of `malla` (zero for a face without texture
    /// faces, or whose corner tangent has no length).
    static std::array<Punto, 3> calcularTangentes(const Malla3D& malla, const GmtObj::Cara& cara);

    const std::shared_ptr<Malla3D>& getMalla() const { return malla_; }

    // ObjetoEscena.
    const std::string& nombreObjeto() const override { return nombre; }
    const std::array<float, 16>& matrizObjeto() const override { return transformacion_; }
    Material3D& materialObjeto() override { return material; }
    const Malla3D* mallaObjeto() const override { return malla_.get(); }
    bool buffersCreados() const { return buffersCreados_; }
    /// Vertices drawn: 3 x faces once the buffers are built.
    int numVertices() const { return numVertices_; }
    /// Texture-coordinate buffers by client texture unit (-1 where none).
    const std::vector<int>& buffersCoordenadas() const { return buffersCoordenadas_; }
    int bufferPesos() const { return bufferPesos_; }
    int bufferArticulaciones() const { return bufferArticulaciones_; }

    Material3D material;
    /// The groups of each vertex that belongs to some (skinning), by vertex index.
    std::map<std::int32_t, std::vector<GmtObj::EntradaGrupo>> gruposVertice;
    std::string nombre;
    /// Set by frustum culling every frame.
    bool visible = true;

protected:
    /// Draws the buffers under the object's transform with its material bound.
    void dibujarConMaterial(ContextoDibujo* contexto);

private:
    bool crearVBOs();
    bool indicesValidos() const;
    void borrarBuffers();

    std::shared_ptr<Malla3D> malla_;
    Matriz transformacion_ = GmtObj::kIdentidad;
    bool prestado_ = false;
    bool buffersCreados_ = false;
    bool buffersFallidos_ = false;
    int numVertices_ = 0;
    int bufferPosiciones_ = -1;
    int bufferNormales_ = -1;
    int bufferTangentes_ = -1;
    int bufferPesos_ = -1;
    int bufferArticulaciones_ = -1;
    std::vector<int> buffersCoordenadas_;
    int atributoTangente_ = -1;
    int atributoPesos_ = -1;
    int atributoArticulaciones_ = -1;
    Esfera esfera_;
    bool esferaCaducada_ = true;
    Punto centro_{};
    bool centroCaducado_ = true;
};

/// The joint names of the skeleton the skinning path reads ("../data/common/skeleton.txt", one
/// name a line, read once); empty when the file cannot be read (no skeleton is shipped).
const std::vector<std::string>& nombresArticulaciones();
