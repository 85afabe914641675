// Draws the snooker rule set's head-up overlay (OverlaySnooker, laid out by the rules without
// GL): the ball icons with the head-up ball material tinted by their colour, the counts centred
// on them and the text lines, in Noto Sans Display at the rule set's head-up font size, at the
// layout's two depths; the current colour is white again afterwards. Graphics thread only; FTGL
// and GL stay out of this header.
#pragma once

#include <cstdint>
#include <memory>

#include "render/GameRulesHUDPoolBalls.h"
#include "rules/OverlaySnooker.h"

class GeneralSnookerRules;
class TextGL;

class ReceptorOverlaySnooker {
public:
    static constexpr const char* kFontFile = "../datafiles/fonts/NotoSansDisplay/NotoSansDisplay-Medium.ttf";

    ReceptorOverlaySnooker() = default;
    ~ReceptorOverlaySnooker();
    ReceptorOverlaySnooker(const ReceptorOverlaySnooker&) = delete;
    ReceptorOverlaySnooker& operator=(const ReceptorOverlaySnooker&) = delete;

    /// Draws `overlay` with the texts at `points` points (72 dpi); the font is opened again only
    /// when the size changes, and not at all for 0 or below (texts are then not drawn).
    void dibujar(const OverlaySnooker& overlay, std::int32_t points);
    /// Makes this receiver `rules`' overlay receiver, at the rules' head-up font size; it must
    /// outlive the installation (remove it with `rules.setSumideroOverlay({})`).
    void instalarEn(GeneralSnookerRules& rules);

    MaterialBolaHUD icon{MaterialBolaHUD::kNoNumber};
    std::unique_ptr<TextGL> text;  ///< null before the first texts or without a font
    std::int32_t textSize = 0;     ///< points of the text's font

private:
    /// The text with a font of `points` points, or null.
    TextGL* textAt(std::int32_t points);
};
