// The head-up display of a match: the two-dimensional layer over the table with the players'
// names, flags and scores, the turn marker, announcements and status lines, the turn-option
// list, timed messages, the countdown band and the shot clock. It is built when a match's
// graphics load: eleven FTGL fonts chosen by the interface language (and by the players' names,
// which may need the CJK face), its text elements with their fades and colours, the panel
// materials and the flag atlas. It draws in window pixels (the renderer sets the orthographic
// projection), places its fixed elements from the window size and the HUD scale g, and draws
// its items in a fixed order. What the panels show during play is driven by the match state.
// Graphics thread only; no lock. FTGL and GL stay out of this header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FadeTimer.h"
#include "foundation/StringsStore.h"
#include "render/HeadUpDisplayInterface.h"
#include "render/TextureAtlas.h"
#include "render/TextoTemporal.h"
#include "scene/Material3D.h"

class FTFont;
class ReglasBillar;

/// One side of the match as the display shows it (a player or a team).
struct HudPlayerInfo {
    float rating = 0.0f;                   ///< the competitor's first HUD number (1500 for a new profile)
    std::int32_t level = 0;                ///< the competitor's second HUD number
    std::string countryCode = "zz";        ///< key of the side's flag in the countries atlas
    std::vector<std::string> memberNames;  ///< the team's members (empty or one for a player)
    std::string displayName;               ///< the side's name, UTF-8
    bool needsWideFont = false;            ///< a name holds a byte of 0x80 or more

    /// A record with `needsWideFont` computed from the names.
    static HudPlayerInfo make(std::string countryCode, std::vector<std::string> memberNames, std::string displayName);
};

class Jugador;

/// The two sides' records of a match's competitors: display names (their nicknames when the
/// first two are equal), the members of teams of more than one player, the countries; with one
/// competitor the second side has no name, country "zz" and the first side's members. Errors
/// while the names are gathered come back as "Creating HUD player names: " + their text, later
/// ones as "Creating HUD: " + their text.
std::vector<HudPlayerInfo> hudPlayerRecords(const std::vector<Jugador*>& competitors);

/// Draws one quad `width` x `height` at (`x`, `y`) and depth `z` with `material` (opacity set,
/// bound and unbound around it; none: the current state), corners (x, y), (x, y + h),
/// (x + w, y + h), (x + w, y) with texture coordinates (0, 1), (0, 0), (1, 0), (1, 1). A
/// negative width mirrors the texture. Graphics thread only.
void drawHudQuad(float width, float height, float x, float y, float z, Material3D* material, float opacity);

class HeadUpDisplay : public HeadUpDisplayInterface {
public:
    /// The fonts, in the order of the table they are described by.
    enum FontId : int {
        fontRegular13, fontMedium22, fontMedium17, fontMedium16, fontWide17, fontWide22,
        fontMedium11, fontScore11, fontScore17, fontBig, fontMono14, kFontCount
    };

    /// One font: its file (a game path), its FTGL kind, its size at scale 1 and the font
    /// (null when it is not made or its file did not load).
    struct FontSlot {
        std::string file;
        bool textureFont = false;  ///< FTTextureFont; otherwise FTBufferFont
        unsigned baseSize = 0;     ///< points at scale 1 (72 dpi)
        bool displayLists = false;
        std::shared_ptr<FTFont> font;
    };

    /// The font files: the medium and regular Noto Sans Display faces, or the Noto Sans CJK ones
    /// for a CJK interface language.
    static constexpr const char* kMediumFile = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Medium.ttf";
    static constexpr const char* kRegularFile = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Regular.ttf";
    static constexpr const char* kCjkMediumFile = "../datafiles/fonts/NotoSansCJK/NotoSansCJK-Medium.otf";
    static constexpr const char* kCjkRegularFile = "../datafiles/fonts/NotoSansCJK/NotoSansCJK-Regular.otf";
    static constexpr const char* kScoreFile = "../datafiles/fonts/exo2/Exo2-SemiBold.otf";
    static constexpr const char* kBigFile = "../datafiles/fonts/exo2/Exo2-Bold.otf";
    static constexpr const char* kMonoFile = "../datafiles/fonts/NotoSansMono/NotoSansMono-Regular.otf";
    static constexpr const char* kFlagAtlas = "..\\data\\gui\\countries\\48.xml";

