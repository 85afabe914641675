// The menu screens' text button: a "Felt9/TextButton" whose text colour glides (180 ms) from
// the style's normal colour to its hover colour while the pointer is over it and back when it
// leaves, shows the pressed colour while held and flashes (a new glide from the normal colour)
// after a click; a background quad in the style's background colour fades in with the hover.
// An optional side label sits 4 pixels under the button. A button whose CEGUI window could not
// be built does nothing at all.
#pragma once

#include <cstdint>
#include <string>

#include "gui/ButtonStyle.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWidget.h"
#include "scene/Material3D.h"

class WdgButtonFlash : public GUIWidget {
public:
    /// Creates the button (text `caption`, a text id "_N_" or a text) as a child of `parent`.
    /// CEGUI errors on the way are swallowed: the button is then left without a window.
    WdgButtonFlash(const std::string& caption, CEGUI::Window* parent);
    /// Destroys the side label and the button's window.
    ~WdgButtonFlash() override;

    /// The colour glide and the background (drawn under the screen projection, y up).
    void update() override;
    /// Places the button at `position` (pixels, top-down in the parent) and the label under it.
    void applyPosition(float x, float y, float z) override;
    /// Sizes the button (and the label) to `size`.
    void applySize(float width, float height, float depth) override;
    void applyVisible(bool visible) override;
    void applyEnabled(bool enabled) override;

    /// Stores the caption and sets the text: the padding markup of the style, then the caption.
    void setCaption(const std::string& caption);
    /// Takes the style's colours and paddings.
    void setColours(const ButtonStyle& style);
    /// Sets the label under the button; an empty text removes it.
    void setSideLabel(const std::string& text);
    /// Gives the side label the style's normal colour on its four corners.
    void applyLabelColour();

    CEGUI::Window* button = nullptr;            ///< the "Felt9/TextButton"; null when CEGUI made none
    CEGUI::Window* sideLabel = nullptr;         ///< the "Felt9/StaticText" under the button, or null
    ColourRGBA backgroundColour{0, 0, 0, 0};    ///< hover background; its alpha is animated
    float backgroundFill = 1.0f;                ///< share of the height, from the bottom, the background covers
    Material3D backgroundMaterial{true};        ///< state of the background drawing
    std::string caption;                        ///< text id or text
    bool hovering = false;                      ///< gliding towards the hover colour
    bool leaving = false;                       ///< gliding back towards the normal colour
    bool wasPressed = false;                    ///< seen pressed since the last settled frame
    bool drawBackground = true;                 ///< the background quad is drawn
    std::uint32_t glideStart = 0;               ///< program clock at the glide's start, ms
    float glideDuration = 180.0f;               ///< ms
    ButtonStyle style;                          ///< colours and paddings
    CEGUI::Window* parent = nullptr;            ///< the window holding `button`

private:
    bool onMouseEnters();
    bool onMouseLeaves();
    // The three text colours of the button.
    void setTextColour(const ColourRGBA& colour);
    void placeSideLabel();
    bool shownAndEnabled() const { return enabled && isEnabled() && visible && isVisible(); }
    void drawBackgroundQuad();

    cegui07::EventConnection enters_;
    cegui07::EventConnection leaves_;
    cegui07::EventConnection gone_;
    cegui07::EventConnection labelGone_;
};
