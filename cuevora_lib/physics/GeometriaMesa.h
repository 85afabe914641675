// The physics geometry of a billiards table: every triangle of the table's physics model filed
// by role (cloth, cushions by number, jaws, pockets by number with their descriptors, pocket
// interiors, other surfaces, cloth borders, rail tops), the playing area's size, the cushion
// height, the rail edges the cue must clear, the contact grid, and the contact detection of a
// moving ball against it all within one simulation step.
//
// Metres, seconds, z up; the cloth is the plane z = 0 and the playing area is centred on the
// origin with its long axis along y. All triangles live in one contiguous pool once the grid
// is built; the role lists and grid cells point into it. The table (Mesa) fills the geometry
// from its physics scene and then only reads it, from any number of simulations at once.
#pragma once

#include "foundation/Vector3d.h"
#include "physics/ContactoMesa.h"
#include "physics/ElementoFisicoMesa.h"
#include "physics/RejillaMesa.h"

#include <cstdint>
#include <vector>

class Bola;
class TipoSuperficie;

class GeometriaMesa {
public:
    /// Contact types, which are also the lists of each grid cell.
    enum TipoContacto : std::int32_t {
        TAPETE = 0,
        BANDA = 1,
        BOCA = 2,
        INTERIOR_TRONERA = 3,
        TRONERA = 4,
        OTRO = 5,
        BORDE_TAPETE = 6,
        SUPERIOR_BANDA = 7,
    };
    /// A pocket as the players and the renderer see it.
    struct DescriptorTronera {
        Vector3d direccion;     ///< unit vector of the pocket's opening (its facing)
        Vector3d centro;        ///< aim point, metres
        double diametro = 0.0;  ///< opening width, metres
    };
    /// A rail edge that the cue must clear: two points, metres.
    struct SegmentoBorde {
        Vector3d a;
        Vector3d b;
    };
    using Lista = std::vector<const ElementoFisicoMesa*>;

    /// The speed the simulator assumes no ball exceeds when it asks for contacts, m/s.
    static constexpr double kVelocidadMaxima = 13.88;

    GeometriaMesa() = default;
    GeometriaMesa(const GeometriaMesa&) = delete;
    GeometriaMesa& operator=(const GeometriaMesa&) = delete;
    virtual ~GeometriaMesa();

    /// Playing-area extent along x (width) and y (length), metres.
    double ancho() const { return ancho_; }
    double largo() const { return largo_; }
    /// Height of the cushion noses above the cloth, metres.
    double alturaBanda() const { return alturaBanda_; }

    /// Cushion triangles by cushion number - 1.
    const std::vector<Lista>& bandas() const { return bandas_; }
    /// Jaw triangles (the cushion noses at the pocket mouths).
    const Lista& bocas() const { return bocas_; }
    /// Pocket triangles by pocket number - 1.
    const std::vector<Lista>& troneras() const { return troneras_; }
    /// Pocket descriptors by pocket number - 1.
    const std::vector<DescriptorTronera>& descriptoresTronera() const { return descriptores_; }
    /// Pocket interior triangles by pocket number - 1.
    const std::vector<Lista>& interioresTronera() const { return interiores_; }
    const Lista& elementosTapete() const { return tapete_; }
    const Lista& otros() const { return otros_; }
    const Lista& bordesTapete() const { return bordesTapete_; }
    const Lista& superioresBanda() const { return superioresBanda_; }
    /// Every triangle, contiguous, in grid insertion order.
    const std::vector<ElementoFisicoMesa>& elementos() const { return pool_; }
    /// Rail edges at cushion height that the cue must clear.
    const std::vector<SegmentoBorde>& segmentosBorde() const { return segmentosBorde_; }
    /// The surface every cloth triangle shares (owned by the physics scene); null before a load.
    TipoSuperficie* superficieTapete() const { return superficieTapete_; }
    /// The contact grid.
    const RejillaMesa& rejilla() const { return rejilla_; }

    /// Balls held in each pocket, index = pocket number - 1, one counter per pocket interior
    /// list. The match engine zeroes them when a game starts and counts the shot's pocketed
    /// balls; the contact response reads them.
    std::vector<std::int32_t> bolasEnTronera;

    /// A copy of pocket n's descriptor (n from 1; beyond the last pocket, the last one's); all
    /// zero when there are no pockets or n is below 1.
    DescriptorTronera getTronera(int n) const;

