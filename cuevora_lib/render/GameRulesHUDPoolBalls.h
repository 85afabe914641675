// The ball icons of the rules' head-up strips: a ball picture drawn with the head-up ball
// program ("hud_ball.shd"), tinted through its uniform "color" at the material's opacity.
// GameRulesHUDPoolBalls draws the numbered icons of the pool strips (solid picture up to 8,
// striped above, the number centred on the ball in one ball-number text shared by every strip);
// IconosBolaLisa the unnumbered icons. installIconosHUD hands the rule sets a factory of both.
// Graphics thread only; FTGL and GL stay out of this header.
#pragma once

#include <cstdint>
#include <memory>

#include "rules/IconosHUD.h"
#include "scene/Material3D.h"

class TextGL;

/// One ball picture as a transparent material with the head-up ball program. A picture that
/// fails to load leaves the material without a stage and without a program: its icons are then
/// drawn untextured in their colour.
class MaterialBolaHUD {
public:
    static constexpr const char* kShader = "../data/common/shaders//hud_ball.shd";
    static constexpr const char* kSolid = "..\\data\\gui/hud/balls/ball_solid.png";
    static constexpr const char* kStripe = "..\\data\\gui/hud/balls/ball_stripe.png";
    static constexpr const char* kNoNumber = "..\\data\\gui/hud/balls/ball_nonumber.png";

    /// Loads `picture` (a game path) and builds the program; a program that does not build
    /// leaves the icons untextured as well.
    explicit MaterialBolaHUD(const char* picture);
    /// Removes the texture stage and releases the program.
    ~MaterialBolaHUD();
    MaterialBolaHUD(const MaterialBolaHUD&) = delete;
    MaterialBolaHUD& operator=(const MaterialBolaHUD&) = delete;

    /// A square of side 2 `half` centred on (x, y) at depth z, corners from the top left
    /// clockwise with texture coordinates (0, 1), (1, 1), (1, 0), (0, 0): the material's opacity
    /// is the colour's alpha, "color" its red, green and blue.
    void draw(float x, float y, float z, const IconosHUD::Color& colour, float half);
    /// Whether the picture loaded and the program built.
    bool textured() const { return material->program.getId() > 0; }

    std::shared_ptr<Material3D> material;
};

class GameRulesHUDPoolBalls : public IconosHUD {
public:
    static constexpr const char* kFontFile = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Bold.ttf";

    /// A strip for the HUD scale `scale`: the ball-number font is trunc(11 x scale) points; the
    /// shared text stays when its font has that size already, else a new font replaces it (no
    /// font for a size of 0 or below, or a file that does not load: numbers are then not drawn).
    explicit GameRulesHUDPoolBalls(float scale);
    ~GameRulesHUDPoolBalls() override = default;

    /// Ball `numero`'s icon (striped picture above 8), then its number in (0.15, 0.15, 0.15)
    /// at alpha 0.9 over a ball in play (alpha above 0.5), else 0.3, centred on the ball (a 1
    /// moved a further fifth of its width left).
    void dibujarBola(std::int32_t numero, float x, float y, float z, const Color& color, float mitad) override;

    float getScale() const { return scale; }
    /// The ball-number text shared by every strip (null before the first strip or without a
    /// font).
    static TextGL* sharedNumberText();
    /// The face size of the shared text's font (0 without one).
    static unsigned sharedNumberSize();
    /// Forgets the shared text (its font belongs to a GL context that is going away).
    static void releaseSharedNumberText();

    MaterialBolaHUD solid{MaterialBolaHUD::kSolid};
    MaterialBolaHUD striped{MaterialBolaHUD::kStripe};

private:
    float scale;
};

/// The unnumbered icons: one tinted ball picture, the number ignored.
class IconosBolaLisa : public IconosHUD {
public:
    void dibujarBola(std::int32_t numero, float x, float y, float z, const Color& color, float mitad) override;

    MaterialBolaHUD ball{MaterialBolaHUD::kNoNumber};
};

/// Installs the factory of both kinds of icons for every rule set (ReglasBillar::setFabricaIconos).
void installIconosHUD();
/// Removes the factory: the rule sets make no icons.
void uninstallIconosHUD();
