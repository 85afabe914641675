// A developer's screen that plots the cloths' friction curves over the whole window: for every
// cloth ticked in its list, the curve chosen in the combobox ("Friction", "Rolling nap" or
// "Rolling against nap", also keys 1 to 3), sampled every 0.001 of wear. Each cloth's Reload
// button reads its curves again from the cloth file, so that an edited file shows on the next
// frame. Graphics thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/CatalogoElementos.h"
#include "gui/PantallaGUI.h"

namespace CEGUI {
class Combobox;
class ToggleButton;
}  // namespace CEGUI

class Spline;
class Tapete;

class PantallaRenderCloths : public PantallaGUI {
public:
    /// The curve box and one row (checkbox, Reload) per cloth of `tapetes`, in order.
    PantallaRenderCloths(Vista* view, JuegoBillar* game, ScreenSize size, ListaCatalogo<Tapete>& tapetes);

    /// Draws the plot into the frame buffer `destino`; true.
    bool update() override;

    /// Reads `tapete`'s curves again from its file. Refused while a match is being played (the
    /// physics reads the same curves); a file that cannot be read, or that lacks a curve, is
    /// reported and leaves the cloth's curves as they were.
    void reload(Tapete& tapete);
    /// The curve index chosen (0 when none) and its vertical scale (1, or 40 for rolling).
    int curvaElegida() const;
    static float escalaCurva(int curva);
    /// The curve `curva` of `tapete` (null when it has none).
    static const Spline* curva(const Tapete& tapete, int curva);

    /// The curve names, in index order.
    static const std::vector<std::string>& nombresCurvas();

    CEGUI::Combobox* curveBox = nullptr;
    std::vector<CEGUI::ToggleButton*> clothBoxes;  ///< per cloth, its cloth as user data
    std::vector<CEGUI::Window*> reloadButtons;     ///< per cloth, its cloth as user data
    ListaCatalogo<Tapete>& tapetes;
    /// The frame buffer drawn into: the default one of the window.
    unsigned destino = 0;
    /// Whether a match is being played (Reload is then refused).
    std::function<bool()> partidaEnCurso;
    /// Shows a text to the developer (the shared message box).
    std::function<void(const std::string&)> mostrarMensaje;
};
