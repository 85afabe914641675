// The billiards table as a game element: one table file (".mes", JSON) names a model by maker,
// name and nominal size, its physics scene and its physical coefficients, and may inherit from
// a "parent" table file whose values it overrides (nearer files win with texts that are not
// empty and coefficients that are not 0). The table builds its physics geometry (GeometriaMesa)
// from the physics scene on demand, with the coefficients of the cloth laid on it, and reports
// the digest both sides of an online match compare.
//
// Units: metres; z up, the cloth at z = 0, the playing area centred on the origin, long axis y.
#pragma once

#include "foundation/ElementoJuegoGrafico.h"
#include "physics/EscenaFisica.h"
#include "physics/GeometriaMesa.h"
#include "physics/TipoSuperficie.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class JsonStore;
class Material3D;
class ObjetoEscena;
class Tapete;
class TextureStage;
class ColorTapete;
struct ContactoBlando;

class Mesa : public ElementoJuegoGrafico, public GeometriaMesa {
public:
    /// Most table files a chain of "parent" links may hold above a table file.
    static constexpr int kMaxAncestros = 8;

    /// Reads the table file at `archivo` (UTF-8 game path; plain or enciphered twin) with its
    /// ancestors and sets the defaults that depend on the game types. Throws the element file's
    /// errors, "Parent table file not found: " + path, "Error parsing file " + path for a
    /// parent that does not parse, and "Table parent file refused: " + path for a parent outside
    /// the tables folder, in a cycle, or more than kMaxAncestros levels up.
    explicit Mesa(const std::string& archivo);
    ~Mesa() override;

    /// Maker, name and size in feet ("M Pro 9ft"), then the variation names when there are any.
    std::string getIdentificador() const override;
    /// The table digest, computed on first use; throws while the physics is not loaded.
    std::string getHash() const override;
    /// The playing area's length, metres.
    double getLongitud() const override;
    /// The maker.
    std::string getFabricante() const override;
    /// JSON text with "size" (the size in feet, as an integer), "tdf" and "speed" (the cushion
    /// restitution), both "%.4f".
    std::string getParametrosJson() const override;

    /// Reads the table file with its ancestors and sets the game-type defaults (run by the
    /// constructor). True when a physics file is named.
    bool inicializar();
    /// Reads one level of table file `s`, its ancestors first. True when a physics file is named
    /// afterwards.
    bool leerArchivo(const JsonStore& s);
    /// Computes the table digest. Throws "Table physics must be loaded in order to calculate the
    /// table hash." while the physics is not loaded.
    void calcularHash() const;

    /// Loads the physics scene and builds the geometry for balls of radius `radio` (metres),
    /// with the coefficients of the cloth referenced now: pockets, cushions, jaws, pocket
    /// interiors, cloth, rail tops, cloth borders and other objects from their role names, the
    /// playing area's size, the cushion height, the rail edges, the contact grid and the
    /// digest. True at once while loaded. Throws "Error loading table physics file " + path
    /// when no physics file is named, the scene loader's errors, "Invalid physics object name "
    /// + name for a role name without a number from 1 to 9, and "Error, playing area not found "
    /// + the table's name; after a failure the table stays unloaded.
    bool cargarFisica(double radio);
    /// Unloads the physics: grid, triangles, role lists, descriptors, rail edges and the scene.
    void liberarRejilla();
    /// Whether the physics geometry is loaded.
    bool fisicaCargada() const { return physicsLoaded_; }

    // ---- graphics (MesaGfx.cpp) ----------------------------------------------------------------
    /// Loads the table's scene with its variation prefixes as the scene loader's material
    /// prefixes and the graphics-loading flag set (both put back afterwards, also when the
    /// load throws; `bandera` is not used: the base load gets false), with the table file's
    /// folder after `carpetas`; then groups the cushion objects, prepares the cloth materials
    /// and measures the model's depth. Returns the base load's result. Throws "Unable to load
    /// cloth texture " + path for a cloth stage whose cloth path is empty, and the base load's
    /// errors.
    bool cargarGfx(bool bandera, const std::vector<std::string>& carpetas) override;
    /// Empties the cushion groups and releases the scene when loaded; the physics stays.
    /// Returns true.
    bool descargarGfx() override;
    /// The named gain factor of every sound of every surface of the contact grid's elements.
    void setGainFactor(const std::string& nombreGanancia, float valor) override;
    /// Sends the soft contacts' impact points and directions to every cushion object's program
    /// ("numImpactos", "ptoImpacto", "dirImpacto"); nothing until the physics and the cushion
    /// groups exist. No allocation once the arrays have grown to the number of records.
    void enviarImpactos(const std::vector<ContactoBlando>& registros);
    /// The load's steps: the cushion groups (numbered groups get one material copy per
    /// material, unnumbered ones go to group 0), "matrixObj"/"matrixObjInv" for every object.
    void agruparBandasGfx();
    /// Every "cloth_gfx" object's material takes the cloth's current colour and settings
    /// (nothing without a cloth).
    void configurarMaterialTapete();
    /// One cloth material: its uniforms from `color` and the cloth, and its three textures.
    void configurarMaterialObjeto(Material3D& material, const ColorTapete& color);
    /// modelDepth = minus the lowest world z of any vertex (starting from 1000).
    void calcularProfundidadModelo();

