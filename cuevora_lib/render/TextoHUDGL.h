// The renderer's head-up texts for the rule sets (TextoHUD): a timed text (TextoTemporal) in an
// FTGL texture font of the requested size at 72 dpi with display lists, in its format's colour
// and fades. A font file that does not open, or a size that is not a finite number from 1 to
// 4095 points, gives a text without a font: it measures 0 and draws nothing. installTextoHUD
// hands the rule sets a factory of these texts. Graphics thread only; FTGL and GL stay out of
// this header.
#pragma once

#include <memory>
#include <string>

#include "rules/TextoHUD.h"

class TextoTemporal;

class TextoHUDGL : public TextoHUD {
public:
    explicit TextoHUDGL(const Formato& formato);
    ~TextoHUDGL() override;
    TextoHUDGL(const TextoHUDGL&) = delete;
    TextoHUDGL& operator=(const TextoHUDGL&) = delete;

    void setTexto(const std::string& texto) override;
    float ancho(const std::string& texto) override;
    void colocar(float x, float y) override;
    void mostrar() override;
    bool visible() const override;
    /// Pushes the model-view matrix, moves by `z`, draws the text when it shows and has a font,
    /// and pops the matrix.
    void dibujar(float z) override;

    /// The face size of the font, points (0 without a font).
    unsigned puntos() const { return puntos_; }
    TextoTemporal& texto() { return *texto_; }

private:
    std::unique_ptr<TextoTemporal> texto_;
    unsigned puntos_ = 0;
};

/// Installs the factory of head-up texts for every rule set (setFabricaTextoHUD).
void installTextoHUD();
/// Removes it: the rule sets make no texts.
void uninstallTextoHUD();