    /// Where the line through the point (px, py) at `angulo` degrees (counter-clockwise from +x)
    /// leaves the playing-area rectangle, on the side the angle's quadrant selects; z is 0.
    Vector3d interseccionBorde(float angulo, float px, float py) const;

    /// The grid cell holding the point, or the empty cell outside the grid.
    const CeldaMesa& celdaEn(const Vector3d& p) const { return rejilla_.celdaEn(p.x, p.y, p.z); }
    /// False when the point is outside the grid; else true and the 27 cells around it.
    bool celdasVecinas(const Vector3d& p, RejillaMesa::Vecinas& celdas) const {
        return rejilla_.celdasVecinas(p.x, p.y, p.z, celdas);
    }

    /// Whether the moving `bola` touches the table within `dt` seconds, and where first. On
    /// true, `tiempo` (seconds from now, at most dt) and `contacto` are written; on false the
    /// time is not written and the record is left as it came in. Maintains the ball's resting
    /// state (onSurface and the element it rests on). `vmax` bounds every ball's speed (m/s);
    /// `betaPhysics` is the finer-physics setting of the match, which skips rail tops below the
    /// cushions and lets a ball pressed against cushions meet only faces at 45 to 92 degrees
    /// from them.
    bool detectarContacto(Bola& bola, double& tiempo, ContactoMesa& contacto, double dt,
                          double vmax = kVelocidadMaxima, bool betaPhysics = false) const;

protected:
    /// A triangle element: plane P0, P1, P2 (in that winding), the shared frame of its normal,
    /// the surface and the id.
    static ElementoFisicoMesa crearElemento(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                                            TipoSuperficie* superficie, std::int32_t id);

    /// Moves every triangle into the pool (pockets, cushions, pocket interiors, jaws, cloth,
    /// others, cloth borders, rail tops, each by number and in order), points the role lists at
    /// it and builds the contact grid for balls of radius `radio`.
    void construirRejilla(double radio);
    /// Empties the grid, the pool, every role list, the descriptors and the border segments.
    void vaciarGeometria();

    // Triangles as they are read, before the grid moves them into the pool.
    std::vector<std::vector<ElementoFisicoMesa>> nuevasBandas_;
    std::vector<ElementoFisicoMesa> nuevasBocas_;
    std::vector<std::vector<ElementoFisicoMesa>> nuevasTroneras_;
    std::vector<std::vector<ElementoFisicoMesa>> nuevosInteriores_;
    std::vector<ElementoFisicoMesa> nuevoTapete_;
    std::vector<ElementoFisicoMesa> nuevosOtros_;
    std::vector<ElementoFisicoMesa> nuevosBordesTapete_;
    std::vector<ElementoFisicoMesa> nuevosSuperioresBanda_;

    std::vector<DescriptorTronera> descriptores_;
    std::vector<SegmentoBorde> segmentosBorde_;
    double ancho_ = 0.0;
    double largo_ = 0.0;
    double alturaBanda_ = 0.036;
    TipoSuperficie* superficieTapete_ = nullptr;

private:
    /// One triangle of a cell's neighbourhood and the contact type it is listed under.
    struct EntradaVecindad {
        const ElementoFisicoMesa* elemento = nullptr;
        std::int32_t tipo = 0;
    };

    bool frenteA(const ElementoFisicoMesa& candidato, const Bola& bola) const;
    /// The contact search for a ball near the rails (within reach of a cushion, pocket or rail
    /// top), moving at `rapidez`: every triangle around it.
    [[gnu::noinline]] bool detectarContactoCerca(Bola& bola, double& tiempo, ContactoMesa& contacto, double dt,
                                                 double rapidez, bool betaPhysics) const;
    /// Lists, for every cell, the distinct triangles of the 27 cells around it in the order the
    /// contact search visits them (cell by cell as `celdasVecinas` gives them, type by type,
    /// each triangle where it first appears).
    void construirVecindades();

    std::vector<ElementoFisicoMesa> pool_;
    std::vector<Lista> bandas_;
    Lista bocas_;
    std::vector<Lista> troneras_;
    std::vector<Lista> interiores_;
    Lista tapete_;
    Lista otros_;
    Lista bordesTapete_;
    Lista superioresBanda_;
    RejillaMesa rejilla_;
    // Cell i's neighbourhood is entradasVecindad_[inicioVecindad_[i] .. inicioVecindad_[i + 1]).
    std::vector<std::uint32_t> inicioVecindad_;
    std::vector<EntradaVecindad> entradasVecindad_;
};
