// The cloth: its maker, its friction as three curves over the cloth's wear (sliding friction,
// rolling resistance with and against the nap), its cushion friction factor and rolling
// accuracy, its texture and noise settings for the cloth shader, and the colours it can be laid
// in. The owner sets the wear (useLevel) and calls aplicarUso; the table passes the current
// coefficients on to its cloth, cushion and jaw surfaces.
#pragma once

#include "foundation/ElementoJuego.h"
#include "physics/ColorTapete.h"
#include "physics/Spline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JsonStore;

class Tapete : public ElementoJuego {
public:
    /// An empty cloth: no curves, no colours, coefficients 0.
    Tapete() = default;
    /// The element base read from the cloth file at `ruta` (plain or enciphered twin); the cloth
    /// keys are read by `cargar`.
    explicit Tapete(const std::wstring& ruta);
    /// Copies everything, the curves included.
    Tapete(const Tapete& otro);
    Tapete& operator=(const Tapete& otro);
    ~Tapete() override;

    /// Reads the cloth keys from the element's document: the maker, the friction
    /// (`cargarFriccion`), rolling accuracy, texture and noise settings and texture paths, then
    /// the colours (`cargarColores`). Returns true; throws std::runtime_error as those do, and
    /// "Not valid value of " + key + " in " + path for a number that is not finite.
    bool cargar();
    /// Reads "friction.cushionMultiplier" and the slide, roll and second roll curves from
    /// `documento` (the element's own when null). Throws "Cf of dynamic sliding friction not
    /// found" or "Cf of dynamic rolling friction not found" when a required curve is missing,
    /// and the curve reader's error for a malformed curve.
    void cargarFriccion(const JsonStore* documento = nullptr);
    /// Evaluates the three curves at the wear fraction useLevel / 100 into slide, roll, roll2.
    void aplicarUso();
    /// Makes the first colour named `nombre` the current one; false, and no change, when the
    /// cloth has no colour of that name.
    bool buscarColor(const std::string& nombre);

    /// maker + " " + name.
    std::string getIdentificador() const override;
    /// The cloth digest: texture angle, the three curves, cushion multiplier, rolling accuracy
    /// and the element's common digest.
    std::string getHash() const override;
    /// The maker.
    std::string getFabricante() const override;
    /// {"friction", "rotation", "rollingAccuracy"}: slide and roll at wear 0.1 and the rolling
    /// accuracy, each "%.4f".
    std::string getParametrosJson() const override;

    /// The current colour, or null when the cloth has none.
    const ColorTapete* colorActual() const;

    float textureAngle = 0.0f;             ///< rotation of the cloth texture, degrees
    std::string maker;                     ///< "maker"
    std::int16_t useLevel = 0;             ///< wear in percent (0 new, 100 fully worn), set by the owner
    std::unique_ptr<Spline> slideCurve;    ///< "friction.slide.dynamic": sliding friction over wear
    std::unique_ptr<Spline> rollCurve;     ///< "friction.roll.dynamic": rolling resistance over wear (towards +y)
    std::unique_ptr<Spline> rollCurve2;    ///< "friction.roll.dynamic2", else a copy of rollCurve (towards -y)
    double slide = 0.0;                    ///< slideCurve at the current wear
    double roll = 0.0;                     ///< rollCurve at the current wear
    double roll2 = 0.0;                    ///< rollCurve2 at the current wear
    double cushionMultiplier = 1.0;        ///< "friction.cushionMultiplier": factor of cushion and jaw friction
    double rollingAccuracy = 0.3;          ///< "rollingAccuracy": amplitude of the cloth's ripple
    std::vector<ColorTapete> colours;      ///< the colours the cloth can be laid in, in the cloth file's order
    std::int32_t currentColour = 0;        ///< index into colours
    float textureScale = 0.0001f;          ///< "texture.scale", at least 0.0001
    float noisePower = 0.0f;               ///< "noise.power"
    float noiseProportion = 0.0f;          ///< "noise.proportion"
    float noiseAttenuationLinear = 0.0f;   ///< "noise.attenuationLinear"
    float noiseAttenuationDist = 0.0f;     ///< "noise.attenuationDist"
    std::string dirtMap;                   ///< path of the dirt texture
    std::string textureMap;                ///< path of the cloth texture
    std::string bumpMap;                   ///< path of the normal map

    /// The shipped weave and relief packed in one picture (the relief's two tilts in red and
    /// green, the grey weave in blue) when the cloth uses both as shipped and the picture is
    /// there; empty for a cloth with maps of its own.
    std::string mapaTejidoEnRelieve() const;

private:
    void cargarColores();
    void copiarDe(const Tapete& otro);
};
