// A cue butt: the catalogue element that carries the grip and the rear of the cue, with its
// 3D model and physical parameters (stiffness, mass, diameters, length, power). A butt with a
// "shaft" of its own is a one-piece cue: its FlechaData base then holds that shaft's values,
// read from the same file's "shaft." keys. Butts are loaded once from "..\data\cues\butts".
#pragma once

#include <string>

#include "foundation/ElementoJuegoGrafico.h"
#include "physics/FlechaData.h"

class Porra : public ElementoJuegoGrafico, public FlechaData {
public:
    /// An empty butt.
    Porra() = default;
    /// A butt from its file (UTF-8 game path): the graphic element, the shaft values of the
    /// same file, then `cargar`; an empty speciality becomes "play". Throws the element
    /// reader's errors and those of `cargar`. With `lucesEnTodo` (the catalogue's butts) the
    /// scene gets its lights-everywhere flag before the butt keys are read.
    explicit Porra(const std::string& rutaArchivo, bool lucesEnTodo = false);
    Porra(const Porra&) = default;
    Porra& operator=(const Porra&) = default;
    ~Porra() override = default;

    /// Reads the "butt." keys and "shaft"; validates the own shaft's values when there is one
    /// (FlechaData's errors), then throws std::runtime_error "Not valid stiffness value" and
    /// "Not valid mass value", in that order, for a stiffness or mass below 1e-6 (or not a
    /// finite number), and "Not valid diameter value" / "Not valid length value" for those
    /// when they are not finite; finally looks for the preview image.
    void cargar();

    /// Mass of the butt plus, for a one-piece cue, its shaft's; kilograms.
    double getMasa() const override;
    /// The butt's power, percent.
    std::int16_t getPotencia() const override { return buttPower; }
    /// The butt's digest text is its content digest.
    std::string getDigest() const override { return getHash(); }

    /// maker + " " + name.
    std::string getIdentificador() const override { return maker + " " + name; }
    /// The maker.
    std::string getFabricante() const override { return maker; }
    /// The butt's length, metres.
    double getLongitud() const override { return buttLength; }
    /// Digest of the maker, stiffness, mass, diameter, position of the largest diameter, the
    /// own-shaft flag, the power, the element's own digest and, for a one-piece cue, its
    /// shaft values' digest (the length does not take part).
    std::string getHash() const override;
    /// The own shaft's parameters (one-piece cues), then "power", "speciality" and
    /// "needShaft", as JSON text.
    std::string getParametrosJson() const override;
    /// Sends the object matrices to the shaders, then draws as every element does.
    void pintar(ContextoDibujo* contexto) override;

    std::string maker;              ///< "butt.maker"
    double buttStiffness = 0.0;     ///< "butt.stiffness" (relative, about 1)
    double buttMass = 0.0;          ///< "butt.mass", kilograms
    double buttDiameter = 0.0;      ///< "butt.diameter": the cue's largest diameter, metres
    double posMaxDiameter = 0.0;    ///< "butt.posMaxDiameter": where the cue reaches it, metres
                                    ///< along the cue from the joint (negative towards the butt)
    double buttLength = 0.0;        ///< "butt.length", metres
    std::int16_t buttPower = 50;    ///< "butt.power", percent
    bool ownShaft = false;          ///< a one-piece cue: the file has a non-empty "shaft"
};