    /// Builds the display for `sides` (two at least: missing ones are added with no name and
    /// flag "zz") over `rules` and the misc dictionary `misc` (both outlive the display), for a
    /// window of `width` x `height` pixels at HUD scale `scale` (1 when it is not a positive
    /// number). Throws the flag atlas' format errors and the errors of placing the elements.
    /// Missing fonts leave their texts undrawn; a missing picture or shader its panel
    /// untextured or undrawn. Graphics thread only.
    HeadUpDisplay(std::vector<HudPlayerInfo> sides, ReglasBillar& rules, const StringsStore& misc, std::int32_t width,
                  std::int32_t height, float scale);
    /// Releases the materials' textures and programs; the fonts go with their last text.
    ~HeadUpDisplay() override;
    HeadUpDisplay(const HeadUpDisplay&) = delete;
    HeadUpDisplay& operator=(const HeadUpDisplay&) = delete;

    void hideAll() override;
    /// A positive finite scale: font sizes, positions and "HUD scale: N%" for 500 ms; any other
    /// value is refused and the scale stays.
    void setScale(float g) override;
    void reserved3() override {}
    bool isBannerVisible() override;
    float getBannerLevel() override;
    void onMatchState(HudMatchState state) override;
    void startCountdown(std::int32_t seconds) override;
    void hideCountdown() override;
    std::pair<std::int32_t, std::int32_t> getTurn() override { return {currentSide, currentMember}; }
    void setTurn(std::int32_t side, std::int32_t member) override;
    void setFps(float) override {}
    float getScale() override { return hudScale; }
    /// Saves every GL attribute, draws the items in their order (scoreboard, banner, countdown
    /// band, message, announcement, bottom bar, shot clock, feedback, option lines) and
    /// restores the attributes. Texts without a font are skipped.
    void render() override;
    void setScreenSize(std::int32_t width, std::int32_t height) override;
    void setShotClockLimit(float limit) override { shotClockLimit = limit; }
    void hideAnnouncement(bool immediate) override;
    void setMatchResult(std::int32_t show, std::shared_ptr<ResultadoPartido> result) override;
    void showBanner(std::int32_t holdMs) override;
    void fadeOutBanner(std::int32_t unused) override;
    void disableScoreboard() override { scoreboardEnabled = false; }
    void setStatusRight(const std::string& text) override;
    void hideStatusRight() override;
    void showShotSensitivity(float value, std::int32_t ms) override;
    void setStatusLeft(const std::string& text) override;
    void hideStatusLeft(bool immediate) override;
    void showMessage(const std::string& text, std::int32_t ms) override;
    void hideMessage(bool immediate) override;
    void showTurnOptions(bool withoutKeys) override;
    void hideTurnOptions(bool immediate) override;
    void setClockValue(double value) override { clockValue = value; }
    void clearClockValue() override { clockValue.reset(); }
    void reserved32(std::int32_t) override {}
    void hideShotClock(bool immediate) override;

    /// Places the fixed elements from W, H and g. Throws std::runtime_error
    /// "HeadUpDisplay::setElementPositions(): " + the error's text.
    void setElementPositions();

    const FontSlot& fontSlot(FontId id) const { return fonts[static_cast<std::size_t>(id)]; }

    // Text elements (see the class comment); each draws only with a font.
    std::unique_ptr<TextoTemporal> announcement, statusLeft, statusRight, statusCentre, countdownTitle, countdownText,
        message, feedback;
    std::array<std::unique_ptr<TextoTemporal>, 10> optionLines;
    std::vector<std::unique_ptr<TextGL>> scoreNames, bannerNames;
    std::unique_ptr<TextGL> shotClockDigits, bannerCentre, bannerMember, bannerBracket, raceToText;
    std::array<std::unique_ptr<TextGL>, 2> scoreValues, runValues, bestRunValues;

