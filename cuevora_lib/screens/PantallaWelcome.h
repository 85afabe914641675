// The online client's first screen: a full-screen picture drawn with OpenGL above three lines
// of text (the notice line with the year, the "Official partners" heading and a justified
// block of trademark notices). Built by the window system's start-up, shown as soon as the GUI
// exists. Graphics thread only.
#pragma once

#include <utility>

#include "gui/PantallaGUIAnimada.h"
#include "scene/Material3D.h"

namespace CEGUI {
class Window;
}  // namespace CEGUI

class PantallaWelcome : public PantallaGUIAnimada {
public:
    /// Builds the texts and the picture's material, laid out for the renderer's screen.
    PantallaWelcome(Vista* view, JuegoBillar* game);
    ~PantallaWelcome() override;

    /// Sizes the screen window and the width of the partners' texts.
    void resize(int width, int height) override;
    /// Draws the picture at the screen's alpha.
    void afterUpdate() override;

    CEGUI::Window* noticeLine = nullptr;
    CEGUI::Window* partnersNotice = nullptr;
    CEGUI::Window* partnersHeading = nullptr;
    Material3D pictureMaterial{true};
    int screenWidth = 0;
    int screenHeight = 0;
};

/// The partners' texts' width relative to a screen `width` pixels wide: 0.85 up to 784 pixels,
/// 0.62 from 1000.
float welcomePartnersWidth(float width);

/// The picture's size and raise on a `width` × `height` screen for a `tw` × `th` texture:
/// width, height and pixels above the centre.
struct WelcomePicture {
    float width;
    float height;
    float raise;
};
WelcomePicture welcomePicture(float width, float height, float tw, float th);

/// The maker's notice line with the current local year.
std::string welcomeNoticeLine();
