// The ball graphics of a match: one graphic per ball of the set, each the shared unit-sphere
// model ("bola.xml") placed at its ball, turned by the ball's orientation and scaled by its
// radius, its material holding the ball's picture (checked against the set's digest), the dirt
// and relief pictures and an environment stage, its program fed the ball's look, position,
// neighbours and the reflection pre-pass's textures at each draw. The cue ball and ball 1 load
// the model; the other balls share ball 1's geometry. A graphic made on its own (without the
// set) is a textured sphere drawn with "color.shd". Also the chalk marks the cue left on a ball,
// drawn from one shared strip of chalk spots; and the layout of the pocketed-ball tray. The
// graphics read their balls every draw: the set they were built for must outlive them.
// Graphics thread only; GL stays out of this header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ElementoJuegoGrafico.h"
#include "foundation/Quaternion.h"
#include "physics/Bola.h"
#include "physics/ParametrosGfxBola.h"
#include "render/RegistrosGraficos.h"
#include "scene/Material3D.h"

class RackBolas;

/// A ball's texture path, digest and tile pair, as the set (or the cue-ball set) gives them.
struct TexturaBolaRuta {
    std::string ruta;
    std::string digest;
    float tileX = 1.0f;
    float tileY = 1.0f;
};

/// One ball's graphics.
class BilliardsBallGfx : public ElementoJuegoGrafico {
public:
    /// The program a graphic without the model is drawn with.
    static constexpr const char* kShaderBola = "../data/common/shaders/color.shd";
    /// The ball model: a unit sphere whose UV layer is "UVMap".
    static constexpr const char* kModeloBola = "../Data/common/models/bola.xml";

    /// The graphics of `bola` (not owned) with its colour values and the texture at
    /// `rutaTextura` (empty: untextured).
    BilliardsBallGfx(const Bola* bola, std::vector<float> color, std::string rutaTextura);
    ~BilliardsBallGfx() override;
    BilliardsBallGfx(const BilliardsBallGfx&) = delete;
    BilliardsBallGfx& operator=(const BilliardsBallGfx&) = delete;

    /// With the model (gfxPath set): loads it into the ball's scene, looks "ballPos" up in the
    /// first object's program, gives every object's program the four irradiation factors
    /// ("irrColorFactor", "irrShadowFactor", "irrTotalFactor", "irrPower") and loads the chalk
    /// resources; the scene loader's errors pass. Without it: builds the program and loads the
    /// texture once, checked against `digestTextura` unless that is empty; a missing texture
    /// or program leaves the ball drawn without it. Throws std::runtime_error "Ballset data
    /// mismatch" when the texture's digest differs. Returns true.
    bool cargarGfx(bool bandera, const std::vector<std::string>& nombres) override;
    /// Releases the texture and the program, or the ball's scene (whose shared parts only its
    /// owner frees). Returns true.
    bool descargarGfx() override;
    bool gfxCargado() const override { return cargado_; }
    /// Sends the four irradiation factors to every object's program.
    void enviarFactoresIrradiacion();
    /// Draws the ball when it is in play and visible (loading its graphics first; a texture
    /// that fails its digest here leaves the ball untextured). Unless a program is forced, its
    /// program first gets "ballPos" (the ball's resting point), the material uniforms and the
    /// reflection pre-pass's textures that are set: the depth one on unit 8 with
    /// "ballsDepthSample" = 8, the position one on unit 9 with "ballsPosSample" = 9.
    void pintar(ContextoDibujo* contexto) override;
    void pintarNoAlpha(ContextoDibujo* contexto) override { pintar(contexto); }
    void pintarAlpha(ContextoDibujo*) override {}
    /// The sphere only, with whatever program the pass has bound.
    void pintarInfoGeometrica(int pasada, int modo) override;
    /// The material of the ball's first object (the model's), or the graphic's own.
    Material3D& materialBola();
    /// Sets the float uniforms "translucency", "ambientFactor", "clothIrradiationFactorBall",
    /// "reflBase", "reflFresnelMult" and "reflFresnelPow" from `params` on `programa` (a GL
    /// program name), which must be in use; a name the program lacks is skipped. The locations
    /// are looked up once per program.
    void setMaterialUniforms(int programa) const;
    /// Draws the ball's chalk marks with the shared chalk material (recursosTiza): each one a
    /// square of the mark's size, one frame of the chalk strip (its shape seed picks the frame),
    /// in the mark's colour at its strength, lying radius + 0.000005 out from the ball's centre
    /// along the mark's rotation (rotacionMarca). The chalk material is bound once for all the
    /// ball's marks (once per mark while a program is forced). Nothing without marks or without
    /// a loaded chalk texture of some height.
    void drawChalkMarks(ContextoDibujo* contexto) const;