    // Panel materials: six textured with "color.shd", five plain with "color_plain.shd", the
    // masked flag and the banner flag.
    Material3D namesBackground{true}, racetoBackground{true}, scoreBackground{true}, turnMarker{true},
        turnArrow{true}, turnArrowMini{true};
    Material3D plainBlack{true}, plainGreen{true}, plainRed{true}, plainDark{true}, plainBand{true};
    Material3D maskedFlag{true}, bannerFlag{true};

    std::vector<HudPlayerInfo> sides;
    std::int32_t currentSide = 0;
    std::int32_t currentMember = 0;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    bool scoreboardEnabled = false;
    float hudScale = 1.0f;  ///< g
    std::shared_ptr<ResultadoPartido> matchResult;
    ReglasBillar& rules;
    const StringsStore& misc;
    /// The copy of the shot clock of the last match state that showed it (kept until the next).
    std::shared_ptr<MatchTimeout> matchTimeout;
    float shotClockLimit = 0.0f;  ///< y below which the shot clock is placed, pixels
    std::int32_t countdownSeconds = 0;
    std::int32_t countdownStart = 0;  ///< program clock, ms
    FadeTimer bannerTimer{1.0f, 0.0f, 5000, 100, 1000};
    TextureAtlas flagAtlas;
    std::optional<double> clockValue;  ///< not drawn
    /// Program clock of the countdown text's last rebuild, ms (none before the first draw).
    std::optional<std::uint32_t> countdownRebuiltAt;

    /// Fills the scoreboard from a game result: names and scores of both rows, the run and
    /// best run of the side at the table (a best run of -1 leaves its cell).
    void updateScoreboard(const ResultadoPartida& result);
    /// The countdown's text now: misc text 32 + " mm:ss" of the seconds left (at least 0).
    std::string countdownTextNow() const;
    /// Radius of an extension-ring pass: it grows from `inner` to `outer` during the first
    /// second of an extension of `extensionSeconds` (positive) with `extensionLeft` seconds left.
    static float extensionRingRadius(float inner, float outer, float extensionSeconds, float extensionLeft);
    /// The ring's brightness factor, 0.6 to 0.85, as it grows.
    static float extensionRingBrightness(float extensionSeconds, float extensionLeft);
    /// Panels drawn by render, in window pixels; each draws only in its own conditions.
    void drawScoreboard();
    void drawBanner();
    void drawCountdownBand();
    void drawBottomBar();
    void drawShotClock();

private:
    /// The replay variant of onMatchState.
    void onReplayState(const HudMatchState& state);
    /// A turn starts: banner, tips, announcement, the rules' message and the help line.
    void onTurnStart(const HudMatchState& state);
    /// The rules' text as the large announcement and the blinking bottom-bar line.
    void announce(const std::string& text);
    /// The shot clock may show for this state: a competitive match shown as a match with an
    /// enabled clock that has not run out.
    bool clockApplies(const HudMatchState& state) const;
    /// Draws `text` when it has a font and is active.
    static void drawIfShown(TextGL& text);
    void createFonts();
    void createTexts();
    void createMaterials();
    /// Face sizes for g, statusLeft and statusRight placed, every text marked for measuring,
    /// the countdown text's dimensions fixed from its sample.
    void setFontSizes();
    void placeStatusRight();
    /// The message centred across the window, 40 pixels and its height below 0.65 H.
    void placeMessage();
    /// With a match result: the banner's centre text and names are shown.
    void showBannerTexts();
    /// Misc text 32 followed by " mm:ss" of `seconds`.
    std::string countdownLabel(std::int32_t seconds) const;
    std::shared_ptr<FTFont> font(FontId id) const { return fonts[static_cast<std::size_t>(id)].font; }
    /// Every text element, for the operations that touch them all.
    std::vector<TextGL*> allTexts() const;

    std::array<FontSlot, kFontCount> fonts;
};
