// The screen shown while a match loads: the background picture drawn through the loading-frame
// shader, which shows the progress, a status line at the bottom right, and a random tip (title
// and body) that fades and slides in at the bottom left. The mouse cursor stays hidden while it
// is shown. Built once by the window system; Graphics thread only.
#pragma once

#include <functional>
#include <string>

#include "foundation/FontSelector.h"
#include "foundation/StringsStore.h"
#include "gui/PantallasPartido.h"
#include "scene/Material3D.h"

namespace CEGUI {
class Window;
}  // namespace CEGUI

class PantallaCargandoPartido : public CargaPartidoInterface {
public:
    /// Builds the texts, the frame material and the tips of the current language, sized to the
    /// renderer's screen. Throws "Language file required not found in " + folder without tips.
    PantallaCargandoPartido(Vista* view, JuegoBillar* game);
    ~PantallaCargandoPartido() override;

    /// Replaces the background picture (UTF-8 path); a missing file leaves the background black.
    void setBackgroundImage(const std::string& path) override;
    /// The status line (the renderer's text with "...") and the progress, percent.
    void setProgress(const std::string& status, float percent) override;
    /// Stores the size and sizes the screen window to it.
    void resize(int width, int height) override;
    /// Hides the cursor and picks a tip.
    void onShow(GUIWindow* previousWindow) override;
    /// Shows the cursor again.
    bool onHidden() override;
    /// One last frame at the end of the fade-out.
    bool onFadeOutEnd(int value) override;
    /// Places and fades the tip, hides the cursor, draws the background.
    bool onFrame(float eased) override;

    /// The draw of the tip: a value from 0 up (C rand by default; tests choose).
    static std::function<int()> sorteoConsejo;

    CEGUI::Window* statusText = nullptr;
    CEGUI::Window* tipTitle = nullptr;
    CEGUI::Window* tipBody = nullptr;
    Material3D frameMaterial{true};
    StringsStore tips;
    int screenWidth = 0;
    int screenHeight = 0;

private:
    // The background quad over the screen at the aspect `k` (height / width).
    void drawBackgroundQuad(float k);
    // The background: the picture, black without one, nothing while it loads.
    void drawBackground();
};

/// The quad of a picture of aspect `k` (height / width) covering a `width` × `height` screen:
/// its width and height, cut at the sides or at the top and bottom.
std::pair<float, float> loadingQuadSize(float width, float height, float k);

/// Registers the tip fonts' aliases "advice_title" and "advice_body" with their candidates by
/// language (Cyrillic, Hong Kong Chinese, the other CJK languages, then the alias's own font).
void registerAdviceFonts(FontSelector& selector, const FontSelector::Apply& apply);

/// The renderer's screen size read through the view (0 × 0 without a view or renderer).
ScreenSize rendererScreenSize(Vista* view);
