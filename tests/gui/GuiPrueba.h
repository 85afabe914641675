// The GUI's tests stand on this fixture: a headless GL context (GlTest), CEGUI's OpenGL
// renderer and system on it, the installation's resource groups pointing at the repository's
// datafiles/ with the Felt9 skin loaded, the font aliases the widgets ask for, and a UI
// dictionary written for the test. `dibujar` draws one frame of the GUI into the target.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "support/GlTestContext.h"
#include "support/TestSupport.h"

namespace CEGUI {
class Window;
}  // namespace CEGUI

class GUIPanel;

class GuiPrueba : public cuevora::test::GlTest {
protected:
    std::array<int, 2> windowSize() const override { return {ANCHO, ALTO}; }
    void SetUp() override;
    void TearDown() override;

    /// Writes `textos` as the ".lng" file `codigo` and loads the UI dictionary from it (over
    /// "en" when it exists).
    void cargarDiccionario(const std::string& codigo, const std::map<int, std::string>& textos);
    /// Leaves CEGUI running to the end of the process: after a factory that made no window,
    /// CEGUI's window registry holds an empty entry that its shut-down would follow.
    void abandonarCegui() { ceguiAbandonado = true; }
    /// Clears the target to black and draws the GUI into it.
    void dibujar();
    /// The pixel at (x, y) counted from the top left, as CEGUI places windows.
    cuevora::test::Rgba8 pixelArriba(int x, int y) const;
    /// A full-window "DefaultWindow" named "raiz" made the GUI sheet, with the mouse cursor
    /// hidden, as the menu panels are shown in.
    CEGUI::Window* crearHojaRaiz();
    /// Clicks the left mouse button on the centre of `w`.
    void clic(CEGUI::Window* w);
    /// Pixels of the rectangle (from the top left) brighter than `umbral` in every channel.
    int pixelesClaros(int x, int y, int ancho, int alto, int umbral = 200) const;
    /// Draws a menu panel as its host does: the GUI over a grey (153) background, then the
    /// panel's OpenGL content under the screen's pixel projection.
    void dibujarPanel(GUIPanel& panel);
    /// Over the rows from `y` to `y` + `alto` (from the top, every second one): the pixels from
    /// `x` to `x` + `ancho` that stand out from the grey background, and those left of the menu
    /// column that are not the background.
    struct PixelesPanel {
        int distintos = 0;
        int fuera = 0;
    };
    PixelesPanel contarSobreGris(int x, int y, int ancho, int alto) const;

    static constexpr int ANCHO = 320;
    static constexpr int ALTO = 240;

    bool ceguiAbandonado = false;
    std::unique_ptr<cuevora::test::WorkFolderScope> carpeta;
    cuevora::test::TempDir idiomas;
};

/// Registers the program's own window types "GUIBotonera", "GUIFrameWindowAnimated" and
/// "GUIWindowElementSelector" (with the skin's "Felt9/…" looks of the last two) and loads the
/// GUI's animations.
void registrarTiposPropios();

/// Registers the CEGUI window type "GUIBotonera" (a plain window that answers to that name) for
/// tests of buttons inside button bars; once per process.
void registrarBotoneraPrueba();
