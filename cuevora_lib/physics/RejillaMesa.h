// The table's contact grid: a uniform grid of cubic cells one ball diameter wide, centred on the
// origin, each cell holding one list of table triangles per contact type. Contact detection
// looks only at the 3 x 3 x 3 block of cells around a ball. Built once per physics load, then
// only read (by any number of simulations, without locks).
#pragma once

#include "physics/ElementoFisicoMesa.h"

#include <array>
#include <cstdint>
#include <vector>

/// One cell: a list of triangles for each contact type (0 cloth, 1 cushion, 2 jaw, 3 pocket
/// interior, 4 pocket, 5 other, 6 cloth border, 7 rail top).
struct CeldaMesa {
    static constexpr int kTipos = 8;
    std::array<std::vector<const ElementoFisicoMesa*>, kTipos> listas;
};

class RejillaMesa {
public:
    /// The 27 cells around a point, z outermost, then y, then x, lowest index first.
    using Vecinas = std::array<const CeldaMesa*, 27>;

    /// Replaces the grid by an empty one for balls of radius `radio` over a playing area of
    /// `ancho` (x) by `largo` (y), metres: cells of 2 r, ceil(0.7 / cell) layers in z and
    /// ceil((extent + 0.45) / cell) cells in x and y, each count made even. Throws
    /// std::invalid_argument for a radius or extent that is not positive and finite, or a grid
    /// that would hold more than 16 million cells.
    void construir(double radio, double ancho, double largo);
    /// Lists `elemento` under `tipo` (0..7) in every cell its triangle touches, found by
    /// descending from a power-of-two cube around the grid; the element must outlive the grid.
    void insertar(const ElementoFisicoMesa& elemento, int tipo);
    /// Empties the grid (no cells, sizes 0).
    void liberar();

    /// The cell holding the point (indices truncated towards zero), or the empty cell when the
    /// point lies outside the grid (or there is no grid).
    const CeldaMesa& celdaEn(double x, double y, double z) const;
    /// False when the point lies outside the grid; otherwise true and the 27 cells of the block
    /// around its cell, indices clamped at the grid's faces (so border cells repeat).
    bool celdasVecinas(double x, double y, double z, Vecinas& celdas) const;
    /// The 27 cells of the block around cell (ix, iy, iz), in the order and with the clamping
    /// of `celdasVecinas`; the indices must be within the grid.
    void vecinasDe(int ix, int iy, int iz, Vecinas& celdas) const;
    /// False when the point lies outside the grid; otherwise true and the index of its cell,
    /// (iz * ny + iy) * nx + ix, the cell `celdaEn` gives.
    bool indiceCelda(double x, double y, double z, std::size_t& indice) const;

    /// Inclusive index ranges of a block of cells along x, y and z.
    struct Rango {
        int x0, x1, y0, y1, z0, z1;
    };
    /// For a ball of radius `r` whose lowest point is (x, y, z) and that moves by `recorrido`
    /// (metres): false when the point lies outside the grid; otherwise true and the block of
    /// cells its swept sphere may touch, that is the 3 x 3 x 3 block around its cell widened to
    /// every cell the sweep crosses, clamped to the grid. For a travel of at most r it is the
    /// block of `celdasVecinas` without the repeats.
    bool celdasRecorrido(double x, double y, double z, double r, const Vector3d& recorrido, Rango& rango) const;

    /// Edge of one cell, metres (0 without a grid).
    double tamanoCelda() const { return celda_; }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    int nz() const { return nz_; }
    /// Number of cells, nx * ny * nz.
    std::size_t numCeldas() const { return celdas_.size(); }
    /// Cell (ix, iy, iz); indices must be within the grid.
    const CeldaMesa& celda(int ix, int iy, int iz) const {
        return celdas_[static_cast<std::size_t>((iz * ny_ + iy) * nx_ + ix)];
    }

private:
    bool indices(double x, double y, double z, int& ix, int& iy, int& iz) const;
    void descender(const ElementoFisicoMesa& e, int tipo, float cx, float cy, float cz, float mitad);

    double radio_ = 0.0;
    double celda_ = 0.0;
    std::int32_t nx_ = 0;
    std::int32_t ny_ = 0;
    std::int32_t nz_ = 0;
    std::vector<CeldaMesa> celdas_;
    CeldaMesa vacia_;
};