    const Bola* bola;
    std::vector<float> color;  ///< RGBA, 0..1; empty when the set gives none
    VecinosBola vecinos;       ///< filled by the renderer for reflections
    bool visible = true;       ///< set by frustum culling
    /// The reflection pre-pass's textures (GL names; 0 while the venue asks for no pre-pass).
    unsigned reflectionDepthTexture = 0;
    unsigned reflectionPosTexture = 0;
    ParametrosGfxBola params;  ///< the ball's look, read from its set by BilliardsBallsetGfx
    /// irrColorFactor, irrShadowFactor, irrTotalFactor, irrPower: the venue's, set at table load.
    std::array<float, 4> irradiationFactors{1.0f, 1.0f, 1.0f, 1.0f};
    std::string digestTextura; ///< MD5 the texture must have; empty: not checked
    int ballPosLocation = -1;  ///< cached location of "ballPos"; below 1: looked up again
    bool uniformsSet = false;  ///< a draw has fed the program
    Material3D material;

private:
    friend class BilliardsBallsetGfx;

    /// Where a ball program takes the values each draw sends, looked up once per program.
    struct Ubicaciones {
        int programa = 0;  ///< the program they were looked up in; 0: none yet
        int translucency = -1, ambientFactor = -1, clothIrradiationFactorBall = -1;
        int reflBase = -1, reflFresnelMult = -1, reflFresnelPow = -1;
        int surroundingBallsColors = -1, surroundingBallsPositions = -1, mulSurroundColor = -1;
        int ballsDepthSample = -1, ballsPosSample = -1;
    };
    /// The locations in `programa`, looked up now when they were last looked up in another one.
    const Ubicaciones& ubicaciones(int programa) const;

    void esfera() const;
    /// Feeds `programa` (in use) before the draw (see pintar).
    void enviarUniformes(int programa);
    /// Places the ball: its resting point raised by the radius, turned by its orientation.
    void colocar() const;

    std::string rutaTextura_;
    bool cargado_ = false;
    mutable Ubicaciones ubicaciones_;
};

/// The graphics of every ball of a set, in ball order.
class BilliardsBallsetGfx {
public:
    /// One graphic per ball of `juego` (which must outlive the graphics), with the ball's
    /// graphics parameters (leerParametrosGfx), its texture (texturaDeBola) and as its colour
    /// the first three irradiation values, or, without them, its first colour. Throws the
    /// errors of texturaDeBola.
    explicit BilliardsBallsetGfx(const RackBolas& juego);
    virtual ~BilliardsBallsetGfx();
    BilliardsBallsetGfx(const BilliardsBallsetGfx&) = delete;
    BilliardsBallsetGfx& operator=(const BilliardsBallsetGfx&) = delete;

    /// Calls `visitar` with every ball graphic, in ball order.
    void visitar(const std::function<void(BilliardsBallGfx&)>& visitar);
    /// The material of the first ball graphic (its program gives the ball shader defines); null
    /// for an empty set.
    virtual const Material3D* materialPrimero() const;
    /// Appends every ball graphic to the renderer's list of ball drawables.
    void registrarDibujables(std::vector<BilliardsBallGfx*>& lista);
    /// Loads every ball graphic. With the model: the cue ball and ball 1 load it, the others
    /// copy ball 1's scene and share its geometry; every object's material then gets the ball's
    /// texture (units 0 to 2: picture, dirt and, when its program has a fourth sampler, relief;
    /// a picture that does not load is left out) and an empty environment stage after them,
    /// its environment map size (reflectionCubeSize) for the ball texture quality in force
    /// (ladoEntornoBola of renderQuality().textureQuality), and its program "suciedad" (the
    /// set's dirtiness / 100), "tile" and the six look values; the global loading-progress
    /// callback runs per object; ball i is named "bola" + i. Throws the texture errors of
    /// texturaDeBola, "Error loading ball texture of ball " + i for an empty texture path and
    /// "Ballset data mismatch" when a texture's digest differs.
    void cargarGfx();
    /// The same, for the graphics of `juego` (the set they were made for).
    void loadGraphics(const RackBolas& juego);
    /// Releases every ball graphic: each ball's own textures, then the scenes (the shared
    /// geometry and program freed once, by ball 1).
    void descargarGfx();
    void release() { descargarGfx(); }
    /// Draws every ball that is on the table.
    void drawBalls(ContextoDibujo* contexto);
    /// Calls `f` with every ball graphic, in ball order.
    void forEachBall(const std::function<void(BilliardsBallGfx&)>& f) { visitar(f); }

