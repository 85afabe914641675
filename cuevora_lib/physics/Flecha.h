// A cue shaft: the catalogue element that carries the tip and the front of the cue, with its
// 3D model and its physical parameters (FlechaData). Shafts are loaded once from
// "..\data\cues\shafts" and shared by every cue built on them; the shaft of a one-piece cue is
// built from its butt's shaft data.
#pragma once

#include <string>

#include "foundation/ElementoJuegoGrafico.h"
#include "physics/FlechaData.h"

class Flecha : public ElementoJuegoGrafico, public FlechaData {
public:
    /// An empty shaft with the initial shaft values and no maker (a cue's embedded shaft).
    Flecha() = default;
    /// A shaft with the given shaft values and maker (the shaft of a one-piece cue).
    Flecha(const FlechaData& datos, const std::string& fabricante);
    /// A shaft from its file (UTF-8 game path): the graphic element, the shaft values, then
    /// `cargar`; an empty speciality becomes "play". Throws the element reader's errors and
    /// the validation errors of FlechaData. With `lucesEnTodo` (the catalogue's shafts) the
    /// scene gets its lights-everywhere flag before the shaft keys are read.
    explicit Flecha(const std::string& rutaArchivo, bool lucesEnTodo = false);
    Flecha(const Flecha&) = default;
    Flecha& operator=(const Flecha&) = default;
    ~Flecha() override = default;

    /// Validates the shaft values, reads "shaft.maker" and looks for the preview image.
    /// Returns true; throws the validation errors.
    bool cargar();

    /// maker + " " + name.
    std::string getIdentificador() const override { return maker + " " + name; }
    /// The maker.
    std::string getFabricante() const override { return maker; }
    /// The shaft's length, metres.
    double getLongitud() const override { return length; }
    /// Digest of the maker's digest, the element's own digest and the shaft values' digest.
    std::string getHash() const override;
    /// The shaft's selector parameters as JSON text.
    std::string getParametrosJson() const override;
    /// The shaft's digest text is its content digest.
    std::string getDigest() const override { return getHash(); }
    /// Sends the object matrices to the shaders, then draws as every element does.
    void pintar(ContextoDibujo* contexto) override;

    std::string maker;  ///< "shaft.maker"
};
