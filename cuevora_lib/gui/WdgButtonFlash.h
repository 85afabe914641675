// The menu screens' text button: a "Felt9/TextButton" whose text colour glides (180 ms) from
// the style's normal colour to its hover colour while the pointer is over it and back when it
// leaves, shows the pressed colour while held and flashes (a new glide from the normal colour)
// after a click; a background quad in the style's background colour fades in with the hover.
// An optional icon (a picture file) is drawn at the button's right end, beside the right-aligned
// caption, and an optional side label sits 4 pixels under the button. A button whose CEGUI
// window could not be built does nothing at all.
#pragma once

#include <cstdint>
#include <string>

#include "gui/ButtonStyle.h"
#include "gui/CeguiAdapter.h"
#include "gui/GUIWidget.h"
#include "scene/Material3D.h"

class WdgButtonFlash : public GUIWidget {
public:
    /// Creates the button (text `caption`, a text id "_N_" or a text) as a child of `parent`,
    /// with the picture at the game path `icon` as its icon (none when empty; a picture that
    /// does not load leaves the button without one). CEGUI errors on the way are swallowed: the
    /// button is then left without a window.
    WdgButtonFlash(const std::string& caption, CEGUI::Window* parent, const std::string& icon = {});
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

    /// Stores the caption and sets the text: the padding markup of the style (the right padding
    /// widened by the icon's room when there is an icon), then the caption.
    void setCaption(const std::string& caption);
    /// Whether the button has an icon to draw.
    bool hasIcon() const { return !iconMaterial.getTextureStages().empty(); }
    /// Takes the style's colours and paddings.
    void setColours(const ButtonStyle& style);
    /// Sets the label under the button, cut with "..." to the button's width; an empty text
    /// removes it.
    void setSideLabel(const std::string& text);
    /// Gives the side label the style's normal colour on its four corners.
    void applyLabelColour();

    CEGUI::Window* button = nullptr;            ///< the "Felt9/TextButton"; null when CEGUI made none
    CEGUI::Window* sideLabel = nullptr;         ///< the "Felt9/StaticText" under the button, or null
    std::string sideLabelText;                  ///< the side label's whole text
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
    std::string icon;                           ///< game path of the icon's picture, or empty
    Material3D iconMaterial{true};              ///< the icon's picture and program, when it loaded

    /// Side of the icon's square (pixels; less on a button lower than it plus 8) and the room
    /// between the icon and the caption.
    static constexpr float ICON_SIDE = 32.0f;
    static constexpr float ICON_GAP = 10.0f;

private:
    bool onMouseEnters();
    bool onMouseLeaves();
    // The three text colours of the button.
    void setTextColour(const ColourRGBA& colour);
    void placeSideLabel();
    // The side label's text, cut to the label's width.
    void fitSideLabel();
    bool shownAndEnabled() const { return enabled && isEnabled() && visible && isVisible(); }
    void drawBackgroundQuad();
    // The icon's square at the right end of the button, after the style's right padding.
    void drawIcon();
    // Where (x, y) of `position` in the parent lies on the screen, y up: (X, H − Y).
    CEGUI::Vector2f screenCorner() const;

    cegui07::EventConnection enters_;
    cegui07::EventConnection leaves_;
    cegui07::EventConnection gone_;
    cegui07::EventConnection labelGone_;
    // The text colour last written, and to which button.
    const CEGUI::Window* textColourButton = nullptr;
    std::string textColourSet;
};
