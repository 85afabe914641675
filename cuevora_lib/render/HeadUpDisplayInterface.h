// The head-up display as the renderer drives it: the two-dimensional layer over the table during
// a match (names, flags and scores, the turn marker, announcements, status lines, turn options,
// timed messages, the countdown band and the shot clock). The renderer owns exactly one object
// behind this interface: the match display while a match is loaded, the empty display otherwise,
// so that it never has to test for a missing one. Every operation runs on the Graphics thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class GameStateReader;
class Jugador;
class MatchTimeout;
class ResultadoPartida;
class ResultadoPartido;

/// What the display is told when the match state changes, built by the renderer from its
/// per-frame snapshot and passed by value (the callee releases the shared references).
struct HudMatchState {
    GameStateReader* game = nullptr;                 ///< whether a replay is viewed, whose turn is local
    std::int32_t viewState = 0;                      ///< the view's screen state; 6 while a match is played
    std::int32_t phase = 0;                          ///< the turn phase of the match
    std::shared_ptr<ResultadoPartido> matchResult;   ///< sets and games of the match, may be empty
    std::shared_ptr<ResultadoPartida> gameResult;    ///< the current game's record, may be empty
    /// A copy of the shot clock taken under the engine's frame mutexes (never the engine's live
    /// clock, which the match thread updates without a lock), or none.
    std::shared_ptr<MatchTimeout> matchTimeout;
    Jugador* currentPlayer = nullptr;                ///< the player at the table
    std::pair<std::int32_t, std::int32_t> turn{0, 0};      ///< side and team member at the table
    std::pair<std::int32_t, std::int32_t> lastTurn{0, 0};  ///< the turn the renderer last reported
    std::string rulesText;                           ///< the rules' current text
    bool announceRulesText = false;                  ///< the rules ask for `rulesText` to be announced
};

class HeadUpDisplayInterface {
public:
    virtual ~HeadUpDisplayInterface() = default;

    /// Hides every panel (banner, scoreboard, texts, options, clock, countdown).
    virtual void hideAll() = 0;
    /// New HUD scale `g`: font sizes, positions and the feedback text follow.
    virtual void setScale(float g) = 0;
    /// Does nothing (a slot kept in the table).
    virtual void reserved3() = 0;
    /// Whether the top banner shows (its level is above 0.000001).
    virtual bool isBannerVisible() = 0;
    /// The top banner's level, 0..1.
    virtual float getBannerLevel() = 0;
    /// Updates the display for a new match state.
    virtual void onMatchState(HudMatchState state) = 0;
    /// Shows the countdown band counting down from `seconds`.
    virtual void startCountdown(std::int32_t seconds) = 0;
    /// Hides the countdown band at once.
    virtual void hideCountdown() = 0;
    /// The side and team member at the table, as last set.
    virtual std::pair<std::int32_t, std::int32_t> getTurn() = 0;
    /// Stores the side and team member at the table.
    virtual void setTurn(std::int32_t side, std::int32_t member) = 0;
    /// Frames per second (not shown).
    virtual void setFps(float fps) = 0;
    /// The HUD scale.
    virtual float getScale() = 0;
    /// Draws the display (pixel orthographic projection set by the caller).
    virtual void render() = 0;
    /// The window is now `width` x `height` pixels.
    virtual void setScreenSize(std::int32_t width, std::int32_t height) = 0;
    /// The rules' horizontal limit, pixels (the shot clock sits under it).
    virtual void setShotClockLimit(float limit) = 0;
    /// Hides the announcement line (at once when `immediate`).
    virtual void hideAnnouncement(bool immediate) = 0;
    /// Stores the match result; a non-zero `show` brings the banner back.
    virtual void setMatchResult(std::int32_t show, std::shared_ptr<ResultadoPartido> result) = 0;
    /// Shows the banner for `holdMs` (-1 for ever).
    virtual void showBanner(std::int32_t holdMs) = 0;
    /// Starts the banner's fall (the argument is not used).
    virtual void fadeOutBanner(std::int32_t unused) = 0;
    /// Hides the compact scoreboard.
    virtual void disableScoreboard() = 0;
    /// The right text of the bottom bar.
    virtual void setStatusRight(const std::string& text) = 0;
    /// Fades the right text out.
    virtual void hideStatusRight() = 0;
    /// Shows the shot sensitivity `value` (0..1) for `ms`.
    virtual void showShotSensitivity(float value, std::int32_t ms) = 0;
    /// The left text of the bottom bar.
    virtual void setStatusLeft(const std::string& text) = 0;
    /// Hides the left text (at once when `immediate`).
    virtual void hideStatusLeft(bool immediate) = 0;
    /// Shows `text` as a timed message for `ms`.
    virtual void showMessage(const std::string& text, std::int32_t ms) = 0;
    /// Hides the timed message (at once when `immediate`).
    virtual void hideMessage(bool immediate) = 0;
    /// Fills the turn-option lines; `withoutKeys` leaves the function keys out (a remote player).
    virtual void showTurnOptions(bool withoutKeys) = 0;
    /// Hides the turn-option lines (at once when `immediate`).
    virtual void hideTurnOptions(bool immediate) = 0;
    /// Stores the match manager's clock value (not shown).
    virtual void setClockValue(double value) = 0;
    /// Forgets the clock value.
    virtual void clearClockValue() = 0;
    /// Does nothing (a slot kept in the table).
    virtual void reserved32(std::int32_t value) = 0;
    /// Hides the shot clock (at once when `immediate`).
    virtual void hideShotClock(bool immediate) = 0;
};