    const std::vector<std::unique_ptr<BilliardsBallGfx>>& graficos() const { return graficos_; }

protected:
    BilliardsBallsetGfx() = default;
    std::vector<std::unique_ptr<BilliardsBallGfx>> graficos_;

private:
    /// Sets up the material of every object of ball `i` (see cargarGfx).
    void prepararMateriales(std::size_t i);

    const RackBolas* juego_ = nullptr;
    std::vector<TexturaBolaRuta> texturas_;
};

/// The chalk resources every ball's marks are drawn with, shared by the process: a material
/// with "..\data\common\textures/chalkMark.png" on texture unit 0 and the program
/// "../data/common/shaders//ballMark.shd".
Material3D& recursosTiza();
/// Loads the chalk resources again (the previous ones released first). A picture or program
/// that does not load is left out: a mark is then drawn without it, or not at all without the
/// picture.
void cargarRecursosTiza();
/// Releases the chalk texture and program (while their context is current).
void liberarRecursosTiza();

/// One frame of a chalk strip: a horizontal row of square frames.
struct MarcoTiza {
    int frames = 0;    ///< frames in the strip: width / height
    float u = 0.0f;    ///< left edge of the frame, texture coordinates
    float w = 0.0f;    ///< width of one frame, texture coordinates: height / width
};
/// The frame `frame` (taken modulo the frame count, never negative) of a strip of `ancho` x
/// `alto` texels; nothing for a strip without height or narrower than one frame.
std::optional<MarcoTiza> marcoTiza(int ancho, int alto, std::int32_t frame);
/// The rotation of `marca` now: the ball's orientation times the inverse of its orientation
/// when the mark was made (conjugate / squared length) times the mark's contact rotation.
Quaternion rotacionMarca(const Quaternion& orientacionBola, const Bola::Marca& marca);

/// A ball of the pocketed-ball tray: the ball's index in its set and the copy drawn in the tray.
struct BolaBandeja {
    std::size_t indice = 0;
    Bola bola;
};
/// The tray of pocketed balls shown while balls are placed by hand: every ball of `juego` that
/// takes part in the game (its tray flag, `present`) and is not on the table, in set order, as
/// a copy turned a quarter about y ((cos 45deg, 0, sin 45deg, 0)) and made drawable (neither
/// pocketed nor off the table). The k-th of them (from 0) lies at x = ancho / 2 + 0.135,
/// y = (7 - k) (2 r + 0.015) + largo / 4, z = altura + 0.03, r its radius; the ball numbered
/// `bolaEspecial` (the one the player holds) keeps its place and still counts.
std::vector<BolaBandeja> bandejaBolas(const RackBolas& juego, std::int32_t bolaEspecial, double ancho, double largo,
                                      double altura);

/// The side, in texels, of the environment map a ball material reflects at texture quality
/// `calidad` (clamped to 0 to 4): 512 / min(2^(4 - calidad), 512), so 512 at quality 4 down to
/// 32 at quality 0.
int ladoEntornoBola(int calidad);

/// A ball's texture file and the MD5 it must have (empty: none recorded).
struct TexturaBola {
    std::string ruta;    ///< UTF-8 game path; empty: the ball is drawn untextured
    std::string digest;
};

/// The texture of ball `i` of `juego`. The cue ball takes the texture of the cue-ball set in
/// use; an object ball takes its number's texture in the set's folder or, when there is none,
/// that of the nearest ball before it (down to ball 1). A set without a texture folder draws
/// its balls untextured. Throws std::runtime_error "Texture for ball number " + number + " not
/// found" when no ball from `i` down to 1 has a texture, and "Error loading ball texture of
/// ball " + i when a cue-ball set other than the set's own, or the own one of a set with
/// textures, has none.
TexturaBola texturaDeBola(const RackBolas& juego, std::size_t i);

/// The graphics parameters of every ball of `juego`, in ball order. The set's "gfxParams"
/// (keys "reflection.base", "reflection.fresnelIntensity", "reflection.fresnelPower",
/// "irradiation" as numbers 0 to 255, "translucency", "clothIrradiationFactorBall",
/// "ambientFactor") over the defaults go to every ball; then each child of "balls" keyed by one
/// index n or a range "a-b" gives the balls it names its own "gfxParams" over the set's values
/// (a key that does not read as such is ignored); the cue ball reads "balls." + its number +
/// ".gfxParams" of the cue-ball set in use (of the set itself while it uses its own), over the
/// set's values.
std::vector<ParametrosGfxBola> leerParametrosGfx(const RackBolas& juego);
