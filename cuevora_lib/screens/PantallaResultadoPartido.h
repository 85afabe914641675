// The match result over the table: after a match the final result with Exit, Rematch and View
// replay, between games the standings without buttons, and in an online session a showing with
// Exit alone. The buttons come from the layout; the scoreboard (a header picture, one bar per
// competitor with rank icon, flag, name and score, a caption with the match format, or the
// large points text of a one-competitor game) is drawn with OpenGL at the end of every fade
// step, so that it fades with the screen. Pictures that do not load are drawn as nothing.
// Graphics thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/PantallasPartido.h"
#include "render/TextGL.h"
#include "render/TextureAtlas.h"
#include "scene/Material3D.h"
#include "screens/MotorPartido.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

class PantallaResultadoPartido : public ResultadoPartidoInterface {
public:
    /// Loads `layoutFile` under `parent` (the room screen), finds its three buttons, makes the
    /// fonts, texts and materials. `replayScreen` is shown by View replay; `motor` is the match
    /// manager as the screen asks it (the one over `game` when null).
    PantallaResultadoPartido(Vista* view, JuegoBillar* game, const std::string& layoutFile, GUIWindow* replayScreen,
                             GUIWindow* parent, std::shared_ptr<MotorPartido> motor = nullptr);
    ~PantallaResultadoPartido() override;

    void showFinalResult(const std::vector<Jugador*>& competitors, std::shared_ptr<ResultadoPartido> result,
                         int unused) override;
    void showPartialResult(const std::vector<Jugador*>& competitors, std::shared_ptr<ResultadoPartido> result,
                           int unused) override;
    void showExitOnly() override;
    /// Keeps the display size; the CEGUI window keeps its layout's size.
    void resize(int width, int height) override;
    /// Draws the OpenGL part with the window's alpha.
    void afterUpdate() override;

    void setCompetitors(const std::vector<Jugador*>& list);
    void setResultTexts(const std::vector<Jugador*>& list, const ResultadoPartido& result);
    void drawScoreboard();

    bool onExit();
    bool onViewReplay();
    bool onRematch();
    bool onButtonTextChanged();

    /// The view's two operations the buttons call (set to the view's by the constructor).
    std::function<void()> salirResultado;
    std::function<void()> requestNewRack;

    GUIWindow* replayScreen = nullptr;
    CEGUI::Window* exitButton = nullptr;
    CEGUI::Window* rematchButton = nullptr;
    CEGUI::Window* viewReplayButton = nullptr;
    std::unique_ptr<TextGL> titleText, subtitleText, captionText, pointsText;
    std::vector<std::unique_ptr<TextGL>> nameTexts;
    std::array<std::unique_ptr<TextGL>, 2> scoreTexts;
    Material3D headerMaterial{true}, panelMaterial{true}, playerBarMaterial{true}, scoreBoxMaterial{true};
    Material3D flagMaterial{true};
    std::array<Material3D, 4> rankMaterials{Material3D(true), Material3D(true), Material3D(true), Material3D(true)};
    /// 0 nothing drawn (built, exit only), 1 partial result, 2 final result.
    int resultMode = 0;
    std::vector<Jugador*> competitors;
    TextureAtlas flagAtlas;
    int screenWidth = 0;
    int screenHeight = 0;
    std::shared_ptr<MotorPartido> motor;

    /// The game paths of the pictures.
    static constexpr const char* HEADER_PICTURE = "..\\data\\gui/marcador/cabecera.png";
    static constexpr const char* PLAYER_BAR_PICTURE = "..\\data\\gui/marcador/player_background.png";
    static constexpr const char* SCORE_BOX_PICTURE = "..\\data\\gui/marcador/scoreBg.png";
    static constexpr const char* RANK_PICTURES = "..\\data\\gui/rank/";
    static constexpr const char* FLAG_ATLAS = "..\\data\\gui\\countries\\48.xml";

private:
    void loadPictures();
    // One quad (x, y, z) of (w, h) with `material` at `opacity`; nothing when the material has
    // no picture to draw.
    void drawQuad(float x, float y, float z, float w, float h, float opacity, Material3D* material);
    void drawFlag(float x, float y, float size, const std::string& countryCode);
    bool fadeOutAndHide(std::uint32_t fadeMs);
};

/// The result screen's font files (game paths) in the current language: the text font, the
/// italic font and the font of a competitor's name.
const char* resultTextFontFile();
const char* resultItalicFontFile();
const char* resultNameFontFile(const std::string& name);
