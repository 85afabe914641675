// A ball set: the catalogue element that describes the balls of a game (how many, their size,
// mass, friction and spin parameters, textures and colours) and, once copied into a match, the
// live set of balls on the table. It racks the pool games: it builds the order of the balls
// in the rack (fixed positions and a shuffle drawn from the rules' generator) and places them
// in the fifteen-ball triangle or the nine-ball diamond. Both sides of an online match rack
// identically when their generators agree.
//
// The serialised set (count, each ball with its version, cue ball index) travels in replays
// and game-server messages; it is read only into a set of the same size, at most 22 balls
// (the size of the simulator's frame and saved-position buffers).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/ElementoJuego.h"
#include "foundation/ProcessGenerators.h"
#include "foundation/Serializable.h"
#include "foundation/Vector3d.h"
#include "physics/Bola.h"
#include "physics/CueBall.h"
#include "physics/ParametrosGfxBola.h"
#include "physics/Tileable.h"

class Area;

class RackBolas : public ElementoJuego, public Serializable, public Tileable {
public:
    /// Most balls a set may hold.
    static constexpr std::size_t MAX_BOLAS = 22;
    /// A colour: red, green, blue, alpha, 0 to 1.
    using Color = std::array<float, 4>;
    /// An order of balls: entry p is the index of the ball at rack position p (entry 0 the
    /// cue ball).
    using Orden = std::vector<int>;
    /// Ball index -> rack position that racking keeps fixed.
    using MapaFijo = std::map<int, int>;

    /// An empty set of one default ball, with its own cue-ball set in use and dirt level 0.
    RackBolas();
    /// A ball set from its element file (UTF-8 game path): the common keys, the tiles, the
    /// balls and colours, and the set's own cue-ball set; dirt level 10 (applied to the balls
    /// only by setSuciedad). Throws the element reader's errors, "Number of balls not
    /// specified" without "numballs", "Number of balls not valid: " + n for a negative count
    /// or one above 22, and "Not valid radius of ball " / "Not valid mass of ball " + number
    /// for a size that is not a positive finite number.
    explicit RackBolas(const std::string& rutaArchivo);
    /// Member by member; a set using its own cue-ball set uses its own copy's.
    RackBolas(const RackBolas& otro);
    RackBolas& operator=(const RackBolas& otro);
    ~RackBolas() override = default;

    // ---- balls ----------------------------------------------------------------------------
    /// The i-th ball; std::out_of_range beyond the set.
    Bola& getBola(std::size_t i) { return balls.at(i); }
    const Bola& getBola(std::size_t i) const { return balls.at(i); }
    /// Copies of the balls accepted by `predicado`, in index order.
    std::vector<Bola> filtrarBolas(const std::function<bool(const Bola&)>& predicado) const;
    /// The lowest number among the object balls 1 to n - 1 that are in play; n - 1 when none
    /// is (n the number of balls of the set).
    std::int32_t getBolaMenorEnMesa() const;
    /// Stores the dirt level and writes it, as a float, into every ball.
    void setSuciedad(std::int32_t nivel);
    /// Fades every ball's chalk marks by `factor`.
    void atenuarMarcas(float factor);
    /// Every ball back to a fresh rack state with no marks, no soft contacts and off any
    /// surface.
    void limpiarHistorial();
    /// The recorded digest of ball n's texture ("balls.n.hash").
    std::string hashTexturaBola(int n) const;

    // ---- cue-ball sets ----------------------------------------------------------------------
    /// The cue-ball set whose look the cue ball takes (the set's own unless another was set).
    const CueBall& getCueBallEnUso() const { return *cueBallEnUso_; }
    /// Uses a catalogue cue-ball set (it must outlive the set); null returns to the own one.
    void setCueBallEnUso(const CueBall* cueBall) { cueBallEnUso_ = cueBall ? cueBall : &ownCueBall; }
    /// True while the set uses its own cue-ball set.
    bool usaCueBallPropia() const { return cueBallEnUso_ == &ownCueBall; }

    // ---- element ----------------------------------------------------------------------------
    /// maker + " " + name.
    std::string getIdentificador() const override { return maker + " " + name; }
    /// The maker.
    std::string getFabricante() const override { return maker; }
    /// Digest of the ball count, maker, cue-ball flags, radius, spherical quality, friction
    /// laws and the element's own digest.
    std::string getHash() const override;
    /// {"acceptCueBall", "shareCueBall", "sphericalQuality"} as JSON text.
    std::string getParametrosJson() const override;

    // ---- serialised form --------------------------------------------------------------------
    /// Ball count (u32), every ball as its version (u32) and bytes, cue ball index (u32).
    ByteVector& serialize(ByteVector& out) const override;
    /// Reads a serialised set into this set's balls. BadRecord when the count differs from
    /// the set's or exceeds 22, when a ball does not read, or when the cue ball index is not a
    /// ball; the set is changed only when the whole record reads well.
    ByteCursor& deserialize(ByteCursor& cursor) override;

