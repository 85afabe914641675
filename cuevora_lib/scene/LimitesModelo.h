// What one model may hold, whichever reader builds it: limits far above real content, low
// enough that a model's memory stays bounded whatever its file claims. The cache reader checks
// them while it reads (a list count before the list is built, running totals after each mesh);
// both readers check the finished model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GmtObj;

namespace limites_modelo {

/// Most meshes, materials or lights (each) a model may hold.
inline constexpr std::uint32_t kMaxRegistros = 1u << 16;
/// Most texture maps one material may hold (real ones hold a handful).
inline constexpr std::uint32_t kMaxMapas = 256;
/// Most elements of one kind (vertices, texture coordinates, faces, texture faces, grouped
/// vertices, group entries, edges) a model may hold over all its meshes; no list of one mesh
/// may be longer either.
inline constexpr std::uint32_t kMaxElementos = 1u << 21;

/// Least bytes of each record after its version prefix, in any layout it reads: every text and
/// list empty (the oldest mesh layout has neither groups nor transform).
inline constexpr std::size_t kBytesMaterial = 2 + 4 + 2 + 36 + 16 + 1 + 12 + 4;
inline constexpr std::size_t kBytesMapa = 2 + 4 + 4 + 3 + 4 + 4;
inline constexpr std::size_t kBytesMalla = 2 + 4 + 2 + 4 + 4 + 4 + 4;
inline constexpr std::size_t kBytesLuz = 2 + 1 + 4 + 64 + 4 + 36 + 2 + 12 + 16 + 4;

/// Running totals of the elements of each kind over a model's meshes.
struct Totales {
    std::uint64_t vertices = 0, coordenadas = 0, caras = 0, carasTextura = 0, agrupados = 0, entradas = 0,
                  aristas = 0;
    /// Adds the mesh's elements; throws ModelFileError "Model too large: <origen> holds more
    /// than N <kind>" once some kind passes kMaxElementos.
    void sumar(const GmtObj& malla, const std::string& origen);
};

}  // namespace limites_modelo
