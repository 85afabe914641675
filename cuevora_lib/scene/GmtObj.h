// One mesh of a model with its transform: vertices, triangles with their corner normals and
// texture faces, texture-coordinate layers, material references, the physical surface name,
// the skinning groups of its vertices and its edge list. A plain record of the model files
// (".ase" text, ".gmt" cache); the scene loader builds drawable objects and the table's physics
// geometry from it. Indices are checked against their lists when a model is loaded
// (GmtLoader), so code reading a loaded model may index with them directly.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Serializable.h"

/// The empty group name, shared by every vertex-group entry that has no other.
const std::shared_ptr<const std::string>& nombreGrupoVacio();

class GmtObj : public Serializable {
public:
    /// Layout this program writes (1 added vertex groups, 2 the transform).
    static constexpr std::int32_t kVersionActual = 2;
    /// The identity transform.
    static constexpr std::array<float, 16> kIdentidad{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /// One texture-coordinate layer.
    struct CapaUV {
        /// Layer name (empty when the model names none).
        std::string nombre;
        /// Channel number: 1 for the first layer, in file order.
        std::int32_t canal = 1;
        /// Coordinate pairs (u, v).
        std::vector<std::array<float, 2>> coordenadas;
    };

    /// One triangle.
    struct Cara {
        /// Vertex indices in corner order.
        std::array<std::int32_t, 3> vertices{};
        /// Normal at each corner, same order.
        std::array<std::array<float, 3>, 3> normales{};
        /// One triple of coordinate indices per texture layer: the k-th triple indexes the
        /// k-th layer's coordinates. A face may hold fewer triples than the mesh has layers.
        std::vector<std::array<std::int32_t, 3>> carasTextura;
    };

    /// One group a vertex belongs to (a skinning weight).
    struct EntradaGrupo {
        /// Group index in the model.
        std::int32_t grupo = 0;
        /// Weight of the vertex in the group.
        float peso = 0.0f;
        /// Group name as the model writes it: one text shared by every entry of the group
        /// (never null), so a model with many grouped vertices keeps each name once.
        std::shared_ptr<const std::string> nombre = nombreGrupoVacio();
    };

    GmtObj();

    /// Appends the record (without its version prefix, which belongs to the container).
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads the record in the layout `version` names; throws BadRecord on impossible bytes.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    /// Mesh name.
    std::string nombre;
    /// 4 x 4 transform in the element order handed to OpenGL (12, 13, 14: translation).
    std::array<float, 16> transformacion = kIdentidad;
    /// Material numbers (positions in the model's material list); the scene picks one by the
    /// material quality setting.
    std::vector<std::int32_t> materiales;
    /// Name of the physical surface type; empty for the default surface.
    std::string superficie;
    /// Vertex positions (x, y, z) in mesh coordinates (model units; metres in physics files).
    std::vector<std::array<float, 3>> vertices;
    /// Texture-coordinate layers.
    std::vector<CapaUV> capasUV;
    /// Triangles.
    std::vector<Cara> caras;
    /// Groups of each vertex that belongs to some, by ascending vertex index.
    std::map<std::int32_t, std::vector<EntradaGrupo>> gruposVertice;
    /// Edges as vertex-index pairs, as the model lists them.
    std::vector<std::array<std::int32_t, 2>> aristas;
};