    /// Cushion graphics groups: cushion number -> its objects (0: unnumbered cushions).
    std::map<int, std::vector<ObjetoEscena*>> cushionGfxGroups;
    /// Depth of the table model below the cloth plane, metres.
    double modelDepth = 0.0;

    /// Appends one element per face of the object (vertices through its matrix, in single
    /// precision), with the object's current surface and `id`. Degenerate faces are left out.
    static void anadirElementos(std::vector<ElementoFisicoMesa>& lista, const EscenaFisica::Objeto& objeto,
                                std::int32_t id);
    /// The pocket described by an object: the normal of its first face turned by its matrix
    /// (unit; zero when none), its world centre and its opening width.
    static DescriptorTronera descriptorTronera(const EscenaFisica::Objeto& objeto);
    /// The widest horizontal extent of the object's vertices at one height (0.1 mm steps): the
    /// diameter of the widest ring of a pocket; 0 when no height holds two vertices.
    static double diametroAbertura(const EscenaFisica::Objeto& objeto);

    /// The cloth laid on the table (not owned); set by the match before the physics loads.
    Tapete* tapete = nullptr;

    // Values of the table file (see the banner).
    std::string physicsFile;                  ///< "physics_file": path of the physics scene
    std::string manufacturer;                 ///< "manufacturer"
    std::vector<std::string> variationPrefixes;  ///< "variationPrefix" of each level, each with "_" after it
    std::string variationNames;               ///< names of the inheriting files, root first, one space apart
    std::string lightmapPrefix;               ///< "lmPrefix": the table's lightmap set
    std::string lightmapLocation;             ///< "gfx.lightmap.location"
    std::string tableSize;                    ///< "tableSize": nominal size in feet, as text
    double cfRestitCushion = 0.75;            ///< restitution of the cushions
    double cfRestitPocketFace = 0.5;          ///< restitution of the jaws
    double cfSpinZCushion = 0.0;              ///< cushion spin coefficient (by game type when 0)
    double cfCushionImpulseFrictionFactor = 1.0;  ///< friction factor of the cushion impulse
    double cfCushionHeightFactor = 0.18;      ///< cushion height factor
    double cfRotationMult = 1.0;              ///< multiplier of the rolling coefficients
    double cfFrictionMult = 1.0;              ///< multiplier of the cloth's sliding friction
    double cfFrictionCushionMult = 1.0;       ///< multiplier of the cushion and jaw friction
    double tdf = 1.0;                         ///< coefficient reported in the parameter text
    float cushionSoundMultiplier = 1.0f;      ///< "sound.cushion.multiplier": cushion sound gain
    std::vector<float> cushionSoundLow;       ///< "sound.cushion.low": four values
    std::vector<float> cushionSoundHigh;      ///< "sound.cushion.high": four values

    /// The surface of every jaw triangle, and of every cushion triangle (owned by the table).
    const TipoSuperficie& superficieBoca() const { return superficieBoca_; }
    const TipoSuperficie& superficieBanda() const { return superficieBanda_; }
    /// The loaded physics scene.
    const EscenaFisica& escenaFisica() const { return escenaFisica_; }

private:
    bool leerNivel(const JsonStore& s, std::set<std::string>& vistos, int profundidad);
    void cargarObjetos();
    void medirMesa(const EscenaFisica::Objeto& area);
    void ponerSegmentosBorde();

    std::string raizMesas_;
    std::string carpetaArchivo_;  ///< the table file's folder (search folder of its graphics)
    bool physicsLoaded_ = false;
    EscenaFisica escenaFisica_;
    TipoSuperficie superficieBoca_;
    TipoSuperficie superficieBanda_;
    mutable std::string digest_;
    // The impact arrays enviarImpactos reuses from call to call.
    std::vector<float> puntosImpacto_;
    std::vector<float> direccionesImpacto_;
};

/// Removes `etapa` from `material`; throws "Unable to load cloth texture " + `ruta` when the path
/// is empty, else loads it into the stage and adds the stage back when it loaded.
void cargarTexturaTapete(const std::string& ruta, Material3D& material, const std::shared_ptr<TextureStage>& etapa);