    // ---- racking ----------------------------------------------------------------------------
    /// The order 0 .. n-1; for these n balls: no rack group, cluster mark 0 for ball 0 and 4
    /// for the others, not pocketed, falling or off the table. std::runtime_error "Ball set
    /// too small for the rack" when the set has fewer than n balls.
    Orden reiniciarRack(int n);
    /// Fisher-Yates shuffle of the whole order (entry n-1 swapped with entry draw mod n, for n
    /// from the size down to 2), then each fixed (ball, position), in ascending ball order,
    /// swapped into place. std::runtime_error "Rack position not valid" for a fixed ball not
    /// in the order or a position outside it.
    static void barajar(Orden& orden, const MapaFijo& fijos,
                        utiles_random::RandomGeneratorUInt& generador = utiles_random::rulesGenerator());
    /// Parks every ball but index 0 pocketed at (1000, 1000, 1000), then places the balls of
    /// positions 1 .. `cuantas` in triangle rows behind `apice` (rows of 1, 2, 3 ... along +y,
    /// ball radius + 1e-15 apart, with a jitter below 5e-16 m), in play, without area, cluster
    /// mark 4, no rack group.
    void situarBolas(const Orden& orden, int cuantas, const Vector3d& apice,
                     utiles_random::RandomGeneratorUInt& generador = utiles_random::rulesGenerator());
    /// The fifteen-ball triangle with its apex at (0, L/4, 0): the fixed balls in place, every
    /// other ball shuffled, the cue ball at entry 0. Returns the order.
    Orden colocarEnPlantilla(const MapaFijo& fijos, double largoMesa,
                             utiles_random::RandomGeneratorUInt& generador = utiles_random::rulesGenerator());
    /// The blackball pattern with the black on the foot spot; the cue ball at (0, -3L/8, 0).
    void colocarEnPlantillaBlackball(double largoMesa,
                                     utiles_random::RandomGeneratorUInt& generador = utiles_random::rulesGenerator());
    /// The nine-ball diamond at the foot spot: ball 1 at the apex, ball 9 in the centre, the
    /// rest shuffled; with `plantilla` moved two rows back (the 9 on the spot) and racked as a
    /// template rack; balls 10 and up parked; the cue ball at (0, -L/4, 0) with `areaSaque`
    /// as its placement area; ball 1 and the back ball marked for the cluster solver `idSolver`.
    void colocarEnPlantilla9Ball(double largoMesa, utiles_random::RandomGeneratorUInt& generador, bool plantilla,
                                 std::uint8_t idSolver, Area* areaSaque);

    // ---- touching groups (before every shot) -----------------------------------------------
    /// Marks the groups of touching balls: every ball in play after the first, not excluded
    /// (cluster mark -1) and not already racked for a cluster solver, collects its group; a
    /// ball alone gets mark 0 and no rack group, the members of a larger group get the group's
    /// size as mark and keep their rack group only when they were marked 2 or more. Balls not
    /// in play get mark 0 and no rack group. Ball numbers are indices of the set.
    void marcarGrupos();
    /// Collects, depth first, ball `numero` and every ball in play after the first, not
    /// excluded and not yet in `grupo`, whose gap to a member is below 1e-5 m; returns the size
    /// of `grupo`.
    std::size_t contarGrupo(int numero, std::vector<int>& grupo) const;

    // ---- loading ----------------------------------------------------------------------------
    /// Reads the balls, colours, tiles and per-ball values from the properties.
    void cargarBolas();
    /// The colours of each ball: "colours.i", a list of colours of 3 or 4 components 0 to 255
    /// (alpha 255 when 3 are given, colours of fewer skipped); a ball without colours takes the
    /// previous ball's, ball 0 (240, 240, 240).
    void cargarColores();
    /// When no "preview" was given: graphics folder + "\" + identifier + "_preview.png" when
    /// it exists, else its enciphered twin, else nothing.
    void cargarPreview();

    std::vector<Bola> balls;                  ///< the balls; ball i has number i
    std::uint32_t cueBallIndex = 0;           ///< index of the cue ball
    std::int32_t dirtLevel = 0;               ///< dirt level written into the balls by setSuciedad
    double sphericalQuality = 0.0;            ///< copied to every ball
    std::array<double, 3> regularFriction{0.009951, 0.108, -1.088};  ///< copied to every ball
    std::array<double, 3> frozenFriction{0.02, 0.108, -1.088};       ///< copied to every ball
    double frictionFullDirtyFactor = 1.85;    ///< copied to every ball
    std::string maker;                        ///< maker text
    double radius = 0.0;                      ///< default radius of every ball, metres
    CueBall ownCueBall;                       ///< the set's own cue-ball set
    std::string gfxFolder;                    ///< folder of the ball textures (one per ball number)
    ParametrosGfxBola gfxParams;              ///< graphics parameters (defaults)
    bool shareCueBall = false;                ///< the own cue ball is offered as a catalogue cue ball
    bool acceptCueBall = false;               ///< another cue-ball set may replace the own one
    bool isTrainingSet = false;               ///< a training set
    std::map<int, std::vector<Color>> colours;  ///< ball number -> colours

private:
    const CueBall* cueBallEnUso_ = &ownCueBall;
    std::string carpetaArchivo_;  ///< folder of the element file; empty for a set without one
};

/// The first texture of ball number `n` in `carpeta`: n followed by ".png", ".tga", ".dds" or
/// ".bmp" in that order, each plain and then as its enciphered twin; empty when none exists.
std::string findTextureFile(const std::string& carpeta, int n);

/// Offset of nine-ball rack position p (1 to 9) from the apex for balls of radius r: rows 2r
/// apart across and 2r·0.8660254037844386 along +y; (0, 0, 0) for any other position.
Vector3d posicionRackTriangulo(int p, double r);
