// A head-up text of the rules, drawn by the renderer: one line in a font of a given size that
// fades in when shown, stays while shown and fades out, in its own colour. The rule sets place
// and fill it without GL; the renderer installs a factory (setFabricaTextoHUD) that makes the GL
// text, and the rule sets make, replace and free their texts with their graphics (cargarGfx,
// cambiarEscalaHUD, descargarGfx). With no factory installed no text is made. Graphics thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TextoHUD {
public:
    /// An RGBA colour, components 0 to 1.
    using Color = std::array<float, 4>;

    /// What a text is made with.
    struct Formato {
        std::string fuente;          ///< the font file, a game path
        float puntos = 0.0f;         ///< face size, points at 72 dpi
        std::uint32_t fadeIn = 0;    ///< ms
        std::uint32_t fadeOut = 0;   ///< ms
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
        float x = 0.0f;              ///< first position, pixels (y up)
        float y = 0.0f;
    };

    virtual ~TextoHUD() = default;
    /// The text shown from now on (UTF-8).
    virtual void setTexto(const std::string& texto) = 0;
    /// Width of `texto` in this text's font, pixels (0 when the font did not open).
    virtual float ancho(const std::string& texto) = 0;
    /// Moves the lower-left corner to (x, y), pixels.
    virtual void colocar(float x, float y) = 0;
    /// Shows the text without limit, restarting its timed effects; a text already showing keeps
    /// its fade-in.
    virtual void mostrar() = 0;
    /// Whether it shows (not hidden, not faded out).
    virtual bool visible() const = 0;
    /// Draws it, when it shows, moved by `z` in depth.
    virtual void dibujar(float z) = 0;
};

/// Makes a text of the given format (null: none can be made).
using FabricaTextoHUD = std::function<std::unique_ptr<TextoHUD>(const TextoHUD::Formato& formato)>;

/// Installs the renderer's factory of head-up texts for every rule set (empty: none).
void setFabricaTextoHUD(FabricaTextoHUD fabrica);
/// A text of `formato` from the installed factory; null without one.
std::unique_ptr<TextoHUD> crearTextoHUD(const TextoHUD::Formato& formato);
